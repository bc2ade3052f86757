// The fork calls of the Apple stand-in answer as a Mac does: end-of-file and
// position codes, the offset after a size change, and unknown fork numbers.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../FileTestSupport.h"
#include "standin/apple/CarbonForks.h"

namespace {

class CarbonForksTest : public filetest::TempFolderTest {
protected:
    // Opens the data fork, which an empty fork name selects. Failures are reported with EXPECT, so
    // the test runs on with whatever refNum holds, -1 at the start. The caller closes the fork.
    FSIORefNum openFork(const std::string& name, SInt8 permission)
    {
        FSRef ref;
        const std::string path = at(name).string();
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
        FSIORefNum refNum = -1;
        EXPECT_EQ(FSOpenFork(&ref, 0, nullptr, permission, &refNum), noErr);
        return refNum;
    }
};

TEST_F(CarbonForksTest, PositionsAndReadsNearTheEnd)
{
    const FSIORefNum fork = openFork("f.txt", fsRdPerm);  // "file data", 9 bytes
    SInt64 at = -1;
    struct Case {
        UInt16 mode;
        SInt64 offset;
        OSErr result;
        SInt64 expected;
    };
    // The rows run in order on one open fork, and each starts from the position the row before
    // left. From 4, mark plus 2 gives 6; end plus -9 gives 9 - 9 = 0. Position 20 is past the end,
    // so the call answers eofErr but still moves to 9. From 3, mark plus -5 would be -2: posErr,
    // and the position stays at 3.
    const Case cases[] = {
        {fsFromStart, 4, noErr, 4},   {fsFromMark, 2, noErr, 6},  {fsFromLEOF, -9, noErr, 0},
        {fsFromStart, 20, eofErr, 9}, {fsFromStart, 3, noErr, 3}, {fsFromMark, -5, posErr, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FSSetForkPosition(fork, c.mode, c.offset), c.result) << c.mode << " " << c.offset;
        EXPECT_EQ(FSGetForkPosition(fork, &at), noErr);
        EXPECT_EQ(at, c.expected) << c.mode << " " << c.offset;
    }

    char bytes[16] = {};
    ByteCount got = 0;
    // A short read still delivers its bytes: from offset 5 only 9 - 5 = 4 of the 16 are there, and
    // eofErr comes along with them. The mark is then at 9, so the next read gets nothing.
    EXPECT_EQ(FSReadFork(fork, fsFromStart, 5, 16, bytes, &got), eofErr);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(std::string(bytes, got), "data");
    EXPECT_EQ(FSReadFork(fork, fsAtMark, 0, 1, bytes, &got), eofErr);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(FSCloseFork(fork), noErr);
    EXPECT_EQ(FSCloseFork(fork), rfNumErr);
    EXPECT_EQ(FSGetForkSize(fork, &at), rfNumErr);
}

TEST_F(CarbonForksTest, ShrinkingMovesTheOffsetToTheNewEnd)
{
    const FSIORefNum fork = openFork("f.txt", fsRdWrPerm);
    ByteCount put = 0;
    // Appending at the end makes 9 + 3 = 12 bytes and leaves the position past the later size of
    // 4, which is what lets the shrink move it.
    EXPECT_EQ(FSWriteFork(fork, fsFromLEOF, 0, 3, "!!!", &put), noErr);
    EXPECT_EQ(put, 3u);
    SInt64 value = 0;
    EXPECT_EQ(FSGetForkSize(fork, &value), noErr);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(FSSetForkSize(fork, fsFromStart, 4), noErr);
    EXPECT_EQ(FSGetForkPosition(fork, &value), noErr);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(FSSetForkSize(fork, fsFromStart, 6), noErr);  // growing leaves the offset
    EXPECT_EQ(FSGetForkPosition(fork, &value), noErr);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(FSCloseFork(fork), noErr);
    // Growing from 4 to 6 fills with zero bytes; the explicit length keeps them in the expected
    // string, which would otherwise stop at the first one.
    EXPECT_EQ(filetest::readFile(at("f.txt")), std::string("file\0\0", 6));
}

TEST_F(CarbonForksTest, FoldersAndOtherForksDoNotOpen)
{
    FSRef folder;
    const std::string path = at("d").string();
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &folder, nullptr), noErr);
    // Starts at a value other than -1, so the check below proves that the failed open wrote it.
    FSIORefNum refNum = 7;
    EXPECT_EQ(FSOpenFork(&folder, 0, nullptr, fsRdPerm, &refNum), notAFileErr);
    EXPECT_EQ(refNum, -1);

    HFSUniStr255 name;
    ASSERT_EQ(FSGetResourceForkName(&name), noErr);
    EXPECT_EQ(name.length, 13);
    FSRef file;
    const std::string filePath = at("f.txt").string();
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(filePath.c_str()), &file, nullptr), noErr);
    EXPECT_EQ(FSOpenFork(&file, name.length, name.unicode, fsRdPerm, &refNum), errFSForkNotFound);
    // One unit over the 255 a fork name may hold, so the name itself is refused instead of being
    // looked up.
    UniChar tooLong[256] = {};
    EXPECT_EQ(FSOpenFork(&file, 256, tooLong, fsRdPerm, &refNum), errFSBadForkName);
    ASSERT_EQ(FSGetDataForkName(&name), noErr);
    EXPECT_EQ(name.length, 0);
}

}  // namespace
