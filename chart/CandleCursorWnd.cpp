// The cursor information window: rows from the chart's cursor record, the
// window that shows them, and its remembered placement.
#include "chart/CandleCursorWnd.h"

#include "chart/ChartDrawing.h"
#include "chart/ScreenPlacement.h"
#include "core/FontSetting.h"
#include "core/Rect.h"
#include "core/SettingsDocument.h"
#include "core/TextUtil.h"
#include "platform/ui.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <wx/dcbuffer.h>
#include <wx/frame.h>

// The wx window of the object; it reports its own destruction so that a
// window closed from outside still saves its placement.
class CCandleCursorWnd::Frame : public wxFrame {
public:
    explicit Frame(CCandleCursorWnd* cursorWnd) : m_cursorWnd(cursorWnd) {}

    // A caption and a border; no system menu, no sizing, no minimising.
    bool Create(wxWindow* owner) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        if (!wxFrame::Create(owner, wxID_ANY, platform::ui::ToWx("カーソル情報"), wxPoint(100, 100),
                             wxSize(100, 100),
                             wxCAPTION | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT |
                                 wxFRAME_NO_TASKBAR))
            return false;
        // A window without controls gets no keys on GTK unless it can take
        // the keyboard itself, and the frame's keys work in every window.
        SetCanFocus(true);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxAutoBufferedPaintDC dc(this);
            if (m_cursorWnd) m_cursorWnd->DoPaint(dc);
        });
        Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == this && m_cursorWnd) m_cursorWnd->OnDestroy();
            event.Skip();
        });
        return true;
    }

    void Detach() { m_cursorWnd = nullptr; }

private:
    CCandleCursorWnd* m_cursorWnd;
};

namespace {

const char* const kDefaultRect = "100,100,110,110";
// With no place saved, the window opens this far from its owner's corner:
// over the chart's oldest bars, clear of the menu bar, the toolbar, and the
// tree and list of the first start's layout.
const wxPoint kOffsetInOwner(220, 240);

// The saved place, or where a first start opens the window; either fitted
// wholly onto a screen.
CRect OpeningRect(const CVariantMap& section, const wxWindow* owner, int width, int height) {
    const std::vector<CRect> screens = ScreenWorkAreas();
    if (section.count("CursorWindowRect")) {
        const CRect saved = RectFromString(section.Get("CursorWindowRect").ToString());
        // As tall as it was saved, with the rows it will show again.
        const int tall = std::max(height, saved.bottom - saved.top);
        const CRect place{saved.left, saved.top, saved.left + width, saved.top + tall};
        if (IsOnAnyScreen(place, screens)) return FitOntoScreens(place, screens, width, height);
    }
    const CRect fallback = RectFromString(kDefaultRect);
    const wxPoint corner =
        owner ? owner->GetPosition() + kOffsetInOwner : wxPoint(fallback.left, fallback.top);
    return FitOntoScreens({corner.x, corner.y, corner.x + width, corner.y + height}, screens, width,
                          height);
}

// Where the window stands; until it stands at its place, the one it is being
// put at: the window manager's first place for it, and the steps of putting
// it there, are not the user's.
wxPoint Corner(const wxFrame& window, const CWindowPlace& place) {
    return place.Settled() && !place.IsPlacingStep(window.GetRect())
               ? window.GetPosition()
               : wxPoint(place.Left(), place.Top());
}

// Whether the rectangle lies wholly inside one of the areas.
bool WhollyOnAScreen(const CRect& rect, const std::vector<CRect>& areas) {
    return !areas.empty() && FitOntoScreens(rect, areas, 0, 0) == rect;
}

} // namespace

CCandleCursorWnd::CCandleCursorWnd() = default;

CCandleCursorWnd::~CCandleCursorWnd() {
    Destroy();
    CMessageBus::GetInstance().Unsubscribe(this);
}

wxFrame* CCandleCursorWnd::GetWindow() const {
    return m_frame;
}

bool CCandleCursorWnd::Create(wxWindow* owner) {
    if (m_frame) return true;
    auto* frame = new Frame(this);
    if (!frame->Create(owner)) {
        delete frame;
        return false;
    }
    m_frame = frame;
    m_width = std::max(m_width, platform::ui::CaptionWidth(*frame, frame->GetTitle()));
    // As tall as it was saved until painting sizes the window to its rows.
    const CRect place = OpeningRect(CSettingsDocument::GetInstance().GetSection("Window"), owner,
                                    m_width, WindowHeight());
    m_height = place.bottom - place.top;
    m_frame->SetSize(wxSize(m_width, m_height));
    m_place = PlaceWhenShown(m_frame, place.left, place.top, -1, -1);
    CMessageBus::GetInstance().Subscribe(this, "CandleCursorMove");
    m_style.Bind();
    Show(true);
    return true;
}

void CCandleCursorWnd::Show(bool shown) {
    if (!m_frame) return;
    // A window of figures to read: the keyboard stays where the user works.
    if (shown)
        platform::ui::ShowWithoutKeyboard(m_frame);
    else
        m_frame->Hide();
}

void CCandleCursorWnd::Destroy() {
    if (!m_frame) return;
    Frame* frame = m_frame;
    OnDestroy();
    frame->Destroy();
}

