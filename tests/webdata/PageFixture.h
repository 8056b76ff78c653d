// Small helpers for the page reader tests: fixture pages written as UTF-8
// literals (as the sites send them, whatever the execution charset) and
// fixed local times for the time rules.
#pragma once

#include "core/Buffer.h"

#include <ctime>
#include <string>

inline std::string Utf8(const char8_t* text) {
    return std::string(reinterpret_cast<const char*>(text));
}

// A page buffer holding the UTF-8 text.
inline void LoadPage(CBufferString& page, const char8_t* text) {
    std::string bytes = Utf8(text);
    CBufferCursor* cursor = page.OpenWrite();
    page.Write(cursor, bytes.data(), bytes.size());
    page.Close(cursor);
}

// A local time; the weekday is worked out by mktime.
inline std::tm LocalAt(int yyyymmdd, int hour, int minute = 0) {
    std::tm t{};
    t.tm_year = yyyymmdd / 10000 - 1900;
    t.tm_mon = yyyymmdd / 100 % 100 - 1;
    t.tm_mday = yyyymmdd % 100;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    std::mktime(&t);
    return t;
}
