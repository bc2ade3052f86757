// Core Foundation dates, time zones and the current calendar, as the macOS form
// uses them to turn file-system times into local calendar parts.
#pragma once

#include "standin/apple/CoreFoundation.h"
#include "standin/apple/MacTypes.h"

extern "C" {

typedef double CFAbsoluteTime;  // seconds since 2001-01-01 00:00:00 UTC
typedef double CFTimeInterval;

typedef const struct __CFDate* CFDateRef;
typedef const struct __CFTimeZone* CFTimeZoneRef;
typedef struct __CFCalendar* CFCalendarRef;

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void);

CFDateRef CFDateCreate(CFAllocatorRef allocator, CFAbsoluteTime at);
CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate);

// A zone a fixed number of seconds ahead of UTC.
CFTimeZoneRef CFTimeZoneCreateWithTimeIntervalFromGMT(CFAllocatorRef allocator, CFTimeInterval ti);
// The machine's own zone.
CFTimeZoneRef CFTimeZoneCopySystem(void);
CFTimeZoneRef CFTimeZoneCopyDefault(void);
// The zone that calendars made from now on use.
void CFTimeZoneSetDefault(CFTimeZoneRef tz);
CFTimeInterval CFTimeZoneGetSecondsFromGMT(CFTimeZoneRef tz, CFAbsoluteTime at);

// The Gregorian calendar in the default time zone.
CFCalendarRef CFCalendarCopyCurrent(void);
// componentDesc holds one letter per int* that follows: y year, M month, d day,
// H hour, m minute, s second.
Boolean CFCalendarDecomposeAbsoluteTime(CFCalendarRef calendar, CFAbsoluteTime at, const char* componentDesc, ...);

}  // extern "C"

// Releasing these objects (Core Foundation's CFRelease covers every type; the
// stand-in's string release knows only strings).
void CFRelease(CFDateRef cf);
void CFRelease(CFTimeZoneRef cf);
void CFRelease(CFCalendarRef cf);
