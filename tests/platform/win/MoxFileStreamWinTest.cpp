// The Windows form's file sharing: a reading stream lets others read, a
// writing stream shares nothing.

#include <gtest/gtest.h>

#include <string>

#include "../FileTestSupport.h"
#include "MoxFileStream.h"

using filetest::utf8;

namespace {

class FileStreamWinTest : public filetest::TempFolderTest {};

// The order of attaching and detaching carries this test. Detaching the second reader leaves the
// first one open, and that alone is enough to refuse the writer. Once the first is detached too,
// the same writer object, already refused once, can attach.
TEST_F(FileStreamWinTest, ReadersShareWritersDoNot)
{
    MoxFileStream first(16), second(16);
    ASSERT_TRUE(first.attachToFile(refTo("f.txt"), MoxFileStreamModeRead, nullptr)) << utf8(first.errorString());
    EXPECT_FALSE(first.fileStreamIsNull());
    EXPECT_TRUE(second.attachToFile(refTo("f.txt"), MoxFileStreamModeRead, nullptr)) << utf8(second.errorString());
    second.detachFromFile();
    EXPECT_TRUE(second.fileStreamIsNull());

    // A reader already has it open, so a writer is refused.
    MoxFileStream writer(0);
    EXPECT_FALSE(writer.attachToFile(refTo("f.txt"), MoxFileStreamModeWrite, nullptr));
    // Only the beginning is compared, since what follows is the system's own error.
    EXPECT_EQ(utf8(writer.errorString()).rfind("Could not open file; WinError: ", 0), 0u) << utf8(writer.errorString());
    first.detachFromFile();

    ASSERT_TRUE(writer.attachToFile(refTo("f.txt"), MoxFileStreamModeWrite, nullptr)) << utf8(writer.errorString());
    MoxFileStream reader(0);
    EXPECT_FALSE(reader.attachToFile(refTo("f.txt"), MoxFileStreamModeRead, nullptr));
    EXPECT_EQ(utf8(reader.errorString()).rfind("Could not open file; WinError: ", 0), 0u) << utf8(reader.errorString());
}

TEST_F(FileStreamWinTest, TheForkNameIsNotUsed)
{
    const ucstring resource = filetest::U8("MoxFileStreamResourceFork");
    MoxFileStream stream(0);
    // A fork name is passed, yet attaching succeeds and the size is the one expected of f.txt: the
    // argument is accepted without effect.
    EXPECT_TRUE(stream.attachToFile(refTo("f.txt"), MoxFileStreamModeRead, &resource)) << utf8(stream.errorString());
    EXPECT_EQ(stream.size(), 9);
}

}  // namespace
