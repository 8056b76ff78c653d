// How far the chart's candles moved between two readings of its slots, as
// the walk reads them from the screen: one mark a slot, left to right, 'U'
// for an up body, 'D' for a down body and '?' where no body could be read
// (another window over the slot).
#pragma once

#include "Desktop.h"

#include <optional>
#include <string>
#include <vector>

namespace session {

struct Shift {
    int bars = 0, agree = 0, disagree = 0;
};

// How many places the candles moved right from `was` to `now`: the shift
// at which the most colours agree and hardly any differ (one in ten may; at
// a wrong shift about half of them differ). None when no shift matches.
// Colours that repeat (D D U D D U ...) fit a shift and another a period
// apart alike: the expected shift, where it matches, is the one taken.
std::optional<Shift> CandleShift(const std::string& was, const std::string& now,
                                 std::optional<int> expected = std::nullopt);

// How many of the view's slots (their screen columns, left to right) can
// show a candle to the walk: those no window of `over` crosses between the
// lines `top` and `bottom`, except the `emptyTail` rightmost, which may hold
// no bar (the ichimoku's empty days past the last one).
int OpenSlots(const std::vector<int>& columns, int top, int bottom, const std::vector<Rect>& over,
              int emptyTail);

// Where the candles of a chart whose plot (its price and indicator panes) is
// `plot` stand, as far as the walk knows: the columns of candles among the
// view's `slots` when scrolled to the end, with the `emptyTail` rightmost
// empty (the ichimoku's days past the last bar), as many as `bars` (the
// brand's, negative when not known) allow, over the rows that belong to the
// price pane whatever indicator panes there are. A history shorter than the
// view is stretched over it; a view scrolled back shows candles there too.
Rect CandleArea(const Rect& plot, int slots, int emptyTail, int bars);

// Whether the chart fills its candles' bodies with their colours, for a plot
// `plotWidth` wide and the view of CandleArea: a body is drawn 2h pixels wide
// (h the larger of 1 and half the columns' pitch, rounded down) inside a
// border of one pixel, so it shows a colour from h = 2 on, where the view's
// columns and the one before the first lie 4 pixels apart or more.
bool BodiesFilled(int plotWidth, int slots, int emptyTail, int bars);

// Whether windows of `over` leave six tenths or more of `area` open, read
// every fourth pixel; with less, the candles in view may all lie under them.
bool MostlyOpen(const Rect& area, const std::vector<Rect>& over);

} // namespace session
