// The buffered file stream on files in a temporary folder: attaching, the
// reading window, collected writes and when they reach the file.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "MoxFileStream.h"

using filetest::readFile;
using filetest::State;
using filetest::stateOf;
using filetest::utf8;
using filetest::writeFile;

namespace {

// Drives a buffered stream through real files and checks both what its calls return and what has
// reached the disk at that moment. Tests attach a stream, move it or transfer bytes, then compare
// with known text. Writes collect in memory until a move, a resize, a detach, destruction or lack
// of room sends them out, so the stream's size and the size on disk can differ in between. Inner
// scopes and reset() therefore end a stream before the file's content is read back. Buffer size 0
// runs beside buffered sizes in several tests to show where the two agree.
std::string pattern(std::size_t n)
{
    std::string bytes;
    // Steps of 7 visit all 26 letters before one repeats, and i / 26 shifts each following run by
    // one: index 0 gives A, 1 gives H, 26 gives B. A piece that is lost, doubled or shifted by one
    // window thus changes the text; the sequence itself repeats after 676 bytes.
    for (std::size_t i = 0; i < n; ++i)
        bytes += static_cast<char>('A' + (i * 7 + i / 26) % 26);
    return bytes;
}

// The length on disk, which can be read while a writing stream keeps the
// file to itself (the Windows form shares nothing then).
std::uintmax_t sizeOnDisk(const filetest::fs::path& path)
{
    return filetest::fs::file_size(path);
}

// The pointer borrows the string's memory. A temporary made from a literal, as in bytesOf("AB"),
// lives until the end of the full expression, which is long enough for the write call it is passed
// to.
const std::uint8_t* bytesOf(const std::string& text)
{
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

class FileStreamTest : public filetest::TempFolderTest {
protected:
    // A stream attached to the item below the temporary folder.
    std::unique_ptr<MoxFileStream> open(const std::string& name, MoxFileStreamMode mode, int bufferSize)
    {
        auto stream = std::make_unique<MoxFileStream>(bufferSize);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. After a failed attach the caller still receives a stream, but a detached one.
        EXPECT_TRUE(stream->attachToFile(refTo(name), mode, nullptr)) << utf8(stream->errorString());
        return stream;
    }

    // Returns just the bytes delivered: a short read trims the string, and a result of zero or
    // below gives an empty one. Callers can therefore ask for more than the file holds and compare
    // the text directly.
    std::string read(MoxFileStream& stream, int count)
    {
        std::string out(static_cast<std::size_t>(count), '\0');
        const int got = stream.readBytes(reinterpret_cast<std::uint8_t*>(out.data()), count);
        out.resize(static_cast<std::size_t>(got > 0 ? got : 0));
        return out;
    }
};

TEST_F(FileStreamTest, AttachingInReadModeNeedsTheFile)
{
    MoxFileStream stream(16384);
    EXPECT_FALSE(stream.attachToFile(refTo("missing.txt"), MoxFileStreamModeRead, nullptr));
    EXPECT_EQ(utf8(stream.errorString()), "File does not exist.");
    EXPECT_FALSE(stream.attached());
    // The refused attach must not leave an empty file behind.
    EXPECT_EQ(stateOf(at("missing.txt")), State::gone);

    // A folder of that name is refused with the same message as a missing item.
    EXPECT_FALSE(stream.attachToFile(refTo("d"), MoxFileStreamModeRead, nullptr));
    EXPECT_EQ(utf8(stream.errorString()), "File does not exist.");
}

TEST_F(FileStreamTest, AttachingInWriteModeCreatesTheFileAndKeepsAnExistingOne)
{
    {
        // The scope destroys the stream before the file is read back, since a writing stream may
        // hold the file exclusively.
        auto stream = open("new.txt", MoxFileStreamModeWrite, 16384);
        EXPECT_EQ(stream->size(), 0);
        EXPECT_EQ(stateOf(at("new.txt")), State::file);
    }
    EXPECT_EQ(readFile(at("new.txt")), "");

    writeFile(at("xyz.txt"), "XYZ");
    {
        auto stream = open("xyz.txt", MoxFileStreamModeWrite, 16384);
        EXPECT_EQ(stream->size(), 3);
        // Attaching starts at position 0 and does not truncate, so two bytes replace X and Y while
        // Z survives.
        EXPECT_EQ(stream->writeBytes(bytesOf("AB"), 2), 2);
    }
    EXPECT_EQ(readFile(at("xyz.txt")), "ABZ");

    {
        auto stream = open("xyz.txt", MoxFileStreamModeWrite, 16384);
        // Emptying an existing file takes this explicit resize; without it the result would be
        // "ABZ" again.
        EXPECT_TRUE(stream->resize(0, MoxStreamDirectionFromStart));
        EXPECT_EQ(stream->writeBytes(bytesOf("AB"), 2), 2);
    }
    EXPECT_EQ(readFile(at("xyz.txt")), "AB");

    MoxFileStream blocked(0);
    EXPECT_FALSE(blocked.attachToFile(refTo("d"), MoxFileStreamModeWrite, nullptr));
    // rfind with start position 0 can match only at index 0, so the comparison means "begins
    // with". The text after the prefix is left open.
    EXPECT_EQ(utf8(blocked.errorString()).rfind("Could not create file: ", 0), 0u) << utf8(blocked.errorString());
}

TEST_F(FileStreamTest, CollectedBytesReachTheFileWhenFullMovedOrDestroyed)
{
    auto stream = open("out.bin", MoxFileStreamModeWrite, 16384);
    const std::string ten = pattern(10);
    EXPECT_EQ(stream->writeBytes(bytesOf(ten), 10), 10);
    // Position and size count the collected bytes although the disk still shows an empty file.
    EXPECT_EQ(stream->position(), 10);
    EXPECT_EQ(stream->size(), 10);
    EXPECT_EQ(sizeOnDisk(at("out.bin")), 0u);

    // Moving writes them out first.
    EXPECT_TRUE(stream->reposition(0, MoxStreamDirectionFromEnd));
    EXPECT_EQ(sizeOnDisk(at("out.bin")), 10u);

    // A write larger than the buffer, with nothing collected, goes to the file at once.
    const std::string big = pattern(20000);
    EXPECT_EQ(stream->writeBytes(bytesOf(big), 20000), 20000);
    EXPECT_EQ(sizeOnDisk(at("out.bin")), 20010u);

    // A write that does not fit behind the collected bytes sends those first.
    EXPECT_EQ(stream->writeBytes(bytesOf(ten), 10), 10);
    const std::string most = pattern(16380);
    // The 10 collected bytes plus 16380 make 16390, more than the 16384 the buffer holds. The ten
    // go out, giving 20010 + 10 = 20020 on disk, and the 16380 stay collected.
    EXPECT_EQ(stream->writeBytes(bytesOf(most), 16380), 16380);
    EXPECT_EQ(sizeOnDisk(at("out.bin")), 20020u);
    // Destruction writes the last 16380 bytes; the file can be compared as a whole only after
    // this.
    stream.reset();
    EXPECT_TRUE(readFile(at("out.bin")) == ten + big + ten + most);
}

TEST_F(FileStreamTest, WithoutABufferEveryWriteGoesStraightToTheFile)
{
    auto stream = open("log.txt", MoxFileStreamModeWrite, 0);
    // Five letters and one CR make the 6 bytes returned, and they are on disk before the stream is
    // closed.
    EXPECT_EQ(stream->writeLine(std::string("first"), StringLineEndingTypeCR), 6);
    EXPECT_EQ(sizeOnDisk(at("log.txt")), 6u);
    EXPECT_EQ(stream->buffer(), nullptr);
    stream.reset();
    EXPECT_EQ(readFile(at("log.txt")), "first\r");
}

TEST_F(FileStreamTest, ReadingEndsWithAWarning)
{
    writeFile(at("100.bin"), pattern(100));
    for (int bufferSize : {16384, 0}) {
        auto stream = open("100.bin", MoxFileStreamModeRead, bufferSize);
        // Asking for 150 bytes of a 100-byte file is a short read, not an error.
        EXPECT_EQ(read(*stream, 150), pattern(100));
        EXPECT_EQ(utf8(stream->errorString()), "");
        std::uint8_t byte = 0;
        EXPECT_EQ(stream->readBytes(&byte, 1), 0);
        // At the end both forms return 0, but the warning is set only when there is a buffer.
        EXPECT_EQ(utf8(stream->warningString()), bufferSize ? "No bytes left to read." : "") << bufferSize;
    }
}

// Reads in pieces of one size through a small window; every byte must come
// back in order, across windows and around the direct reads of whole windows.
class WindowReads : public FileStreamTest, public ::testing::WithParamInterface<int> {};

TEST_P(WindowReads, DeliverTheFileWithoutLoss)
{
    const std::string content = pattern(1000);
    writeFile(at("win.bin"), content);
    auto stream = open("win.bin", MoxFileStreamModeRead, 16);
    std::string back;
    // The guard ends the loop if the position stops advancing. One-byte pieces need 1000 rounds,
    // so 2000 leaves room; a loop cut short shows up in the final comparison.
    for (int guard = 0; guard < 2000 && !stream->atEnd(); ++guard) {
        std::string peeked(static_cast<std::size_t>(GetParam()), '\0');
        // Peeking first and reading the same count afterwards must give identical bytes, also
        // where the piece reaches beyond the current window or the end of the file.
        const int seen = stream->peekBytes(reinterpret_cast<std::uint8_t*>(peeked.data()), GetParam());
        peeked.resize(static_cast<std::size_t>(seen));
        const std::int64_t before = stream->position();
        const std::string piece = read(*stream, GetParam());
        ASSERT_EQ(utf8(stream->errorString()), "");
        ASSERT_EQ(peeked, piece) << "at " << before;
        back += piece;
    }
    EXPECT_EQ(back, content);
}

// The sizes lie around the 16-byte window: below it, one less, exact, one more, two windows plus
// one, four whole windows, and the entire file in one call.
INSTANTIATE_TEST_SUITE_P(PieceSizes, WindowReads, ::testing::Values(1, 3, 15, 16, 17, 33, 64, 1000));

TEST_F(FileStreamTest, PeekingLeavesThePosition)
{
    writeFile(at("p.bin"), pattern(40));
    for (int bufferSize : {16, 0}) {
        auto stream = open("p.bin", MoxFileStreamModeRead, bufferSize);
        // Bytes 14 to 18 reach across offset 16, the size of the small window, so the peek asks
        // for more than the two bytes before that offset.
        EXPECT_TRUE(stream->reposition(14, MoxStreamDirectionFromStart));
        std::uint8_t peeked[5] = {};
        EXPECT_EQ(stream->peekBytes(peeked, 5), 5);
        EXPECT_EQ(stream->position(), 14);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(peeked), 5), pattern(40).substr(14, 5));
        // Reading after the peek yields the same five bytes, which shows that not just the
        // reported position stayed at 14.
        EXPECT_EQ(read(*stream, 5), pattern(40).substr(14, 5));
    }
}

