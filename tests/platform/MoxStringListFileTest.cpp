// String-list files: their byte layouts with and without a byte-order mark,
// reading back, and the texts of each failure.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "MoxFileStream.h"
#include "MoxStringListFile.h"
#include "StreamTestSupport.h"

using filetest::readFile;
using filetest::State;
using filetest::stateOf;
using filetest::writeFile;
using streamtest::hex;
using streamtest::MemoryStream;
using streamtest::U8;
using streamtest::utf8;

namespace {

// Takes UTF-8 text and keeps one entry per element, empty strings included, so {"A", ""} becomes a
// list of two lines.
ucstringlist listOf(const std::vector<std::string>& lines)
{
    ucstringlist list;
    for (const std::string& line : lines)
        list.push_back(U8(line));
    return list;
}

// The way back from listOf. The tables hold their expected lines as plain std::string, so results
// are compared as UTF-8 bytes.
std::vector<std::string> utf8Lines(const ucstringlist& list)
{
    std::vector<std::string> lines;
    for (const ucstring& line : list)
        lines.push_back(utf8(line));
    return lines;
}

// Characters that take two and three bytes in UTF-8. The euro sign is U+20AC, so in UTF-16 it is
// the pair 20 AC, with no zero byte to give the encoding away.
const std::string kEAcute = "\xC3\xA9";
const std::string kEuro = "\xE2\x82\xAC";

class StringListFileTest : public filetest::TempFolderTest {
protected:
    // The path text the routines put into their messages.
    std::string pathOf(const std::string& name) const
    {
        // The expected messages are compared whole, so the path has to be formatted with the same
        // style constant as theirs.
        return utf8(refTo(name).pathAsString(kMoxFileStreamPathStyle, true));
    }
};

// One save followed by one load. charSet is used for saving and loadAs for loading; the UTF-16
// rows load with kCharSetUTF8, so the loader has to find the encoding in the bytes. loaded stands
// apart from lines because some lists do not survive the round trip.
struct LayoutCase {
    const char* name;
    std::vector<std::string> lines;
    StringLineEndingType ending;
    short charSet;
    // Asks for a byte-order mark. An empty list still gives an empty file, as the EmptyListNoMark
    // row shows.
    bool mark;
    std::string bytes;
    short loadAs;
    std::vector<std::string> loaded;
};

class Layouts : public StringListFileTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Layouts, SavedBytesAndWhatLoadsBack)
{
    const LayoutCase& c = GetParam();
    // This text is longer than the bytes of any row, so a save that did not cut the old file would
    // leave a tail for the hex comparison to show.
    writeFile(at("list.txt"), "older and longer content that must go");
    EXPECT_EQ(utf8(stringlistSaveToFile(listOf(c.lines), refTo("list.txt"), c.ending, c.charSet, c.mark)), "");
    EXPECT_EQ(hex(readFile(at("list.txt"))), hex(c.bytes));
    // The load has to replace what the list holds: rows that load nothing expect an empty list,
    // not "stale".
    ucstringlist back = listOf({"stale"});
    EXPECT_EQ(utf8(stringlistLoadFromFile(&back, refTo("list.txt"), c.loadAs)), "");
    EXPECT_EQ(utf8Lines(back), c.loaded);
}

