// The macOS form's forks: only the data fork exists here, and a write that
// the system refuses at the very end of a save is reported.

#include <gtest/gtest.h>

#include <string>

#include "../FileTestSupport.h"
#include "MoxFileStream.h"
#include "MoxStringListFile.h"

using filetest::U8;
using filetest::utf8;

namespace {

class FileStreamMacTest : public filetest::TempFolderTest {};

TEST_F(FileStreamMacTest, DataForkByNameOrNoName)
{
    const ucstring dataFork = U8("MoxFileStreamDataFork");
    for (const ucstring* name : {static_cast<const ucstring*>(nullptr), &dataFork}) {
        MoxFileStream stream(16);
        EXPECT_TRUE(stream.attachToFile(refTo("f.txt"), MoxFileStreamModeRead, name)) << utf8(stream.errorString());
        EXPECT_EQ(stream.size(), 9);
        EXPECT_NE(stream.forkRefNum(), -1);
        stream.detachFromFile();
        EXPECT_EQ(stream.forkRefNum(), -1);
    }
}

TEST_F(FileStreamMacTest, OtherForksHaveNoPOSIXCounterpart)
{
    struct Case {
        ucstring name;
        const char* text;
    };
    const Case cases[] = {
        {U8("MoxFileStreamResourceFork"), "Could not open file; MacError: -1409"},
        {U8("com.example.named"), "Could not open file; MacError: -1409"},
        // Cut to 255 units, so the name is not refused as too long (-1405).
        {ucstring(300, static_cast<unichar>('n')), "Could not open file; MacError: -1409"},
    };
    for (const Case& c : cases) {
        for (MoxFileStreamMode mode : {MoxFileStreamModeRead, MoxFileStreamModeWrite}) {
            MoxFileStream stream(0);
            EXPECT_FALSE(stream.attachToFile(refTo("f.txt"), mode, &c.name));
            EXPECT_EQ(utf8(stream.errorString()), c.text);
            EXPECT_FALSE(stream.attached());
            EXPECT_EQ(stream.forkRefNum(), -1);
        }
    }
    EXPECT_EQ(filetest::readFile(at("f.txt")), "file data");
}

// The last buffered bytes of a save go out before it answers, so a disk that
// refuses them makes the save fail instead of reporting success.
TEST_F(FileStreamMacTest, SaveReportsTheLastWrite)
{
    MoxFileRef full;
    ASSERT_TRUE(full.parsePath(U8("/dev/full")));
    if (!full.fileExists(nullptr))
        GTEST_SKIP() << "no /dev/full here";
    EXPECT_EQ(
        utf8(stringlistSaveToFile(ucstringlist{U8("A"), U8("B")}, full, StringLineEndingTypeCR, kCharSetUTF8, true)),
        "Could not write to file; MacError: -34 (Disk Full)");
}

}  // namespace
