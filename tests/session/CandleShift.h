// How far the chart's candles moved between two readings of its slots, as
// the walk reads them from the screen: one mark a slot, left to right, 'U'
// for an up body, 'D' for a down body and '?' where no body could be read
// (another window over the slot).
#pragma once

#include <optional>
#include <string>

namespace session {

struct Shift {
    int bars = 0, agree = 0, disagree = 0;
};

// How many places the candles moved right from `was` to `now`: the shift
// at which the most colours agree and hardly any differ (one in ten may; at
// a wrong shift about half of them differ). None when no shift matches.
std::optional<Shift> CandleShift(const std::string& was, const std::string& now);

} // namespace session