// Endings go between lines, not after the last one: {"A", "B"} with CR gives A, 0D, B. So {"A",
// ""} is saved as "A\r", and the loader, which opens no new line after a final ending, returns
// only "A". UTF-16 is written high byte first. Literals with zero bytes need an explicit length,
// such as 8 for FE FF 00 41 00 0D 00 42, or they would end at the first zero. The UTF-8 mark is a
// literal of its own because a following "A" would be taken as another digit of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, Layouts,
    ::testing::Values(
        LayoutCase{"UTF8MarkCR",
                   {"A", "B"},
                   StringLineEndingTypeCR,
                   kCharSetUTF8,
                   true,
                   "\xEF\xBB\xBF"
                   "A\rB",
                   kCharSetUTF8,
                   {"A", "B"}},
        LayoutCase{"UTF8NoMarkCRLF",
                   {"A", kEAcute + kEuro},
                   StringLineEndingTypeCRLF,
                   kCharSetUTF8,
                   false,
                   "A\r\n" + kEAcute + kEuro,
                   kCharSetUTF8,
                   {"A", kEAcute + kEuro}},
        LayoutCase{"UTF16MarkCR",
                   {"A", "B"},
                   StringLineEndingTypeCR,
                   kCharSetUTF16,
                   true,
                   std::string("\xFE\xFF\0A\0\r\0B", 8),
                   kCharSetUTF8,
                   {"A", "B"}},
        LayoutCase{"UTF16NoMarkLF",
                   {"AB", kEuro},
                   StringLineEndingTypeLF,
                   kCharSetUTF16,
                   false,
                   std::string("\0A\0B\0\n\x20\xAC", 8),
                   kCharSetUTF8,
                   {"AB", kEuro}},
        LayoutCase{"TrailingEmptyLineIsLost",
                   {"A", ""},
                   StringLineEndingTypeCR,
                   kCharSetUTF8,
                   false,
                   "A\r",
                   kCharSetUTF8,
                   {"A"}},
        LayoutCase{"EmptyLineInside",
                   {"A", "", "B"},
                   StringLineEndingTypeLF,
                   kCharSetUTF8,
                   false,
                   "A\n\nB",
                   kCharSetUTF8,
                   {"A", "", "B"}},
        LayoutCase{
            "AnyMeansNoEnding", {"A", "B"}, StringLineEndingTypeAny, kCharSetUTF8, false, "AB", kCharSetUTF8, {"AB"}},
        LayoutCase{"EmptyListNoMark", {}, StringLineEndingTypeCR, kCharSetUTF8, true, "", kCharSetUTF8, {}},
        LayoutCase{
            "OneEmptyLineWithMark", {""}, StringLineEndingTypeCR, kCharSetUTF8, true, "\xEF\xBB\xBF", kCharSetUTF8, {}},
        LayoutCase{
            "OneEmptyLineUTF16Mark", {""}, StringLineEndingTypeCR, kCharSetUTF16, true, "\xFE\xFF", kCharSetUTF8, {}},
        LayoutCase{"OneEmptyLineNoMark", {""}, StringLineEndingTypeCR, kCharSetUTF8, false, "", kCharSetUTF8, {}}),
    [](const auto& info) { return info.param.name; });

struct LoadCase {
    const char* name;
    std::string bytes;
    // The character set the caller offers; it decides only when the bytes give no sign of their
    // own.
    short charSet;
    std::vector<std::string> lines;
};

class Loads : public StringListFileTest, public ::testing::WithParamInterface<LoadCase> {};

// A mark wins over everything, then a zero byte in the first pair tells UTF-16 and its byte order,
// and only then does the caller's character set count.
TEST_P(Loads, EncodingFromTheMarkOrTheZeroBytes)
{
    const LoadCase& c = GetParam();
    writeFile(at("in.txt"), c.bytes);
    ucstringlist lines;
    EXPECT_EQ(utf8(stringlistLoadFromFile(&lines, refTo("in.txt"), c.charSet)), "");
    EXPECT_EQ(utf8Lines(lines), c.lines);
}

