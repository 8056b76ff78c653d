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

struct LineKeys {
    const char* suffix; // of "MA_<time frame>_<suffix>", "CR_MA_<suffix>", "WD_MA_<suffix>"
    int periods[3];     // defaults: daily, weekly, monthly
    int colour;
};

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

void CCandleMA::ReadPeriods(const CChart& series) {
    const TimeFrame frame = TimeFrameOf(series);
    const char* frameName = TimeFrameName(frame);
    for (int line = 0; line < kLines; ++line) {
        const LineKeys& keys = kLineKeys[line];
        m_periods[line] =
            m_style.GetInt(FormatText("MA_%s_%s", frameName, keys.suffix), keys.periods[frame]);
    }
}

void CCandleMA::BuildRows(const CChart& series, const CCandleChartView& view) {
    m_rows.clear();
    if (!view.IsReady()) return;
    const int last = std::min(view.LastIndex(), static_cast<int>(series.size()) - 1);
    for (int i = view.FirstIndex(); i <= last; ++i) {
        Row row{series[i].date, {}};
        for (int line = 0; line < kLines; ++line) {
            double value = 0;
            const bool found =
                m_periods[line] > 0 &&
                CalcIndicator(series, 1, i, m_periods[line], 0, 0, &value, sizeof value) == 0;
            row.values[line] = found ? value : std::numeric_limits<double>::quiet_NaN();
        }
        m_rows.push_back(row);
    }
}

void CCandleMA::DrawOn(wxDC& dc, const CChart& series, const CCandleChartView& view) {
    ReadPeriods(series);
    m_unitName = series.GetUnitName();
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
