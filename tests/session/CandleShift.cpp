#include "CandleShift.h"

#include <algorithm>

namespace session {

namespace {

// Colours that must agree at a shift.
constexpr int kAgreeing = 8;
// Fewer will do where other windows cover the rest of the slots that shift
// compares, as long as none differs: at a wrong shift six colours agree by
// chance once in 64 times.
constexpr int kAgreeingBesideWindows = 6;

bool Matches(const Shift& shift) {
    if (shift.agree >= kAgreeing) return shift.disagree * 10 <= shift.agree;
    return shift.agree >= kAgreeingBesideWindows && shift.disagree == 0;
}

Shift ShiftAt(const std::string& was, const std::string& now, int s) {
    const int n = static_cast<int>(std::min(was.size(), now.size()));
    Shift here{s, 0, 0};
    for (int k = std::max(0, -s); k < n && k + s < n; ++k) {
        if (was[k] == '?' || now[k + s] == '?') continue;
        (was[k] == now[k + s] ? here.agree : here.disagree)++;
    }
    return here;
}

// The view's columns (bars and empty days): a history shorter than the view
// is drawn over all of it, its columns sharing the plot's width with a
// column's width left before the first.
int ViewColumns(int slots, int emptyTail, int bars) {
    return bars >= 0 ? std::min(slots, bars + emptyTail) : slots;
}

} // namespace

std::optional<Shift> CandleShift(const std::string& was, const std::string& now,
                                 std::optional<int> expected) {
    if (expected)
        if (const Shift at = ShiftAt(was, now, *expected); Matches(at)) return at;
    const int n = static_cast<int>(std::min(was.size(), now.size()));
    std::optional<Shift> best;
    // Shifts that leave at least kAgreeing slots in both views.
    for (int s = -(n - kAgreeing); s <= n - kAgreeing; ++s) {
        const Shift here = ShiftAt(was, now, s);
        if (Matches(here) &&
            (!best || here.agree - 4 * here.disagree > best->agree - 4 * best->disagree))
            best = here;
    }
    return best;
}

int OpenSlots(const std::vector<int>& columns, int top, int bottom, const std::vector<Rect>& over,
              int emptyTail) {
    const int slots = static_cast<int>(columns.size()) - emptyTail;
    int open = 0;
    for (int i = 0; i < slots; ++i)
        open += std::none_of(over.begin(), over.end(), [&](const Rect& r) {
            return columns[i] >= r.x && columns[i] < r.Right() && r.y < bottom && r.Bottom() > top;
        });
    return open;
}

Rect CandleArea(const Rect& plot, int slots, int emptyTail, int bars) {
    if (slots <= 0) return plot;
    const int columns = ViewColumns(slots, emptyTail, bars);
    const int candles = std::max(0, columns - emptyTail);
    // Half a body past the last candle's centre, and a pixel or two.
    const long long width = static_cast<long long>(plot.w) * (candles + 2) / (columns + 1);
    // Indicator panes take six tenths of the plot at most.
    return {plot.x, plot.y, static_cast<int>(std::min<long long>(plot.w, width)),
            plot.h * 2 / 5 - 5};
}

bool BodiesFilled(int plotWidth, int slots, int emptyTail, int bars) {
    return plotWidth >= 4 * (ViewColumns(slots, emptyTail, bars) + 1);
}

bool MostlyOpen(const Rect& area, const std::vector<Rect>& over) {
    int open = 0, all = 0;
    for (int y = area.y; y < area.Bottom(); y += 4)
        for (int x = area.x; x < area.Right(); x += 4) {
            ++all;
            open += std::none_of(over.begin(), over.end(),
                                 [&](const Rect& r) { return r.Contains(x, y); });
        }
    return all > 0 && open * 10 >= all * 6;
}

} // namespace session
