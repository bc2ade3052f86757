// Line reading and writing of the base stream over bytes in memory, and the
// base class's own bookkeeping.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MoxStream.h"
#include "StreamTestSupport.h"

using streamtest::hex;
using streamtest::MemoryStream;
using streamtest::U8;
using streamtest::utf8;

namespace {

// Runs tables of inputs through the line reader and writer over a stream held in memory, and uses
// the bare base class where only its error texts or its size and position arithmetic matter. The
// read tests call readLine until the stream is at its end and compare the collected lines. Many
// inputs are sized around 64 bytes, where the reader moves from one chunk to the next. Write tests
// compare the stored bytes, and failures are provoked through the memory stream's read and write
// limits.
const std::string kCR = "\r", kLF = "\n";

std::string repeat(char c, std::size_t n)
{
    return std::string(n, c);
}

// Reads 8-bit lines until the end, checking each count against its line.
std::vector<std::string> readAll8(MemoryStream& stream, StringLineEndingType type, bool trim)
{
    std::vector<std::string> lines;
    // The cap of 100 lines ends the loop even if a reader stops advancing, so such a fault shows
    // up as a wrong list instead of a hang.
    while (!stream.atEnd() && lines.size() < 100) {
        std::string line;
        const int count = stream.readLine(&line, type, trim);
        EXPECT_EQ(utf8(stream.errorString()), "");
        // The count covers what is put in the line, so a kept ending is included: "A\r\n" counts 3
        // untrimmed and 1 trimmed.
        EXPECT_EQ(count, static_cast<int>(line.size()));
        lines.push_back(line);
    }
    return lines;
}

struct Line8Case {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores only.
    const char* name;
    std::string input;
    StringLineEndingType type;
    bool trim;
    std::vector<std::string> lines;
};

class ReadLine8 : public ::testing::TestWithParam<Line8Case> {};

TEST_P(ReadLine8, SplitsAsTheEndingTypeSays)
{
    const Line8Case& c = GetParam();
    MemoryStream stream(c.input);
    EXPECT_EQ(readAll8(stream, c.type, c.trim), c.lines);
    // The old text shows that the output is emptied even when nothing is left to read. Reaching
    // the end is reported as a warning with count 0, and the error text stays empty.
    std::string after = "stale";
    EXPECT_EQ(stream.readLine(&after, c.type, c.trim), 0);
    EXPECT_EQ(after, "");
    EXPECT_EQ(utf8(stream.warningString()), "No lines left to read");
    EXPECT_EQ(utf8(stream.errorString()), "");
}

// With the Any type only CR followed by LF is a single ending: "A\n\rB" ends a line at the LF and
// an empty one at the CR. With the CRLF type a lone CR ends nothing, but trimming still removes it
// from inside the line, so "A\rB\r\nC" gives "AB" and "C", while the untrimmed case keeps it. An
// ending at the very end of the input adds no empty line after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLine8,
    ::testing::Values(
        Line8Case{"AnyCRLF", "A\r\nB", StringLineEndingTypeAny, true, {"A", "B"}},
        Line8Case{"AnyKeepsEndings", "A\r\nB\rC\n", StringLineEndingTypeAny, false, {"A\r\n", "B\r", "C\n"}},
        Line8Case{"AnyLFThenCR", "A\n\rB", StringLineEndingTypeAny, true, {"A", "", "B"}},
        Line8Case{"AnyCRCR", "A\r\rB", StringLineEndingTypeAny, true, {"A", "", "B"}},
        Line8Case{"CRLeavesLF", "A\r\nB", StringLineEndingTypeCR, true, {"A", "\nB"}},
        Line8Case{"LFKeepsCR", "A\r\n", StringLineEndingTypeLF, true, {"A\r"}},
        Line8Case{"CRLFLoneCRKept", "A\rB\r\n", StringLineEndingTypeCRLF, false, {"A\rB\r\n"}},
        Line8Case{"CRLFLoneCRTrimmed", "A\rB\r\nC", StringLineEndingTypeCRLF, true, {"AB", "C"}},
        Line8Case{"CRLFIgnoresLF", "A\nB\r\n", StringLineEndingTypeCRLF, true, {"A\nB"}},
        Line8Case{"UnknownTypeIsCRLFLike", "A\rB\nC\r\nD", static_cast<StringLineEndingType>(7), true, {"AB\nC", "D"}},
        Line8Case{"LongLineWhole", repeat('x', 130), StringLineEndingTypeAny, true, {repeat('x', 130)}},
        // A chunk one short of full still takes a CR and an LF behind it.
        Line8Case{"EndingBehind63",
                  repeat('a', 63) + "\r\n" + "b",
                  StringLineEndingTypeAny,
                  false,
                  {repeat('a', 63) + "\r\n", "b"}},
        Line8Case{"EndingBehind64",
                  repeat('a', 64) + "\r\n" + "b",
                  StringLineEndingTypeAny,
                  false,
                  {repeat('a', 64) + "\r\n", "b"}},
        Line8Case{"LoneCRAt64",
                  repeat('a', 63) + "\r" + repeat('b', 70),
                  StringLineEndingTypeCRLF,
                  false,
                  {repeat('a', 63) + "\r" + repeat('b', 70)}},
        Line8Case{
            "NULBytesKept", std::string("a\0b\nc", 5), StringLineEndingTypeAny, true, {std::string("a\0b", 3), "c"}}),
    [](const auto& info) { return info.param.name; });

