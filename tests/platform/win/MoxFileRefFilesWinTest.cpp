// The Windows form's own side of the file-system operations: its texts,
// names decoded for Windows, "; WinError: " failures, and the runtime
// stand-in's File and Directory calls.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "../FileTestSupport.h"
#include "standin/clr/FileSystem.h"
#include "standin/clr/WinError.h"
#include "text/MoxDateTime.h"

using namespace filetest;

namespace {

enum class WinOp { fileExists, dirExists, createFile, createDir, modificationDate };

struct WinTextCase {
    const char* label;
    WinOp op;
    const char* item;
    const char* child;
    const char* error;  // exact text, or the start of it when prefixOnly
    bool prefixOnly;
};

// Every row must fail. In the blocked chain f.txt is a file, so no folder can be made below it;
// the text names the last part, y, and only its start is compared because the system's message
// follows.
const WinTextCase kWinTexts[] = {
    {"fileExistsMissingChild", WinOp::fileExists, "d", "nope", "File does not exist: nope", false},
    {"dirExistsMissingChild", WinOp::dirExists, "d", "nope", "Folder does not exist: nope", false},
    // The child is named as the caller gave it.
    {"childWithSlash", WinOp::fileExists, "d", "a/b", "File does not exist: a/b", false},
    {"dateMissingItem", WinOp::modificationDate, "nope", nullptr, "File does not exist: nope", false},
    {"dateMissingChild", WinOp::modificationDate, "d", "nope", "File or Directory does not exist: nope", false},
    {"chainBlockedByFile", WinOp::createDir, "f.txt/x/y", nullptr, "Could not create Folder: y; WinError: ", true},
    // A ":" past the drive would name a data stream of another file.
    {"childWithColon", WinOp::createFile, "d", "inner.txt:hidden",
     "Could not create File: inner.txt:hidden; WinError: The given path's format is not supported.", false},
};

class WinFileTextTest : public TempFolderTest, public ::testing::WithParamInterface<WinTextCase> {};

TEST_P(WinFileTextTest, Text)
{
    const WinTextCase& c = GetParam();
    MoxFileRef ref = refTo(c.item);
    // Kept in a local because childPtr points at it until the call is done; without a child the
    // pointer is null and the operation applies to the item itself.
    const ucstring child = c.child ? U8(c.child) : ucstring();
    const ucstring* childPtr = c.child ? &child : nullptr;
    switch (c.op) {
    case WinOp::fileExists: EXPECT_FALSE(ref.fileExists(childPtr)); break;
    case WinOp::dirExists: EXPECT_FALSE(ref.dirExists(childPtr)); break;
    case WinOp::createFile: EXPECT_FALSE(ref.createFile(childPtr, false)); break;
    case WinOp::createDir: EXPECT_FALSE(ref.createDir(childPtr)); break;
    // This call returns a date and not a success flag, so its failure is judged by the error text
    // alone.
    case WinOp::modificationDate: ref.modificationDate(childPtr); break;
    }
    const std::string text = utf8(ref.errorString());
    if (c.prefixOnly) {
        // rfind with position 0 can match only at the very start, which makes this a test for the
        // prefix.
        EXPECT_EQ(0u, text.rfind(c.error, 0)) << text;
        EXPECT_GT(text.size(), std::string(c.error).size()) << "the runtime's message follows";
    } else {
        EXPECT_EQ(c.error, text);
    }
}

// The labels become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, WinFileTextTest, ::testing::ValuesIn(kWinTexts),
                         [](const auto& info) { return std::string(info.param.label); });

using WinFileRefFilesTest = TempFolderTest;

TEST_F(WinFileRefFilesTest, SlashAndBackslashInAChildBecomeDashes)
{
    MoxFileRef folder = refTo("d");
    const ucstring slash = U8("a/b"), backslash = U8("c\\d");
    ASSERT_TRUE(folder.createFile(&slash, false)) << utf8(folder.errorString());
    ASSERT_TRUE(folder.createDir(&backslash)) << utf8(folder.errorString());
    EXPECT_EQ(State::file, stateOf(at("d/a-b")));
    EXPECT_EQ(State::folder, stateOf(at("d/c-d")));
    // Removing by the name with the slash finds a-b, so lookups replace the character in the same
    // way as creation does.
    EXPECT_TRUE(folder.removeFile(&slash));
    EXPECT_EQ(State::gone, stateOf(at("d/a-b")));
}

