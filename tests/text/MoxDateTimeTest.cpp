/*
 * Checks how MoxDateTime turns loose calendar parts and text into a stored time, and how it gives
 * that time back. The repair test passes wanted parts together with a fixed now, so each
 * substituted part has one exact answer; tests that store through the real clock assert only what
 * holds on whatever day they run. The other tests store a moment, read it through the decode,
 * seconds and text forms, and parse written text back. Inputs and expected values are built by
 * separate helpers: the component struct may hold impossible parts, while an expected ptime has to
 * be a real date.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "text/MoxDateTime.h"

namespace pt = boost::posix_time;
namespace greg = boost::gregorian;

namespace {

// Narrows each part to sixteen bits without checking its calendar range, so a test can hold month
// 13 or year 10000 as it is. Time parts left out are zero, which makes C(2024, 3, 7) that day at
// midnight.
MoxDateTimeComponents C(unsigned y, unsigned mo, unsigned d, unsigned h = 0, unsigned mi = 0, unsigned s = 0,
                        unsigned ms = 0)
{
    MoxDateTimeComponents c;
    c.year = static_cast<uint16_t>(y);
    c.month = static_cast<uint16_t>(mo);
    c.day = static_cast<uint16_t>(d);
    c.hour = static_cast<uint16_t>(h);
    c.minute = static_cast<uint16_t>(mi);
    c.second = static_cast<uint16_t>(s);
    c.millisecond = static_cast<uint16_t>(ms);
    return c;
}

// Goes through the date library, which throws for a day that does not exist, so an expected value
// cannot be impossible by mistake. The last argument counts microseconds: 250 ms is written
// 250000.
pt::ptime P(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int64_t us = 0)
{
    return pt::ptime(greg::date(y, mo, d), pt::hours(h) + pt::minutes(mi) + pt::seconds(s) + pt::microseconds(us));
}

// Prints the parts without padding, so 42 ms appears as .42 and not .042. With parts up to 65535
// the text is at most 41 characters, seven numbers of five digits and six separators, which fits
// the buffer.
std::string str(const MoxDateTimeComponents& c)
{
    char b[64];
    std::snprintf(b, sizeof b, "%u-%u-%u %u:%u:%u.%u", c.year, c.month, c.day, c.hour, c.minute, c.second,
                  c.millisecond);
    return b;
}

}  // namespace

// The repair rule, against a fixed "now" so that every case is exact.
TEST(MoxDateTimeRepair, PartsOutOfRangeComeFromNow)
{
    struct Case {
        const char* what;
        MoxDateTimeComponents wanted, now, expected;
    };
    // The 15th exists in every month, so a day taken from this now needs no further step. The 31st
    // below does not, which forces the cut to the month's length: 30 in April, 29 in February
    // 2024.
    const MoxDateTimeComponents now15 = C(2026, 6, 15, 10, 20, 30, 400);
    const MoxDateTimeComponents now31 = C(2026, 5, 31, 10, 20, 30, 400);
    // Each part is replaced on its own, and the day is judged against the year and month of the
    // result. For 2023-02-29 the month has 28 days, so the day is taken from now: 15 fits and
    // stays, while 30 is still too large and drops to 28. Day 0 follows the same path. The
    // accepted years, 1400 to 9999, are those the date library can hold.
    const Case cases[] = {
        {"valid value kept", C(2024, 2, 29, 23, 59, 59, 999), now15, C(2024, 2, 29, 23, 59, 59, 999)},
        {"29 February of a common year takes today's day", C(2023, 2, 29, 1, 2, 3, 4), now15,
         C(2023, 2, 15, 1, 2, 3, 4)},
        {"29 February on the 30th becomes the 28th", C(2023, 2, 29), C(2026, 1, 30), C(2023, 2, 28)},
        {"day 0 in April on the 31st becomes the 30th", C(2024, 4, 0), now31, C(2024, 4, 30)},
        {"day above the month on the 31st, leap year", C(2024, 2, 31), now31, C(2024, 2, 29)},
        {"1890 is kept", C(1890, 3, 4), now15, C(1890, 3, 4)},
        {"1899 is kept", C(1899, 12, 31), now15, C(1899, 12, 31)},
        {"1400 is kept", C(1400, 1, 1), now15, C(1400, 1, 1)},
        {"1399 takes the current year", C(1399, 1, 1), now15, C(2026, 1, 1)},
        {"10000 takes the current year", C(10000, 1, 1), now15, C(2026, 1, 1)},
        {"year 1 (a host time) takes the current year", C(1, 1, 1, 8, 30, 0), now15, C(2026, 1, 1, 8, 30, 0)},
        {"month 0", C(2024, 0, 10), now15, C(2024, 6, 10)},
        {"month 13", C(2024, 13, 10), now15, C(2024, 6, 10)},
        {"hour 24, minute 60, second 60, ms 1000", C(2024, 1, 1, 24, 60, 60, 1000), now15,
         C(2024, 1, 1, 10, 20, 30, 400)},
        {"all zero: today at midnight", C(0, 0, 0), now15, C(2026, 6, 15)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(MoxDateTime::repairComponents(c.wanted, c.now)), str(c.expected)) << c.what;
}

TEST(MoxDateTimeRepair, EncodeNeverThrowsAndGivesARealDate)
{
    // Whatever today is, an impossible day in February, April or a leap month
    // is repaired into that month.
    const MoxDateTimeComponents impossible[] = {C(2023, 2, 29), C(2023, 2, 0), C(2023, 4, 31), C(2024, 2, 30)};
    for (const MoxDateTimeComponents& c : impossible) {
        MoxDateTime value;
        EXPECT_NO_THROW(value.encodeDateTime(c)) << str(c);
        // The repaired day depends on the date of the run, being today's day cut to the month's
        // length, so only the year and month can be compared.
        const MoxDateTimeComponents got = value.decodeDate();
        EXPECT_EQ(got.year, c.year) << str(c);
        EXPECT_EQ(got.month, c.month) << str(c);
    }
}

TEST(MoxDateTimeRepair, EncodeUsesTheCurrentTimeForMissingParts)
{
    MoxDateTime value;
    // Zero is a valid hour, minute, second and millisecond, so those parts are kept as given. Only
    // a zero year, month or day counts as missing.
    value.encodeDateTime(C(2024, 3, 7));
    EXPECT_EQ(value.dateTime(), P(2024, 3, 7));  // a date alone is midnight

    value.encodeDateTime(C(2024, 3, 7, 9, 5, 3, 250));
    EXPECT_EQ(value.dateTime(), P(2024, 3, 7, 9, 5, 3, 250000));

    // The clock is read on both sides of the call because the year may roll over in between; the
    // stored year has to match one of the two readings.
    const MoxDateTime before;
    value.encodeDateTime(C(0, 3, 7));
    const MoxDateTime after;
    const unsigned year = value.decodeDate().year;
    EXPECT_TRUE(year == before.decodeDate().year || year == after.decodeDate().year);
}

TEST(MoxDateTime, CalendarRules)
{
    MoxDateTime v(P(2023, 7, 1));
    // An argument of -1 asks for the value's own month or leap-ness, here July 2023; 1 and 0 force
    // a leap or a common year. A month of 0 or 13 has no length and answers 0.
    struct {
        int8_t month, leap;
        uint16_t days;
    } months[] = {
        {2, 1, 29},  {2, 0, 28}, {1, 0, 31}, {4, 1, 30},
        {12, 0, 31}, {0, 0, 0},  {13, 1, 0}, {-1, 0, 31},  // the value's own month (July)
        {2, -1, 28},                                       // the value's own leap-ness (2023)
    };
    for (const auto& m : months)
        EXPECT_EQ(v.daysInMonth(m.month, m.leap), m.days) << int(m.month) << "/" << int(m.leap);

    // 1900 divides by 4 but also by 100, so it is a common year; 2000 divides by 400 and is a leap
    // year again.
    struct {
        int year;
        bool leap;
    } years[] = {{2000, true}, {2024, true}, {1900, false}, {2023, false}};
    for (const auto& y : years)
        EXPECT_EQ(MoxDateTime(P(y.year, 3, 1)).isLeapYear(), y.leap) << y.year;
}

TEST(MoxDateTime, SecondsSince1970WrapInThirtyTwoBits)
{
    // The count is kept modulo 2^32. One second before 1970 is -1, which reads as 0xFFFFFFFF, the
    // same number as the last second that fits, in 2106; one second later the count is 0 again.
    // Different moments can therefore share a count.
    struct Case {
        pt::ptime value;
        uint32_t seconds;
    } cases[] = {
        {P(1970, 1, 1), 0u},
        {P(1970, 1, 1, 1), 3600u},
        {P(1970, 1, 2), 86400u},
        {P(1969, 12, 31, 23, 59, 59), 0xFFFFFFFFu},
        {P(1969, 12, 31, 23, 59, 59, 500000), 0u},  // truncated toward zero
        {P(2106, 2, 7, 6, 28, 15), 0xFFFFFFFFu},
        {P(2106, 2, 7, 6, 28, 16), 0u},
        {P(2024, 1, 2, 3, 4, 5, 999999), 1704164645u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoxDateTime(c.value).seconds(), c.seconds) << MoxDateTime(c.value).dateTimeString(true);

    MoxDateTime v;
    // The count is read back as unsigned, so 0xFFFFFFFF lands in 2106. A value from the last
    // second of 1969 does not survive a trip through seconds() and setSeconds().
    v.setSeconds(0);
    EXPECT_EQ(v.dateTime(), P(1970, 1, 1));
    v.setSeconds(0xFFFFFFFFu);  // beyond a 32-bit long
    EXPECT_EQ(v.dateTime(), P(2106, 2, 7, 6, 28, 15));
}

TEST(MoxDateTime, DecodeAndTextForms)
{
    // 42999 microseconds are 42 ms and a remainder that rounding would turn into 43. The decoded
    // parts and the text both have to cut it off.
    const MoxDateTime v(P(2024, 12, 31, 23, 5, 9, 42999));
    EXPECT_EQ(str(v.decodeDate()), "2024-12-31 0:0:0.0");
    EXPECT_EQ(str(v.decodeTime()), "0-0-0 23:5:9.42");
    EXPECT_EQ(str(v.decodeDateTime()), "2024-12-31 23:5:9.42");
    // Rounding here would give 1000, which is outside the range of a millisecond part.
    EXPECT_EQ(MoxDateTime(P(2024, 1, 1, 10, 20, 30, 999999)).decodeTime().millisecond, 999);

    EXPECT_EQ(v.dateString(), "12/31/2024");
    EXPECT_EQ(v.timeString(false), "23:05:09");
    EXPECT_EQ(v.timeString(true), "23:05:09.042");
    EXPECT_EQ(v.dateTimeString(false), "12/31/2024 23:05:09");
    EXPECT_EQ(v.dateTimeString(true), "12/31/2024 23:05:09.042");
    EXPECT_EQ(MoxDateTime(P(1400, 1, 2, 3, 4, 5)).dateTimeString(false), "01/02/1400 03:04:05");
}

TEST(MoxDateTime, SpecialValuesAreNotStored)
{
    // An infinity or a not-a-date has no year, month or day to decode, so the setter ignores it
    // and the earlier moment stays.
    MoxDateTime v(P(2000, 5, 6));
    v.setDateTime(pt::ptime(pt::not_a_date_time));
    v.setDateTime(pt::ptime(pt::pos_infin));
    EXPECT_EQ(v.dateTime(), P(2000, 5, 6));
}

TEST(MoxDateTimeParse, DefaultLayout)
{
    const pt::ptime before = P(2000, 5, 6, 7, 8, 9);
    // The expected time is used only where changes is true; the other rows must leave the old
    // value alone. Digits after the point are a count of milliseconds, not a decimal fraction: .6
    // is 6 ms and .600 is 600 ms. A date alone is midnight, but a text that breaks off inside the
    // date or the time changes nothing.
    struct Case {
        const char* text;
        bool changes;
        pt::ptime expected;
    } cases[] = {
        {"12/31/2024 23:05:09.042", true, P(2024, 12, 31, 23, 5, 9, 42000)},
        {"1/2/2024 3:04:05.6", true, P(2024, 1, 2, 3, 4, 5, 6000)},
        {"01/02/2024 03:04:05.600", true, P(2024, 1, 2, 3, 4, 5, 600000)},
        {"01/02/2024 03:04:05.", true, P(2024, 1, 2, 3, 4, 5)},
        // The form dateTimeString writes, and a date alone, read back.
        {"01/02/2024 03:04:05", true, P(2024, 1, 2, 3, 4, 5)},
        {"01/02/2024", true, P(2024, 1, 2)},
        {"1/2/2024", true, P(2024, 1, 2)},
        {"12/31/1890", true, P(1890, 12, 31)},
        {"", false, {}},
        {"01", false, {}},
        {"01/02/20", false, {}},
        {"01/02/2024 ", false, {}},
        {"01/02/2024 03:04", false, {}},
        {"01/02/2024 03:04:0", false, {}},
    };
    for (const Case& c : cases) {
        MoxDateTime v(before);
        v.setDateTimeString(c.text);
        EXPECT_EQ(v.dateTime(), c.changes ? c.expected : before) << '"' << c.text << '"';
        MoxDateTime w(before);
        w.setDateTimeString(c.text, "");  // an empty layout is the default one
        EXPECT_EQ(w.dateTime(), v.dateTime()) << '"' << c.text << '"';
    }
}

TEST(MoxDateTimeParse, WrittenFormsReadBack)
{
    // Whole seconds only, since the form without milliseconds could not give a fraction back. The
    // years 1400 and 9999 are the ends of the supported range.
    const pt::ptime values[] = {P(2024, 1, 2, 3, 4, 5), P(1890, 7, 8, 23, 59, 59), P(9999, 12, 31),
                                P(1400, 1, 1, 0, 0, 1)};
    for (const pt::ptime& value : values) {
        const MoxDateTime source(value);
        // The same object is read into three times, so a time of day left over from the first text
        // would show when the date alone must give midnight.
        MoxDateTime read(P(2000, 5, 6, 7, 8, 9));
        read.setDateTimeString(source.dateTimeString(false));
        EXPECT_EQ(read.dateTime(), value) << source.dateTimeString(false);
        read.setDateTimeString(source.dateString());
        EXPECT_EQ(read.dateTime(), pt::ptime(value.date())) << source.dateString();
        read.setDateTimeString(source.dateTimeString(true));
        EXPECT_EQ(read.dateTime(), value) << source.dateTimeString(true);
    }
}

TEST(MoxDateTimeParse, DefaultLayoutRepairsUnreadableParts)
{
    MoxDateTime v(P(2000, 5, 6, 7, 8, 9));
    v.setDateTimeString("02/30/2023 25:04:05");  // day and hour out of range
    // The day comes from today, cut to 28, and the hour from the current time, so only their
    // bounds are known. The parts that were in range must come through exactly.
    const MoxDateTimeComponents c = v.decodeDateTime();
    EXPECT_EQ(c.year, 2023);
    EXPECT_EQ(c.month, 2);
    EXPECT_LE(c.day, 28);
    EXPECT_LT(c.hour, 24);
    EXPECT_EQ(c.minute, 4);
    EXPECT_EQ(c.second, 5);
}

TEST(MoxDateTimeParse, WithLayout)
{
    MoxDateTime v(P(2000, 5, 6, 7, 8, 9));
    v.setDateTimeString("2024-02-29", "yyyy-mm-dd");
    EXPECT_EQ(v.dateTime().date(), greg::date(2024, 2, 29));
    EXPECT_EQ(v.decodeTime().millisecond, 0);

    // Minutes are NN because MM is the month, and the lower-case layout above shows that the case
    // of the letters does not separate the two.
    v.setDateTimeString("2024-02-29 13:14:15.678", "YYYY-MM-DD HH:NN:SS.CCC");
    EXPECT_EQ(v.dateTime(), P(2024, 2, 29, 13, 14, 15, 678000));

    // Two-digit years split at 50: 49 becomes 2049 and 50 becomes 1950.
    struct {
        const char* text;
        int year;
    } twoDigit[] = {{"49-01-02", 2049}, {"50-01-02", 1950}, {"00-01-02", 2000}};
    for (const auto& t : twoDigit) {
        v.setDateTimeString(t.text, "YY-MM-DD");
        EXPECT_EQ(v.decodeDate().year, t.year) << t.text;
    }

    // A piece that starts where the text ends keeps its default (the current time).
    v.setDateTimeString("2024-03-04 ", "YYYY-MM-DD HH");
    // HH starts at offset 11 and the text is 11 characters long, so the piece is empty, not out of
    // reach. The hour then depends on the clock and is not compared.
    EXPECT_EQ(v.dateTime().date(), greg::date(2024, 3, 4));
}

TEST(MoxDateTimeParse, LayoutBeyondTheTextFailsBeforeAnythingIsSet)
{
    // A token that starts past the end of the text throws. In the second row the text has 10
    // characters and HH starts at 11; in the third, CCC starts at 3 in a text of 2.
    const struct {
        const char* text;
        const char* layout;
    } cases[] = {
        {"2024", "YYYY-MM-DD HH:NN:SS"},  // every token after the year
        {"2024-03-04", "YYYY-MM-DD HH"},  // only the last one
        {"12", "xxxCCC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.layout);
        MoxDateTime v(P(2000, 5, 6, 7, 8, 9));
        EXPECT_THROW(v.setDateTimeString(c.text, c.layout), std::out_of_range);
        // In the first two rows the year was readable, yet the old value is still there: the
        // pieces must all be read before the result is stored.
        EXPECT_EQ(v.dateTime(), P(2000, 5, 6, 7, 8, 9));
    }
}
