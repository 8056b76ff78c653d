// Turning points and trend lines of a series: the zig-zag search that walks back
// in time from a bar, the highs/lows split, and the lines through pairs of points.
#include "core/Chart.h"

#include <algorithm>
#include <cmath>

namespace {

enum class Swing { Undecided, High, Low };

} // namespace

std::vector<int> CChart::FindTurningPoints(int start, double percent, int maxCount,
                                           int minGap) const {
    std::vector<int> points;
    if (start < 0 || static_cast<size_t>(start) >= size()) return points;
    const CChart& bars = *this;
    double reference = bars[start].close;
    int extreme = start;
    Swing state = Swing::Undecided;
    // Before the first reversal the direction is unknown, so both extremes are kept.
    double highest = reference, lowest = reference;
    int highestAt = start, lowestAt = start;
    const auto full = [&] { return static_cast<int>(points.size()) >= maxCount; };
    for (int i = start - 1; i >= 0; --i) {
        const CDayRecord& bar = bars[i];
        const bool gapOk = points.empty() || points.back() - i >= minGap;
        // Thresholds are computed in this order so that an exact move of p percent counts.
        if (gapOk && bar.high >= reference * (100 + percent) / 100) {
            if (state == Swing::Undecided) {
                if (lowestAt < start) points.push_back(lowestAt);
            } else if (state == Swing::Low) {
                points.push_back(extreme);
                if (full()) break;
            }
            state = Swing::High;
            extreme = i;
            reference = bar.high;
        } else if (gapOk && bar.low <= reference * (100 - percent) / 100) {
            if (state == Swing::Undecided) {
                if (highestAt < start) points.push_back(highestAt);
            } else if (state == Swing::High) {
                points.push_back(extreme);
                if (full()) break;
            }
            state = Swing::Low;
            extreme = i;
            reference = bar.low;
        } else if (state == Swing::High) {
            if (bar.high > reference) {
                extreme = i;
                reference = bar.high;
            }
        } else if (state == Swing::Low) {
            if (bar.low < reference) {
                extreme = i;
                reference = bar.low;
            }
        } else if (bar.high > highest) {
            highest = bar.high;
            highestAt = i;
        } else if (bar.low < lowest) {
            lowest = bar.low;
            lowestAt = i;
        }
    }
    return points;
}

void CChart::GetTurningPoints(int start, double percent, int maxCount, int minGap,
                              std::vector<CTurningPoint>& highs,
                              std::vector<CTurningPoint>& lows) const {
    highs.clear();
    lows.clear();
    const std::vector<int> points = FindTurningPoints(start, percent, maxCount, minGap);
    if (points.size() < 4) return;
    const CChart& bars = *this;
    // The newest point is a low when the swing after it rose above it.
    const bool firstIsLow = bars[points[1]].high > bars[points[0]].low;
    for (size_t k = 0; k < points.size(); ++k) {
        const CDayRecord& bar = bars[points[k]];
        if ((k % 2 == 0) == firstIsLow)
            lows.push_back({points[k], bar.low});
        else
            highs.push_back({points[k], bar.high});
    }
}

std::vector<CTrendLine> CChart::BuildTrendLines(const std::vector<CTurningPoint>& points) {
    std::vector<CTrendLine> lines;
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t j = i + 1; j < points.size(); ++j)
            // Two points on one bar make no line of the form price = f(index).
            if (points[i].index != points[j].index)
                lines.push_back(CTrendLine::Through(points[i], points[j]));
    return lines;
}

std::vector<CTrendLine> CChart::FilterTrendLines(const std::vector<CTrendLine>& lines,
                                                 bool rising) {
    if (lines.size() != 3) return lines;
    const double m0 = lines[0].slope, m1 = lines[1].slope, m2 = lines[2].slope;
    // Slopes in this order mean the line through the outer points clears the middle one.
    if ((!rising && m0 > m1 && m1 > m2) || (rising && m0 < m1 && m1 < m2)) return {lines[1]};
    return {lines[0], lines[2]};
}

std::vector<int> CChart::ThinTurningPoints(const std::vector<int>& points, int minGap,
                                           int maxCount) {
    if (points.empty()) return points;
    std::vector<int> result{points.front()};
    size_t k = 1;
    while (k < points.size() && static_cast<int>(result.size()) < maxCount) {
        if (static_cast<long long>(result.back()) - points[k] >= minGap) {
            result.push_back(points[k]);
            ++k;
        } else {
            // Skipping a pair keeps highs and lows alternating.
            k += 2;
        }
    }
    return result;
}

bool CChart::CanMergeLines(const CTrendLine& a, const CTrendLine& b, double maxAngle, double lowX,
                           double highX) {
    // Pi truncated to six decimals, as the angle limit has always been measured.
    const double angle = std::atan((b.slope - a.slope) / (a.slope * b.slope + 1)) / 3.141592 * 180;
    if (std::fabs(angle) > maxAngle) return false;
    const double x = a.CrossingX(b);
    return lowX < x && x < highX;
}

CTrendLine CChart::MergeTwoLines(const CTrendLine& a, const CTrendLine& b) {
    CTrendLine merged;
    merged.slope = (a.slope + b.slope) * 0.5;
    const double x = a.CrossingX(b);
    // Parallel lines never cross; the line midway between them stands for both.
    merged.intercept = std::isfinite(x) ? a.slope * x + a.intercept - merged.slope * x
                                        : (a.intercept + b.intercept) * 0.5;
    merged.firstIndex = std::min(a.firstIndex, b.firstIndex);
    merged.lastIndex = std::max(a.lastIndex, b.lastIndex);
    return merged;
}

std::vector<CTrendLine> CChart::MergeTrendLines(std::vector<CTrendLine> lines, double maxAngle,
                                                double lowX, double highX) {
    // Every pass that merges shortens the list, so the passes end.
    for (;;) {
        std::vector<CTrendLine> result;
        std::vector<bool> merged(lines.size(), false);
        for (size_t i = 0; i < lines.size(); ++i)
            for (size_t j = i + 1; j < lines.size() && !merged[i]; ++j)
                if (!merged[j] && CanMergeLines(lines[i], lines[j], maxAngle, lowX, highX)) {
                    result.push_back(MergeTwoLines(lines[i], lines[j]));
                    merged[i] = merged[j] = true;
                }
        for (size_t i = 0; i < lines.size(); ++i)
            if (!merged[i]) result.push_back(lines[i]);
        if (result.size() == lines.size()) return result;
        lines = std::move(result);
    }
}