// "C:" alone names the current folder on drive C, not its root: a volume's
// root must be listed and dated as the root whatever the current folder is.
TEST_F(WinFileRefFilesTest, AVolumeRootIsTheRootNotTheCurrentFolder)
{
    // root_name gives the drive without a backslash, such as "C:".
    const fs::path drive = root.root_name();
    ASSERT_FALSE(drive.empty());
    // The current folder gets a date the root cannot have.
    HANDLE folder = CreateFileW(at("d").wstring().c_str(), FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS, and SetFileTime needs the
    // right to write attributes.
    ASSERT_NE(folder, INVALID_HANDLE_VALUE);
    SYSTEMTIME when{};
    when.wYear = 2001;
    when.wMonth = 2;
    when.wDay = 3;
    FILETIME stamp{};
    ASSERT_TRUE(SystemTimeToFileTime(&when, &stamp));
    // The null arguments leave the creation and access times alone. The result is checked after
    // CloseHandle, since a failed ASSERT returns at once and would leave the handle open.
    const BOOL stamped = SetFileTime(folder, nullptr, nullptr, &stamp);
    CloseHandle(folder);
    ASSERT_TRUE(stamped);
    const std::string folderDate = refTo("d").modificationDate(nullptr).dateTimeString(false);
    ASSERT_EQ(folderDate.substr(0, 10), "02/03/2001");

    wchar_t saved[MAX_PATH + 1] = {0};
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH + 1, saved), 0u);
    // From here until the old folder is restored, results are only collected. An ASSERT in between
    // would return with the process still inside "d", which misleads later relative paths and
    // keeps Windows from deleting that folder.
    ASSERT_TRUE(SetCurrentDirectoryW(at("d").wstring().c_str()));
    MoxFileRefEx volumeRoot;
    const bool parsed = volumeRoot.parsePath(U8(drive.string() + "\\"));
    ucstringlist names;
    const bool listed = parsed && volumeRoot.listItems(&names, MoxFileRefPathStyleWindows);
    const MoxDateTime rootDate = volumeRoot.modificationDate(nullptr);
    const bool rootExists = volumeRoot.dirExists(nullptr);
    SetCurrentDirectoryW(saved);

    ASSERT_TRUE(listed) << utf8(volumeRoot.errorString());
    EXPECT_EQ(utf8(volumeRoot.pathAsString(MoxFileRefPathStyleWindows, true)), drive.string() + "\\");
    // inner.txt and sub are what "d" holds, so finding them would mean that the current folder was
    // listed in place of the root.
    for (const ucstring& name : names) {
        EXPECT_NE(utf8(name), "inner.txt");
        EXPECT_NE(utf8(name), "sub");
    }
    EXPECT_TRUE(rootExists);
    EXPECT_NE(rootDate.dateTimeString(false), folderDate);
}

TEST_F(WinFileRefFilesTest, ColonInAChildMakesNoStream)
{
    MoxFileRef folder = refTo("d");
    // On NTFS this name means a stream called hidden inside inner.txt, so a plain create or delete
    // would act on the existing file's streams and not on a file of its own.
    const ucstring stream = U8("inner.txt:hidden");
    EXPECT_FALSE(folder.fileExists(&stream));
    EXPECT_FALSE(folder.createFile(&stream, false));
    EXPECT_FALSE(folder.removeFile(&stream));
    EXPECT_EQ("inner data", readFile(at("d/inner.txt")));
}

