// A dialog's controls read back from the screen, for a walk that must know
// its clicks and keys landed before it runs a command on them: whether a
// radio button or check box is marked, and what a text box holds, read from
// its glyphs (ListReading's cut) against one reading of that box.
#pragma once

#include "Desktop.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace session {

// Whether the indicator within `rect` is marked: the theme fills a marked
// one with its selection blue (dimmer when disabled) and draws an unmarked
// one grey. Nothing when a few blue pixels leave it open (a window half over
// it, a repaint under way).
std::optional<bool> ReadMark(const Image& screen, const Rect& rect);

// The first text box from the top of `within`, for a dialog laid out by
// sizers: its white inside, narrower than half the dialog (a list below it
// is as wide as the dialog). Empty when there is none.
Rect FindTextBox(const Image& screen, const Rect& within);

// One text box read back. Figures, slashes and a code's closing letter
// are each a glyph of their own in a box, told by where their dark ink
// lies; the reading holds over every read of the box: a glyph always the
// same character (a character may come out as more than one glyph, its
// ink falling on other fractions of a pixel). What the box showed when last
// read is kept: an old text as long as the typed one, left by keys that
// never landed, is not taken for the new.
class TextBoxReading {
public:
    // Empty when the box shows `text` (and the reading takes it); else what
    // it shows instead.
    std::string Check(const Image& screen, const Rect& box, const std::string& text);
    // Whether a first read (of the text the box starts with) was taken.
    bool Started() const { return m_started; }

private:
    std::map<std::string, char> m_meaning;
    std::vector<std::string> m_last;
    std::string m_lastText;
    bool m_started = false;
};

} // namespace session
