// The candle chart's geometry without a window: pane layout, scrolling, the
// visible columns, price range and grid, and the date and price to pixel
// mapping. The chart window rebuilds it on every paint; tests drive it directly.
#pragma once

#include "core/Chart.h"
#include "core/Date.h"
#include "core/Rect.h"
#include "core/String.h"

#include <climits>
#include <vector>

// Fixed geometry of the chart window.
inline constexpr int kPlotLeft = 20;
inline constexpr int kPriceTop = 25;
inline constexpr int kBarsPerZoomStep = 25;
inline constexpr int kZoomMin = 1;
inline constexpr int kZoomMax = 15;
inline constexpr int kZoomDefault = 4;
inline constexpr int kBodyMin = 8;
inline constexpr int kBodyMax = 10;
// Longest calendar walk of a date grid: 375 monthly bars span about 11,400
// days; anything longer comes from damaged dates.
inline constexpr int kMaxWalkDays = 60000;

// Where the price pane and the indicator panes lie in a client area.
struct CPaneLayout {
    int plotLeft = kPlotLeft;
    int plotWidth = 0;
    int priceHeight = 0;
    int priceBottom = kPriceTop;
    int paneHeight = 0;

    // Pane i (0 = first in draw order) lies under the price pane; the panes touch.
    CRect PaneRect(int i) const;
};

// The layout for a client area with paneCount indicator panes, each taking
// indicatorHeight of the height less 50 (all of them together at most 0.6).
CPaneLayout LayoutPanes(int width, int height, int paneCount, double indicatorHeight);

// The newest scroll position: bars and extra columns less the visible count.
// It stays below the bar count, so the first visible column is always a bar.
int ScrollMaximum(int bars, int extraBars, int visibleCount);

enum ScrollCode {
    kScrollLineUp,
    kScrollLineDown,
    kScrollPageUp,
    kScrollPageDown,
    kScrollThumbPosition,
    kScrollThumbTrack,
    kScrollOther,
};
// The position after a scroll-bar event, within 0..maximum.
int NextScrollPosition(ScrollCode code, int current, int thumb, int maximum);

// Months between date labels for a span of that many months; 0 means labels
// on every fifth business day.
int LabelIntervalForMonths(int months);
// The grid distance nearest to `rough` among 1, 2 and 5 times a power of
// ten; fallback when rough is not a positive finite number.
double RoundStep(double rough, double fallback);
// Distance of the price grid lines: about 5 to 15 lines; 1 for a flat or
// unusable range.
double CalcPriceStep(double lowest, double highest);
// floor(v + 0.5) as a pixel, kept within a range that no drawing call
// overflows on; fallback when v is not finite.
int ToPixel(double v, int fallback);

// from, from + step, ... up to `to` (both included), computed by
// multiplication so that the last line lands exactly; bounded in count.
std::vector<double> GridSteps(double from, double to, double step);

// The centres of a pane's axis labels, `height` high, for grid lines at the
// rows `ys` in drawing order. A label stands centred on its line, moved inside
// [top, bottom] at the pane's edges and up to half its height off its line
// to clear the label before it; one that would still stand closer than its
// height to it is left out (kNoLabel), while its grid line stays.
inline constexpr int kNoLabel = INT_MIN;
std::vector<int> PlaceAxisLabels(const std::vector<int>& ys, int height, int top, int bottom);

// The bar of a chart column. A column's date is its bar's own date; a weekly
// or monthly series' own lookup (by the period's first business day) misses
// a bar dated later in its period, as a brand's first week or month is.
bool FindColumnBar(const CChart& series, int date, int& index);

struct CDateLabel {
    CDate date;
    String text;
    CRect rect; // the label is centred in it
};

class CCandleChartView {
public:
    // Rebuilds everything for a paint: the visible bars from firstIndex, the
    // edge dates, the label interval, price range, step, columns, pitch and
    // scale. firstIndex is brought within the series; an empty series gives
    // an empty view.
    void Prepare(const CChart& series, int firstIndex, int visibleCount, int extraBars,
                 int bodyPosition, const CPaneLayout& layout);

    // False until a series with bars has been prepared; an unprepared view
    // maps nothing and finds no column.
    bool IsReady() const { return m_ready; }

    int DateToX(const CDate& date) const;
    int PriceToY(double price) const;
    int GetCandleHalfWidth() const;

    // The date of the column nearest to x within the plot; 0 outside it and
    // on the two edge columns, which carry no bar.
    int ColumnDateAt(int x) const;
    bool IsInPricePane(int x, int y) const;
    bool IsInPriceRows(int y) const { return y >= kPriceTop && y <= m_layout.priceBottom; }
    double PriceAtY(int y) const;

    // The labels of the date axis, up to the last column (the end column
    // carries no bar), and the prices of the horizontal grid.
    std::vector<CDateLabel> DateLabels() const;
    std::vector<double> PriceLines() const;

    const CPaneLayout& Layout() const { return m_layout; }
    int FirstIndex() const { return m_firstIndex; }
    int LastIndex() const { return m_lastIndex; }
    int VisibleCount() const { return m_visibleCount; }
    const CDate& FirstDate() const { return m_firstDate; }
    const CDate& LastDate() const { return m_lastDate; }
    const CDate& Column0Date() const { return m_column0Date; }
    const CDate& EndDate() const { return m_endDate; }
    int LabelInterval() const { return m_labelInterval; }
    const std::vector<int>& Columns() const { return m_columns; }
    double Lowest() const { return m_lowest; }
    double Highest() const { return m_highest; }
    double PriceStep() const { return m_priceStep; }
    double RoundedMin() const { return m_roundedMin; }
    double RoundedMax() const { return m_roundedMax; }
    double PriceScale() const { return m_priceScale; }
    double Pitch() const { return m_pitch; }
    int PlotRight() const { return m_layout.plotLeft + m_layout.plotWidth; }

private:
    void CalcLastIndex(const CChart& series, int extraBars);
    void CalcVisibleDates(const CChart& series);
    void CalcEdgeDates(const CChart& series);
    void CalcLabelInterval();
    void CalcPriceRange(const CChart& series);
    void CalcRoundedRange();
    void BuildColumns(const CChart& series);
    void CalcPitch();

    bool m_ready = false;
    CPaneLayout m_layout;
    int m_bodyPosition = kBodyMax;
    int m_firstIndex = 0;
    int m_lastIndex = 0;
    int m_visibleCount = 0;
    CDate m_firstDate;
    CDate m_lastDate;
    CDate m_column0Date;
    CDate m_endDate;
    int m_labelInterval = 0;
    std::vector<int> m_columns;
    double m_lowest = 0;
    double m_highest = 0;
    double m_priceStep = 1;
    double m_roundedMin = 0;
    double m_roundedMax = 0;
    double m_priceScale = 0;
    double m_pitch = 0;
};