// CR LF counts as one ending, so "A\r\nB\n" is two lines, while CR CR is two endings with an empty
// line between. 00 41 00 42 has its zeros first and reads as big-endian "AB"; 41 00 42 00 has them
// second and reads as little-endian. 20 AC 00 0D has no zero in its first pair, so there the
// caller's kCharSetUTF16 is needed. Set 7 passes here because the mark settles the encoding before
// the caller's set is looked at.
INSTANTIATE_TEST_SUITE_P(
    Cases, Loads,
    ::testing::Values(
        LoadCase{"MixedEndings", "A\r\nB\n", kCharSetUTF8, {"A", "B"}},
        LoadCase{"CRCR", "A\r\rB", kCharSetUTF8, {"A", "", "B"}}, LoadCase{"Empty", "", kCharSetUTF8, {}},
        LoadCase{"OneByte", "x", kCharSetUTF8, {"x"}},
        LoadCase{"BigEndianByZeroBytes", std::string("\0A\0B", 4), kCharSetUTF8, {"AB"}},
        LoadCase{"LittleEndianByZeroBytes", std::string("A\0B\0\n\0C\0", 8), kCharSetUTF8, {"AB", "C"}},
        LoadCase{"LittleEndianMark",
                 std::string("\xFF\xFE"
                             "A\0\r\0B\0",
                             8),
                 kCharSetUTF8,
                 {"A", "B"}},
        LoadCase{"UTF8MarkBeatsTheCaller", "\xEF\xBB\xBF" + kEAcute + "\n" + kEuro, kCharSetUTF16, {kEAcute, kEuro}},
        LoadCase{"CallerCharSetWithoutMark", std::string("\x20\xAC\0\r", 4), kCharSetUTF16, {kEuro}},
        LoadCase{"UnsupportedSetIsAnErrorOnlyWithoutMark",
                 "\xEF\xBB\xBF"
                 "ok",
                 7,
                 {"ok"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(StringListFileTest, ManyLinesThroughSeveralWindows)
{
    ucstringlist lines;
    // Lengths run from 0 to 96 letters before the euro sign and the number; i = 100 gives "www",
    // the sign and "100". The changing lengths move multi-byte characters and CR LF pairs to many
    // different offsets, so that some can fall across the edge of a read window. In UTF-8 the file
    // comes to about 170,000 bytes.
    for (int i = 0; i < 3000; ++i)
        lines.push_back(U8(std::string(static_cast<std::size_t>(i % 97), 'a' + i % 26) + kEuro + std::to_string(i)));
    for (short charSet : {kCharSetUTF8, kCharSetUTF16}) {
        EXPECT_EQ(utf8(stringlistSaveToFile(lines, refTo("many.txt"), StringLineEndingTypeCRLF, charSet, true)), "");
        ucstringlist back;
        // Both passes load as UTF-8, so the UTF-16 pass succeeds only if its mark is obeyed.
        EXPECT_EQ(utf8(stringlistLoadFromFile(&back, refTo("many.txt"), kCharSetUTF8)), "");
        EXPECT_EQ(back, lines) << charSet;
    }
}

TEST_F(StringListFileTest, EightBitFilesAreBytesAsTheyAre)
{
    // The second line holds the bytes of a UTF-8 mark and then FF, which never occurs in valid
    // UTF-8, so any conversion on the way would change it.
    const std::vector<std::string> lines = {"A", "\xEF\xBB\xBF\xFF", "B"};
    EXPECT_EQ(utf8(stringlistSaveToFile(lines, refTo("raw.txt"), StringLineEndingTypeCRLF)), "");
    EXPECT_EQ(hex(readFile(at("raw.txt"))), hex("A\r\n\xEF\xBB\xBF\xFF\r\nB"));
    std::vector<std::string> back;
    EXPECT_EQ(utf8(stringlistLoadFromFile(&back, refTo("raw.txt"))), "");
    EXPECT_EQ(back, lines);

    EXPECT_EQ(utf8(stringlistSaveToFile(std::vector<std::string>{"A", "B"}, refTo("raw.txt"), StringLineEndingTypeAny)),
              "");
    EXPECT_EQ(readFile(at("raw.txt")), "AB");

    // The 8-bit reader knows no marks.
    writeFile(at("marked.txt"), "\xEF\xBB\xBF"
                                "A\nB");
    // back still holds three lines from the earlier load; the two expected below show that this
    // overload replaces them too.
    EXPECT_EQ(utf8(stringlistLoadFromFile(&back, refTo("marked.txt"))), "");
    EXPECT_EQ(back, (std::vector<std::string>{"\xEF\xBB\xBF"
                                              "A",
                                              "B"}));
}

TEST_F(StringListFileTest, FileFailuresNameThePath)
{
    ucstringlist lines = listOf({"stale"});
    EXPECT_EQ(utf8(stringlistLoadFromFile(&lines, refTo("missing.txt"), kCharSetUTF8)),
              "Could not Open File for Reading: " + pathOf("missing.txt") + "; File does not exist.");
    // The list is emptied even though the file could not be opened, so a caller does not find old
    // lines after a failed load.
    EXPECT_TRUE(lines.empty());
    // Trying to read must not create the file.
    EXPECT_EQ(stateOf(at("missing.txt")), State::gone);

    const ucstringlist some = listOf({"A"});
    EXPECT_EQ(utf8(stringlistSaveToFile(some, refTo("nofolder/x.txt"), StringLineEndingTypeCR, kCharSetUTF8, false)),
              "Error Saving to " + pathOf("nofolder/x.txt") + "; The Path is Invalid.");
    EXPECT_EQ(utf8(stringlistSaveToFile(some, refTo("d"), StringLineEndingTypeCR, kCharSetUTF8, false)),
              "Error Saving to " + pathOf("d") + "; The Path references a Folder instead of a File.");
    // The refused save must leave the folder in place.
    EXPECT_EQ(stateOf(at("d")), State::folder);

    // Errors in the arguments come back without a path, unlike the file failures above.
    EXPECT_EQ(utf8(stringlistLoadFromFile(&lines, refTo("f.txt"), 7)), "Unsupported Character Set.");

    // The casts choose the overload that receives the null pointer.
    EXPECT_EQ(utf8(stringlistLoadFromFile(static_cast<ucstringlist*>(nullptr), refTo("f.txt"), kCharSetUTF8)),
              "Output is NULL.");
    EXPECT_EQ(utf8(stringlistLoadFromFile(static_cast<std::vector<std::string>*>(nullptr), refTo("f.txt"))),
              "Output is NULL.");
}

TEST(StringListStream, MarkCheckAndItsSkipping)
{
    struct Case {
        std::string bytes;
        // True turns detection off: littleEndian and charSet are then taken as given, and a mark
        // becomes part of the text.
        bool skip;
        bool littleEndian;
        short charSet;
        std::vector<std::string> lines;
    };
    // 00 41 00 42 appears twice: with the check skipped it is one UTF-8 line of four characters,
    // zeros included, and with the check on it is UTF-16 "AB". The last row shows a UTF-8 mark
    // overruling the caller's kCharSetUTF16.
    const Case cases[] = {
        {"\xEF\xBB\xBF"
         "A",
         true,
         false,
         kCharSetUTF8,
         {"\xEF\xBB\xBF"
          "A"}},  // the mark read as text
        {std::string("\0A\0B", 4), true, false, kCharSetUTF8, {std::string("\0A\0B", 4)}},
        {std::string("A\0B\0", 4), true, true, kCharSetUTF16, {"AB"}},
        {std::string("\0A\0B", 4), false, false, kCharSetUTF8, {"AB"}},
        {"\xEF\xBB\xBF"
         "A\rB",
         false,
         false,
         kCharSetUTF16,
         {"A", "B"}},
    };
    for (const Case& c : cases) {
        MemoryStream stream(c.bytes);
        // Read from offset 2, 00 41 00 42 would give "B" instead of "AB".
        stream.reposition(2, MoxStreamDirectionFromStart);  // reading starts at the start whatever the position
        ucstringlist lines;
        EXPECT_EQ(utf8(stringlistLoadFromStream(&lines, &stream, c.skip, c.littleEndian, c.charSet)), "");
        EXPECT_EQ(utf8Lines(lines), c.lines) << hex(c.bytes);
    }
}

TEST(StringListStream, NullsAndStreamFailures)
{
    ucstringlist lines;
    EXPECT_EQ(utf8(stringlistLoadFromStream(&lines, nullptr, false, false, kCharSetUTF8)), "Input is NULL.");
    // Both pointers are null, and the message shows that the output is checked first.
    EXPECT_EQ(utf8(stringlistLoadFromStream(static_cast<ucstringlist*>(nullptr), nullptr, false, false, 1)),
              "Output is NULL.");
    std::vector<std::string> raw;
    EXPECT_EQ(utf8(stringlistLoadFromStream(&raw, nullptr)), "Input is NULL.");
    EXPECT_EQ(utf8(stringlistSaveToStream(listOf({"A"}), nullptr, StringLineEndingTypeCR, kCharSetUTF8, true)),
              "Output is NULL.");
    // An empty list has nothing to write, so the null stream is not an error here.
    EXPECT_EQ(utf8(stringlistSaveToStream(ucstringlist(), nullptr, StringLineEndingTypeCR, kCharSetUTF8, true)), "");
    EXPECT_EQ(utf8(stringlistSaveToStream(std::vector<std::string>{"A"}, nullptr, StringLineEndingTypeCR)),
              "Output is NULL.");

    // Lines read before a failure stay.
    MemoryStream failing("one\ntwo\nthree\n");
    // "one" and its ending fill offsets 0 to 3, so a failure at 5 comes inside "two".
    failing.failReadAt = 5;
    EXPECT_EQ(utf8(stringlistLoadFromStream(&lines, &failing, true, false, kCharSetUTF8)), "read failed");
    // The line that was being read when the failure came is not added in part.
    EXPECT_EQ(utf8Lines(lines), (std::vector<std::string>{"one"}));

    MemoryStream noMark;
    // Two bytes are too few for the three of the UTF-8 mark, so the failure comes in that step and
    // the message names it.
    noMark.writeLimit = 2;
    EXPECT_EQ(utf8(stringlistSaveToStream(listOf({"A"}), &noMark, StringLineEndingTypeCR, kCharSetUTF8, true)),
              "Error Writing out Byte Order Mark: write failed");
    MemoryStream shortOfRoom;
    // Four bytes hold exactly "AB" and its CR LF; "CD" is the first text refused, and what was
    // already written stays.
    shortOfRoom.writeLimit = 4;
    EXPECT_EQ(
        utf8(stringlistSaveToStream(listOf({"AB", "CD"}), &shortOfRoom, StringLineEndingTypeCRLF, kCharSetUTF8, false)),
        "write failed");
    EXPECT_EQ(shortOfRoom.data, "AB\r\n");
}

// A stream whose data ends before its size says must end the loading, not
// add empty lines for ever.
TEST(StringListStream, DataShorterThanTheSizeEndsTheLoading)
{
    MemoryStream truncated("A\nB");
    // Three bytes exist but the size says 50, so a loop that only waited for the position to reach
    // the size would not finish.
    truncated.setSize(50);
    std::vector<std::string> raw;
    EXPECT_EQ(utf8(stringlistLoadFromStream(&raw, &truncated)), "Error Reading From Stream.");
    // The unfinished last line "B" is kept here, along with the error.
    EXPECT_EQ(raw, (std::vector<std::string>{"A", "B"}));
    ucstringlist lines;
    // The stream is used again without rewinding, which relies on the loader going back to the
    // start itself.
    EXPECT_EQ(utf8(stringlistLoadFromStream(&lines, &truncated, true, false, kCharSetUTF8)),
              "Error Reading From Stream.");
    EXPECT_EQ(utf8Lines(lines), (std::vector<std::string>{"A", "B"}));
}

}  // namespace
