// Local time through localtime_r, which honours TZ.
#include "platform/clock.h"

namespace platform::clock {

std::tm LocalNow() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

} // namespace platform::clock
