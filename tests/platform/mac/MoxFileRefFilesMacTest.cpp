// The macOS form's own side of the file-system operations: the "; MacError: "
// texts, names holding "/" (":" on disk), the native reference, the result
// codes of the Carbon stand-in and its POSIX mapping.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../FileTestSupport.h"
#include "MoxSeams.h"
#include "standin/apple/CarbonFiles.h"
#include "text/MoxDateTime.h"

using namespace filetest;

namespace {

enum class MacOp { fileExists, dirExists, createDir, modificationDate };

// One operation and the exact error text it must leave. A null child means the operation works on
// the item itself. The label becomes part of the test's name, so it must be unique and hold only
// letters and digits.
struct MacTextCase {
    const char* label;
    MacOp op;
    const char* item;
    const char* child;
    const char* error;
};

// Only the existence checks end in a MacError code here; the date and folder texts have none. In
// chainBlockedByFile the text names f.txt, the part of the path that stops the chain, and not x or
// y, which were never reached.
const MacTextCase kMacTexts[] = {
    {"fileExistsMissingChild", MacOp::fileExists, "d", "nope",
     "File does not exist: nope; MacError: -43 (File Not Found)"},
    {"dirExistsMissingChild", MacOp::dirExists, "d", "nope",
     "Folder does not exist: nope; MacError: -43 (File Not Found)"},
    // The child is named in its native form: "/" as ":", "%" as it is.
    {"childWithSlash", MacOp::fileExists, "d", "a/b", "File does not exist: a:b; MacError: -43 (File Not Found)"},
    {"childWithPercent", MacOp::fileExists, "d", "50%", "File does not exist: 50%; MacError: -43 (File Not Found)"},
    {"dateMissingItem", MacOp::modificationDate, "nope", nullptr, "File or Directory does not exist: nope"},
    {"dateMissingChild", MacOp::modificationDate, "d", "nope", "Item does not exist: nope"},
    {"chainBlockedByFile", MacOp::createDir, "f.txt/x/y", nullptr, "A File with that name already exists: f.txt"},
};

class MacFileTextTest : public TempFolderTest, public ::testing::WithParamInterface<MacTextCase> {};

TEST_P(MacFileTextTest, ExactText)
{
    const MacTextCase& c = GetParam();
    MoxFileRef ref = refTo(c.item);
    const ucstring child = c.child ? U8(c.child) : ucstring();
    // Points into the local above, so that string has to outlive the call. Null and a pointer to
    // an empty name are different arguments.
    const ucstring* childPtr = c.child ? &child : nullptr;
    // A new MacOp needs its own case here, or no operation runs before the text is compared. The
    // date's return value is left unchecked; only its text counts.
    switch (c.op) {
    case MacOp::fileExists: EXPECT_FALSE(ref.fileExists(childPtr)); break;
    case MacOp::dirExists: EXPECT_FALSE(ref.dirExists(childPtr)); break;
    case MacOp::createDir: EXPECT_FALSE(ref.createDir(childPtr)); break;
    case MacOp::modificationDate: ref.modificationDate(childPtr); break;
    }
    EXPECT_EQ(c.error, utf8(ref.errorString()));
}

INSTANTIATE_TEST_SUITE_P(Texts, MacFileTextTest, ::testing::ValuesIn(kMacTexts),
                         [](const auto& info) { return std::string(info.param.label); });

using MacFileRefFilesTest = TempFolderTest;

TEST_F(MacFileRefFilesTest, SlashInANameIsAColonOnDisk)
{
    // The child is handed over as a plain name, so its "/" is a character of the name and does not
    // lead into a folder "a".
    MoxFileRef folder = refTo("d");
    const ucstring child = U8("a/b");
    ASSERT_TRUE(folder.createFile(&child, false)) << utf8(folder.errorString());
    EXPECT_EQ(State::file, stateOf(at("d/a:b")));
    EXPECT_TRUE(folder.fileExists(&child));

    // The same item reached through its native path: its item holds "%2F".
    MoxFileRef item = refTo("d/a:b");
    // Coming from disk the mapping runs the other way: ":" becomes "/", which is then escaped as
    // "%2F" so that it cannot pass for a separator between items.
    EXPECT_EQ("a%2Fb", utf8(item.pathList().back()));
    EXPECT_TRUE(item.fileExists());
    EXPECT_TRUE(item.removeFile());
    EXPECT_EQ(State::gone, stateOf(at("d/a:b")));

    MoxFileRef made = refTo("d");
    // One item, not two: a single folder "x:y" is made, with no folder "x" above it.
    made.addItem(U8("x/y"));
    ASSERT_TRUE(made.createDir()) << utf8(made.errorString());
    EXPECT_EQ(State::folder, stateOf(at("d/x:y")));
}

TEST_F(MacFileRefFilesTest, NameOverTheNativeLimitIsRefusedNotCut)
{
    MoxFileRef folder = refTo("d");
    // One character over the limit of 255; the name of exactly 255 further down must still work.
    const std::string longName(256, 'n');
    const ucstring child = U8(longName);
    EXPECT_FALSE(folder.createFile(&child, false));
    EXPECT_EQ("Could not create File: " + longName + "; the name is longer than 255 characters.",
              utf8(folder.errorString()));
    // A name cut to fit would have created this file under a name the caller never gave.
    EXPECT_EQ(State::gone, stateOf(at("d/" + longName.substr(0, 255))));

    const ucstring fits = U8(std::string(255, 'n'));
    EXPECT_TRUE(folder.createFile(&fits, false)) << utf8(folder.errorString());
}

TEST_F(MacFileRefFilesTest, CreateCallFailureCarriesTheMacError)
{
    MoxFileRef folder = refTo("d");
    const ucstring dots = U8("..");
    // ".." resolves to the folder above, so the name is taken as a folder there.
    EXPECT_FALSE(folder.createFile(&dots, false));
    EXPECT_EQ("A Folder with that name already exists: ..", utf8(folder.errorString()));

    // 255 units fit the name buffer but not the POSIX limit of 255 bytes: the
    // create call's own code ends the text.
    std::string wide;
    // Each "é" is one UTF-16 unit but two bytes in UTF-8, so the name has 255 units and 510 bytes.
    // It passes the length check of the path code and fails only in the create call. Code -36 has
    // no meaning text, so the message ends at the number.
    for (int i = 0; i < 255; ++i)
        wide += "\xC3\xA9";
    const ucstring tooManyBytes = U8(wide);
    EXPECT_FALSE(folder.createFile(&tooManyBytes, false));
    EXPECT_EQ("Could not create File: " + wide + "; MacError: -36", utf8(folder.errorString()));

    // Stands after the checks that do not depend on permissions, so those run for the super-user
    // too.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    // Without write permission on the folder the create is denied, which maps to -54.
    chmod(at("d").c_str(), 0555);
    const ucstring child = U8("x.txt");
    EXPECT_FALSE(folder.createFile(&child, false));
    EXPECT_EQ("Could not create File: x.txt; MacError: -54 (Permission Error)", utf8(folder.errorString()));
    // Gives the folder its write permission back so that its contents can be removed again. The
    // checks in between are EXPECTs for this reason: an ASSERT would return early and leave the
    // folder read-only.
    chmod(at("d").c_str(), 0755);
}

// The link is removed, never the file it points to.
TEST_F(MacFileRefFilesTest, RemovingALinkKeepsItsTarget)
{
    // The link lies in "d" and its target outside it, so each can be checked on its own after the
    // removal.
    ASSERT_EQ(0, symlink(at("f.txt").c_str(), at("d/link").c_str()));
    MoxFileRef folder = refTo("d");
    const ucstring link = U8("link");
    EXPECT_TRUE(folder.fileExists(&link));
    EXPECT_TRUE(folder.removeFile(&link)) << utf8(folder.errorString());
    EXPECT_EQ(State::gone, stateOf(at("d/link")));
    EXPECT_EQ("file data", readFile(at("f.txt")));
}

// A Network path has no native counterpart here: nothing is made for it.
TEST_F(MacFileRefFilesTest, CreateDirUnderNetworkFails)
{
    MoxFileRef ref;
    ASSERT_TRUE(ref.parsePath(U8("//moxnoserver/moxnoshare/x")));
    EXPECT_FALSE(ref.createDir());
    EXPECT_EQ("Path is invalid.", utf8(ref.errorString()));
    // The POSIX rendering of a Network path starts with the server's name, so a create that used
    // it would leave a folder of that name directly under the root.
    EXPECT_EQ(State::gone, stateOf("/moxnoserver"));
}

// A volume whose mount folder is gone: nothing is made in its place, neither
// the mount folder nor anything below it.
TEST_F(MacFileRefFilesTest, CreateDirNeverMakesAVolumesMountFolder)
{
    const std::string mount = (root / "mnt" / "Gone").string();
    // Only the parent of the mount folder is made. "Gone" could therefore be created without
    // trouble, and its absence at the end shows that createDir refused by itself.
    fs::create_directories(root / "mnt");
    // The source captures the local mount by reference, so it must be taken out before this
    // function returns. It answers 2 for three entries because the leading start-up entry is not
    // counted.
    setMoxVolumeSource([&](ucstringlist* out) -> short {
        if (out)
            *out = {U8("Boot="), U8("Boot="), U8("Gone=" + mount)};
        return 2;
    });
    MoxFileRef below;
    // Through the volume list these items stand for x/y below the mount folder, so creating the
    // whole chain would have to make "Gone" first.
    below.mutablePathList() = {U8("Volumes"), U8("Gone"), U8("x"), U8("y")};
    below.setDefined(true);
    const bool made = below.createDir();
    const std::string belowError = utf8(below.errorString());
    MoxFileRef volume;
    // The volume alone: here the mount folder itself is the item to create, and the answer must be
    // the same.
    volume.mutablePathList() = {U8("Volumes"), U8("Gone")};
    volume.setDefined(true);
    const bool madeVolume = volume.createDir();
    // Put back before the checks, and with no ASSERT above it that could leave the function early.
    setMoxVolumeSource(nullptr);

    EXPECT_FALSE(made);
    EXPECT_EQ("Volume is not mounted: Gone", belowError);
    EXPECT_FALSE(madeVolume);
    EXPECT_EQ("Volume is not mounted: Gone", utf8(volume.errorString()));
    EXPECT_EQ(State::gone, stateOf(mount));
}

TEST_F(MacFileRefFilesTest, MissingItemDirectlyUnderTheRootIsValid)
{
    MoxFileRef ref;
    // The temporary folder's name goes into the item so that it is unlikely to match something
    // already under the root.
    ASSERT_TRUE(ref.parsePath(U8("/moxfiles-not-there-" + root.filename().string())));
    // Both start as true so that the checks show the call clearing them. The item is missing, so
    // it is neither kind, but its folder "/" exists and that is enough for the path to be valid.
    bool isDir = true, isFile = true;
    EXPECT_TRUE(ref.isValid(&isDir, &isFile, false));
    EXPECT_FALSE(isDir);
    EXPECT_FALSE(isFile);
}

TEST_F(MacFileRefFilesTest, PathAsFSRefOfItemOrFolder)
{
    FSRef ref;
    // With true the item itself must exist. With false a missing item falls back to its folder, so
    // "d/new.txt" gives a reference to "d".
    MoxFileRef missing = refTo("d/new.txt");
    EXPECT_FALSE(missing.pathAsFSRef(&ref, true));
    ASSERT_TRUE(missing.pathAsFSRef(&ref, false));
    EXPECT_EQ(at("d").string(), ref.path);

    MoxFileRef file = refTo("d/inner.txt");
    ASSERT_TRUE(file.pathAsFSRef(&ref, true));
    EXPECT_EQ(at("d/inner.txt").string(), ref.path);
    EXPECT_FALSE(file.pathAsFSRef(nullptr, true));

    // Here the folder is missing as well, so there is nothing to fall back to. The caller gets
    // false and no error text.
    MoxFileRef invalid = refTo("nope/x");
    EXPECT_FALSE(invalid.pathAsFSRef(&ref, false));
    EXPECT_TRUE(invalid.errorString().empty());
}

TEST(MacErrorText, CodesWithAndWithoutMeaning)
{
    // A code without a known meaning gives the bare number, with no parentheses. The last row is
    // the smallest int, written as a subtraction because 2147483648 does not fit an int; turning
    // it into text by negating it first would overflow.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {-43, "-43 (File Not Found)"},
        {-36, "-36"},
        {0, "0 (No Error)"},
        {-33, "-33 (Directory Full)"},
        {-47, "-47 (File/Folder is in use)"},
        {-120, "-120 (Folder Not Found)"},
        {-124, "-124 (Volume was Disconnected)"},
        {1, "1"},
        {-2147483647 - 1, "-2147483648"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, utf8(MoxFileRef::ucstringFromMacError(c.code))) << c.code;
}

TEST(MacErrorFromErrno, EveryMappedErrno)
{
    // Several errno values share one code, such as EACCES and EPERM at -54 or EBUSY and ENOTEMPTY
    // at -47, so a code cannot be turned back into its errno.
    const struct {
        int errnoValue;
        OSErr code;
    } cases[] = {
        {0, 0},        {ENOENT, -43}, {EEXIST, -48}, {ENOTDIR, -120}, {EACCES, -54},    {EPERM, -54}, {EROFS, -44},
        {ENOSPC, -34}, {EMFILE, -42}, {EBUSY, -47},  {EINVAL, -50},   {ENOTEMPTY, -47}, {EIO, -36},   {ELOOP, -36},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.code, macErrorFromErrno(c.errnoValue)) << std::strerror(c.errnoValue);
}

class CarbonStandinTest : public TempFolderTest {
protected:
    FSRef refOf(const std::string& relative)
    {
        FSRef ref{};
        Boolean isDir = 0;
        EXPECT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(at(relative).c_str()), &ref, &isDir));
        return ref;
    }
};

