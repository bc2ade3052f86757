/*
 * Checks splitting text into lists, joining lists back into text, and looking up items, including
 * "name=value" pairs. The split tests run tables of cases through both the 16-bit and the 8-bit
 * overload and expect the same pieces from each. Splitting and joining are also checked against
 * each other: a join followed by a split has to give the items back, and the in-place line end
 * conversion has to equal a split followed by a join. The lookup tests share one small list whose
 * items differ in case, blanks and the presence of a delimiter.
 */
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "text/StringList.h"

namespace {

// One split and its expected pieces, written as 16-bit text; the 8-bit run derives its input and
// expectation from the same fields, so the texts and delimiters stay within ASCII.
struct SplitCase {
    const char* name;
    ucstring working;
    unichar delimiter;
    StringListTrimLineType trim;
    // Makes quotes protect delimiters even in text without a backslash; with a backslash present,
    // a quoted run is kept whole without this flag.
    bool checkQuotes;
    ucstringlist expected;
};

TEST(StringlistSplitString, QuickAndCarefulForms)
{
    // A backslash in the text switches from the quick form to the careful one, unless the
    // backslash is itself the delimiter. The quick form keeps empty pieces, so "a,,b" gives three
    // items; the careful form removes escapes and drops empty pieces, so "a\b,,c" gives "ab" and
    // "c". The drop is decided before trimming: in "a\x, ,b" the middle piece is a blank, so it
    // survives and is then trimmed to an empty item. A trim type out of range adds no items in
    // either form.
    const SplitCase cases[] = {
        {"three items", U(u"a/b/c"), '/', StringListTrimLineTypeNone, false, UL({u"a", u"b", u"c"})},
        {"leading delimiter", U(u"/a"), '/', StringListTrimLineTypeNone, false, UL({u"", u"a"})},
        {"empty text", ucstring(), ',', StringListTrimLineTypeNone, false, UL({u""})},
        {"empty middle kept", U(u"a,,b"), ',', StringListTrimLineTypeNone, false, UL({u"a", u"", u"b"})},
        {"trailing delimiter", U(u"a,"), ',', StringListTrimLineTypeNone, false, UL({u"a", u""})},
        {"escaped delimiter", U(u"a\\/b"), '/', StringListTrimLineTypeNone, false, UL({u"a/b"})},
        {"escaped backslash", U(u"\\\\/x"), '/', StringListTrimLineTypeNone, false, UL({u"\\", u"x"})},
        {"careful drops empties", U(u"a\\b,,c"), ',', StringListTrimLineTypeNone, false, UL({u"ab", u"c"})},
        {"escape and quoted run", U(u"a\\,b,\"c,d\""), ',', StringListTrimLineTypeNone, false,
         UL({u"a,b", u"\"c,d\""})},
        {"quotes only with the flag", U(u"'a,b',c"), ',', StringListTrimLineTypeNone, true, UL({u"'a,b'", u"c"})},
        {"quotes ignored without the flag", U(u"'a,b',c"), ',', StringListTrimLineTypeNone, false,
         UL({u"'a", u"b'", u"c"})},
        {"escaped quote does not open", U(u"\\'a,b"), ',', StringListTrimLineTypeNone, true, UL({u"'a", u"b"})},
        {"other quote kind inside", U(u"\"it's,x\",y"), ',', StringListTrimLineTypeNone, true,
         UL({u"\"it's,x\"", u"y"})},
        {"unclosed quote swallows the rest", U(u"a,'b,c"), ',', StringListTrimLineTypeNone, true, UL({u"a", u"'b,c"})},
        {"trailing lone backslash dropped", U(u"a,b\\"), ',', StringListTrimLineTypeNone, false, UL({u"a", u"b"})},
        {"backslash delimiter stays quick", U(u"a\\b\\"), '\\', StringListTrimLineTypeNone, false,
         UL({u"a", u"b", u""})},
        {"trim both", U(u"  a ,  b"), ',', StringListTrimLineTypeBoth, false, UL({u"a", u"b"})},
        {"trim left", U(u"  a ,  b"), ',', StringListTrimLineTypeLeft, false, UL({u"a ", u"b"})},
        {"trim right", U(u"  a ,  b"), ',', StringListTrimLineTypeRight, false, UL({u"  a", u"  b"})},
        {"careful piece blank after trim kept", U(u"a\\x, ,b"), ',', StringListTrimLineTypeBoth, false,
         UL({u"ax", u"", u"b"})},
        {"bad trim type adds nothing", U(u"a,b"), ',', static_cast<StringListTrimLineType>(4), false, UL({})},
        {"negative trim type adds nothing", U(u"a\\,b"), ',', static_cast<StringListTrimLineType>(-1), false, UL({})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ucstringlist result;
        stringlistSplitString(&result, c.working, c.delimiter, c.trim, c.checkQuotes);
        EXPECT_EQ(result, c.expected);

        std::vector<std::string> narrow;
        stringlistSplitString(&narrow, ucstringToString(c.working), static_cast<char>(c.delimiter), c.trim,
                              c.checkQuotes);
        // This has to stop the test on a mismatch, since the loop below indexes the expected list
        // by the size of the narrow one.
        ASSERT_EQ(narrow.size(), c.expected.size());
        for (std::size_t i = 0; i < narrow.size(); ++i)
            EXPECT_EQ(narrow[i], ucstringToString(c.expected[i]));
    }
}

TEST(StringlistSplitString, AppendsBehindExistingItems)
{
    // The split adds to the list and does not clear it first, so a caller who wants only the new
    // pieces must pass an empty list.
    ucstringlist result = UL({u"keep"});
    stringlistSplitString(&result, U(u"a,b"), ',', StringListTrimLineTypeNone, false);
    EXPECT_EQ(result, UL({u"keep", u"a", u"b"}));
    stringlistSplitString(nullptr, U(u"a,b"), ',', StringListTrimLineTypeNone, false);  // must not crash
}

// One split at line ends; there is no quote flag here, and the delimiter follows from the line
// ending type.
struct LinesCase {
    const char* name;
    ucstring working;
    StringLineEndingType type;
    StringListTrimLineType trim;
    ucstringlist expected;
};

TEST(StringlistSplitStringByLines, CutsAtTheChosenLineEnds)
{
    // With type Any, CR LF counts as one end while LF CR counts as two, so "a\n\rb" has an empty
    // line in the middle. With CRLF, a lone CR is ordinary text and stays inside its piece. The
    // single-character types follow the same quick and careful rule as the plain split: "a\b\r\rc"
    // cut at CR loses its backslash and its empty piece, giving "ab" and "c". Empty text still
    // gives one empty item, but an unknown line ending or trim type gives none.
    const LinesCase cases[] = {
        {"any: mixed ends", U(u"x\ry\nz\r\n"), StringLineEndingTypeAny, StringListTrimLineTypeNone,
         UL({u"x", u"y", u"z", u""})},
        {"any: empty line between", U(u"a\r\n\r\nb"), StringLineEndingTypeAny, StringListTrimLineTypeNone,
         UL({u"a", u"", u"b"})},
        {"any: LF CR is two ends", U(u"a\n\rb"), StringLineEndingTypeAny, StringListTrimLineTypeNone,
         UL({u"a", u"", u"b"})},
        {"any: empty text", ucstring(), StringLineEndingTypeAny, StringListTrimLineTypeNone, UL({u""})},
        {"any: trimmed", U(u" a \r b "), StringLineEndingTypeAny, StringListTrimLineTypeBoth, UL({u"a", u"b"})},
        {"CR only", U(u"a\rb\nc"), StringLineEndingTypeCR, StringListTrimLineTypeNone, UL({u"a", u"b\nc"})},
        {"LF only", U(u"a\rb\nc"), StringLineEndingTypeLF, StringListTrimLineTypeNone, UL({u"a\rb", u"c"})},
        {"CR with backslash is careful", U(u"a\\b\r\rc"), StringLineEndingTypeCR, StringListTrimLineTypeNone,
         UL({u"ab", u"c"})},
        {"CR keeps quotes plain", U(u"'a\rb'"), StringLineEndingTypeCR, StringListTrimLineTypeNone, UL({u"'a", u"b'"})},
        {"CRLF", U(u"a\r\nb\rc\r\n"), StringLineEndingTypeCRLF, StringListTrimLineTypeNone, UL({u"a", u"b\rc", u""})},
        {"CRLF empty text", ucstring(), StringLineEndingTypeCRLF, StringListTrimLineTypeNone, UL({u""})},
        {"CRLF empty pieces kept", U(u"\r\n\r\n"), StringLineEndingTypeCRLF, StringListTrimLineTypeNone,
         UL({u"", u"", u""})},
        {"unknown type", U(u"a\rb"), static_cast<StringLineEndingType>(9), StringListTrimLineTypeNone, UL({})},
        {"bad trim type", U(u"a\rb"), StringLineEndingTypeAny, static_cast<StringListTrimLineType>(5), UL({})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ucstringlist result;
        stringlistSplitStringByLines(&result, c.working, c.type, c.trim);
        EXPECT_EQ(result, c.expected);

        std::vector<std::string> narrow;
        stringlistSplitStringByLines(&narrow, ucstringToString(c.working), c.type, c.trim);
        ASSERT_EQ(narrow.size(), c.expected.size());
        for (std::size_t i = 0; i < narrow.size(); ++i)
            EXPECT_EQ(narrow[i], ucstringToString(c.expected[i]));
    }
}

TEST(StringlistSplitStringByStringT, CutsAtEachOccurrence)
{
    ucstringlist result;
    stringlistSplitStringByStringT(&result, U(u"a--b----c--"), U(u"--"), StringListTrimLineTypeNone);
    // The four hyphens are two delimiters with an empty piece between them, and the delimiter at
    // the very end leaves an empty last piece.
    EXPECT_EQ(result, UL({u"a", u"b", u"", u"c", u""}));

    result.clear();
    stringlistSplitStringByStringT(&result, U(u"---"), U(u"--"), StringListTrimLineTypeNone);
    // Matches are taken from the left without overlap: the first two hyphens form the delimiter
    // and the third is left over as text.
    EXPECT_EQ(result, UL({u"", u"-"}));

    // An empty delimiter ends, giving the whole text.
    result.clear();
    stringlistSplitStringByStringT(&result, U(u" abc "), ucstring(), StringListTrimLineTypeBoth);
    // The trim still applies to the one piece, so the outer blanks are gone.
    EXPECT_EQ(result, UL({u"abc"}));
}

TEST(StringlistJoin, MeasuresAndJoinsWithTheDelimiter)
{
    const ucstringlist ab = UL({u"a", u"b"});
    EXPECT_EQ(stringlistJoinWithLineEnding(ab, StringLineEndingTypeCRLF), U(u"a\r\nb"));
    // Any names no particular line end, so the items are joined with nothing between them, whereas
    // an unknown type below gives an empty string in place of the joined items.
    EXPECT_EQ(stringlistJoinWithLineEnding(ab, StringLineEndingTypeAny), U(u"ab"));
    EXPECT_EQ(stringlistJoinWithLineEnding(ab, StringLineEndingTypeCR), U(u"a\rb"));
    EXPECT_EQ(stringlistJoinWithLineEnding(ab, StringLineEndingTypeLF), U(u"a\nb"));
    EXPECT_EQ(stringlistJoinWithLineEnding(ab, static_cast<StringLineEndingType>(4)), ucstring());
    EXPECT_EQ(stringlistJoinWithLineEnding(ucstringlist(), StringLineEndingTypeCRLF), ucstring());
    EXPECT_EQ(stringlistJoinWithString(UL({u"x", u"", u"y"}), U(u", ")), U(u"x, , y"));
    EXPECT_EQ(stringlistJoinWithString(UL({u"only"}), U(u", ")), U(u"only"));
    // Two empty items still need one delimiter between them; delimiters number one fewer than the
    // items.
    EXPECT_EQ(stringlistJoinWithCharT(UL({u"", u""}), '/'), U(u"/"));

    const ucstring joined = stringlistJoinWithCharT(UL({u"0123456789abcdef", u"0123456789abcde"}), '/');
    // The total is 16 + 1 + 15 = 32 units, exactly on a multiple of 32, which is the case where
    // the reservation has to step up to 64.
    EXPECT_EQ(joined.size(), 32u);
    EXPECT_GE(joined.capacity(), 64u);  // the smallest multiple of 32 above the total
}

TEST(StringlistJoin, SplitUndoesJoinForPlainItems)
{
    // The empty items, one of them last, show that this split keeps empties. The round trip holds
    // only for items free of the CR LF pair and for a list that is not empty, because an empty
    // list joins to "" and that splits into one empty item.
    const ucstringlist items = UL({u"alpha", u"", u"gamma delta", u""});
    ucstringlist back;
    stringlistSplitStringByLines(&back, stringlistJoinWithLineEnding(items, StringLineEndingTypeCRLF),
                                 StringLineEndingTypeCRLF, StringListTrimLineTypeNone);
    EXPECT_EQ(back, items);
}

// In place, the same text as splitting at any line end and joining with CR.
TEST(StringLineEndsToCR, GivesWhatSplitAndJoinGive)
{
    const char16_t* const cases[] = {
        u"",       u"plain", u"a\rb\rc",    u"a\nb", u"a\r\nb\r\n", u"\n\n",     u"\r\r\n",
        u"\r\n\r", u"\n\r",  u"x\n\r\ny\n", u"\r\n", u"\n",         u"a\r\r\nb", u"\r\n\n\r\n",
    };
    for (const char16_t* c : cases) {
        const ucstring working = U(c);
        ucstringlist lines;
        stringlistSplitStringByLines(&lines, working, StringLineEndingTypeAny, StringListTrimLineTypeNone);
        ucstring inPlace = working;
        stringLineEndsToCR(&inPlace);
        // For "\r\r\n" the split gives three empty lines, which join to two CRs; the in-place form
        // reaches the same text by shrinking CR LF to one CR.
        EXPECT_EQ(inPlace, stringlistJoinWithLineEnding(lines, StringLineEndingTypeCR)) << ucstringToString(working);
    }
    stringLineEndsToCR(nullptr);  // must not crash
}

class StringlistLookupTest : public testing::Test {
protected:
    // Items 0 and 3 have the same name in different case, item 2 has no delimiter, and items 0 and
    // 4 have values that differ only in case. Tests below rely on these positions.
    ucstringlist list = UL({u"Name = Joe", u"Age=3", u"noDelimiter", u"name=Second", u"Job= joe"});
};

TEST_F(StringlistLookupTest, ValueForNameHonoursTheCaseFlag)
{
    // The first match wins. The item's name is trimmed before the comparison, so "Name " matches,
    // but the value keeps its leading blank; with exact case the search passes item 0 and stops at
    // item 3.
    EXPECT_EQ(stringlistValueForName(list, U(u"name"), '=', false), U(u" Joe"));
    EXPECT_EQ(stringlistValueForName(list, U(u"name"), '=', true), U(u"Second"));
    EXPECT_EQ(stringlistValueForName(list, U(u"NAME"), '=', true), ucstring());
    EXPECT_EQ(stringlistValueForName(list, U(u"age"), '=', false), U(u"3"));
    EXPECT_EQ(stringlistValueForName(list, U(u" age"), '=', false), ucstring());  // target untrimmed
    EXPECT_EQ(stringlistValueForName(list, U(u"missing"), '=', false), ucstring());
}

TEST_F(StringlistLookupTest, EmptyNameMatchesAnItemWithoutDelimiter)
{
    // An item without a delimiter has an empty name, so looking for an empty name finds
    // "noDelimiter" and does not fail.
    const auto it = stringlistIterOfName(list, ucstring(), '=', true);
    ASSERT_NE(it, list.end());
    EXPECT_EQ(*it, U(u"noDelimiter"));
    EXPECT_EQ(stringlistIndexOfName(list, ucstring(), '=', true), 2u);
}

TEST_F(StringlistLookupTest, IterAndIndexLookups)
{
    // This lookup compares the whole item and trims neither side, so the trailing blank in the
    // last of these calls prevents a match.
    EXPECT_EQ(stringlistIterOfString(list, U(u"age=3"), false) - list.begin(), 1);
    EXPECT_EQ(stringlistIterOfString(list, U(u"age=3"), true), list.end());
    EXPECT_EQ(stringlistIterOfString(list, U(u"Age=3"), true) - list.begin(), 1);
    EXPECT_EQ(stringlistIterOfString(list, U(u"Age=3 "), false), list.end());

    // Values are compared with their blanks: " JOE" matches item 0 when case is ignored, " joe" in
    // exact case only matches item 4, and "Joe" without the blank matches nothing.
    EXPECT_EQ(stringlistIterOfValue(list, U(u" JOE"), '=', false) - list.begin(), 0);
    EXPECT_EQ(stringlistIterOfValue(list, U(u" joe"), '=', true) - list.begin(), 4);
    EXPECT_EQ(stringlistIterOfValue(list, U(u"Joe"), '=', false), list.end());

    EXPECT_EQ(stringlistIndexOfName(list, U(u"JOB"), '=', false), 4u);
    EXPECT_EQ(stringlistIndexOfName(list, U(u"JOB"), '=', true), npos);

    // The mutable form lets the caller change the item found.
    auto it = stringlistIterOfName(list, U(u"age"), '=', false);
    // The iterator has to be checked before the write, since dereferencing the end iterator is
    // undefined.
    ASSERT_NE(it, list.end());
    *it = U(u"Age=4");
    EXPECT_EQ(stringlistValueForName(list, U(u"AGE"), '=', false), U(u"4"));
}

TEST_F(StringlistLookupTest, NameAtIndex)
{
    EXPECT_EQ(stringlistNameAtIndex(list, 0, '='), U(u"Name"));
    // An item without a delimiter and an index past the end both give an empty name, so the result
    // alone does not tell them apart.
    EXPECT_EQ(stringlistNameAtIndex(list, 2, '='), ucstring());
    EXPECT_EQ(stringlistNameAtIndex(list, list.size(), '='), ucstring());
    EXPECT_EQ(stringlistNameAtIndex(list, npos, '='), ucstring());
}

TEST(StringlistAppendLines, ContinuesTheLastItem)
{
    // The first line of the new text is glued to the last item, "b" + "c", and only the later
    // lines become new items.
    ucstringlist list = UL({u"a", u"b"});
    stringlistAppendLines(&list, U(u"c\rd"));
    EXPECT_EQ(list, UL({u"a", u"bc", u"d"}));

    stringlistAppendLines(&list, ucstring());
    EXPECT_EQ(list, UL({u"a", u"bc", u"d"}));

    // A lone line end splits into two empty pieces: the first adds nothing to "d", the second
    // becomes a new empty item.
    stringlistAppendLines(&list, U(u"\r\n"));
    EXPECT_EQ(list, UL({u"a", u"bc", u"d", u""}));

    // With no last item to continue, the first piece becomes an item itself, so even empty text
    // leaves the list with one entry.
    ucstringlist empty;
    stringlistAppendLines(&empty, ucstring());
    EXPECT_EQ(empty, UL({u""}));

    ucstringlist fresh;
    stringlistAppendLines(&fresh, U(u"x\ny"));
    EXPECT_EQ(fresh, UL({u"x", u"y"}));
}

TEST(StringlistIsBlank, EmptyOrOneEmptyItem)
{
    // Blank here does not mean white space: an item holding one space is content, and so are two
    // empty items, which stand for a line break.
    EXPECT_TRUE(stringlistIsBlank(ucstringlist()));
    EXPECT_TRUE(stringlistIsBlank(UL({u""})));
    EXPECT_FALSE(stringlistIsBlank(UL({u" "})));
    EXPECT_FALSE(stringlistIsBlank(UL({u"", u""})));
    EXPECT_FALSE(stringlistIsBlank(UL({u"a"})));
}

}  // namespace
