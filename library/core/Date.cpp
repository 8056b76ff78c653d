// Calendar date: the int form, day and month arithmetic, weekdays, the date
// parser and the text styles. The exchange calendar is in ExchangeCalendar.cpp.
#include "core/Date.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "core/CharSet.h"
#include "core/FloorDiv.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace {

// Lengths of a common year's months; DaysInMonth gives February its 29th day in leap years.
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Days before each month in a common year, with the whole year as entry 12; GetDayOfYear adds the
// leap day itself for months after February.
constexpr int kDaysBeforeMonth[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kWeekdayNames[7] = {"日", "月", "火", "水", "木", "金", "土"};

// The parser's work buffer holds this many bytes with its terminator.
constexpr size_t kWorkBuffer = 255;

// Days from 0000-01-01 to January 1 of the year, Gregorian rule throughout.
long long DaysBeforeYear(long long year) {
    // The FloorDiv terms count the leap years below `year` (0, 4, 8, but not 100, 200, 300), and
    // FloorDiv keeps that right for negative years. Year 1 gives 365 + 1 - 1 + 1 = 366, year 0
    // being a leap year; year 2 gives 730 + 1 - 1 + 1 = 731.
    return 365 * year + FloorDiv(year + 3, 4) - FloorDiv(year + 99, 100) +
           FloorDiv(year + 399, 400);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The leading digits of a token; saturates rather than overflow.
int ReadDigits(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (!IsDigit(c)) break;
        // Checked before the multiply: the value entering a step is at most kLastYear * 10, so it
        // stays below 21474809 and cannot overflow; a longer run returns kLastYear * 10, which
        // Parse rejects as a year, month or day.
        if (value > CDate::kLastYear * 10) return CDate::kLastYear * 10;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Dates are parsed by the million in imports: characters are tested by table.
constexpr CharSet kDigitSet = MakeCharSet("0123456789");
constexpr CharSet kSeparatedSet = MakeCharSet("0123456789/.-");
constexpr CharSet kSeparatorSet = MakeCharSet("./-");
// The letters of the month abbreviations, digits, space and comma: "Mar 5, 2024" is an
// 11-character run, past the 10 ReadEnglish asks for.
constexpr CharSet kEnglishSet = MakeCharSet("JanFebMarAprMayJunJulAugSepOctNovDec0123456789 ,");

size_t RunOf(std::string_view text, const CharSet& allowed) {
    size_t n = 0;
    while (n < text.size() && InCharSet(allowed, text[n]))
        ++n;
    return n;
}

// "年", "月" or "日" at the start of the text (CP932 bytes of the literals).
bool StartsWithDateKanji(std::string_view text) {
    for (std::string_view kanji :
         {std::string_view("年"), std::string_view("月"), std::string_view("日")}) {
        if (text.substr(0, kanji.size()) == kanji) return true;
    }
    return false;
}

struct Fields {
    int year = 0;
    int month = 0;
    int day = 0;
};

// Only the first three tokens count, and only the leading digits of each, so "5th" reads as 5.
bool FromTokens(const StringList& tokens, Fields& out) {
    if (tokens.size() < 3) return false;
    out = {ReadDigits(tokens[0]), ReadDigits(tokens[1]), ReadDigits(tokens[2])};
    return true;
}

// "20240315" or "240315": the run of digits must be exactly 6 or 8 long.
bool ReadCompact(std::string_view buf, Fields& out, bool& applies) {
    size_t run = RunOf(buf, kDigitSet);
    applies = run == 6 || run == 8;
    if (!applies) return false;
    // Eight digits always fit an int; ReadDigits caps at a year's range.
    int v = 0;
    for (size_t i = 0; i < run; ++i)
        v = v * 10 + (buf[i] - '0');
    // "20240315" splits into 2024, 3 and 15; "240315" into 24, 3 and 15, which Parse widens to
    // 2024.
    out = {v / 10000, (v % 10000) / 100, v % 100};
    return true;
}

bool ReadSeparated(std::string_view buf, Fields& out, bool& applies) {
    // Once this applies, Parse stops here even when fewer than three pieces follow: "2024031" is a
    // 7-character run, yields one piece and fails without the later forms being tried.
    applies = RunOf(buf, kSeparatedSet) >= 5;
    if (!applies) return false;
    // The first three pieces between runs of separators, as StringList::Split
    // would cut them, without copying: every stored date passes here.
    std::string_view pieces[3];
    size_t pos = 0;
    // Each pass skips a run of separators and takes text up to the next one, so a space does not
    // end a piece: "2024/3/5 10:00" gives "2024", "3" and "5 10:00", read as 5.
    for (std::string_view& piece : pieces) {
        while (pos < buf.size() && InCharSet(kSeparatorSet, buf[pos]))
            ++pos;
        if (pos == buf.size()) return false;
        size_t stop = pos;
        while (stop < buf.size() && !InCharSet(kSeparatorSet, buf[stop]))
            ++stop;
        piece = buf.substr(pos, stop - pos);
        pos = stop;
    }
    out = {ReadDigits(pieces[0]), ReadDigits(pieces[1]), ReadDigits(pieces[2])};
    return true;
}

// "2024年3月5日": scanned character by character so a trail byte is never
// taken for a digit or the half of a kanji.
bool ReadJapanese(std::string_view buf, Fields& out, bool& applies) {
    // The run counts digits and each date kanji as its two bytes: "2024年3月5日" gives 12, "24年3月"
    // gives 7.
    size_t run = 0;
    while (run < buf.size()) {
        if (IsDigit(buf[run])) {
            ++run;
        } else if (StartsWithDateKanji(buf.substr(run))) {
            run += 2;
        } else {
            break;
        }
    }
    applies = run >= 6;
    if (!applies) return false;
    StringList tokens;
    String token;
    // Kanji end a token; any other character joins the current token whole, a lead byte taking its
    // trail byte unless it is the last byte. "2024年3月5日" gives "2024", "3" and "5".
    for (size_t i = 0; i < buf.size();) {
        if (StartsWithDateKanji(buf.substr(i))) {
            if (!token.empty()) tokens.push_back(token);
            token.clear();
            i += 2;
            continue;
        }
        size_t width =
            platform::text::IsLeadByte(static_cast<unsigned char>(buf[i])) && i + 1 < buf.size()
                ? 2
                : 1;
        token.append(buf.substr(i, width));
        i += width;
    }
    if (!token.empty()) tokens.push_back(token);
    return FromTokens(tokens, out);
}

// "Mar 5, 2024".
bool ReadEnglish(std::string_view buf, Fields& out, bool& applies) {
    applies = RunOf(buf, kEnglishSet) >= 10;
    if (!applies) return false;
    StringList tokens;
    tokens.Split(buf, " ,");
    if (tokens.size() < 3) return false;
    // Month name, day, year in that order: "Mar 5, 2024" reads as 2024, 3 and 5. MonthFromName
    // wants exactly three letters, so "March" gives month 0 and Parse rejects it.
    out = {ReadDigits(tokens[2]), CDate::MonthFromName(tokens[0].c_str()), ReadDigits(tokens[1])};
    return true;
}

} // namespace

// A failed FromInt writes nothing, so the members keep their default 0 and the date is empty.
CDate::CDate(int yyyymmdd) {
    FromInt(yyyymmdd);
}

CDate::CDate(const char* text) {
    Parse(text);
}

CDate& CDate::Assign(const CDate& other) {
    return *this = other;
}

bool CDate::FromInt(int yyyymmdd) {
    if (yyyymmdd == 0) {
        Clear();
        return false;
    }
    // Month and day are checked only against 1-12 and 1-31, so 20240231 is stored as February 31.
    int m = (yyyymmdd % 10000) / 100;
    int d = yyyymmdd % 100;
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    year = yyyymmdd / 10000;
    month = m;
    day = d;
    return true;
}

CDate& CDate::SetInt(int yyyymmdd) {
    FromInt(yyyymmdd);
    return *this;
}

CDate& CDate::SetText(const char* text) {
    Parse(text);
    return *this;
}

bool CDate::Parse(const char* text) {
    if (text == nullptr) return false;
    // At most 254 spaces are skipped, matching the cap below.
    for (size_t skipped = 0; *text == ' ' && skipped < kWorkBuffer - 1; ++skipped)
        ++text;
    // Only the first 254 bytes are read, the work buffer less its terminator.
    std::string_view buf(text, strnlen(text, kWorkBuffer - 1));

    // The first form whose leading run fits decides; it alone reads the text.
    using Reader = bool (*)(std::string_view, Fields&, bool&);
    Fields f;
    bool read = false;
    // Compact comes first because "20240315" also passes the separated test and would there fail
    // as a single piece. If no form applies, `read` keeps the last reader's false.
    for (Reader reader :
         {Reader(ReadCompact), Reader(ReadSeparated), Reader(ReadJapanese), Reader(ReadEnglish)}) {
        bool applies = false;
        read = reader(buf, f, applies);
        if (applies) break;
    }
    if (!read || f.month < 1 || f.month > 12 || f.day < 1 || f.day > 31) return false;
    // Years 71 to 99 become 1971-1999 and 0 to 70 become 2000-2070, however many digits were
    // written: "0050/1/1" is 2050.
    if (f.year >= 0 && f.year < 100) f.year += f.year > 70 ? 1900 : 2000;
    if (f.year < 0 || f.year > CDate::kLastYear) return false;
    year = f.year;
    month = f.month;
    day = f.day;
    return true;
}

void CDate::Clear() {
    year = month = day = 0;
}

void CDate::SetToday() {
    std::tm now = platform::clock::LocalNow();
    year = now.tm_year + 1900;
    month = now.tm_mon + 1;
    day = now.tm_mday;
}

CDate CDate::Today() {
    CDate today;
    today.SetToday();
    return today;
}

void CDate::SetTime(std::time_t time) {
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr) {
        Clear();
        return;
    }
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
}

bool CDate::LeftRange() {
    if (year >= kFirstYear && year <= kLastYear) return false;
    Clear();
    return true;
}

CDate& CDate::NextDay() {
    // The day is compared with the month's real length, so February 30 steps to March 1 and
    // 2023-12-31 to 2024-01-01. From the empty date month 0 has length 0, so the step lands on
    // 0000-01-01.
    if (++day > DaysInMonth(month, year)) {
        day = 1;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    LeftRange();
    return *this;
}

CDate& CDate::PrevDay() {
    // From March 1 the day becomes the previous month's length, February 29 in 2024; from the
    // empty date the step gives -1/12/31.
    if (--day < 1) {
        if (--month < 1) {
            month = 12;
            --year;
        }
        day = DaysInMonth(month, year);
    }
    LeftRange();
    return *this;
}

CDate CDate::PlusDays(int n) const {
    CDate date(*this);
    // Day by day until the date is a real one, so that February 30 plus one
    // is March 1 as stepping gives; then in one jump.
    for (; n > 0 && !date.IsCalendarDay(); --n)
        if (date.NextDay().IsEmpty()) return date;
    // With n = 2 from 2024-02-30 the loop steps to March 1 and the jump adds the remaining 1,
    // giving March 2; SetSerial empties a result past either end.
    if (n > 0) date.SetSerial(date.Serial() + n);
    return date;
}

CDate CDate::MinusDays(int n) const {
    CDate date(*this);
    // Stepping back shortens only the day, so 2024-02-30 minus 1 is February 29, already real, and
    // no jump follows.
    for (; n > 0 && !date.IsCalendarDay(); --n)
        if (date.PrevDay().IsEmpty()) return date;
    if (n > 0) date.SetSerial(date.Serial() - n);
    return date;
}

CDate& CDate::AddDays(int n) {
    return *this = PlusDays(n);
}

CDate& CDate::SubtractDays(int n) {
    return *this = MinusDays(n);
}

CDate& CDate::AddMonths(int n) {
    // n % 12 keeps the sign of n, so one form serves both directions.
    year += n / 12;
    // After the division n % 12 lies in -11 to 11, so one wrap suffices: November plus 3 gives
    // month 14, hence next year's February; February minus 3 gives -1, hence last year's November.
    month += n % 12;
    if (n > 0 && month > 12) {
        ++year;
        month -= 12;
    } else if (n < 0 && month <= 0) {
        --year;
        month += 12;
    }
    LeftRange();
    return *this;
}

int CDate::DiffDays(const CDate& other) const {
    // Serial counts a day past the month's end as the next month's first, so February 30 and March
    // 1 of 2024 differ by 0.
    return static_cast<int>(Serial() - other.Serial());
}

int CDate::DiffMonths(const CDate& other) const {
    return (year - other.year) * 12 + (month - other.month);
}

int CDate::GetWeekday() const {
    if (month < 1 || month > 12 || day < 1 || day > 31) return -1;
    int m = month;
    int y = year;
    if (m <= 2) {
        m += 12;
        --y;
    }
    // January and February count as months 13 and 14 of the year before. 2024-03-15 gives 15 + 9 +
    // 5 - 20 + 506 + 2024 = 2539, and 2539 % 7 = 5, a Friday.
    int w = (day + (13 * m + 8) / 5 + y / 400 - y / 100 + y / 4 + y) % 7;
    return w < 0 ? w + 7 : w; // years before 1 would give a negative remainder
}

bool CDate::IsWeekend() const {
    int weekday = GetWeekday();
    return weekday == 0 || weekday == 6;
}

int CDate::GetDayOfYear() const {
    int before = 0;
    // A month past 12 counts the whole year, one below 1 nothing. 2024-03-01 gives 59, plus 1 for
    // the leap year, plus 1 - 1: day 60.
    if (month > 12) {
        before = kDaysBeforeMonth[12];
    } else if (month > 1) {
        before = kDaysBeforeMonth[month - 1];
    }
    if (month > 2 && IsLeapYear(year)) ++before;
    return before + day - 1;
}

int CDate::DaysInMonth(int month, int year) {
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kMonthDays[month - 1];
}

bool CDate::IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int CDate::MonthFromName(const char* name) {
    // Exactly three characters, ASCII letters folded to lower case: "mar" and "MAR" give 3,
    // "March" gives 0.
    if (name == nullptr || std::strlen(name) != 3) return 0;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (int m = 0; m < 12; ++m) {
        bool same = true;
        for (int i = 0; i < 3; ++i)
            same = same && lower(name[i]) == lower(kMonthNames[m][i]);
        if (same) return m + 1;
    }
    return 0;
}

CDate& CDate::ForwardToWeekday(int weekday) {
    if (weekday < 0 || weekday > 6) return *this; // would never match
    // Steps once before testing, so a date already on the weekday moves a whole week; the loop
    // ends at the empty date past the range.
    do {
        NextDay();
    } while (!IsEmpty() && GetWeekday() != weekday);
    return *this;
}

CDate& CDate::BackToWeekday(int weekday) {
    if (weekday < 0 || weekday > 6) return *this;
    do {
        PrevDay();
    } while (!IsEmpty() && GetWeekday() != weekday);
    return *this;
}

CDate& CDate::PrevWeekday() {
    // The empty date has no weekday, so IsWeekend is false there and the loop ends.
    do {
        PrevDay();
    } while (IsWeekend());
    return *this;
}

String CDate::Format(int style) const {
    if (style == 5) return FormatText("%d", ToInt());
    if (style == 0 && year != 0 && month != 0 && day != 0) {
        // "%d/%d/%d" without printf: every exported row has a date.
        char text[40];
        // Each to_chars is bounded by 12 bytes, room for any int with its sign; 40 holds three of
        // them and both slashes.
        char* p = std::to_chars(text, text + 12, year).ptr;
        *p++ = '/';
        p = std::to_chars(p, p + 12, month).ptr;
        *p++ = '/';
        p = std::to_chars(p, p + 12, day).ptr;
        return String(text, p);
    }
    // Any zero field shows the placeholder, even where ToInt is not 0.
    bool empty = year == 0 || month == 0 || day == 0;
    int yy = year % 100;
    int weekday = GetWeekday();
    const char* weekdayName = weekday < 0 ? "--" : kWeekdayNames[weekday];
    switch (style) {
    case 0:
        return empty ? String("----/--/--") : FormatText("%d/%d/%d", year, month, day);
    case 1:
        return empty ? String("--/--") : FormatText("%02d/%d", yy, month);
    case 3:
        if (!empty) {
            CDate today = Today();
            // Compared by int form with today and the day before; other dates fall through to
            // style 2.
            if (ToInt() == today.ToInt()) return "今日";
            if (ToInt() == today.MinusDays(1).ToInt()) return "昨日";
        }
        [[fallthrough]];
    case 2:
        return empty ? String("----/--/--(--)")
                     : FormatText("%d/%d/%d(%s)", year, month, day, weekdayName);
    case 4:
        return empty ? String("--/--/--") : FormatText("%02d/%d/%d", yy, month, day);
    case 6:
        return empty ? String("----") : FormatText("%d", year);
    case 7:
        if (empty) return "--/--";
        // 2024-01 gives "2024", 2024-03 gives "24/3".
        return month == 1 ? FormatText("%d", year) : FormatText("%02d/%d", yy, month);
    case 8:
        return empty ? String("----/--/--") : FormatText("%d-%02d-%02d", year, month, day);
    default:
        return String();
    }
}

bool CDate::IsCalendarDay() const {
    return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(month, year);
}

long long CDate::Serial() const {
    // 0000-01-01 is 0 and 0000-03-01 is 31 + 28 + 1 = 60, year 0 being leap; SetSerial counts its
    // eras from that 60.
    return DaysBeforeYear(year) + GetDayOfYear();
}

void CDate::SetSerial(long long serial) {
    // Civil date from a day count in 400-year eras that begin on March 1 of
    // year 0, so the leap day falls at the end of each counted year.
    long long z = serial - 60;
    long long era = FloorDiv(z, 146097);
    long long dayOfEra = z - era * 146097;
    // An era holds 146097 days; the terms in 1460, 36524 and 146096 remove the leap days so that
    // dividing by 365 gives the year. Months then count from March as 0, and (5 * d + 2) / 153
    // finds the month of day d.
    long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    long long shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int m = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    const long long y = yearOfEra + era * 400 + (m <= 2);
    if (y < kFirstYear || y > kLastYear) {
        Clear();
        return;
    }
    // Serial 59 traces as z = -1, era -1, dayOfEra 146096, yearOfEra 399, dayOfYear 365,
    // shiftedMonth 11, so month 2, year 399 - 400 + 1 = 0 and day 365 - 337 + 1 = 29: 0000-02-29.
    day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    month = m;
    year = static_cast<int>(y);
}
