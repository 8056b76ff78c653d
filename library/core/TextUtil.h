// Free text and number functions shared by every part of the system: trimming,
// reading typed numbers, display formats, clock texts and encoding conversions.
#pragma once

#include "core/String.h"

#include <ctime>
#include <string>
#include <string_view>

String TrimLeftCopy(std::string_view text);
String TrimRightCopy(std::string_view text);
// Inserted replacements are never searched again; an empty search changes nothing.
String ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement);
// At most count bytes starting n bytes before the end; a text shorter than n
// gives its first count bytes.
String RightText(std::string_view text, size_t n, size_t count);

// Numbers as users type them: leading blanks, ',' separators anywhere, and
// the first other character ends the number ("1,234円" is 1234).
int ParseInt(std::string_view text);
double ParseDouble(std::string_view text);

String IntToString(int value);
// printf's "%.*f" (the standard defines to_chars's fixed form so), without
// printf's cost, which lists of thousands of cells notice.
String FormatFixed(double value, int decimals);
String FormatIntThousands(int value);
// The integer part only, the fraction dropped (-0.5 gives "-0").
String FormatDoubleThousands(double value);
// "0", an integral value without decimals, anything else with two decimals.
String FormatNumber(double x, bool thousands);
// As FormatNumber, with CountDecimals(x) decimals in place of two.
String FormatNumberExact(double x, bool thousands);
// The database tool's name for FormatNumber: price and balance cells.
inline String FormatSignedChange(double x, bool thousands) {
    return FormatNumber(x, thousands);
}
// Three significant digits in the units 万, 億 and 兆 ("1.23億").
String FormatLargeNumber(double x);
// Rounds to the given count of significant digits, halves away from zero.
double RoundSignificant(double x, int digits);
// How many times x must be multiplied by 10 to lose its fraction; binary
// doubles can give more than were written (2.01 gives 16), so callers cap it.
int CountDecimals(double x);
// "01時間02分" from one hour up, "02分05秒" below.
String FormatDuration(unsigned seconds);
// The longest head of the CP932 text of at most maxBytes bytes that does not
// end inside a double-byte character.
String CutCp932(std::string_view text, size_t maxBytes);

int GetCurrentHour();
int GetCurrentMinute();
// Stores the current local hour and minute where the pointers are not null.
void GetCurrentHourMinute(int* hour, int* minute);
// "yyyy-mm-dd hh:mm:ss" of the current local time.
String GetNowText();
// "yyyy-mm-dd hh:mm:ss" of a broken-down local time.
String FormatTimestamp(const std::tm& local);

// CP932 to UTF-16; the empty text when the input is not valid CP932.
std::u16string AnsiToWide(std::string_view text);
// UTF-16 to CP932; characters without a CP932 form become '?'.
String WideToAnsi(std::u16string_view text);
// UTF-8 from outside (web pages) to CP932; characters without a CP932 form,
// and malformed sequences, become '?'.
String Utf8ToAnsi(std::string_view text);
// EUC-JP to CP932, byte arithmetic only: JIS X 0208 pairs and half-width
// katakana convert, ASCII is copied.
String EucToSjis(std::string_view text);
// Turns a JIS X 0208 row and cell byte pair, in place, into its Shift_JIS
// pair and returns the lead byte.
unsigned char JisToSjis(unsigned char& j1, unsigned char& j2);
