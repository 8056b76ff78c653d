// Line geometry shared by the trend-line building and the merging of lines.
#include "core/TrendLine.h"

#include <algorithm>

CTrendLine CTrendLine::Through(const CTurningPoint& a, const CTurningPoint& b) {
    CTrendLine line;
    line.slope = (b.price - a.price) / (static_cast<double>(b.index) - a.index);
    line.intercept = a.price - a.index * line.slope;
    line.firstIndex = std::min(a.index, b.index);
    line.lastIndex = std::max(a.index, b.index);
    return line;
}

double CTrendLine::CrossingX(const CTrendLine& other) const {
    return (other.intercept - intercept) / (slope - other.slope);
}
