// The plug-in and the preferences folder of the host-call failure tests.
// ctest runs them in several processes at once, each from a server-like
// layout of its own with its own copy of the plug-in, so that none empties or
// writes another's preferences or debug logs; run by hand, the build's own.
#pragma once

#include "HostTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace hosttest {

inline std::string fromEnvironment(const char* name, const char* otherwise)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::string(value) : std::string(otherwise);
}

inline std::string sweepPlugin()
{
    return fromEnvironment("MOX_SWEEP_PLUGIN", MOX_PLUGIN);
}

inline std::string sweepPrefsDir()
{
    return fromEnvironment("MOX_SWEEP_PREFS_DIR", MOX_TEST_PREFS_DIR);
}

// A host with the plug-in loaded from that layout, its preferences folder
// emptied first, and the init message answered for interface 56.
class SweepFixture : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(sweepPrefsDir()), ec);
        std::string error;
        ASSERT_TRUE(host().loadPlugin(sweepPlugin(), error)) << error;
        ASSERT_EQ(host().sendInit(), 56);
    }
};

}  // namespace hosttest
