// Geometry of the candle chart: layout, scrolling, visible columns, price
// range and pixel mapping. Every loop here is bounded and no NaN reaches a
// pixel, so a damaged series can neither hang nor crash a paint.
#include "chart/CandleChartView.h"

#include "core/DateIndex.h"

#include <algorithm>
#include <cmath>

namespace {

// More grid lines than this come only from a range that a double cannot step.
constexpr int kMaxGridLines = 1000;

bool IsFinite(double v) {
    return std::isfinite(v);
}

} // namespace

// Panes start 5 pixels below the price pane and stack without gaps: with priceBottom 300 and
// paneHeight 80, pane 1 spans rows 385 to 465.
CRect CPaneLayout::PaneRect(int i) const {
    CRect rect;
    rect.left = plotLeft;
    rect.right = plotLeft + plotWidth;
    rect.top = priceBottom + 5 + i * paneHeight;
    rect.bottom = rect.top + paneHeight;
    return rect;
}

// The shares are capped together: four panes asking 0.2 each (0.8) get 0.15 each. At height 650
// that gives paneHeight int(600 × 0.15) = 90, priceHeight 650 − 55 − 360 = 235 and priceBottom
// 260. The 70 pixels taken off the width hold the price labels.
CPaneLayout LayoutPanes(int width, int height, int paneCount, double indicatorHeight) {
    double h = IsFinite(indicatorHeight) && indicatorHeight > 0 ? indicatorHeight : 0;
    if (paneCount > 0 && paneCount * h > 0.6) h = 0.6 / paneCount;
    CPaneLayout layout;
    layout.paneHeight = std::max(0, static_cast<int>((height - 50) * h));
    layout.plotWidth = width - 70;
    layout.priceHeight = height - 55 - paneCount * layout.paneHeight;
    if (paneCount == 0) layout.priceHeight -= 8;
    layout.priceBottom = layout.priceHeight + kPriceTop;
    return layout;
}

// With 500 bars, 10 extra columns and 100 visible, the maximum is 410. With 50 bars, 100 extra and
// 20 visible, 130 is capped to 49. No bars, or fewer columns than the visible count, gives 0.
int ScrollMaximum(int bars, int extraBars, int visibleCount) {
    const int maximum = bars + std::max(0, extraBars) - visibleCount;
    if (bars <= 0 || maximum <= 0) return 0;
    return std::min(maximum, bars - 1);
}

int NextScrollPosition(ScrollCode code, int current, int thumb, int maximum) {
    int position = current;
    switch (code) {
    case kScrollLineUp:
        position = current - 1;
        break;
    case kScrollLineDown:
        position = current + 1;
        break;
    case kScrollPageUp:
        position = current - 10;
        break;
    case kScrollPageDown:
        position = current + 10;
        break;
    case kScrollThumbPosition:
    case kScrollThumbTrack:
        position = thumb;
        break;
    case kScrollOther:
        break;
    }
    // A negative maximum is raised to 0 first, so the clamp never gets an upper bound below its
    // lower one.
    return std::clamp(position, 0, std::max(0, maximum));
}

// The thresholds work on eighths of the span: 24 months gives 3.0, so a label every 3 months. A
// span of one month gives 0.125, below 0.2, so business-day labels.
int LabelIntervalForMonths(int months) {
    const double x = months * 0.125;
    if (x < 0.2) return 0;
    if (x < 1.5) return 1;
    if (x < 2.5) return 2;
    if (x < 3.5) return 3;
    if (x < 5) return 4;
    if (x < 9) return 6;
    if (x < 18) return 12;
    if (x < 42) return 24;
    if (x < 90) return 60;
    return 120;
}

double RoundStep(double rough, double fallback) {
    double r = rough;
    if (!IsFinite(r) || r <= 0) return fallback;
    double step = 1;
    while (r >= 10) {
        r /= 10;
        step *= 10;
    }
    while (r < 1) {
        r *= 10;
        step /= 10;
    }
    if (r < 1.5) return step;
    if (r < 3.5) return step * 2;
    if (r < 7.5) return step * 5;
    return step * 10;
}

