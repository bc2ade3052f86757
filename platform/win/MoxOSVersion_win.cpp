/*
 * Turns the runtime's operating-system value into a readable version text and copies the runtime's
 * date values into the plug-in's own date type. The version text comes from a small table searched
 * by major and minor number, with the runtime's own description as the fallback. The overload that
 * takes a system value does the work, and the other entry points feed it the running system.
 */
#include "MoxOSVersion_win.h"

#include "MoxOSVersion.h"
#include "StrCat.h"
#include "StringUtils.h"

namespace {

// The names of the NT versions the plug-in knows; a minor of -1 matches any.
struct WindowsName {
    int major;
    int minor;
    const char* name;
};

const WindowsName kWindowsNames[] = {
    {3, -1, "Windows NT 3.51"}, {4, -1, "Windows NT 4.0"}, {5, 0, "Windows 2000"}, {5, 1, "Windows XP"},
    {5, 2, "Windows 2003"},     {6, 0, "Windows Vista"},   {6, 1, "Windows 2008"}, {6, 2, "Windows 7"},
};

const char* windowsName(int major, int minor)
{
    // The rows are tried in order and the first match wins, so a row with minor -1 would hide any
    // later row of the same major. Version 5.1 passes the 5.0 row and gives "Windows XP".
    for (const WindowsName& entry : kWindowsNames)
        if (entry.major == major && (entry.minor == -1 || entry.minor == minor))
            return entry.name;
    return nullptr;
}

}  // namespace

std::string winOSVersion(const clr::OperatingSystem& system)
{
    const char* name = nullptr;
    // The version numbers are looked up only for the NT platform, since another platform's numbers
    // could match a row by chance.
    if (system.Platform() == clr::PlatformID::Win32NT)
        name = windowsName(system.GetVersion().Major, system.GetVersion().Minor);
    // The name is null both for another platform and for an NT version without a row.
    if (name == nullptr)
        return StrCatSeed() + "Other (" + ucstringToUTF8String(system.VersionString().units()) + ")";
    // The space after the bracket is written even when there is no service pack, so the text then
    // ends in a blank.
    return StrCatSeed() + name + " (Build " + stringFromInteger(system.GetVersion().Build) + ") " +
           ucstringToUTF8String(system.ServicePack().units());
}

std::string winOSVersion()
{
    return winOSVersion(clr::OperatingSystem::Current());
}

std::string moxOSVersionText()
{
    return winOSVersion();
}

// Each part is narrowed to 16 bits, which loses nothing, as the largest part is the year and the
// runtime's dates end at 9999. The target is set in a single encodeDateTime call once all the
// parts are filled in.
void setDateTime(MoxDateTime& target, const clr::DateTime& value)
{
    MoxDateTimeComponents components;
    components.year = static_cast<std::uint16_t>(value.Year());
    components.month = static_cast<std::uint16_t>(value.Month());
    components.day = static_cast<std::uint16_t>(value.Day());
    components.hour = static_cast<std::uint16_t>(value.Hour());
    components.minute = static_cast<std::uint16_t>(value.Minute());
    components.second = static_cast<std::uint16_t>(value.Second());
    components.millisecond = static_cast<std::uint16_t>(value.Millisecond());
    target.encodeDateTime(components);
}
