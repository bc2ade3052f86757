/*
 * Finds out which Windows is running and writes it as one line of text. Current() asks ntdll's
 * RtlGetVersion first, falls back on GetVersionExW, and when both fail answers an NT platform with
 * version 0.0.0.0. The result is a plain value holding platform, version and service pack, and
 * VersionString() builds its text from those alone, without asking the system again.
 */
#include "standin/clr/OperatingSystem.h"

#include <windows.h>

#include <string>

namespace clr {

namespace {

using RtlGetVersionProc = LONG(WINAPI*)(OSVERSIONINFOEXW*);

}  // namespace

OperatingSystem OperatingSystem::Current()
{
    OSVERSIONINFOEXW info{};
    // Both calls require the structure's size to be set before they fill it.
    info.dwOSVersionInfoSize = sizeof info;
    bool known = false;
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
        auto proc =
            reinterpret_cast<RtlGetVersionProc>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
        // RtlGetVersion answers a status, where 0 is success; GetVersionExW below answers non-zero
        // for success.
        known = proc != nullptr && proc(&info) == 0;
    }
    if (!known) {
        // Starts from a cleared structure, so that nothing from the failed attempt is left in it.
        info = OSVERSIONINFOEXW{};
        info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        known = GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)) != 0;
#pragma GCC diagnostic pop
    }
    if (!known)
        return OperatingSystem(PlatformID::Win32NT, Version{}, String());
    PlatformID platform = PlatformID::Win32NT;
    if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
        platform = PlatformID::Win32Windows;
    else if (info.dwPlatformId == VER_PLATFORM_WIN32s)
        platform = PlatformID::Win32S;
    Version version{static_cast<int>(info.dwMajorVersion), static_cast<int>(info.dwMinorVersion),
                    static_cast<int>(info.dwBuildNumber), 0};
    return OperatingSystem(platform, version, String(std::wstring(info.szCSDVersion)));
}

String OperatingSystem::VersionString() const
{
    std::wstring text;
    switch (_platform) {
    case PlatformID::Win32NT: text = L"Microsoft Windows NT "; break;
    case PlatformID::Win32Windows: text = L"Microsoft Windows 98 "; break;
    case PlatformID::Win32S: text = L"Microsoft Win32S "; break;
    case PlatformID::WinCE: text = L"Microsoft Windows CE "; break;
    default: text = L"<unknown> "; break;
    }
    // The revision is left out: 6.1.7601.0 is written as "6.1.7601".
    text += std::to_wstring(_version.Major) + L"." + std::to_wstring(_version.Minor) + L"." +
            std::to_wstring(_version.Build);
    // The space is added only together with a service pack, so the text does not end in a blank.
    if (!_servicePack.units().empty())
        text += L" " + _servicePack.units();
    return String(std::move(text));
}

}  // namespace clr
