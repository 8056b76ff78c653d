// The list's selection as the walk reads it from the screen: a key that only
// scrolls the list must not count as another brand chosen (the walk would
// then wait for a chart change that never comes), and another row must.
// GoogleTest first: Xlib's macros (None, Bool) would break its names.
#include <gtest/gtest.h>

#include "ListReading.h"

namespace session {
namespace {

constexpr uint32_t kBack = 0xF0FFF0, kHighlight = 0x3584E4, kQuiet = 0x909090;
constexpr int kRowHeight = 17, kWidth = 120;

// A list's left part showing `first`, `first + 1`, ... from its top line,
// `shown` rows in all, with `selected` in the highlight colour. Each row's
// "text" is a pattern of its number, as a row's number and code are.
struct Shown {
    Image screen;
    std::vector<std::pair<int, int>> rows;
};

Shown ListOf(int first, int shown, int selected, uint32_t highlight = kHighlight) {
    Shown list;
    list.screen.w = kWidth;
    list.screen.h = 4 * (kRowHeight + 1);
    list.screen.px.assign(static_cast<size_t>(list.screen.w) * list.screen.h, kBack);
    for (int i = 0; i < shown; ++i) {
        const int number = first + i, top = i * (kRowHeight + 1);
        for (int y = top; y < top + kRowHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // The left edge stays clear, as the right-aligned numbers leave it.
                const bool ink = x >= 12 && (x / 4 + y - top) % (number + 2) == 0;
                list.screen.px[static_cast<size_t>(y) * kWidth + x] = ink ? 0x000000
                                                                      : number == selected
                                                                          ? highlight
                                                                          : kBack;
            }
        list.rows.emplace_back(top, top + kRowHeight);
    }
    return list;
}

SelectedRow Read(const Shown& list) {
    return ReadSelectedRow(list.screen, {0, 0, kWidth, list.screen.h}, list.rows, kBack);
}

struct SelectionCase {
    const char* name;
    Shown before, after;
    bool same;
};

TEST(SelectedRowTest, AScrollOrAColourIsNotAnotherRowAndAnotherRowIs) {
    const SelectionCase cases[] = {
        {"Unchanged", ListOf(2, 3, 4), ListOf(2, 3, 4), true},
        // End with the last row already selected: the list lifts it a line.
        {"ScrolledByALine", ListOf(2, 3, 4), ListOf(3, 2, 4), true},
        // The list lost the focus: the same row in a quieter colour.
        {"OtherColour", ListOf(2, 3, 4), ListOf(2, 3, 4, kQuiet), true},
        {"NextRow", ListOf(2, 3, 3), ListOf(2, 3, 4), false},
        // Down on the bottom row: the list scrolls and the next row takes
        // the same place.
        {"NextRowInTheSamePlace", ListOf(1, 3, 3), ListOf(2, 3, 4), false},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SelectedRow before = Read(c.before), after = Read(c.after);
        ASSERT_GE(before.row, 0);
        ASSERT_GE(after.row, 0);
        EXPECT_EQ(before == after, c.same);
    }
}

TEST(SelectedRowTest, NoRowInTheHighlightIsNoSelection) {
    EXPECT_EQ(Read(ListOf(1, 3, 0)).row, -1);
}

} // namespace
} // namespace session