void CCandleCursorWnd::SavePlacement() const {
    if (!m_frame) return;
    // The size is the one asked for, which the user cannot change: what wx
    // tells is the inside alone while the window is hidden (by the print
    // preview), and a guess at the border until the window manager has told it.
    const wxPoint corner = Corner(*m_frame, *m_place);
    CSettingsDocument::GetInstance().GetSection("Window").Set(
        "CursorWindowRect",
        RectToVariant({corner.x, corner.y, corner.x + m_width, corner.y + m_height}));
}

void CCandleCursorWnd::OnDestroy() {
    if (!m_frame) return;
    SavePlacement();
    CMessageBus::GetInstance().Unsubscribe(this);
    m_frame->Detach();
    m_frame = nullptr;
}

void CCandleCursorWnd::OnMessage(const String& name, const void*, const CVariantMap& params) {
    if (name != "CandleCursorMove") return;
    const auto it = params.find("CursorObject");
    if (it == params.end()) return;
    const auto* cursor =
        reinterpret_cast<const CCandleCursorInfo*>(static_cast<uintptr_t>(it->second.ToUInt64()));
    // Over the edge columns or outside the plot the rows of the last bar stay,
    // unless the chart's bars changed under them.
    if (!cursor || (cursor->date == 0 && !cursor->viewChanged)) return;
    BuildRows(*cursor);
    if (m_frame) {
        m_frame->Refresh();
        m_frame->Update();
    }
}

void CCandleCursorWnd::AddRow(const String& label, const String& value, int colour) {
    m_rows.push_back({label, value, colour});
}

void CCandleCursorWnd::BuildRows(const CCandleCursorInfo& cursor) {
    m_rows.clear();
    const int text = m_style.GetInt("CR_Cursor_Char", 0);
    const int plus = m_style.GetInt("CR_Cursor_Plus", 255);
    const int minus = m_style.GetInt("CR_Cursor_Minus", 16711680);
    AddRow("日付", cursor.bar.date.Format(2), text);
    const CDayRecord& bar = cursor.bar;
    const char* labels[] = {"始値", "高値", "安値", "終値"};
    const double prices[] = {bar.open, bar.high, bar.low, bar.close};
    for (int i = 0; i < 4; ++i)
        AddRow(labels[i], cursor.hasBar ? FormatNumber(prices[i], true) : String("---"), text);
    if (cursor.hasBar) {
        const double change = cursor.change;
        const char* sign = change > 0 ? "+" : change < 0 ? "-" : "";
        const int colour = change > 0 ? plus : change < 0 ? minus : text;
        AddRow("前" + cursor.unitName + "比", sign + FormatNumber(std::fabs(change), true), colour);
        const double previousClose = bar.close - change;
        const String percent = previousClose == 0
                                   ? String("---")
                                   : FormatNumber(std::fabs(change / previousClose * 100), true);
        AddRow(".", sign + percent + "%", colour);
    } else {
        AddRow(".", "", text);
    }
    for (const CCandleCursorInfo::Value& value : cursor.values)
        AddRow(value.label, FormatNumber(value.value, true), text);
}

void CCandleCursorWnd::FitToRows() {
    const wxSize size = m_frame->GetSize();
    if (size.x == m_width && size.y == WindowHeight()) return;
    // Only the size: the window manager may still be placing the window.
    m_height = WindowHeight();
    m_frame->SetSize(wxSize(m_width, m_height));
    // A window wholly on its screen stays so as it grows: its place was
    // chosen before its rows were known, or more rows came since.
    const wxPoint corner = Corner(*m_frame, *m_place);
    const CRect before{corner.x, corner.y, corner.x + size.x, corner.y + size.y};
    const CRect after{corner.x, corner.y, corner.x + m_width, corner.y + WindowHeight()};
    const std::vector<CRect> screens = ScreenWorkAreas();
    if (WhollyOnAScreen(before, screens) && !WhollyOnAScreen(after, screens)) {
        const CRect fitted = FitOntoScreens(after, screens, m_width, WindowHeight());
        m_place->MoveTo(fitted.left, fitted.top);
    }
}

int CCandleCursorWnd::WindowHeight() const {
    return 4 * m_margin + m_rowHeight * static_cast<int>(m_rows.size()) + 30;
}

void CCandleCursorWnd::DoPaint(wxDC& dc) {
    // Only the face and the size of the setting reach the screen.
    const CFontSetting font(m_style.Get("FO_Cursor", "ＭＳ　Ｐゴシック,100,0,0,0").ToString());
    dc.SetFont(ChartFont(font.face, font.size));
    m_rowHeight = std::max(kLeastRowHeight, dc.GetCharHeight());
    if (m_frame) FitToRows();
    const wxSize client = m_frame ? m_frame->GetClientSize() : dc.GetSize();
    const int back = m_style.GetInt("CR_Cursor_Back", 0xFFFFFF);
    const int text = m_style.GetInt("CR_Cursor_Char", 0);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(platform::ui::ColourFromRef(back)));
    dc.DrawRectangle(0, 0, client.x, client.y);
    const int left = m_margin;
    const int right = client.x - m_margin;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        if (row.label.empty()) continue;
        const int top = static_cast<int>(i) * m_rowHeight + m_margin;
        const CRect line{left, top, right, top + m_rowHeight};
        // The background is filled already.
        DrawTextIn(dc, row.label, line, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL, text, -1);
        DrawTextIn(dc, row.value, line, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL, row.colour, -1);
    }
}
