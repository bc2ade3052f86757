// The macOS form's system folders (Folder Manager) and catalog listing.
#include "../FileTestSupport.h"
#include "MoxFileRef.h"

#include "standin/apple/CarbonCatalog.h"
#include "standin/apple/CarbonVolumes.h"

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>
#include <string>

namespace {

using filetest::nativeText;
using filetest::TempFolderTest;
using filetest::U8;
using filetest::utf8;

class MacSystemFolderTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        standin::setHomeFolderForTesting(at("home").string());
        filetest::fs::create_directories(at("home"));
        standin::setTemporaryRootForTesting(at("tmp").string());
        filetest::fs::create_directories(at("tmp"));
    }
    void TearDown() override
    {
        standin::setHomeFolderForTesting("");
        standin::setTemporaryRootForTesting("");
        TempFolderTest::TearDown();
    }
};

TEST_F(MacSystemFolderTest, UserFoldersAreMadeWhenMissing)
{
    // The temporary folders carry the numeric user id in their path, so user 501 gets
    // tmp/user-501/TemporaryItems.
    const std::string uid = std::to_string(static_cast<unsigned long>(getuid()));
    struct Case {
        MoxFileRefSystemFolder kind;
        std::string relative;
    } cases[] = {
        {MoxFileRefSystemFolderDesktop, "home/Desktop"},
        {MoxFileRefSystemFolderTrash, "home/.Trash"},
        {MoxFileRefSystemFolderPreferences, "home/Library/Preferences"},
        {MoxFileRefSystemFolderApplicationSupport, "home/Library/Application Support"},
        {MoxFileRefSystemFolderDocuments, "home/Documents"},
        {MoxFileRefSystemFolderTemporary, "tmp/user-" + uid + "/TemporaryItems"},
        {MoxFileRefSystemFolderCleanupAtStartup, "tmp/user-" + uid + "/Cleanup At Startup"},
    };
    for (const Case& c : cases) {
        // Being gone beforehand proves that the call below makes the folder. Rows may share a
        // parent, as the two under home/Library do, but the last folder of each path is still
        // missing when its turn comes.
        ASSERT_EQ(filetest::stateOf(at(c.relative)), filetest::State::gone) << c.relative;
        MoxFileRef ref;
        ASSERT_TRUE(ref.setToSystemFolder(c.kind)) << c.relative << ": " << utf8(ref.errorString());
        EXPECT_EQ(filetest::stateOf(at(c.relative)), filetest::State::folder) << c.relative;
        EXPECT_EQ(utf8(ref.pathAsString(MoxFileRefPathStylePOSIX, true)), at(c.relative).string());
    }
}

// The temporary folders are inside a folder of the user's own that only the
// user can enter: made so, and refused when anyone else could have put it
// there or could still reach into it.
TEST_F(MacSystemFolderTest, TemporaryFoldersLiveInAFolderOnlyTheUserCanEnter)
{
    const std::string privateFolder = at("tmp/user-" + std::to_string(static_cast<unsigned long>(getuid()))).string();
    const MoxFileRefSystemFolder kinds[] = {MoxFileRefSystemFolderTemporary, MoxFileRefSystemFolderCleanupAtStartup};
    for (MoxFileRefSystemFolder kind : kinds) {
        MoxFileRef ref;
        ASSERT_TRUE(ref.setToSystemFolder(kind)) << utf8(ref.errorString());
        const std::string made = utf8(ref.pathAsString(MoxFileRefPathStylePOSIX, true));
        EXPECT_EQ(filetest::fs::path(made).parent_path().string(), privateFolder);
        // Both levels are checked, the private folder and the one made inside it. lstat looks at a
        // link itself and not at its target, so a link in place of a folder would fail the S_ISDIR
        // check.
        for (const std::string& folder : {privateFolder, made}) {
            struct stat st {};
            ASSERT_EQ(0, lstat(folder.c_str(), &st)) << folder;
            EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
            // The mask 07777 also covers the set-id and sticky bits, so the mode has to be exactly
            // 0700.
            EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
            EXPECT_EQ(st.st_uid, getuid()) << folder;
        }
    }

    // The ways in which the private folder's name can already be taken before the call: by a link
    // to another folder, by a folder open to everyone, or by a folder of another user.
    enum class Taken { link, openToAll, someoneElses };
    for (Taken taken : {Taken::link, Taken::openToAll, Taken::someoneElses}) {
        // Clears what the round before left. remove_all deletes a link and not its target, so
        // "elsewhere" is removed and made anew on its own, and a TemporaryItems found in it later
        // can only come from this round.
        filetest::fs::remove_all(privateFolder);
        filetest::fs::remove_all(at("elsewhere"));
        filetest::fs::create_directories(at("elsewhere"));
        switch (taken) {
        case Taken::link: ASSERT_EQ(0, symlink(at("elsewhere").c_str(), privateFolder.c_str())); break;
        case Taken::openToAll:
            ASSERT_EQ(0, mkdir(privateFolder.c_str(), 0700));
            // mkdir's mode is cut by the umask, so 0777 could end up as 0755; chmod is not, and
            // sets the open mode exactly.
            ASSERT_EQ(0, chmod(privateFolder.c_str(), 0777));
            break;
        case Taken::someoneElses:
            if (geteuid() != 0)
                continue;  // only the super-user can give a folder away
            ASSERT_EQ(0, mkdir(privateFolder.c_str(), 0700));
            ASSERT_EQ(0, chown(privateFolder.c_str(), 65534, 65534));
            break;
        }
        MoxFileRef ref;
        EXPECT_FALSE(ref.setToSystemFolder(MoxFileRefSystemFolderTemporary)) << static_cast<int>(taken);
        EXPECT_EQ(utf8(ref.errorString()), "Error getting System Folder: -54 (Permission Error)")
            << static_cast<int>(taken);
        // A refusal must come before anything is made, both behind the link and in the folder that
        // took the name.
        EXPECT_EQ(filetest::stateOf(at("elsewhere/TemporaryItems")), filetest::State::gone);
        EXPECT_EQ(filetest::stateOf(filetest::fs::path(privateFolder) / "TemporaryItems"), filetest::State::gone)
            << static_cast<int>(taken);
    }
}

