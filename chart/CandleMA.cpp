// The moving-average overlay: periods by time frame, one pass over the
// visible bars per draw, and the cursor values read from that pass.
#include "chart/CandleMA.h"

#include "chart/CandleChartView.h"
#include "chart/ChartDrawing.h"
#include "engine/Indicator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// One entry for each average line. The time frame's value indexes periods, and a period of 0
// leaves that line off unless the style sets one.
struct LineKeys {
    const char* suffix; // of "MA_<time frame>_<suffix>", "CR_MA_<suffix>", "WD_MA_<suffix>"
    int periods[3];     // defaults: daily, weekly, monthly
    int colour;
};

// The index in this table is the line's index in m_periods and in Row::values, so the order must
// match kLines.
constexpr LineKeys kLineKeys[CCandleMA::kLines] = {
    {"Short", {5, 13, 13}, 0xB40000}, {"Middle", {25, 26, 26}, 0x0000B4},
    {"Long", {75, 0, 0}, 0x00B400},   {"4", {0, 0, 0}, 0x00B4B4},
    {"5", {0, 0, 0}, 0xB4B400},
};

} // namespace

CCandleMA& CCandleMA::GetInstance() {
    static CCandleMA instance;
    return instance;
}

// Periods are read again on every draw, so changed settings take effect at the next paint.
void CCandleMA::ReadPeriods(const CChart& series) {
    const TimeFrame frame = TimeFrameOf(series);
    const char* frameName = TimeFrameName(frame);
    for (int line = 0; line < kLines; ++line) {
        const LineKeys& keys = kLineKeys[line];
        m_periods[line] =
            m_style.GetInt(FormatText("MA_%s_%s", frameName, keys.suffix), keys.periods[frame]);
    }
}

// Rows are cleared first, so a view that is not ready or an empty range leaves no stale points.
// The last index is clamped because the view can reach past the final bar. NaN is filled in first,
// so a switched-off line, and any bar the calculation leaves unwritten, reads as no value. Each
// line's results go to its own slice of count entries, starting at line * count.
void CCandleMA::BuildRows(const CChart& series, const CCandleChartView& view) {
    m_rows.clear();
    if (!view.IsReady()) return;
    const int first = view.FirstIndex();
    const int last = std::min(view.LastIndex(), static_cast<int>(series.size()) - 1);
    if (first < 0 || first > last) return;
    // Each line's values of the whole visible range in one call.
    const size_t count = static_cast<size_t>(last - first + 1);
    std::vector<double> values(kLines * count, std::numeric_limits<double>::quiet_NaN());
    for (int line = 0; line < kLines; ++line)
        if (m_periods[line] > 0)
            CalcIndicatorRange(series, 1, first, last, m_periods[line], 0, 0,
                               &values[line * count]);
    m_rows.reserve(count);
    for (size_t k = 0; k < count; ++k) {
        Row row{series[first + k].date, {}};
        for (int line = 0; line < kLines; ++line)
            row.values[line] = values[line * count + k];
        m_rows.push_back(row);
    }
}

// The rows are rebuilt only when the series version, the view's readiness, the visible indices or
// a period changes. Otherwise the previous pass is reused. NaN values are skipped, so a line
// begins where its average first has a value.
void CCandleMA::DrawOn(wxDC& dc, const CChart& series, const CCandleChartView& view) {
    ReadPeriods(series);
    m_unitName = series.GetUnitName();
    if (m_valuesKey.Changed({static_cast<int64_t>(SeriesVersion()), view.IsReady(),
                             view.FirstIndex(), view.LastIndex(), m_periods[0], m_periods[1],
                             m_periods[2], m_periods[3], m_periods[4]}))
        BuildRows(series, view);
    std::vector<wxPoint> points;
    for (int line = 0; line < kLines; ++line) {
        if (m_periods[line] <= 0) continue;
        const LineKeys& keys = kLineKeys[line];
        points.clear();
        for (const Row& row : m_rows)
            if (!std::isnan(row.values[line]))
                points.emplace_back(view.DateToX(row.date), view.PriceToY(row.values[line]));
        dc.SetPen(SolidPen(m_style.GetInt(FormatText("CR_MA_%s", keys.suffix), keys.colour),
                           PenWidth(m_style.GetInt(FormatText("WD_MA_%s", keys.suffix), 1))));
        DrawPolyline(dc, points);
    }
}

// Values are read from the rows of the last draw, and nothing is added when the cursor has no
// date. The label carries the period and the unit name of that draw.
void CCandleMA::OnCursorMove(wxWindow*, CCandleCursorInfo& cursor, const CCandleCursorInfo&) {
    if (cursor.date == 0) return;
    for (const Row& row : m_rows) {
        if (row.date.ToInt() != cursor.date) continue;
        for (int line = 0; line < kLines; ++line)
            if (m_periods[line] > 0 && !std::isnan(row.values[line]))
                cursor.AddValue(FormatText("移平 (%d%s)", m_periods[line], m_unitName.c_str()),
                                row.values[line]);
    }
}
