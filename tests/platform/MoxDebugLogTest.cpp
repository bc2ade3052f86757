// The debug log's files read back: their names, header and columns, the
// message cleaning and indentation, the folder and its fallbacks, and the
// mended thread, exception and lock behaviour.
#include "DebugLogTestFixture.h"
#include "MoxConfig.h"
#include "MoxDebug.h"
#include "MoxDebugLog.h"
#include "MoxFileRef.h"
#include "MoxOSVersion.h"

#include "Host.h"
#include "HostConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace debuglogtest;

// The session column is there from interface version 56 on; below that the log writes the
// five-column header.
const char kSixColumns[] = "ThreadID\tFMSessionID\tTimestamp\tFile\tLineNumber\tMessage";
const char kFiveColumns[] = "ThreadID\tTimestamp\tFile\tLineNumber\tMessage";

TEST_F(DebugLogTest, EachThreadWritesItsOwnFileWithHeaderAndColumns)
{
    std::string fileName;
    // The source path has folders and the message holds a tab, a line feed and a carriage return,
    // so the last columns show how each is treated.
    const auto lines =
        linesWrittenBy([] { debugOutput("_Common/FileAndStream/Some_Source.cpp", 42, std::string("a\tb\nc\rd"), 0); },
                       besidePlugin(), &fileName);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], kSixColumns);

    std::smatch name;
    // The file name is date, time and a number; the group captures the number for the comparison
    // with the first column.
    ASSERT_TRUE(std::regex_match(fileName, name, std::regex(R"(\d{4}_\d{2}_\d{2}-\d{2}_\d{2}_\d{2}-(\d+)\.txt)")))
        << fileName;
    const auto columns = split(lines[1], "\t");
    ASSERT_EQ(columns.size(), 6u) << lines[1];
    EXPECT_EQ(columns[0], name[1].str());
    EXPECT_NE(columns[0], "0");
    // SetUp leaves the host's call structure null, so no session can be asked for.
    EXPECT_EQ(columns[1], "Undefined");
    EXPECT_TRUE(std::regex_match(columns[2], std::regex(R"(\d{2}/\d{2}/\d{4} \d{2}:\d{2}:\d{2})"))) << columns[2];
    EXPECT_EQ(columns[3], "Some_Source.cpp");
    EXPECT_EQ(columns[4], "42");
    // Tab becomes a backtick, line feed a space and carriage return a tilde. None of them can then
    // start a new column or line.
    EXPECT_EQ(columns[5], "a`b c~d");

    // Both folders are parsed and compared as lists of items instead of as raw path texts.
    MoxFileRef expected, reported;
    ASSERT_TRUE(expected.parsePath(U(besidePlugin().string())));
    ASSERT_TRUE(reported.parsePath(debugLogFolderName()));
    EXPECT_EQ(reported.pathList(), expected.pathList());
}

TEST_F(DebugLogTest, ColumnsFollowTheHostsInterfaceVersionAndSettings)
{
    // Version 55 has no session column. Version 56 shows 0 when the environment call succeeds and
    // "Undefined" when it answers 3. Extra debug info adds three digits of milliseconds to the
    // time.
    struct Case {
        const char* name;
        short apiVersion;
        bool callStruct;
        int currentEnvAnswer;
        bool extra;
        const char* header;
        const char* session;  // null: no session column
        const char* timestamp;
    } cases[] = {
        {"v55", 55, true, 0, false, kFiveColumns, nullptr, R"(\d{2}/\d{2}/\d{4} \d{2}:\d{2}:\d{2})"},
        {"v56Session", 56, true, 0, false, kSixColumns, "0", R"(\d{2}/\d{2}/\d{4} \d{2}:\d{2}:\d{2})"},
        {"v56NoEnv", 56, true, 3, false, kSixColumns, "Undefined", R"(\d{2}/\d{2}/\d{4} \d{2}:\d{2}:\d{2})"},
        {"extraInfo", 55, false, 0, true, kFiveColumns, nullptr, R"(\d{2}/\d{2}/\d{4} \d{2}:\d{2}:\d{2}\.\d{3})"},
    };
    // The settings are in place before the thread starts: each case gets a new file, whose header
    // is written under that case's values.
    for (const Case& c : cases) {
        setFMHostConstants(c.apiVersion, 3, U("Server"));
        gFMX_ExternCallPtr = c.callStruct ? &call : nullptr;
        gCurrentEnvAnswer = c.currentEnvAnswer;
        storeExtraDebugInfo(c.extra);
        const auto lines = linesWrittenBy([] { debugOutput("f.cpp", 7, std::string("m"), 0); }, besidePlugin());
        ASSERT_EQ(lines.size(), 2u) << c.name;
        EXPECT_EQ(lines[0], c.header) << c.name;
        const auto columns = split(lines[1], "\t");
        // Also guards the index below: the timestamp is column 2 with a session column and column
        // 1 without.
        ASSERT_EQ(columns.size(), c.session ? 6u : 5u) << c.name;
        if (c.session)
            EXPECT_EQ(columns[1], c.session) << c.name;
        EXPECT_TRUE(std::regex_match(columns[c.session ? 2 : 1], std::regex(c.timestamp))) << c.name;
    }
}

