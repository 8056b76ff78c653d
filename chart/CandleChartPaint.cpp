// Painting of the candle chart: the screen picture through memory bitmaps,
// and the printed page straight onto the printer's DC.
#include "chart/CandleChart.h"

#include "chart/CandlePlugin.h"
#include "chart/ChartDrawing.h"
#include "platform/ui.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <wx/choice.h>
#include <wx/dcmemory.h>

namespace {

constexpr int kBackDefault = 0xFFFFFF;
constexpr int kGridDefault = 13158600;
// The axis labels of a pane take this much right of the plot.
constexpr int kAxisLabelWidth = 70;
// Room between the title and the time-frame box on the screen.
constexpr int kTitleGap = 8;

// wx's round caps make cairo compute arcs at both ends of every wick; flat
// ends draw the same pixels on whole-pixel lines, in a fraction of the time.
wxPen FlatPen(int colorref) {
    wxPen pen = SolidPen(colorref);
    pen.SetCap(wxCAP_BUTT);
    pen.SetJoin(wxJOIN_MITER);
    return pen;
}

bool IsFiniteBar(const CDayRecord& bar) {
    return std::isfinite(bar.open) && std::isfinite(bar.high) && std::isfinite(bar.low) &&
           std::isfinite(bar.close);
}

} // namespace

void CCandleChart::DoPaint(wxDC& dc, bool print) {
    Paint(dc, print, print ? dc.GetSize() : GetClientSize());
}

void CCandleChart::PrintPage(wxDC& dc, const wxSize& pageSize) {
    Paint(dc, true, pageSize);
}

void CCandleChart::UpdateErrorText() {
    // A brand without a price file has no series at all: it has no data, as an empty file.
    if (!m_series && m_brand.Code().empty())
        m_errorText = "銘柄が指定されていません";
    else if (!m_series || m_series->empty())
        m_errorText = FormatText("指定された銘柄(%s)のデータはありません", m_brand.Code().c_str());
    else
        m_errorText.clear();
}

void CCandleChart::Paint(wxDC& dc, bool print, const wxSize& deviceSize) {
    const wxSize client = GetClientSize();
    if (client.x <= 0 || client.y <= 0) return;
    // Client coordinates throughout; a page gets the client area stretched
    // over it, without keeping the aspect ratio.
    if (print)
        dc.SetUserScale(static_cast<double>(deviceSize.x) / client.x,
                        static_cast<double>(deviceSize.y) / client.y);
    UpdateErrorText();
    if (m_errorText.empty() && !print) {
        if (!m_base.IsOk() || m_base.GetSize() != client) {
            m_base.Create(client);
            m_frame.Create(client);
            m_baseValid = false;
        }
        if (!m_base.IsOk() || !m_frame.IsOk()) m_errorText = "memDCが無効です";
    }
    if (!m_errorText.empty()) {
        m_baseValid = false;
        FillBackground(dc);
        DrawErrorText(dc);
        return;
    }
    if (print) {
        PrepareView(client.x, client.y);
        PrintChart(dc, true);
        m_baseValid = false;
        return;
    }
    if (!m_baseValid) {
        PrepareView(client.x, client.y);
        wxMemoryDC base(m_base);
        FillBackground(base);
        PrintChart(base, false);
        m_baseValid = true;
    }
    wxMemoryDC frame(m_frame);
    frame.DrawBitmap(m_base, 0, 0);
    DrawCursorLines(frame);
    SortPlugins(true);
    for (CCandlePlugin* plugin : m_plugins)
        plugin->DrawCursor(frame, m_cursor);
    dc.Blit(0, 0, client.x, client.y, &frame, 0, 0);
}

void CCandleChart::PrepareView(int width, int height) {
    const CPaneLayout layout = LayoutPanes(width, height);
    m_view.Prepare(*m_series, m_scrollPosition, m_visibleCount, GetMaxExtraBars(),
                   GetBodyPosition(), layout);
    m_dateLabels = m_view.DateLabels();
}

void CCandleChart::PrintChart(wxDC& dc, bool print) {
    DrawDateAxis(dc, 0);
    DrawPriceAxis(dc);
    DrawPlugins(dc);
    DrawDateAxis(dc, 1);
    DrawHandLines(dc);
    DrawCandles(dc);
    DrawTitle(dc, print);
}

void CCandleChart::FillBackground(wxDC& dc) {
    const wxSize client = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(platform::ui::ColourFromRef(Colour("CR_Chart_Back", kBackDefault))));
    dc.DrawRectangle(0, 0, client.x, client.y);
}

