// Number and text rules of the web page readers.
#include "webdata/WebText.h"

#include "platform/text.h"

#include <cstdlib>
#include <string>

namespace {

// Digits (and points when asked) from the first non-blank, commas dropped.
std::string ScanFigure(std::string_view text, bool takePoint) {
    // Only the blank character is skipped here, so a leading tab ends the scan at once and the
    // result is empty.
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::string kept;
    for (; i < text.size(); ++i) {
        char c = text[i];
        // Commas are dropped wherever they fall, so "1,2,34" keeps "1234".
        if (c == ',') continue;
        if ((c >= '0' && c <= '9') || (takePoint && c == '.'))
            kept += c;
        else
            break;
    }
    return kept;
}

} // namespace

double ParseWebNumber(std::string_view text) {
    std::string kept = ScanFigure(text, true);
    // Example: " 12,345.6kg" keeps "12345.6"; an empty scan returns 0 without calling
    // LeadingDouble.
    return kept.empty() ? 0 : LeadingDouble(kept);
}

int ParseWebInt(std::string_view text) {
    std::string kept = ScanFigure(text, false);
    return kept.empty() ? 0 : LeadingInt(kept);
}

String TrimBlanks(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    // Handles both empty and all-blank texts, which come back unchanged.
    if (first == std::string_view::npos) return String(text);
    size_t last = text.find_last_not_of(' ');
    // Example: for "  ab " first is 2 and last is 3, so the length is 2 and the result is "ab".
    return String(text.substr(first, last - first + 1));
}

bool ContainsSjis(std::string_view text, std::string_view needle) {
    if (needle.empty()) return true;
    for (size_t i = 0; i + needle.size() <= text.size();) {
        if (text.compare(i, needle.size(), needle) == 0) return true;
        // A lead byte moves i ahead by two, so the next compare never starts on that character's
        // trail byte.
        i += platform::text::IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    }
    return false;
}
