// Folder listing and the temporary-items folder, as both forms give them.
#include "FileTestSupport.h"
#include "MoxDebug.h"
#include "MoxFileRef.h"

#include <algorithm>
#include <string>
#include <vector>
#include "platform/MoxSeams.h"

namespace {

using filetest::nativeText;
using filetest::TempFolderTest;
using filetest::U8;
using filetest::utf8;

// Lists folders made in a temporary place and compares the names as sorted UTF-8 text, because the
// order of a listing is not relied on. A path is parsed into a reference first, which works for
// missing items too, and listItems then checks the folder and replaces the caller's list. Log
// lines pass through a plain function into one static list shared by the whole run, so a test that
// uses it must clear it first and put the former writer back.
std::vector<std::string>& capturedLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// Keeps just the message text; the other arguments are ignored.
void captureLine(const std::string&, unsigned int, const std::string& message, std::int8_t)
{
    capturedLines().push_back(message);
}

class FolderListingTest : public TempFolderTest {
protected:
    MoxFileRefEx folderRef(const std::string& relative) const
    {
        MoxFileRefEx ref;
        // A parse failure is reported here, but the reference is returned regardless, since ASSERT
        // is not possible in a function with a result.
        EXPECT_TRUE(ref.parsePath(nativeText(at(relative)))) << utf8(ref.errorString());
        return ref;
    }

    static std::vector<std::string> sorted(const ucstringlist& names)
    {
        std::vector<std::string> out;
        for (const ucstring& name : names)
            out.push_back(utf8(name));
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(FolderListingTest, ListsEveryItemFilesAndFoldersAlike)
{
    // Names starting with a dot must be listed like others, while "." and ".." must not appear.
    filetest::writeFile(at("d/.hidden"), "");
    MoxFileRefEx ref = folderRef("d");
    // The stale entry shows that the list is replaced rather than appended to.
    ucstringlist names{U8("stale")};
    ASSERT_TRUE(ref.listItems(&names, MoxFileRefPathStylePOSIX)) << utf8(ref.errorString());
    EXPECT_TRUE(ref.errorString().empty());
    EXPECT_EQ(sorted(names), (std::vector<std::string>{".hidden", "inner.txt", "sub"}));
}

TEST_F(FolderListingTest, LargeFolderComesBackWhole)
{
    filetest::fs::create_directories(at("many"));
    std::vector<std::string> expected;
    for (int i = 0; i < 70; ++i) {
        // Names run from item100 to item169. With three digits throughout, creation order equals
        // sorted order, so the expected list needs no sorting.
        expected.push_back("item" + std::to_string(100 + i));
        filetest::writeFile(at("many/" + expected.back()), "x");
    }
    MoxFileRefEx ref = folderRef("many");
    ucstringlist names;
    ASSERT_TRUE(ref.listItems(&names, MoxFileRefPathStyleCanonical));
    EXPECT_EQ(sorted(names), expected);
}

TEST_F(FolderListingTest, PercentInANameIsEscapedOnlyInCanonicalStyle)
{
    filetest::writeFile(at("d/50%.txt"), "");
    struct Case {
        MoxFileRefPathStyle style;
        const char* expected;
    } cases[] = {
        {MoxFileRefPathStyleCanonical, "50%25.txt"},
        {MoxFileRefPathStylePOSIX, "50%.txt"},
        {MoxFileRefPathStyleWindows, "50%.txt"},
    };
    for (const Case& c : cases) {
        MoxFileRefEx ref = folderRef("d");
        ucstringlist names;
        ASSERT_TRUE(ref.listItems(&names, c.style));
        const std::vector<std::string> got = sorted(names);
        EXPECT_NE(std::find(got.begin(), got.end(), c.expected), got.end()) << "style " << c.style;
    }
}

TEST_F(FolderListingTest, RefusesWhatIsNotAnExistingFolder)
{
    struct Case {
        const char* relative;
        const char* expectedStart;
    } cases[] = {
        {"f.txt", "Folder is not a Folder (it's a File): f.txt"},
        {"d/missing", "Folder does not exist: missing"},
        {"gone/deeper/still", "Path is Invalid: "},
    };
    for (const Case& c : cases) {
        // Parsing succeeds for these paths although nothing usable is there; the refusal comes
        // from listItems.
        MoxFileRefEx ref = folderRef(c.relative);
        ucstringlist names{U8("stale")};
        EXPECT_FALSE(ref.listItems(&names, MoxFileRefPathStylePOSIX)) << c.relative;
        EXPECT_EQ(utf8(ref.errorString()).rfind(c.expectedStart, 0), 0u) << utf8(ref.errorString());
        // A refused listing also empties the list, so old names cannot be taken for a result.
        EXPECT_TRUE(names.empty()) << c.relative;
    }
}

TEST_F(FolderListingTest, EmptyFolderIsListedAndLoggedAsNoFiles)
{
    capturedLines().clear();
    const DebugLineWriter previous = setDebugLineWriter(&captureLine);
    storeDebugMode(DebugModeTypeOn);
    MoxFileRefEx ref = folderRef("d/sub");
    ucstringlist names{U8("stale")};
    // The result is kept in a variable so that debug mode and the writer are restored before the
    // checks run.
    const bool listed = ref.listItems(&names, MoxFileRefPathStylePOSIX);
    storeDebugMode(DebugModeTypeOff);
    setDebugLineWriter(previous);

    EXPECT_TRUE(listed);
    EXPECT_TRUE(names.empty());
    const std::vector<std::string>& lines = capturedLines();
    // The find compares entire lines, so the marker and the wording must match exactly.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "MoxFileRefEx::listItems (ucstringlist result): <<INDENT>>Found 0 Files."),
              lines.end());
}

TEST(SystemFolderTest, TemporaryFolderIsAnExistingFolder)
{
    MoxFileRef ref;
    // Uses the machine's own temporary folder and needs no fixture.
    ASSERT_TRUE(ref.setToSystemFolder(MoxFileRefSystemFolderTemporary)) << utf8(ref.errorString());
    EXPECT_TRUE(ref.defined());
    EXPECT_TRUE(ref.errorString().empty());
    EXPECT_TRUE(ref.dirExists());
}

}  // namespace
