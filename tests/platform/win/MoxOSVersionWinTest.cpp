/*
 * Checks how a Windows version is put into words and that a runtime date keeps its parts when it
 * is stored in a MoxDateTime. The version table builds each OperatingSystem by hand and passes it
 * to winOSVersion, so its results do not depend on the machine. The form without an argument
 * describes the running system, and moxOSVersionText has to give the same text.
 */
#include "MoxOSVersion_win.h"

#include <gtest/gtest.h>

#include "MoxOSVersion.h"

namespace {

TEST(WinOSVersion, NamesTheKnownVersions)
{
    using clr::PlatformID;
    // The service pack follows the build after one blank, and that blank stays when there is no
    // pack, so those texts end in a blank. A version without a name of its own, or a platform
    // other than Win32NT, gives "Other" with the system's own description in brackets.
    const struct {
        PlatformID platform;
        int major, minor, build;
        const wchar_t* servicePack;
        const char* text;
    } cases[] = {
        {PlatformID::Win32NT, 3, 51, 1057, L"", "Windows NT 3.51 (Build 1057) "},
        {PlatformID::Win32NT, 4, 0, 1381, L"Service Pack 6", "Windows NT 4.0 (Build 1381) Service Pack 6"},
        {PlatformID::Win32NT, 5, 0, 2195, L"", "Windows 2000 (Build 2195) "},
        {PlatformID::Win32NT, 5, 1, 2600, L"Service Pack 3", "Windows XP (Build 2600) Service Pack 3"},
        {PlatformID::Win32NT, 5, 2, 3790, L"", "Windows 2003 (Build 3790) "},
        {PlatformID::Win32NT, 6, 0, 6002, L"", "Windows Vista (Build 6002) "},
        {PlatformID::Win32NT, 6, 1, 7601, L"Service Pack 1", "Windows 2008 (Build 7601) Service Pack 1"},
        {PlatformID::Win32NT, 6, 2, 9200, L"", "Windows 7 (Build 9200) "},
        {PlatformID::Win32NT, 10, 0, 19045, L"", "Other (Microsoft Windows NT 10.0.19045)"},
        {PlatformID::Win32NT, 6, 3, 9600, L"", "Other (Microsoft Windows NT 6.3.9600)"},
        {PlatformID::Win32Windows, 4, 10, 2222, L"", "Other (Microsoft Windows 98 4.10.2222)"},
    };
    for (const auto& c : cases) {
        const clr::OperatingSystem system(c.platform, clr::Version{c.major, c.minor, c.build, 0},
                                          clr::String(std::wstring(c.servicePack)));
        EXPECT_EQ(winOSVersion(system), c.text);
    }
}

TEST(WinOSVersion, TheRunningSystemHasADescription)
{
    const std::string text = winOSVersion();
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(moxOSVersionText(), text);
}

TEST(WinFileDate, RuntimeDateTimeKeepsItsMilliseconds)
{
    // The second row would become 1 March if its 999 milliseconds were rounded up to a full
    // second.
    const struct {
        clr::DateTime value;
        MoxDateTimeComponents expected;
    } cases[] = {
        {clr::DateTime(2013, 4, 5, 13, 0, 0, 750), {2013, 4, 5, 13, 0, 0, 750}},
        {clr::DateTime(2024, 2, 29, 23, 59, 59, 999), {2024, 2, 29, 23, 59, 59, 999}},
        {clr::DateTime(1999, 12, 31, 0, 0, 0, 0), {1999, 12, 31, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        MoxDateTime date;
        setDateTime(date, c.value);
        EXPECT_EQ(date.decodeDateTime(), c.expected) << c.value.Year();
    }
}

}  // namespace
