// The Windows form's system folders (special folders, shell folders, the
// temporary path) and directory listing.
#include <windows.h>

#include "../FileTestSupport.h"
#include "MoxFileRef.h"

#include "standin/clr/Environment.h"

#include <string>

namespace {

using filetest::nativeText;
using filetest::TempFolderTest;
using filetest::utf8;

class WinSystemFolderTest : public TempFolderTest {
protected:
    // The fake source is removed before the base class cleans up, so no later test is sent to a
    // folder of this one.
    void TearDown() override
    {
        clr::Environment::setFolderSourceForTesting(nullptr);
        TempFolderTest::TearDown();
    }
};

TEST_F(WinSystemFolderTest, SpecialFoldersComeFromTheRuntime)
{
    const std::wstring folder = at("d").wstring();
    // The fake gives the same folder for every request. The test therefore shows that these kinds
    // take their path from the runtime, not which special folder each of them asks for. The path
    // is captured by value, so the source does not depend on the local variable.
    clr::Environment::setFolderSourceForTesting([folder](clr::Environment::SpecialFolder, clr::String* out) {
        *out = clr::String(folder);
        return true;
    });
    const MoxFileRefSystemFolder kinds[] = {
        MoxFileRefSystemFolderSystem,
        MoxFileRefSystemFolderDesktop,
        MoxFileRefSystemFolderStartupItems,
        MoxFileRefSystemFolderPreferences,
        MoxFileRefSystemFolderApplicationSupport,
        MoxFileRefSystemFolderApplications,
        MoxFileRefSystemFolderDocuments,
    };
    for (MoxFileRefSystemFolder kind : kinds) {
        MoxFileRef ref;
        ASSERT_TRUE(ref.setToSystemFolder(kind)) << kind << ": " << utf8(ref.errorString());
        EXPECT_EQ(ref.pathList(), refTo("d").pathList()) << kind;
    }
}

TEST_F(WinSystemFolderTest, TemporaryKindsAreTheTemporaryPath)
{
    // GetTempPathW is told of MAX_PATH + 1 characters, and the zeroed buffer is one longer, so the
    // text is terminated in any case. A return value of 0 means failure.
    wchar_t buffer[MAX_PATH + 2] = {0};
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, buffer), 0u);
    MoxFileRef expected;
    ASSERT_TRUE(expected.parsePath(nativeText(filetest::fs::path(buffer))));
    for (MoxFileRefSystemFolder kind : {MoxFileRefSystemFolderTemporary, MoxFileRefSystemFolderCleanupAtStartup}) {
        MoxFileRef ref;
        ASSERT_TRUE(ref.setToSystemFolder(kind)) << utf8(ref.errorString());
        EXPECT_EQ(ref.pathList(), expected.pathList());
    }
}

TEST_F(WinSystemFolderTest, FailuresKeepTheReference)
{
    clr::Environment::setFolderSourceForTesting([](clr::Environment::SpecialFolder, clr::String* out) {
        *out = clr::String();
        return true;
    });
    // The kind is an int so that a bare number such as 11 can stand beside a named kind; it is
    // cast at the call.
    struct Case {
        int kind;
        const char* expected;
    } cases[] = {
        // The runtime knows no such folder: an empty path, which does not parse.
        {MoxFileRefSystemFolderDesktop, "No path or file name was specified."},
        {11, "No path or file name was specified."},
    };
    for (const Case& c : cases) {
        // Each case starts from a reference that is already valid. A failed call may set the error
        // text, but the path items and defined() must stay as they were.
        MoxFileRef ref = refTo("d");
        const ucstringlist before = ref.pathList();
        EXPECT_FALSE(ref.setToSystemFolder(static_cast<MoxFileRefSystemFolder>(c.kind)));
        EXPECT_EQ(utf8(ref.errorString()), c.expected) << c.kind;
        EXPECT_EQ(ref.pathList(), before);
        EXPECT_TRUE(ref.defined());
    }
}

TEST_F(WinSystemFolderTest, NullListIsRefusedWithTheFormsOwnText)
{
    MoxFileRefEx ref;
    // The folder parses first, so the refusal below can only come from the null list.
    ASSERT_TRUE(ref.parsePath(nativeText(at("d"))));
    EXPECT_FALSE(ref.listItems(nullptr, MoxFileRefPathStyleWindows));
    EXPECT_EQ(utf8(ref.errorString()), "Ouput Item Name List is NULL.");
}

}  // namespace
