// The current time a MoxDateTime starts with: the local wall-clock time to
// the microsecond, as the date-time library's own local clock reads it, also
// across the seconds that the per-thread reading of the time zone spans.
#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "text/MoxDateTime.h"

namespace pt = boost::posix_time;

namespace {

TEST(MoxDateTimeClock, ReadsTheLocalClockToTheMicrosecond)
{
    int distinct = 0;
    pt::ptime last;
    const pt::ptime start = pt::microsec_clock::local_time();
    // Long enough to cross a second at least once.
    while (pt::microsec_clock::local_time() - start < pt::milliseconds(1100)) {
        const pt::ptime before = pt::microsec_clock::local_time();
        const MoxDateTime now;
        const pt::ptime after = pt::microsec_clock::local_time();
        ASSERT_LE(before, now.dateTime());
        ASSERT_LE(now.dateTime(), after);
        if (now.dateTime() != last)
            ++distinct;
        last = now.dateTime();
    }
    EXPECT_GT(distinct, 1);
}

TEST(MoxDateTimeClock, AValueIsKeptAndASpecialOneMeansNow)
{
    const pt::ptime value(boost::gregorian::date(2024, 12, 31), pt::time_duration(23, 5, 9, 42000));
    EXPECT_EQ(MoxDateTime(value).dateTime(), value);
    const pt::ptime before = pt::microsec_clock::local_time();
    const MoxDateTime special{pt::ptime(pt::not_a_date_time)};
    EXPECT_LE(before, special.dateTime());
    EXPECT_LE(special.dateTime(), pt::microsec_clock::local_time());
}

}  // namespace