TEST_F(FileStreamTest, RepositionThenReadFindsTheRightByte)
{
    const std::string content = pattern(100);
    writeFile(at("r.bin"), content);
    struct Case {
        std::int64_t offset;
        MoxStreamDirection direction;
        std::int64_t expected;
    };
    // Targets are held within 0 and 100. From the end, 110 and -30 both count backwards: 100 - 110
    // stops at 0, 100 - 30 gives 70. From the current position 10, 37 leads to 47, -20 stops at 0
    // and 500 stops at 100.
    const Case cases[] = {{0, MoxStreamDirectionFromEnd, 100},      {110, MoxStreamDirectionFromEnd, 0},
                          {-30, MoxStreamDirectionFromEnd, 70},     {50, MoxStreamDirectionFromStart, 50},
                          {150, MoxStreamDirectionFromStart, 100},  {-5, MoxStreamDirectionFromStart, 0},
                          {37, MoxStreamDirectionFromCurrent, 47},  {-20, MoxStreamDirectionFromCurrent, 0},
                          {500, MoxStreamDirectionFromCurrent, 100}};
    for (int bufferSize : {16, 0}) {
        for (const Case& c : cases) {
            auto stream = open("r.bin", MoxFileStreamModeRead, bufferSize);
            // Gives the cases relative to the current position a known start of 10.
            ASSERT_TRUE(stream->reposition(10, MoxStreamDirectionFromStart));
            EXPECT_TRUE(stream->reposition(c.offset, c.direction)) << utf8(stream->errorString());
            EXPECT_EQ(stream->position(), c.expected) << bufferSize << ": " << c.offset << " " << c.direction;
            // At position 100 substr returns an empty string, since a start equal to the length is
            // allowed, and the read must be empty too.
            EXPECT_EQ(read(*stream, 3), content.substr(static_cast<std::size_t>(c.expected), 3));
        }
    }
}

