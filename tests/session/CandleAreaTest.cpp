// Where the walk looks for candle bodies, and when windows over the chart
// leave it too little to judge: a chart whose candles all lie under other
// windows must not count as one that draws none, and one with its candles
// open to view must still be judged.
// GoogleTest first: Xlib's macros (None, Bool) would break its names.
#include <gtest/gtest.h>

#include "CandleShift.h"

namespace session {
namespace {

// The plot of a 1024x768 screen's chart at 290,191 732x549.
constexpr Rect kPlot{310, 216, 662, 499};
// Seed 157's training window and cursor window over that chart.
constexpr Rect kTraining{443, 179, 220, 511}, kCursor{303, 341, 141, 168};

struct AreaCase {
    const char* name;
    int slots, emptyTail, bars;
    std::vector<Rect> over;
    int width; // of the candles' area, from the plot's left edge
    bool open;
};

void PrintTo(const AreaCase& c, std::ostream* out) {
    *out << c.name;
}

const AreaCase kAreaCases[] = {
    // Seed 157: daily at zoom 2 with the ichimoku, 25 candles in the left
    // half, under the two windows; the cloud alone is open to view.
    {"IchimokuCandlesUnderWindows", 50, 25, 900, {kTraining, kCursor}, 350, false},
    // The same candles beside the cursor window alone: judged.
    {"IchimokuCandlesBesideCursorWindow", 50, 25, 900, {kCursor}, 350, true},
    // No cloud: candles fill the plot, and the training window leaves most open.
    {"CandlesFillThePlot", 50, 0, 900, {kTraining}, 662, true},
    // A new listing's three bars are drawn over the whole plot.
    {"ShortHistoryFillsThePlot", 50, 0, 3, {{300, 200, 80, 520}}, 662, true},
    // Seed 169: seven monthly bars and the cloud's 25 days share 75 slots'
    // width, the seven under the two windows.
    {"ShortHistoryBesideTheCloudUnderWindows", 75, 25, 7, {kTraining, kCursor}, 180, false},
    {"ShortHistoryBesideTheCloud", 75, 25, 7, {}, 180, true},
    // Bars not known: as many as the view holds before the cloud.
    {"BarsNotKnown", 50, 25, -1, {}, 350, true},
    // Fewer slots than the cloud's days: the first two columns.
    {"CloudFillsTheView", 25, 25, 900, {}, 50, true},
};

class CandleAreaTest : public ::testing::TestWithParam<AreaCase> {};

TEST_P(CandleAreaTest, LooksWhereTheCandlesStand) {
    const AreaCase& c = GetParam();
    const Rect area = CandleArea(kPlot, c.slots, c.emptyTail, c.bars);
    EXPECT_EQ(area.x, kPlot.x);
    EXPECT_EQ(area.y, kPlot.y);
    // The rows the price pane always has: indicator panes take at most six
    // tenths of the plot.
    EXPECT_EQ(area.h, 194);
    EXPECT_EQ(area.w, c.width);
    EXPECT_EQ(MostlyOpen(area, c.over), c.open);
}

INSTANTIATE_TEST_SUITE_P(Readings, CandleAreaTest, ::testing::ValuesIn(kAreaCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace session
