// The machine's local clock.
#pragma once

#include <ctime>

namespace platform::clock {

// The current local time, broken down.
std::tm LocalNow();

} // namespace platform::clock
