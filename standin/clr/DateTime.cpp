/*
 * Builds date-time values from Win32 file times and the local clock, each by way of a SYSTEMTIME
 * whose fields fromSystemTime copies, adding the kind.
 */
#include "standin/clr/DateTime.h"

#include <windows.h>

namespace clr {

DateTime DateTime::fromSystemTime(const SYSTEMTIME& st, DateTimeKind kind)
{
    return DateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, kind);
}

DateTime DateTime::FromFileTimeUtc(const FILETIME& fileTime)
{
    SYSTEMTIME st{};
    // A file time that cannot be converted gives the default value, midnight on 1 January of year
    // 1 with kind Unspecified, not an exception.
    if (!FileTimeToSystemTime(&fileTime, &st))
        return DateTime();
    return fromSystemTime(st, DateTimeKind::Utc);
}

DateTime DateTime::FromFileTime(const FILETIME& fileTime)
{
    SYSTEMTIME utc{}, local{};
    if (!FileTimeToSystemTime(&fileTime, &utc))
        return DateTime();
    // The time zone rules of that date, as the runtime applies them.
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        return fromSystemTime(utc, DateTimeKind::Local);
    return fromSystemTime(local, DateTimeKind::Local);
}

DateTime DateTime::Now()
{
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return fromSystemTime(st, DateTimeKind::Local);
}

}  // namespace clr
