/*
 * Converts between calendar dates and a running day number by counting years from March, which
 * puts the leap day at the end of a counted year; normalizedDate goes through both conversions to
 * roll surplus days into the right month.
 */
#include "CalcCalendar.h"

namespace moxhost {

int64_t daysFromCivil(int64_t y, int64_t m, int64_t d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 0001-01-01 falls in counted year 0 with doy 306, so this gives 306 - 719468 + 719163 = 1.
    return era * 146097 + doe - 719468 + 719163;  // 0001-01-01 is day 1
}

Date civilFromDays(int64_t days)
{
    int64_t z = days - 719163 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
    return Date{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

Date normalizedDate(int64_t month, int64_t day, int64_t year)
{
    int64_t m0 = month - 1;
    // Rounds down below month 1: month 0 of 2024 has m0 = -1 and becomes month 12 of 2023.
    int64_t y = year + (m0 >= 0 ? m0 / 12 : -((11 - m0) / 12));
    int64_t m = ((m0 % 12) + 12) % 12 + 1;
    return civilFromDays(daysFromCivil(y, m, 1) + day - 1);
}

}  // namespace moxhost