TEST_F(CarbonStandinTest, PathMakeRefCodes)
{
    FSRef ref;
    // Neither 0 nor 1, so the 1 at the end must have been written by the call.
    Boolean isDir = 2;
    EXPECT_EQ(fnfErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(at("nope").c_str()), &ref, &isDir));
    // A path that runs through a file fails on the folder part, hence dirNFErr; where only the
    // last item is missing the code is fnfErr.
    EXPECT_EQ(dirNFErr,
              FSPathMakeRef(reinterpret_cast<const UInt8*>((at("f.txt").string() + "/x").c_str()), &ref, &isDir));
    EXPECT_EQ(paramErr, FSPathMakeRef(nullptr, &ref, &isDir));
    EXPECT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(at("d").c_str()), &ref, &isDir));
    EXPECT_EQ(1, isDir);
}

// As on a Mac, a leaf link is followed: the reference names what it points
// to, its name and kind are the target's; only the option not to follow
// keeps the link itself.
TEST_F(CarbonStandinTest, PathMakeRefFollowsALeafLink)
{
    ASSERT_EQ(0, symlink(at("f.txt").c_str(), at("d/tofile").c_str()));
    // A relative target is resolved from the folder that holds the link, so "sub" here means
    // "d/sub".
    ASSERT_EQ(0, symlink("sub", at("d/tofolder").c_str()));
    struct {
        const char* link;
        const char* target;
        Boolean isDir;
    } cases[] = {
        {"d/tofile", "f.txt", 0},
        {"d/tofolder", "d/sub", 1},
    };
    for (const auto& c : cases) {
        const std::string link = at(c.link).string();
        // Made canonical because the temporary folder may itself lie behind a link, and the
        // reference holds the resolved path.
        const std::string target = fs::canonical(at(c.target)).string();
        FSRef ref{};
        Boolean isDir = 2;
        ASSERT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(link.c_str()), &ref, &isDir)) << c.link;
        EXPECT_EQ(target, ref.path) << c.link;
        EXPECT_EQ(c.isDir, isDir) << c.link;
        HFSUniStr255 name{};
        FSRefParam pb{};
        pb.ref = &ref;
        pb.outName = &name;
        ASSERT_EQ(noErr, PBGetCatalogInfoSync(&pb));
        EXPECT_EQ(fs::path(target).filename().string(), utf8(ucstring(name.unicode, name.unicode + name.length)));

        FSRef itself{};
        ASSERT_EQ(noErr, FSPathMakeRefWithOptions(reinterpret_cast<const UInt8*>(link.c_str()),
                                                  kFSPathMakeRefDoNotFollowLeafSymlink, &itself, &isDir));
        // Only the last link is kept; links in the folders above are still resolved. So the
        // expected path is the canonical "d" with the link's own name added.
        EXPECT_EQ(fs::canonical(at("d")).string() + "/" + fs::path(link).filename().string(), itself.path);
    }
    // A link to nothing names nothing.
    ASSERT_EQ(0, symlink(at("nope").c_str(), at("d/dangling").c_str()));
    FSRef ref{};
    EXPECT_EQ(fnfErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(at("d/dangling").c_str()), &ref, nullptr));
}