TEST_F(FileStreamTest, LinesAcrossWindowBoundaries)
{
    // The CR of the second line is the window's last byte, its LF the next window's first.
    const std::string content = "line one\r\nabcd\r\nthird line is long\rlast";
    // Pins the layout the test depends on: the first window of 15 bytes covers indexes 0 to 14, so
    // this LF opens the second.
    ASSERT_EQ(content[15], '\n');
    writeFile(at("lines.txt"), content);
    auto stream = open("lines.txt", MoxFileStreamModeRead, 15);
    std::vector<std::string> lines;
    while (!stream->atEnd()) {
        std::string line;
        stream->readLine(&line, StringLineEndingTypeAny, true);
        ASSERT_EQ(utf8(stream->errorString()), "");
        lines.push_back(line);
    }
    // A split CR LF must count as one ending, or an empty line would appear after "abcd". The lone
    // CR also ends a line, and "last" is delivered without an ending.
    EXPECT_EQ(lines, (std::vector<std::string>{"line one", "abcd", "third line is long", "last"}));
}

// With an odd window size, UTF-16 units and CR LF pairs straddle windows.
TEST_F(FileStreamTest, UTF16LinesAcrossOddWindows)
{
    std::string content;
    for (char ch : std::string("first\r\nsecond line\r\n\r\nlast"))
        content += std::string{'\0', ch};
    writeFile(at("wide.txt"), content);
    // A window of 3 bytes holds one unit and half of the next, so even a single character can be
    // split.
    for (int bufferSize : {15, 7, 3}) {
        auto stream = open("wide.txt", MoxFileStreamModeRead, bufferSize);
        std::vector<std::string> lines;
        while (!stream->atEnd()) {
            ucstring line;
            stream->readLine(&line, StringLineEndingTypeAny, kCharSetUTF16, false, true);
            ASSERT_EQ(utf8(stream->errorString()), "");
            lines.push_back(utf8(line));
        }
        EXPECT_EQ(lines, (std::vector<std::string>{"first", "second line", "", "last"})) << bufferSize;
    }
}

