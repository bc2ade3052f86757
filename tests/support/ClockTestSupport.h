// Readings of the fake clocks that tests install through the seams: the
// seams' one clock type answers a MoxDateTime, and the code under test counts
// its whole seconds (MoxDateTime::seconds).
#pragma once

#include <cstdint>

#include "text/MoxDateTime.h"

// The date-time whose MoxDateTime::seconds are `seconds`.
inline MoxDateTime clockReadingAt(std::uint32_t seconds)
{
    MoxDateTime reading;
    reading.setSeconds(seconds);
    return reading;
}
