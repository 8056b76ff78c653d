// Division rounding toward minus infinity, for day and year counts that run
// before year 0.
#pragma once

inline long long FloorDiv(long long a, long long b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}
