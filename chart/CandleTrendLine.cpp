// The automatic trend lines: turning points from five bars before the right
// edge, lines through pairs of highs and of lows, filtered and drawn.
#include "chart/CandleTrendLine.h"

#include "chart/CandleChartView.h"
#include "platform/ui.h"

#include <wx/dc.h>

#include <algorithm>
#include <climits>

CCandleTrendLine& CCandleTrendLine::GetInstance() {
    static CCandleTrendLine instance;
    return instance;
}

// This returns no lines when the view is not ready or the series is empty.
CCandleTrendLine::Lines CCandleTrendLine::FindLines(const CChart& series,
                                                    const CCandleChartView& view) const {
    Lines lines;
    if (!view.IsReady() || series.empty()) return lines;
    const int points = m_style.GetInt("TR_Highlow_Points", 3);
    const double ratio = m_style.GetDouble("TR_Highlow_Ratio", 5);
    const int minGap = m_style.GetInt("TR_Highlow_MinXDiff", 10);
    // With empty columns on the right the search still starts on a real bar.
    const int start = std::min(view.LastIndex() - 5, static_cast<int>(series.size()) - 1);
    std::vector<CTurningPoint> highs;
    std::vector<CTurningPoint> lows;
    // Twice the points, without overflowing on a hand-edited setting.
    const int maxCount = static_cast<int>(std::min<long long>(2LL * points, INT_MAX));
    // `start` is five bars left of the last visible column, kept on a real bar. For example, a
    // last column of 205 on 200 bars gives min(200, 199) = 199, and a last column of 150 gives
    // 145. The search is given twice the points setting, plus the ratio and minimum gap settings,
    // and fills `highs` and `lows`.
    series.GetTurningPoints(start, ratio, maxCount, minGap, highs, lows);
    // Lines through highs become resistance and lines through lows become support. The filter is
    // told which kind it has: false for resistance, true for support.
    lines.resistance = CChart::FilterTrendLines(CChart::BuildTrendLines(highs), false);
    lines.support = CChart::FilterTrendLines(CChart::BuildTrendLines(lows), true);
    return lines;
}

// With an empty series, `from` and `to` are left as the caller passed them. Only the date of the
// left end is clamped to a real bar; its price uses the unclamped `firstIndex`. The right end
// takes its date from GetDateAt, since `last` may lie past the series. For example, slope 0.5,
// intercept 100, `firstIndex` 40 and `last` 60 give prices 120 and 130.
void CCandleTrendLine::LineEnds(const CTrendLine& line, const CChart& series,
                                const CCandleChartView& view, wxPoint& from, wxPoint& to) {
    const int bars = static_cast<int>(series.size());
    if (bars == 0) return;
    const int first = std::clamp(static_cast<int>(line.firstIndex), 0, bars - 1);
    const int last = view.LastIndex();
    from = wxPoint(view.DateToX(series[first].date),
                   view.PriceToY(line.slope * line.firstIndex + line.intercept));
    to = wxPoint(view.DateToX(series.GetDateAt(last)),
                 view.PriceToY(line.slope * last + line.intercept));
}

void CCandleTrendLine::DrawTrendLine(wxDC& dc, const CTrendLine& line, const CChart& series,
                                     const CCandleChartView& view, wxPenStyle style, int width,
                                     int colour) const {
    wxPoint from;
    wxPoint to;
    LineEnds(line, series, view, from, to);
    // PenWidth turns a width setting of 0 or below into one pixel.
    dc.SetPen(wxPen(platform::ui::ColourFromRef(colour), PenWidth(width), style));
    dc.DrawLine(from, to);
}

// The lines are searched again on every draw. Resistance lines are drawn first, so support lines
// cover them where they cross.
void CCandleTrendLine::DrawOn(wxDC& dc, const CChart& series, const CCandleChartView& view) {
    const Lines lines = FindLines(series, view);
    const int resistanceWidth = m_style.GetInt("WD_RESISTANCE_LINE", 1);
    const int resistanceColour = m_style.GetInt("CR_RESISTANCE_LINE", 65535);
    for (const CTrendLine& line : lines.resistance)
        DrawTrendLine(dc, line, series, view, wxPENSTYLE_SOLID, resistanceWidth, resistanceColour);
    const int supportWidth = m_style.GetInt("WD_SUPPORT_LINE", 1);
    const int supportColour = m_style.GetInt("CR_SUPPORT_LINE", 16776960);
    for (const CTrendLine& line : lines.support)
        DrawTrendLine(dc, line, series, view, wxPENSTYLE_SOLID, supportWidth, supportColour);
}
