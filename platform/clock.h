// The machine's local clock.
#pragma once

#include <ctime>

namespace platform::clock {

// The current local time, broken down.
std::tm LocalNow();

} // namespace platform::clock

namespace platform::clock {

// Milliseconds of a clock that only moves forward (not the wall clock), for
// spacing requests; its zero is arbitrary.
long long SteadyMilliseconds();
void SleepMilliseconds(int milliseconds);

} // namespace platform::clock
