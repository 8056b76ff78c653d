// Drawing helpers of the chart windows.
#include "chart/ChartDrawing.h"

#include "platform/ui.h"

#include <algorithm>
#include <map>
#include <utility>

#include <wx/bitmap.h>
#include <wx/graphics.h>
#include <wx/image.h>

wxRect ToWxRect(const CRect& rect) {
    return wxRect(wxPoint(rect.left, rect.top),
                  wxSize(rect.right - rect.left, rect.bottom - rect.top));
}

wxPen SolidPen(int colorref, int width) {
    return wxPen(platform::ui::ColourFromRef(colorref), width, wxPENSTYLE_SOLID);
}

wxPen DottedPen(int colorref) {
    return wxPen(platform::ui::ColourFromRef(colorref), 1, wxPENSTYLE_DOT);
}

void DrawDottedLine(wxDC& dc, int colorref, int x1, int y1, int x2, int y2) {
    if (x1 != x2 && y1 != y2) {
        dc.SetPen(DottedPen(colorref));
        dc.DrawLine(x1, y1, x2, y2);
        return;
    }
    // A checkerboard of the colour and transparency: every other pixel of any
    // row or column. Never destroyed, as the fonts below.
    static auto* brushes = new std::map<int, wxBrush>;
    auto it = brushes->find(colorref);
    if (it == brushes->end()) {
        wxImage image(2, 2);
        const wxColour colour = platform::ui::ColourFromRef(colorref);
        image.SetRGB(wxRect(0, 0, 2, 2), colour.Red(), colour.Green(), colour.Blue());
        image.InitAlpha();
        image.SetAlpha(1, 0, wxIMAGE_ALPHA_TRANSPARENT);
        image.SetAlpha(0, 1, wxIMAGE_ALPHA_TRANSPARENT);
        it = brushes->emplace(colorref, wxBrush(wxBitmap(image))).first;
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(it->second);
    dc.DrawRectangle(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1,
                     std::abs(y2 - y1) + 1);
}

const wxFont& ChartFont(const String& face, int tenthsOfPoint) {
    // Never destroyed: wx may already be shut down when statics are.
    static auto* fonts = new std::map<std::pair<String, int>, wxFont>;
    auto key = std::make_pair(face, tenthsOfPoint);
    auto it = fonts->find(key);
    if (it == fonts->end())
        it = fonts->emplace(key, platform::ui::MakeFont(face, tenthsOfPoint)).first;
    return it->second;
}

SmoothingScope::SmoothingScope(wxDC& dc, bool smooth) : m_context(dc.GetGraphicsContext()) {
    if (!m_context) return;
    m_previous = m_context->GetAntialiasMode();
    m_context->SetAntialiasMode(smooth ? wxANTIALIAS_DEFAULT : wxANTIALIAS_NONE);
}

SmoothingScope::~SmoothingScope() {
    if (m_context) m_context->SetAntialiasMode(static_cast<wxAntialiasMode>(m_previous));
}

void DrawTextIn(wxDC& dc, const String& text, const CRect& rect, int alignment, int textColour,
                int backColour) {
    dc.SetBackgroundMode(backColour < 0 ? wxBRUSHSTYLE_TRANSPARENT : wxBRUSHSTYLE_SOLID);
    dc.SetTextForeground(platform::ui::ColourFromRef(textColour));
    if (backColour >= 0) dc.SetTextBackground(platform::ui::ColourFromRef(backColour));
    // Unsmoothed, the glyphs of the pane labels and legends lose their shapes.
    const SmoothingScope smoothed(dc, true);
    dc.DrawLabel(platform::ui::ToWx(text), ToWxRect(rect), alignment);
}
