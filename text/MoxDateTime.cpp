#include "text/MoxDateTime.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include <boost/date_time/c_time.hpp>

#include "text/StringUtils.h"

namespace pt = boost::posix_time;
namespace greg = boost::gregorian;

namespace {

// The local wall-clock time to the microsecond. Turning a second into local
// time reads the time zone (and takes the C library's lock for it), so each
// thread keeps the local time of the last second it turned; every reading
// within that second adds its microseconds to it.
pt::ptime currentLocalTime()
{
    const std::int64_t micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::int64_t second = micros / 1000000;
    std::int64_t within = micros % 1000000;
    if (within < 0) {
        within += 1000000;
        second -= 1;
    }
    thread_local std::int64_t cachedSecond = 0;
    thread_local pt::ptime cachedLocal(pt::not_a_date_time);
    if (cachedLocal.is_special() || second != cachedSecond) {
        const std::time_t t = static_cast<std::time_t>(second);
        // Where the C library has no reentrant form, the answer points at its
        // own storage instead of filling `storage`.
        std::tm storage{};
        const std::tm* parts = boost::date_time::c_time::localtime(&t, &storage);
        cachedLocal = pt::ptime(greg::date(static_cast<unsigned short>(parts->tm_year + 1900),
                                           static_cast<unsigned short>(parts->tm_mon + 1),
                                           static_cast<unsigned short>(parts->tm_mday)),
                                pt::time_duration(parts->tm_hour, parts->tm_min, parts->tm_sec));
        cachedSecond = second;
    }
    return cachedLocal + pt::microseconds(within);
}

const pt::ptime& epoch()
{
    static const pt::ptime value(greg::date(1970, 1, 1));
    return value;
}

MoxDateTimeComponents componentsOf(const pt::ptime& value)
{
    MoxDateTimeComponents result;
    const greg::date::ymd_type ymd = value.date().year_month_day();
    const pt::time_duration tod = value.time_of_day();
    result.year = static_cast<uint16_t>(ymd.year);
    result.month = static_cast<uint16_t>(ymd.month);
    result.day = static_cast<uint16_t>(ymd.day);
    result.hour = static_cast<uint16_t>(tod.hours());
    result.minute = static_cast<uint16_t>(tod.minutes());
    result.second = static_cast<uint16_t>(tod.seconds());
    const int64_t micros = tod.fractional_seconds() * 1000000 / pt::time_duration::ticks_per_second();
    result.millisecond = static_cast<uint16_t>(micros / 1000);
    return result;
}

// A piece of a date text as a part; no number reads as 0, and a number that
// does not fit the part is out of range for every part.
uint16_t partFromText(const std::string& piece)
{
    const int64_t value = stringToInteger(piece, 10);
    if (value < 0 || value > 0xFFFF)
        return 0xFFFF;
    return static_cast<uint16_t>(value);
}

std::string formatParts(const char* format, unsigned a, unsigned b, unsigned c, unsigned d = 0, unsigned e = 0,
                        unsigned f = 0, unsigned g = 0)
{
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, a, b, c, d, e, f, g);
    return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

}  // namespace

bool operator==(const MoxDateTimeComponents& a, const MoxDateTimeComponents& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second && a.millisecond == b.millisecond;
}

MoxDateTime::MoxDateTime() : _value(pt::not_a_date_time)
{
    setToCurrent();
}

// A special value (not a date and time) leaves the current time, as
// setDateTime would; any other value needs no reading of the clock.
MoxDateTime::MoxDateTime(const pt::ptime& value) : _value(value.is_special() ? currentLocalTime() : value) {}

MoxDateTime::~MoxDateTime() = default;

void MoxDateTime::setDateTime(const pt::ptime& newValue)
{
    if (newValue.is_special())
        return;
    _value = newValue;
}

pt::ptime MoxDateTime::dateTime() const
{
    return _value;
}

void MoxDateTime::setDateTime(const MoxDateTime& newValue)
{
    setDateTime(newValue.dateTime());
}

void MoxDateTime::setToCurrent()
{
    setDateTime(currentLocalTime());
}