TEST_F(CarbonStandinTest, CatalogDateNameAndParents)
{
    // The first entry is the access time and the second the modification time. Only the second has
    // the half second, which tells the two apart in the fraction below.
    const struct timespec times[2] = {{1700000000, 0}, {1700000000, 500000000}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, at("d/inner.txt").c_str(), times, 0));
    FSRef ref = refOf("d/inner.txt");
    FSCatalogInfo info{};
    HFSUniStr255 name{};
    FSRef parent{};
    FSRefParam pb{};
    pb.ref = &ref;
    pb.whichInfo = kFSCatInfoContentMod | kFSCatInfoParentDirID;
    pb.catInfo = &info;
    pb.outName = &name;
    pb.parentRef = &parent;
    ASSERT_EQ(noErr, PBGetCatalogInfoSync(&pb));
    // Mac dates count from 1904 and POSIX times from 1970; the second number is the distance in
    // seconds. The sum, 3782844800, is too large for a signed 32-bit value but below 2^32, so
    // highSeconds is 0 and lowSeconds holds all of it.
    const long long macSeconds = 1700000000LL + 2082844800LL;
    EXPECT_EQ(macSeconds >> 32, info.contentModDate.highSeconds);
    EXPECT_EQ(static_cast<UInt32>(macSeconds), info.contentModDate.lowSeconds);
    // The fraction counts 65536ths of a second: 0.5 * 65536 = 32768.
    EXPECT_EQ(32768, info.contentModDate.fraction);
    EXPECT_EQ("inner.txt", utf8(ucstring(name.unicode, name.unicode + name.length)));
    EXPECT_EQ(at("d").string(), parent.path);

    // Walking up ends at the root folder, whose parent is fsRtParID.
    FSRef walk = ref;
    int steps = 0;
    for (;; ++steps) {
        FSRefParam up{};
        FSRef next{};
        up.ref = &walk;
        up.catInfo = &info;
        up.outName = &name;
        up.parentRef = &next;
        ASSERT_EQ(noErr, PBGetCatalogInfoSync(&up));
        // Tested before walk moves on, so that walk still names the root folder after the loop.
        if (info.parentDirID == fsRtParID)
            break;
        // Ends the walk should the parents ever form a circle.
        ASSERT_LT(steps, 64);
        walk = next;
    }
    EXPECT_STREQ("/", walk.path);
    // The root folder's name is that of the start-up volume, not "/".
    EXPECT_EQ(kStandinStartupVolumeName, utf8(ucstring(name.unicode, name.unicode + name.length)));
}