// Prices from 1000 to 1370 give a rough step of 37, rounded to 50. A flat range gives 0 and so the
// fallback 1.
double CalcPriceStep(double lowest, double highest) {
    return RoundStep((highest - lowest) / 10, 1);
}

std::vector<double> GridSteps(double from, double to, double step) {
    std::vector<double> values;
    // A zero step makes the span infinite and a reversed range makes it negative; both give no
    // lines.
    const double span = (to - from) / step;
    if (!IsFinite(span) || span < 0) return values;
    // The added 0.5 absorbs rounding, so a span of 7.9999999 still yields 8 intervals, which is 9
    // lines.
    const int n = static_cast<int>(std::min<double>(span + 0.5, kMaxGridLines));
    for (int k = 0; k <= n; ++k)
        values.push_back(from + k * step);
    return values;
}

std::vector<int> PlaceAxisLabels(const std::vector<int>& ys, int height, int top, int bottom) {
    std::vector<int> centres;
    // "lowest" and "highest" are the smallest and largest allowed centre rows, in screen order.
    const int half = (height + 1) / 2;
    const int lowest = top + height / 2;
    const int highest = std::max(lowest, bottom - half);
    int previous = kNoLabel;
    for (int y : ys) {
        int centre = std::clamp(y, lowest, highest);
        // With height 12 and lines at rows 100 and 108, the second label moves to 112, which is 4
        // off its line and is kept. A line at row 102 would move to 112 as well, which is 10 off
        // and more than half the height, so its label is dropped and previous stays 100.
        if (previous != kNoLabel && std::abs(centre - previous) < height) {
            // Cleared away from the label before, on the side of its own line.
            centre = y < previous || (y == previous && centre <= previous) ? previous - height
                                                                           : previous + height;
            if (centre < lowest || centre > highest || std::abs(centre - y) > half)
                centre = kNoLabel;
        }
        centres.push_back(centre);
        if (centre != kNoLabel) previous = centre;
    }
    return centres;
}

int ToPixel(double v, int fallback) {
    if (!IsFinite(v)) return fallback;
    // Clamping before the cast keeps floor(v + 0.5) inside int range for any finite v.
    return static_cast<int>(std::floor(std::clamp(v, -1e7, 1e7) + 0.5));
}

bool FindColumnBar(const CChart& series, int date, int& index) {
    return FindDateIndex(series, date, index, kFindExact);
}

void CCandleChartView::Prepare(const CChart& series, int firstIndex, int visibleCount,
                               int extraBars, int bodyPosition, const CPaneLayout& layout) {
    // Unready first, so a return on an empty series leaves a view that maps nothing. The steps
    // that follow depend on each other in order: the step needs the range, the rounded range needs
    // the step, and the pitch needs the columns and the rounded range.
    m_ready = false;
    m_layout = layout;
    m_bodyPosition = bodyPosition;
    m_visibleCount = visibleCount;
    m_columns.clear();
    if (series.empty()) return;
    m_firstIndex = std::clamp(firstIndex, 0, static_cast<int>(series.size()) - 1);
    CalcLastIndex(series, extraBars);
    CalcVisibleDates(series);
    CalcEdgeDates(series);
    CalcLabelInterval();
    CalcPriceRange(series);
    m_priceStep = CalcPriceStep(m_lowest, m_highest);
    CalcRoundedRange();
    BuildColumns(series);
    CalcPitch();
    m_ready = true;
}

void CCandleChartView::CalcLastIndex(const CChart& series, int extraBars) {
    // The last index may run into the extra columns past the series. Taking the first visible bar
    // 450 with 100 visible, a 500-bar series and 10 extra columns: 549 is limited to 509.
    m_lastIndex = m_firstIndex + m_visibleCount - 1;
    const int limit = static_cast<int>(series.size()) + std::max(0, extraBars) - 1;
    m_lastIndex = std::max(m_firstIndex, std::min(m_lastIndex, limit));
}

