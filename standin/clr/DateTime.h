// The managed runtime's date-time value as the Windows form uses it: a local
// (or UTC) calendar date and time with milliseconds, built from Win32 times.
#pragma once

#include <cstdint>

struct _FILETIME;
struct _SYSTEMTIME;

namespace clr {

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

class DateTime {
public:
    DateTime() = default;
    DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
             DateTimeKind kind = DateTimeKind::Unspecified)
        : _year(year), _month(month), _day(day), _hour(hour), _minute(minute), _second(second),
          _millisecond(millisecond), _kind(kind)
    {
    }

    // A Win32 file time (UTC) as local time, the way File.GetLastWriteTime answers.
    static DateTime FromFileTime(const _FILETIME& fileTime);
    static DateTime FromFileTimeUtc(const _FILETIME& fileTime);
    static DateTime Now();

    int Year() const { return _year; }
    int Month() const { return _month; }
    int Day() const { return _day; }
    int Hour() const { return _hour; }
    int Minute() const { return _minute; }
    int Second() const { return _second; }
    int Millisecond() const { return _millisecond; }
    DateTimeKind Kind() const { return _kind; }

private:
    static DateTime fromSystemTime(const _SYSTEMTIME& st, DateTimeKind kind);

    int _year = 1;
    int _month = 1;
    int _day = 1;
    int _hour = 0;
    int _minute = 0;
    int _second = 0;
    int _millisecond = 0;
    DateTimeKind _kind = DateTimeKind::Unspecified;
};

}  // namespace clr
