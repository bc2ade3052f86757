/*
 * Checks an ordered collection of named variables: how a name finds an entry, which names an add
 * accepts, and what the typed adds and sets store. Lookup trims the name, ignores the case of
 * ASCII letters and answers the first match, so duplicates may coexist and their order matters.
 * Adds append and return a message that is empty on success; sets replace the first match or
 * append, and refuse only a blank name. Whole arrays are compared through describe, which writes
 * each entry as name:type:value, so order, types and contents are checked together.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TextTestSupport.h"
#include "VariableTestSupport.h"
#include "text/MoxVariableArray.h"

namespace pt = boost::posix_time;
namespace greg = boost::gregorian;

namespace {

// The tail of each refusal message, compared character for character. The commas inside it only
// separate the listed characters; a comma in a name is accepted.
const char* const kForbidden = "; Variable Names cannot contain the following: \",',$,{,},;";

}  // namespace

TEST(MoxVariableArrayLookup, FirstMatchByNormalisedName)
{
    MoxVariableArray a;
    // Adding does not look for duplicates, so both entries stay and the lookup below has to choose
    // the first.
    a.addIntegerVariable(U(u"A"), int64_t(1));
    a.addIntegerVariable(U(u"A"), int64_t(2));
    a.addStringVariable(U(u"DebugMode"), U(u"on"));
    EXPECT_EQ(describe(a), "A:2:1|A:2:2|DebugMode:1:on");

    MoxVariableArray::const_iterator found;
    ASSERT_TRUE(a.variableWithName(U(u"  a "), &found));
    EXPECT_EQ(found->integerValue(), 1);
    // The ideographic space U+3000 counts as a blank too and is trimmed before comparing.
    ASSERT_TRUE(a.variableWithName(U(u"\u3000debugmode"), &found));
    EXPECT_EQ(found->name(), U(u"DebugMode"));

    // Given a known value first, because a failed lookup must leave the caller's iterator as it
    // was.
    MoxVariableArray::iterator mutableFound = a.end();
    EXPECT_FALSE(a.mutableVariableWithName(U(u"missing"), &mutableFound));
    EXPECT_TRUE(mutableFound == a.end());  // untouched

    // Only ASCII letters are case-blind.
    a.addStringVariable(U(u"\u00e9t\u00e9"), U(u"x"));
    EXPECT_FALSE(a.variableWithName(U(u"\u00c9T\u00c9"), &found));
    EXPECT_TRUE(a.variableWithName(U(u"\u00e9T\u00e9"), &found));
}

TEST(MoxVariableArrayLookup, ByIndexAndStablePositions)
{
    MoxVariableArray a;
    MoxVariableArray::const_iterator found;
    EXPECT_FALSE(a.variableAtIndex(0, &found));
    for (int i = 0; i < 3; ++i)
        a.addIntegerVariable(ucstringFromString(std::to_string(i)), int64_t(i));
    ASSERT_TRUE(a.variableAtIndex(2, &found));
    EXPECT_EQ(found->integerValue(), 2);
    // With three entries the last valid index is 2; an index equal to the size is already refused.
    EXPECT_FALSE(a.variableAtIndex(3, &found));

    // The position is held while an entry before it is removed and another is appended. Callers
    // may rely on this, which rules out storage that moves its elements, as a vector does.
    MoxVariableArray::iterator held;
    ASSERT_TRUE(a.variableAtIndex(1, &held));
    a.removeVariable(U(u"0"));
    a.addIntegerVariable(U(u"3"), int64_t(3));
    EXPECT_EQ(held->integerValue(), 1);  // a held position survives other changes
    held->setIntegerValue(10);
    EXPECT_EQ(describe(a), "1:2:10|2:2:2|3:2:3");
}

TEST(MoxVariableArrayNames, NameRule)
{
    MoxVariableArray a;
    a.addIntegerVariable(U(u"Taken"), int64_t(1));
    // The duplicate check runs only on request, while forbidden characters are refused without it.
    // An empty name is valid in both modes. Called directly, the check quotes the name as it was
    // given, blanks included.
    struct Case {
        const char16_t* name;
        bool checkForDup;
        std::string message;
    } cases[] = {
        {u"ok", true, ""},
        {u"", true, ""},
        {u"a=b", false, ""},
        {u"a?b,c d", false, ""},
        {u"a$", false, std::string("Invalid Variable Name: a$") + kForbidden},
        {u" x;y ", false, std::string("Invalid Variable Name:  x;y ") + kForbidden},
        {u"it's", false, std::string("Invalid Variable Name: it's") + kForbidden},
        {u"\"q\"", false, std::string("Invalid Variable Name: \"q\"") + kForbidden},
        {u"{", false, std::string("Invalid Variable Name: {") + kForbidden},
        {u"}", false, std::string("Invalid Variable Name: }") + kForbidden},
        {u" taken", true, "Duplicate Variable Name:  taken"},
        {u"taken", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8(a.variableNameIsValid(U(c.name), c.checkForDup)), c.message) << utf8(U(c.name));
}

TEST(MoxVariableArrayNames, RefusedByEveryAddUnlessSkipped)
{
    using Add = std::function<ucstring(MoxVariableArray&, const ucstring&, bool)>;
    int x = 0;
    // Each lambda brings one overload to the same signature, so a single loop can hold them all to
    // one rule. A new kind of add belongs in this list.
    const Add adds[] = {
        [](MoxVariableArray& a, const ucstring& n, bool s) { return a.addStringVariable(n, U(u"v"), s); },
        [](MoxVariableArray& a, const ucstring& n, bool s) { return a.addListVariable(n, U(u"v"), s); },
        [](MoxVariableArray& a, const ucstring& n, bool s) { return a.addListVariable(n, UL({u"v"}), s); },
        [](MoxVariableArray& a, const ucstring& n, bool s) { return a.addIntegerVariable(n, U(u"1"), s); },
        [](MoxVariableArray& a, const ucstring& n, bool s) { return a.addIntegerVariable(n, int64_t(1), s); },
        [](MoxVariableArray& a, const ucstring& n, bool s) { return a.addFloatVariable(n, U(u"1.5"), s); },
        [](MoxVariableArray& a, const ucstring& n, bool s) { return a.addArrayVariable(n, MoxVariableArray(), s); },
        [](MoxVariableArray& a, const ucstring& n, bool s) { return a.addDateVariable(n, MoxDateTime(), s); },
        [&x](MoxVariableArray& a, const ucstring& n, bool s) { return a.addPointerVariable(n, &x, s); },
        [](MoxVariableArray& a, const ucstring& n, bool s) {
            MoxVariable v;
            v.setName(n);
            return a.addVariable(v, s);
        },
    };
    for (const Add& add : adds) {
        MoxVariableArray a;
        // The blanks are gone from the message, unlike when the check is called directly: the adds
        // trim the name before they test it.
        EXPECT_EQ(utf8(add(a, U(u"  bad;name "), false)), std::string("Invalid Variable Name: bad;name") + kForbidden);
        EXPECT_TRUE(a.empty());
        EXPECT_TRUE(add(a, U(u"bad;name"), true).empty());
        EXPECT_TRUE(add(a, U(u" good "), false).empty());
        // One entry came from skipping the check and one from the good name; the refused call left
        // nothing behind.
        EXPECT_EQ(a.size(), 2u);
        EXPECT_EQ(a.rbegin()->name(), U(u"good"));
    }
}

TEST(MoxVariableArrayAdd, TypedValues)
{
    // Quotes are removed only as a matching pair, and the blanks outside go with them; otherwise
    // the text is kept whole, as with 'abc\". A lone quote counts as both ends and leaves an empty
    // string. List text splits at CR LF as well as at CR, giving three items that are joined by CR
    // when shown. Float text is stored as a number, so " -1.25x" shows as -1.25 and an empty text
    // as 0.
    struct Case {
        const char* what;
        std::function<ucstring(MoxVariableArray&)> add;
        std::string expected;
    } cases[] = {
        {"quoted string", [](MoxVariableArray& a) { return a.addStringVariable(U(u"s"), U(u" \"abc\" ")); }, "s:1:abc"},
        {"single-quoted string", [](MoxVariableArray& a) { return a.addStringVariable(U(u"s"), U(u"'abc'")); },
         "s:1:abc"},
        {"mismatched quotes kept", [](MoxVariableArray& a) { return a.addStringVariable(U(u"s"), U(u" 'abc\" ")); },
         "s:1: 'abc\" "},
        {"blanks kept", [](MoxVariableArray& a) { return a.addStringVariable(U(u"s"), U(u"   ")); }, "s:1:   "},
        {"lone quote", [](MoxVariableArray& a) { return a.addStringVariable(U(u"s"), U(u" ' ")); }, "s:1:"},
        {"inner escapes stay", [](MoxVariableArray& a) { return a.addStringVariable(U(u"s"), U(u"'a\\'b'")); },
         "s:1:a\\'b"},
        {"list from text", [](MoxVariableArray& a) { return a.addListVariable(U(u"l"), U(u"'a\r\nb\rc'")); },
         "l:6:a\rb\rc"},
        {"list of an empty text", [](MoxVariableArray& a) { return a.addListVariable(U(u"l"), U(u"")); }, "l:6:"},
        {"integer text trimmed", [](MoxVariableArray& a) { return a.addIntegerVariable(U(u"i"), U(u" 42 ")); },
         "i:2:42"},
        {"integer of empty text", [](MoxVariableArray& a) { return a.addIntegerVariable(U(u"i"), U(u"")); }, "i:2:0"},
        {"float text", [](MoxVariableArray& a) { return a.addFloatVariable(U(u"f"), U(u" -1.25x")); }, "f:3:-1.25"},
        {"float of empty text", [](MoxVariableArray& a) { return a.addFloatVariable(U(u"f"), U(u"")); }, "f:3:0"},
        {"date",
         [](MoxVariableArray& a) { return a.addDateVariable(U(u"d"), MoxDateTime(pt::ptime(greg::date(2024, 3, 7)))); },
         "d:7:03/07/2024"},
        {"unnamed", [](MoxVariableArray& a) { return a.addIntegerVariable(U(u""), int64_t(-1)); }, ":2:-1"},
    };
    for (const Case& c : cases) {
        MoxVariableArray a;
        EXPECT_TRUE(c.add(a).empty()) << c.what;
        EXPECT_EQ(describe(a), c.expected) << c.what;
    }
}

TEST(MoxVariableArrayAdd, PointerIsAnIntegerVariable)
{
    int target = 0;
    MoxVariableArray a;
    a.addPointerVariable(U(u"p"), &target);
    const MoxVariable& v = *a.begin();
    // The address is kept as an integer, so its text is the decimal number. A variable filled
    // through setPointerValue has its own type and shows a word instead.
    EXPECT_EQ(v.type(), MoxVariableTypeInteger);
    EXPECT_EQ(v.pointerValue(), &target);
    EXPECT_EQ(utf8(v.variableAsString()), std::to_string(reinterpret_cast<intptr_t>(&target)));
}

TEST(MoxVariableArrayAdd, ArrayIntoItself)
{
    MoxVariableArray a;
    a.addIntegerVariable(U(u"x"), int64_t(1));
    // The source is the array that is growing. It has to be copied before the new entry is linked
    // in, so the child holds x alone and not itself.
    a.addArrayVariable(U(u"copy"), a);
    EXPECT_EQ(describe(a), "x:2:1|copy:5:{x=1}");
}

TEST(MoxVariableArraySet, ReplacesTheFirstOrAppends)
{
    MoxVariableArray a;
    // Two spellings of one name stand at the ends, so replacing the wrong one, or both, would
    // show.
    a.addIntegerVariable(U(u"debugmode"), int64_t(1));
    a.addIntegerVariable(U(u"other"), int64_t(2));
    a.addIntegerVariable(U(u"DEBUGMODE"), int64_t(3));
    // Kept to show that a set updates the entry in place: its creation time stays, while its name
    // takes the new, trimmed spelling.
    const MoxDateTime stamp = a.begin()->timestampValue();

    EXPECT_TRUE(a.setStringVariable(U(u" DebugMode "), U(u"'on'")).empty());
    EXPECT_EQ(describe(a), "DebugMode:1:on|other:2:2|DEBUGMODE:2:3");
    EXPECT_EQ(a.begin()->timestampValue(), stamp);

    struct Case {
        std::function<ucstring(MoxVariableArray&)> set;
        std::string expected;
    } cases[] = {
        {[](MoxVariableArray& a) { return a.setIntegerVariable(U(u"other"), U(u" 7 ")); }, "other:2:7"},
        {[](MoxVariableArray& a) { return a.setIntegerVariable(U(u"other"), int64_t(-7)); }, "other:2:-7"},
        {[](MoxVariableArray& a) { return a.setFloatVariable(U(u"other"), U(u"2.5")); }, "other:3:2.5"},
        {[](MoxVariableArray& a) { return a.setListVariable(U(u"other"), U(u"x\ny")); }, "other:6:x\ry"},
        {[](MoxVariableArray& a) { return a.setStringVariable(U(u"other"), U(u"  ")); }, "other:1:  "},
    };
    for (const Case& c : cases) {
        // Works on a copy, so that each setter starts from the integer 2 and changes its type from
        // there.
        MoxVariableArray b = a;
        EXPECT_TRUE(c.set(b).empty());
        MoxVariableArray::const_iterator it;
        ASSERT_TRUE(b.variableAtIndex(1, &it));
        EXPECT_EQ(utf8(it->name()) + ":" + std::to_string(it->type()) + ":" + utf8(it->variableAsString()), c.expected);
        EXPECT_EQ(b.size(), 3u);
    }

    EXPECT_TRUE(a.setIntegerVariable(U(u"new;name"), int64_t(4)).empty());  // no name rule when setting
    EXPECT_EQ(a.rbegin()->name(), U(u"new;name"));

    const std::string before = describe(a);
    // A name of blanks trims to nothing and could not be looked up, so setting refuses it. Adding
    // is different: there an empty name makes an unnamed entry.
    EXPECT_EQ(utf8(a.setStringVariable(U(u"  "), U(u"x"))), "Variable Name was blank.");
    EXPECT_EQ(utf8(a.setIntegerVariable(U(u""), int64_t(1))), "Variable Name was blank.");
    EXPECT_EQ(utf8(a.setFloatVariable(U(u"\t"), U(u"1"))), "Variable Name was blank.");
    EXPECT_EQ(utf8(a.setListVariable(U(u""), U(u"1"))), "Variable Name was blank.");
    EXPECT_EQ(describe(a), before);
}

TEST(MoxVariableArray, RemoveAndCopy)
{
    MoxVariableArray a;
    a.addIntegerVariable(U(u"a"), int64_t(1));
    a.addIntegerVariable(U(u"b"), int64_t(2));
    a.addIntegerVariable(U(u"a"), int64_t(3));
    // A blank or unknown name removes nothing. A match removes the first entry only, so the later
    // a with value 3 survives.
    a.removeVariable(U(u"  "));
    a.removeVariable(U(u"zz"));
    EXPECT_EQ(describe(a), "a:2:1|b:2:2|a:2:3");
    a.removeVariable(U(u" A "));
    EXPECT_EQ(describe(a), "b:2:2|a:2:3");

    MoxVariableArray target;
    target.copyFromVariableArray(a);
    EXPECT_EQ(describe(target), "b:2:2|a:2:3");
    // The copy replaces and does not append, so an empty source empties the target.
    target.copyFromVariableArray(MoxVariableArray());
    EXPECT_TRUE(target.empty());

    // From an array nested inside the target itself.
    MoxVariableArray outer;
    outer.addArrayVariable(U(u"inner"), a);
    // The source lives inside the target. Clearing the target before the copy is complete would
    // destroy what is being read.
    outer.copyFromVariableArray(outer.begin()->arrayValue());
    EXPECT_EQ(describe(outer), "b:2:2|a:2:3");
}

TEST(MoxVariableArray, IsVarDelim)
{
    // A character is a delimiter when it occurs in the given set, so an empty set has none.
    EXPECT_TRUE(MoxVariableArray::isVarDelim(unichar('?'), U(u"?,")));
    EXPECT_TRUE(MoxVariableArray::isVarDelim(unichar(','), U(u"?,")));
    EXPECT_FALSE(MoxVariableArray::isVarDelim(unichar(';'), U(u"?,")));
    EXPECT_FALSE(MoxVariableArray::isVarDelim(unichar('?'), U(u"")));
}
