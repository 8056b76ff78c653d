// The system clock for the page readers.
#include "webdata/WebSites.h"

#include "platform/clock.h"

CWebClock SystemWebClock() {
    return [] { return platform::clock::LocalNow(); };
}

CDate DateOf(const std::tm& now) {
    return CDate((now.tm_year + 1900) * 10000 + (now.tm_mon + 1) * 100 + now.tm_mday);
}
