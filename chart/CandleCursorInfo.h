// CCandleCursorInfo: what lies under the chart's mouse (the column's bar, the
// price and the plug-ins' values); the cursor window shows it.
#pragma once

#include "core/Chart.h"
#include "core/String.h"

#include <vector>

class CCandleCursorInfo {
public:
    struct Value {
        String label;
        double value = 0;
    };

    std::vector<Value> values; // added by the plug-ins, in the order added
    int x = 0;
    int y = 0;
    int date = 0; // yyyymmdd of the column under the mouse, 0 when none
    double cursorPrice = 0;
    bool cursorPriceValid = false;
    bool hasBar = false;
    CDayRecord bar;    // all zero without a bar
    double change = 0; // close less the previous bar's close
    String unitName;   // "日", "週" or "月"
    // The value at the mouse in an indicator pane, set by that pane; kept
    // apart from the price so that the price pane's reading survives.
    double paneValue = 0;
    bool paneValueValid = false;
    // Read again after the chart's view was built anew (other bars, another
    // brand or time frame, zoom, plug-ins): rows of earlier records no
    // longer hold, so one without a date shows no bar.
    bool viewChanged = false;

    void AddValue(const String& label, double value) { values.push_back({label, value}); }
    // The state after a scroll or resize: no values, no position, no date.
    void Clear() {
        values.clear();
        x = 0;
        y = 0;
        date = 0;
        cursorPriceValid = false;
        paneValueValid = false;
    }
};
