// The trough click's judge, on readings of the chart's slots as the walk
// takes them from the screen: a window over some slots leaves fewer to
// compare, which must neither fail a right shift nor pass a wrong one.
#include "CandleShift.h"

#include <gtest/gtest.h>

namespace session {
namespace {

struct ShiftCase {
    const char* name;
    const char* was;
    const char* now;
    std::optional<int> bars; // none: no shift matches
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
};

class CandleShiftTest : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(CandleShiftTest, JudgesByTheSlotsItCanRead) {
    const ShiftCase& c = GetParam();
    const std::optional<Shift> shift = CandleShift(c.was, c.now);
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

} // namespace
} // namespace session
