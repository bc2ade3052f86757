// The macOS form's debug log: the system-log copy and the call stack.
#include "../DebugLogTestFixture.h"

#include "standin/apple/SystemLog.h"

#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace debuglogtest;

struct SentMessage {
    std::string sender, facility, text;
    int level;
};

class MacDebugLogTest : public DebugLogTest {
protected:
    void SetUp() override
    {
        DebugLogTest::SetUp();
        standin::setSystemLogSinkForTesting(
            [this](const std::string& sender, const std::string& facility, int level, const std::string& text) {
                // Keeps the list whole should lines arrive from more than one thread.
                std::lock_guard<std::mutex> guard(sentMutex);
                sent.push_back({sender, facility, text, level});
            });
    }
    void TearDown() override
    {
        // The setting is switched off first so that it does not carry over into the next test. The
        // sink holds a pointer to this fixture, so it has to go before the fixture does.
        storeUseSystemLog(false);
        standin::setSystemLogSinkForTesting(nullptr);
        DebugLogTest::TearDown();
    }
    std::mutex sentMutex;
    std::vector<SentMessage> sent;
};

TEST_F(MacDebugLogTest, SystemLogGetsEachLineWithoutItsIndentation)
{
    const auto lines = linesWrittenBy(
        [] {
            setUseSystemLog(true);
            {
                // The inner block ends the scope while the system log is still on; otherwise its
                // closing "<<==" line would miss the sink.
                FunctionDebug scope("dir/f.cpp", 3, "S");
                // A tab separates the log's columns, so one inside the text comes out as a
                // backquote.
                scope.output(4, std::string("in\tside"));
            }
            setUseSystemLog(false);
            debugOutput("f.cpp", 5, std::string("not sent"), 0);
        },
        besidePlugin());
    // Six lines in the file against four in the system log: what follows the switch-off reaches
    // the file alone.
    ASSERT_EQ(lines.size(), 7u);  // header, six lines
    const std::vector<std::string> expected = {
        "Mox_Debug: 0: Now also logging to the System Log.",
        "f.cpp: 3: S:==>>",
        "f.cpp: 4: S: in`side",
        "f.cpp: 0: S: <<==",
    };
    ASSERT_EQ(sent.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sent[i].text, expected[i]);
        EXPECT_EQ(sent[i].sender, appName);
        EXPECT_EQ(sent[i].facility, "DebugLog");
        EXPECT_EQ(sent[i].level, ASL_LEVEL_NOTICE);
    }
}

TEST_F(MacDebugLogTest, CallStackIsWrittenOneFrameALine)
{
    const auto lines = linesWrittenBy([] { logCallStack(); }, besidePlugin());
    ASSERT_GE(lines.size(), 3u);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto columns = split(lines[i], "\t");
        ASSERT_EQ(columns.size(), 6u);
        EXPECT_EQ(columns[3], "callstack");
        EXPECT_EQ(columns[4], "0");
        EXPECT_FALSE(columns[5].empty());
    }
    // The header and at most 128 frames.
    EXPECT_LE(lines.size(), 129u);
}

}  // namespace