void CCandleChart::DrawErrorText(wxDC& dc) {
    const wxSize client = GetClientSize();
    dc.SetFont(ChartFont(kChartFace, 100));
    DrawTextIn(dc, m_errorText, {0, 0, client.x, client.y}, wxALIGN_CENTER,
               Colour("CR_Chart_Char", 0), Colour("CR_Chart_Back", kBackDefault));
}

void CCandleChart::DrawDateAxis(wxDC& dc, int pass) {
    dc.SetFont(ChartFont(kChartFace, 100));
    const int grid = Colour("CR_Grid", kGridDefault);
    const int text = Colour("CR_Chart_Char", 0);
    const int back = Colour("CR_Chart_Back", kBackDefault);
    const int bottom = m_view.Layout().priceBottom;
    const int top = PriceToY(m_view.RoundedMax());
    if (pass == 0)
        for (const CDate& edge : {m_view.Column0Date(), m_view.EndDate()})
            DrawDottedLine(dc, grid, DateToX(edge), bottom, DateToX(edge), top);
    for (const CDateLabel& label : m_dateLabels) {
        DrawTextIn(dc, label.text, label.rect, wxALIGN_CENTER, text, back);
        if (pass == 0) {
            const int x = DateToX(label.date);
            DrawDottedLine(dc, grid, x, bottom, x, top);
        }
    }
}

void CCandleChart::DrawPriceAxis(wxDC& dc) {
    if (!m_series || m_series->empty()) return;
    dc.SetFont(ChartFont(kChartFace, 100));
    const int grid = Colour("CR_Grid", kGridDefault);
    const int text = Colour("CR_Chart_Char", 0);
    const int back = Colour("CR_Chart_Back", kBackDefault);
    const CDayRecord& newest = m_series->back();
    const int left = DateToX(m_view.Column0Date());
    const int right = DateToX(m_view.EndDate());
    const std::vector<double> prices = m_view.PriceLines();
    std::vector<int> ys;
    for (double price : prices)
        ys.push_back(PriceToY(price));
    // Every line keeps its grid; a label that would touch the one below it
    // is left out, and the lowest stays above the panes under the price pane.
    const std::vector<int> centres =
        PlaceAxisLabels(ys, dc.GetCharHeight(), 0, m_view.Layout().priceBottom);
    for (size_t i = 0; i < prices.size(); ++i) {
        if (centres[i] != kNoLabel)
            DrawTextIn(dc, newest.FormatPrice(prices[i], true),
                       {right + 5, centres[i] - 15, right + 70, centres[i] + 15},
                       wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL, text, back);
        DrawDottedLine(dc, grid, left, ys[i], right, ys[i]);
    }
}

void CCandleChart::DrawPlugins(wxDC& dc) {
    SortPlugins(false);
    const SmoothingScope unsmoothed(dc, false);
    const CPaneLayout& layout = m_view.Layout();
    // Each plug-in draws inside its own pane (with its labels at the right);
    // an overlay inside the price pane, off the date labels and the panes.
    const CRect priceArea{layout.plotLeft, kPriceTop, m_view.PlotRight() + 1,
                          layout.priceBottom + 1};
    int pane = 0;
    for (CCandlePlugin* plugin : m_plugins) {
        CRect area = priceArea;
        if (plugin->HasOwnPane()) {
            area = layout.PaneRect(pane++);
            area.right += kAxisLabelWidth;
            area.bottom += 1;
        }
        const ClippingScope clip(dc, area);
        plugin->Draw(dc);
    }
}

void CCandleChart::DrawHandLines(wxDC& dc) {
    dc.SetPen(SolidPen(Colour("CR_TrendLine", 65460), 2));
    // A line that ends where it starts, as a click without a drag stores,
    // draws nothing: the pen's round caps would leave a dot.
    auto draw = [&dc](const wxPoint& from, const wxPoint& to) {
        if (from != to) dc.DrawLine(from, to);
    };
    if (m_dragging) draw(m_dragStart, wxPoint(m_cursor.x, m_cursor.y));
    for (const Segment& segment : m_segments)
        draw(segment.from, segment.to);
}