TEST(ReadLine8Position, StopsAfterTheEndingAndSetsTheEndFlag)
{
    MemoryStream stream("A\r\nB");
    std::string line;
    EXPECT_EQ(stream.readLine(&line, StringLineEndingTypeAny, true), 1);
    // Trimming takes the ending out of the line, not out of the stream: one letter is returned,
    // but three bytes have been passed.
    EXPECT_EQ(stream.position(), 3);
    // The flag speaks of the end of the stream, not of the line just read. That line did end in CR
    // LF, but "B" still follows, so the flag is false.
    EXPECT_FALSE(stream.streamEndedWithLineEnding());

    struct FlagCase {
        std::string input;
        bool flag;
    };
    // Lengths of 64 and 128 let the input run out exactly as a chunk is full, and this must not be
    // mistaken for a line ending.
    const FlagCase cases[] = {
        {"A\r\n", true}, {"A\r", true}, {"A", false}, {repeat('x', 64), false}, {repeat('x', 128), false}};
    for (const FlagCase& c : cases) {
        MemoryStream s(c.input);
        std::string out;
        s.readLine(&out, StringLineEndingTypeAny, true);
        EXPECT_EQ(s.streamEndedWithLineEnding(), c.flag) << hex(c.input);
    }
}

TEST(ReadLine8Failures, TextsAndWhatStays)
{
    MemoryStream stream("abc");
    EXPECT_EQ(stream.readLine(static_cast<std::string*>(nullptr), StringLineEndingTypeAny, true), 0);
    EXPECT_EQ(utf8(stream.errorString()), "Output Line is NULL.");

    // A failing read drops the unfinished chunk; full chunks already appended stay.
    MemoryStream failing(repeat('x', 100) + "\n");
    failing.failReadAt = 70;
    std::string line;
    // The count is 0 even though the first 64 bytes are in the line, so after a failure the count
    // does not give the line's length. Bytes 64 to 69 were read but belonged to the unfinished
    // second chunk.
    EXPECT_EQ(failing.readLine(&line, StringLineEndingTypeAny, true), 0);
    EXPECT_EQ(utf8(failing.errorString()), "read failed");
    EXPECT_EQ(line, repeat('x', 64));

    // The base class has no byte source.
    MoxStream base;
    // A size above the position keeps the reader from stopping at the end of the stream, so it
    // goes on to ask for bytes and meets the base class's error.
    base.setSize(5);
    EXPECT_EQ(base.readLine(&line, StringLineEndingTypeAny, true), 0);
    EXPECT_EQ(utf8(base.errorString()), "readBytes() Base Function is not overridden");
}

// --- 16-bit lines ------------------------------------------------------------

struct Line16Case {
    const char* name;
    std::string input;
    short charSet;
    bool littleEndian;
    StringLineEndingType type;
    bool trim;
    std::vector<std::string> lines;  // UTF-8 of the expected units
    // The unit depends on the character set. UTF-8 lines count their bytes, so 63 letters, a
    // two-byte character and "z" give 66 although they decode to 65 units. UTF-16 lines count
    // 16-bit units, so 70 letters give 70 and not 140. A trimmed ending is left out in both.
    std::vector<int> counts;
};

class ReadLine16 : public ::testing::TestWithParam<Line16Case> {};

