/*
 * Runs tables of exact inputs and outputs through the UTF-8 converters, the 8-bit converters, the
 * unit comparisons, the normalising functions and the character set check. Table tests loop over
 * named rows, and SCOPED_TRACE puts the row's name into a failure. The EXPECT checks let the
 * remaining rows run after one fails. Rows share no state, since each one starts with fresh
 * outputs.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "TextTestSupport.h"
#include "text/ucstring.h"

namespace {

struct EncodeCase {
    const char* name;
    ucstring text;
    std::string utf8;
};

// Surrogates get no pairing: 0xD83D alone becomes ED A0 BD and 0xDE00 becomes ED B8 80, six bytes
// where standard UTF-8 has one four-byte sequence. A lone surrogate therefore encodes like any
// other unit from 0x800 up.
TEST(UcstringToUTF8, EncodesEachUnitOnItsOwn)
{
    const EncodeCase cases[] = {
        {"empty", ucstring(), ""},
        {"ascii", U(u"Az09"), "Az09"},
        {"nul unit", units({0x41, 0x00, 0x42}), bytes({0x41, 0x00, 0x42})},
        {"two-byte bounds", units({0x80, 0x7FF}), bytes({0xC2, 0x80, 0xDF, 0xBF})},
        {"e acute", units({0xE9}), bytes({0xC3, 0xA9})},
        {"euro", units({0x20AC}), bytes({0xE2, 0x82, 0xAC})},
        {"three-byte bounds", units({0x800, 0xFFFF}), bytes({0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF})},
        {"surrogate pair as two sequences", units({0xD83D, 0xDE00}), bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80})},
        {"lone low surrogate", units({0xDC00}), bytes({0xED, 0xB0, 0x80})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ucstringToUTF8String(c.text), c.utf8);
        // Starting from a non-empty string shows that this form adds to the output and leaves what
        // was there.
        std::string appended = "prefix";
        ucstringToUTF8String(c.text, &appended);
        EXPECT_EQ(appended, "prefix" + c.utf8);
    }
}

TEST(UcstringToUTF8, AppendingFormIgnoresMissingOutput)
{
    ucstringToUTF8String(U(u"abc"), nullptr);  // must not crash
    std::string kept = "kept";
    ucstringToUTF8String(ucstring(), &kept);
    EXPECT_EQ(kept, "kept");
}

// The two expectations differ only where a byte fits no accepted sequence: strict puts 0x3F, a
// question mark, in its place, while lazy keeps the byte's own value as a unit. Either way one bad
// byte gives one unit.
struct DecodeCase {
    const char* name;
    std::string utf8;
    ucstring strict;
    ucstring lazy;
};

// After a bad lead, decoding resumes at the very next byte. In E2 C3 A9 the E2 lacks a valid
// follower and yields one unit, then C3 A9 is read as 0xE9. Skipping the whole expected length
// would lose that letter. Four-byte forms are not accepted, so F0 9F 98 80 gives four units.
TEST(UcstringFromUTF8, DecodesByTheByteTable)
{
    const DecodeCase cases[] = {
        {"empty", "", ucstring(), ucstring()},
        {"ascii", "Hi", U(u"Hi"), U(u"Hi")},
        {"e acute", bytes({0xC3, 0xA9}), units({0xE9}), units({0xE9})},
        {"euro", bytes({0xE2, 0x82, 0xAC}), units({0x20AC}), units({0x20AC})},
        {"E0 needs A0..BF", bytes({0xE0, 0xA0, 0x80}), units({0x800}), units({0x800})},
        {"overlong E0 80 80", bytes({0xE0, 0x80, 0x80}), units({0x3F, 0x3F, 0x3F}), units({0xE0, 0x80, 0x80})},
        {"surrogate sequences", bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}), units({0xD83D, 0xDE00}),
         units({0xD83D, 0xDE00})},
        {"four-byte sequence", bytes({0xF0, 0x9F, 0x98, 0x80}), units({0x3F, 0x3F, 0x3F, 0x3F}),
         units({0xF0, 0x9F, 0x98, 0x80})},
        {"truncated lead at end", bytes({0x41, 0xC3}), units({0x41, 0x3F}), units({0x41, 0xC3})},
        {"truncated three-byte at end", bytes({0xE2, 0x82}), units({0x3F, 0x3F}), units({0xE2, 0x82})},
        {"C0 80 overlong", bytes({0xC0, 0x80}), units({0x3F, 0x3F}), units({0xC0, 0x80})},
        {"C1 never leads", bytes({0xC1, 0xBF}), units({0x3F, 0x3F}), units({0xC1, 0xBF})},
        {"stray continuation", bytes({0x80}), units({0x3F}), units({0x80})},
        {"FF between letters", bytes({0x41, 0xFF, 0x42}), units({0x41, 0x3F, 0x42}), units({0x41, 0xFF, 0x42})},
        {"bad follower judged afresh", bytes({0xC3, 0x41}), units({0x3F, 0x41}), units({0xC3, 0x41})},
        {"lead then valid sequence", bytes({0xE2, 0xC3, 0xA9}), units({0x3F, 0xE9}), units({0xE2, 0xE9})},
        {"NUL byte kept", bytes({0x61, 0x00, 0x62}), units({0x61, 0x00, 0x62}), units({0x61, 0x00, 0x62})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ucstringFromUTF8String(c.utf8, false), c.strict);
        EXPECT_EQ(ucstringFromUTF8String(c.utf8, true), c.lazy);
        EXPECT_EQ(_ucstringFromUTF8String(c.utf8.data(), c.utf8.size(), false), c.strict);
    }
}

TEST(UcstringFromUTF8, LengthBoundsTheSequence)
{
    // The follower bytes lie in memory but outside len: the lead is invalid on its own.
    const char buffer[] = "\xC3\xA9";
    EXPECT_EQ(_ucstringFromUTF8String(buffer, 1, false), units({0x3F}));
    // A null pointer gives an empty string even when the length is not zero.
    EXPECT_EQ(_ucstringFromUTF8String(nullptr, 5, false), ucstring());
}

// Runs of 0 to 19 letters shift the other bytes across many offsets, and the same run after them
// checks that ASCII is picked up again.
TEST(UcstringFromUTF8, ASCIIRunsOfEveryLengthBeforeOtherBytes)
{
    // The codec takes ASCII in blocks; a block boundary must not change any result.
    for (std::size_t run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        const std::string ascii(run, 'a');
        const std::string utf8 = ascii + bytes({0xC3, 0xA9, 0xFF, 0x41, 0xE2, 0x82, 0xAC}) + ascii;
        ucstring expected = ucstringFromString(ascii);
        expected += units({0xE9, 0x3F, 0x41, 0x20AC});
        expected += ucstringFromString(ascii);
        EXPECT_EQ(ucstringFromUTF8String(utf8, false), expected);
        // Encoding does not restore the input here: strict decoding turned FF into 0x3F, which is
        // written back as a plain question mark.
        EXPECT_EQ(ucstringToUTF8String(expected), ascii + bytes({0xC3, 0xA9, 0x3F, 0x41, 0xE2, 0x82, 0xAC}) + ascii);
    }
}

TEST(UcstringFromUTF8, CStrStopsAtNul)
{
    // The array holds more after the inner zero, but the pointer form has no length and ends at
    // it.
    EXPECT_EQ(ucstringFromUTF8CStr("ab\0cd", false), U(u"ab"));
    EXPECT_EQ(ucstringFromUTF8CStr(nullptr, false), ucstring());
    EXPECT_EQ(ucstringFromUTF8CStr("\xC3\xA9t\xC3\xA9", false), units({0xE9, 't', 0xE9}));
}

// Ascending order puts 0xDBFF right before 0xDC00, so the text contains a valid surrogate pair. It
// comes back unchanged only because both directions treat each surrogate as a separate three-byte
// sequence.
TEST(UcstringFromUTF8, RoundTripsEveryBMPUnit)
{
    ucstring all;
    // The counter must be wider than 16 bits, or it would wrap after 0xFFFF and the loop would
    // never end.
    for (unsigned u = 0; u <= 0xFFFF; ++u)
        all.push_back(static_cast<unichar>(u));
    EXPECT_EQ(ucstringFromUTF8String(ucstringToUTF8String(all), false), all);
}

// Narrowing loses the high byte without any replacement mark: 0x1E9 becomes E9 and 0x100 becomes
// 00. Widening must treat bytes as unsigned, so E9 becomes 0x00E9 and not 0xFFE9. Zeros pass
// through both ways.
TEST(Ucstring8Bit, NarrowsToLowByteAndWidensByByte)
{
    EXPECT_EQ(ucstringToString(units({0x41, 0x1E9, 0xFF, 0x100, 0x00})), bytes({0x41, 0xE9, 0xFF, 0x00, 0x00}));
    EXPECT_EQ(ucstringFromString(bytes({0x41, 0xE9, 0x00, 0xFF})), units({0x41, 0xE9, 0x00, 0xFF}));
}

TEST(UcstringTraits, ComparesUnitsUnsigned)
{
    const ucstring zero = units({0x00, 0x41});
    EXPECT_EQ(uclen(zero.data()), 0u);
    const ucstring a = U(u"abc");
    EXPECT_EQ(uclen(a.c_str()), 3u);
    const ucstring high = units({0xFFFF});
    const ucstring low = units({0x0041});
    // A count of zero compares equal although the first units differ.
    EXPECT_EQ(ucmemcmp(high.data(), low.data(), 0), 0);
    // The results are checked as exactly 1 and -1, not just by sign. Read as signed 16-bit values,
    // 0xFFFF would be -1 and sort below 0x0041.
    EXPECT_EQ(ucmemcmp(high.data(), low.data(), 1), 1);
    EXPECT_EQ(ucmemcmp(low.data(), high.data(), 1), -1);
    EXPECT_EQ(ucmemcmp(a.data(), a.data(), 3), 0);
    EXPECT_LT(low, high);
    EXPECT_LT(U(u"ab"), U(u"abc"));  // a proper prefix sorts first
    // These two neighbours straddle the sign bit, where a signed comparison would reverse the
    // order.
    EXPECT_LT(units({0x7FFF}), units({0x8000}));
}

struct NormalizeCase {
    const char* name;
    ucstring input;
    ucstring nfc;
};

// Lone surrogates and noncharacters come out unchanged and split the text into stretches that are
// composed separately. So 0x65 0x301 becomes 0xE9 on either side of 0xFFFE, but 0x65 0xFFFE 0x301
// stays as it is. The rule covers surrogate pairs too: 0xD83F 0xDFFE is U+1FFFE, a noncharacter.
TEST(StringNormalizeUnicode, GivesFormC)
{
    const NormalizeCase cases[] = {
        {"empty", ucstring(), ucstring()},
        {"ascii unchanged", U(u"Hello"), U(u"Hello")},
        {"e + combining acute", units({0x65, 0x301}), units({0xE9})},
        {"already composed", units({0xE9}), units({0xE9})},
        {"hangul jamo", units({0x1100, 0x1161}), units({0xAC00})},
        {"combining marks reordered", units({0x61, 0x323, 0x302}), units({0x1EAD})},
        {"angstrom sign", units({0x212B}), units({0xC5})},
        {"pair kept", units({0xD83D, 0xDE00}), units({0xD83D, 0xDE00})},
        {"lone surrogate kept, neighbours normalised", units({0x65, 0x301, 0xD800, 0x65, 0x301}),
         units({0xE9, 0xD800, 0xE9})},
        {"lone low surrogate at the end", units({0x41, 0xDC00}), units({0x41, 0xDC00})},
        {"noncharacters kept, neighbours normalised",
         units({0x65, 0x301, 0xFFFE, 0x65, 0x301, 0xFFFF, 0x61, 0x30A, 0xFDD0, 0x41, 0x30A, 0xFDEF}),
         units({0xE9, 0xFFFE, 0xE9, 0xFFFF, 0xE5, 0xFDD0, 0xC5, 0xFDEF})},
        {"a noncharacter blocks composition across it", units({0x65, 0xFFFE, 0x301}), units({0x65, 0xFFFE, 0x301})},
        {"supplementary noncharacters kept", units({0x65, 0x301, 0xD83F, 0xDFFE, 0x65, 0x301, 0xDBFF, 0xDFFF}),
         units({0xE9, 0xD83F, 0xDFFE, 0xE9, 0xDBFF, 0xDFFF})},
        {"the units beside the noncharacters are not refused", units({0xFDCF, 0x65, 0x301, 0xFDF0, 0xFFFD}),
         units({0xFDCF, 0xE9, 0xFDF0, 0xFFFD})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stringNormalizeUnicode(c.input), c.nfc);
    }
}

struct CompareCase {
    const char* name;
    ucstring a;
    ucstring b;
    bool equal;
};

// Normalising has to come before case folding. Folding first would turn e plus 0x301 into E plus
// 0x301, which composes to 0xC9 and no longer matches the other side's 0xE9, since folding leaves
// non-ASCII letters alone.
TEST(StringNormalizeUnicodeUpperCaseCompare, NormalisesAndFoldsASCIIOnly)
{
    const CompareCase cases[] = {
        {"ascii case", U(u"Macintosh HD"), U(u"MACINTOSH hd"), true},
        {"trailing blank differs", U(u"Disk"), U(u"Disk "), false},
        {"decomposed vs composed", units({'C', 'a', 'f', 0x65, 0x301}), units({'c', 'A', 'F', 0xE9}), true},
        {"non-ASCII case kept", units({0xE9}), units({0xC9}), false},
        {"both empty", ucstring(), ucstring(), true},
        {"different letters", U(u"ab"), U(u"ac"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stringNormalizeUnicodeUpperCaseCompare(c.a, c.b), c.equal);
        // Swapping the arguments must not change the answer.
        EXPECT_EQ(stringNormalizeUnicodeUpperCaseCompare(c.b, c.a), c.equal);
    }
}

struct SniffCase {
    const char* name;
    std::string data;
    // Kept apart from the data's size so that a row can offer fewer bytes than it holds, as when a
    // three-byte mark is cut to two.
    std::uint16_t length;
    bool found;
    // 0 goes with the UTF-16 results. 1 is given both for a UTF-8 mark and for no match, so only
    // the return value and the mark length tell those two apart.
    short charSet;
    bool littleEndian;
    std::uint16_t bomLength;
};

// A byte order mark wins over the zero-byte patterns: FF FE 41 00 reports a mark of length 2.
// Without a mark, four bytes must alternate zero and non-zero, so 00 41 00 is too short and 00 41
// 00 00 fails on its last byte. A pattern match reports mark length 0.
TEST(CheckForUnicodeCharSet, FollowsTheRowsInOrder)
{
    const SniffCase cases[] = {
        {"empty", "", 0, false, 1, false, 0},
        {"one byte", bytes({0xFE}), 1, false, 1, false, 0},
        {"FF FE", bytes({0xFF, 0xFE}), 2, true, 0, true, 2},
        {"FE FF", bytes({0xFE, 0xFF, 0x00, 0x41}), 4, true, 0, false, 2},
        {"FF FE before UTF-16 pattern", bytes({0xFF, 0xFE, 0x41, 0x00}), 4, true, 0, true, 2},
        {"EF BB alone", bytes({0xEF, 0xBB}), 2, false, 1, false, 0},
        {"UTF-8 mark", bytes({0xEF, 0xBB, 0xBF}), 3, true, 1, false, 3},
        {"UTF-8 mark then text", bytes({0xEF, 0xBB, 0xBF, 0x41, 0x42}), 5, true, 1, false, 3},
        {"three plain bytes", bytes({0x00, 0x41, 0x00}), 3, false, 1, false, 0},
        {"big-endian pattern", bytes({0x00, 0x41, 0x00, 0x42}), 4, true, 0, false, 0},
        {"little-endian pattern", bytes({0x41, 0x00, 0x42, 0x00}), 4, true, 0, true, 0},
        {"00 41 00 00", bytes({0x00, 0x41, 0x00, 0x00}), 4, false, 1, false, 0},
        {"plain text", "Hello", 5, false, 1, false, 0},
        {"length cuts the mark", bytes({0xEF, 0xBB, 0xBF}), 2, false, 1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Start from the opposite of the defaults so that the reset is seen.
        short charSet = 7;
        // Inverting the expected value means the call has to write the flag in every row,
        // including those where nothing is found.
        bool littleEndian = !c.littleEndian;
        std::uint16_t bomLength = 99;
        EXPECT_EQ(checkForUnicodeCharSet(c.data.data(), c.length, &charSet, &littleEndian, &bomLength), c.found);
        EXPECT_EQ(charSet, c.charSet);
        EXPECT_EQ(littleEndian, c.littleEndian);
        EXPECT_EQ(bomLength, c.bomLength);
    }
}

TEST(CheckForUnicodeCharSet, OutParametersAreOptional)
{
    const std::string data = bytes({0xFF, 0xFE});
    EXPECT_TRUE(checkForUnicodeCharSet(data.data(), 2, nullptr, nullptr, nullptr));
    short charSet = 5;
    // Null data is reported as not found despite the length of 4, yet the character set is still
    // reset from 5 to 1.
    EXPECT_FALSE(checkForUnicodeCharSet(nullptr, 4, &charSet, nullptr, nullptr));
    EXPECT_EQ(charSet, 1);
}

}  // namespace
