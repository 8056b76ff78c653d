// String and StringList: formatting and parsing are pinned to the C locale.
#include "core/String.h"

#include "platform/locale.h"

#include <charconv>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <limits>

String& String::AssignText(const char* text) {
    // A null pointer is stored as the empty text, so callers may pass the result of a lookup that
    // found nothing.
    assign(text ? text : "");
    return *this;
}

String& String::Assign(const String& other) {
    // Passing c_str() makes assign measure the text up to its first zero byte, so any bytes after
    // an embedded zero in the other string are dropped.
    assign(other.c_str());
    return *this;
}

String& String::SetInt(int value) {
    return Format("%d", value);
}

String& String::SetDouble(double value) {
    // "%f" always gives six decimals in the C locale, so 1.5 becomes "1.500000".
    return Format("%f", value);
}

String& String::SetBool(bool value) {
    // "1" and "0" read back through ToBool, which goes through LeadingInt.
    assign(value ? "1" : "0");
    return *this;
}

String& String::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
    return *this;
}

String& String::FormatV(const char* format, va_list args) {
    // The scope covers both vsnprintf passes below, so the measuring pass and the writing pass use
    // the same decimal point.
    platform::locale::CLocaleScope cLocale;
    char small[256];
    va_list copy;
    // The first vsnprintf consumes the list it is given, so it works on a copy and args stays
    // intact for the second pass at the end.
    va_copy(copy, args);
    // n is the full length the output needs, without the terminating zero, even when it did not
    // fit in small.
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    // A negative count means vsnprintf failed, so the string is left empty.
    if (n < 0) {
        clear();
    } else if (static_cast<size_t>(n) < sizeof small) {
        assign(small, static_cast<size_t>(n));
    } else {
        // A std::string keeps room for a terminator after size(), so writing n + 1 bytes puts
        // vsnprintf's zero there; a 300-byte result resizes to 300 and writes 301.
        resize(static_cast<size_t>(n));
        std::vsnprintf(data(), static_cast<size_t>(n) + 1, format, args);
    }
    return *this;
}

int String::ToInt() const {
    return LeadingInt(*this);
}

double String::ToDouble() const {
    return LeadingDouble(*this);
}

String& String::CutAt(const char* text) {
    // Everything from the first occurrence on is removed; "a;b" cut at ";" gives "a", and a text
    // that is not found changes nothing.
    size_t pos = find(text);
    if (pos != npos) erase(pos);
    return *this;
}

String& String::TrimLeft() {
    // For an all-blank string find_first_not_of gives npos, and min clamps it to size() so the
    // whole string is erased.
    erase(0, std::min(size(), find_first_not_of(kBlanks)));
    return *this;
}

String& String::TrimRight() {
    size_t last = find_last_not_of(kBlanks);
    // When every byte is a blank, last is npos and erase(0) empties the string; otherwise the
    // blank tail after last is dropped.
    erase(last == npos ? 0 : last + 1);
    return *this;
}

void StringList::Split(std::string_view text, std::string_view delimiters) {
    // The list is cleared first, so repeated calls replace the pieces rather than append to them.
    clear();
    size_t pos = 0;
    while (pos < text.size()) {
        // Runs of delimiters are skipped together, so ",a,,b," split at "," gives exactly "a" and
        // "b", and a text of delimiters only gives an empty list.
        size_t start = text.find_first_not_of(delimiters, pos);
        if (start == std::string_view::npos) break;
        size_t end = text.find_first_of(delimiters, start);
        if (end == std::string_view::npos) end = text.size();
        emplace_back(text.substr(start, end - start));
        pos = end;
    }
}

String StringList::Join(char separator) const {
    String out;
    for (size_t i = 0; i < size(); ++i) {
        // The separator goes only between items, so an empty list joins to the empty text and one
        // item joins to itself.
        if (i) out += separator;
        out += (*this)[i];
    }
    return out;
}

String JoinWithSemicolons(const StringList& list) {
    return list.Join(';');
}

namespace {
bool IsCSpace(char c) {
    // The same six characters that isspace accepts in the C locale: the blank and the codes from
    // tab to carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

int LeadingInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    // Only one sign is taken; a second sign stops the digit loop at once, so "--5" reads as 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // value is capped at INT_MAX + 1 on each digit, so a long digit run never overflows long
        // long and "-2147483648" still reaches INT_MIN exactly.
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    // The positive cap INT_MAX + 1 is brought back to INT_MAX, so "99999999999" gives INT_MAX and
    // "-99999999999" gives INT_MIN.
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

double LeadingDouble(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Only digits or a point may follow: from_chars would also take a second
    // sign and the words inf, infinity and nan, which must never turn a typed
    // or stored text into a value that is not a finite number.
    if (i == text.size() || !(IsDigit(text[i]) || text[i] == '.')) return 0;
    double value = 0;
    // from_chars never depends on the locale; the general format takes both the fixed form and an
    // exponent such as "1.5e3".
    auto r = std::from_chars(text.data() + i, text.data() + text.size(), value,
                             std::chars_format::general);
    // A point with no digit, as in "." or ".x", gets here and reads as 0.
    if (r.ec == std::errc::invalid_argument) return 0;
    if (r.ec == std::errc::result_out_of_range) {
        // Rare: strtod tells an underflow (0) from an overflow, which stops
        // at the largest finite value rather than infinity.
        platform::locale::CLocaleScope cLocale;
        // r.ptr marks the end of the matched text even when the value is out of range, so strtod
        // sees only the number and none of the text after it.
        value = std::strtod(std::string(text.data() + i, r.ptr).c_str(), nullptr);
        if (std::isinf(value)) value = std::numeric_limits<double>::max();
    }
    // The sign is applied after parsing, so "-0" gives negative zero.
    return negative ? -value : value;
}

String FormatText(const char* format, ...) {
    String s;
    va_list args;
    va_start(args, format);
    // The caller's list goes straight to FormatV, which copies it before its first pass.
    s.FormatV(format, args);
    va_end(args);
    return s;
}
