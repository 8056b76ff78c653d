// Reading a dialog's controls back from their pixels (see ControlReading.h).
#include "ControlReading.h"

#include "ListReading.h"

namespace session {

// Counts the pixels whose blue channel exceeds their red channel by more than 80, within `rect`
// clipped to the screen. Zero such pixels reads as unmarked and 20 or more as marked. A count from
// 1 to 19 gives no answer, so the caller can read again.
std::optional<bool> ReadMark(const Image& screen, const Rect& rect) {
    const Rect r = rect.Intersect({0, 0, screen.w, screen.h});
    int blue = 0;
    for (int y = r.y; y < r.Bottom(); ++y)
        for (int x = r.x; x < r.Right(); ++x) {
            const uint32_t c = screen.At(x, y);
            blue += (c & 0xff) > (c >> 16 & 0xff) + 80;
        }
    // A marked indicator has a hundred or so within the rectangle.
    if (blue == 0) return false;
    if (blue >= 20) return true;
    return std::nullopt;
}

// Scans rows from the top, splitting each row into runs of pure white. It takes the first run at
// least 40 pixels long and shorter than half the clipped width. For example, within 600 pixels, a
// run of 250 qualifies but one of 300 does not. After a run, x resumes one past the pixel that
// ended it.
Rect FindTextBox(const Image& screen, const Rect& within) {
    const Rect r = within.Intersect({0, 0, screen.w, screen.h});
    constexpr uint32_t kWhite = 0xffffff;
    for (int y = r.y; y < r.Bottom(); ++y)
        for (int x = r.x; x < r.Right();) {
            int end = x;
            while (end < r.Right() && screen.At(end, y) == kWhite)
                ++end;
            if (end - x >= 40 && (end - x) * 2 < r.w) {
                // Down its left edge, which no glyph reaches.
                int bottom = y;
                // Height is measured down the column one pixel inside the run's left end, and
                // stops at the first non-white pixel there.
                while (bottom < r.Bottom() && screen.At(x + 1, bottom) == kWhite)
                    ++bottom;
                return {x, y, end - x, bottom - y};
            }
            x = end + 1;
        }
    return {};
}

// The glyph count must match the typed text first. The stale-read test only applies once a first
// read has been taken.
std::string TextBoxReading::Check(const Image& screen, const Rect& box, const std::string& text) {
    const std::vector<std::string> glyphs = CutGlyphs(screen, box, false, true);
    if (glyphs.size() != text.size())
        return "it shows " + std::to_string(glyphs.size()) + " glyphs, not the " +
               std::to_string(text.size()) + " of \"" + text + "\"";
    // The same glyphs as last time under a different text mean the box has not changed since the
    // previous check.
    if (m_started && glyphs == m_last && text != m_lastText)
        return "it still shows \"" + m_lastText + "\"";
    // Works on a copy, so a mismatch partway through leaves the kept meanings as they were. They
    // are committed only when every glyph agrees.
    std::map<std::string, char> meaning = m_meaning;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const char c = text[i];
        // emplace keeps an existing entry, so `known` is the character first seen for this glyph,
        // or `c` when the glyph is new.
        const char known = meaning.emplace(glyphs[i], c).first->second;
        if (known != c)
            return "it shows the glyph of '" + std::string(1, known) + "' where '" +
                   std::string(1, c) + "' was typed";
    }
    m_meaning = std::move(meaning);
    m_last = glyphs;
    m_lastText = text;
    m_started = true;
    return "";
}

} // namespace session
