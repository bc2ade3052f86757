/*
 * Answers which system is running and converts file dates to the program's own date type. The
 * version text comes from decoding a Gestalt response, whereas the two comparisons use Core
 * Foundation's version number, so the two scales must not be mixed. Dates pass from a UTC value
 * through a Core Foundation date to calendar parts, which are then encoded into the target. The
 * functions keep no state between calls and release the Core Foundation objects they create.
 */
#include "MoxOSVersion_mac.h"

#include <cmath>

#include "MoxOSVersion.h"
#include "StrCat.h"
#include "StringUtils.h"
#include "standin/apple/Gestalt.h"

std::string macOSVersion(std::uint16_t* outMajor, std::uint16_t* outMinor, std::uint16_t* outPatch)
{
    // The outputs are zeroed before the query, so a failure cannot leave old numbers in them. Each
    // pointer may be null independently of the others.
    if (outMajor != nullptr)
        *outMajor = 0;
    if (outMinor != nullptr)
        *outMinor = 0;
    if (outPatch != nullptr)
        *outPatch = 0;

    SInt32 response = 0;
    if (Gestalt(gestaltSystemVersion, &response) != noErr)
        return std::string();

    // Binary-coded decimal: the major number's byte (0x10 for 10), then one
    // nibble each for the minor number and the patch level.
    const unsigned majorByte = (static_cast<UInt32>(response) >> 8) & 0xFF;
    // Subtracting 6 turns two decimal digits stored as hex into their value: 0x10 is 16 and gives
    // 10. A response of 0x1068 therefore reads as 10, 6 and 8.
    const std::uint16_t major = static_cast<std::uint16_t>(majorByte <= 15 ? majorByte : majorByte - 6);
    const std::uint16_t minor = static_cast<std::uint16_t>((response >> 4) & 0x0F);
    const std::uint16_t patch = static_cast<std::uint16_t>(response & 0x0F);

    std::string result = StrCatSeed() + (major > 9 ? "Mac OS X " : "Mac OS ") + stringFromInteger(major) + '.' +
                         stringFromInteger(minor) + '.' + stringFromInteger(patch) + " (Intel, " + "64-bit)";
    if (outMajor != nullptr)
        *outMajor = major;
    if (outMinor != nullptr)
        *outMinor = minor;
    if (outPatch != nullptr)
        *outPatch = patch;
    return result;
}

std::string moxOSVersionText()
{
    return macOSVersion();
}

// The argument is a Core Foundation version, not a system version such as 10.6. If the current
// number is 550.43, both 550.43 and 550 match, but 550.4 does not.
bool macOSVersionE(double version)
{
    const double current = kCFCoreFoundationVersionNumber;
    return current == version || std::floor(current) == version;
}

bool macOSVersionLT(double version)
{
    // The fraction counts here: 550.43 is not below 550, but it is below 551.
    return kCFCoreFoundationVersionNumber < version;
}

MoxDateTimeComponents decodeCFDateTime(CFDateRef date)
{
    MoxDateTimeComponents components;
    CFCalendarRef calendar = CFCalendarCopyCurrent();
    if (calendar == nullptr)
        return components;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The letters of the format and the pointers must stay in the same order, since each letter
    // fills the next int. If the call fails, these parts keep their default values.
    if (CFCalendarDecomposeAbsoluteTime(calendar, CFDateGetAbsoluteTime(date), "yMdHms", &year, &month, &day, &hour,
                                        &minute, &second)) {
        components.year = static_cast<std::uint16_t>(year);
        components.month = static_cast<std::uint16_t>(month);
        components.day = static_cast<std::uint16_t>(day);
        components.hour = static_cast<std::uint16_t>(hour);
        components.minute = static_cast<std::uint16_t>(minute);
        components.second = static_cast<std::uint16_t>(second);
    }
    components.millisecond = 0;
    // The Copy call gave ownership of the calendar; the date still belongs to the caller and is
    // not released.
    CFRelease(calendar);
    return components;
}

void setDateTime(MoxDateTime& target, const UTCDateTime& value)
{
    CFAbsoluteTime absolute = 0;
    UCConvertUTCDateTimeToCFAbsoluteTime(&value, &absolute);
    CFDateRef date = CFDateCreate(kCFAllocatorDefault, absolute);
    // Without a date, the target keeps its former value.
    if (date == nullptr)
        return;
    const MoxDateTimeComponents components = decodeCFDateTime(date);
    // The parts are plain numbers, so the date can go before they are encoded.
    CFRelease(date);
    target.encodeDateTime(components);
}