TEST_F(DebugLogTest, ScopesAndMarkersIndentByNestingDepth)
{
    const auto lines = linesWrittenBy(
        [] {
            // A step down at level 0 stays at 0; the line after it is not indented.
            debugOutput("f.cpp", 1, std::string("exit at zero"), -1);
            {
                // Entering writes its line at the current level and then goes one deeper; leaving
                // goes back first. A's two lines therefore stand at level 0, B's at 1 and the
                // message inside B at 2. For scopes the indentation comes after the name.
                FunctionDebug a("f.cpp", 2, "A");
                {
                    FunctionDebug b("f.cpp", 3, "B");
                    b.output(4, std::string("msg"));
                }
            }
            debugOutput("f.cpp", 5, std::string("one"), 1);
            // A step of 5 raises the level by one only: "one" is at level 1, "two" at 2, and
            // "direct" stays at 2.
            debugOutput("f.cpp", 6, std::string("two"), 5);
            debugOutput("f.cpp", 7, std::string("direct"), 0);
            // With markers in the text the indentation goes where they stand and not in front: at
            // level 2 each marker becomes two spaces.
            debugOutput("f.cpp", 8, std::string("x<<INDENT>>y<<INDENT>>z"), 0);
            for (int i = 0; i < 58; ++i)
                debugOutput("f.cpp", 9, std::string("deeper"), 1);
            debugOutput("f.cpp", 10, std::string("deep"), 0);
        },
        besidePlugin());
    // The header, the line at zero, five lines from the scopes, four single lines, 58 deeper ones
    // and the last: 70 in all.
    ASSERT_EQ(lines.size(), 1u + 1 + 5 + 4 + 58 + 1);
    const std::vector<std::string> expected = {
        "exit at zero", "A: ==>>", "B:  ==>>", "B:   msg", "B:  <<==",
        "A: <<==",      " one",    "  two",    "  direct", "x  y  z",
    };
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(messageOf(lines[1 + i]), expected[i]) << i;
    // The level has reached 2 + 58 = 60, but the indentation stops at 50 spaces.
    EXPECT_EQ(messageOf(lines.back()), std::string(50, ' ') + "deep");
}

TEST_F(DebugLogTest, DeletedFileIsStartedAgainWithItsHeader)
{
    const fs::path folder = besidePlugin();
    std::vector<std::string> after;
    // Both lines come from one thread, because another thread would start a new file in any case.
    onNewThread([&] {
        debugOutput("f.cpp", 1, std::string("first"), 0);
        // This also removes the file the set-up wrote on the main thread, so exactly one file can
        // be there afterwards.
        for (const std::string& name : filesIn(folder))
            fs::remove(folder / name);
        debugOutput("f.cpp", 2, std::string("second"), 0);
        const std::set<std::string> names = filesIn(folder);
        // A failed ASSERT leaves only the lambda; after then stays empty and the size check
        // outside stops the test.
        ASSERT_EQ(names.size(), 1u);
        after = linesOf(folder / *names.begin());
    });
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], kSixColumns);
    EXPECT_EQ(messageOf(after[1]), "second");
}

