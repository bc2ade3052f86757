#include "../DebugLogTestSupport.h"

#include <fstream>

#include "standin/apple/CFBundle.h"
#include "standin/apple/CarbonVolumes.h"

namespace debuglogtest {

void placePluginIn(const std::filesystem::path& folder)
{
    const std::filesystem::path bundle = folder / "Mox_Sorvane.fmplugin";
    // Needed first, since an ofstream creates a file but not its folders.
    std::filesystem::create_directories(bundle / "Contents" / "MacOS");
    std::ofstream(bundle / "Contents" / "MacOS" / "Mox_Sorvane") << "module";
    std::ofstream(bundle / "Contents" / "Info.plist")
        << "<plist><dict><key>CFBundleIdentifier</key><string>net.sorvane.Mox-Sorvane</string></dict></plist>";
    standin::setOwnModulePathForTesting((bundle / "Contents" / "MacOS" / "Mox_Sorvane").string());
}

void removePlugin()
{
    standin::setOwnModulePathForTesting("");
}

std::string lineEnd()
{
    return "\r";
}

void setTemporaryRoot(const std::filesystem::path& folder)
{
    standin::setTemporaryRootForTesting(folder.string());
}

}  // namespace debuglogtest
