// Shared set-up of the runtime-core tests: a fresh folder standing for the
// host's installation (the preferences folder is found from it), the
// preferences' clock pinned, debug lines captured instead of written, and
// helpers between native paths, file references and bytes.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "PluginPrefs.h"
#include "platform/MoxDebug.h"
#include "text/ucstring.h"
#include "runtime/PluginSeams.h"

namespace rtcore {

namespace fs = std::filesystem;

inline std::string utf8(const ucstring& s)
{
    return ucstringToUTF8String(s);
}

inline ucstring uc(const char* s)
{
    return ucstringFromUTF8CStr(s);
}

inline ucstring nativeText(const fs::path& path)
{
    const std::u8string u8 = path.lexically_normal().make_preferred().u8string();
    return ucstringFromUTF8String(std::string(u8.begin(), u8.end()), false);
}

inline MoxFileRef refOf(const fs::path& path)
{
    MoxFileRef ref;
    EXPECT_TRUE(ref.parsePath(nativeText(path))) << utf8(ref.errorString());
    return ref;
}

inline fs::path pathOf(const MoxFileRef& ref)
{
    const std::string text = utf8(ref.pathAsString(
        fs::path::preferred_separator == '\\' ? MoxFileRefPathStyleWindows : MoxFileRefPathStylePOSIX, true));
    return fs::path(std::u8string(text.begin(), text.end()));
}

inline std::string bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// One case of pluginPrefsDropHostLevels: the host application's item list
// and the installation folder's items left after the drop.
struct DropLevelsCase {
    std::vector<const char*> items;
    std::vector<const char*> expected;
};

inline void expectDroppedLevels(const std::vector<DropLevelsCase>& cases)
{
    auto listOf = [](const std::vector<const char*>& names) {
        ucstringlist list;
        for (const char* name : names)
            list.push_back(uc(name));
        return list;
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ucstringlist items = listOf(cases[i].items);
        pluginPrefsDropHostLevels(&items);
        EXPECT_EQ(items, listOf(cases[i].expected)) << "case " << i;
    }
}

// The line end the preferences file uses in this form.
inline std::string prefsLineEnd()
{
    return pluginPrefsLineEnding() == StringLineEndingTypeCRLF ? "\r\n" : "\r";
}

// Captured debug lines (messages only).
inline std::mutex& logMutex()
{
    static std::mutex m;
    return m;
}
inline std::vector<std::string>& logLines()
{
    static std::vector<std::string> lines;
    return lines;
}
inline void captureLine(const std::string&, unsigned int, const std::string& message, std::int8_t)
{
    std::lock_guard<std::mutex> guard(logMutex());
    logLines().push_back(message);
}
inline bool logged(const std::string& message)
{
    std::lock_guard<std::mutex> guard(logMutex());
    for (const std::string& line : logLines())
        if (line == message)
            return true;
    return false;
}

// A fresh installation folder "inst" with the host application three levels
// below it, "inst/a/b/c" (the macOS form drops three items; the Windows form
// drops two, giving "inst/a"). The clock stands at `now` until moved.
class InstallationFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        root = fs::temp_directory_path() / ("moxrtcore-" + std::to_string(random()) + std::to_string(random()));
        app = root / "inst" / "a" / "b" / "c";
        fs::create_directories(app);
        setPluginPrefsAppLocation([this](MoxFileRef* out) {
            if (!appFound)
                return false;
            *out = refOf(app);
            return out->defined();
        });
        now.setToCurrent();
        setPluginPrefsClock([this] { return now; });
        {
            std::lock_guard<std::mutex> guard(logMutex());
            logLines().clear();
        }
        previousWriter = setDebugLineWriter(&captureLine);
        storeDebugMode(DebugModeTypeOff);
        storeExtraDebugInfo(false);
        storeUseSystemLog(false);
    }
    void TearDown() override
    {
        storeDebugMode(DebugModeTypeOff);
        storeExtraDebugInfo(false);
        storeUseSystemLog(false);
        setDebugLineWriter(previousWriter);
        setPluginPrefsClock(nullptr);
        setPluginPrefsAppLocation(nullptr);
        setPluginPrefsFileCallWatcher(nullptr);
        std::error_code ec;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }

    // Where the preferences of a PluginPrefs end up: "<install>/Data/Preferences/Mox".
    fs::path moxFolder()
    {
        MoxFileRef install;
        install = refOf(app);
        ucstringlist items = install.pathList();
        pluginPrefsDropHostLevels(&items);
        install.mutablePathList() = items;
        return pathOf(install) / "Data" / "Preferences" / "Mox";
    }
    fs::path versionFolder() { return moxFolder() / "Mox Sorvane" / "2.1"; }

    void advance(std::uint32_t seconds) { now.setSeconds(now.seconds() + seconds); }

    fs::path root;
    fs::path app;
    bool appFound = true;
    MoxDateTime now;
    DebugLineWriter previousWriter = nullptr;
};

}  // namespace rtcore