TEST_F(DebugLogTest, LinesOfTheLogsOwnFileWorkAreDropped)
{
    // While a line is written the file operations log too; those lines are
    // dropped and the thread's next line is written as usual.
    const auto lines = linesWrittenBy(
        [] {
            debugOutput("f.cpp", 1, std::string("one"), 0);
            debugOutput("f.cpp", 2, std::string("two"), 0);
        },
        besidePlugin());
    // The column header and the two messages, with nothing from the file operations in between.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(messageOf(lines[1]), "one");
    EXPECT_EQ(messageOf(lines[2]), "two");
}

TEST_F(DebugLogTest, HeaderLinesAndSettingLinesComeFromTheLogItself)
{
    const std::string app = appName;
    const auto lines = linesWrittenBy(
        [app] {
            // Switched on again here so that the opening lines go to this thread's file, where
            // they can be read apart from those of SetUp.
            setDebugMode(DebugModeTypeOn, U(app), U("2.1.0"), U("5.4.4.1"));
            setExtraDebugInfo(true);
            setExtraDebugInfo(false);
        },
        besidePlugin());
    // One line of column names, eight opening lines and one for each change of the extra-info
    // setting.
    ASSERT_EQ(lines.size(), 11u);
    const std::vector<std::string> expected = {
        app + " v.2.1.0",
        "Mox Core v.5.4.4.1",
        "",
        moxOSVersionText(),
        "FileMaker API Version: 56",
        "FileMaker Product: 3",
        "FileMaker Version Str: Server 19.6.3",
        "Architecture: 64-bit",
        "Extra Debug Info enabled.",
        "Extra Debug Info disabled.",
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto columns = split(lines[1 + i], "\t");
        ASSERT_EQ(columns.size(), 6u);
        // Lines the log writes about itself carry this fixed source name and line number 0.
        EXPECT_EQ(columns[3], "Mox_Debug");
        EXPECT_EQ(columns[4], "0");
        // The third line holds a date and time that differ from run to run, so its form is checked
        // and its entry in the list is not used.
        if (i == 2)
            EXPECT_TRUE(
                std::regex_match(columns[5], std::regex(R"(File DateTime Stamp: \d{2}/\d{2}/\d{4} \d{2}:\d{2}:\d{2})")))
                << columns[5];
        else
            EXPECT_EQ(columns[5], expected[i]);
    }
}

TEST_F(DebugLogTest, NothingIsWrittenWhileDebugModeIsOff)
{
    setDebugMode(DebugModeTypeOff, ucstring(), ucstring(), ucstring());
    // Taken after switching off, so that only the new thread's calls could change the list.
    const std::set<std::string> before = filesIn(besidePlugin());
    onNewThread([] {
        debugOutput("f.cpp", 1, std::string("quiet"), 0);
        logCallStack();
    });
    EXPECT_EQ(filesIn(besidePlugin()), before);
}

TEST_F(DebugLogTest, FolderFallsBackToTheStartupVolumeThenTheTemporaryItems)
{
    // A file where the folder next to the plug-in would go (the set-up's
    // header lines made the folder there).
    fs::remove_all(besidePlugin());
    // A plain file of that name keeps the folder from being made, which forces the log to the next
    // place.
    std::ofstream(besidePlugin()) << "in the way";
    // The top of the start-up volume is the fixture's own folder.
    const fs::path rootFolder = volumeTop() / (appName + " Debug Logs");
    MoxFileRef atRoot;
    ASSERT_TRUE(atRoot.parsePath(U(rootFolder.string())));
    // A new thread has no file yet, so the log has to choose a folder again.
    onNewThread([] { debugOutput("f.cpp", 1, std::string("at root"), 0); });
    MoxFileRef reported;
    ASSERT_TRUE(reported.parsePath(debugLogFolderName())) << utf8(debugLogFolderName());
    ASSERT_EQ(reported.pathList(), atRoot.pathList()) << utf8(debugLogFolderName());
    const auto atRootMessages = messagesIn(rootFolder);
    // The message is searched for, as the test does not fix what else the folder holds.
    EXPECT_NE(std::find(atRootMessages.begin(), atRootMessages.end(), "at root"), atRootMessages.end());

    // Now that one is in the way too: the temporary items.
    fs::remove_all(rootFolder);
    std::ofstream(rootFolder) << "in the way";
    onNewThread([] { debugOutput("f.cpp", 2, std::string("in temporary items"), 0); });
    MoxFileRef temporary;
    // The expected place is asked from the system folder lookup because it differs between the
    // platforms.
    ASSERT_TRUE(temporary.setToSystemFolder(MoxFileRefSystemFolderTemporary));
    temporary.addItem(U(appName + " Debug Logs"));
    ASSERT_TRUE(reported.parsePath(debugLogFolderName()));
    EXPECT_EQ(reported.pathList(), temporary.pathList()) << utf8(debugLogFolderName());
    // On Windows this folder lies in the system's temporary path, outside root, and would
    // otherwise stay behind.
    extraFolders.push_back(pathOf(debugLogFolderName()));
    const auto temporaryMessages = messagesIn(pathOf(debugLogFolderName()));
    EXPECT_NE(std::find(temporaryMessages.begin(), temporaryMessages.end(), "in temporary items"),
              temporaryMessages.end());
}

