/*
 * Checks the basic text helpers: white space tests, trimming, ASCII case changes, number parsing
 * and formatting, searching, replacing and classifying. Most tests run a table of cases in a loop,
 * and many run each case through both the 16-bit and the 8-bit overload. The two differ in what
 * they count as blank: 16-bit text uses a wide Unicode set, 8-bit text just the ASCII blanks, so
 * bytes of a UTF-8 sequence are left alone. Case changes touch ASCII letters only in both. Doubles
 * get an extra check with random bit patterns written out and read back.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "TextTestSupport.h"
#include "text/StringUtils.h"

namespace {

// Compares the function with a written-out list over every 16-bit value, so a unit wrongly added
// fails just as one wrongly left out does.
TEST(CharIsSpace, MatchesTheWhiteSpaceSetExactly)
{
    const unsigned members[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680,
                                0x180E, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007,
                                0x2008, 0x2009, 0x200A, 0x200C, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    unsigned count = 0;
    // The counter is wider than 16 bits on purpose; a 16-bit one would wrap after 0xFFFF and the
    // loop would not end.
    for (unsigned u = 0; u <= 0xFFFF; ++u) {
        bool expected = false;
        for (unsigned m : members)
            expected = expected || m == u;
        EXPECT_EQ(charIsSpace(static_cast<unichar>(u)), expected) << std::hex << u;
        count += charIsSpace(static_cast<unichar>(u)) ? 1 : 0;
    }
    // Each unit was already compared above; the total of 27 also guards the table itself, since an
    // entry listed twice would make the array longer than the count.
    EXPECT_EQ(count, sizeof members / sizeof members[0]);
    // Neighbours that are easy to get wrong.
    EXPECT_FALSE(charIsSpace(0x200B));
    EXPECT_FALSE(charIsSpace(0x200D));
    EXPECT_FALSE(charIsSpace(0xFEFF));
    // Bytes 0x85 and 0xA0 are white space as 16-bit units but not here, and bytes from 0x80 up may
    // arrive as negative char values.
    for (unsigned c = 0; c < 256; ++c)
        EXPECT_EQ(charIsASCIISpace(static_cast<char>(c)), (c >= 0x09 && c <= 0x0D) || c == 0x20) << c;
}

// One input with its expected result for trimming at both ends, at the left only and at the right
// only.
struct TrimCase {
    const char* name;
    ucstring input;
    ucstring both;
    ucstring left;
    ucstring right;
};

TEST(StringTrim, TrimsTheWhiteSpaceSetAtTheChosenEnds)
{
    // Text made of white space only becomes empty whichever end is trimmed. White space between
    // other characters is kept, and U+200B counts as text, so it shields nothing and is not
    // removed from either end.
    const TrimCase cases[] = {
        {"empty", ucstring(), ucstring(), ucstring(), ucstring()},
        {"blanks only", U(u"   "), ucstring(), ucstring(), ucstring()},
        {"mixed white space only", units({0x20, 0x09, 0x3000, 0x200C}), ucstring(), ucstring(), ucstring()},
        {"padded", U(u" a "), U(u"a"), U(u"a "), U(u" a")},
        {"inner kept", U(u"\t a b \n"), U(u"a b"), U(u"a b \n"), U(u"\t a b")},
        {"U+200B is not white space", units({0x200B, 'x', 0x200B}), units({0x200B, 'x', 0x200B}),
         units({0x200B, 'x', 0x200B}), units({0x200B, 'x', 0x200B})},
        {"NBSP and ideographic space", units({0xA0, 'x', 0x3000}), U(u"x"), units({'x', 0x3000}), units({0xA0, 'x'})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stringTrim(c.input), c.both);
        EXPECT_EQ(stringTrimLeft(c.input), c.left);
        EXPECT_EQ(stringTrimRight(c.input), c.right);
    }
}

TEST(StringTrim, EightBitTrimsASCIIBlanksOnly)
{
    EXPECT_EQ(stringTrim(std::string("\t\r\n x \v\f")), "x");
    EXPECT_EQ(stringTrim(std::string("\xC2\xA0x")), "\xC2\xA0x");  // NBSP bytes stay
    // Normalising trims and upper-cases, but the two bytes of the accented letter pass through
    // unchanged.
    EXPECT_EQ(stringNormalize(std::string("  ab\xC3\xA9 ")), "AB\xC3\xA9");
}

TEST(StringCase, ChangesASCIILettersOnly)
{
    EXPECT_EQ(stringUpperCase(units({'s', 't', 'r', 'a', 0xDF, 'e', ' ', 0xE9})),
              units({'S', 'T', 'R', 'A', 0xDF, 'E', ' ', 0xE9}));
    // '@' and '[' sit directly before 'A' and after 'Z', so they catch a range that is one too
    // wide; '`' and '{' do the same for 'a' to 'z' in the next check.
    EXPECT_EQ(stringLowerCase(units({'A', 0xC9, 'Z', '@', '['})), units({'a', 0xC9, 'z', '@', '['}));
    EXPECT_EQ(stringUpperCase(std::string("az`{\xE9")), "AZ`{\xE9");
    EXPECT_EQ(stringUpperCase(units({0x0161})), units({0x0161}));  // low byte 0x61 is not 'a'
}

TEST(StringTitleCase, UpperCasesAfterWhiteSpaceOnly)
{
    // Everything is lower-cased except a letter directly behind white space. The first letter
    // therefore stays small unless a blank comes before it: "HELLO WORLD" gives "hello World", but
    // " hello" gives " Hello". In "a 1b" the digit takes the place behind the blank, so the 'b'
    // stays small.
    const struct {
        ucstring input, expected;
    } cases[] = {
        {U(u"HELLO WORLD"), U(u"hello World")},
        {U(u" hello"), U(u" Hello")},
        {U(u"hello  big WORLD"), U(u"hello  Big World")},
        {U(u"a 1b"), U(u"a 1b")},
        {units({'x', 0x3000, 'y'}), units({'x', 0x3000, 'Y'})},
        {ucstring(), ucstring()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stringTitleCase(c.input), c.expected);
}

TEST(StringLeftRight, ClampToTheLength)
{
    EXPECT_EQ(stringLeft(U(u"abc"), 10), U(u"abc"));
    EXPECT_EQ(stringLeft(U(u"abc"), 2), U(u"ab"));
    EXPECT_EQ(stringLeft(U(u"abc"), 0), ucstring());
    EXPECT_EQ(stringRight(U(u"abc"), 2), U(u"bc"));
    EXPECT_EQ(stringRight(U(u"abc"), 0), ucstring());
    // The largest possible count has to be clamped to the length before it is subtracted from it,
    // or the start position would wrap.
    EXPECT_EQ(stringRight(U(u"abc"), npos), U(u"abc"));
}

TEST(StringNameValue, CutsAtTheFirstDelimiter)
{
    // Without a delimiter both name and value are empty; the text is not taken as a name. Only the
    // first delimiter cuts, so "a=b=c" has the value "b=c". The name is trimmed, the value is not:
    // "  Key = 1" gives "Key" and " 1".
    const struct {
        ucstring input, name, value;
    } cases[] = {
        {U(u"abc"), ucstring(), ucstring()},    {U(u"=x"), ucstring(), U(u"x")}, {U(u"a=b=c"), U(u"a"), U(u"b=c")},
        {U(u"  Key = 1"), U(u"Key"), U(u" 1")}, {U(u"k="), U(u"k"), ucstring()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stringName(c.input, '='), c.name);
        EXPECT_EQ(stringValue(c.input, '='), c.value);
    }
}

TEST(StringNumbers, ParseLikeTheCLibraryOver64Bits)
{
    // Parsing skips leading blanks, takes one sign and stops at the first character that is no
    // digit, so " -42xyz" gives -42 and "12.9" gives 12. Text without a number gives 0, the same
    // as a real zero. Numbers outside 64 bits stick at the nearest limit and do not wrap, while
    // 4294967296 shows that values beyond 32 bits are kept whole.
    const struct {
        const char* text;
        std::int64_t value;
    } cases[] = {
        {" -42xyz", -42},
        {"abc", 0},
        {"", 0},
        {"+17", 17},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"99999999999999999999", std::numeric_limits<std::int64_t>::max()},
        {"-99999999999999999999", std::numeric_limits<std::int64_t>::min()},
        {"12.9", 12},
        {"4294967296", 4294967296LL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(stringToInteger(std::string(c.text), 10), c.value);
        EXPECT_EQ(stringToInteger(ucstringFromUTF8CStr(c.text), 10), c.value);
    }
    EXPECT_EQ(stringToInteger(units({'1', 0x0661})), 1);  // Arabic-Indic digit ends the number
    // The second argument is the base: in base 16 the letters are digits, and 15 * 16 + 15 = 255.
    EXPECT_EQ(stringToInteger(std::string("ff"), 16), 255);

    EXPECT_DOUBLE_EQ(stringToDouble(U(u" 3.5e2x")), 350.0);
    EXPECT_DOUBLE_EQ(stringToDouble(U(u"-0.25")), -0.25);
    EXPECT_DOUBLE_EQ(stringToDouble(U(u"abc")), 0.0);
    EXPECT_DOUBLE_EQ(stringToDouble(ucstring()), 0.0);
}

// Every decimal text reads as the double nearest to it, in both forms: the
// shortest texts of these values once came back as the neighbouring double.
TEST(StringNumbers, DoublesAreCorrectlyRounded)
{
    // The first two rows write the same double with 17 and with 15 significant digits. Later rows
    // check the edges: 1e400 overflows to infinity with its sign, 1e-400 falls to zero, and
    // 4.94e-324 is the smallest positive double and must not be lost. A second sign, as in "+-1",
    // means there is no number.
    const struct {
        const char16_t* text;
        double value;
    } cases[] = {
        {u"2.3310559579473398e+212", 2.3310559579473398e+212},
        {u"2.33105595794734e+212", 2.3310559579473398e+212},
        {u"4.977442594727977e-16", 4.977442594727977e-16},
        {u"1.42790401977158e-81", 1.42790401977158e-81},
        {u"2.611381488916002e-151", 2.611381488916002e-151},
        {u"-3.428070949250795e-08", -3.428070949250795e-08},
        {u"-5.000614683470323e+43", -5.000614683470323e+43},
        {u"\t+4.108949385304629e+216 m", 4.108949385304629e+216},  // the C library's blanks, sign and end
        {u"-.5", -0.5},
        {u"1e400", HUGE_VAL},
        {u"-1e400", -HUGE_VAL},
        {u"1e-400", 0.0},
        {u"4.9406564584124654e-324", 4.9406564584124654e-324},
        {u"+-1", 0.0},
        {u"-", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ucstringToUTF8String(U(c.text)));
        // The comparison is exact on purpose: EXPECT_DOUBLE_EQ accepts values up to four steps
        // apart and would let the neighbouring double pass.
        EXPECT_EQ(stringToDouble(U(c.text)), c.value);
    }

    // The shortest text of any double reads back as that double.
    std::mt19937_64 bits(20261227);
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t pattern = bits();
        double value;
        // Filling the double from random bits reaches all exponents and both signs, which drawing
        // from a numeric range would hardly do; memcpy is the defined way to reinterpret the
        // bytes.
        std::memcpy(&value, &pattern, sizeof value);
        // Infinities and NaNs are left out: they have no decimal digits to read back, and a NaN is
        // not equal even to itself.
        if (!std::isfinite(value))
            continue;
        char text[32];
        // to_chars writes no closing NUL, so the string is built from the start and the returned
        // end pointer. The longest shortest form of a double takes 24 characters, which fits in
        // the 32.
        const std::string shortest(text, std::to_chars(text, text + sizeof text, value).ptr);
        // The assertion ends the test at the first mismatch, so a broken parser does not print up
        // to 200000 failures.
        ASSERT_EQ(stringToDouble(ucstringFromString(shortest)), value) << shortest;
    }
}

TEST(StringNumbers, FormatIntegersAndSixDigitDoubles)
{
    EXPECT_EQ(stringFromInteger(0), "0");
    EXPECT_EQ(stringFromInteger(-5), "-5");
    EXPECT_EQ(stringFromInteger(4294967296LL), "4294967296");
    // The smallest value has no positive counterpart in 64 bits, so formatting cannot simply
    // negate it and write the digits.
    EXPECT_EQ(stringFromInteger(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(stringFromInteger(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");

    // The second argument used below counts significant digits, not decimals. With 6 of them,
    // 100000 still fits and is written plainly, while 1234567 needs seven and turns into
    // 1.23457e+06. Trailing zeros are dropped, so 3.5 stays "3.5".
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {3.5, "3.5"},    {1234567.0, "1.23457e+06"}, {0.1, "0.1"}, {3.14159265, "3.14159"}, {-2.0, "-2"},
        {1e-7, "1e-07"}, {100000.0, "100000"},       {0.0, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stringFromDouble(c.value, 6), c.text);
    // Asking for more digits than a double can hold shows its exact binary value, which leaves one
    // third after sixteen or so places.
    EXPECT_EQ(stringFromDouble(1.0 / 3.0, 60).substr(0, 20), "0.333333333333333314");
    // Longer than any small fixed buffer: every digit of 1e300 is written.
    const std::string big = stringFromDouble(1e300, 400);
    // A precision of 400 exceeds the exponent 300, so the number is written without an exponent,
    // in 301 digits. Only the first 17 are compared, because the double nearest to 1e300 is not
    // exactly that power and its later digits are not zero.
    EXPECT_EQ(big.size(), 301u);
    EXPECT_EQ(big.substr(0, 17), "10000000000000000");
}

TEST(StringParseBoolean, ReadsWordsAndPositiveNumbers)
{
    // Text is true if, after trimming and ignoring case, it is one of the accepted words, or if it
    // begins with an integer above zero. The number may be followed by other text, so "12abc" and
    // "1e3" are true, and "0.5" is false because its integer part is 0. Words have to match
    // completely: "yess" and "tru" are both false.
    const struct {
        const char* text;
        bool value;
    } cases[] = {
        {"yes", true},   {" on ", true}, {"1", true},    {"12abc", true}, {"2", true},
        {"TrUe", true},  {"t", true},    {"Y", true},    {"1e3", true},   {"\t\nTRUE\r", true},
        {"0", false},    {"-1", false},  {"no", false},  {"off", false},  {"false", false},
        {"abc1", false}, {"", false},    {"0.5", false}, {"yess", false}, {"tru", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(stringParseBoolean(std::string(c.text)), c.value);
        EXPECT_EQ(stringParseBoolean(ucstringFromUTF8CStr(c.text)), c.value);
    }
    // A non-ASCII blank is not trimmed by the 8-bit key.
    EXPECT_FALSE(stringParseBoolean(units({0x3000, 'o', 'n'})));
}

// A unit beyond U+00FF is neither a letter nor a digit, whatever its low byte.
TEST(StringParseBoolean, UnitsBeyondLatin1ReadAsNeitherLetterNorDigit)
{
    // Each label names the low bytes because cutting a unit to 8 bits would change the answer:
    // U+0431 would become 0x31, the digit 1, and read as true. U+0420 would become a blank and be
    // trimmed away, leaving "on". The row with '5' in front is true since the number ends before
    // the wide unit.
    const struct {
        const char* what;
        ucstring text;
        bool value;
    } cases[] = {
        {"Cyrillic off (low bytes 2 K : ;)", U(u"выкл"), false},
        {"Cyrillic be (low byte 1)", U(u"б"), false},
        {"U+0159 (low byte Y)", units({0x0159}), false},
        {"O and U+014E (low byte N)", units({'O', 0x014E}), false},
        {"U+0131 (low byte 1) before a digit", units({0x0131, '5'}), false},
        {"U+0420 (low byte a blank) after a true word", units({'o', 'n', 0x0420}), false},
        {"a number before it", units({'5', 0x0431}), true},
        {"a true word", U(u"yes"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(stringParseBoolean(c.text), c.value);
    }
}

TEST(StringNormalize, TrimsAndUpperCases)
{
    EXPECT_EQ(stringNormalize(units({0x3000, 'd', 'e', 'b', 'u', 'g', 0xE9, ' '})),
              units({'D', 'E', 'B', 'U', 'G', 0xE9}));
    EXPECT_EQ(stringNormalize(std::string(" DebugMode\t")), "DEBUGMODE");
}

TEST(StringHasDigits, SeesASCIIDigitsOnly)
{
    EXPECT_TRUE(stringHasDigits("abc1"));
    EXPECT_FALSE(stringHasDigits(""));
    EXPECT_FALSE(stringHasDigits("abc\xD9\xA1"));
    // '/' and ':' are the characters directly before '0' and after '9', so they catch a digit
    // range that is one too wide.
    EXPECT_FALSE(stringHasDigits("/:"));
}

// One search, run with text and, where the search text is a single character, with the character
// overloads too.
struct FindCase {
    const char* name;
    ucstring working;
    ucstring find;
    bool caseInsensitive;
    // Position where the search begins, itself included; values past the last possible match
    // position are clamped to it, so npos means from the end.
    std::size_t start;
    // The sign gives the direction, positive towards the end and negative towards the start, and
    // the size says which match is wanted; 0 finds nothing.
    std::int16_t occurrence;
    std::size_t expected;
};

TEST(StringFindNth, CountsMatchesFromStartInEitherDirection)
{
    // For ". " style lookups such as "a.b.c" with npos and -2, the search starts at the end, meets
    // the dot at 3, then the one at 1, and returns 1. In "abcab" a two-character match can start
    // no later than 5 - 2 = 3, so start 4 becomes 3. Overlapping matches count separately: "aa"
    // lies in "aaaa" at 0, 1 and 2. The occurrence -32768 has no positive counterpart in 16 bits,
    // so its size needs a wider type.
    const FindCase cases[] = {
        {"second forward", U(u"a.b.c"), U(u"."), false, 0, 2, 3},
        {"last from npos", U(u"a.b.c"), U(u"."), false, npos, -1, 3},
        {"second from the right", U(u"a.b.c"), U(u"."), false, npos, -2, 1},
        {"too many", U(u"a.b.c"), U(u"."), false, 0, 3, npos},
        {"too many backwards", U(u"a.b.c"), U(u"."), false, npos, -3, npos},
        {"start beyond the end", U(u"abcx"), U(u"x"), false, 10, 1, 3},
        {"start itself is looked at", U(u"xax"), U(u"x"), false, 2, -1, 2},
        {"start itself forward", U(u"xax"), U(u"x"), false, 2, 1, 2},
        {"occurrence zero", U(u"aaa"), U(u"a"), false, 0, 0, npos},
        {"empty working", ucstring(), U(u"a"), false, 0, 1, npos},
        {"empty find", U(u"abc"), ucstring(), false, 0, 1, npos},
        {"find longer than working", U(u"ab"), U(u"abc"), false, 0, 1, npos},
        {"text find", U(u"one two one"), U(u"one"), false, 1, 1, 8},
        {"overlapping matches count", U(u"aaaa"), U(u"aa"), false, 0, 3, 2},
        {"case blind", U(u"aXbx"), U(u"x"), true, 0, 2, 3},
        {"case exact", U(u"aXbx"), U(u"X"), false, 0, 2, npos},
        {"start clamped to last possible", U(u"abcab"), U(u"ab"), false, 4, -1, 3},
        {"most negative occurrence", U(u"aaa"), U(u"a"), false, npos, -32768, npos},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stringFindNth(c.working, c.find, c.caseInsensitive, c.start, c.occurrence), c.expected);
        const std::string narrow = ucstringToString(c.working), narrowFind = ucstringToString(c.find);
        EXPECT_EQ(stringFindNth(narrow, narrowFind, c.caseInsensitive, c.start, c.occurrence), c.expected);
        // The character overloads take one character, so only cases with a search text of length 1
        // can be repeated through them.
        if (c.find.size() == 1) {
            EXPECT_EQ(stringFindNth(c.working, c.find[0], c.caseInsensitive, c.start, c.occurrence), c.expected);
            EXPECT_EQ(stringFindNth(narrow, narrowFind[0], c.caseInsensitive, c.start, c.occurrence), c.expected);
        }
    }
}

// One replacement with a single expected text, which the copying and the in-place form both have
// to give, in 16-bit and 8-bit text.
struct ReplaceCase {
    const char* name;
    ucstring working;
    ucstring find;
    ucstring replacement;
    bool caseInsensitive;
    ucstring expected;
};

TEST(StringReplaceAll, ReplacesEachOriginalOccurrenceOnce)
{
    // Replaced text is not searched again; otherwise "%" to "%25" would find its own result and
    // never finish. Unlike the counting in stringFindNth, matches here do not overlap, so "xxxx"
    // holds two "xx" and gives "yy". An empty search text matches nothing and leaves the working
    // text as it was.
    const ReplaceCase cases[] = {
        {"case blind", U(u"aXbx"), U(u"x"), U(u"yy"), true, U(u"ayybyy")},
        {"case exact", U(u"aXbx"), U(u"x"), U(u"yy"), false, U(u"aXbyy")},
        {"percent escape", U(u"a%"), U(u"%"), U(u"%25"), false, U(u"a%25")},
        {"quote doubling", U(u"it's 'x'"), U(u"'"), U(u"''"), false, U(u"it''s ''x''")},
        {"replacement holds find", U(u"aa"), U(u"a"), U(u"aa"), false, U(u"aaaa")},
        {"empty find", U(u"abc"), ucstring(), U(u"z"), false, U(u"abc")},
        {"removal", U(u"a--b--"), U(u"--"), ucstring(), false, U(u"ab")},
        {"adjacent matches", U(u"xxxx"), U(u"xx"), U(u"y"), false, U(u"yy")},
        {"no match", U(u"abc"), U(u"d"), U(u"e"), false, U(u"abc")},
        {"empty working", ucstring(), U(u"a"), U(u"b"), false, ucstring()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stringReplaceAll(c.working, c.find, c.replacement, c.caseInsensitive), c.expected);
        // The in-place form changes its argument, so it gets a copy and the shared case stays
        // intact for the 8-bit checks below.
        ucstring inPlace = c.working;
        stringReplaceAllInPlace(&inPlace, c.find, c.replacement, c.caseInsensitive);
        EXPECT_EQ(inPlace, c.expected);
        const std::string narrow = ucstringToString(c.working);
        EXPECT_EQ(
            stringReplaceAll(narrow, ucstringToString(c.find), ucstringToString(c.replacement), c.caseInsensitive),
            ucstringToString(c.expected));
        std::string narrowInPlace = narrow;
        stringReplaceAllInPlace(&narrowInPlace, ucstringToString(c.find), ucstringToString(c.replacement),
                                c.caseInsensitive);
        EXPECT_EQ(narrowInPlace, ucstringToString(c.expected));
    }
}

TEST(StringReplaceAll, SingleCharacterForms)
{
    ucstring s = U(u"ba");
    // With case ignored the new 'A' would match 'a' again, so this too depends on each position
    // being replaced only once.
    stringReplaceAllInPlace(&s, unichar('a'), unichar('A'), true);
    EXPECT_EQ(s, U(u"bA"));
    EXPECT_EQ(stringReplaceAll(U(u"a/b\\c/"), unichar('/'), unichar(':'), false), U(u"a:b\\c:"));
    EXPECT_EQ(stringReplaceAll(U(u"aAb"), unichar('A'), unichar('x'), true), U(u"xxb"));
    EXPECT_EQ(stringReplaceAll(U(u"aAb"), unichar('A'), unichar('x'), false), U(u"axb"));
    EXPECT_EQ(stringReplaceAll(std::string("aAb"), 'a', '_', true), "__b");
    stringReplaceAllInPlace(static_cast<ucstring*>(nullptr), U(u"a"), U(u"b"), false);  // must not crash
}

TEST(StringStartsEndsWith, HonourTheCaseFlag)
{
    // An empty search text is found at both ends of any text, even an empty one. A search text
    // longer than the working text is found at neither, which has to be settled before the lengths
    // are subtracted for the end position.
    const struct {
        ucstring working, search;
        bool caseInsensitive, starts, ends;
    } cases[] = {
        {U(u"Abc"), U(u"aB"), true, true, false},          {U(u"Abc"), U(u"aB"), false, false, false},
        {U(u"ab"), U(u"abc"), true, false, false},         {U(u"abc"), ucstring(), false, true, true},
        {ucstring(), ucstring(), false, true, true},       {U(u"file.TXT"), U(u".txt"), true, false, true},
        {U(u"file.TXT"), U(u".txt"), false, false, false}, {U(u"abab"), U(u"ab"), false, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stringStartsWith(c.working, c.search, c.caseInsensitive), c.starts);
        EXPECT_EQ(stringEndsWith(c.working, c.search, c.caseInsensitive), c.ends);
    }
}

// The text and three permissions, each of which adds to the plain digits that are accepted in any
// case.
struct NumericCase {
    ucstring text;
    bool decimalOK, whitespaceOK, allowMultipleDecimals;
    bool expected;
};

TEST(StringIsNumeric, AcceptsDigitsWithTheAllowedExtras)
{
    // Empty text is refused whatever the flags say, but a true result does not promise a digit: "
    // " passes when white space is allowed, and "." passes when a decimal point is. A second point
    // needs its own flag on top, so "1.2.3" passes only with both. Signs and exponents are refused
    // even with all flags set, and digits outside ASCII do not count.
    const NumericCase cases[] = {
        {U(u"123"), false, false, false, true},
        {ucstring(), true, true, true, false},
        {U(u" 1 2 "), false, false, false, false},
        {U(u" 1 2 "), false, true, false, true},
        {U(u"1.5"), false, false, false, false},
        {U(u"1.5"), true, false, false, true},
        {U(u"1.2.3"), true, false, false, false},
        {U(u"1.2.3"), true, false, true, true},
        {U(u"-1"), true, true, true, false},
        {U(u"+1"), true, true, true, false},
        {U(u"   "), false, true, false, true},
        {U(u"."), true, false, false, true},
        {units({'1', 0x0661}), false, false, false, false},
        {units({'1', 0x3000, '2'}), false, true, false, true},
        {U(u"1e5"), true, true, true, false},
    };
    for (const auto& c : cases) {
        // The cases carry no name, so the printed text serves as the label in a failure message.
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(stringIsNumeric(c.text, c.decimalOK, c.whitespaceOK, c.allowMultipleDecimals), c.expected);
    }
}

TEST(StringIsAlphaNumericT, ChecksTheChosenClasses)
{
    // With the first flag alone only ASCII letters pass, so the digits in "abc12" need the second
    // flag, and the accented letter and the point are refused.
    EXPECT_TRUE(stringIsAlphaNumericT(U(u"abc12"), true, true, false, false, false));
    EXPECT_FALSE(stringIsAlphaNumericT(U(u"abc12"), true, false, false, false, false));
    EXPECT_TRUE(stringIsAlphaNumericT(U(u"abc"), true, false, false, false, false));
    EXPECT_FALSE(stringIsAlphaNumericT(units({'a', 0xE9}), true, false, false, false, false));
    EXPECT_FALSE(stringIsAlphaNumericT(U(u"a.b"), true, false, false, false, false));
    // With all flags off, hyphens and exclamation marks pass but a blank does not; white space
    // depends on the third flag, as the last two checks show.
    EXPECT_TRUE(stringIsAlphaNumericT(U(u"a-b!"), false, false, false, false, false));
    EXPECT_FALSE(stringIsAlphaNumericT(U(u"a b"), false, false, false, false, false));
    EXPECT_TRUE(stringIsAlphaNumericT(U(u"a b"), true, false, true, false, false));
}

}  // namespace
