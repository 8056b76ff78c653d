// Where the walk looks for candle bodies, when windows over the chart leave
// it too little to judge, and when the candles are wide enough for the chart
// to fill their bodies: a chart whose candles all lie under other windows or
// show their borders alone must not count as one that draws none, and one
// with filled candles open to view must still be judged.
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

struct FillCase {
    const char* name;
    int slots, emptyTail, bars;
    bool filled;
};

void PrintTo(const FillCase& c, std::ostream* out) {
    *out << c.name;
}

// On kPlot's 662 pixels: filled where the view's columns and the one before
// the first lie 4 pixels apart or more.
const FillCase kFillCases[] = {
    // Seed 174: five years of weekly bars narrowed to zoom 7, 175 slots
    // 3.76 pixels apart, every candle its border alone.
    {"WeeklyNarrowedThreeTimes", 175, 0, 261, false},
    // 662 / 165 columns = 4.01 pixels apart; 662 / 166 = 3.99.
    {"FourPixelsApart", 175, 0, 164, true},
    {"JustUnderFourPixelsApart", 175, 0, 165, false},
    // A short history is stretched over the view at any zoom.
    {"ShortHistoryAtTheNarrowestZoom", 375, 0, 60, true},
    // The ichimoku's empty days take columns as bars do.
    {"EmptyDaysTakeColumns", 175, 25, 140, false},
    // Bars not known: the view full.
    {"BarsNotKnown", 175, 0, -1, false},
};

class BodiesFilledTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(BodiesFilledTest, OnlyCandlesFourPixelsApartShowTheirColour) {
    const FillCase& c = GetParam();
    EXPECT_EQ(BodiesFilled(kPlot.w, c.slots, c.emptyTail, c.bars), c.filled);
}

INSTANTIATE_TEST_SUITE_P(Views, BodiesFilledTest, ::testing::ValuesIn(kFillCases),
                         [](const ::testing::TestParamInfo<FillCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace session
