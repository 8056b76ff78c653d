// The candle chart window: creation, bus messages, series selection,
// scrolling, zoom, layout and the mouse. Painting is in CandleChartPaint.cpp.
#include "chart/CandleChart.h"

#include "chart/CandlePlugin.h"
#include "platform/scroll_bar.h"
#include "platform/ui.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/scrolbar.h>
#include <wx/slider.h>
#include <wx/utils.h>

namespace {

// Item data of the time-frame combo: the series each item selects.
enum ComboItem { kDailyItem = 1, kWeeklyItem = 2, kMonthlyItem = 3 };

// Rectangle of the points a and b grown by `grow` pixels on each side.
wxRect Spanned(const wxPoint& a, const wxPoint& b, int grow) {
    // The two corners are sorted first, so the rectangle is the same whichever way the drag went.
    wxRect rect(wxPoint(std::min(a.x, b.x), std::min(a.y, b.y)),
                wxPoint(std::max(a.x, b.x), std::max(a.y, b.y)));
    return rect.Inflate(grow);
}

} // namespace

CCandleChart::CCandleChart() : m_brand("") {}

CCandleChart::~CCandleChart() {
    // A destroyed chart must not stay on the bus.
    CMessageBus::GetInstance().Unsubscribe(this);
}

// The child controls are built before the bus subscriptions and the final SetBrand, because
// SelectSeries reads the time-frame combo and UpdateView lays out the scroll bar.
bool CCandleChart::Create(wxWindow* parent, wxWindowID id) {
    // Paired with the empty erase handler below: the paint handler draws the whole background
    // itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxWindow::Create(parent, id, wxDefaultPosition, wxDefaultSize,
                          wxBORDER_SUNKEN | wxCLIP_CHILDREN | wxFULL_REPAINT_ON_RESIZE))
        return false;
    m_style.Bind();

    m_scrollBar =
        new wxScrollBar(this, kIdScrollBar, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
    // A range of a single position, hidden until SetScrollState is given a nonzero maximum.
    m_scrollBar->SetScrollbar(0, 1, 1, 10);
    m_scrollBar->Hide();
    platform::scrollbar::UseWindowsClicks(m_scrollBar);
    m_timeFrame = new wxChoice(this, kIdTimeFrameCombo);
    // Each item carries its ComboItem as client data, and SelectSeries reads the series from that,
    // not from the item's index.
    m_timeFrame->Append(platform::ui::ToWx("日足"), reinterpret_cast<void*>(kDailyItem));
    m_timeFrame->Append(platform::ui::ToWx("週足"), reinterpret_cast<void*>(kWeeklyItem));
    m_timeFrame->Append(platform::ui::ToWx("月足"), reinterpret_cast<void*>(kMonthlyItem));
    m_timeFrame->SetSelection(0);
    m_timeFrame->SetFont(platform::ui::MakeFont("ＭＳＰ ゴシック", 90));
    m_zoom = new wxSlider(this, kIdZoomTrackbar, kZoomDefault, kZoomMin, kZoomMax);
    m_body = new wxSlider(this, kIdBodyTrackbar, kBodyMax, kBodyMin, kBodyMax);

    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(this);
        DoPaint(dc, false);
    });
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_SIZE, [this](wxSizeEvent&) {
        const wxSize size = GetClientSize();
        OnSize(size.x, size.y);
    });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& event) { OnMouseMove(event.GetPosition()); });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        OnLButtonDown(event.GetPosition());
        event.Skip(); // wx's own handling of the press; it gives no focus here
    });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) { OnLButtonUp(event.GetPosition()); });
    // One handler serves every scroll event through this table; top and bottom both map to
    // kScrollOther.
    const std::pair<wxEventTypeTag<wxScrollEvent>, ScrollCode> scrollCodes[] = {
        {wxEVT_SCROLL_LINEUP, kScrollLineUp},
        {wxEVT_SCROLL_LINEDOWN, kScrollLineDown},
        {wxEVT_SCROLL_PAGEUP, kScrollPageUp},
        {wxEVT_SCROLL_PAGEDOWN, kScrollPageDown},
        {wxEVT_SCROLL_THUMBTRACK, kScrollThumbTrack},
        {wxEVT_SCROLL_THUMBRELEASE, kScrollThumbPosition},
        {wxEVT_SCROLL_TOP, kScrollOther},
        {wxEVT_SCROLL_BOTTOM, kScrollOther},
    };
    for (const auto& [type, code] : scrollCodes)
        m_scrollBar->Bind(type, [this, code = code](wxScrollEvent& event) {
            OnScrollBar(code, event.GetPosition());
        });
    m_zoom->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { OnTrackbar(); });
    m_body->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { OnTrackbar(); });
    m_timeFrame->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        SelectSeries();
        UpdateView(false);
    });

    CMessageBus& bus = CMessageBus::GetInstance();
    bus.Subscribe(this, "CandleChangeBrand");
    bus.Subscribe(this, "CandleChangeTimeFrame");
    bus.Subscribe(this, "CandleChangeBarWidth");
    // The first brand comes from the style and falls back to 1001.
    SetBrand(m_style.Get("InitialBrand", 1001).ToString());
    return true;
}

