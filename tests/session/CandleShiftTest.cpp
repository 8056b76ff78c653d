// The trough click's judge, on readings of the chart's slots as the walk
// takes them from the screen: a window over some slots leaves fewer to
// compare, which must neither fail a right shift nor pass a wrong one.
// GoogleTest first: Xlib's macros (None, Bool) would break its names.
#include <gtest/gtest.h>

#include "CandleShift.h"

namespace session {
namespace {

struct ShiftCase {
    const char* name;
    const char* was;
    const char* now;
    std::optional<int> bars; // none: no shift matches
    std::optional<int> expected = std::nullopt;
};

void PrintTo(const ShiftCase& c, std::ostream* out) {
    *out << c.name;
}

const ShiftCase kShiftCases[] = {
    // 10 bars back with nothing over the chart: 15 slots agree.
    {"PageBackInTheOpen", "DUUDDUDDDUDUDDUUUDDDDUUDU", "UDDUUDUDDUDUUDDUDDDUDUDDU", 10},
    {"NotMoved", "DUUDDUDDDUDUDDUUUDDDDUUDU", "DUUDDUDDDUDUDDUUUDDDDUUDU", 0},
    // Seed 119 at 1600x1000: the training window over four slots leaves
    // seven to compare at 10 bars back, all of them agreeing.
    {"PageBackBesideAWindow", "DUUDDUDDDUD????UUDDDDUU?U", "DUUUDUDDUDD????UDDDUDDDDU", 10},
    // The same with one of the seven differing: no shift.
    {"OneOfSevenDiffers", "DUUDDUDDDUD????UUDDDDUU?U", "DUUUDUDDUDD????UDUDUDDDDU", {}},
    // A wider window leaves five: too few to tell any shift.
    {"TooFewToCompare", "DUUDDUDDDUD??????DDDDUU?U", "DUUUDUDDUDD??????DDUDDDDU", {}},
    // A page less, beside the window, is told as it is.
    {"NineBackBesideAWindow", "DUUDDUDDDUD????UUDDDDUUDU", "UDDUUDUDDDU????DDDUDUDDUU", 9},
    // ... however a page back was expected.
    {"NineBackThoughAPageWasExpected", "DUUDDUDDDUD????UUDDDDUUDU", "UDDUUDUDDDU????DDDUDUDDUU", 9,
     10},
    // Seed 149 at 1600x1000: a page on over candles repeating D D U, which
    // 7 bars on fits too, with more slots to compare.
    {"PageOnOverRepeatingColours", "????DDUDUDUUDDUDDUDDUDD?D", "????UDDUDDUDD?DDDDUDDUDDU", -10,
     -10},
};

class CandleShiftTest : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(CandleShiftTest, JudgesByTheSlotsItCanRead) {
    const ShiftCase& c = GetParam();
    const std::optional<Shift> shift = CandleShift(c.was, c.now, c.expected);
    ASSERT_EQ(shift.has_value(), c.bars.has_value())
        << (shift ? "moved " + std::to_string(shift->bars) : std::string("no shift"));
    if (c.bars) {
        EXPECT_EQ(shift->bars, *c.bars);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CandleShiftTest, ::testing::ValuesIn(kShiftCases),
                         [](const ::testing::TestParamInfo<ShiftCase>& info) {
                             return std::string(info.param.name);
                         });

// The slots a trough click can read, on the chart of seed 150 at 1600x1000
// (zoom 2, the ichimoku on): 50 columns 24.7 pixels apart from x 312, its
// candles read from line 319 to 767.
std::vector<int> Seed150Columns() {
    std::vector<int> columns;
    for (int k = 0; k < 50; ++k)
        columns.push_back(312 + static_cast<int>(k * 24.7 + 0.5));
    return columns;
}

struct OpenCase {
    const char* name;
    std::vector<Rect> over;
    int emptyTail;
    int open;
};

void PrintTo(const OpenCase& c, std::ostream* out) {
    *out << c.name;
}

const Rect kCursorWindow{320, 340, 198, 170}, kTrainingWindow{740, 204, 220, 512};

const OpenCase kOpenCases[] = {
    {"NothingOver", {}, 0, 50},
    // The ichimoku's 25 empty days may fill the right half.
    {"IchimokuTail", {}, 25, 25},
    // Seed 150's trough clicks: the cursor window over 8 slots and the
    // training simulator over 7 of the 25 left of the tail leave 10, too
    // few for any reading to follow the candles.
    {"CursorAndTrainingWindows", {kCursorWindow, kTrainingWindow}, 25, 10},
    // A window over the lower panes only hides no body.
    {"WindowBelowTheCandles", {{300, 780, 400, 100}}, 25, 25},
    // One over the top of the columns does.
    {"WindowOverTheirTop", {{300, 250, 400, 80}}, 0, 34},
};

class OpenSlotsTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenSlotsTest, CountsTheSlotsNoWindowCrosses) {
    const OpenCase& c = GetParam();
    EXPECT_EQ(OpenSlots(Seed150Columns(), 319, 767, c.over, c.emptyTail), c.open);
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenSlotsTest, ::testing::ValuesIn(kOpenCases),
                         [](const ::testing::TestParamInfo<OpenCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace session
