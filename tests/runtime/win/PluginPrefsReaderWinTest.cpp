// A save in the Windows form while another process reads the preferences
// file: the reader holds it open without letting it be replaced, as the
// file streams open files, and the save waits for it instead of failing.
#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

#include "PluginPrefs.h"
#include "RuntimeCoreSupport.h"

using namespace rtcore;

namespace {

using PluginPrefsReaderWinTest = InstallationFixture;

TEST_F(PluginPrefsReaderWinTest, ASaveWaitsForAReaderOfTheFile)
{
    PluginPrefs prefs;
    EXPECT_TRUE(prefs.setStringPref(uc("A"), uc("old")).empty());
    ASSERT_TRUE(prefs.save());
    const fs::path file = versionFolder() / "Mox Sorvane Prefs";
    HANDLE reader = CreateFileW(file.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // The reader finishes a moment after the save has begun.
    std::thread done([reader] {
        Sleep(100);
        CloseHandle(reader);
    });

    EXPECT_TRUE(prefs.setStringPref(uc("A"), uc("new")).empty());
    ucstring error;
    EXPECT_TRUE(prefs.save(&error)) << utf8(error);
    done.join();
    EXPECT_EQ(bytesOf(file), "\xEF\xBB\xBF"
                             "A=\"new\"");
    EXPECT_EQ(std::distance(fs::directory_iterator(versionFolder()), fs::directory_iterator()), 1);
}

}  // namespace
