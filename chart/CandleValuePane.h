// CCandleValuePane: the shared ground of the indicator panes that show one
// value per visible bar: the visible window, the settings keys of the series'
// time frame, and lines computed once per paint and drawn from that one copy.
#pragma once

#include "chart/CandleIndicator.h"
#include "core/Chart.h"

#include <string_view>
#include <vector>

class CCandleValuePane : public CCandleIndicator {
public:
    // One value per visible bar that exists, the first visible bar first;
    // NaN where the bar has no value.
    using Values = std::vector<double>;
    struct Line {
        Values values;
        int colour = 0;
    };

    // Draws m_lines in order, each straight across the bars without a value.
    void DrawLines(wxDC& dc) override;

    const std::vector<Line>& GetLines() const { return m_lines; }
    const std::vector<LegendEntry>& GetLegend() const { return m_legend; }

    // 25, 50 or 100: the step of the panes with a fixed 0..100 scale, chosen
    // by the pane's height against the two thresholds.
    static double FixedStep(int height, int tall, int middle);
    // The smallest and largest finite value, starting from `start`.
    static double MinOf(const Values& values, double start);
    static double MaxOf(const Values& values, double start);

protected:
    // Null before the chart has a series.
    const CChart* Series() const;
    int FirstIndex() const;
    // Index one past the last visible bar that exists in the series.
    int EndIndex() const;
    // The series' time frame; daily before the chart has a series.
    TimeFrame Frame() const;
    // base + "_Day" / "_Week" / "_Month" + suffix by the series' time frame.
    String FrameKey(const char* base, const char* suffix = "") const;
    // "日", "週" or "月".
    String UnitName() const;
    int ReadInt(std::string_view key, int defaultValue) const {
        return m_style.GetInt(key, defaultValue);
    }
    // The key, else the older spelling of it, else the default.
    int ReadInt(const String& key, const String& olderKey, int defaultValue) const;

    // One value of the calculator at one bar; false when it gives none.
    bool CalcValue(int code, int index, int p1, int p2, int p3, double& value) const;
    // The values of the visible bars, computed as one range.
    Values CalcValues(int code, int p1, int p2, int p3) const;
    // Pins the rounded range, whatever the values.
    void SetFixedRange(double minimum, double maximum) {
        m_roundedMin = minimum;
        m_roundedMax = maximum;
    }
    int PaneHeight() const { return m_pane.bottom - m_pane.top; }
    // The values of line n, empty before the first paint.
    const Values& LineValues(size_t n) const;

    std::vector<Line> m_lines;

private:
    // Ranges computed for the current series version and visible bars: a
    // repaint with neither changed reads them instead of computing again.
    struct CachedRange {
        int code, p1, p2, p3;
        Values values;
    };
    mutable CValuesKey m_cacheKey;
    mutable std::vector<CachedRange> m_cache;
};