void CCandleChart::OnMessage(const String& name, const void*, const CVariantMap& params) {
    if (name == "CandleChangeBrand")
        SetBrand(params.Get("Brand", 0).ToString());
    else if (name == "CandleChangeTimeFrame")
        SetTimeFrame(params.Get("TimeFrame", 0).ToString());
    else if (name == "CandleChangeBarWidth")
        SetBarWidth(params.Get("Increment", 0).ToInt(), true);
}

void CCandleChart::AddPlugin(CCandlePlugin* plugin) {
    // Null and duplicate plugins are ignored, so each plugin is attached once; RemovePlugin only
    // takes the pointer out of the list.
    if (!plugin || std::find(m_plugins.begin(), m_plugins.end(), plugin) != m_plugins.end()) return;
    m_plugins.push_back(plugin);
    plugin->Attach(this);
}

void CCandleChart::RemovePlugin(CCandlePlugin* plugin) {
    m_plugins.erase(std::remove(m_plugins.begin(), m_plugins.end(), plugin), m_plugins.end());
}

void CCandleChart::SelectSeries() {
    const int selection = m_timeFrame->GetSelection();
    if (selection == wxNOT_FOUND) return;
    // Item data that matches no ComboItem falls to default and leaves m_series as it was.
    switch (reinterpret_cast<intptr_t>(m_timeFrame->GetClientData(selection))) {
    case kDailyItem:
        m_series = m_brand.GetDailyChart(0);
        break;
    case kWeeklyItem:
        m_series = m_brand.GetWeeklyChart(0);
        break;
    case kMonthlyItem:
        m_series = m_brand.GetMonthlyChart(0);
        break;
    default:
        break;
    }
    // The counter is shared by every chart, and each call takes a new version even when the same
    // series is chosen again, so anything keyed on the version sees a change after every call.
    static uint64_t lastVersion = 0;
    m_seriesVersion = ++lastVersion;
}

void CCandleChart::SetBrand(const String& code) {
    m_brand = CBrand(code);
    SelectSeries();
    m_errorText.clear();
    UpdateView(false);
}

// The title is the code and the name; the market follows in parentheses, and the business is added
// after ／ only when there is a market.
void CCandleChart::ReadTitle() {
    m_title = m_brand.Code() + " " + m_brand.GetName();
    const String market = m_brand.GetMarket();
    if (!market.empty()) {
        m_title += " (" + market;
        const String business = m_brand.GetBusiness();
        if (!business.empty()) m_title += "／" + business;
        m_title += ")";
    }
}

void CCandleChart::SetTimeFrame(const String& name) {
    // The combo lists the time frames in their order.
    for (TimeFrame frame : {kDay, kWeek, kMonth})
        if (name == TimeFrameName(frame)) m_timeFrame->SetSelection(frame);
    // The sender is still delivering: select after the bus has returned.
    CallAfter([this] {
        SelectSeries();
        UpdateView(false);
    });
}

int CCandleChart::GetZoom() const {
    return m_zoom ? m_zoom->GetValue() : kZoomDefault;
}

int CCandleChart::GetBodyPosition() const {
    return m_body ? m_body->GetValue() : kBodyMax;
}

bool CCandleChart::IsScrollBarShown() const {
    return m_scrollBar && m_scrollBar->IsShown();
}

int CCandleChart::GetMaxExtraBars() const {
    int extra = 0;
    for (const CCandlePlugin* plugin : m_plugins)
        extra = std::max(extra, plugin->GetExtraBars());
    return extra;
}

void CCandleChart::UpdateView(bool reloadSeries) {
    if (reloadSeries) SelectSeries();
    // Read at every update, not only when a brand is chosen: after a reload
    // the database tool may have renamed the brand.
    ReadTitle();
    // With no bars, maximum stays 0, which hides the scroll bar.
    int maximum = 0;
    if (m_series && !m_series->empty()) {
        // For example, a zoom of 4 shows 4 × kBarsPerZoomStep bars.
        m_visibleCount = kBarsPerZoomStep * GetZoom();
        maximum =
            ScrollMaximum(static_cast<int>(m_series->size()), GetMaxExtraBars(), m_visibleCount);
    }
    // The position is set to the maximum, which is the right end of the scroll range.
    SetScrollState(maximum, maximum);
    DiscardHandLines();
    // The old cross belongs to the old bars: the new picture has none until
    // the record is read again where the pointer is now.
    m_cursor = CCandleCursorInfo();
    // The repaint comes before MoveCursor, so the cursor is read against the new view.
    RepaintNow();
    if (platform::ui::IsPointerOver(*this))
        MoveCursor(ScreenToClient(wxGetMousePosition()), true);
    else
        MoveCursor(std::nullopt, true);
}