TEST_F(DebugLogTest, AnEndedThreadsEntryIsFreedForTheNextThread)
{
    // The pointer stays good after the thread has ended: entries are cleared and kept for reuse,
    // not deleted.
    DebugVariables* ended = nullptr;
    std::string endedFile;
    onNewThread([&] {
        // The step of 1 is never taken back, so the entry ends at level 1 and the reset can be
        // seen.
        debugOutput("f.cpp", 1, std::string("opened, never closed"), 1);
        ASSERT_TRUE(debugVariablesForThread(&ended));
        EXPECT_EQ(ended->indentLevel, 1);
        endedFile = utf8(ended->fileName);
    });
    ASSERT_FALSE(endedFile.empty());
    ASSERT_NE(ended, nullptr);
    // Identity 0 marks an entry as free; name and level are cleared along with it, so the next
    // thread inherits neither.
    EXPECT_EQ(ended->threadIdentity.load(), 0u);
    EXPECT_TRUE(ended->fileName.empty());
    EXPECT_EQ(ended->indentLevel, 0);

    // A new thread (the system may give it the same identity at once) starts
    // at level 0 in a file of its own.
    const auto lines = linesWrittenBy([] { debugOutput("f.cpp", 2, std::string("plain"), 0); }, besidePlugin());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(messageOf(lines[1]), "plain");
    // The first thread's file must still have its header and one line, showing that the second
    // thread did not write to it. The leading space in the message comes from level 1.
    const auto endedLines = linesOf(besidePlugin() / endedFile);
    ASSERT_EQ(endedLines.size(), 2u);
    EXPECT_EQ(messageOf(endedLines[1]), " opened, never closed");
}

TEST_F(DebugLogTest, OnceTheListIsEmptiedAnEndingThreadNoLongerCallsIntoTheLog)
{
    // At shutdown the hook goes with the list: a host thread ending after the
    // plug-in is unloaded must not run the log's code.
    DebugVariables* entry = nullptr;
    std::mutex m;
    std::condition_variable cv;
    // Both flags are read and changed under the mutex. The waits test them as conditions, so a
    // notification sent before the other side waits is not lost.
    bool logged = false, emptied = false;
    std::thread worker([&] {
        debugOutput("f.cpp", 1, std::string("before shutdown"), 0);
        EXPECT_TRUE(debugVariablesForThread(&entry));
        std::unique_lock<std::mutex> lock(m);
        logged = true;
        cv.notify_all();
        // Keeps the thread alive until the list has been emptied, so that its end comes after the
        // hook is gone.
        cv.wait(lock, [&] { return emptied; });
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return logged; });
    }
    // Called from the main thread while the worker still has an entry in use.
    cleanupDebugVarsCache();
    {
        std::lock_guard<std::mutex> lock(m);
        emptied = true;
    }
    cv.notify_all();
    worker.join();
    ASSERT_NE(entry, nullptr);
    // The hook would have set the identity to 0; a value still standing proves that it did not
    // run. The text is shown only if the check fails.
    EXPECT_NE(entry->threadIdentity.load(), 0u) << "the ended thread's hook ran";
    // Emptying the list hands this entry over to the test, which has to delete it.
    delete entry;  // no longer in the list; its thread has ended

    // Logging goes on, and the hook is made again for the threads that log.
    DebugVariables* next = nullptr;
    const auto lines = linesWrittenBy(
        [&] {
            debugOutput("f.cpp", 2, std::string("after"), 0);
            EXPECT_TRUE(debugVariablesForThread(&next));
        },
        besidePlugin());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(messageOf(lines[1]), "after");
    ASSERT_NE(next, nullptr);
    // Here the hook has to run again, so the identity is 0 once the thread has been joined.
    EXPECT_EQ(next->threadIdentity.load(), 0u) << "freed as its thread ended";
}

