// A report list read back from the screen, for the lists that GTK draws
// without accessibility (wx's own list): its cells found between the list's
// rules, each cut into glyphs between columns without dark ink, and the
// texts the list should show checked against one consistent reading of the
// glyphs: the same glyph bitmap always the same text, different texts
// different glyphs. Identical characters render as identical pixels on the
// walk's desktop where they stand on whole pixels, as figures (digits and
// their separators) do; a cell with other text is read whole. A wrong brand,
// shifted rows or wrong values leave no such reading.
#pragma once

#include "Desktop.h"

#include <string>
#include <vector>

namespace session {

// The cells of the list's visible rows, row by row, left to right: the
// spans between its horizontal and vertical rules inside `within`. Empty
// when no rules are found.
std::vector<std::vector<Rect>> FindListCells(const Image& screen, const Rect& within);

// The glyphs of a cell as keys of their exact pixels: runs of columns with
// dark ink, each over the cell's height; or its whole ink as one. With
// `darkOnly` a key holds only where the dark ink is, which the faint edge
// of a neighbouring glyph reaching into its columns does not change.
std::vector<std::string> CutGlyphs(const Image& screen, const Rect& cell, bool whole,
                                   bool darkOnly = false);

// A cell the list should show: its text, and whether the cell is read as
// one glyph (a text of characters cut apart inside, such as a Japanese
// name).
struct ExpectedCell {
    std::string text;
    bool whole = false;
};

// Empty when one reading gives every expected row in the first rows of
// `cells`, and the rows after them are blank; else what differs.
std::string CheckListReading(const Image& screen, const std::vector<std::vector<Rect>>& cells,
                             const std::vector<std::vector<ExpectedCell>>& rows);

// The selected row of a list: where it is, what the list shows around it
// and the row's own pixels. The same row selected again, shown in another
// colour as the list gains or loses the focus, or lifted by a line as the
// list scrolls (End can scroll the last row up) counts as the same; another
// brand's row never does.
struct SelectedRow {
    int row = -1, top = 0;
    uint64_t around = 0, self = 0;
    bool operator==(const SelectedRow& o) const {
        return self == o.self || (row == o.row && top == o.top && around == o.around);
    }
};

// The selected row among `rows` (the screen lines of each row of the list's
// left part `strip`, whose ground is `back`): the last row of 12 or more
// lines not of that ground near its left edge. Row -1 when none is.
SelectedRow ReadSelectedRow(const Image& screen, const Rect& strip,
                            const std::vector<std::pair<int, int>>& rows, uint32_t back);

} // namespace session