TEST_F(FileStreamTest, ModesRefuseWhatTheyDoNotAllow)
{
    writeFile(at("m.txt"), "abc");
    {
        auto reader = open("m.txt", MoxFileStreamModeRead, 16);
        // The refused write reports 0 bytes and a reason, and the size checked below is still 3.
        EXPECT_EQ(reader->writeBytes(bytesOf("x"), 1), 0);
        EXPECT_EQ(utf8(reader->errorString()), "File is not in Write or Read/Write Mode.");
        EXPECT_FALSE(reader->resize(0, MoxStreamDirectionFromStart));
        EXPECT_EQ(utf8(reader->errorString()), "Can only set the File size in Write or Read/Write Mode.");
        EXPECT_EQ(reader->size(), 3);
    }
    {
        auto writer = open("m.txt", MoxFileStreamModeWrite, 16);
        std::uint8_t byte = 0;
        EXPECT_EQ(writer->readBytes(&byte, 1), 0);
        EXPECT_EQ(utf8(writer->errorString()), "File is not in Read or Read/Write Mode.");
        EXPECT_EQ(writer->peekBytes(&byte, 1), 0);
        EXPECT_EQ(utf8(writer->errorString()), "File is not in Read or Read/Write Mode.");
        EXPECT_EQ(writer->writeBytes(nullptr, 1), 0);
        EXPECT_EQ(utf8(writer->errorString()), "Input Buffer is NULL.");
    }
    EXPECT_EQ(readFile(at("m.txt")), "abc");

    MoxFileStream detached(16);
    std::uint8_t byte = 0;
    EXPECT_EQ(detached.readBytes(&byte, 1), 0);
    EXPECT_EQ(utf8(detached.errorString()), "Not attached to any file.");
    EXPECT_FALSE(detached.reposition(0, MoxStreamDirectionFromStart));
    EXPECT_EQ(utf8(detached.errorString()), "Not attached to any file.");
    EXPECT_EQ(detached.fileSize(), 0);
    EXPECT_EQ(utf8(detached.errorString()), "Not attached to any file.");
    // The stream is detached as well, yet the null pointer is what gets reported, so that check
    // comes first.
    EXPECT_EQ(detached.readBytes(nullptr, 1), 0);
    EXPECT_EQ(utf8(detached.errorString()), "Output Buffer is NULL.");
}

TEST_F(FileStreamTest, PrimitivesWorkOnTheFileOffset)
{
    writeFile(at("prim.txt"), "0123456789");
    auto stream = open("prim.txt", MoxFileStreamModeRead, 0);
    EXPECT_EQ(stream->fileSize(), 10);
    // Three bytes before the end of ten is offset 7, which leaves 3 bytes for the read of 8 below
    // and none for the one after it.
    EXPECT_TRUE(stream->repositionFile(-3, MoxStreamDirectionFromEnd));
    EXPECT_EQ(stream->filePosition(), 7);
    EXPECT_EQ(stream->position(), 0);  // the stream's own position stays
    std::uint8_t bytes[8] = {};
    EXPECT_EQ(stream->readFileBytes(bytes, 8), 3);
    EXPECT_EQ(stream->readFileBytes(bytes, 8), 0);
    EXPECT_EQ(utf8(stream->warningString()), "Already at end of file.");
}

