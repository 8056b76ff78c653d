// The self-painted sample button and its push-button behaviour.
#include "dialogs/ColorButton.h"

#include "platform/ui.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

namespace {

// Reads the current system colour on every call, so a theme change shows at the next paint.
wxColour System(wxSystemColour which) {
    return wxSystemSettings::GetColour(which);
}

// Two-pixel edge: outer then inner ring, each light on the top and left.
void DrawEdge(wxDC& dc, const wxRect& rect, bool sunken) {
    // Row 0 holds the outer ring's pair and row 1 the inner ring's. Raised draws row i for ring i;
    // sunken draws row 1-i with its two colours swapped, so the dark shadow lands top-left on the
    // inner ring.
    const wxColour rings[2][2] = {
        {System(wxSYS_COLOUR_3DLIGHT), System(wxSYS_COLOUR_3DDKSHADOW)},
        {System(wxSYS_COLOUR_3DHIGHLIGHT), System(wxSYS_COLOUR_3DSHADOW)},
    };
    wxRect ring = rect;
    for (int i = 0; i < 2; ++i) {
        // Sunken swaps the rings' sides and order.
        const wxColour& topLeft = sunken ? rings[1 - i][1] : rings[i][0];
        const wxColour& bottomRight = sunken ? rings[1 - i][0] : rings[i][1];
        dc.SetPen(wxPen(topLeft));
        dc.DrawLine(ring.GetLeft(), ring.GetBottom(), ring.GetLeft(), ring.GetTop());
        dc.DrawLine(ring.GetLeft(), ring.GetTop(), ring.GetRight(), ring.GetTop());
        dc.SetPen(wxPen(bottomRight));
        dc.DrawLine(ring.GetRight(), ring.GetTop(), ring.GetRight(), ring.GetBottom());
        // wxDC::DrawLine leaves out its end point, so each side starts where the last stopped, and
        // this one ends one pixel past the left edge to cover the bottom-left corner.
        dc.DrawLine(ring.GetRight(), ring.GetBottom(), ring.GetLeft() - 1, ring.GetBottom());
        ring.Deflate(1);
    }
}

} // namespace

CColorButton::CColorButton(wxWindow* parent, wxWindowID id, const wxPoint& position,
                           const wxSize& size)
    : wxControl(parent, id, position, size, wxBORDER_NONE | wxWANTS_CHARS) {
    // wxAutoBufferedPaintDC needs this style, and the paint handler covers the whole client area,
    // so no background erase shows under it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaint(); });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { OnLeftDown(); });
    // A fast second click arrives as a double-click rather than a down event; treating it as a
    // press keeps every click counting.
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { OnLeftDown(); });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) { OnLeftUp(event.GetPosition()); });
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        m_pressed = false;
        Refresh();
    });
    // Space clicks at once on key down; every other key is skipped on, so the dialog's own key
    // handling still sees it.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_SPACE) {
            Click();
            return;
        }
        event.Skip();
    });
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        Refresh();
        event.Skip();
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        Refresh();
        event.Skip();
    });
}

// Update paints at once rather than at the next idle time, so the owner's new fields show before
// it goes on.
void CColorButton::Redraw() {
    Refresh();
    Update();
}

void CColorButton::DrawFace(wxDC& dc, const wxRect& rect, bool pressed, bool focused) const {
    dc.SetBrush(wxBrush(platform::ui::ColourFromRef(fillColour)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
    DrawEdge(dc, rect, pressed);
    wxRect textRect = rect;
    textRect.Offset(pressed ? wxPoint(1, 0) : wxPoint(0, -1));
    if (focused) {
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(platform::ui::ColourFromRef(textColour), 1, wxPENSTYLE_DOT));
        dc.DrawRectangle(wxRect(rect).Deflate(4));
    }
    dc.SetFont(font.IsOk() ? font : GetFont());
    dc.SetTextForeground(platform::ui::ColourFromRef(textColour));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxString label = platform::ui::ToWx(text);
    const wxSize extent = dc.GetTextExtent(label);
    // Clipping to the face keeps a label wider than the button, such as a long face name, inside
    // it.
    wxDCClipper clip(dc, rect);
    // Example: a 72 pixel wide face and a 40 pixel label put the text at x 16, or 17 when pressed.
    dc.DrawText(label, textRect.x + (textRect.width - extent.x) / 2,
                textRect.y + (textRect.height - extent.y) / 2);
}

void CColorButton::OnPaint() {
    wxAutoBufferedPaintDC dc(this);
    DrawFace(dc, GetClientRect(), m_pressed, HasFocus());
}

void CColorButton::OnLeftDown() {
    SetFocus();
    m_pressed = true;
    // Capturing only once keeps the single ReleaseMouse in OnLeftUp enough to free the mouse.
    if (!HasCapture()) CaptureMouse();
    Refresh();
}

void CColorButton::OnLeftUp(const wxPoint& point) {
    if (HasCapture()) ReleaseMouse();
    const bool wasPressed = m_pressed;
    m_pressed = false;
    Refresh();
    // Capture delivers the up event even outside the button; a click needs the press to have begun
    // here and the release to land inside.
    if (wasPressed && GetClientRect().Contains(point)) Click();
}

void CColorButton::Click() {
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    // wxEVT_BUTTON is a command event, so it travels up to the parent dialog, whose handlers bound
    // to this id catch it.
    ProcessWindowEvent(event);
}
