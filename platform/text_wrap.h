// Breaking a text at a width as Japanese and English text is set:
// Japanese between phrases (after a particle such as の or を that a word
// follows, after a comma), English between words; a line never breaks
// inside a word or a number ("2,330,868", "2026/12/28"), never before a
// closing bracket, a comma or a mark that no line starts with, and never
// after an opening bracket.
#pragma once

#include <functional>
#include <string>

namespace platform::text {

// The text with line breaks added so that no line is wider than `width` as
// `measure` gives a line's width when drawn; the breaks already in the text
// stay, and a space where a line breaks goes. A phrase wider than a whole
// line is cut between its characters, a word or number where it must be.
std::wstring WrapText(const std::wstring& text, int width,
                      const std::function<int(const std::wstring& line)>& measure);

} // namespace platform::text