TEST_P(ReadLine16, DecodesWholeCharactersAcrossChunks)
{
    const Line16Case& c = GetParam();
    MemoryStream stream(c.input);
    std::vector<std::string> lines;
    std::vector<int> counts;
    while (!stream.atEnd() && lines.size() < 100) {
        ucstring line;
        counts.push_back(stream.readLine(&line, c.type, c.charSet, c.littleEndian, c.trim));
        EXPECT_EQ(utf8(stream.errorString()), "");
        lines.push_back(utf8(line));
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(counts, c.counts);
}

// Puts a zero byte in front of each character, so "A" becomes 00 41. This is right for ASCII only,
// because the bytes of a longer UTF-8 sequence would each turn into a unit of their own.
std::string be16(const std::string& ascii)
{
    std::string out;
    for (char ch : ascii) {
        out += '\0';
        out += ch;
    }
    return out;
}

// The same with the low byte first, so "A" becomes 41 00.
std::string le16(const std::string& ascii)
{
    std::string out;
    for (char ch : ascii) {
        out += ch;
        out += '\0';
    }
    return out;
}

const std::string kEAcute = "\xC3\xA9";    // U+00E9, two bytes
const std::string kEuro = "\xE2\x82\xAC";  // U+20AC, three bytes

// The prefixes set where a character meets byte 64. After 62 letters the euro sign takes bytes 63
// to 65 and straddles the mark; after 61 it ends exactly on it. In the big-endian case behind 31
// units, the CR fills bytes 63 and 64 and its LF comes in the next chunk, yet both belong to one
// ending. The literal with the invalid byte is split because a "b" straight after \xFF would be
// read as another hex digit. An odd last byte is consumed without giving a unit or a further line.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLine16,
    ::testing::Values(
        Line16Case{"UTF8TwoByteAt64",
                   repeat('a', 63) + kEAcute + "z",
                   kCharSetUTF8,
                   false,
                   StringLineEndingTypeAny,
                   true,
                   {repeat('a', 63) + kEAcute + "z"},
                   {66}},
        Line16Case{"UTF8ThreeByteAt63",
                   repeat('a', 62) + kEuro + "z",
                   kCharSetUTF8,
                   false,
                   StringLineEndingTypeAny,
                   true,
                   {repeat('a', 62) + kEuro + "z"},
                   {66}},
        Line16Case{"UTF8ThreeByteAt64",
                   repeat('a', 63) + kEuro + "z",
                   kCharSetUTF8,
                   false,
                   StringLineEndingTypeAny,
                   true,
                   {repeat('a', 63) + kEuro + "z"},
                   {67}},
        Line16Case{"UTF8HeldBytesThenEnding",
                   repeat('a', 62) + kEuro + "\r\nb",
                   kCharSetUTF8,
                   false,
                   StringLineEndingTypeAny,
                   true,
                   {repeat('a', 62) + kEuro, "b"},
                   {65, 1}},
        Line16Case{"UTF8ManyChunks",
                   repeat('a', 61) + kEuro + repeat('b', 62) + kEAcute + repeat('c', 63) + kEuro,
                   kCharSetUTF8,
                   false,
                   StringLineEndingTypeAny,
                   true,
                   {repeat('a', 61) + kEuro + repeat('b', 62) + kEAcute + repeat('c', 63) + kEuro},
                   {194}},
        Line16Case{"UTF8InvalidByteIsQuestionMark",
                   "a\xFF"
                   "b\n",
                   kCharSetUTF8,
                   false,
                   StringLineEndingTypeAny,
                   true,
                   {"a?b"},
                   {3}},
        Line16Case{
            "UTF16BigEndian", be16("A\r\nB"), kCharSetUTF16, false, StringLineEndingTypeAny, true, {"A", "B"}, {1, 1}},
        Line16Case{"UTF16LittleEndian", le16("A\r\n"), kCharSetUTF16, true, StringLineEndingTypeAny, true, {"A"}, {1}},
        Line16Case{"UTF16KeepsEndings",
                   le16("A\rB\n"),
                   kCharSetUTF16,
                   true,
                   StringLineEndingTypeAny,
                   false,
                   {"A\r", "B\n"},
                   {2, 2}},
        Line16Case{"UTF16NonASCIIUnits",
                   std::string("\x20\xAC\x00\xE9", 4),
                   kCharSetUTF16,
                   false,
                   StringLineEndingTypeAny,
                   true,
                   {kEuro + kEAcute},
                   {2}},
        // 0D 00 read big-endian is U+0D00, not a CR.
        Line16Case{"UTF16WrongOrderIsNoEnding",
                   le16("A\rB"),
                   kCharSetUTF16,
                   false,
                   StringLineEndingTypeAny,
                   true,
                   {"\xE4\x84\x80\xE0\xB4\x80\xE4\x88\x80"},
                   {3}},
        Line16Case{"UTF16EndingBehind31Units",
                   be16(repeat('a', 31) + "\r\nb"),
                   kCharSetUTF16,
                   false,
                   StringLineEndingTypeAny,
                   false,
                   {repeat('a', 31) + "\r\n", "b"},
                   {33, 1}},
        Line16Case{"UTF16LongLine",
                   be16(repeat('q', 70)),
                   kCharSetUTF16,
                   false,
                   StringLineEndingTypeAny,
                   true,
                   {repeat('q', 70)},
                   {70}},
        Line16Case{"UTF16OddTrailingByteLost",
                   be16("AB") + "\x41",
                   kCharSetUTF16,
                   false,
                   StringLineEndingTypeAny,
                   true,
                   {"AB"},
                   {2}}),
    [](const auto& info) { return info.param.name; });

