/*
 * Keeps times as seconds since 2001 and breaks them into calendar parts by way of Unix time and
 * the C library. A zone either follows the machine's rules or holds a fixed offset, and brokenDown
 * is where the two part ways. The default zone is shared state behind a mutex; zones and calendars
 * take a copy of its settings when they are made. Objects start with one reference, which the
 * matching CFRelease overload gives up.
 */
#include "standin/apple/CFDate.h"

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <ctime>
#include <mutex>
#include <new>
#include <sys/time.h>

namespace {

// Seconds from 1970-01-01 to 2001-01-01.
constexpr double kUnixToAbsolute = 978307200.0;

}  // namespace

struct __CFDate {
    std::atomic<long> retainCount{1};
    CFAbsoluteTime at = 0;
};

struct __CFTimeZone {
    std::atomic<long> retainCount{1};
    bool system = true;       // follow the machine's zone rules
    long secondsFromGMT = 0;  // otherwise this fixed offset
};

struct __CFCalendar {
    std::atomic<long> retainCount{1};
    // Held by value, so it lives and dies with the calendar and its own count plays no part.
    __CFTimeZone zone;
};

namespace {

std::mutex gDefaultZoneMutex;
__CFTimeZone gDefaultZone;  // system zone until set

template <class T>
void releaseObject(const T* cf)
{
    if (cf == nullptr)
        return;
    T* object = const_cast<T*>(cf);
    // fetch_sub returns the count before the decrease, so 1 means that this was the last
    // reference.
    if (object->retainCount.fetch_sub(1) == 1)
        delete object;
}

__CFTimeZone* newZone(bool system, long seconds)
{
    auto* zone = new (std::nothrow) __CFTimeZone;
    if (zone != nullptr) {
        zone->system = system;
        zone->secondsFromGMT = seconds;
    }
    return zone;
}

bool brokenDown(const __CFTimeZone& zone, CFAbsoluteTime at, std::tm* out)
{
    const double unixSeconds = at + kUnixToAbsolute;
    if (zone.system) {
        // floor rounds down for times before 1970 too: -0.5 becomes -1, where a bare cast would
        // give 0 and land in the following second.
        const time_t t = static_cast<time_t>(std::floor(unixSeconds));
        return localtime_r(&t, out) != nullptr;
    }
    // The offset is added first and the sum is then read as if it were UTC: with 3600, midnight
    // UTC comes out as 01:00.
    const double shifted = unixSeconds + static_cast<double>(zone.secondsFromGMT);
    const time_t t = static_cast<time_t>(std::floor(shifted));
    return gmtime_r(&t, out) != nullptr;
}

}  // namespace

extern "C" {

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void)
{
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec) - kUnixToAbsolute + static_cast<double>(now.tv_usec) / 1e6;
}

CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at)
{
    auto* date = new (std::nothrow) __CFDate;
    if (date != nullptr)
        date->at = at;
    return date;
}

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate)
{
    return theDate != nullptr ? theDate->at : 0;
}

CFTimeZoneRef CFTimeZoneCreateWithTimeIntervalFromGMT(CFAllocatorRef, CFTimeInterval ti)
{
    // The cast drops any fraction of a second from the offset.
    return newZone(false, static_cast<long>(ti));
}

CFTimeZoneRef CFTimeZoneCopySystem(void)
{
    return newZone(true, 0);
}

CFTimeZoneRef CFTimeZoneCopyDefault(void)
{
    std::lock_guard<std::mutex> lock(gDefaultZoneMutex);
    // The caller gets a fresh object, so releasing it can never touch the static default.
    return newZone(gDefaultZone.system, gDefaultZone.secondsFromGMT);
}

void CFTimeZoneSetDefault(CFTimeZoneRef tz)
{
    if (tz == nullptr)
        return;
    std::lock_guard<std::mutex> lock(gDefaultZoneMutex);
    // The settings are copied one by one because the atomic count makes the struct impossible to
    // assign. The caller keeps its reference to tz.
    gDefaultZone.system = tz->system;
    gDefaultZone.secondsFromGMT = tz->secondsFromGMT;
}

CFTimeInterval CFTimeZoneGetSecondsFromGMT(CFTimeZoneRef tz, CFAbsoluteTime at)
{
    if (tz == nullptr)
        return 0;
    // A fixed zone must answer here, since brokenDown uses gmtime_r for it and tm_gmtoff would
    // then be 0.
    if (!tz->system)
        return static_cast<CFTimeInterval>(tz->secondsFromGMT);
    std::tm parts{};
    if (!brokenDown(*tz, at, &parts))
        return 0;
    // The offset belongs to the moment asked about, so daylight saving time is included where the
    // machine's rules have it.
    return static_cast<CFTimeInterval>(parts.tm_gmtoff);
}

CFCalendarRef CFCalendarCopyCurrent(void)
{
    auto* calendar = new (std::nothrow) __CFCalendar;
    if (calendar != nullptr) {
        std::lock_guard<std::mutex> lock(gDefaultZoneMutex);
        // A snapshot: a later CFTimeZoneSetDefault leaves this calendar as it is.
        calendar->zone.system = gDefaultZone.system;
        calendar->zone.secondsFromGMT = gDefaultZone.secondsFromGMT;
    }
    return calendar;
}

Boolean CFCalendarDecomposeAbsoluteTime(CFCalendarRef calendar, CFAbsoluteTime at, const char* componentDesc, ...)
{
    if (calendar == nullptr || componentDesc == nullptr)
        return false;
    std::tm parts{};
    if (!brokenDown(calendar->zone, at, &parts))
        return false;
    va_list args;
    va_start(args, componentDesc);
    bool known = true;
    for (const char* c = componentDesc; *c != '\0'; ++c) {
        // An argument is taken for each letter, known or not, so the following letters stay
        // matched to their pointers. An unknown letter stores 0 and makes the result false, but
        // the rest are still filled in.
        int* out = va_arg(args, int*);
        int value = 0;
        switch (*c) {
        // The C library counts years from 1900 and months from 0, so 101 becomes 2001 and January
        // becomes 1.
        case 'y': value = parts.tm_year + 1900; break;
        case 'M': value = parts.tm_mon + 1; break;
        case 'd': value = parts.tm_mday; break;
        case 'H': value = parts.tm_hour; break;
        case 'm': value = parts.tm_min; break;
        case 's': value = parts.tm_sec; break;
        default: known = false; break;
        }
        if (out != nullptr)
            *out = value;
    }
    va_end(args);
    return known;
}

}  // extern "C"

void CFRelease(CFDateRef cf)
{
    releaseObject(cf);
}

void CFRelease(CFTimeZoneRef cf)
{
    releaseObject(cf);
}

void CFRelease(CFCalendarRef cf)
{
    releaseObject(static_cast<const __CFCalendar*>(cf));
}
