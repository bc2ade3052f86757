// The host's calendar: proleptic Gregorian days, shared by the value layer's
// conversions and the evaluator's Date, Time and Timestamp.
#pragma once

#include "../HostValue.h"

#include <cstdint>

namespace moxhost {

// Days since 0001-01-01 (day 1) and back, proleptic Gregorian.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d);
Date civilFromDays(int64_t days);
// Carries month and day overflow (month 13 is January of the next year).
Date normalizedDate(int64_t month, int64_t day, int64_t year);

}  // namespace moxhost
