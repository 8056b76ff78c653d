// Turning points and straight lines through them, the values that the chart's
// swing labels and automatic trend lines work with (x is a bar index, y a price).
#pragma once

// One swing high or low: the bar it lies on and that bar's high or low.
struct CTurningPoint {
    int index = 0;
    double price = 0;
};

// price = slope × bar index + intercept. firstIndex and lastIndex are the
// smaller and the larger bar index of the two points that made the line.
struct CTrendLine {
    double slope = 0;
    double intercept = 0;
    double firstIndex = 0;
    double lastIndex = 0;

    // The points must lie on different bars.
    static CTrendLine Through(const CTurningPoint& a, const CTurningPoint& b);
    // Bar index where the two lines cross: infinite or NaN for parallel lines.
    double CrossingX(const CTrendLine& other) const;
};