TEST(ReadLine16Failures, UnsupportedCharacterSetReadsNothing)
{
    MemoryStream stream("abc\n");
    // The old text must be gone afterwards while the position is still 0: the output is emptied
    // even though the character set is refused before any byte is consumed.
    ucstring line = U8("stale");
    EXPECT_EQ(stream.readLine(&line, StringLineEndingTypeAny, 2, false, true), 0);
    EXPECT_EQ(utf8(stream.errorString()), "Unsupported Character Set.");
    EXPECT_EQ(stream.position(), 0);
    EXPECT_TRUE(line.empty());
}

// --- Writing lines -----------------------------------------------------------

struct Write16Case {
    const char* name;
    std::string line;  // UTF-8 of the units
    StringLineEndingType type;
    short charSet;
    std::string bytes;
    // Counts bytes, ending included, and not units: "A" with CR LF is 3 in UTF-8 and 6 in UTF-16.
    int count;
    const char* error;
};

class WriteLine16 : public ::testing::TestWithParam<Write16Case> {};

TEST_P(WriteLine16, WritesTheEncodingAndItsEnding)
{
    const Write16Case& c = GetParam();
    MemoryStream stream;
    EXPECT_EQ(stream.writeLine(U8(c.line), c.type, c.charSet), c.count);
    // Comparing hex text keeps zero bytes and bytes that are not valid text readable when a case
    // fails.
    EXPECT_EQ(hex(stream.data), hex(c.bytes));
    EXPECT_EQ(utf8(stream.errorString()), c.error);
}

// UTF-16 is written high byte first, the ending too. The Any type names no particular ending, so
// none is written. An unsupported set is an error only when there is text to encode: "A" writes
// nothing at all, but an empty line still gets its ending as a single byte and reports no error.
// Expected strings with zero bytes pass their length, since the literal would otherwise be cut at
// the first zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteLine16,
    ::testing::Values(
        Write16Case{"UTF8CRLF", "A", StringLineEndingTypeCRLF, kCharSetUTF8, "A\r\n", 3, ""},
        Write16Case{"UTF16CRLF", "A", StringLineEndingTypeCRLF, kCharSetUTF16, std::string("\0A\0\r\0\n", 6), 6, ""},
        Write16Case{"UTF8MultiByte", kEAcute + kEuro, StringLineEndingTypeLF, kCharSetUTF8, kEAcute + kEuro + "\n", 6,
                    ""},
        Write16Case{"UTF16HighByteFirst", kEuro, StringLineEndingTypeCR, kCharSetUTF16, std::string("\x20\xAC\0\r", 4),
                    4, ""},
        Write16Case{"NoEndingForAny", "AB", StringLineEndingTypeAny, kCharSetUTF8, "AB", 2, ""},
        Write16Case{"EmptyLineUTF16", "", StringLineEndingTypeCR, kCharSetUTF16, std::string("\0\r", 2), 2, ""},
        Write16Case{"EmptyLineUnsupportedSet", "", StringLineEndingTypeCR, 5, "\r", 1, ""},
        Write16Case{"UnsupportedSet", "A", StringLineEndingTypeCR, 5, "", 0, "Unsupported Character Set."}),
    [](const auto& info) { return info.param.name; });

