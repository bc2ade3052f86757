// File-system operations of MoxFileRef on a temporary folder: every situation
// of the operations' table with its exact text, and what is on disk afterwards.
// The texts that differ between the forms are in mac/ and win/.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "FileTestSupport.h"
#include "MoxDebug.h"
#include "text/MoxDateTime.h"
#include "platform/MoxSeams.h"

using namespace filetest;

namespace {

// createFileIgnoring is createFile with true as its second argument: a file that is already there
// then counts as success. An existing folder of that name is still an error for plain createFile.
enum class Op { fileExists, dirExists, createFile, createFileIgnoring, createDir, removeFile };

struct OpCase {
    const char* label;
    Op op;
    const char* item;   // relative to the temporary folder
    const char* child;  // null: no child
    bool ok;
    const char* error;  // exact errorString; null: any non-empty text
    const char* check;  // item whose state is checked afterwards; null: none
    // Read only when check is set; rows without a check carry State::gone as a filler.
    State after;
};

// Maps a table row to the member call. The child pointer is passed on unchanged, so null reaches
// the operation as "no child" and the reference itself is the target.
bool run(MoxFileRef& ref, Op op, const ucstring* child)
{
    switch (op) {
    case Op::fileExists: return ref.fileExists(child);
    case Op::dirExists: return ref.dirExists(child);
    case Op::createFile: return ref.createFile(child, false);
    case Op::createFileIgnoring: return ref.createFile(child, true);
    case Op::createDir: return ref.createDir(child);
    case Op::removeFile: return ref.removeFile(child);
    }
    // Each enumerator returns above; this satisfies the compiler for a value outside the enum.
    return false;
}

// The rows count on a folder holding the file f.txt and the folder d, with inner.txt and sub
// inside d; nope must be missing. Error texts name just the last item or the child, in escaped
// form: 50% is reported as 50%25, d/sub as sub. A missing parent reads "Path is invalid." when it
// is part of the reference, but "Parent Folder does not exist" when the reference is the parent of
// a child. createDir differs from createFile in making missing folders on the way, so a/b/c
// succeeds in one call.
const OpCase kOpCases[] = {
    // fileExists
    {"fileExistsFile", Op::fileExists, "f.txt", nullptr, true, "", "f.txt", State::file},
    {"fileExistsFolder", Op::fileExists, "d", nullptr, false, "File is not a File (it's a Folder): d", nullptr,
     State::gone},
    {"fileExistsMissing", Op::fileExists, "nope", nullptr, false, "File does not exist: nope", nullptr, State::gone},
    {"fileExistsEscapedName", Op::fileExists, "50%", nullptr, false, "File does not exist: 50%25", nullptr,
     State::gone},
    {"fileExistsMissingParent", Op::fileExists, "nope/x", nullptr, false, "Path is invalid.", nullptr, State::gone},
    {"fileExistsUnderFile", Op::fileExists, "f.txt/x", nullptr, false, "Path is invalid.", nullptr, State::gone},
    {"fileExistsChildFile", Op::fileExists, "d", "inner.txt", true, "", nullptr, State::gone},
    {"fileExistsChildFolder", Op::fileExists, "d", "sub", false, "File is not a File (it's a Folder): sub", nullptr,
     State::gone},
    {"fileExistsChildOfMissing", Op::fileExists, "nope", "x", false, "Parent Folder does not exist: nope", nullptr,
     State::gone},
    {"fileExistsChildOfFile", Op::fileExists, "f.txt", "x", false, "Parent Folder is not a Folder (it's a File): f.txt",
     nullptr, State::gone},
    // dirExists
    {"dirExistsFolder", Op::dirExists, "d", nullptr, true, "", nullptr, State::gone},
    {"dirExistsFile", Op::dirExists, "f.txt", nullptr, false, "Folder is not a Folder (it's a File): f.txt", nullptr,
     State::gone},
    {"dirExistsMissing", Op::dirExists, "nope", nullptr, false, "Folder does not exist: nope", nullptr, State::gone},
    {"dirExistsChildFolder", Op::dirExists, "d", "sub", true, "", nullptr, State::gone},
    {"dirExistsChildFile", Op::dirExists, "d", "inner.txt", false, "Folder is not a Folder (it's a File): inner.txt",
     nullptr, State::gone},
    {"dirExistsChildOfFile", Op::dirExists, "f.txt", "x", false, "Parent Folder is not a Folder (it's a File): f.txt",
     nullptr, State::gone},
    // createFile
    {"createFileExistingIgnored", Op::createFileIgnoring, "f.txt", nullptr, true, "", "f.txt", State::file},
    {"createFileExisting", Op::createFile, "f.txt", nullptr, false, "File already exists: f.txt", "f.txt", State::file},
    {"createFileOverFolder", Op::createFile, "d", nullptr, false, "A Folder with that name already exists: d", "d",
     State::folder},
    {"createFileNew", Op::createFile, "new.txt", nullptr, true, "", "new.txt", State::file},
    {"createFileNewChild", Op::createFile, "d", "new.txt", true, "", "d/new.txt", State::file},
    {"createFileExistingChild", Op::createFile, "d", "inner.txt", false, "File already exists: inner.txt", nullptr,
     State::gone},
    {"createFileExistingChildIgnored", Op::createFileIgnoring, "d", "inner.txt", true, "", "d/inner.txt", State::file},
    {"createFileChildOverFolder", Op::createFile, "d", "sub", false, "A Folder with that name already exists: sub",
     "d/sub", State::folder},
    {"createFileMissingParent", Op::createFile, "nope/x.txt", nullptr, false, "Path is invalid.", "nope", State::gone},
    {"createFileChildOfMissing", Op::createFile, "nope", "x", false, "Parent Folder does not exist: nope", "nope",
     State::gone},
    {"createFileChildOfFile", Op::createFile, "f.txt", "x", false, "Parent Folder is not a Folder (it's a File): f.txt",
     "f.txt", State::file},
    // createDir
    {"createDirExisting", Op::createDir, "d", nullptr, false, "Folder already exists: d", "d", State::folder},
    {"createDirOverFile", Op::createDir, "f.txt", nullptr, false, "A File with that name already exists: f.txt",
     "f.txt", State::file},
    {"createDirNew", Op::createDir, "nd", nullptr, true, "", "nd", State::folder},
    {"createDirNewChild", Op::createDir, "d", "nsub", true, "", "d/nsub", State::folder},
    {"createDirExistingChild", Op::createDir, "d", "sub", false, "Folder already exists: sub", nullptr, State::gone},
    {"createDirChildOverFile", Op::createDir, "d", "inner.txt", false,
     "A File with that name already exists: inner.txt", "d/inner.txt", State::file},
    {"createDirChildOfFile", Op::createDir, "f.txt", "x", false, "Parent Folder is not a Folder (it's a File): f.txt",
     "f.txt", State::file},
    {"createDirMissingChain", Op::createDir, "a/b/c", nullptr, true, "", "a/b/c", State::folder},
    // The child is made as well once its missing folders are: true means it is there.
    {"createDirMissingChainWithChild", Op::createDir, "a/b", "c", true, "", "a/b/c", State::folder},
    {"createDirChainBlockedByFile", Op::createDir, "f.txt/x/y", nullptr, false, nullptr, "f.txt", State::file},
    // removeFile
    {"removeFileFile", Op::removeFile, "f.txt", nullptr, true, "", "f.txt", State::gone},
    {"removeFileFolder", Op::removeFile, "d", nullptr, false, "File is not a File (it's a Folder): d", "d/inner.txt",
     State::file},
    {"removeFileEmptyFolder", Op::removeFile, "d/sub", nullptr, false, "File is not a File (it's a Folder): sub",
     "d/sub", State::folder},
    {"removeFileMissing", Op::removeFile, "nope", nullptr, false, "File does not exist: nope", nullptr, State::gone},
    {"removeFileMissingParent", Op::removeFile, "nope/x", nullptr, false, "Path is invalid.", nullptr, State::gone},
    {"removeFileChildFile", Op::removeFile, "d", "inner.txt", true, "", "d/inner.txt", State::gone},
    {"removeFileChildFolder", Op::removeFile, "d", "sub", false, "File is not a File (it's a Folder): sub", "d/sub",
     State::folder},
    {"removeFileMissingChild", Op::removeFile, "d", "nope", false, "File does not exist: nope", nullptr, State::gone},
    {"removeFileChildOfFile", Op::removeFile, "f.txt", "x", false, "Parent Folder is not a Folder (it's a File): f.txt",
     "f.txt", State::file},
};

// Each row runs as a test with its own fixture object and may run alone or in another order, so a
// row must not build on what another one left on disk. removeFileFile deletes f.txt, which many
// other rows need.
class FileOperationTest : public TempFolderTest, public ::testing::WithParamInterface<OpCase> {};

TEST_P(FileOperationTest, ResultTextAndDisk)
{
    const OpCase& c = GetParam();
    MoxFileRef ref = refTo(c.item);
    // A stale text put in on purpose: rows that succeed expect an empty errorString, so the
    // operation has to clear it, and rows with an exact text expect it to be replaced, not
    // extended.
    ref.mutableErrorString() = U8("left over");
    // Held in a local so that the pointer given to run stays valid during the call. Whether there
    // is a child is decided by c.child being null, not by this string being empty.
    const ucstring child = c.child ? U8(c.child) : ucstring();
    const bool ok = run(ref, c.op, c.child ? &child : nullptr);
    EXPECT_EQ(c.ok, ok);
    if (c.error) {
        EXPECT_EQ(c.error, utf8(ref.errorString()));
    } else {
        EXPECT_FALSE(ref.errorString().empty());
    }
    // The disk is checked after failures too, to show that a refused operation changed nothing:
    // createFile on nope/x.txt must not leave a folder nope behind.
    if (c.check) {
        EXPECT_EQ(c.after, stateOf(at(c.check))) << c.check;
    }
}

// The label becomes part of the test name. GoogleTest takes only letters, digits and underscores
// there and wants each name once, so a new row needs a unique label of that kind.
INSTANTIATE_TEST_SUITE_P(Situations, FileOperationTest, ::testing::ValuesIn(kOpCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Valid means that the place for the item exists, not the item: d/nope is valid with both flags
// false, because d is a folder, while nope/x and f.txt/x have no folder to be in.
struct ValidCase {
    const char* label;
    const char* item;
    bool valid;
    bool isDir;
    bool isFile;
};

const ValidCase kValidCases[] = {
    {"file", "f.txt", true, false, true},
    {"folder", "d", true, true, false},
    {"missingInExistingFolder", "d/nope", true, false, false},
    {"missingParent", "nope/x", false, false, false},
    {"underAFile", "f.txt/x", false, false, false},
};

class IsValidTest : public TempFolderTest, public ::testing::WithParamInterface<ValidCase> {};

TEST_P(IsValidTest, FlagsAndResult)
{
    const ValidCase& c = GetParam();
    MoxFileRef ref = refTo(c.item);
    ref.mutableErrorString() = U8("kept");
    // Both flags start as the opposite of what is expected, so the checks pass only if isValid
    // writes them itself, also when it returns false. For f.txt they go in as true and false and
    // must come out as false and true.
    bool isDir = !c.isDir, isFile = !c.isFile;
    EXPECT_EQ(c.valid, ref.isValid(&isDir, &isFile, false));
    EXPECT_EQ(c.isDir, isDir);
    EXPECT_EQ(c.isFile, isFile);
    EXPECT_EQ("kept", utf8(ref.errorString()));  // isValid never touches it
    // Both out-pointers may be null, and the result must not depend on them.
    EXPECT_EQ(c.valid, ref.isValid(nullptr, nullptr, false));
}

INSTANTIATE_TEST_SUITE_P(Items, IsValidTest, ::testing::ValuesIn(kValidCases),
                         [](const auto& info) { return std::string(info.param.label); });

using FileRefFilesTest = TempFolderTest;

TEST_F(FileRefFilesTest, UndefinedReferenceIsInvalidEverywhere)
{
    MoxFileRef ref;
    // Set to true so that the two checks below prove that an invalid reference resets the flags.
    bool isDir = true, isFile = true;
    EXPECT_FALSE(ref.isValid(&isDir, &isFile, false));
    EXPECT_FALSE(isDir);
    EXPECT_FALSE(isFile);
    EXPECT_FALSE(ref.fileExists());
    EXPECT_EQ("Path is invalid.", utf8(ref.errorString()));
    // createDir makes missing folders elsewhere, but without any path item it has nothing to make
    // and fails with the same text as fileExists.
    EXPECT_FALSE(ref.createDir());
    EXPECT_EQ("Path is invalid.", utf8(ref.errorString()));
}

TEST_F(FileRefFilesTest, SuccessClearsTheLastError)
{
    MoxFileRef ref = refTo("f.txt");
    // Fails because f.txt is a file, which leaves a text for the successful call on the same
    // object to clear.
    EXPECT_FALSE(ref.dirExists());
    EXPECT_FALSE(ref.errorString().empty());
    EXPECT_TRUE(ref.fileExists());
    EXPECT_TRUE(ref.errorString().empty());
}

TEST_F(FileRefFilesTest, CreatedFileIsEmptyAndExistingOneIsKept)
{
    MoxFileRef fresh = refTo("new.txt");
    ASSERT_TRUE(fresh.createFile(nullptr, false));
    EXPECT_EQ("", readFile(at("new.txt")));
    MoxFileRef existing = refTo("f.txt");
    // With true the call succeeds on the existing file, but must neither truncate nor rewrite it,
    // hence the check of its contents below.
    EXPECT_TRUE(existing.createFile(nullptr, true));
    EXPECT_EQ("file data", readFile(at("f.txt")));
}

// A NUL inside a name would cut the native text short and name another item:
// such names reach nothing, and the item named by the text before the NUL is
// left alone.
TEST_F(FileRefFilesTest, NameWithNulNeverReachesAnotherItem)
{
    MoxFileRef folder = refTo("d");
    ucstring victim = U8("inner.txt");
    // The NUL is appended as a unit of its own because a C string ends at its first NUL. The name
    // is then 14 units long: the 9 of inner.txt, the NUL and the 4 of junk.
    victim.push_back(0);
    victim += U8("junk");
    // Cut at the NUL, this call would delete d/inner.txt and the next would report it as found.
    // The contents check at the end of this part shows the file is still there.
    EXPECT_FALSE(folder.removeFile(&victim));
    EXPECT_FALSE(folder.fileExists(&victim));
    EXPECT_FALSE(folder.createFile(&victim, false));
    EXPECT_FALSE(folder.errorString().empty());
    EXPECT_EQ("inner data", readFile(at("d/inner.txt")));

    // The same name again, now as the last path item and not as a child, since both ways lead to a
    // native path. With true, createFile would succeed if the name were cut, as inner.txt exists.
    MoxFileRef item = refTo("d");
    item.addItem(victim);
    EXPECT_FALSE(item.removeFile());
    EXPECT_FALSE(item.createFile(nullptr, true));
    EXPECT_EQ("inner data", readFile(at("d/inner.txt")));
}

TEST_F(FileRefFilesTest, ModificationDateOfFileFolderAndChild)
{
    // An hour back, so that a result equal to the present time, or to the moment the file was
    // made, cannot pass.
    const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(at("f.txt"), stamp);
    MoxDateTime expected;  // now, local
    // The same moment as stamp, but worked out from MoxDateTime's own local clock: 3600 seconds
    // are taken off. A modification date left in UTC would miss it by the zone's offset wherever
    // that is not zero.
    expected.setSeconds(expected.seconds() - 3600);

    MoxFileRef file = refTo("f.txt");
    const MoxDateTime date = file.modificationDate();
    EXPECT_TRUE(file.errorString().empty()) << utf8(file.errorString());
    // The two clocks are read one after the other, so up to 5 seconds of difference are allowed.
    // The casts to a signed type let the difference go below zero before std::abs takes it.
    EXPECT_LE(std::abs(static_cast<long long>(date.seconds()) - static_cast<long long>(expected.seconds())), 5);

    MoxFileRef folder = refTo("d");
    const MoxDateTime now;
    // The folder's time was not set here; it dates from its last change, shortly before this test
    // body. The limit is therefore wider, at 60 seconds.
    EXPECT_LE(
        std::abs(static_cast<long long>(folder.modificationDate().seconds()) - static_cast<long long>(now.seconds())),
        60);
    EXPECT_TRUE(folder.errorString().empty());

    // An empty item refers to the temporary folder itself, so this parent plus the child f.txt
    // names the same file as the first reference. The seconds must then match exactly, with no
    // tolerance.
    MoxFileRef parent = refTo("");
    const ucstring child = U8("f.txt");
    EXPECT_EQ(date.seconds(), parent.modificationDate(&child).seconds());
    EXPECT_TRUE(parent.errorString().empty());
}

TEST_F(FileRefFilesTest, ModificationDateFailuresGiveTheStartOf1970)
{
    // A missing item, a missing parent, a file used as parent, and a missing child. The date
    // returned is a usable value in all four, so callers have to look at errorString to tell a
    // failure from a real date.
    struct {
        const char* item;
        const char* child;
    } cases[] = {{"nope", nullptr}, {"nope/x", nullptr}, {"f.txt", "x"}, {"d", "nope"}};
    for (const auto& c : cases) {
        MoxFileRef ref = refTo(c.item);
        const ucstring child = c.child ? U8(c.child) : ucstring();
        const MoxDateTime date = ref.modificationDate(c.child ? &child : nullptr);
        EXPECT_EQ("01/01/1970 00:00:00.000", date.dateTimeString(true)) << c.item;
        EXPECT_FALSE(ref.errorString().empty()) << c.item;
    }
}

TEST_F(FileRefFilesTest, SelectFileNameAppendsOnlyAnExistingFile)
{
    MoxFileRef ref = refTo("d");
    // The path before any selection, used twice: with one more item after a hit, and unchanged
    // after a miss.
    const ucstringlist folderItems = ref.pathList();

    EXPECT_TRUE(ref.selectFileName(U8("inner.txt")));
    EXPECT_TRUE(ref.defined());
    ucstringlist withFile = folderItems;
    withFile.push_back(U8("inner.txt"));
    EXPECT_EQ(withFile, ref.pathList());
    EXPECT_TRUE(ref.fileExists());

    struct {
        const char* name;
        // Null: only a non-empty text is asked for.
        const char* error;
    } misses[] = {{"sub", "File is not a File (it's a Folder): sub"}, {"nope", nullptr}};
    for (const auto& miss : misses) {
        MoxFileRef folder = refTo("d");
        EXPECT_FALSE(folder.selectFileName(U8(miss.name))) << miss.name;
        // A miss leaves the reference undefined but keeps its items, so it cannot be used by
        // mistake as a reference to the folder.
        EXPECT_FALSE(folder.defined());
        EXPECT_EQ(folderItems, folder.pathList());
        if (miss.error) {
            EXPECT_EQ(miss.error, utf8(folder.errorString()));
        } else {
            EXPECT_FALSE(folder.errorString().empty());
        }
        // Adding an item defines the reference again. As the folder's items were kept, the path is
        // complete and the file is found without starting over.
        folder.addItem(U8("inner.txt"));
        EXPECT_TRUE(folder.defined());
        EXPECT_TRUE(folder.fileExists());
    }

    MoxFileRef file = refTo("f.txt");
    // Here the reference itself is no folder, so the error names f.txt and not the name that was
    // to be selected.
    EXPECT_FALSE(file.selectFileName(U8("x")));
    EXPECT_EQ("Folder is not a Folder (it's a File): f.txt", utf8(file.errorString()));
}

TEST_F(FileRefFilesTest, SelectedNameIsStoredEscaped)
{
    // On disk the name is the plain 50%. The path stores it as 50%25, and the fileExists call at
    // the end succeeds only if the escape is undone on the way back to the file system.
    writeFile(at("d/50%"), "");
    MoxFileRef ref = refTo("d");
    ASSERT_TRUE(ref.selectFileName(U8("50%"))) << utf8(ref.errorString());
    EXPECT_EQ("50%25", utf8(ref.pathList().back()));
    EXPECT_TRUE(ref.fileExists());
}

// With debug mode on the operations write their scope and result lines; off,
// nothing reaches the writer.
class FileRefDebugTest : public TempFolderTest {
protected:
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> captured;
        return captured;
    }
    // Static, as the writer is called without a fixture object; the lines therefore go to a static
    // list. Only the message is kept, since the test searches for text alone.
    static void capture(const std::string&, unsigned, const std::string& message, std::int8_t)
    {
        lines().push_back(message);
    }
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // Emptied after the base SetUp, so the test starts with no lines whatever came before.
        lines().clear();
        previous = setDebugLineWriter(&FileRefDebugTest::capture);
    }
    void TearDown() override
    {
        // The reverse of SetUp: logging ends and the old writer is back before the base class does
        // its own tear-down.
        storeDebugMode(DebugModeTypeOff);
        setDebugLineWriter(previous);
        TempFolderTest::TearDown();
    }
    // Searches for a part of a line because the messages also carry a scope name and an indent
    // mark around the text.
    bool logged(const std::string& part) const
    {
        for (const std::string& line : lines())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    DebugLineWriter previous = nullptr;
};

TEST_F(FileRefDebugTest, LinesOnlyWhileDebugModeIsOn)
{
    // The mode is not set for this half: it relies on debug mode being off at the start, which the
    // TearDown above restores after each test of this fixture.
    MoxFileRef ref = refTo("d");
    const ucstring child = U8("made.txt");
    ASSERT_TRUE(ref.createFile(&child, false));
    ASSERT_TRUE(ref.fileExists(&child));
    EXPECT_TRUE(lines().empty());

    storeDebugMode(DebugModeTypeOn);
    MoxFileRef other = refTo("d");
    const ucstring next = U8("next.txt");
    ASSERT_TRUE(other.createFile(&next, false));
    // Removes made.txt, left by the first half. The second removal must then fail, and that
    // failure yields the "File does not exist" line looked for below.
    EXPECT_TRUE(other.removeFile(&child));
    EXPECT_FALSE(other.removeFile(&child));
    EXPECT_TRUE(logged("MoxFileRef::createFile"));
    EXPECT_TRUE(logged("Success"));
    EXPECT_TRUE(logged("Checking "));
    EXPECT_TRUE(logged("File does not exist: made.txt"));
    // The test does not call isValid itself, so this line shows that the operations go through it.
    // The flags are those of the folder d: parent present, a folder, not a file.
    EXPECT_TRUE(logged("MoxFileRef::isValid: Parent: Yes; IsDir: Yes; IsFile: No"));
}

}  // namespace
