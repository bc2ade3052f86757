/*
 * Converts between a split count of seconds since 1904 and a double counting from 2001, by joining
 * or splitting the parts and shifting the epoch.
 */
#include "standin/apple/UTCUtils.h"

#include <cmath>

namespace {

// Seconds from 1904-01-01 (the file system's epoch) to 2001-01-01.
constexpr double k1904ToAbsolute = 3061152000.0;

}  // namespace

extern "C" {

OSStatus UCConvertUTCDateTimeToCFAbsoluteTime(const UTCDateTime* iUTCDate, CFAbsoluteTime* oCFTime)
{
    if (iUTCDate == nullptr || oCFTime == nullptr)
        return -50;  // paramErr
    // highSeconds carries the bits above the low 32, so high 1 with low 0 means 4294967296
    // seconds.
    const double seconds =
        static_cast<double>((static_cast<UInt64>(iUTCDate->highSeconds) << 32) | iUTCDate->lowSeconds);
    *oCFTime = seconds - k1904ToAbsolute + static_cast<double>(iUTCDate->fraction) / 65536.0;
    return noErr;
}

OSStatus UCConvertCFAbsoluteTimeToUTCDateTime(CFAbsoluteTime iCFTime, UTCDateTime* oUTCDate)
{
    if (oUTCDate == nullptr)
        return -50;
    const double since1904 = iCFTime + k1904ToAbsolute;
    if (since1904 < 0 || since1904 >= 281474976710656.0)  // 48 bits
        return -50;
    const double whole = std::floor(since1904);
    const UInt64 seconds = static_cast<UInt64>(whole);
    oUTCDate->highSeconds = static_cast<UInt16>(seconds >> 32);
    oUTCDate->lowSeconds = static_cast<UInt32>(seconds & 0xFFFFFFFFu);
    // Since floor leaves a remainder below 1, the product stays under 65536; half a second gives
    // 32768, and anything finer is cut off.
    oUTCDate->fraction = static_cast<UInt16>((since1904 - whole) * 65536.0);
    return noErr;
}

}  // extern "C"
