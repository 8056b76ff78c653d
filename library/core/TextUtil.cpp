// Text and number helpers; every number is formatted and read in the C locale
// through String::Format, FormatText, LeadingInt and LeadingDouble.
#include "core/TextUtil.h"

#include "platform/clock.h"
#include "platform/text.h"

#include <algorithm>
#include <climits>
#include <charconv>
#include <cstdlib>
#include <cmath>

namespace {

// Out-of-range doubles have no int form; converting them would be undefined.
int ClampToInt(double x) {
    // NaN has no order, so it maps to 0 before the range tests.
    if (std::isnan(x)) return 0;
    if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(x);
}

// Puts ',' between groups of three digits, counted from the right.
String GroupThousands(std::string_view digits) {
    String out;
    // One comma per full group of three is the most that can be added.
    out.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits to its right;
        // "1234567" gets commas before positions 1 and 4, giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

String FormatWithDecimals(double x, bool thousands, int decimals) {
    // Both zero and negative zero give "0".
    if (x == 0) return "0";
    if (x == std::trunc(x))
        return thousands ? FormatDoubleThousands(x) : IntToString(ClampToInt(x));
    // The fixed form rounds, carry into the integer part included.
    String rounded = FormatFixed(x, decimals);
    size_t dot = rounded.find('.');
    if (dot == String::npos) return rounded; // nan
    // The sign is kept outside the digits, so grouping never puts a comma after it.
    size_t start = rounded[0] == '-' ? 1 : 0;
    std::string_view digits(rounded.data() + start, dot - start);
    String out(rounded.substr(0, start));
    out += thousands ? GroupThousands(digits) : String(digits);
    out += rounded.substr(dot);
    return out;
}

// The next larger Japanese unit, for a count of 10,000 or more of one unit.
const char* NextUnit(int exponent) {
    // Exponent 0 means plain units, so the next unit is 万; 4 means 万, so the next is 億; anything
    // else gives 兆.
    switch (exponent) {
    case 0:
        return "万";
    case 4:
        return "億";
    default:
        return "兆";
    }
}

} // namespace

String TrimLeftCopy(std::string_view text) {
    size_t start = text.find_first_not_of(kBlanks);
    // A text of blanks only gives the empty String.
    return start == std::string_view::npos ? String() : String(text.substr(start));
}

String TrimRightCopy(std::string_view text) {
    size_t last = text.find_last_not_of(kBlanks);
    return last == std::string_view::npos ? String() : String(text.substr(0, last + 1));
}

String ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement) {
    if (search.empty()) return String(text);
    String out;
    size_t pos = 0;
    // The search goes on after the end of each match, so matches never overlap: "aaa" with "aa"
    // replaced by "b" gives "ba".
    for (size_t hit; (hit = text.find(search, pos)) != std::string_view::npos;
         pos = hit + search.size()) {
        out.append(text.substr(pos, hit - pos));
        out.append(replacement);
    }
    out.append(text.substr(pos));
    return out;
}

String RightText(std::string_view text, size_t n, size_t count) {
    // For "abcdef" with n = 3 and count = 2, start is 3 and the result is "de".
    size_t start = text.size() >= n ? text.size() - n : 0;
    return String(text.substr(start, count));
}

namespace {
// Takes the allowed characters up to the first other one, dropping ','.
String TakeNumberText(std::string_view text, std::string_view allowed) {
    size_t i = 0;
    // Only the blank is skipped here; a leading tab ends the number at once and gives 0.
    while (i < text.size() && text[i] == ' ')
        ++i;
    String taken;
    for (; i < text.size(); ++i) {
        // Commas are dropped wherever they stand, so "1,2,3" reads as 123.
        if (text[i] == ',') continue;
        if ((text[i] < '0' || text[i] > '9') && allowed.find(text[i]) == std::string_view::npos)
            break;
        taken += text[i];
    }
    return taken;
}
} // namespace

int ParseInt(std::string_view text) {
    // Only '-' is allowed besides digits, so "1.5" reads as 1 and "+5" takes nothing and reads as
    // 0.
    return LeadingInt(TakeNumberText(text, "-"));
}