void CCandleChartView::CalcVisibleDates(const CChart& series) {
    m_firstDate = series[m_firstIndex].date;
    // m_lastIndex can lie beyond the series, so its date comes from GetDateAt rather than from the
    // bar array.
    m_lastDate = series.GetDateAt(m_lastIndex);
}

void CCandleChartView::CalcEdgeDates(const CChart& series) {
    // Column 0 is the bar before the first visible one. When the first visible bar is also the
    // series' first, the series supplies the previous date instead.
    m_column0Date =
        m_firstIndex >= 1 ? series[m_firstIndex - 1].date : series.GetPrevDate(m_firstDate.ToInt());
    m_endDate = series.GetDateAt(m_lastIndex + 1);
}

void CCandleChartView::CalcLabelInterval() {
    m_labelInterval = LabelIntervalForMonths(m_endDate.DiffMonths(m_column0Date));
}

void CCandleChartView::CalcPriceRange(const CChart& series) {
    // Only real bars count; the extra columns past the series carry no prices.
    const int last = std::min(m_lastIndex, static_cast<int>(series.size()) - 1);
    bool hasLow = false;
    bool hasHigh = false;
    for (int i = m_firstIndex; i <= last; ++i) {
        const CDayRecord& bar = series[i];
        // A damaged bar must not stretch the pane to infinity.
        if (IsFinite(bar.low) && (!hasLow || bar.low < m_lowest)) {
            m_lowest = bar.low;
            hasLow = true;
        }
        if (IsFinite(bar.high) && (!hasHigh || bar.high > m_highest)) {
            m_highest = bar.high;
            hasHigh = true;
        }
    }
    // Without any finite value the range falls back to the one side found, or to 0 to 0.
    if (!hasLow) m_lowest = hasHigh ? m_highest : 0;
    if (!hasHigh) m_highest = m_lowest;
}

void CCandleChartView::CalcRoundedRange() {
    // With step 50, a range of 1012 to 1370 rounds out to 1000 to 1400.
    m_roundedMin = std::floor(m_lowest / m_priceStep) * m_priceStep;
    m_roundedMax = std::ceil(m_highest / m_priceStep) * m_priceStep;
    // A flat range of whole steps would have no height: centre it in two steps.
    if (!(m_roundedMax > m_roundedMin)) {
        m_roundedMin -= m_priceStep;
        m_roundedMax += m_priceStep;
    }
}

void CCandleChartView::BuildColumns(const CChart& series) {
    // The columns are column 0, then every bar date after it up to the end date, then the end date
    // itself if no bar landed on it. They are sorted, so the lookups below can use lower_bound.
    m_columns.push_back(m_column0Date.ToInt());
    int i = 0;
    // By the bars' own dates: a period's lookup date would find the column-0
    // bar again when it is dated later in its period.
    if (!FindDateIndex(series, m_column0Date.PlusDays(1).ToInt(), i, kFindAtOrAfter)) return;
    const int end = m_endDate.ToInt();
    // Sorted dates stop the walk at the end date; the count stops damaged ones.
    int remaining = m_lastIndex - i + 3;
    int appended = 0;
    do {
        appended = series.GetDateAt(i++).ToInt();
        m_columns.push_back(appended);
    } while (appended < end && --remaining > 0);
    if (appended != end) m_columns.push_back(end);
}

void CCandleChartView::CalcPitch() {
    const auto at = std::lower_bound(m_columns.begin(), m_columns.end(), m_endDate.ToInt());
    // n counts the columns before the end column, so column 0 lands on plotLeft and the end column
    // on plotLeft + plotWidth.
    const int n = static_cast<int>(at - m_columns.begin());
    m_pitch = n > 0 ? static_cast<double>(m_layout.plotWidth) / n : m_layout.plotWidth;
    // Pixels per price unit: a priceHeight of 400 over a range of 400 gives 1.0.
    m_priceScale = m_layout.priceHeight / (m_roundedMax - m_roundedMin);
    if (!IsFinite(m_priceScale)) m_priceScale = 0;
}

