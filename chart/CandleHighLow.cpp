// The high and low labels: a zig-zag search from the newest visible bar with
// a reversal percentage that follows the visible price range.
#include "chart/CandleHighLow.h"

#include "chart/CandleChartView.h"
#include "chart/ChartDrawing.h"
#include "core/TextUtil.h"

#include <algorithm>
#include <cmath>

CCandleHighLow& CCandleHighLow::GetInstance() {
    static CCandleHighLow instance;
    return instance;
}

std::vector<CCandleHighLow::Label> CCandleHighLow::FindLabels(const CChart& series,
                                                              const CCandleChartView& view) {
    std::vector<Label> labels;
    if (!view.IsReady() || series.empty()) return labels;
    m_percent = (view.Highest() - view.Lowest()) / view.Lowest() * 100 * 0.25;
    if (!std::isfinite(m_percent)) return labels;
    // The empty columns right of the last bar have nothing to search from.
    const int start = std::min(view.LastIndex(), static_cast<int>(series.size()) - 1);
    const std::vector<int> points = series.FindTurningPoints(start, m_percent, 20, 1);
    if (points.size() < 2) return labels;
    bool high = !(series[points[1]].high > series[points[0]].low);
    const CPaneLayout& layout = view.Layout();
    for (int index : points) {
        if (index <= view.FirstIndex()) break;
        const CDayRecord& bar = series[index];
        const double price = high ? bar.high : bar.low;
        const int x = view.DateToX(bar.date);
        const int y = view.PriceToY(price);
        // Overlays are clipped to the price pane: a label that would leave it
        // turns to the other side of its point, and keeps off the side edges.
        const bool over = high ? y - 20 >= kPriceTop : y + 20 > layout.priceBottom + 1;
        const int left = std::clamp(x - 30, layout.plotLeft,
                                    std::max(layout.plotLeft, view.PlotRight() + 1 - 60));
        Label label;
        label.rect = over ? CRect{left, y - 20, left + 60, y} : CRect{left, y, left + 60, y + 20};
        label.text = FormatNumber(price, false);
        label.high = high;
        labels.push_back(std::move(label));
        high = !high;
    }
    return labels;
}

void CCandleHighLow::DrawOn(wxDC& dc, const CChart& series, const CCandleChartView& view) {
    const std::vector<Label> labels = FindLabels(series, view);
    if (labels.empty()) return;
    dc.SetFont(ChartFont(kChartFace, 90));
    const int text = m_style.GetInt("CR_Chart_Char", 0);
    const int back = m_style.GetInt("CR_Chart_Back", 0xFFFFFF);
    for (const Label& label : labels)
        DrawTextIn(dc, label.text, label.rect, wxALIGN_CENTER, text, back);
}
