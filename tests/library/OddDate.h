// Dates whose fields are set directly, as callers may do, unchecked: the
// calendar must stay safe on them.
#pragma once

#include "core/Date.h"

inline CDate Odd(int year, int month, int day) {
    CDate date;
    date.year = year;
    date.month = month;
    date.day = day;
    return date;
}