TEST_F(CarbonStandinTest, CreateAndDeleteCodes)
{
    FSRef folder = refOf("d");
    // Names go in as UTF-16 units with a separate length and no terminator, so nameLength must be
    // set along with name.
    const UniChar inner[] = {'i', 'n', 'n', 'e', 'r', '.', 't', 'x', 't'};
    FSRefParam pb{};
    pb.ref = &folder;
    pb.name = inner;
    pb.nameLength = 9;
    EXPECT_EQ(dupFNErr, PBCreateFileUnicodeSync(&pb));
    // The code is returned and also stored in the block.
    EXPECT_EQ(dupFNErr, pb.ioResult);

    // These calls take ":" in a name as an error, and so they do an empty name, tried next by
    // setting only the length to 0.
    const UniChar bad[] = {'a', ':', 'b'};
    pb.name = bad;
    pb.nameLength = 3;
    EXPECT_EQ(paramErr, PBCreateDirectoryUnicodeSync(&pb));
    pb.nameLength = 0;
    EXPECT_EQ(paramErr, PBCreateFileUnicodeSync(&pb));

    // The parent is now a file, so there is no folder to create in, whatever the name.
    FSRef file = refOf("f.txt");
    pb.ref = &file;
    pb.name = inner;
    pb.nameLength = 9;
    EXPECT_EQ(dirNFErr, PBCreateFileUnicodeSync(&pb));

    // A folder that is not empty is busy; an empty one goes.
    FSRefParam del{};
    del.ref = &folder;
    // The folder "d" still holds inner.txt and sub.
    EXPECT_EQ(fBsyErr, PBDeleteObjectSync(&del));
    FSRef sub = refOf("d/sub");
    del.ref = &sub;
    EXPECT_EQ(noErr, PBDeleteObjectSync(&del));
    // The reference outlives the item it names, so a second delete finds nothing and answers
    // fnfErr.
    EXPECT_EQ(fnfErr, PBDeleteObjectSync(&del));
}

}  // namespace