double ParseDouble(std::string_view text) {
    // The point and both signs are kept, so "1,234.5円" becomes "1234.5" before it is parsed.
    return LeadingDouble(TakeNumberText(text, "+-."));
}

String FormatFixed(double value, int decimals) {
    char text[128];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // Beyond about 1e120 the text needs more room than the common case.
    if (error != std::errc()) return FormatText("%.*f", decimals, value);
    return String(text, end);
}

String IntToString(int value) {
    char text[16];
    // Sixteen bytes hold the longest int text, "-2147483648", which has eleven.
    return String(text, std::to_chars(text, text + sizeof text, value).ptr);
}

String FormatIntThousands(int value) {
    // The magnitude is a long long, so INT_MIN can be negated without overflow.
    long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    String out(value < 0 ? "-" : "");
    out += GroupThousands(FormatText("%lld", magnitude));
    return out;
}

String FormatDoubleThousands(double value) {
    if (value == 0) return "0";
    String out(value < 0 ? "-" : "");
    // The fraction is cut from the absolute value and the sign is added on its own, which is why
    // -0.5 gives "-0".
    out += GroupThousands(FormatFixed(std::trunc(std::fabs(value)), 0));
    return out;
}

String FormatNumber(double x, bool thousands) {
    return FormatWithDecimals(x, thousands, 2);
}

String FormatNumberExact(double x, bool thousands) {
    return FormatWithDecimals(x, thousands, CountDecimals(x));
}

double RoundSignificant(double x, int digits) {
    if (x == 0) return 0;
    double m = std::fabs(x);
    // e is the exponent of the rounding step: for 12345 with three digits, trunc(log10) is 4, plus
    // 1 minus 3 gives 2, so the step is 100 and the result is 12300; for 0.012345 the step is
    // 1e-4, giving 0.0123.
    double e = (m >= 1 ? 1 : 0) + std::trunc(std::log10(m)) - digits;
    double c = std::pow(10.0, e);
    double r = std::floor(m / c + 0.5) * c;
    return x < 0 ? -r : r;
}

int CountDecimals(double x) {
    if (!std::isfinite(x)) return 0;
    // Ends at the latest when x passes 2^53, where every double is integral.
    int count = 0;
    // Each multiplication shifts one decimal into the integer part; 2.5 becomes 25 after one step,
    // giving 1.
    for (; x != std::trunc(x); x *= 10)
        ++count;
    return count;
}

String FormatLargeNumber(double x) {
    if (x == 0) return "0";
    double a = RoundSignificant(x, 3);
    // After rounding to three significant digits, a value with a fraction is below 100, so it
    // prints with two decimals.
    if (a != std::trunc(a)) return FormatFixed(a, 2); // also nan
    double m = std::fabs(a);
    // Below a million the rounded integer prints in full with no unit.
    if (m < 1000000) return FormatFixed(a, 0);
    int zeros = 0;
    // The trailing zeros of the rounded value decide the unit; 123,000,000 has six.
    for (double rest = m; rest >= 10 && std::fmod(rest, 10) == 0; rest /= 10)
        ++zeros;
    // The unit steps by four zeros: six zeros choose 万, so 123,000,000 becomes g = 12300, and at
    // 10,000 or more it shows in the next unit as "1.23億".
    int exponent = zeros >= 12 ? 12 : zeros >= 8 ? 8 : zeros >= 4 ? 4 : 0;
    const char* unit = exponent == 12 ? "兆" : exponent == 8 ? "億" : exponent == 4 ? "万" : "";
    // g is the count of the chosen unit; for 5,000,000 the unit is 万 and g is 500, which prints as
    // "500万".
    int g = ClampToInt(std::trunc(m / std::pow(10.0, exponent)));
    if (a < 0) g = -g;
    // 兆 is the largest unit here, so any count of 兆 prints as a whole number.
    if (std::abs(g) < 10000 || exponent == 12) return FormatText("%d%s", g, unit);
    double h = g / 10000.0;
    // CountDecimals can report many decimals for a binary value such as 1.23, so the cap at two
    // keeps "1.23".
    int decimals = std::min(CountDecimals(h), 2);
    return FormatText("%.*f%s", decimals, h, NextUnit(exponent));
}

