// Line handling shared by the line-based text files of the library (key=value
// style files, CSV tables, ini-style profiles): reading them in the pieces the
// formats have always used, and keeping written values on one line.
#pragma once

#include "core/String.h"

#include <algorithm>
#include <string_view>

// A line longer than this is read in pieces, each handled as a line of its own.
inline constexpr size_t kMaxLinePiece = 1022;

// Calls handle(piece) for every line piece of a text file's contents, in
// order, each trimmed of " \r\n\t" at both ends. CR LF and LF end a line; a
// lone CR stays part of the line.
template <typename Handle> void ForEachLinePiece(std::string_view data, Handle handle) {
    size_t pos = 0;
    while (pos < data.size()) {
        size_t end = data.find('\n', pos);
        if (end == std::string_view::npos) end = data.size();
        std::string_view line = data.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r' && end < data.size()) line.remove_suffix(1);
        do {
            String piece(line.substr(0, kMaxLinePiece));
            line.remove_prefix(std::min(line.size(), kMaxLinePiece));
            handle(piece.TrimRight().TrimLeft());
        } while (!line.empty());
    }
}

// Splits a trimmed line at its first '=': the key trimmed at its end, the
// value at its start. False for a line without '='.
bool SplitKeyValue(const String& line, String& key, String& value);

// The text with every CR LF, CR or LF turned into one blank: a line end in a
// written value would cut the file and misread what follows.
String SingleLine(std::string_view text);

// Appends "key=value" and CR LF, both kept on one line.
void AppendKeyValueLine(String& out, std::string_view key, std::string_view value);
