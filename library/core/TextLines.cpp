// Key=value lines and single-line values for the library's text files.
#include "core/TextLines.h"

#include "core/TextUtil.h"

bool SplitKeyValue(const String& line, String& key, String& value) {
    // Only the first '=' splits the line, so "a = b=c" gives the key "a" and the value "b=c".
    size_t eq = line.find('=');
    if (eq == String::npos) return false;
    key.assign(line, 0, eq);
    key.TrimRight();
    value.assign(line, eq + 1);
    value.TrimLeft();
    return true;
}

String SingleLine(std::string_view text) {
    // A text with no line end is returned unchanged without building any replacements.
    if (text.find_first_of("\r\n") == std::string_view::npos) return String(text);
    // CR LF is replaced first, so the pair becomes one blank rather than two.
    return ReplaceAll(ReplaceAll(ReplaceAll(text, "\r\n", " "), "\r", " "), "\n", " ");
}

void AppendKeyValueLine(String& out, std::string_view key, std::string_view value) {
    out += SingleLine(key);
    out += '=';
    out += SingleLine(value);
    out += "\r\n";
}
