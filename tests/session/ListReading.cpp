// Reading a report list back from its pixels (see ListReading.h).
#include "ListReading.h"

#include <algorithm>
#include <map>

namespace session {

namespace {

// The sum of the three channels, from 0 for black to 765 for white; 0x808080 gives 128 * 3 = 384.
int Lightness(uint32_t c) {
    return static_cast<int>((c >> 16 & 0xff) + (c >> 8 & 0xff) + (c & 0xff));
}

// Ink that cuts glyphs apart: the dark core of a stroke. The faint edges
// of neighbouring characters touch; their cores do not.
bool Dark(uint32_t c) {
    // Below 265 means a mean channel under about 88, so anti-aliased grey edges fall outside.
    return Lightness(c) < 265;
}

// The search for one reading over every cell in order: each glyph stands
// for the same one or two characters wherever it comes (a whole cell for its
// whole text), and no two glyphs for the same.
class Reading {
public:
    // One expected cell: the ids of its glyphs from left to right, and the text they must spell;
    // `cell` points into the caller's rows, which must outlive the search.
    struct Item {
        std::vector<int> glyphs;
        const ExpectedCell* cell;
    };
    std::vector<Item> items;
    // The furthest item any branch reached, kept after failure to say where the reading stopped.
    size_t deepest = 0;