TEST(WriteLine16Surrogates, EachHalfIsEncodedOnItsOwn)
{
    // Together the two units stand for one character, U+1F600, which standard UTF-8 writes in four
    // bytes. The writer does not join them: D83D becomes ED A0 BD and DE00 becomes ED B8 80, six
    // bytes in all. In UTF-16 the units go out unchanged and can be read back as the same pair.
    const ucstring pair = {static_cast<unichar>(0xD83D), static_cast<unichar>(0xDE00)};
    MemoryStream utf8Stream, utf16Stream;
    EXPECT_EQ(utf8Stream.writeLine(pair, StringLineEndingTypeAny, kCharSetUTF8), 6);
    EXPECT_EQ(hex(utf8Stream.data), "ED A0 BD ED B8 80");
    EXPECT_EQ(utf16Stream.writeLine(pair, StringLineEndingTypeAny, kCharSetUTF16), 4);
    EXPECT_EQ(hex(utf16Stream.data), "D8 3D DE 00");
    // Writing leaves the position behind the last byte, so the stream has to go back to the start
    // before it can be read.
    utf16Stream.reposition(0, MoxStreamDirectionFromStart);
    ucstring back;
    EXPECT_EQ(utf16Stream.readLine(&back, StringLineEndingTypeAny, kCharSetUTF16, false, true), 2);
    EXPECT_EQ(back, pair);
}

TEST(WriteLine8, BytesAsTheyAreAndTheEnding)
{
    struct Case {
        std::string line;
        StringLineEndingType type;
        std::string bytes;
    };
    // The string's own length decides what is written, so a zero byte inside the text goes out
    // like the others. An unknown ending type adds nothing here, whereas the reader treats an
    // unknown type like CRLF.
    const Case cases[] = {{"", StringLineEndingTypeAny, ""},
                          {"AB", StringLineEndingTypeCRLF, "AB\r\n"},
                          {"AB", StringLineEndingTypeCR, "AB\r"},
                          {std::string("\xFF\x00", 2), StringLineEndingTypeLF, std::string("\xFF\x00\n", 3)},
                          {"AB", static_cast<StringLineEndingType>(9), "AB"}};
    for (const Case& c : cases) {
        MemoryStream stream;
        EXPECT_EQ(stream.writeLine(c.line, c.type), static_cast<int>(c.bytes.size())) << hex(c.bytes);
        EXPECT_EQ(hex(stream.data), hex(c.bytes));
    }
}

TEST(WriteLineFailures, NoEndingAfterAFailedTextAndOnlyTakenBytesCount)
{
    MemoryStream refusing;
    // Two bytes do not fit a limit of one. The write is refused whole, so not even "A" is stored,
    // and no ending is tried after it.
    refusing.writeLimit = 1;
    EXPECT_EQ(refusing.writeLine(std::string("AB"), StringLineEndingTypeCRLF), 0);
    EXPECT_EQ(utf8(refusing.errorString()), "write failed");
    EXPECT_EQ(refusing.data, "");

    // The text goes in, the ending does not: the answer is the two text bytes.
    MemoryStream endingRefused;
    endingRefused.writeLimit = 2;
    EXPECT_EQ(endingRefused.writeLine(std::string("AB"), StringLineEndingTypeCRLF), 2);
    EXPECT_EQ(utf8(endingRefused.errorString()), "write failed");
    // The 16-bit form follows the same rule. In UTF-8 the two units make two bytes, so this limit
    // too lets the text in and stops the ending.
    MemoryStream endingRefused16;
    endingRefused16.writeLimit = 2;
    EXPECT_EQ(endingRefused16.writeLine(U8("AB"), StringLineEndingTypeCRLF, kCharSetUTF8), 2);
    EXPECT_EQ(utf8(endingRefused16.errorString()), "write failed");
}

TEST(WriteThenRead, LinesComeBackInEveryEncoding)
{
    // The empty line has to come back as a line of its own and not merge with a neighbour. The 200
    // letters need several chunks, in UTF-16 twice as many bytes as in UTF-8.
    const std::vector<std::string> lines = {"plain", "", kEAcute + " and " + kEuro, repeat('z', 200)};
    const struct {
        short charSet;
        StringLineEndingType type;
    } setups[] = {{kCharSetUTF8, StringLineEndingTypeCR},
                  {kCharSetUTF8, StringLineEndingTypeCRLF},
                  {kCharSetUTF16, StringLineEndingTypeLF},
                  {kCharSetUTF16, StringLineEndingTypeCRLF}};
    for (const auto& setup : setups) {
        MemoryStream stream;
        for (const std::string& line : lines)
            stream.writeLine(U8(line), setup.type, setup.charSet);
        stream.reposition(0, MoxStreamDirectionFromStart);
        std::vector<std::string> back;
        while (!stream.atEnd()) {
            ucstring line;
            // Any recognises each ending used in the setups, so the reader need not be told which
            // one was written. Little-endian is off because the writer puts the high byte first.
            stream.readLine(&line, StringLineEndingTypeAny, setup.charSet, false, true);
            back.push_back(utf8(line));
        }
        EXPECT_EQ(back, lines) << setup.charSet << " " << setup.type;
    }
}

