// What the path model writes to the debug log, and that it writes nothing
// while debug mode is off.

#include "PathTestSupport.h"

#include "MoxConfig.h"
#include "MoxDebug.h"

#include <mutex>
#include "platform/MoxSeams.h"

namespace {

// Captures the debug log while paths are parsed, extended and resolved, and searches it for
// expected fragments. The fixture installs the capturing writer with debug mode still off, and a
// test turns the mode on when it wants lines. The collected lines are global because the writer is
// a plain function; the mutex guards appending to them.
std::mutex gLinesMutex;
std::vector<std::string> gLines;

void captureLine(const std::string&, unsigned int, const std::string& message, std::int8_t)
{
    std::lock_guard<std::mutex> guard(gLinesMutex);
    gLines.push_back(message);
}

class MoxPathLogging : public InjectedVolumesTest {
protected:
    void SetUp() override
    {
        InjectedVolumesTest::SetUp();
        gLines.clear();
        // Installed after the list is cleared and the base is set up, so a test starts with no
        // earlier lines.
        previous = setDebugLineWriter(captureLine);
    }
    void TearDown() override
    {
        // Logging stops before the former writer returns. Debug mode and the threading switch are
        // global, and left on they would reach the following tests.
        storeDebugMode(DebugModeTypeOff);
        setDebugLineWriter(previous);
        setMoxMultiThreaded(false);
        InjectedVolumesTest::TearDown();
    }
    // Matches a fragment anywhere in a line, so prefixes around the message do not matter.
    bool logged(const std::string& part) const
    {
        for (const std::string& line : gLines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    DebugLineWriter previous = nullptr;
};

TEST_F(MoxPathLogging, SilentWhileDebugModeIsOff)
{
    MoxFileRef ref(U8("file:/Data/x"));
    ref.addItem(U8("y"));
    ref.getLastItem(MoxFileRefPathStylePOSIX);
    EXPECT_TRUE(gLines.empty());
}

TEST_F(MoxPathLogging, AParseTellsItsStepsAndItsOutcome)
{
    storeDebugMode(DebugModeTypeOn);
    MoxFileRef ref(U8("filemac:/Data/x"));
    EXPECT_TRUE(logged("Attempting to parse: \"filemac:/Data/x\""));
    EXPECT_TRUE(logged("Found FM protocol:filemac"));
    EXPECT_TRUE(logged("Transformed path: \"/Data/x\""));
    EXPECT_TRUE(logged("Final Path: /Volumes/Data/x"));

    // Clearing between steps ties the next checks to the parse that follows.
    gLines.clear();
    ref.parsePath(U8("file:rel.fmp12"));
    EXPECT_TRUE(logged("Attempting to resolve relative filemaker path"));
    // With no anchors set, the search falls from the front database to the application and then to
    // the root.
    EXPECT_TRUE(logged("Could not get Front Database Location"));
    EXPECT_TRUE(logged("Could not get FM App Location; using Root."));

    gLines.clear();
    ref.parsePath(U8("//"));
    EXPECT_TRUE(logged("Error: UNC Path does not appear to be complete"));

    gLines.clear();
    ref.addItem(U8("a/b"));
    // An added item is one name, so its slash is escaped instead of starting a new item.
    EXPECT_TRUE(logged("MoxFileRef::addItem: Adding: a%2Fb"));
}

TEST_F(MoxPathLogging, ALockThatCannotBeHadFailsTheVolumeListAndSaysWhy)
{
    // Locking switched on, but the store (and its lock) never built.
    storeDebugMode(DebugModeTypeOn);
    setMoxMultiThreaded(true);
    ucstringlist names;
    EXPECT_EQ(MoxFileRef::volumeNames(&names), 0);
    EXPECT_TRUE(logged("Could not get Mox Config Lock: Mox Config Lock not created."));
    // The failure comes before the injected volume source is asked even once.
    EXPECT_EQ(enumerations, 0);
    MoxFileRef ref;
    EXPECT_FALSE(ref.parsePath(U8("/Data/x")));
    EXPECT_EQ(utf8(ref.errorString()), "Could not get Volume Names.");
}

}  // namespace
