// Carbon's file-system time value and its conversion to Core Foundation time.
#pragma once

#include "standin/apple/MacTypes.h"

extern "C" {

typedef double CFAbsoluteTime;

// Seconds since 1904-01-01 00:00:00 UTC in 48 bits, and 1/65536 fractions of a second.
struct UTCDateTime {
    UInt16 highSeconds;
    UInt32 lowSeconds;
    UInt16 fraction;
};

// CFAbsoluteTime counts seconds since 2001-01-01 00:00:00 UTC.
OSStatus UCConvertUTCDateTimeToCFAbsoluteTime(const UTCDateTime* iUTCDate, CFAbsoluteTime* oCFTime);
OSStatus UCConvertCFAbsoluteTimeToUTCDateTime(CFAbsoluteTime iCFTime, UTCDateTime* oUTCDate);

}  // extern "C"