void CCandleChart::DrawCandles(wxDC& dc) {
    enum Kind { kRising, kFalling, kCross };
    const wxPen pens[3] = {FlatPen(Colour("CR_YosenBorder", 0)),
                           FlatPen(Colour("CR_InsenBorder", 0)),
                           FlatPen(Colour("CR_CrossBorder", 0))};
    const wxBrush brushes[2] = {wxBrush(platform::ui::ColourFromRef(Colour("CR_Yosen", 255))),
                                wxBrush(platform::ui::ColourFromRef(Colour("CR_Insen", 16711680)))};
    const SmoothingScope unsmoothed(dc, false);
    const int half = GetCandleHalfWidth();
    const int plotLeft = m_view.Layout().plotLeft;
    const int plotRight = m_view.PlotRight();
    const int last = std::min(m_view.LastIndex(), static_cast<int>(m_series->size()) - 1);
    // Wicks lie apart from every other candle when the columns are wider than
    // half a body: then they are drawn last, one shape per pen, and the
    // bodies keep their order, where neighbours may share an edge.
    const bool wicksApart = std::floor(m_view.Pitch()) >= half + 1;
    std::vector<std::pair<wxPoint, wxPoint>> wicks[3];
    int pen = -1;
    int brush = -1;
    auto use = [&](int kind) {
        if (pen != kind) dc.SetPen(pens[pen = kind]);
        if (kind != kCross && brush != kind) dc.SetBrush(brushes[brush = kind]);
    };
    for (int i = m_view.FirstIndex(); i <= last; ++i) {
        const CDayRecord& bar = (*m_series)[i];
        if (!IsFiniteBar(bar)) continue; // a damaged bar leaves its column empty
        const int x = DateToX(bar.date);
        const int left = std::max(x - half, plotLeft);
        const int right = std::min(x + half, plotRight);
        const int yo = PriceToY(bar.open);
        const int yc = PriceToY(bar.close);
        // Rising, falling or cross is decided on the pixel rows.
        int bodyTop = yo;
        int bodyBottom = yo;
        Kind kind = kCross;
        if (yc < yo) {
            use(kind = kRising);
            dc.DrawRectangle(left, yc, right - left, yo - yc);
            bodyTop = yc;
        } else if (yo < yc) {
            use(kind = kFalling);
            dc.DrawRectangle(left, yo, right - left, yc - yo);
            bodyBottom = yc;
        } else {
            use(kind);
            dc.DrawLine(left, yo, right, yo);
        }
        const std::pair<wxPoint, wxPoint> upper{{x, PriceToY(bar.high)}, {x, bodyTop}};
        const std::pair<wxPoint, wxPoint> lower{{x, bodyBottom}, {x, PriceToY(bar.low)}};
        if (wicksApart) {
            wicks[kind].push_back(upper);
            wicks[kind].push_back(lower);
        } else {
            dc.DrawLine(upper.first, upper.second);
            dc.DrawLine(lower.first, lower.second);
        }
    }
    for (int kind = kRising; kind <= kCross; ++kind) {
        if (wicks[kind].empty()) continue;
        dc.SetPen(pens[kind]);
        DrawSeparateLines(dc, wicks[kind]);
    }
}

void CCandleChart::DrawTitle(wxDC& dc, bool print) {
    const CPaneLayout& layout = m_view.Layout();
    dc.SetFont(ChartFont(kChartFace, 110));
    CRect box{layout.plotLeft, 0, layout.plotLeft + layout.plotWidth,
              layout.priceBottom - layout.priceHeight - 3};
    int alignment = wxALIGN_CENTER_HORIZONTAL;
    // On the screen the time-frame box and the trackbars stand at the row's
    // right: a title that centred would run under them ends left of them.
    if (!print && m_timeFrame) {
        const int clear = std::max(box.left, m_timeFrame->GetPosition().x - kTitleGap);
        const int width = dc.GetTextExtent(platform::ui::ToWx(m_title)).x;
        if ((box.left + box.right + width) / 2 > clear) {
            box.right = clear;
            alignment = width <= clear - box.left ? wxALIGN_RIGHT : wxALIGN_LEFT;
        }
    }
    DrawTextIn(dc, m_title, box, alignment | wxALIGN_BOTTOM, Colour("CR_Chart_Char", 0),
               Colour("CR_Chart_Back", kBackDefault));
}

void CCandleChart::DrawCursorLines(wxDC& dc) {
    const int colour = Colour("CR_Chart_Cursor", 0);
    if (m_cursor.date != 0) {
        const int x = DateToX(m_cursor.date);
        DrawDottedLine(dc, colour, x, kPriceTop, x, m_view.Layout().priceBottom);
    }
    if (m_view.IsInPriceRows(m_cursor.y))
        DrawDottedLine(dc, colour, DateToX(m_view.Column0Date()), m_cursor.y,
                       DateToX(m_view.EndDate()), m_cursor.y);
}
