// MoxDateTime: a local wall-clock date and time with microsecond resolution
// and no time zone. It is the value of date, time and timestamp variables,
// of host dates, file dates and log time stamps.
#pragma once

#include <cstdint>
#include <string>

#include <boost/date_time/posix_time/posix_time_types.hpp>

// The parts of a date-time as plain numbers; a new one has every part 0.
struct MoxDateTimeComponents {
    uint16_t year = 0;
    uint16_t month = 0;  // 1 to 12
    uint16_t day = 0;    // 1 to 31
    uint16_t hour = 0;   // 0 to 23
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t millisecond = 0;  // 0 to 999
};

bool operator==(const MoxDateTimeComponents& a, const MoxDateTimeComponents& b);

class MoxDateTime {
public:
    // The years the date library can hold; a year outside them is repaired.
    static constexpr uint16_t kFirstYear = 1400;
    static constexpr uint16_t kLastYear = 9999;

    MoxDateTime();
    explicit MoxDateTime(const boost::posix_time::ptime& value);
    MoxDateTime(const MoxDateTime&) = default;
    MoxDateTime& operator=(const MoxDateTime&) = default;

    // A special value (not-a-date-time, infinities) is ignored, so that every
    // object keeps holding a real date-time.
    virtual void setDateTime(const boost::posix_time::ptime& newValue);
    virtual boost::posix_time::ptime dateTime() const;
    virtual ~MoxDateTime();

    void setDateTime(const MoxDateTime& newValue);
    void setToCurrent();

    MoxDateTimeComponents decodeDate() const;
    MoxDateTimeComponents decodeTime() const;
    MoxDateTimeComponents decodeDateTime() const;

    // Parts out of range are taken from the current local time; see
    // repairComponents.
    void encodeDateTime(const MoxDateTimeComponents& newComponents);

    // The repair rule of encodeDateTime against a given "now": each part out
    // of range is replaced by the same part of `now`. A day that does not
    // exist in the chosen month even after that (day 0 in April on the 31st)
    // becomes the last day of the month, so the result is always a real date.
    static MoxDateTimeComponents repairComponents(const MoxDateTimeComponents& wanted,
                                                  const MoxDateTimeComponents& now);

    // Days of `month` (1 to 12; 0 outside); a negative month or leap flag
    // means the value's own month or leap-ness.
    uint16_t daysInMonth(int8_t month, int8_t leap) const;
    bool isLeapYear() const;
    static bool isLeapYear(unsigned year);
    static uint16_t daysInMonthOfYear(unsigned month, unsigned year);

    // Whole seconds since 1970-01-01 00:00:00, wall time counted as UTC, low
    // 32 bits kept.
    uint32_t seconds() const;
    void setSeconds(uint32_t newSeconds);

    std::string dateString() const;                       // 12/31/2024
    std::string timeString(bool includeMSecs) const;      // 23:05:09[.042]
    std::string dateTimeString(bool includeMSecs) const;  // 12/31/2024 23:05:09[.042]

    // Reads "month/day/year hour:minute:second.millis". A date alone gives
    // midnight of that date; the form without milliseconds is read as .000.
    // A text too short for either leaves the value unchanged.
    void setDateTimeString(const std::string& newDateTimeString);
    // Reads with a layout of YYYY / YY, MM, DD, HH, NN, SS and CCC tokens; an
    // empty layout means the default one. A token that starts beyond the end
    // of the text throws std::out_of_range and leaves the value unchanged.
    void setDateTimeString(const std::string& newDateTimeString, const std::string& formatString);

    bool operator<(const MoxDateTime& other) const { return _value < other._value; }
    bool operator>(const MoxDateTime& other) const { return _value > other._value; }
    bool operator<=(const MoxDateTime& other) const { return _value <= other._value; }
    bool operator>=(const MoxDateTime& other) const { return _value >= other._value; }
    bool operator==(const MoxDateTime& other) const { return _value == other._value; }
    bool operator!=(const MoxDateTime& other) const { return _value != other._value; }

private:
    boost::posix_time::ptime _value;
};