MoxDateTimeComponents MoxDateTime::decodeDate() const
{
    MoxDateTimeComponents all = componentsOf(_value);
    MoxDateTimeComponents result;
    result.year = all.year;
    result.month = all.month;
    result.day = all.day;
    return result;
}

MoxDateTimeComponents MoxDateTime::decodeTime() const
{
    MoxDateTimeComponents all = componentsOf(_value);
    MoxDateTimeComponents result;
    result.hour = all.hour;
    result.minute = all.minute;
    result.second = all.second;
    result.millisecond = all.millisecond;
    return result;
}

MoxDateTimeComponents MoxDateTime::decodeDateTime() const
{
    return componentsOf(_value);
}

bool MoxDateTime::isLeapYear(unsigned year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

uint16_t MoxDateTime::daysInMonthOfYear(unsigned month, unsigned year)
{
    switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12: return 31;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    case 2: return isLeapYear(year) ? 29 : 28;
    default: return 0;
    }
}

uint16_t MoxDateTime::daysInMonth(int8_t month, int8_t leap) const
{
    const MoxDateTimeComponents own = decodeDate();
    const unsigned m = month < 0 ? own.month : static_cast<unsigned>(month);
    const bool isLeap = leap < 0 ? isLeapYear() : leap > 0;
    // Any leap year stands for "leap", any common year for "not leap".
    return daysInMonthOfYear(m, isLeap ? 2000 : 2001);
}

bool MoxDateTime::isLeapYear() const
{
    return isLeapYear(decodeDate().year);
}

MoxDateTimeComponents MoxDateTime::repairComponents(const MoxDateTimeComponents& wanted,
                                                    const MoxDateTimeComponents& now)
{
    MoxDateTimeComponents result = wanted;
    if (result.year < kFirstYear || result.year > kLastYear)
        result.year = now.year;
    if (result.month < 1 || result.month > 12)
        result.month = now.month;
    const uint16_t monthLength = daysInMonthOfYear(result.month, result.year);
    if (result.day == 0 || result.day > monthLength)
        result.day = now.day;
    // The current day may not exist in the month being built either.
    if (result.day == 0 || result.day > monthLength)
        result.day = monthLength;
    if (result.hour >= 24)
        result.hour = now.hour;
    if (result.minute >= 60)
        result.minute = now.minute;
    if (result.second >= 60)
        result.second = now.second;
    if (result.millisecond >= 1000)
        result.millisecond = now.millisecond;
    return result;
}

void MoxDateTime::encodeDateTime(const MoxDateTimeComponents& newComponents)
{
    // The clock is read only when a part needs the current one: a row set
    // encodes a date per cell, and each reading costs a system call.
    const MoxDateTimeComponents& n = newComponents;
    const bool inRange = n.year >= kFirstYear && n.year <= kLastYear && n.month >= 1 && n.month <= 12 && n.day != 0 &&
                         n.day <= daysInMonthOfYear(n.month, n.year) && n.hour < 24 && n.minute < 60 && n.second < 60 &&
                         n.millisecond < 1000;
    const MoxDateTimeComponents c = inRange ? n : repairComponents(n, componentsOf(currentLocalTime()));
    const greg::date day(c.year, c.month, c.day);
    const pt::time_duration tod = pt::hours(c.hour) + pt::minutes(c.minute) + pt::seconds(c.second) +
                                  pt::microseconds(static_cast<int64_t>(c.millisecond) * 1000);
    setDateTime(pt::ptime(day, tod));
}

uint32_t MoxDateTime::seconds() const
{
    // Integer division truncates toward zero, as the count is defined.
    const int64_t whole = (_value - epoch()).total_microseconds() / 1000000;
    return static_cast<uint32_t>(static_cast<uint64_t>(whole) & 0xFFFFFFFFu);
}

void MoxDateTime::setSeconds(uint32_t newSeconds)
{
    // Split so that each duration fits a 32-bit long (the Windows form).
    setDateTime(epoch() + pt::hours(newSeconds / 3600) + pt::seconds(newSeconds % 3600));
}

