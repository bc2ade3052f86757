// The managed runtime's description of the operating system (what
// Environment.OSVersion answers), as the Windows form uses it, over Win32.
#pragma once

#include "standin/clr/ClrString.h"

namespace clr {

enum class PlatformID { Win32S = 0, Win32Windows = 1, Win32NT = 2, WinCE = 3, Unix = 4 };

struct Version {
    int Major = 0;
    int Minor = 0;
    int Build = 0;
    int Revision = 0;
};

class OperatingSystem {
public:
    OperatingSystem() = default;
    OperatingSystem(PlatformID platform, Version version, String servicePack)
        : _platform(platform), _version(version), _servicePack(std::move(servicePack))
    {
    }

    // The running system, asked of the kernel (not of the compatibility layer,
    // which would report an older version to an undeclared program).
    static OperatingSystem Current();

    PlatformID Platform() const { return _platform; }
    const Version& GetVersion() const { return _version; }
    // "Service Pack 1"; empty when there is none.
    const String& ServicePack() const { return _servicePack; }
    // "Microsoft Windows NT 6.1.7601 Service Pack 1", as the runtime writes it.
    String VersionString() const;

private:
    PlatformID _platform = PlatformID::Win32NT;
    Version _version;
    String _servicePack;
};

}  // namespace clr
