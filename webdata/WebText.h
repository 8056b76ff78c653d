// The number and text rules that every web page reader applies to the texts
// of a page: figures with thousands separators, trimming and label searches.
#pragma once

#include "core/String.h"

#include <string_view>

// Leading blanks skipped; digits and '.' kept, ',' dropped; any other
// character (a sign too) ends the scan; an empty result gives 0.
double ParseWebNumber(std::string_view text);
// As ParseWebNumber without the point: "1.5" gives 1, "-3" gives 0.
int ParseWebInt(std::string_view text);
// Without leading and trailing blanks (the blank character only); a text of
// blanks only comes back unchanged.
String TrimBlanks(std::string_view text);
// A substring search over CP932 characters: a match never starts on the
// trail byte of a double-byte character.
bool ContainsSjis(std::string_view text, std::string_view needle);
inline bool ContainsBytes(std::string_view text, std::string_view needle) {
    return text.find(needle) != std::string_view::npos;
}