TEST_F(MacSystemFolderTest, UnknownKindFailsAndLeavesTheReference)
{
    MoxFileRef ref = refTo("d");
    // The failed call may set the error text, but the path and the defined state have to survive
    // it, so the path is kept here for comparison.
    const ucstringlist before = ref.pathList();
    EXPECT_FALSE(ref.setToSystemFolder(static_cast<MoxFileRefSystemFolder>(11)));
    EXPECT_EQ(utf8(ref.errorString()), "Error getting System Folder: -43 (File Not Found)");
    EXPECT_EQ(ref.pathList(), before);
    EXPECT_TRUE(ref.defined());
}

TEST_F(MacSystemFolderTest, ListingAsksTheCatalogForAtMost32NamesPerCall)
{
    filetest::fs::create_directories(at("many"));
    for (int i = 0; i < 70; ++i)
        filetest::writeFile(at("many/n" + std::to_string(i)), "");
    MoxFileRefEx ref;
    ASSERT_TRUE(ref.parsePath(nativeText(at("many"))));
    ucstringlist names;
    // The counter runs on across calls, so only the difference counts: 70 names at 32 per call
    // take 32 + 32 + 6, which is three calls, with no further one just to find the end.
    const unsigned long before = standin::catalogBulkCallCount();
    ASSERT_TRUE(ref.listItems(&names, MoxFileRefPathStylePOSIX));
    EXPECT_EQ(names.size(), 70u);
    EXPECT_EQ(standin::catalogBulkCallCount() - before, 3u);
}

TEST_F(MacSystemFolderTest, ColonInANameIsAnEscapedSlashInCanonicalStyle)
{
    filetest::writeFile(at("d/a:b"), "");
    // Carbon shows a POSIX colon as a slash within a name. The canonical style therefore writes it
    // as %2F, which keeps it apart from a path separator, while the POSIX style gives the colon
    // back as it is on disk.
    struct Case {
        MoxFileRefPathStyle style;
        const char* expected;
    } cases[] = {
        {MoxFileRefPathStyleCanonical, "a%2Fb"},
        {MoxFileRefPathStylePOSIX, "a:b"},
    };
    for (const Case& c : cases) {
        MoxFileRefEx ref;
        ASSERT_TRUE(ref.parsePath(nativeText(at("d"))));
        ucstringlist names;
        ASSERT_TRUE(ref.listItems(&names, c.style));
        // Searches the list instead of comparing it whole, because the folder may hold other items
        // too.
        EXPECT_NE(std::find(names.begin(), names.end(), U8(c.expected)), names.end()) << c.expected;
    }
}

TEST_F(MacSystemFolderTest, NullListIsRefused)
{
    MoxFileRefEx ref;
    ASSERT_TRUE(ref.parsePath(nativeText(at("d"))));
    // The folder itself parsed without error, so only the null list can cause this failure, and it
    // must come back as an error text.
    EXPECT_FALSE(ref.listItems(nullptr, MoxFileRefPathStylePOSIX));
    EXPECT_EQ(utf8(ref.errorString()), "Output Item Name List is NULL.");
}

}  // namespace