void CCandleChart::SetScrollState(int maximum, int position) {
    m_scrollMaximum = maximum;
    m_scrollPosition = position;
    if (!m_scrollBar) return;
    // A thumb of 1 with a range of maximum + 1 gives positions 0 to maximum; a page is 10
    // positions.
    m_scrollBar->SetScrollbar(position, 1, maximum + 1, 10);
    m_scrollBar->Show(maximum != 0);
    platform::scrollbar::LayOut(m_scrollBar);
}

void CCandleChart::Redraw() {
    DiscardHandLines();
    RepaintNow();
}

void CCandleChart::RepaintNow() {
    Refresh(true);
    Update();
}

void CCandleChart::Refresh(bool eraseBackground, const wxRect* rect) {
    // Outside a cursor move, any refresh marks the cached base picture stale; during MoveCursor
    // the strips are repainted from that cache.
    if (!m_inCursorMove) m_baseValid = false;
    wxWindow::Refresh(eraseBackground, rect);
}

void CCandleChart::DiscardHandLines() {
    m_segments.clear();
    m_dragging = false;
}

void CCandleChart::SetBarWidth(int value, bool relative) {
    // Out-of-range values are clamped: a relative +1 at kZoomMax stays at kZoomMax.
    m_zoom->SetValue(std::clamp(relative ? GetZoom() + value : value, kZoomMin, kZoomMax));
    UpdateView(false);
}

void CCandleChart::SetBodyWidth(int value, bool relative) {
    m_body->SetValue(std::clamp(relative ? GetBodyPosition() + value : value, kBodyMin, kBodyMax));
    UpdateView(false);
}

void CCandleChart::SortPlugins(bool byCursorOrder) {
    // A stable sort, so plugins with equal orders keep the order in which they were added.
    std::stable_sort(m_plugins.begin(), m_plugins.end(),
                     [byCursorOrder](const CCandlePlugin* a, const CCandlePlugin* b) {
                         return byCursorOrder ? a->GetCursorOrder() < b->GetCursorOrder()
                                              : a->GetDrawOrder() < b->GetDrawOrder();
                     });
}

CPaneLayout CCandleChart::LayoutPanes(int width, int height) {
    SortPlugins(false);
    int panes = 0;
    for (const CCandlePlugin* plugin : m_plugins)
        if (plugin->HasOwnPane()) ++panes;
    const CPaneLayout layout =
        ::LayoutPanes(width, height, panes, m_style.GetDouble("IndicatorHeight", 0.15));
    // i counts only pane plugins, so after the draw-order sort the panes are handed out in draw
    // order.
    int i = 0;
    for (CCandlePlugin* plugin : m_plugins)
        if (plugin->HasOwnPane()) plugin->SetPaneRect(layout.PaneRect(i++));
    return layout;
}

void CCandleChart::OnSize(int width, int height) {
    const CPaneLayout layout = LayoutPanes(width, height);
    const int right = layout.plotLeft + layout.plotWidth;
    if (m_scrollBar) {
        // GTK refuses a scroll bar below its own least size (a small window).
        const wxSize least = m_scrollBar->GetBestSize();
        m_scrollBar->SetSize(layout.plotLeft, height - 20, std::max(least.x, layout.plotWidth),
                             std::max(least.y, 15));
        // Themes may need taller trackbars than 19 pixels to draw them at all.
        const int trackHeight = std::max(19, m_zoom->GetBestSize().y);
        m_zoom->SetSize(right - 60, 3, 60, trackHeight);
        m_body->SetSize(right - 100, 3, 35, trackHeight);
        // A combo wider than 55 pixels (as GTK draws them) moves left, clear of the trackbars.
        const int comboWidth = std::max(55, m_timeFrame->GetBestSize().x);
        // At the least width of 55 both terms equal right - 160; a wider combo, say 70, moves
        // further left to right - 175.
        m_timeFrame->SetSize(std::min(right - 160, right - 105 - comboWidth), 3, comboWidth,
                             wxDefaultCoord);
    }
    // A new size makes the old cursor, hand lines and cached picture wrong, so all three are
    // dropped.
    m_cursor.Clear();
    DiscardHandLines();
    m_baseValid = false;
}

