// The front database's location against the test host, the shared rules of
// the three locations, and relative host paths read from those places.
#include "PluginLocations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "Host.h"
#include "HostConstants.h"
#include "platform/MoxSeams.h"

namespace {

namespace fs = std::filesystem;

std::string utf8(const ucstring& s)
{
    return ucstringToUTF8String(s);
}

ucstring nativeText(const fs::path& path)
{
    const std::u8string u8 = path.lexically_normal().make_preferred().u8string();
    return ucstringFromUTF8String(std::string(u8.begin(), u8.end()), false);
}

// What the host's current-environment call-back answers in these tests: 0
// leaves the new environment standing for the host's first session.
std::atomic<int> gCurrentEnvAnswer{0};

// Set by a test to look for the front database again from inside the
// host's call-back, as parsing a relative answer would.
bool gLookAgainInside = false;
int gInnerAnswers = 0;  // how many inner lookups found a place

fmx::errcode currentEnv(fmx::ExprEnv*)
{
    if (gLookAgainInside) {
        gLookAgainInside = false;
        MoxFileRef inner;
        if (frontDatabaseLocation(&inner))
            ++gInnerAnswers;
    }
    return static_cast<fmx::errcode>(gCurrentEnvAnswer.load());
}

// A host with one file whose path is a real file in a fresh folder, and the
// call structure the plug-in would have from the host.
class FrontDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        folder = fs::temp_directory_path() / ("moxloc-" + std::to_string(random()));
        fs::create_directories(folder);
        std::ofstream(folder / "Front.fmp12") << "x";

        auto& h = moxhost::Host::instance();
        h.closeAllFiles();
        h.clearFailures();
        h.clearRecord();
        std::u16string error;
        const std::u16string path = (folder / "Front.fmp12").u16string();
        ASSERT_NE(h.addFileFromText("table \"T\"\n  field \"F\" text\n", u"Front", path, error), 0u);
        ASSERT_NE(h.createSession(u"Front"), 0u);

        call = FMX_ExternCallStruct{};
        call.cCurrentEnv = &currentEnv;
        gCurrentEnvAnswer = 0;
        gFMX_ExternCallPtr = &call;
    }
    void TearDown() override
    {
        gFMX_ExternCallPtr = nullptr;
        setMoxRelativePathAnchors(nullptr, nullptr);
        auto& h = moxhost::Host::instance();
        h.clearFailures();
        h.closeAllFiles();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    MoxFileRef nativeRef(const fs::path& path) const
    {
        MoxFileRef ref;
        EXPECT_TRUE(ref.parsePath(nativeText(path))) << utf8(ref.errorString());
        return ref;
    }

    fs::path folder;
    FMX_ExternCallStruct call{};
};

TEST(PluginLocationsTest, NullReferenceIsRefusedByAllThree)
{
    EXPECT_FALSE(fmAppLocation(nullptr));
    EXPECT_FALSE(pluginLocation(nullptr));
    EXPECT_FALSE(frontDatabaseLocation(nullptr));
}

TEST(PluginLocationsTest, HostApplicationIsAnExistingItem)
{
    MoxFileRef ref(ucstringFromUTF8CStr("/stale/path"));
    ref.mutableProtocol() = ucstringFromUTF8CStr("file");
    ASSERT_TRUE(fmAppLocation(&ref));
    EXPECT_TRUE(ref.defined());
    EXPECT_TRUE(ref.protocol().empty());
    bool isDir = false, isFile = false;
    EXPECT_TRUE(ref.isValid(&isDir, &isFile, false));
    EXPECT_TRUE(isDir || isFile);
}

TEST_F(FrontDatabaseTest, IsTheFileTheHostAnswersForItsPath)
{
    MoxFileRef ref;
    ASSERT_TRUE(frontDatabaseLocation(&ref));
    EXPECT_TRUE(ref.defined());
    EXPECT_EQ(ref.pathList(), nativeRef(folder / "Front.fmp12").pathList());
    EXPECT_EQ(utf8(ref.protocol()), "file");

    const auto record = moxhost::Host::instance().record();
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record.back().kind, moxhost::RecordEntry::Kind::Calculation);
    EXPECT_EQ(record.back().text, u"Get(FilePath)");
}

TEST_F(FrontDatabaseTest, FailsWithoutEvaluatingWhenTheHostHasNoCurrentEnvironment)
{
    struct Case {
        const char* name;
        int answer;
        bool withCallStruct;
    } cases[] = {
        {"callBackRefuses", 3, true},
        {"noCallStructure", 0, false},
    };
    for (const Case& c : cases) {
        moxhost::Host::instance().clearRecord();
        gCurrentEnvAnswer = c.answer;
        gFMX_ExternCallPtr = c.withCallStruct ? &call : nullptr;
        MoxFileRef ref(nativeText(folder));
        EXPECT_FALSE(frontDatabaseLocation(&ref)) << c.name;
        EXPECT_FALSE(ref.defined()) << c.name;
        EXPECT_TRUE(ref.pathList().empty()) << c.name;
        EXPECT_TRUE(moxhost::Host::instance().record().empty()) << c.name;
    }
}

TEST_F(FrontDatabaseTest, FailsWhenTheFilesFolderIsGone)
{
    fs::remove_all(folder);
    MoxFileRef ref;
    EXPECT_FALSE(frontDatabaseLocation(&ref));
}

TEST_F(FrontDatabaseTest, HostInterfaceFailureIsRaised)
{
    moxhost::Host::instance().injectFailure("FM_ExprEnv_Constructor1", 1, 1);
    MoxFileRef ref;
    EXPECT_THROW(frontDatabaseLocation(&ref), std::bad_alloc);
}

TEST_F(FrontDatabaseTest, ALookupStartedWhileFindingItAnswersNothingAndTheOuterOneStillFindsIt)
{
    // Without the guard the inner lookup would ask the host again (and a
    // relative answer would go round for ever).
    gLookAgainInside = true;
    gInnerAnswers = 0;
    moxhost::Host::instance().clearRecord();
    MoxFileRef ref;
    ASSERT_TRUE(frontDatabaseLocation(&ref));
    EXPECT_EQ(ref.pathList(), nativeRef(folder / "Front.fmp12").pathList());
    EXPECT_EQ(gInnerAnswers, 0);
    EXPECT_EQ(moxhost::Host::instance().record().size(), 1u) << "the host is asked once";
    // Afterwards the thread can look again.
    EXPECT_TRUE(frontDatabaseLocation(&ref));
}

TEST_F(FrontDatabaseTest, RelativeHostPathsAreReadFromTheFrontDatabaseThenTheApplication)
{
    installPluginLocationAnchors();
    MoxFileRef relative;
    ASSERT_TRUE(relative.parsePath(ucstringFromUTF8CStr("file:Other.fmp12"))) << utf8(relative.errorString());
    EXPECT_EQ(relative.pathList(), nativeRef(folder / "Other.fmp12").pathList());

    // Without a front database the application's folder is used.
    gCurrentEnvAnswer = 3;
    MoxFileRef app;
    ASSERT_TRUE(fmAppLocation(&app));
    app.removeLastItem();
    app.addItem(ucstringFromUTF8CStr("Other.fmp12"));
    ASSERT_TRUE(relative.parsePath(ucstringFromUTF8CStr("file:Other.fmp12")));
    EXPECT_EQ(relative.pathList(), app.pathList());
}

}  // namespace