String CutCp932(std::string_view text, size_t maxBytes) {
    size_t end = 0;
    while (end < text.size()) {
        const size_t width =
            platform::text::IsLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
        // A character that would pass the limit stops the head, so a lead byte is never kept
        // without its trail byte; "a" followed by a double-byte character fits three bytes but not
        // two.
        if (end + width > maxBytes) break;
        end += width;
    }
    // A lead byte in the last position makes end one past the size, so min keeps substr within the
    // text.
    return String(text.substr(0, std::min(end, text.size())));
}

String FormatDuration(unsigned seconds) {
    unsigned hours = seconds / 3600;
    // From one hour up the seconds are dropped: 3725 seconds gives "01時間02分".
    if (hours > 0) return FormatText("%02u時間%02u分", hours, seconds % 3600 / 60);
    // Below an hour the minutes stay under 60: 125 seconds gives "02分05秒".
    return FormatText("%02u分%02u秒", seconds / 60, seconds % 60);
}

int GetCurrentHour() {
    return platform::clock::LocalNow().tm_hour;
}

int GetCurrentMinute() {
    return platform::clock::LocalNow().tm_min;
}

void GetCurrentHourMinute(int* hour, int* minute) {
    // One reading, so the pair never straddles a change of the hour.
    std::tm now = platform::clock::LocalNow();
    if (hour) *hour = now.tm_hour;
    if (minute) *minute = now.tm_min;
}

String GetNowText() {
    return FormatTimestamp(platform::clock::LocalNow());
}

String FormatTimestamp(const std::tm& local) {
    // tm_year counts from 1900 and tm_mon from zero, so both are shifted to calendar numbers.
    return FormatText("%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

std::u16string AnsiToWide(std::string_view text) {
    // When the conversion fails, value_or gives the empty text.
    return platform::text::Cp932ToUtf16(text).value_or(std::u16string());
}

String WideToAnsi(std::u16string_view text) {
    return platform::text::Utf16ToCp932Lossy(text);
}

String Utf8ToAnsi(std::string_view text) {
    return platform::text::Utf8ToCp932Lossy(text);
}

unsigned char JisToSjis(unsigned char& j1, unsigned char& j2) {
    // An odd row puts its cells in the lower half of the trail byte range, skipping 0x7F; an even
    // row puts them in the upper half, and two rows share each lead byte.
    if (j1 & 1)
        j2 += j2 >= 0x60 ? 0x20 : 0x1F;
    else
        j2 += 0x7E;
    j1 = static_cast<unsigned char>(j1 <= 0x5E ? (j1 + 0xE1) / 2 : (j1 + 0x161) / 2);
    return j1;
}

String EucToSjis(std::string_view text) {
    String out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // Bytes below 0x80 are ASCII and are copied as they are.
        if (lead < 0x80) {
            out += text[i];
            continue;
        }
        if (i + 1 == text.size()) break; // a lead byte cut off at the end
        unsigned char trail = static_cast<unsigned char>(text[i + 1]);
        // A high byte followed by an ASCII byte is copied alone, and the ASCII byte is handled on
        // the next round.
        if (trail < 0x80) {
            out += text[i];
            continue;
        }
        ++i;
        if (lead == 0x8E) {
            // SS2: the second byte is a half-width katakana, the same byte in CP932.
            out += static_cast<char>(trail);
        } else if (lead == 0x8F && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80) {
            // SS3: a three-byte JIS X 0212 character; none has a Shift_JIS pair.
            ++i;
            out += '?';
        } else {
            // EUC-JP pairs are JIS bytes with the high bit set, so 0xB0 0xA1 becomes 0x30 0x21,
            // which converts to 0x88 0x9F.
            unsigned char j1 = lead & 0x7F, j2 = trail & 0x7F;
            JisToSjis(j1, j2);
            out += static_cast<char>(j1);
            out += static_cast<char>(j2);
        }
    }
    return out;
}