TEST_F(FileStreamTest, AfterDetachingTheStreamIsUnbuffered)
{
    MoxFileStream stream(16384);
    ASSERT_TRUE(stream.attachToFile(refTo("a.txt"), MoxFileStreamModeWrite, nullptr));
    EXPECT_EQ(stream.writeBytes(bytesOf("held"), 4), 4);
    EXPECT_EQ(sizeOnDisk(at("a.txt")), 0u);
    // Detaching sends out the four held bytes and also drops the buffer, so a later attach of the
    // same object writes directly.
    stream.detachFromFile();
    EXPECT_EQ(readFile(at("a.txt")), "held");
    EXPECT_FALSE(stream.attached());
    EXPECT_EQ(stream.bufferSize(), 0);

    ASSERT_TRUE(stream.attachToFile(refTo("a.txt"), MoxFileStreamModeWrite, nullptr));
    // The new attachment starts at 0; without this move "!" would replace the "h".
    EXPECT_TRUE(stream.reposition(0, MoxStreamDirectionFromEnd));
    EXPECT_EQ(stream.writeBytes(bytesOf("!"), 1), 1);
    EXPECT_EQ(sizeOnDisk(at("a.txt")), 5u);
    stream.detachFromFile();
    EXPECT_EQ(readFile(at("a.txt")), "held!");
}

// Resizing writes out what is collected first, so those bytes can neither
// come back over an emptied file nor land past the new end.
TEST_F(FileStreamTest, ResizeWritesCollectedBytesFirst)
{
    {
        auto stream = open("s.txt", MoxFileStreamModeWrite, 16384);
        EXPECT_EQ(stream->writeBytes(bytesOf("ABC"), 3), 3);
        // The position was 3 and must come back to 0 with the new end.
        EXPECT_TRUE(stream->resize(0, MoxStreamDirectionFromStart));
        EXPECT_EQ(stream->size(), 0);
        EXPECT_EQ(stream->position(), 0);
    }
    EXPECT_EQ(readFile(at("s.txt")), "");
    {
        auto stream = open("s.txt", MoxFileStreamModeWrite, 16384);
        EXPECT_EQ(stream->writeBytes(bytesOf("ABCDEF"), 6), 6);
        // The position drops from 6 to the new end 3, so the "x" that follows lands directly
        // behind "ABC" with no gap.
        EXPECT_TRUE(stream->resize(3, MoxStreamDirectionFromStart));
        EXPECT_EQ(stream->position(), 3);
        EXPECT_EQ(stream->writeBytes(bytesOf("x"), 1), 1);
    }
    EXPECT_EQ(readFile(at("s.txt")), "ABCx");
    {
        auto stream = open("s.txt", MoxFileStreamModeWrite, 0);
        // One byte back from the end of "ABCx" makes the new size 3.
        EXPECT_TRUE(stream->resize(-1, MoxStreamDirectionFromEnd));
        EXPECT_EQ(stream->size(), 3);
    }
    EXPECT_EQ(readFile(at("s.txt")), "ABC");
}

TEST_F(FileStreamTest, ReadWriteModeMixesReadsAndWrites)
{
    struct Case {
        int bufferSize;
        std::int64_t at;
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {4, 2, "ab", "01ab456789"},   {4, 1, "abcdefghij", "0abcdefghij"},  // through several windows and past the end
        {4, 8, "xyz", "01234567xyz"}, {0, 3, "Q", "012Q456789"},           {16384, 9, "END", "012345678END"},
    };
    for (const Case& c : cases) {
        writeFile(at("rw.txt"), "0123456789");
        {
            auto stream = open("rw.txt", MoxFileStreamModeReadWrite, c.bufferSize);
            ASSERT_TRUE(stream->reposition(c.at, MoxStreamDirectionFromStart));
            EXPECT_EQ(stream->writeBytes(bytesOf(c.bytes), static_cast<int>(c.bytes.size())),
                      static_cast<int>(c.bytes.size()));
            // The size includes bytes written past the old end: three bytes at 8 give 11, ten
            // bytes at 1 also give 11.
            EXPECT_EQ(stream->size(), static_cast<std::int64_t>(c.expected.size()));
            // Moving back sends out collected bytes, so the same stream then reads its own writes.
            // The file is compared once more after the stream has ended.
            ASSERT_TRUE(stream->reposition(0, MoxStreamDirectionFromStart));
            EXPECT_EQ(read(*stream, 100), c.expected) << c.bufferSize << " at " << c.at;
        }
        EXPECT_EQ(readFile(at("rw.txt")), c.expected) << c.bufferSize << " at " << c.at;
    }
}

}  // namespace
