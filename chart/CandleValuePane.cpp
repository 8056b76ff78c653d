// The visible window, settings keys and line drawing shared by the value panes.
#include "chart/CandleValuePane.h"

#include "chart/CandleChart.h"
#include "chart/ChartDrawing.h"
#include "engine/Indicator.h"

#include <algorithm>
#include <cmath>
#include <limits>

const CChart* CCandleValuePane::Series() const {
    return m_chart ? m_chart->GetSeries() : nullptr;
}

int CCandleValuePane::FirstIndex() const {
    return m_chart ? m_chart->GetView().FirstIndex() : 0;
}

// The result never falls below FirstIndex, so end minus first is never negative. For example,
// first 180, last visible 209 and 200 bars give min(210, 200) = 200. First 205 on 200 bars gives
// 205, an empty window.
int CCandleValuePane::EndIndex() const {
    const CChart* series = Series();
    if (!series || !m_chart->GetView().IsReady()) return FirstIndex();
    return std::max(FirstIndex(),
                    std::min(m_chart->GetView().LastIndex() + 1, static_cast<int>(series->size())));
}

TimeFrame CCandleValuePane::Frame() const {
    const CChart* series = Series();
    return series ? TimeFrameOf(*series) : kDay;
}

String CCandleValuePane::FrameKey(const char* base, const char* suffix) const {
    return String(base) + "_" + TimeFrameName(Frame()) + suffix;
}

String CCandleValuePane::UnitName() const {
    const CChart* series = Series();
    return series ? series->GetUnitName() : String("日");
}

// A null variant means the key is absent. A key that is present wins over the older spelling, even
// when both are set.
int CCandleValuePane::ReadInt(const String& key, const String& olderKey, int defaultValue) const {
    const CVariant value = m_style.Get(key, CVariant());
    return value.IsNull() ? m_style.GetInt(olderKey, defaultValue) : value.ToInt();
}

// The static empty vector keeps the returned reference valid when there is no line n.
const CCandleValuePane::Values& CCandleValuePane::LineValues(size_t n) const {
    static const Values none;
    return n < m_lines.size() ? m_lines[n].values : none;
}

// With thresholds 60 and 36, a height of 60 gives 25, 40 gives 50, and 30 gives 100.
double CCandleValuePane::FixedStep(int height, int tall, int middle) {
    return height >= tall ? 25 : height >= middle ? 50 : 100;
}

// Non-finite values are skipped, so NaN gaps are ignored. With no finite value, `start` is
// returned.
double CCandleValuePane::MinOf(const Values& values, double start) {
    for (double v : values)
        if (std::isfinite(v)) start = std::min(start, v);
    return start;
}

double CCandleValuePane::MaxOf(const Values& values, double start) {
    for (double v : values)
        if (std::isfinite(v)) start = std::max(start, v);
    return start;
}

// `value` is written only on success. A nonzero return from the calculator, or a non-finite
// result, counts as no value.
bool CCandleValuePane::CalcValue(int code, int index, int p1, int p2, int p3, double& value) const {
    const CChart* series = Series();
    double out = 0;
    if (!series || CalcIndicator(*series, code, index, p1, p2, p3, &out, sizeof out) != 0 ||
        !std::isfinite(out))
        return false;
    value = out;
    return true;
}

// The cache key holds the series version, whether there is a series, the first visible index and
// the end index. Any change to these empties the whole cache. A repeated code with the same
// parameters returns a copy of the cached values.
CCandleValuePane::Values CCandleValuePane::CalcValues(int code, int p1, int p2, int p3) const {
    const CChart* series = Series();
    const int first = FirstIndex();
    const int end = EndIndex();
    if (m_cacheKey.Changed({static_cast<int64_t>(SeriesVersion()), series != nullptr, first, end}))
        m_cache.clear();
    for (const CachedRange& cached : m_cache)
        if (cached.code == code && cached.p1 == p1 && cached.p2 == p2 && cached.p3 == p3)
            return cached.values;
    // The values start as NaN. Without a series or visible bars, they stay all NaN but are still
    // cached.
    Values values(static_cast<size_t>(end - first), std::numeric_limits<double>::quiet_NaN());
    if (series && end > first)
        CalcIndicatorRange(*series, code, first, end - 1, p1, p2, p3, values.data());
    m_cache.push_back({code, p1, p2, p3, values});
    return values;
}

// Each line is read only up to the visible bar count, so a longer line is cut at the window.
// Non-finite values are skipped, and a line with fewer than two points neither sets the pen nor
// draws.
void CCandleValuePane::DrawLines(wxDC& dc) {
    const CChart* series = Series();
    if (!series) return;
    const int first = FirstIndex();
    const size_t bars = static_cast<size_t>(EndIndex() - first);
    std::vector<wxPoint> points;
    for (const Line& line : m_lines) {
        points.clear();
        for (size_t i = 0; i < std::min(bars, line.values.size()); ++i)
            if (std::isfinite(line.values[i]))
                points.emplace_back(DateToX((*series)[first + i].date), ValueToY(line.values[i]));
        if (points.size() < 2) continue;
        dc.SetPen(SolidPen(line.colour));
        dc.DrawLines(static_cast<int>(points.size()), points.data());
    }
}
