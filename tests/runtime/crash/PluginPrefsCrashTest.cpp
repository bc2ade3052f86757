// Preferences that survive a kill: a helper process saves round after round
// and is ended at once (SIGKILL, TerminateProcess) at random moments, while a
// second helper process loads the same file again and again and this test
// reads it.
// After every kill the file reads whole and holds one round, the one before
// the kill or a later one; no save fails because another process was loading
// (a load never takes away a save under way), and no load ever meets a torn
// file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "PrefsRounds.h"
#include "RuntimeCoreSupport.h"
#include "text/StringList.h"
#include "runtime/PluginSeams.h"

using namespace rtcore;

namespace {

class PluginPrefsCrashTest : public InstallationFixture {
protected:
    void SetUp() override
    {
        InstallationFixture::SetUp();
        // The helpers run on the real clock; so does this test's loading.
        setPluginPrefsClock(nullptr);
        failureFile = root / "failures.txt";
        stopFile = root / "stop";
    }
    void TearDown() override
    {
        // A test that stopped early leaves no helper running.
        killHelperProcess(&saver);
        killHelperProcess(&loader);
        InstallationFixture::TearDown();
    }

    static std::string text(const fs::path& path)
    {
        const std::u8string u8 = path.u8string();
        return std::string(u8.begin(), u8.end());
    }

    // The round the file holds, read as a load reads it (its bytes decoded,
    // split at every line end, then parsed); -1 when the file does not read
    // whole or is torn, 0 when it holds no round yet. Plain file reading, so
    // that polling costs little next to a save.
    long roundInFile()
    {
        const fs::path file = versionFolder() / "Mox Sorvane Prefs";
        if (!fs::exists(file))
            return 0;
        std::string bytes = bytesOf(file);
        if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
            bytes.erase(0, 3);
        ucstringlist lines;
        stringlistAppendLines(&lines, ucstringFromUTF8String(bytes));
        MoxVariableArray prefs;
        const ucstring parseError = prefs.parseVariables(lines, true, false, true);
        if (!parseError.empty()) {
            ADD_FAILURE() << utf8(parseError);
            return -1;
        }
        return prefsrounds::roundOf(prefs);
    }

    fs::path failureFile;
    fs::path stopFile;
    ChildProcess loader;
    ChildProcess saver;
};

TEST_F(PluginPrefsCrashTest, AKilledSaveLeavesTheOldOrTheNewRoundWhole)
{
    ASSERT_TRUE(startHelperProcess("prefs_save_loop", {"load", text(app), text(failureFile), text(stopFile)}, &loader));

    std::mt19937 random(std::random_device{}());
    long seen = 0;
    // Eight kills at least; more while the helpers start quickly (a Windows
    // process under Wine takes far longer to start than a native one).
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 40 && (round < 8 || std::chrono::steady_clock::now() - start < std::chrono::seconds(2));
         ++round) {
        ASSERT_TRUE(startHelperProcess("prefs_save_loop", {"save", text(app), text(failureFile)}, &saver));
        // Reads the file as a third process would, until the saver has saved once.
        long now = seen;
        for (int poll = 0; poll < 20000 && now <= seen && !fs::exists(failureFile); ++poll) {
            now = roundInFile();
            ASSERT_GE(now, 0) << "a read met a torn file in round " << round;
            if (now <= seen)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GT(now, seen) << "the saver made no save in round " << round << ": " << bytesOf(failureFile);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
        killHelperProcess(&saver);

        const long after = roundInFile();
        ASSERT_GE(after, now) << "round " << round;
        seen = after;
        ASSERT_FALSE(fs::exists(failureFile)) << bytesOf(failureFile);
    }

    writeBytes(stopFile, "");
    EXPECT_EQ(waitHelperProcess(&loader), 0) << bytesOf(failureFile);
    EXPECT_FALSE(fs::exists(failureFile)) << bytesOf(failureFile);
    // Only the file and the saves that were under way at a kill are left.
    for (const fs::directory_entry& entry : fs::directory_iterator(versionFolder())) {
        const std::string name = text(entry.path().filename());
        EXPECT_TRUE(name == "Mox Sorvane Prefs" || (name.rfind("Mox Sorvane Prefs.", 0) == 0 && name.size() > 22 &&
                                                    name.compare(name.size() - 4, 4, ".tmp") == 0))
            << name;
    }
}

}  // namespace