    // Depth-first with undo: a glyph already given a meaning must match the text at `at`, a new
    // one tries one then two characters (a whole cell the rest at once), and on failure its
    // binding is taken back. Cell "ab" with glyphs 0, 1: 0 = "a", 1 = "b"; with 0 = "ab" glyph 1
    // meets the end of the text and fails.
    bool Solve(size_t item = 0, size_t glyph = 0, size_t at = 0) {
        // A wrong list can leave many partial readings; a bounded search is
        // an answer too.
        if (++m_steps > 2000000) return false;
        deepest = std::max(deepest, item);
        if (item == items.size()) return true;
        const Item& it = items[item];
        const std::string& text = it.cell->text;
        // Every glyph of the cell used: the text must be used up exactly, then the next cell
        // starts at its first glyph and character.
        if (glyph == it.glyphs.size()) return at == text.size() && Solve(item + 1);
        // Glyphs remain but the text is spent, so this binding spelled too much.
        if (at == text.size()) return false;
        const int id = it.glyphs[glyph];
        if (auto known = m_meaning.find(id); known != m_meaning.end())
            return text.compare(at, known->second.size(), known->second) == 0 &&
                   Solve(item, glyph + 1, at + known->second.size());
        const size_t left = text.size() - at;
        // For a whole cell the loop runs once, with n equal to all that is left.
        const size_t most = it.cell->whole ? left : std::min<size_t>(2, left);
        for (size_t n = it.cell->whole ? left : 1; n <= most; ++n) {
            const std::string piece = text.substr(at, n);
            // A piece already meant by another glyph is skipped: no two glyphs may stand for the
            // same text.
            if (m_glyphOf.count(piece)) continue;
            m_meaning[id] = piece;
            m_glyphOf[piece] = id;
            if (Solve(item, glyph + 1, at + n)) return true;
            m_meaning.erase(id);
            m_glyphOf.erase(piece);
        }
        return false;
    }

private:
    // Kept in step with m_glyphOf as each other's inverse; every binding is added to and erased
    // from both.
    std::map<int, std::string> m_meaning;
    std::map<std::string, int> m_glyphOf;
    long m_steps = 0;
};

} // namespace

// Columns with any dark pixel are ink; neighbouring ink columns join into one run, and `whole`
// joins every ink column from the first to the last, gaps included. Each run's key is its width
// and then its pixels column by column, as '#'/'.' or as three raw bytes of each pixel, so only
// identical glyphs share a key.
std::vector<std::string> CutGlyphs(const Image& screen, const Rect& cell, bool whole,
                                   bool darkOnly) {
    std::vector<std::pair<int, int>> runs;
    for (int x = cell.x; x < cell.Right(); ++x) {
        bool ink = false;
        for (int y = cell.y; y < cell.Bottom() && !ink; ++y)
            ink = Dark(screen.At(x, y));
        if (!ink) continue;
        // runs.back().second == x means the column just before had ink.
        if (!runs.empty() && (whole || runs.back().second == x))
            runs.back().second = x + 1;
        else
            runs.push_back({x, x + 1});
    }
    std::vector<std::string> glyphs;
    for (const auto& [from, to] : runs) {
        std::string key = std::to_string(to - from) + ":";
        for (int x = from; x < to; ++x)
            for (int y = cell.y; y < cell.Bottom(); ++y) {
                const uint32_t c = screen.At(x, y);
                if (darkOnly)
                    key += Dark(c) ? '#' : '.';
                else
                    key.append(reinterpret_cast<const char*>(&c), 3);
            }
        glyphs.push_back(key);
    }
    return glyphs;
}

std::vector<std::vector<Rect>> FindListCells(const Image& screen, const Rect& within) {
    // The rule colour: the one that spans most rows of the list, lighter
    // than text and darker than the backgrounds.
    std::map<uint32_t, std::vector<int>> spans;
    for (int y = within.y; y < within.Bottom(); ++y) {
        // A colour counts for a row when it covers at least 3/5 of the width (300 of 500 pixels),
        // has lightness under 700 and is not Dark.
        std::map<uint32_t, int> count;
        for (int x = within.x; x < within.Right(); ++x)
            ++count[screen.At(x, y)];
        for (const auto& [colour, n] : count)
            if (n * 5 >= within.w * 3 && Lightness(colour) < 700 && !Dark(colour))
                spans[colour].push_back(y);
    }
    std::vector<int> rules;
    uint32_t rule = 0;
    // Strictly more rows wins, so on a tie the colour met first in the map's order stays.
    for (const auto& [colour, ys] : spans) {
        if (ys.size() <= rules.size()) continue;
        rules = ys;
        rule = colour;
    }
    // With fewer than three rule rows there is no pitch to check against a third, and no grid is
    // given.
    if (rules.size() < 3) return {};
    // The rule runs under every column: its first run is the rows' width.
    const int pitch = rules[1] - rules[0];
    // left and right bound the first rule row's run of the rule colour.
    int left = within.x;
    while (left < within.Right() && screen.At(left, rules[0]) != rule)
        ++left;
    int right = left;
    while (right < within.Right() && screen.At(right, rules[0]) == rule)
        ++right;
    // Starting at left - 1 makes the first cell begin at `left`; a column is an edge only if every
    // pixel between the first two rules has the rule colour.
    std::vector<int> edges{left - 1};
    for (int x = left; x < right; ++x) {
        bool vertical = true;
        for (int y = rules[0] + 1; y < rules[1] && vertical; ++y)
            vertical = screen.At(x, y) == rule;
        if (vertical) edges.push_back(x);
    }
    // The first row lies above the first rule.
    std::vector<int> tops{rules[0] - pitch};
    tops.insert(tops.end(), rules.begin(), rules.end());
    std::vector<std::vector<Rect>> cells;
    for (size_t r = 0; r + 1 < tops.size(); ++r) {
        // The first uneven gap ends the rows, so nothing below it is taken as a cell.
        if (tops[r + 1] - tops[r] != pitch) break;
        std::vector<Rect>& row = cells.emplace_back();
        for (size_t c = 0; c + 1 < edges.size(); ++c)
            row.push_back({edges[c] + 1, tops[r] + 1, edges[c + 1] - edges[c] - 1, pitch - 1});
    }
    return cells;
}

// Empty on success, otherwise a sentence saying where the list differs.
std::string CheckListReading(const Image& screen, const std::vector<std::vector<Rect>>& cells,
                             const std::vector<std::vector<ExpectedCell>>& rows) {
    if (cells.empty()) return "the list shows no rules to find its cells by";
    // Cells beyond the expected rows and columns must show no ink; expected rows beyond the cells
    // shown are not checked.
    const size_t shown = std::min(cells.size(), rows.size());
    for (size_t r = 0; r < shown; ++r)
        if (cells[r].size() < rows[r].size())
            return "the list shows " + std::to_string(cells[r].size()) + " columns, not " +
                   std::to_string(rows[r].size());
    Reading reading;
    // The same key gets the same id in every cell; the size taken before insertion is the next
    // free number.
    std::map<std::string, int> ids;
    for (size_t r = 0; r < cells.size(); ++r)
        for (size_t c = 0; c < cells[r].size(); ++c) {
            const bool expected = r < shown && c < rows[r].size();
            const std::vector<std::string> glyphs =
                CutGlyphs(screen, cells[r][c], expected && rows[r][c].whole);
            if (!expected) {
                if (!glyphs.empty())
                    return "the list shows text in row " + std::to_string(r) + " column " +
                           std::to_string(c) + ", where nothing should show";
                continue;
            }
            // Text the reader cannot see (light ink) reads as no text at all.
            if (glyphs.empty() && !rows[r][c].text.empty())
                return "the list shows no dark ink in row " + std::to_string(r) + " column " +
                       std::to_string(c) + ", where \"" + rows[r][c].text + "\" should show";
            Reading::Item& item = reading.items.emplace_back();
            item.cell = &rows[r][c];
            for (const std::string& glyph : glyphs)
                item.glyphs.push_back(
                    ids.emplace(glyph, static_cast<int>(ids.size())).first->second);
        }
    if (shown == 0 && !rows.empty()) return "the list shows no row";
    if (reading.Solve()) return "";
    // deepest counts items over all rows, so subtracting each row's width maps it back: widths 3,
    // 3 and deepest 4 give row 1 column 1.
    const Reading::Item& stuck = reading.items[reading.deepest];
    const size_t index = reading.deepest;
    size_t r = 0, c = index;
    while (c >= rows[r].size())
        c -= rows[r++].size();
    return "no one reading of the list's " + std::to_string(ids.size()) +
           " glyphs gives its rows: it stops at row " + std::to_string(r) + " column " +
           std::to_string(c) + ", expected \"" + stuck.cell->text + "\", " +
           std::to_string(stuck.glyphs.size()) + " glyphs there";
}

// A row is selected when the pixel 6 to the right of the strip's left edge at its middle is not
// `back` and it is at least 12 pixels tall; a later match overrides an earlier one. Without a
// match no hashes are made.
SelectedRow ReadSelectedRow(const Image& screen, const Rect& strip,
                            const std::vector<std::pair<int, int>>& rows, uint32_t back) {
    SelectedRow s;
    const int x = strip.x + 6;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int mid = (rows[i].first + rows[i].second) / 2;
        if (screen.At(x, mid) != back && rows[i].second - rows[i].first >= 12) {
            s.row = static_cast<int>(i);
            s.top = rows[i].first - strip.y;
        }
    }
    if (s.row < 0) return s;
    uint64_t around = 1469598103934665603ull, self = around;
    for (size_t i = 0; i < rows.size(); ++i) {
        // The selected row is hashed alone into `self`; every other row goes into one running
        // `around`, so a change in any of them changes it.
        uint64_t& hash = static_cast<int>(i) == s.row ? self : around;
        for (int y = rows[i].first; y < rows[i].second; ++y)
            for (int c = strip.x; c < strip.Right(); ++c)
                hash = (hash ^ screen.At(c, y)) * 1099511628211ull;
    }
    s.around = around;
    s.self = self;
    return s;
}

} // namespace session
