// The Bollinger band overlay: average and deviation of every visible bar
// computed once per draw, three filled polygons, and the cursor values.
#include "chart/CandleBB.h"

#include "chart/CandleChartView.h"
#include "chart/ChartDrawing.h"
#include "engine/Indicator.h"
#include "platform/ui.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Indexed by the TimeFrame value of the series (day, week, month); the colour tables are indexed
// by the sigma count less one.
constexpr int kDefaultPeriods[3] = {5, 13, 13};
constexpr const char* kColourKeys[3] = {"CR_BB_Sigma1", "CR_BB_Sigma2", "CR_BB_Sigma3"};
constexpr int kDefaultColours[3] = {0xFADCDC, 0xDCDCFA, 0xDCFADC};

} // namespace

// A function-local static, so every caller shares one overlay, created on the first call.
CCandleBB& CCandleBB::GetInstance() {
    static CCandleBB instance;
    return instance;
}

// The bands are cleared first, so a view that is not ready or an empty range leaves nothing to
// draw. last is clamped to the series: with FirstIndex 100 and LastIndex 250 over 200 bars, count
// is 100.
void CCandleBB::BuildBands(const CChart& series, const CCandleChartView& view) {
    m_bands.clear();
    if (!view.IsReady()) return;
    const int first = view.FirstIndex();
    const int last = std::min(view.LastIndex(), static_cast<int>(series.size()) - 1);
    if (first < 0 || first > last) return;
    // Average and deviation of the whole visible range in one call.
    const size_t count = static_cast<size_t>(last - first + 1);
    std::vector<double> averages(count);
    std::vector<double> deviations(count);
    CalcBollingerRange(series, first, last, m_period, averages.data(), deviations.data());
    // Bars whose average or deviation comes back NaN are skipped, so m_bands can hold fewer
    // records than count, with gaps in its dates.
    for (size_t k = 0; k < count; ++k)
        if (!std::isnan(averages[k]) && !std::isnan(deviations[k]))
            m_bands.push_back({series[first + k].date, averages[k], deviations[k]});
}

void CCandleBB::DrawOn(wxDC& dc, const CChart& series, const CCandleChartView& view) {
    const TimeFrame frame = TimeFrameOf(series);
    // The period is read from the style for each time frame, under a key of BB_ followed by the
    // frame's name.
    m_period = m_style.GetInt(FormatText("BB_%s", TimeFrameName(frame)), kDefaultPeriods[frame]);
    // The bands are rebuilt only when the series version, readiness, visible range or period
    // differ from the last draw; otherwise the cached m_bands are drawn again.
    if (m_valuesKey.Changed({static_cast<int64_t>(SeriesVersion()), view.IsReady(),
                             view.FirstIndex(), view.LastIndex(), m_period}))
        BuildBands(series, view);
    if (m_bands.empty()) return;
    std::vector<wxPoint> points;
    points.reserve(2 * m_bands.size());
    // The widest band first, so that each narrower one lies over it.
    for (int n = 3; n >= 1; --n) {
        points.clear();
        // The upper edge runs left to right and the lower edge (below) runs back right to left, so
        // the points trace one closed outline.
        for (const Band& band : m_bands)
            points.emplace_back(view.DateToX(band.date),
                                view.PriceToY(band.average + n * band.deviation));
        for (auto band = m_bands.rbegin(); band != m_bands.rend(); ++band)
            points.emplace_back(view.DateToX(band->date),
                                view.PriceToY(band->average - n * band->deviation));
        const int colour = m_style.GetInt(kColourKeys[n - 1], kDefaultColours[n - 1]);
        dc.SetPen(SolidPen(colour));
        dc.SetBrush(wxBrush(platform::ui::ColourFromRef(colour)));
        dc.DrawPolygon(static_cast<int>(points.size()), points.data());
    }
}

// Only bands from the last draw are searched, so a cursor date outside the visible range adds no
// values; a match adds six values, from +1σ to +3σ and from -1σ to -3σ.
void CCandleBB::OnCursorMove(wxWindow*, CCandleCursorInfo& cursor, const CCandleCursorInfo&) {
    if (cursor.date == 0) return;
    for (const Band& band : m_bands) {
        if (band.date.ToInt() != cursor.date) continue;
        for (int n = 1; n <= 3; ++n) {
            cursor.AddValue(FormatText("BB%+dσ", n), band.average + n * band.deviation);
            cursor.AddValue(FormatText("BB%+dσ", -n), band.average - n * band.deviation);
        }
    }
}