int CCandleChartView::DateToX(const CDate& date) const {
    const auto at = std::lower_bound(m_columns.begin(), m_columns.end(), date.ToInt());
    // A date after every column maps to column 0, that is, to plotLeft.
    const int i = at == m_columns.end() ? 0 : static_cast<int>(at - m_columns.begin());
    return ToPixel(i * m_pitch + m_layout.plotLeft, m_layout.plotLeft);
}

int CCandleChartView::PriceToY(double price) const {
    return ToPixel(m_layout.priceBottom - (price - m_roundedMin) * m_priceScale,
                   m_layout.priceBottom);
}

int CCandleChartView::GetCandleHalfWidth() const {
    // bodyPosition is in tenths of the column width: pitch 10 at position 8 gives floor(4.0) = 4.
    // The half width is never below 1.
    return std::max(1, static_cast<int>(std::floor(m_pitch * 0.5 * m_bodyPosition / 10)));
}

int CCandleChartView::ColumnDateAt(int x) const {
    if (!m_ready || m_pitch <= 0) return 0;
    if (x < m_layout.plotLeft || x > DateToX(m_endDate)) return 0;
    // Rounding picks the nearest column: pitch 7 and x 17 pixels right of plotLeft gives
    // floor(2.93) = 2.
    const size_t index = static_cast<size_t>(std::floor((x - m_layout.plotLeft) / m_pitch + 0.5));
    if (index >= m_columns.size()) return 0;
    const int date = m_columns[index];
    if (date == m_column0Date.ToInt() || date == m_endDate.ToInt()) return 0;
    return date;
}

bool CCandleChartView::IsInPricePane(int x, int y) const {
    return m_ready && x >= m_layout.plotLeft && x <= DateToX(m_endDate) && IsInPriceRows(y);
}

double CCandleChartView::PriceAtY(int y) const {
    if (m_priceScale == 0) return m_roundedMin;
    // This is the inverse of PriceToY. A zero scale gives the range's bottom for every row.
    return m_roundedMin + (m_layout.priceBottom - y) / m_priceScale;
}

std::vector<CDateLabel> CCandleChartView::DateLabels() const {
    std::vector<CDateLabel> labels;
    if (!m_ready) return labels;
    const int interval = m_labelInterval;
    const int end = m_lastDate.ToInt();
    const int bottom = m_layout.priceBottom;
    CDate d = m_column0Date;
    // Starting from the month of the day before column 0 lets a month that begins at column 0 get
    // its label.
    int previousMonth = m_column0Date.MinusDays(1).month;
    int businessDays = 0;
    for (int walked = 0; d.ToInt() <= end && walked < kMaxWalkDays; ++walked, d.NextDay()) {
        bool labelled = false;
        if (interval == 0) {
            // The count starts at 0, so the 2nd, 7th, 12th and later business days are labelled.
            if (d.IsBusinessDay()) labelled = businessDays++ % 5 == 1;
        } else {
            // The month number alone decides, so 24, 60 and 120 label every January.
            labelled = d.month != previousMonth && (d.month - 1) % interval == 0;
            previousMonth = d.month;
        }
        if (!labelled) continue;
        const int x = DateToX(d);
        CDateLabel label;
        label.date = d;
        if (interval == 0) {
            label.text = d.Format(4);
            label.rect = {x - 30, bottom, x + 30, bottom + 25};
        } else {
            label.text = d.Format(interval % 12 == 0 ? 6 : 1);
            label.rect = {x - 25, bottom - 2, x + 25, bottom + 23};
        }
        labels.push_back(std::move(label));
    }
    return labels;
}

std::vector<double> CCandleChartView::PriceLines() const {
    // An unprepared view has no grid lines.
    if (!m_ready) return {};
    return GridSteps(m_roundedMin, m_roundedMax, m_priceStep);
}