// --- The base class ----------------------------------------------------------

TEST(BaseStream, ByteOperationsAreNotImplemented)
{
    MoxStream base;
    std::uint8_t byte = 0;
    // One stream serves all the calls, so the exact match also shows that each failure replaces
    // the previous error text instead of adding to it.
    const auto check = [&](int result, const char* text) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(utf8(base.errorString()), text);
        EXPECT_EQ(utf8(base.warningString()), "");
    };
    check(base.readBytes(&byte, 1), "readBytes() Base Function is not overridden");
    check(base.peekBytes(&byte, 1), "peekBytes() Base Function is not overridden");
    check(base.writeBytes(&byte, 1), "writeBytes() Base Function is not overridden");
    check(base.readFromStream(&base, 1), "readFromStream() Base Function is not overridden");
    check(base.writeToStream(&base, 1), "writeToStream() Base Function is not overridden");
}

TEST(BaseStream, RepositionStaysWithinTheStream)
{
    struct Case {
        std::int64_t start;
        std::int64_t offset;
        MoxStreamDirection direction;
        std::int64_t expected;
    };
    // The results are held between 0 and the size of 10. From the end, the offset's sign does not
    // matter: 5 and -5 both give 10 - 5 = 5. INT64_MIN has no positive counterpart and INT64_MAX
    // added to 3 would overflow, yet both must land on a bound. An unknown direction leaves the
    // position at 3, which is why the start is not 0.
    const Case cases[] = {
        {3, 7, MoxStreamDirectionFromStart, 7},
        {3, 10, MoxStreamDirectionFromStart, 10},
        {3, 11, MoxStreamDirectionFromStart, 10},
        {3, -4, MoxStreamDirectionFromStart, 0},
        {3, 5, MoxStreamDirectionFromEnd, 5},
        {3, -5, MoxStreamDirectionFromEnd, 5},
        {3, 0, MoxStreamDirectionFromEnd, 10},
        {3, 10, MoxStreamDirectionFromEnd, 0},
        {3, INT64_MIN, MoxStreamDirectionFromEnd, 0},
        {3, 4, MoxStreamDirectionFromCurrent, 7},
        {3, -9, MoxStreamDirectionFromCurrent, 0},
        {3, 9, MoxStreamDirectionFromCurrent, 10},
        {3, INT64_MAX, MoxStreamDirectionFromCurrent, 10},
        {3, 4, static_cast<MoxStreamDirection>(9), 3},
    };
    for (const Case& c : cases) {
        MoxStream base;
        base.setSize(10);
        base.setPosition(c.start);
        // The answer is true even when the target was out of range and has been moved to a bound,
        // so a caller learns the real place only from position().
        EXPECT_TRUE(base.reposition(c.offset, c.direction));
        EXPECT_EQ(base.position(), c.expected) << c.offset << " " << c.direction;
    }
}

TEST(BaseStream, ResizeBelowThePositionMovesIt)
{
    MoxStream base;
    base.setSize(10);
    base.setPosition(8);
    // The position was 8, past the new size of 4, so it is pulled back to the new end. Growing to
    // 20 afterwards leaves it at 4 and does not bring the old place back.
    EXPECT_TRUE(base.resize(4, MoxStreamDirectionFromStart));
    EXPECT_EQ(base.size(), 4);
    EXPECT_EQ(base.position(), 4);
    EXPECT_TRUE(base.resize(20, MoxStreamDirectionFromStart));
    EXPECT_EQ(base.position(), 4);
    // A negative size is taken as 0, and the position follows it down, so it never lies beyond the
    // end.
    EXPECT_TRUE(base.resize(-3, MoxStreamDirectionFromStart));
    EXPECT_EQ(base.size(), 0);
    EXPECT_EQ(base.position(), 0);
}

}  // namespace