void CCandleChart::OnScrollBar(ScrollCode code, int thumb) {
    m_scrollPosition = NextScrollPosition(code, m_scrollPosition, thumb, m_scrollMaximum);
    // The same position keeps GTK's own value: a dragged thumb stays under
    // the pointer between two positions.
    if (m_scrollBar) {
        m_scrollBar->SetThumbPosition(m_scrollPosition);
        platform::scrollbar::LayOut(m_scrollBar);
    }
    m_cursor.Clear();
    DiscardHandLines();
    RepaintNow();
}

void CCandleChart::OnTrackbar() {
    UpdateView(false);
}

void CCandleChart::OnMouseMove(const wxPoint& point) {
    MoveCursor(point, false);
}

void CCandleChart::MoveCursor(const std::optional<wxPoint>& at, bool viewChanged) {
    CCandleCursorInfo next;
    next.viewChanged = viewChanged;
    if (at) {
        next.x = at->x;
        next.y = at->y;
    }
    // A new view is told even without bars or a pointer, so that the cursor
    // window lets go of the old bars; a move over a message tells nothing.
    if (!m_errorText.empty() || !at) {
        m_cursor = next;
        if (viewChanged) SendCursor(next);
        return;
    }
    const wxPoint& point = *at;
    // old is a reference to m_cursor, so it keeps the previous record only until m_cursor is
    // assigned below; every use of old must come before that assignment.
    const CCandleCursorInfo& old = m_cursor;
    // Strips around the cursor lines are repainted from the cached picture.
    m_inCursorMove = true;
    const int bottom = m_view.Layout().priceBottom;
    const int left = DateToX(m_view.Column0Date());
    const int right = DateToX(m_view.EndDate());
    auto column = [&](int date) {
        const int x = DateToX(date);
        // A strip 3 pixels wide, from the top of the price rows to their bottom, around the date's
        // x.
        return wxRect(wxPoint(x - 1, kPriceTop), wxPoint(x + 1, bottom));
    };
    auto band = [&](int y) { return wxRect(wxPoint(left, y - 1), wxPoint(right, y + 1)); };
    next.date = m_view.ColumnDateAt(point.x);
    if (next.date != 0) {
        SelectSeries(); // the pool may have replaced the series since the last paint
        int index = 0;
        if (m_series && FindColumnBar(*m_series, next.date, index)) {
            next.hasBar = true;
            next.bar = (*m_series)[index];
            next.change = index > 0 ? next.bar.close - (*m_series)[index - 1].close : 0;
        }
        if (m_series) next.unitName = m_series->GetUnitName();
        // The new column is redrawn without erasing and the old one with erasing, so the line that
        // was drawn before is wiped.
        if (next.date != old.date) RefreshRect(column(next.date), false);
    }
    if (old.date != 0 && old.date != next.date) RefreshRect(column(old.date));
    if (m_view.IsReady() && m_view.IsInPriceRows(point.y)) {
        next.cursorPrice = m_view.PriceAtY(point.y);
        next.cursorPriceValid = true;
        RefreshRect(band(PriceToY(next.cursorPrice)), false);
    }
    if (m_view.IsReady() && m_view.IsInPriceRows(old.y)) RefreshRect(band(old.y));
    if (m_dragging) {
        // A drag ends once the pointer leaves the price pane, but the old rubber band's area is
        // still repainted to clear it.
        if (!m_view.IsInPricePane(point.x, point.y)) m_dragging = false;
        // The rubber band lies under the candles, in the cached picture.
        m_baseValid = false;
        RefreshRect(Spanned(m_dragStart, wxPoint(old.x, old.y), 3));
        if (m_dragging) RefreshRect(Spanned(m_dragStart, point, 3));
    }
    // Plugins get the new record together with the old one, so they can add values to it and
    // redraw what changed.
    for (CCandlePlugin* plugin : m_plugins)
        plugin->OnCursorMove(this, next, old);
    m_inCursorMove = false;
    m_cursor = next;
    Update();
    SendCursor(next);
}

void CCandleChart::SendCursor(const CCandleCursorInfo& record) {
    CVariantMap params;
    // The parameter holds the address of the caller's record, which in both calls here is a local
    // of MoveCursor, so it is valid only until that call returns.
    params.Set("CursorObject", CVariant().SetUInt64(reinterpret_cast<uintptr_t>(&record)));
    CMessageBus::GetInstance().Send("CandleCursorMove", this, params);
}

void CCandleChart::OnLButtonDown(const wxPoint& point) {
    // A press starts a drag only inside the price pane and only when no error text is shown.
    if (!m_errorText.empty() || !m_view.IsInPricePane(point.x, point.y)) return;
    m_dragStart = point;
    m_dragging = true;
}

void CCandleChart::OnLButtonUp(const wxPoint& point) {
    if (!m_dragging) return;
    // A release anywhere adds the segment from the press to the release; the segments last until
    // DiscardHandLines runs on the next view change.
    m_segments.push_back({m_dragStart, point});
    m_dragging = false;
    RepaintNow();
}