TEST_F(DebugLogTest, AFailureWhileLoggingIsDroppedAndNeverThrown)
{
    // With a call structure present the log builds an environment for the session column, and that
    // is where the injected failure strikes.
    gFMX_ExternCallPtr = &call;
    const auto lines = linesWrittenBy(
        [] {
            // The host cannot make the environment asked for the session.
            moxhost::Host::instance().injectFailure("FM_ExprEnv_Constructor1", 1, 1);
            // The failure costs this one line. The next call finds the host working again, and
            // "written" becomes the first message after the header.
            EXPECT_NO_THROW(debugOutput("f.cpp", 1, std::string("dropped"), 0));
            EXPECT_NO_THROW(debugOutput("f.cpp", 2, std::string("written"), 0));
            moxhost::Host::instance().injectFailure("FM_ExprEnv_Constructor1", 1, 2);
            // The temporary ends within the same statement, so both entering and leaving the scope
            // are covered by the check.
            EXPECT_NO_THROW(FunctionDebug("f.cpp", 3, "Scope"));
            EXPECT_NO_THROW(logCallStack());
            EXPECT_NO_THROW(debugOutput("f.cpp", 4, std::string("again"), 0));
        },
        besidePlugin());
    // The call stack may add any number of lines, so the total is only a lower limit and just the
    // first and last messages are compared.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(messageOf(lines[1]), "written");
    EXPECT_EQ(messageOf(lines.back()), "again");
}

TEST(DebugLockOutcomeTest, AnAbandonedLockIsTakenAndAFailedWaitFailsOnlyThatCall)
{
    // Abandoned means that the former owner ended without unlocking; the wait has still obtained
    // the lock. The other two outcomes did not, so the caller must not write or unlock.
    struct Case {
        MoxLockOutcome outcome;
        bool taken;
    } cases[] = {
        {MoxLockOutcome::Acquired, true},
        {MoxLockOutcome::Abandoned, true},
        {MoxLockOutcome::TimedOut, false},
        {MoxLockOutcome::Failed, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(debugLockOutcomeTaken(MoxLockResult{c.outcome, 0}), c.taken) << static_cast<int>(c.outcome);
}

TEST_F(DebugLogTest, ALineThatCannotGetTheLockInTimeIsDroppedAndTheNextIsWritten)
{
    // As the plug-in thread starts: locking on, the debug lock, the core store
    // (the volume list that paths are read with is kept there).
    setMoxMultiThreaded(true);
    createDebugLock();
    moxConfigInit();
    std::mutex m;
    std::condition_variable cv;
    bool held = false, release = false;
    std::thread holder([&] {
        // The lock is taken and given back on this thread, which keeps it until the test sets
        // release.
        ASSERT_TRUE(lockDebugLock());
        {
            std::unique_lock<std::mutex> lock(m);
            held = true;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
        }
        unlockDebugLock();
    });
    {
        std::unique_lock<std::mutex> lock(m);
        // The test goes on only when the lock is surely held; otherwise the line below might get
        // through.
        cv.wait(lock, [&] { return held; });
    }
    const std::set<std::string> before = filesIn(besidePlugin());
    // Returns only after the logging call has given up waiting, so the folder can be compared
    // straight away.
    onNewThread([] { debugOutput("f.cpp", 1, std::string("waits too long"), 0); });
    // Not even a file with a header may appear, since creating it is part of the work done under
    // the lock.
    EXPECT_EQ(filesIn(besidePlugin()), before);
    {
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    // The lock is free once the holder has ended, so the next line has nothing to wait for.
    holder.join();

    const auto lines = linesWrittenBy([] { debugOutput("f.cpp", 2, std::string("gets it"), 0); }, besidePlugin());
    // Store and flag are put back before the checks, so a failed ASSERT cannot leave locking on
    // for later tests.
    moxConfigShutdown();
    setMoxMultiThreaded(false);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(messageOf(lines[1]), "gets it");
}

}  // namespace