TEST_F(WinFileRefFilesTest, DeleteOfAFileInUseCarriesTheWinError)
{
    // The handle shares reading but not deleting, so Windows refuses the delete for as long as it
    // is open.
    HANDLE held = CreateFileW(at("f.txt").wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    MoxFileRef ref = refTo("f.txt");
    const bool removed = ref.removeFile();
    // Closed before the checks, so that the file can be removed with the test's folder afterwards.
    CloseHandle(held);
    EXPECT_FALSE(removed);
    EXPECT_EQ(0u, utf8(ref.errorString()).rfind("Could not delete File: f.txt; WinError: ", 0))
        << utf8(ref.errorString());
    EXPECT_EQ(State::file, stateOf(at("f.txt")));
}

TEST_F(WinFileRefFilesTest, ModificationDateKeepsMilliseconds)
{
    // Two hours ago at .250 of its second (the library's own setter keeps only seconds).
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // A FILETIME counts 100 ns ticks in two 32-bit halves, joined here for arithmetic and split
    // again below.
    unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    ticks -= 2ULL * 3600 * 10000000;
    // The integer division drops the part below a second, 10000000 ticks; then 250 ms are added as
    // 2500000 ticks. A time ending in .873 becomes one ending in .250.
    ticks = ticks / 10000000 * 10000000 + 250 * 10000;
    FILETIME stamp{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    HANDLE file = CreateFileW(at("f.txt").wstring().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &stamp));
    CloseHandle(file);

    MoxFileRef ref = refTo("f.txt");
    const MoxDateTime date = ref.modificationDate();
    EXPECT_TRUE(ref.errorString().empty()) << utf8(ref.errorString());
    EXPECT_EQ(250, date.decodeTime().millisecond);
}

TEST(WinErrorMessage, CodeThenSystemText)
{
    const std::wstring denied = winErrorMessage(ERROR_ACCESS_DENIED);
    EXPECT_EQ(0u, denied.rfind(L"5 (", 0));
    EXPECT_EQ(L')', denied.back());
    // System message texts end in a line break, which must be gone before the closing bracket is
    // added.
    EXPECT_EQ(std::wstring::npos, denied.find(L'\n'));
    // The code is printed as an unsigned decimal number, and without a text there are no brackets
    // either.
    EXPECT_EQ(L"3735928559", winErrorMessage(0xDEADBEEF));  // no system text for it
}

class ClrFileSystemTest : public TempFolderTest {
protected:
    clr::String sys(const std::string& relative) const { return clr::String(at(relative).wstring()); }
};

TEST_F(ClrFileSystemTest, CreateNewNeverEmptiesAnExistingFile)
{
    EXPECT_THROW(clr::File::Open(sys("f.txt"), clr::FileMode::CreateNew), clr::IOException);
    EXPECT_EQ("file data", readFile(at("f.txt")));
    // The returned stream is closed at once, so the file can be read again on the next line.
    clr::File::Create(sys("f.txt")).Close();  // the runtime's Create does empty it
    EXPECT_EQ("", readFile(at("f.txt")));
}

TEST_F(ClrFileSystemTest, ExistenceTestsNeverThrow)
{
    // A trailing backslash still names the folder. The later rows could pass for something that
    // exists: cut at the null character the path would be f.txt, a star would match in a search,
    // and a colon names a stream. They must all answer false without an exception.
    const struct {
        std::wstring path;
        bool file;
        bool folder;
    } cases[] = {
        {at("f.txt").wstring(), true, false},
        {at("d").wstring(), false, true},
        {at("d").wstring() + L"\\", false, true},
        {at("nope").wstring(), false, false},
        {at("f.txt").wstring() + std::wstring(1, L'\0') + L"x", false, false},
        {at("d").wstring() + L"\\*", false, false},
        {at("d").wstring() + L"\\inner.txt:s", false, false},
        {L"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.file, clr::File::Exists(clr::String(c.path)));
        EXPECT_EQ(c.folder, clr::Directory::Exists(clr::String(c.path)));
    }
}

TEST_F(ClrFileSystemTest, DeleteAndCreateDirectory)
{
    EXPECT_NO_THROW(clr::File::Delete(sys("nope")));  // a missing file is not an error
    // Delete is for files only; given a folder it throws and leaves the folder in place.
    EXPECT_THROW(clr::File::Delete(sys("d")), clr::UnauthorizedAccessException);
    EXPECT_EQ(State::folder, stateOf(at("d")));
    // The length 3 keeps the null character inside the string; built from the bare literal it
    // would end after the "a".
    EXPECT_THROW(clr::File::Delete(clr::String(std::wstring(L"a\0b", 3))), clr::ArgumentException);

    // Missing parents are made along the way, and a folder that already exists is no error. A file
    // in the chain is one, and the file stays.
    clr::Directory::CreateDirectory(sys("x/y/z"));
    EXPECT_EQ(State::folder, stateOf(at("x/y/z")));
    EXPECT_NO_THROW(clr::Directory::CreateDirectory(sys("x/y")));
    EXPECT_THROW(clr::Directory::CreateDirectory(sys("f.txt/q")), clr::IOException);
    EXPECT_EQ(State::file, stateOf(at("f.txt")));
}

TEST_F(ClrFileSystemTest, LastWriteTimeOfMissingItemIsThe1601Epoch)
{
    const clr::DateTime missing = clr::File::GetLastWriteTime(sys("nope"));
    // A missing file gives the start of Windows file time, 1601-01-01 UTC, instead of an
    // exception. In zones west of UTC that is still 1600 in local time, hence the comparison with
    // less or equal.
    EXPECT_LE(missing.Year(), 1601);
    const clr::DateTime present = clr::FileInfo(sys("f.txt")).LastWriteTime();
    EXPECT_GE(present.Year(), 2020);
}

}  // namespace