std::string MoxDateTime::dateString() const
{
    const MoxDateTimeComponents c = componentsOf(_value);
    return formatParts("%02u/%02u/%04u", c.month, c.day, c.year);
}

std::string MoxDateTime::timeString(bool includeMSecs) const
{
    const MoxDateTimeComponents c = componentsOf(_value);
    if (includeMSecs)
        return formatParts("%02u:%02u:%02u.%03u", c.hour, c.minute, c.second, c.millisecond);
    return formatParts("%02u:%02u:%02u", c.hour, c.minute, c.second);
}

std::string MoxDateTime::dateTimeString(bool includeMSecs) const
{
    const MoxDateTimeComponents c = componentsOf(_value);
    if (includeMSecs)
        return formatParts("%02u/%02u/%04u %02u:%02u:%02u.%03u", c.month, c.day, c.year, c.hour, c.minute, c.second,
                           c.millisecond);
    return formatParts("%02u/%02u/%04u %02u:%02u:%02u", c.month, c.day, c.year, c.hour, c.minute, c.second);
}

void MoxDateTime::setDateTimeString(const std::string& s)
{
    // Separators are skipped by position, whatever character stands there.
    const size_t len = s.size();
    if (len == 0)
        return;
    auto piece = [&s, len](size_t pos, size_t count) { return pos < len ? s.substr(pos, count) : std::string(); };
    MoxDateTimeComponents c;
    const size_t m = (len > 1 && s[1] == '/') ? 1 : 2;
    c.month = partFromText(piece(0, m));
    if (len < m + 2)
        return;
    const size_t d = (len > m + 2 && s[m + 2] == '/') ? 1 : 2;
    c.day = partFromText(piece(m + 1, d));
    if (len < m + d + 5)
        return;
    const size_t y = m + d + 2;
    c.year = partFromText(piece(y, 4));
    if (len == y + 4) {  // a date alone, as dateString writes it: midnight
        encodeDateTime(c);
        return;
    }
    if (len < y + 6)
        return;
    const size_t h = (len > y + 6 && s[y + 6] == ':') ? 1 : 2;
    c.hour = partFromText(piece(y + 5, h));
    const size_t n = y + 6 + h;
    if (len < n + 1)
        return;
    c.minute = partFromText(piece(n, 2));
    if (len < n + 4)
        return;
    c.second = partFromText(piece(n + 3, 2));
    if (len == n + 5) {  // the form without milliseconds, as dateTimeString writes it
        encodeDateTime(c);
        return;
    }
    if (len < n + 6)
        return;
    c.millisecond = partFromText(piece(n + 6, 3));
    encodeDateTime(c);
}

void MoxDateTime::setDateTimeString(const std::string& text, const std::string& formatString)
{
    if (formatString.empty()) {
        setDateTimeString(text);
        return;
    }
    const std::string layout = stringUpperCase(formatString);
    MoxDateTimeComponents c = componentsOf(currentLocalTime());
    c.millisecond = 0;
    // Takes the piece under the first `token` of the layout; false when the
    // layout has no such token or the text ends where the piece starts. A token
    // beyond the end of the text throws the string's out-of-range error, before
    // anything is set.
    auto take = [&](const char* token, std::string* outPiece) {
        const size_t pos = layout.find(token);
        if (pos == std::string::npos)
            return false;
        *outPiece = text.substr(pos, std::char_traits<char>::length(token));
        return !outPiece->empty();
    };
    std::string p;
    if (layout.find("YYYY") != std::string::npos) {
        if (take("YYYY", &p))
            c.year = partFromText(p);
    } else if (take("YY", &p)) {
        const uint16_t yy = partFromText(p);
        c.year = static_cast<uint16_t>(yy < 50 ? 2000 + yy : 1900 + yy);
    }
    if (take("MM", &p))
        c.month = partFromText(p);
    if (take("DD", &p))
        c.day = partFromText(p);
    if (take("HH", &p))
        c.hour = partFromText(p);
    if (take("NN", &p))
        c.minute = partFromText(p);
    if (take("SS", &p))
        c.second = partFromText(p);
    if (take("CCC", &p))
        c.millisecond = partFromText(p);
    encodeDateTime(c);
}
