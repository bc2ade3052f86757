/*
 * Checks the text form of variables in both directions: text lines are read into a
 * MoxVariableArray, arrays are written out as lines, and the two are chained to show that values
 * survive. Reader cases compare an error text and the name:type:text summary from describe, in
 * which type 1 is a string, 2 an integer, 3 a float, 5 an array and 6 a list. Further groups cover
 * type inference in the add and set calls, the limit on nested braces, and the names that can be
 * written. Each test builds its own arrays, so the tests share only constants and small helpers
 * and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "VariableTestSupport.h"
#include "text/MoxVariableArray.h"
#include "text/StringList.h"

namespace {

// Test inputs go through std::string, so a literal holding a zero character would end there. The
// test for U+0000 therefore adds that unit to the converted text afterwards instead of writing it
// in a literal.
ucstring W(const std::string& s)
{
    return ucstringFromUTF8String(s);
}

// The members stand in the order in which parseVariables takes them, and the constants below are
// filled by position. For example, kNoEol{true, false, false} keeps the duplicate check on and
// turns off only the line end as a delimiter. Reordering the members would silently change what
// each constant means.
struct Flags {
    bool checkForDup = true, commaIsDelim = false, eolIsDelim = true;
};
constexpr Flags kExternal{};  // how parameters and preferences are read
// Differs from kExternal in the duplicate check alone. With it "a=1", "a=2" leaves a as 2, and
// "a=" adds no variable, while kExternal reports the duplicate and keeps an empty text for "a=".
constexpr Flags kNoDup{false, false, true};
constexpr Flags kComma{true, true, true};
constexpr Flags kNoEol{true, false, false};

struct ReadCase {
    const char* what;
    std::vector<std::string> input;
    Flags flags;
    // An empty text means that the parse has to succeed. Otherwise the whole message must match,
    // punctuation included.
    std::string error;
    // In the form describe gives, and checked in error cases too, so it also states which items
    // remain after a failure. An unnamed variable starts with the colon, as in ":1:x?y".
    std::string variables;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase. Without it a failing case would be shown as a dump of the struct's bytes rather than
// by its label.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.what;
}

// Gives an empty text when n is zero or negative, as the loop then never runs.
std::string repeat(const std::string& s, int n)
{
    std::string result;
    for (int i = 0; i < n; ++i)
        result += s;
    return result;
}

// Shared start of a message; a case appends the variable's name and the full stop, as in "a.".
const char* const kSemicolon = "Expected a Semicolon after the Value for the Variable named ";

}  // namespace

class VariableTextReader : public ::testing::TestWithParam<ReadCase> {};

// Both results of a parse are checked without stopping at the first mismatch, so a failure shows
// the wrong message together with what was stored.
TEST_P(VariableTextReader, Reads)
{
    const ReadCase& c = GetParam();
    ucstringlist input;
    for (const std::string& s : c.input)
        input.push_back(W(s));
    MoxVariableArray array;
    // The list overload is used here, one element per line; whether the end of an element also
    // ends an item depends on eolIsDelim.
    EXPECT_EQ(utf8(array.parseVariables(input, c.flags.checkForDup, c.flags.commaIsDelim, c.flags.eolIsDelim)),
              c.error);
    EXPECT_EQ(describe(array), c.variables);
}

// Each ReadCase becomes a test of its own. Bare text that ends a braced array gains a blank:
// {b=1?c=hello} gives "{b=1; c=hello }". With the line end not a delimiter, "a=1" and "b=2" join
// into one list value, "1 " and "b=2". A number is taken only if writing it gives the same text,
// so 1e+20 is a float but 1e5 stays a string. For repeated names, the duplicate check keeps the
// first value and reports an error, while reading without it keeps the last.
INSTANTIATE_TEST_SUITE_P(
    Syntax, VariableTextReader,
    ::testing::Values(
        ReadCase{"two lines", {"Name=John", "Age=42"}, kExternal, "", "Name:1:John|Age:2:42"},
        ReadCase{"question mark separates", {"a=1?b=2"}, kExternal, "", "a:2:1|b:2:2"},
        ReadCase{"semicolon does not", {"a=1;b=2"}, kExternal, "", "a:1:1;b=2"},
        ReadCase{"comma only when asked", {"a=1,b=2"}, kComma, "", "a:2:1|b:2:2"},
        ReadCase{"comma as text", {"a=1,b=2"}, kExternal, "", "a:1:1,b=2"},
        ReadCase{"blank makes the value bare", {"a= 'x'"}, kExternal, "", "a:1:x"},
        ReadCase{"delimiter inside quotes", {"a='x?y'"}, kExternal, "Ending Quote not Found for Variable named a.", ""},
        ReadCase{"escaped delimiter", {"a='x\\?y'"}, kExternal, "", "a:1:x?y"},
        ReadCase{"escaped quote", {"a='it\\'s'"}, kExternal, "", "a:1:it's"},
        ReadCase{
            "escaped closing quote", {"a='C:\\dir\\'"}, kExternal, "Ending Quote not Found for Variable named a.", ""},
        ReadCase{"other escapes stay", {"a='C:\\dir'"}, kExternal, "", "a:1:C:\\dir"},
        ReadCase{"doubled backslash", {"a=\"C:\\\\dir\\\\\""}, kExternal, "", "a:1:C:\\dir\\"},
        ReadCase{"unnamed quoted value", {"'x\\?y'"}, kExternal, "", ":1:x?y"},
        ReadCase{
            "unnamed unterminated quote", {"'x"}, kExternal, "Ending Quote not Found for Unnamed Variable 'x.", ""},
        ReadCase{"<CR> makes a list", {"a='one<CR>two'"}, kExternal, "", "a:6:one\rtwo"},
        ReadCase{"braced array", {"a={b=1?c=hello}"}, kExternal, "", "a:5:{b=1; c=hello }"},
        ReadCase{"unclosed brace",
                 {"a={b=1"},
                 kExternal,
                 "The number of closing Curly Brackets does not Match the number of opening Curly Brackets for "
                 "Variable named a.",
                 ""},
        ReadCase{"unnamed unclosed brace",
                 {"{b"},
                 kExternal,
                 "The number of closing Curly Brackets does not Match the number of opening Curly Brackets for "
                 "Unnamed Variable {b .",
                 ""},
        ReadCase{"braces counted inside quotes", {"a={'}'}"}, kExternal, std::string(kSemicolon) + "a.", ""},
        ReadCase{"text after a quote", {"a='x'y"}, kExternal, std::string(kSemicolon) + "a.", ""},
        ReadCase{"unnamed text after a quote", {"'x'y"}, kExternal, "Expected a Delimiter after the Value 'x'.", ""},
        ReadCase{"equals after a value",
                 {"a='x'=1"},
                 kExternal,
                 "Unexpected Equals after the Value for the Variable named a.",
                 ""},
        ReadCase{"second equals is text", {"a=1=2"}, kExternal, "", "a:1:1=2"},
        ReadCase{"quoted name, unchecked", {"'a;'=1"}, kExternal, "", "'a;':2:1"},
        ReadCase{"duplicate", {"a=1", "a=2"}, kExternal, "Duplicate Variable Name: a", "a:2:1"},
        ReadCase{"duplicate replaces without the check", {"a=1", "a=2"}, kNoDup, "", "a:2:2"},
        ReadCase{"empty line", {""}, kExternal, "", ":1:"},
        ReadCase{"empty item after a final question mark", {"a=1?"}, kExternal, "", "a:2:1|:1:"},
        ReadCase{"empty value", {"a="}, kExternal, "", "a:1:"},
        ReadCase{"empty value without the check", {"a="}, kNoDup, "", ""},
        ReadCase{"name trimmed", {"  a  =1"}, kExternal, "", "a:2:1"},
        ReadCase{"bad name",
                 {"a;b=1"},
                 kExternal,
                 "Invalid Variable Name: a;b; Variable Names cannot contain the following: \",',$,{,},;",
                 ""},
        ReadCase{"no lines", {}, kExternal, "", ""}, ReadCase{"empty name", {"=5"}, kExternal, "", ":2:5"},
        ReadCase{"first error stops, earlier items stay",
                 {"a=1", "b='x", "c=3"},
                 kExternal,
                 "Ending Quote not Found for Variable named b.",
                 "a:2:1"},
        ReadCase{"tabs and blanks between items", {"a='x' \t? \tb=2"}, kExternal, "", "a:1:x|b:2:2"},
        ReadCase{"line end inside braces without eol delimiter", {"a={b=1", "c=2}"}, kNoEol, "", "a:5:{b=1 c=2 }"},
        ReadCase{"bare value across lines without eol delimiter", {"a=1", "b=2"}, kNoEol, "", "a:6:1 \rb=2"},
        ReadCase{"backslash at a line end continues the value", {"a=x\\", "y"}, kExternal, "", "a:6:x \ry"},
        // Numbers only when their text reads back the same.
        ReadCase{"numbers",
                 {"i=42?n=-7?f=3.5?g=-0.25?e=1e+20?t=1.5e-10"},
                 kExternal,
                 "",
                 "i:2:42|n:2:-7|f:3:3.5|g:3:-0.25|e:3:1e+20|t:3:1.5e-10"},
        ReadCase{"digits that would change stay texts",
                 {"a=007?b=01234?c=1.50?d=99999999999999999999?e=-0?f=.5?g=5.?h=1e5?i=+5?j=1.2.3?k=-?l=0x1F"},
                 kExternal,
                 "",
                 "a:1:007|b:1:01234|c:1:1.50|d:1:99999999999999999999|e:1:-0|f:1:.5|g:1:5.|h:1:1e5|i:1:+5|j:1:1.2.3|"
                 "k:1:-|l:1:0x1F"},
        ReadCase{"quoted digits are texts", {"a='007'"}, kExternal, "", "a:1:007"},
        ReadCase{"long tokens",
                 {repeat("n", 130) + "=" + repeat("v", 200)},
                 kExternal,
                 "",
                 repeat("n", 130) + ":1:" + repeat("v", 200)},
        // The quote of one item does not carry over into the next.
        ReadCase{"bare value after a quoted one", {"a='x'?b=1?c=two"}, kExternal, "", "a:1:x|b:2:1|c:1:two"},
        ReadCase{"bare value after a quoted name", {"'a'=1"}, kExternal, "", "'a':2:1"},
        ReadCase{"nested arrays", {"a={b={c=1}?d='x'}"}, kExternal, "", "a:5:{b={c=1}; d=x}"}));

TEST(VariableTextReaderUnits, NulIsAnOrdinaryUnit)
{
    // A U+0000 neither stands for "no quote" nor cuts the token it is in.
    const ucstring nul(1, unichar(0));
    // The zero unit is placed inside a bare value, inside a quoted one, as the whole value, and
    // after 70 other units. In the last case the text after it has to arrive as well, which a
    // reader that treats zero as an end would drop.
    struct {
        ucstring line;
        ucstring expected;
    } cases[] = {
        {W("a=x") + nul + W("y"), W("x") + nul + W("y")},
        {W("a='x") + nul + W("y'"), W("x") + nul + W("y")},
        {W("a=") + nul, nul},
        {W("a=") + ucstring(70, unichar('z')) + nul + W("tail"), ucstring(70, unichar('z')) + nul + W("tail")},
    };
    // The array is new for each line, and the size is asserted before begin() is dereferenced, so
    // a failed parse cannot lead to reading an element that is not there.
    for (const auto& c : cases) {
        MoxVariableArray array;
        EXPECT_EQ(utf8(array.parseVariables(ucstringlist{c.line}, true, false, true)), "");
        ASSERT_EQ(array.size(), 1u);
        EXPECT_EQ(array.begin()->type(), MoxVariableTypeString);
        // Compares the ucstring values themselves, without converting them to UTF-8 first, so the
        // zero unit takes part in the comparison.
        EXPECT_EQ(array.begin()->stringValue(), c.expected);
    }
}

TEST(VariableTextReaderUnits, BracesNestAtMostOneHundredDeep)
{
    MoxVariableArray ok;
    // The limit is inclusive: 100 pairs are accepted and the 101 pairs further down are refused.
    EXPECT_EQ(utf8(ok.parseVariables(W("a=" + repeat("{", 100) + repeat("}", 100)), true, false, true)), "");
    int depth = 0;
    // Follows the first child from array to array and counts those that hold something. The type
    // is tested before the array is opened, and emptiness before its first element is taken, so
    // the walk ends at the innermost array without dereferencing an end iterator. Of 100 pairs,
    // the outer 99 each contain the next one, hence 99.
    for (const MoxVariable* v = &*ok.begin(); v->type() == MoxVariableTypeArray && !v->arrayValue().empty();
         v = &*v->arrayValue().begin())
        ++depth;
    EXPECT_EQ(depth, 99);  // the innermost pair is an empty array

    // One pair beyond the limit and properly closed, so depth is the only thing wrong with it.
    const std::string tooDeep = repeat("{", 101) + repeat("}", 101);
    MoxVariableArray named;
    EXPECT_EQ(utf8(named.parseVariables(W("a=" + tooDeep), true, false, true)),
              "Curly Brackets are nested more than 100 deep for Variable named a.");
    // A refused value leaves no partly built variable behind.
    EXPECT_TRUE(named.empty());

    MoxVariableArray unnamed;
    // These braces are never closed either, yet the message expected is the one about depth. The
    // depth therefore has to be noticed before the reader complains about missing closing
    // brackets.
    const std::string unbalanced = repeat("{", 100000);  // no stack is spent on it
    const std::string message = utf8(unnamed.parseVariables(W(unbalanced), true, false, true));
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix. The rest of the message, which goes on quoting the value, is left open.
    EXPECT_EQ(message.rfind("Curly Brackets are nested more than 100 deep for Unnamed Variable {{{", 0), 0u);

    // The same limit holds for array texts handed in directly.
    MoxVariableArray direct;
    // The extra pair is the array being added, which leaves a child of 101 levels. That child has
    // no name, so the message quotes its text instead, and the quote holds 100 of its 101 opening
    // braces.
    EXPECT_EQ(utf8(direct.addArrayVariable(W("d"), W("{" + tooDeep + "}"))),
              "Curly Brackets are nested more than 100 deep for Unnamed Variable " + repeat("{", 100) + ".");
    EXPECT_TRUE(direct.empty());
}

TEST(VariableTextReaderUnits, SingleTextLineEndsAreUnits)
{
    MoxVariableArray array;
    // Although eolIsDelim is true, the carriage return does not separate items when the input is
    // one text. It stays in the value and makes b a list of x and y, whereas the question mark
    // still separates.
    EXPECT_EQ(utf8(array.parseVariables(W("a=1?b=x\ry"), true, false, true)), "");
    EXPECT_EQ(describe(array), "a:2:1|b:6:x\ry");
}

// The record functions' lines keep what the caller wrote where the
// preferences' reading resolves it away: an escaped quote that opens the
// value, and a backslash at a line end.
TEST(VariableTextReaderUnits, FieldValueLinesKeepWhatTheCallerWrote)
{
    const struct {
        std::vector<std::string> input;
        std::string preferences;  // error, then the variables
        std::string fieldValues;
    } cases[] = {
        {{"Name=\\'"}, "|Name:1:", "|Name:1:'"},
        {{"Name=\\\""}, "|Name:1:", "|Name:1:\""},
        {{"Name= \\'abc\\'"}, "|Name:1:abc", "|Name:1: 'abc'"},
        {{"Name=\\'abc"}, "Ending Quote Not Found or Not Matched for String Variable named Name.|", "|Name:1:'abc"},
        {{"Name=\\'<CR>x"}, "Ending Quote Not Found or Not Matched for String Variable named Name.|", "|Name:6:'\rx"},
        {{"Name=\\'", "City=x\\"}, "|Name:1:|City:1:x ", "|Name:1:'|City:1:x\\"},
        {{"City=x\\", "Name=y"}, "|City:6:x \rName=y", "|City:1:x\\|Name:1:y"},
        {{"a=1\\"}, "|a:2:1", "|a:1:1\\"},
        {{"a=\\"}, "|a:1:", "|a:1:\\"},
        {{"a='x\\", "y'"}, "|a:6:x \ry", "Ending Quote not Found for Variable named a.|"},
        {{"a=\"\"\"x\\", "y\"\"\""}, "|a:1:x\\ \ry", "Ending Quote not Found for Variable named a.|"},
        // Escapes inside a value, and quoted values, read alike.
        {{"Name=O\\'Brien", "b='it\\'s'", "c=x\\?d=1"},
         "|Name:1:O'Brien|b:1:it's|c:1:x?d=1",
         "|Name:1:O'Brien|b:1:it's|c:1:x?d=1"},
    };
    for (const auto& c : cases) {
        ucstringlist lines;
        for (const std::string& line : c.input)
            lines.push_back(W(line));
        // Adds the first input line to failure messages, as the loop itself gives no hint of which
        // case is running.
        SCOPED_TRACE(c.input.front());
        MoxVariableArray preferences;
        const std::string prefsError = utf8(preferences.parseVariables(lines, true, false, true));
        EXPECT_EQ(prefsError + "|" + describe(preferences), c.preferences);
        MoxVariableArray fieldValues;
        // Reads the same lines into a separate array, so variables from the first reading can
        // neither clash with these nor show up in the summary.
        const std::string fieldsError = utf8(fieldValues.parseFieldValueLines(lines));
        EXPECT_EQ(fieldsError + "|" + describe(fieldValues), c.fieldValues);
    }
}

// Type inference of the text-taking add and set operations.
TEST(VariableTextInference, AddVariable)
{
    // A bare text keeps its blanks, so " x " is stored as it stands, but a value of blanks only
    // becomes empty. A line feed within quotes makes a list just as a carriage return does, and
    // describe shows both as a carriage return. Quotes force a string, so '007' loses its quotes
    // and keeps its zeros. Errors inside braces name the inner variable: {b='x} given for n
    // complains about b.
    struct Case {
        const char* name;
        const char* value;
        std::string error;
        std::string variables;
    } cases[] = {
        {"n", "12", "", "n:2:12"},
        {"n", "1.5", "", "n:3:1.5"},
        {"n", "1.5.1", "", "n:1:1.5.1"},
        {"n", " x ", "", "n:1: x "},
        {"n", "a\rb", "", "n:6:a\rb"},
        {"n", "'a\nb'", "", "n:6:a\rb"},
        {"n", "{b=2}", "", "n:5:{b=2}"},
        {"n", "{ }", "", "n:5:"},
        {"n", "{b=2", "Closing Curly Bracket Not Found for Array Variable named n.", ""},
        {"n", "{b='x}", "Ending Quote not Found for Variable named b.", ""},
        {"n", "'abc", "Ending Quote Not Found or Not Matched for String Variable named n.", ""},
        {"n", "'abc\"", "Ending Quote Not Found or Not Matched for String Variable named n.", ""},
        {"n", "'007'", "", "n:1:007"},
        {"n", "007", "", "n:1:007"},
        {"", "", "", ":1:"},
        {" n ", "  ", "", "n:1:"},
        {"a$", "1", "Invalid Variable Name: a$; Variable Names cannot contain the following: \",',$,{,},;", ""},
    };
    for (const Case& c : cases) {
        // Starting from an empty array lets the expected summary show at once that a refused value
        // or name added nothing.
        MoxVariableArray array;
        EXPECT_EQ(utf8(array.addVariable(W(c.name), W(c.value))), c.error) << c.value;
        EXPECT_EQ(describe(array), c.variables) << c.value;
    }
}

// Setting is checked on a variable that exists: names match without regard to letter case, and the
// variable keeps its place at the front. A blank value and a value with content follow different
// rules, so they are tested apart.
TEST(VariableTextInference, SetVariable)
{
    MoxVariableArray array;
    array.addIntegerVariable(W("count"), int64_t(5));
    array.addStringVariable(W("other"), W("keep"));

    // A blank value empties the variable instead of giving it a new type, so the integer becomes
    // 0. The stored spelling "count" also stays, though the call used "COUNT".
    EXPECT_EQ(utf8(array.setVariable(W("COUNT"), W("  "))), "");
    EXPECT_EQ(describe(array), "count:2:0|other:1:keep");  // emptied, type kept
    // A blank value for an unknown name adds nothing and is no error, hence still two variables.
    EXPECT_EQ(utf8(array.setVariable(W("missing"), W(""))), "");
    EXPECT_EQ(array.size(), 2u);

    // A value with content is inferred afresh, so the integer can turn into a float, string, list
    // or array, and the name takes the caller's spelling, trimmed. Blanks around a quoted value
    // are dropped, while those around a bare text are kept. After an error the old name, type and
    // value are untouched, which the lower-case "count:2:0" shows.
    struct Case {
        const char* value;
        std::string error;
        std::string first;
    } cases[] = {
        {"12", "", "Count:2:12"},
        {"2.25", "", "Count:3:2.25"},
        {" 'x' ", "", "Count:1:x"},
        {" plain ", "", "Count:1: plain "},
        {"'a<CR>b'", "", "Count:1:a<CR>b"},  // <CR> is the reader's; here it is text
        {"'a\rb'", "", "Count:6:a\rb"},
        {"{x=1}", "", "Count:5:{x=1}"},
        {"{x=1", "Closing Curly Bracket Not Found for Array Variable named Count.", "count:2:0"},
        {"'x", "Ending Quote Not Found or Not Matched for String Variable named Count.", "count:2:0"},
        {"0123", "", "Count:1:0123"},
    };
    for (const Case& c : cases) {
        // Works on a copy so that each case starts from count:2:0 and not from the result of the
        // case before.
        MoxVariableArray copy = array;
        EXPECT_EQ(utf8(copy.setVariable(W(" Count "), W(c.value))), c.error) << c.value;
        const MoxVariable& first = *copy.begin();
        EXPECT_EQ(utf8(first.name()) + ":" + std::to_string(first.type()) + ":" + utf8(first.variableAsString()),
                  c.first)
            << c.value;
        // Still two variables, so the value was replaced and not added under the second spelling.
        EXPECT_EQ(copy.size(), 2u) << c.value;
    }
    EXPECT_EQ(utf8(array.setVariable(W(" "), W("1"))), "Variable Name was blank.");
    EXPECT_EQ(utf8(array.setVariable(W("a;b"), W("1"))), "");  // any name is accepted
}

// A float text becomes the double nearest to it, through the number check and
// through every setter, so it writes back as the same text.
TEST(VariableTextInference, FloatTextsKeepTheirExactValue)
{
    // The first text has 15 digits and its literal 17, yet both stand for the same double. Scaling
    // the digits by a power of ten with rounding on the way could end on a neighbouring double,
    // which would then write back as a different text.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"2.33105595794734e+212", 2.3310559579473398e+212},
        {"4.977442594727977e-16", 4.977442594727977e-16},
        {"-2.374871660190549e+148", -2.374871660190549e+148},
        {"1.2345678901234568e+17", 1.2345678901234568e+17},
        {"-1e+21", -1e+21},
    };
    using Store = std::function<ucstring(MoxVariableArray&, const ucstring&)>;
    // The same text goes through each operation on an empty array. The two set operations
    // therefore have to add the variable themselves, as no f exists yet.
    const struct {
        const char* what;
        Store store;
    } stores[] = {
        {"addVariable", [](MoxVariableArray& a, const ucstring& t) { return a.addVariable(W("f"), t); }},
        {"setVariable", [](MoxVariableArray& a, const ucstring& t) { return a.setVariable(W("f"), t); }},
        {"addFloatVariable", [](MoxVariableArray& a, const ucstring& t) { return a.addFloatVariable(W("f"), t); }},
        {"setFloatVariable", [](MoxVariableArray& a, const ucstring& t) { return a.setFloatVariable(W("f"), t); }},
        {"parseVariables",
         [](MoxVariableArray& a, const ucstring& t) { return a.parseVariables(W("f=") + t, true, false, true); }},
    };
    for (const auto& c : cases) {
        for (const auto& s : stores) {
            SCOPED_TRACE(std::string(s.what) + " " + c.text);
            MoxVariableArray array;
            EXPECT_EQ(utf8(s.store(array, W(c.text))), "");
            ASSERT_EQ(array.size(), 1u);
            EXPECT_EQ(array.begin()->type(), MoxVariableTypeFloat);
            // Compared exactly, without a tolerance, because being off by a single step of the
            // last binary digit is just what this test has to catch.
            EXPECT_EQ(array.begin()->floatValue(), c.value);
            EXPECT_EQ(utf8(array.begin()->variableAsString()), c.text);
        }
    }
}

// Unlike addVariable, these calls do not infer a type: the text has to be an array, so anything
// without both brackets is an error rather than a string.
TEST(VariableTextInference, ArrayTexts)
{
    MoxVariableArray array;
    EXPECT_EQ(utf8(array.addArrayVariable(W("n"), W("x"))),
              "Start and End Curly Brackets not found for Array Variable named n.");
    // With a blank name the message leaves the name out altogether instead of quoting an empty
    // one.
    EXPECT_EQ(utf8(array.addArrayVariable(W(" "), W("{x"))),
              "Start and End Curly Brackets not found for Array Variable.");
    EXPECT_EQ(utf8(array.setArrayVariable(W("n"), W("x}"))),
              "Start and End Curly Brackets not found for Array Variable named n.");
    // The first item is well formed and only the second fails. The array is checked to be empty
    // afterwards, so an error in any of these items means that no array is added, not even one
    // with the items read so far.
    EXPECT_EQ(utf8(array.addArrayVariable(W("n"), W("{a=1?a='x}"))), "Ending Quote not Found for Variable named a.");
    EXPECT_EQ(utf8(array.setArrayVariable(W("n"), W("{a='x}"))), "Ending Quote not Found for Variable named a.");
    EXPECT_TRUE(array.empty());

    // A blank text needs no brackets and counts as an empty array, the same result as a pair of
    // brackets around blanks.
    EXPECT_EQ(utf8(array.addArrayVariable(W("e"), W("  "))), "");
    EXPECT_EQ(utf8(array.addArrayVariable(W("f"), W("{  }"))), "");
    // Inside braces a later item of the same name replaces the earlier one.
    EXPECT_EQ(utf8(array.addArrayVariable(W("g"), W("{a=1?a=2?b=x}"))), "");
    // Finds "e" despite the capital, replaces its value in place and takes over the new spelling,
    // so E still comes first in the summary.
    EXPECT_EQ(utf8(array.setArrayVariable(W("E"), W("{z=1}"))), "");
    EXPECT_EQ(describe(array), "E:5:{z=1}|f:5:|g:5:{a=2; b=x }");
}

// The writer, as the preferences are written (quoteStrings, no skipping).
TEST(VariableTextWriter, Lines)
{
    // The variables are chosen for what the writer has to treat specially: inner quotes, a list, a
    // missing name, a closing backslash and a question mark. A whole float such as 1234567.0 is
    // written without a fraction.
    MoxVariableArray array;
    array.addStringVariable(W("q"), W("say \"hi\""));
    array.addListVariable(W("a"), UL({u"x", u"y"}));
    array.addIntegerVariable(W("i"), int64_t(5));
    array.addStringVariable(W(""), W("z"));
    array.addStringVariable(W("path"), W("C:\\dir\\"));
    array.addStringVariable(W("ask"), W("why?"));
    // One object serves for both floats and is changed after it was added. The expected id line
    // therefore also shows that the array keeps a copy of its own.
    MoxVariable f;
    f.setName(W("id"));
    f.setFloatValue(1234567.0);
    array.addVariable(f);
    f.setName(W("pi"));
    f.setFloatValue(3.14159265);
    array.addVariable(f);
    array.addArrayVariable(W("arr"), W("{b=1?c=x}"));

    // Holds a line beforehand to show that writing replaces the list's contents rather than
    // appending to them.
    ucstringlist out = UL({u"stale"});
    array.copyVariablesToList(&out, true, false);
    // An unnamed variable is written as its value alone, without an equals sign. The child c
    // carries the blank that reading the braces gave it, and its quotes keep that blank.
    const std::vector<std::string> expected = {
        "q=\"say \\\"hi\\\"\"",   "a=\"x<CR>y\"",   "i=5",        "\"z\"",
        "path=\"C:\\\\dir\\\\\"", "ask=\"why\\?\"", "id=1234567", "pi=3.14159265",
        "arr={b=1?c=\"x \"}",
    };
    std::vector<std::string> got;
    for (const ucstring& line : out)
        got.push_back(utf8(line));
    EXPECT_EQ(got, expected);

    // Without quoting, nothing is escaped either, so the path and the question mark appear as they
    // are. The third argument now leaves out the list a, which is why this result has eight lines
    // and the one above nine.
    array.copyVariablesToList(&out, false, true);
    got.clear();
    for (const ucstring& line : out)
        got.push_back(utf8(line));
    const std::vector<std::string> plain = {
        "q=say \"hi\"", "i=5", "z", "path=C:\\dir\\", "ask=why?", "id=1234567", "pi=3.14159265", "arr={b=1?c=x }"};
    EXPECT_EQ(got, plain);

    MoxVariableArray empty;
    // An empty array does not touch the list, not even to clear it, so the eight lines of the call
    // before remain.
    empty.copyVariablesToList(&out, true, false);
    EXPECT_EQ(out.size(), plain.size());  // left as it was
    // Nothing to compare here: the call only has to return when there is no variable to write and
    // no list to write to.
    empty.copyVariablesToList(nullptr, true, false);
}

// Written and read back as the preferences are: the value comes back exactly.
TEST(VariableTextRoundTrip, WriterToReader)
{
    struct Case {
        const char* what;
        std::function<void(MoxVariable&)> set;
    };
    // Each value contains something that reading could take as syntax or that number conversion
    // could lose. "007" has to stay a string, and the smallest 64-bit integer has no positive
    // counterpart, so it cannot be read by negating. Whole floats beyond 2^63 no longer fit an
    // integer and must come back as floats.
    const Case cases[] = {
        {"plain text", [](MoxVariable& v) { v.setStringValue(W("hello world")); }},
        {"empty text", [](MoxVariable& v) { v.setStringValue(W("")); }},
        {"blanks around", [](MoxVariable& v) { v.setStringValue(W("  padded\t ")); }},
        {"backslashes", [](MoxVariable& v) { v.setStringValue(W("C:\\dir\\")); }},
        {"lone backslash", [](MoxVariable& v) { v.setStringValue(W("\\")); }},
        {"escape-like text", [](MoxVariable& v) { v.setStringValue(W("\\n \\\\ \\' \\\"")); }},
        {"question marks", [](MoxVariable& v) { v.setStringValue(W("a?b??")); }},
        {"quotes", [](MoxVariable& v) { v.setStringValue(W("\"it's\" '")); }},
        {"syntax characters", [](MoxVariable& v) { v.setStringValue(W("a=1; {b} , x=")); }},
        {"digits as text", [](MoxVariable& v) { v.setStringValue(W("007")); }},
        {"non-ASCII", [](MoxVariable& v) { v.setStringValue(W("\xc3\xa9t\xc3\xa9 \xe2\x82\xac")); }},
        {"integer", [](MoxVariable& v) { v.setIntegerValue(1234567); }},
        {"negative integer", [](MoxVariable& v) { v.setIntegerValue(-5); }},
        {"zero", [](MoxVariable& v) { v.setIntegerValue(0); }},
        {"largest integer", [](MoxVariable& v) { v.setIntegerValue(std::numeric_limits<int64_t>::max()); }},
        {"smallest integer", [](MoxVariable& v) { v.setIntegerValue(std::numeric_limits<int64_t>::min()); }},
        {"float 0.1", [](MoxVariable& v) { v.setFloatValue(0.1); }},
        {"float pi", [](MoxVariable& v) { v.setFloatValue(3.14159265); }},
        {"float -2.5", [](MoxVariable& v) { v.setFloatValue(-2.5); }},
        {"float third", [](MoxVariable& v) { v.setFloatValue(1.0 / 3.0); }},
        {"float tiny", [](MoxVariable& v) { v.setFloatValue(1.5e-10); }},
        {"float large fraction", [](MoxVariable& v) { v.setFloatValue(123456789.125); }},
        {"float near the limit", [](MoxVariable& v) { v.setFloatValue(-1e-300); }},
        {"float of 17 digits", [](MoxVariable& v) { v.setFloatValue(2.3310559579473398e+212); }},
        {"float whole beyond 2^53", [](MoxVariable& v) { v.setFloatValue(123456789012345678.0); }},
        {"float whole beyond 2^63", [](MoxVariable& v) { v.setFloatValue(12345678901234567168.0); }},
        {"float whole near 1e22", [](MoxVariable& v) { v.setFloatValue(1.2345678901234568e21); }},
        {"list of two",
         [](MoxVariable& v) {
             v.setListValue(UL({u"x", u"y"}));
         }},
        {"list with empty items",
         [](MoxVariable& v) {
             // The outer items consist of nothing but their separators, so trimming or skipping
             // empty items would return one item instead of three.
             v.setListValue(UL({u"", u"mid", u""}));
         }},
        {"list with syntax",
         [](MoxVariable& v) {
             v.setListValue(UL({u"a?b", u"c\\d", u"\"e\""}));
         }},
        // Line breaks and the "<CR>" text, which the plain quoted form loses.
        {"text with LF", [](MoxVariable& v) { v.setStringValue(W("one\ntwo")); }},
        {"text with CR", [](MoxVariable& v) { v.setStringValue(W("one\rtwo")); }},
        {"text with CR LF and a line end last", [](MoxVariable& v) { v.setStringValue(W("a\r\nb\n")); }},
        {"text of line ends only", [](MoxVariable& v) { v.setStringValue(W("\r\n\r")); }},
        {"text holding <CR>", [](MoxVariable& v) { v.setStringValue(W("x<CR>y")); }},
        {"text holding <CR> and escape-like text",
         [](MoxVariable& v) { v.setStringValue(W("<<CR>> \\r \\n \\< \"q\"\n?")); }},
        {"text with three quotes", [](MoxVariable& v) { v.setStringValue(W("\"\"\"\n\"\"\"")); }},
        {"list item holding <CR>",
         [](MoxVariable& v) {
             // The first item contains the same four characters that separate items in the written
             // form. Left unmarked, they would make three items out of two.
             v.setListValue(UL({u"x<CR>y", u"z"}));
         }},
        {"list items with line breaks",
         [](MoxVariable& v) {
             // Line breaks inside an item have to differ from the break between items. The last
             // item also ends in "<CR", one character short of the separator, and has to come
             // through as plain text.
             v.setListValue(UL({u"a\nb", u"", u"c\rd<CR"}));
         }},
        {"empty array", [](MoxVariable& v) { v.setArrayValue(MoxVariableArray()); }},
    };

    MoxVariableArray all;
    for (const Case& c : cases) {
        MoxVariable v;
        v.setName(W("v"));
        c.set(v);
        MoxVariableArray one;
        // Written alone first, so that a value which fails is reported under its own label and
        // cannot disturb the reading of others.
        one.addVariable(v);
        ucstringlist written;
        one.copyVariablesToList(&written, true, false);

        MoxVariableArray read;
        EXPECT_EQ(utf8(read.parseVariables(written, true, false, true)), "") << c.what << ": " << utf8(written[0]);
        ASSERT_EQ(read.size(), 1u) << c.what;
        const MoxVariable& back = *read.begin();
        // The type is compared as well as the text, since for instance the string 007 and a number
        // could otherwise pass for each other.
        EXPECT_EQ(back.type(), v.type()) << c.what << ": " << utf8(written[0]);
        EXPECT_EQ(back.variableAsString(), v.variableAsString()) << c.what;
        // The joined text of a list can be the same for different divisions into items, so the
        // items are compared too.
        EXPECT_EQ(back.listValue(), v.listValue()) << c.what;
        if (v.type() == MoxVariableTypeFloat) {
            EXPECT_EQ(back.floatValue(), v.floatValue()) << c.what;
        }

        // The size is read before the variable is added, which gives v0, v1 and so on. The names
        // have to differ because the file is read below with the duplicate check on.
        v.setName(ucstringFromString("v" + std::to_string(all.size())));
        all.addVariable(v);
    }

    // A whole preferences file: one bad value no longer cuts those after it,
    // also when the lines pass through a file, which ends a line at CR or LF.
    ucstringlist file;
    all.copyVariablesToList(&file, true, false);
    ucstring fileText;
    // Puts a carriage return between lines but none before the first. The written lines start with
    // a name and so are never empty, which makes an empty fileText a reliable sign of the first
    // line.
    for (const ucstring& line : file)
        fileText += (fileText.empty() ? W("") : W("\r")) + line;
    ucstringlist fileLines;
    // Splits the text again as a file would be split. A value written with a real line break would
    // be cut in two here, so breaks have to be in escaped form by now.
    stringlistAppendLines(&fileLines, fileText);
    MoxVariableArray reread;
    EXPECT_EQ(utf8(reread.parseVariables(fileLines, true, false, true)), "");
    EXPECT_EQ(describe(reread), describe(all));
}

namespace {

// Names, types and values, children of arrays included, each list item apart.
std::string deep(const MoxVariableArray& array)
{
    // For k={a=1} the result is <k:5:{<a:2:1>}>. The types of children are visible here, unlike in
    // describe, which shows an array only as its joined text.
    std::string out;
    for (const MoxVariable& v : array) {
        out += "<" + utf8(v.name()) + ":" + std::to_string(v.type()) + ":";
        if (v.type() == MoxVariableTypeArray) {
            // Calls itself once per level of nesting. Arrays that come from the reader are at most
            // 100 levels deep, which bounds the recursion.
            out += "{" + deep(v.arrayValue()) + "}";
        } else if (v.type() == MoxVariableTypeList) {
            // Brackets keep the items apart: x and y give [x][y], while a single item holding a
            // line break gives one pair.
            for (const ucstring& item : v.listValue())
                out += "[" + utf8(item) + "]";
        } else {
            out += utf8(v.variableAsString());
        }
        out += ">";
    }
    return out;
}

}  // namespace

// An array is written with its children separated by "?", each value as a
// line writes it, so that every array the reader accepts reads back with the
// same children (the children were once joined by "; ", which read back as
// one child's text, or not at all).
TEST(VariableTextRoundTrip, ArraysReadBackWithTheirChildren)
{
    // Strings among the children are always quoted in the expected lines, so 007 and 1.50 return
    // as "007" and "1.50", whereas 1e+20 is a float and stays bare. Inside braces the rules are
    // those of reading without the duplicate check: {a=1?a=2?b=} leaves only a=2, as the later a
    // wins and the empty b is dropped. The byte \xff is not valid UTF-8; the expected line has an
    // empty child in its place, as if it had been a question mark.
    struct Case {
        const char* line;
        const char* written;  // nullptr: not checked
    } cases[] = {
        {R"(k={a=1?b="x y"})", R"(k={a=1?b="x y"})"},
        {"k={\xff==}", R"(k={""?"= "})"},
        {R"(k={=?"="?""})", R"(k={""?"="?""})"},
        {R"(k={a=1?c=hello})", R"(k={a=1?c="hello "})"},
        {R"(k={x?5?2.5?-7})", R"(k={"x"?5?2.5?-7})"},
        {R"(k={a="p\?q\"r\\s"?b='it\'s'})", R"(k={a="p\?q\"r\\s"?b="it's"})"},
        {R"(k={l="x<CR>y<CR>"?m="<CR>"})", R"(k={l="x<CR>y<CR>"?m="<CR>"})"},
        {R"(k={t="""a\nb\<CR>c"""?u="""x<CR>\<CR>"""})", nullptr},
        {R"(k={n={m={o=1?p="{}"}}?e={}?f={ }})", R"(k={n={m={o=1?p="{}"}}?e={}?f={}})"},
        {R"(k={b="{"?a="}"})", R"(k={b="{"?a="}"})"},
        {R"(k={a<CR>b=1?c=2})", R"(k={a<CR>b=1?c=2})"},
        {R"(k={"q"=1?'r'=2})", R"(k={"q"=1?'r'=2})"},
        {R"(k={a=1?a=2?b=})", R"(k={a=2})"},
        {R"(k={007?1.50?1e+20})", R"(k={"007"?"1.50"?1e+20})"},
    };
    for (const Case& c : cases) {
        MoxVariableArray read;
        // Asserted and not merely expected, because the round trip below means nothing if the
        // first reading failed.
        ASSERT_EQ(utf8(read.parseVariables(ucstringlist{W(c.line)}, true, false, true)), "") << c.line;
        ASSERT_EQ(read.size(), 1u) << c.line;
        ucstringlist written;
        read.copyVariablesToList(&written, true, false);
        ASSERT_EQ(written.size(), 1u) << c.line;
        if (c.written != nullptr)
            EXPECT_EQ(utf8(written[0]), c.written) << c.line;
        MoxVariableArray back;
        EXPECT_EQ(utf8(back.parseVariables(written, true, false, true)), "") << c.line << " -> " << utf8(written[0]);
        // Compares the two readings with each other and not with the input, since the first
        // reading may already drop or change children, as with the repeated a.
        EXPECT_EQ(deep(back), deep(read)) << c.line << " -> " << utf8(written[0]);
    }
}

// Values that the plain quoted form does not give back are written in the
// exact form, between three quotes; all others as before, byte for byte.
TEST(VariableTextWriter, TheExactFormOnlyWhereThePlainOneLoses)
{
    // A line break is written as a backslash and a letter, and quotes and question marks inside
    // the three quotes still take a backslash. Only the complete, upper-case <CR> counts as a
    // separator: "<C", "<cr>" and "<C R>" are left alone, and the last case therefore keeps the
    // plain form.
    struct Case {
        std::function<void(MoxVariable&)> set;
        std::string line;
    } cases[] = {
        {[](MoxVariable& v) { v.setStringValue(W("one\ntwo")); }, R"(v="""one\ntwo""")"},
        {[](MoxVariable& v) { v.setStringValue(W("a\r\"b\"?")); }, R"(v="""a\r\"b\"\?""")"},
        {[](MoxVariable& v) { v.setStringValue(W("x<CR>y<C")); }, R"(v="""x\<CR>y<C""")"},
        {[](MoxVariable& v) {
             // The item's own <CR> is written with a backslash and the separator without one,
             // which gives x\<CR><CR>y and lets the reader tell them apart.
             v.setListValue(UL({u"x<CR>", u"y"}));
         },
         R"(v="""x\<CR><CR>y""")"},
        {[](MoxVariable& v) {
             // No item contains a break or a separator, so the plain quotes are enough even though
             // the value is a list.
             v.setListValue(UL({u"x", u"y"}));
         },
         R"(v="x<CR>y")"},
        {[](MoxVariable& v) { v.setStringValue(W("x<cr>y \\ <C R>")); }, R"(v="x<cr>y \\ <C R>")"},
    };
    for (const Case& c : cases) {
        MoxVariable v;
        v.setName(W("v"));
        c.set(v);
        MoxVariableArray one;
        one.addVariable(v);
        ucstringlist written;
        one.copyVariablesToList(&written, true, false);
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(utf8(written[0]), c.line);
    }
}

// Files of earlier versions read as they did: "<CR>" by hand is a line break,
// and two quotes followed by a third are only read as the exact form.
TEST(VariableTextReaderUnits, EarlierFilesReadAsBefore)
{
    // In plain quotes \n and \r are ordinary text, so C:\new\rates keeps its backslashes. Between
    // three quotes they are line breaks, but only <CR> divides items: x\ny<CR>z is a list of two,
    // and '''\r''' alone remains a string. A bare question mark ends the item even there, hence
    // the missing quote in the last case.
    struct Case {
        std::vector<std::string> input;
        std::string error;
        std::string variables;
    } cases[] = {
        {{R"(a="x<CR>y")", R"(b="C:\new\rates")"}, "", "a:6:x\ry|b:1:C:\\new\\rates"},
        {{R"(a="")", R"(b="" ?c=1)"}, "", "a:1:|b:1:|c:2:1"},
        {{R"(a="" "x")"}, std::string(kSemicolon) + "a.", ""},
        {{R"(a="""x\ny<CR>z""")", R"(b='''\r''')"}, "", "a:6:x\ny\rz|b:1:\r"},
        {{R"(a="""x?""")"}, "Ending Quote not Found for Variable named a.", ""},
    };
    for (const Case& c : cases) {
        ucstringlist input;
        for (const std::string& line : c.input)
            input.push_back(W(line));
        MoxVariableArray array;
        EXPECT_EQ(utf8(array.parseVariables(input, true, false, true)), c.error) << c.input[0];
        EXPECT_EQ(describe(array), c.variables) << c.input[0];
    }
}

// A name that passes comes back whole from a written line; one that does not
// is refused with the name rule's message, or one of its form.
TEST(VariableTextWriter, NamesThatReadBackWhole)
{
    const std::string forbidden = "; Variable Names cannot contain the following: \",',$,{,},;";
    // A second set of characters with its own message. A line break, an equals sign or a question
    // mark in a name would end the line, the name or the item early when the written line is read.
    const std::string cutting = "; Variable Names cannot contain the following: <CR>,<LF>,=,?";
    // Commas, backslashes, tabs and the text <CR> are harmless within a name and must pass. The
    // name is quoted in the message exactly as given, so " a" leads to two blanks after the colon.
    struct Case {
        std::string name;
        std::string error;
    } cases[] = {
        {"Greeting", ""},
        {"Mail Password", ""},
        {"a,b \\ <CR> \t c", ""},
        {"a;b", "Invalid Variable Name: a;b" + forbidden},
        {"{x}", "Invalid Variable Name: {x}" + forbidden},
        {"Inj\rAddHelp", "Invalid Variable Name: Inj\rAddHelp" + cutting},
        {"a\nb", "Invalid Variable Name: a\nb" + cutting},
        {"a=b", "Invalid Variable Name: a=b" + cutting},
        {"a?b", "Invalid Variable Name: a?b" + cutting},
        {" a", "Invalid Variable Name:  a; Variable Names cannot begin or end with blanks"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8(MoxVariableArray::variableNameIsWritable(W(c.name))), c.error) << c.name;
        // Refused names stop here; only accepted ones are written and read back.
        if (!c.error.empty())
            continue;
        MoxVariableArray one;
        one.addStringVariable(W(c.name), W("v"), true);
        ucstringlist written;
        one.copyVariablesToList(&written, true, false);
        MoxVariableArray read;
        EXPECT_EQ(utf8(read.parseVariables(written, true, false, true)), "") << c.name;
        ASSERT_EQ(read.size(), 1u) << c.name;
        // Compares the full name, so a tab or blank lost inside it would be noticed even though
        // the line was read without an error.
        EXPECT_EQ(utf8(read.begin()->name()), c.name);
    }
}
