// Local time through localtime_r, which honours TZ.
#include "platform/clock.h"

#include <cerrno>
#include <time.h>

namespace platform::clock {

std::tm LocalNow() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct, not storage shared with other calls.
    localtime_r(&t, &local);
    return local;
}

} // namespace platform::clock

namespace platform::clock {

long long SteadyMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // A reading of 3 s and 250000000 ns gives 3250.
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void SleepMilliseconds(int milliseconds) {
    if (milliseconds <= 0) return;
    // 1500 ms becomes 1 s plus 500000000 ns.
    timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    // nanosleep writes the time still left into wait, so a sleep cut short by a signal resumes for
    // only the remainder.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

} // namespace platform::clock
