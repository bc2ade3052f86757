/*
 * Gives each debug-log test a folder tree and application name of its own and points the log at
 * them. SetUp arranges the plug-in, the fallback places and the host values first and switches the
 * log on last, since that already writes lines; TearDown switches it off before taking them away.
 * A test then runs its work on a new thread, and linesWrittenBy finds the file that thread started
 * by comparing the folder before and after. The other helpers cut such a file into lines and
 * columns.
 */
#pragma once
// The debug-log tests' fixture: a fresh folder with a plug-in in it, the
// host's constants and call structure, and reading back the lines a piece of
// work writes on a thread of its own.

#include "DebugLogTestSupport.h"
#include "MoxConfig.h"
#include "MoxDebug.h"
#include "MoxDebugLog.h"
#include "MoxFileRef.h"

#include "Host.h"
#include "HostConstants.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include "platform/MoxSeams.h"

namespace debuglogtest {

namespace fs = std::filesystem;

inline ucstring U(const std::string& s)
{
    return ucstringFromUTF8String(s);
}

inline std::string utf8(const ucstring& s)
{
    return ucstringToUTF8String(s);
}

// Goes through char8_t so that the bytes are read as UTF-8; a path made from a plain string would
// use the system's code page on Windows.
inline fs::path pathOf(const ucstring& native)
{
    const std::string text = utf8(native);
    return fs::path(std::u8string(text.begin(), text.end()));
}

// Keeps empty pieces, so n separators give n + 1 parts: "a\t\tb" gives "a", "" and "b". The
// separator must not be empty, or the search would never advance.
inline std::vector<std::string> split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> out;
    std::string::size_type from = 0;
    for (;;) {
        const std::string::size_type at = text.find(separator, from);
        if (at == std::string::npos) {
            out.push_back(text.substr(from));
            return out;
        }
        out.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
}

// The code currentEnv answers with: 0 for success, anything else for no environment. It is atomic
// because the logging threads read it.
inline std::atomic<int> gCurrentEnvAnswer{0};
inline fmx::errcode currentEnv(fmx::ExprEnv*)
{
    return static_cast<fmx::errcode>(gCurrentEnvAnswer.load());
}

// Runs the work on a thread of its own, which therefore starts a log file of
// its own.
inline void onNewThread(const std::function<void()>& work)
{
    std::thread thread(work);
    // Joining here lets the work capture the caller's locals by reference, and means that the
    // thread's own clean-up has run when this returns.
    thread.join();
}

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        // The tag is in the application name too, so a log folder that ends up outside root still
        // belongs to this test alone.
        const std::string tag = std::to_string(random());
        root = fs::temp_directory_path() / ("moxlog-" + tag);
        fs::create_directories(root / "plugins");
        fs::create_directories(root / "tmp");
        fs::create_directories(root / "volume");
        appName = "MoxLogTest-" + tag;
        debuglogtest::placePluginIn(root / "plugins");
        debuglogtest::setTemporaryRoot(root / "tmp");
        // The fallback at the top of the start-up volume stays in the test's
        // own folder too.
        setDebugLogVolumeTopForTesting(U(volumeTop().string()));
        setFMHostConstants(56, 3, U("Server 19.6.3"));
        // Without a call structure there is no session to ask for, and the session column reads
        // "Undefined". Tests that want one point this at call.
        gFMX_ExternCallPtr = nullptr;
        call = FMX_ExternCallStruct{};
        call.cCurrentEnv = &currentEnv;
        gCurrentEnvAnswer = 0;
        storeExtraDebugInfo(false);
        storeUseSystemLog(false);
        // Has to come last: it writes the opening lines at once, using the folders and host values
        // set above.
        setDebugMode(DebugModeTypeOn, U(appName), U("2.1.0"), U("5.4.4.1"));
    }
    void TearDown() override
    {
        setDebugMode(DebugModeTypeOff, ucstring(), ucstring(), ucstring());
        storeExtraDebugInfo(false);
        gFMX_ExternCallPtr = nullptr;
        setFMHostConstants(0, 0, ucstring());
        debuglogtest::removePlugin();
        debuglogtest::setTemporaryRoot(fs::path());
        setDebugLogVolumeTopForTesting(ucstring());
        // Failures a test injected but did not use up must not reach the next test.
        moxhost::Host::instance().clearFailures();
        // Removal errors are collected and ignored, so a file still in use does not fail the test.
        std::error_code ec;
        for (const fs::path& extra : extraFolders)
            fs::remove_all(extra, ec);
        fs::remove_all(root, ec);
    }

    fs::path besidePlugin() const { return root / "plugins" / (appName + " Debug Logs"); }
    fs::path volumeTop() const { return root / "volume"; }

    std::set<std::string> filesIn(const fs::path& folder) const
    {
        std::set<std::string> names;
        // With an error code the iterator of a missing folder is simply at its end, and the answer
        // is an empty set.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            names.insert(entry.path().filename().string());
        return names;
    }

    // The work's lines, read back from the one file its thread started.
    std::vector<std::string> linesWrittenBy(const std::function<void()>& work, const fs::path& folder,
                                            std::string* outFileName = nullptr)
    {
        const std::set<std::string> before = filesIn(folder);
        onNewThread(work);
        std::vector<std::string> started;
        for (const std::string& name : filesIn(folder))
            if (!before.count(name))
                started.push_back(name);
        // Anything but one new file is recorded as a failure and gives no lines, so callers check
        // the number of lines before they index.
        if (started.size() != 1) {
            ADD_FAILURE() << started.size() << " new files in " << folder;
            return {};
        }
        if (outFileName)
            *outFileName = started[0];
        return linesOf(folder / started[0]);
    }

    static std::vector<std::string> linesOf(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string end = debuglogtest::lineEnd();
        EXPECT_GE(text.size(), end.size());
        // The min keeps the start of the substring from wrapping round when the file is shorter
        // than one line end.
        EXPECT_EQ(text.substr(text.size() - std::min(text.size(), end.size())), end) << "every line ends";
        std::vector<std::string> lines = split(text, end);
        // Text that ends with a separator splits into one empty piece too many: two lines give
        // three pieces.
        lines.pop_back();  // after the last line end
        return lines;
    }

    // The message is the last column; the log replaces tabs inside a message, so none can cut it
    // short.
    static std::string messageOf(const std::string& line) { return split(line, "\t").back(); }

    // The messages of every file in the folder, header lines left out.
    std::vector<std::string> messagesIn(const fs::path& folder) const
    {
        std::vector<std::string> out;
        for (const std::string& name : filesIn(folder)) {
            const auto lines = linesOf(folder / name);
            for (std::size_t i = 1; i < lines.size(); ++i)
                out.push_back(messageOf(lines[i]));
        }
        return out;
    }

    fs::path root;
    std::string appName;
    // Folders a test caused outside root; TearDown removes them as well.
    std::vector<fs::path> extraFolders;
    FMX_ExternCallStruct call{};
};

}  // namespace debuglogtest
