/*
 * Checks a variable that holds one typed value and can be asked for it as text, integer, boolean,
 * lines or timestamp, whatever its type. The large table fixes the answers for one stored value
 * per row, and a second table does the same for timestamps. The tests after that cover what a
 * typed store clears, what survives clear, and how copies stay independent. Table rows are built
 * by helpers that fill a fresh object through a callback, so each row is a single expression. The
 * last test pins the text of floating-point numbers directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "VariableTestSupport.h"
#include "text/MoxVariable.h"

namespace pt = boost::posix_time;
namespace greg = boost::gregorian;

namespace {

// Expected moments go through the date library, which throws for a day that does not exist. The
// last argument counts microseconds, so 42 ms is written 42000.
pt::ptime P(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int64_t us = 0)
{
    return pt::ptime(greg::date(y, mo, d), pt::hours(h) + pt::minutes(mi) + pt::seconds(s) + pt::microseconds(us));
}

// Lets a row create and fill a variable inside an initialiser list, where statements are not
// allowed.
MoxVariable make(const std::function<void(MoxVariable&)>& fill)
{
    MoxVariable v;
    fill(v);
    return v;
}

// Does the same for an array, and nests: a callback may call it again to build a child array.
MoxVariableArray arrayOf(const std::function<void(MoxVariableArray&)>& fill)
{
    MoxVariableArray a;
    fill(a);
    return a;
}

using ::utf8;

// The using declaration above is needed because this overload would otherwise hide the one for a
// single string, which the loop calls.
std::vector<std::string> utf8(const ucstringlist& l)
{
    std::vector<std::string> result;
    for (const ucstring& s : l)
        result.push_back(utf8(s));
    return result;
}

// Gives the pointer rows a non-null address; only the address is used.
int dummy;

}  // namespace

// Every type to text, integer, boolean, emptiness and a list of lines.
TEST(MoxVariableConversions, EveryTypeToEveryForm)
{
    // The second entry has no name, which shows that the text form then leaves out the equals
    // sign: {a=1; x}.
    const MoxVariableArray flat = arrayOf([](MoxVariableArray& a) {
        a.addIntegerVariable(U(u"a"), int64_t(1));
        a.addStringVariable(U(u""), U(u"x"));
    });
    // Starts as a copy of flat and adds one child array. Its integer form is 3, since only the top
    // level is counted.
    const MoxVariableArray nested = arrayOf([&](MoxVariableArray& a) {
        a = flat;
        a.addArrayVariable(U(u"n"), arrayOf([](MoxVariableArray& b) { b.addIntegerVariable(U(u"b"), int64_t(2)); }));
    });
    // The 250 ms must vanish from the integer form, which is whole seconds: 1709769600 for the day
    // plus 32703 for 09:05:03 gives 1709802303.
    const MoxDateTime march7(P(2024, 3, 7, 9, 5, 3, 250000));
    const MoxDateTime midnight(P(2024, 3, 7));
    struct Case {
        const char* what;
        MoxVariable var;
        // Emptiness depends on the type. A numeric 0, a null pointer, a container without items
        // and a time of exactly midnight are empty; the string "0" and NaN are not.
        bool empty;
        // A string gives its leading digits, so "12abc" is 12 and "yes" is 0. A float is cut
        // toward zero, -2.9 to -2, held at the 64-bit limits when too large, and 0 for NaN. Arrays
        // and lists give their item count. Dates give seconds since 1970 as an unsigned 32-bit
        // count, so one second earlier is 4294967295.
        int64_t asInteger;
        // Numbers are true only above zero: -5 is false, and 1.5e-10 is true although its integer
        // form is 0. Containers are true when they have items and pointers when they are not null.
        // The date, time and timestamp rows are false even when they are not empty.
        bool asBoolean;
        // Date, time and timestamp may hold the same moment; the type decides which half of it is
        // shown.
        std::string asString;
        // An empty string or list gives no lines at all, while an empty array or an empty float
        // text gives one blank line.
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"none", MoxVariable(), true, 0, false, "", {}},
        {"string 12abc",
         make([](MoxVariable& v) { v.setStringValue(U(u"12abc")); }),
         false,
         12,
         true,
         "12abc",
         {"12abc"}},
        {"string yes", make([](MoxVariable& v) { v.setStringValue(U(u"yes")); }), false, 0, true, "yes", {"yes"}},
        {"string 0", make([](MoxVariable& v) { v.setStringValue(U(u"0")); }), false, 0, false, "0", {"0"}},
        {"string of two lines",
         make([](MoxVariable& v) { v.setStringValue(U(u"a\r\nb")); }),
         false,
         0,
         false,
         "a\r\nb",
         {"a", "b"}},
        {"empty string", make([](MoxVariable& v) { v.setStringValue(U(u"")); }), true, 0, false, "", {}},
        {"integer -5", make([](MoxVariable& v) { v.setIntegerValue(-5); }), false, -5, false, "-5", {"-5"}},
        {"integer 0", make([](MoxVariable& v) { v.setIntegerValue(0); }), true, 0, false, "0", {"0"}},
        {"integer min",
         make([](MoxVariable& v) { v.setIntegerValue(std::numeric_limits<int64_t>::min()); }),
         false,
         std::numeric_limits<int64_t>::min(),
         false,
         "-9223372036854775808",
         {"-9223372036854775808"}},
        // Floats keep their digits: exact integers, else the shortest exact text.
        {"float 0.1", make([](MoxVariable& v) { v.setFloatValue(0.1); }), false, 0, true, "0.1", {"0.1"}},
        {"float 1234567",
         make([](MoxVariable& v) { v.setFloatValue(1234567.0); }),
         false,
         1234567,
         true,
         "1234567",
         {"1234567"}},
        {"float 3.14159265",
         make([](MoxVariable& v) { v.setFloatValue(3.14159265); }),
         false,
         3,
         true,
         "3.14159265",
         {"3.14159265"}},
        {"float -2.9", make([](MoxVariable& v) { v.setFloatValue(-2.9); }), false, -2, false, "-2.9", {"-2.9"}},
        {"float 2^53",
         make([](MoxVariable& v) { v.setFloatValue(9007199254740992.0); }),
         false,
         9007199254740992,
         true,
         "9007199254740992",
         {"9007199254740992"}},
        {"float 1e20",
         make([](MoxVariable& v) { v.setFloatValue(1e20); }),
         false,
         std::numeric_limits<int64_t>::max(),
         true,
         "1e+20",
         {"1e+20"}},
        {"float 1.5e-10",
         make([](MoxVariable& v) { v.setFloatValue(1.5e-10); }),
         false,
         0,
         true,
         "1.5e-10",
         {"1.5e-10"}},
        {"float -1e300",
         make([](MoxVariable& v) { v.setFloatValue(-1e300); }),
         false,
         std::numeric_limits<int64_t>::min(),
         false,
         "-1e+300",
         {"-1e+300"}},
        {"float NaN", make([](MoxVariable& v) { v.setFloatValue(std::nan("")); }), false, 0, false, "nan", {"nan"}},
        {"float 0", make([](MoxVariable& v) { v.setFloatValue(0.0); }), true, 0, false, "0", {"0"}},
        {"float text 0.5",
         make([](MoxVariable& v) { v.setFloatStringValue(U(u"0.5")); }),
         false,
         0,
         true,
         "0.5",
         {"0.5"}},
        {"float text -7.9",
         make([](MoxVariable& v) { v.setFloatStringValue(U(u"-7.9")); }),
         false,
         -7,
         false,
         "-7.9",
         {"-7.9"}},
        {"float text 0.0",
         make([](MoxVariable& v) { v.setFloatStringValue(U(u"0.0")); }),
         true,
         0,
         false,
         "0.0",
         {"0.0"}},
        {"empty float text", make([](MoxVariable& v) { v.setFloatStringValue(U(u"")); }), true, 0, false, "", {""}},
        {"array", make([&](MoxVariable& v) { v.setArrayValue(flat); }), false, 2, true, "{a=1; x}", {"{a=1; x}"}},
        {"nested array",
         make([&](MoxVariable& v) { v.setArrayValue(nested); }),
         false,
         3,
         true,
         "{a=1; x; n={b=2}}",
         {"{a=1; x; n={b=2}}"}},
        {"empty array", make([](MoxVariable& v) { v.setArrayValue(MoxVariableArray()); }), true, 0, false, "", {""}},
        {"list",
         make([](MoxVariable& v) {
             // The two items are joined by a single carriage return in the text form but stay
             // separate lines when copied to a list.
             v.setListValue(UL({u"a", u"b"}));
         }),
         false,
         2,
         true,
         "a\rb",
         {"a", "b"}},
        {"empty list", make([](MoxVariable& v) { v.setListValue({}); }), true, 0, false, "", {}},
        {"date",
         make([&](MoxVariable& v) { v.setDateValue(march7); }),
         false,
         1709802303,
         false,
         "03/07/2024",
         {"03/07/2024"}},
        {"time",
         make([&](MoxVariable& v) { v.setTimeValue(march7); }),
         false,
         1709802303,
         false,
         "09:05:03",
         {"09:05:03"}},
        {"time at midnight",
         make([&](MoxVariable& v) { v.setTimeValue(midnight); }),
         true,
         1709769600,
         false,
         "00:00:00",
         {"00:00:00"}},
        {"timestamp",
         make([&](MoxVariable& v) { v.setTimestampValue(march7); }),
         false,
         1709802303,
         false,
         "03/07/2024 09:05:03",
         {"03/07/2024 09:05:03"}},
        {"date before 1970",
         make([](MoxVariable& v) { v.setDateValue(MoxDateTime(P(1969, 12, 31, 23, 59, 59))); }),
         false,
         4294967295,
         false,
         "12/31/1969",
         {"12/31/1969"}},
        {"pointer",
         make([](MoxVariable& v) { v.setPointerValue(&dummy); }),
         false,
         static_cast<int64_t>(reinterpret_cast<intptr_t>(&dummy)),
         true,
         "Pointer",
         {"Pointer"}},
        {"null pointer", make([](MoxVariable& v) { v.setPointerValue(nullptr); }), true, 0, false, "NULL", {"NULL"}},
        {"unknown type",
         make([](MoxVariable& v) {
             // The type is overwritten after the store. With a type that no conversion knows, the
             // 7 is not reported, and each form answers as for a variable without a value.
             v.setIntegerValue(7);
             v.setType(static_cast<MoxVariableType>(42));
         }),
         true,
         0,
         false,
         "",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.var.empty(), c.empty);
        EXPECT_EQ(c.var.variableAsInteger(), c.asInteger);
        EXPECT_EQ(c.var.variableAsBoolean(), c.asBoolean);
        EXPECT_EQ(utf8(c.var.variableAsString()), c.asString);
        // The list starts with an item so that a conversion that only appended would be caught,
        // also in the rows that expect no lines.
        ucstringlist lines = UL({u"stale"});
        c.var.copyVariableToList(&lines);
        EXPECT_EQ(utf8(lines), c.lines);
    }
}

TEST(MoxVariableConversions, ToTimestamp)
{
    // Differs from each expected moment below, so a conversion that wrongly writes, or wrongly
    // does nothing, cannot pass by chance.
    const pt::ptime untouched = P(2000, 5, 6, 7, 8, 9);
    // Carries a time and milliseconds, because the date and time types must hand over the full
    // moment and not just the half their text shows.
    const MoxDateTime source(P(2024, 3, 7, 9, 5, 3, 250000));
    // Integers and floats leave the 32-bit range differently. 0x100000000 + 3600 keeps its low
    // bits and becomes 3600, one hour into 1970, while the float 1e12 stops at 2147483647, in
    // January 2038. The float text -1 wraps to 0xFFFFFFFF, in 2106.
    struct Case {
        const char* what;
        MoxVariable var;
        pt::ptime expected;
    } cases[] = {
        {"integer seconds", make([](MoxVariable& v) { v.setIntegerValue(86400); }), P(1970, 1, 2)},
        {"integer keeps its low 32 bits", make([](MoxVariable& v) { v.setIntegerValue(0x100000000LL + 3600); }),
         P(1970, 1, 1, 1)},
        {"float truncated", make([](MoxVariable& v) { v.setFloatValue(86400.9); }), P(1970, 1, 2)},
        {"float text -1 wraps", make([](MoxVariable& v) { v.setFloatStringValue(U(u"-1")); }),
         P(2106, 2, 7, 6, 28, 15)},
        {"float beyond 32 bits saturates", make([](MoxVariable& v) { v.setFloatValue(1e12); }),
         P(2038, 1, 19, 3, 14, 7)},
        {"string with milliseconds", make([](MoxVariable& v) { v.setStringValue(U(u"12/31/2024 23:05:09.042")); }),
         P(2024, 12, 31, 23, 5, 9, 42000)},
        {"string as a timestamp variable writes it",
         make([](MoxVariable& v) { v.setStringValue(U(u"01/02/2024 03:04:05")); }), P(2024, 1, 2, 3, 4, 5)},
        {"string as a date variable writes it", make([](MoxVariable& v) { v.setStringValue(U(u"01/02/2024")); }),
         P(2024, 1, 2)},
        {"unreadable string", make([](MoxVariable& v) { v.setStringValue(U(u"soon")); }), untouched},
        {"list: its first item", make([](MoxVariable& v) {
             v.setListValue(UL({u"01/02/2024", u"x"}));
         }),
         P(2024, 1, 2)},
        {"empty list", make([](MoxVariable& v) { v.setListValue({}); }), untouched},
        {"date: the whole slot", make([&](MoxVariable& v) { v.setDateValue(source); }), source.dateTime()},
        {"time: the whole slot", make([&](MoxVariable& v) { v.setTimeValue(source); }), source.dateTime()},
        {"timestamp", make([&](MoxVariable& v) { v.setTimestampValue(source); }), source.dateTime()},
        {"array", make([](MoxVariable& v) { v.setArrayValue(MoxVariableArray()); }), untouched},
        {"pointer", make([](MoxVariable& v) { v.setPointerValue(&dummy); }), untouched},
        {"none", MoxVariable(), untouched},
    };
    for (const Case& c : cases) {
        MoxDateTime target(untouched);
        c.var.copyVariableToTimestamp(&target);
        EXPECT_EQ(target.dateTime(), c.expected) << c.what;
        // A null target has to be accepted for every type in the table; getting through the loop
        // is the check.
        c.var.copyVariableToTimestamp(nullptr);
    }
}

TEST(MoxVariable, NewVariable)
{
    // A new variable is stamped with the current time. Reading the clock before and after gives
    // bounds that hold however slowly the test runs.
    const MoxDateTime before;
    const MoxVariable v;
    const MoxDateTime after;
    EXPECT_EQ(v.type(), MoxVariableTypeNone);
    EXPECT_TRUE(v.name().empty());
    EXPECT_TRUE(v.empty());
    EXPECT_TRUE(before <= v.timestampValue() && v.timestampValue() <= after);
}

TEST(MoxVariable, TypedStoreClearsTheOtherSlots)
{
    MoxVariable v;
    v.setIntegerValue(5);
    v.setStringValue(U(u"12"));
    EXPECT_EQ(v.type(), MoxVariableTypeString);
    // integerValue reads the integer slot, which the string store reset to 0, while
    // variableAsInteger converts the current value, the text "12".
    EXPECT_EQ(v.integerValue(), 0);
    EXPECT_EQ(v.variableAsInteger(), 12);

    v.setListValue(UL({u"a"}));
    v.setFloatValue(2.5);
    EXPECT_TRUE(v.listValue().empty());
    EXPECT_TRUE(v.stringValue().empty());

    // A store of the variable's own slot keeps the value.
    v.setStringValue(U(u"self"));
    // The argument comes from the slot being overwritten, so the store must not clear its slots
    // before it has taken the new text.
    v.setStringValue(v.stringValue());
    EXPECT_EQ(v.stringValue(), U(u"self"));
}

TEST(MoxVariable, NameAndClear)
{
    MoxVariable v;
    v.setName(U(u"  Debug Mode "));
    EXPECT_EQ(v.name(), U(u"Debug Mode"));
    // The upper-case form is derived from the trimmed name and has to change together with it,
    // since it is read separately.
    EXPECT_EQ(v.nameUppercase(), U(u"DEBUG MODE"));

    v.setDateValue(MoxDateTime(P(2024, 3, 7)));
    // Dropping the value also resets the type, but the name stays, and so does the moment in the
    // timestamp slot, although it was stored as the value.
    v.clear(false);
    EXPECT_EQ(v.type(), MoxVariableTypeNone);
    EXPECT_EQ(v.name(), U(u"Debug Mode"));
    EXPECT_EQ(v.timestampValue().dateTime(), P(2024, 3, 7));

    // Clearing the name must reset the upper-case form as well, or a lookup by that form could
    // still match the old name.
    v.clear(true);
    EXPECT_TRUE(v.name().empty());
    EXPECT_TRUE(v.nameUppercase().empty());
}

TEST(MoxVariable, CopyFromVariableEveryType)
{
    const MoxDateTime when(P(2024, 3, 7, 1, 2, 3));
    const MoxVariableArray children = arrayOf([](MoxVariableArray& a) { a.addStringVariable(U(u"c"), U(u"x")); });
    const MoxVariable sources[] = {
        make([](MoxVariable& v) { v.setStringValue(U(u"s")); }),
        make([](MoxVariable& v) { v.setIntegerValue(-3); }),
        make([](MoxVariable& v) { v.setFloatValue(0.25); }),
        make([](MoxVariable& v) { v.setFloatStringValue(U(u"1.50")); }),
        make([&](MoxVariable& v) { v.setArrayValue(children); }),
        make([](MoxVariable& v) {
            v.setListValue(UL({u"a", u"b"}));
        }),
        make([&](MoxVariable& v) { v.setDateValue(when); }),
        make([&](MoxVariable& v) { v.setTimeValue(when); }),
        make([&](MoxVariable& v) { v.setTimestampValue(when); }),
        make([](MoxVariable& v) { v.setPointerValue(&dummy); }),
        MoxVariable(),
    };
    // Taken by value, because the sources are const and each needs a name before it is copied.
    for (MoxVariable source : sources) {
        source.setName(U(u" Src "));
        MoxVariable target;
        // A leftover 99 would show below: after copying a string, for example, the integer slot
        // has to equal the source's.
        target.setIntegerValue(99);
        target.copyFromVariable(source);
        SCOPED_TRACE(utf8(source.variableAsString()));
        EXPECT_EQ(target.name(), U(u"Src"));
        EXPECT_EQ(target.nameUppercase(), U(u"SRC"));
        EXPECT_EQ(target.type(), source.type());
        EXPECT_EQ(target.variableAsString(), source.variableAsString());
        EXPECT_EQ(target.integerValue(), source.integerValue());
        // The range works because date, time and timestamp are neighbours in the enum; a type
        // inserted between them would be held to this check as well. The other sources carry the
        // time of their own creation, not when.
        if (source.type() >= MoxVariableTypeDate && source.type() <= MoxVariableTypeTimestamp) {
            EXPECT_EQ(target.timestampValue(), when);
        }
    }
}

TEST(MoxVariable, CopyFromUnknownTypeRenamesOnly)
{
    MoxVariable source;
    source.setName(U(u"new"));
    source.setStringValue(U(u"ignored"));
    // Has to come after the store, since setStringValue sets the type to string.
    source.setType(static_cast<MoxVariableType>(11));
    MoxVariable target;
    target.setName(U(u"old"));
    target.setIntegerValue(5);
    // The name is taken over whatever the type is. The value is not, because an unknown type does
    // not say which slot to copy, so the integer 5 stays.
    target.copyFromVariable(source);
    EXPECT_EQ(target.name(), U(u"new"));
    EXPECT_EQ(target.type(), MoxVariableTypeInteger);
    EXPECT_EQ(target.integerValue(), 5);
}

TEST(MoxVariable, CopiesAreDeep)
{
    MoxVariable original;
    // Two levels of arrays, so that a copy sharing its inner array with the original would be
    // found out.
    original.setArrayValue(arrayOf([](MoxVariableArray& a) {
        a.addArrayVariable(U(u"inner"),
                           arrayOf([](MoxVariableArray& b) { b.addIntegerVariable(U(u"x"), int64_t(1)); }));
    }));
    MoxVariable copy(original);
    MoxVariable assigned;
    assigned = original;
    MoxVariable copied;
    copied.copyFromVariable(original);
    // Covers the copy constructor, assignment and copyFromVariable. Each copy changes x two levels
    // down, and the original must still show 1 after all three.
    for (MoxVariable* other : {&copy, &assigned, &copied}) {
        other->mutableArrayValue().begin()->mutableArrayValue().setIntegerVariable(U(u"x"), int64_t(2));
        EXPECT_EQ(utf8(other->variableAsString()), "{inner={x=2}}");
    }
    EXPECT_EQ(utf8(original.variableAsString()), "{inner={x=1}}");

    // An array may be stored from one of its own children.
    MoxVariable self = original;
    // This reference points into the very array that the store replaces. The child has to be
    // copied before the old contents are released; afterwards the outer level is gone and x is at
    // the top.
    const MoxVariableArray& child = self.arrayValue().begin()->arrayValue();
    self.setArrayValue(child);
    EXPECT_EQ(utf8(self.variableAsString()), "{x=1}");
}

TEST(MoxVariable, ExactFloatText)
{
    // Whole numbers up to 2^53 in magnitude, the limit included, are written in plain digits.
    // Beyond it the shortest text that reads back exactly is used, so 9007199254740994 becomes
    // 9.007199254740994e+15. Negative zero loses its sign, and the infinities become words.
    struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {3.5, "3.5"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {-9007199254740992.0, "-9007199254740992"},
        {9007199254740994.0, "9.007199254740994e+15"},
        {123456789012345678.0, "1.2345678901234568e+17"},
        {-1e17, "-1e+17"},
        {9223372036854775808.0, "9.223372036854776e+18"},
        {-1.2345678901234567e20, "-1.2345678901234567e+20"},
        {1.2345678901234568e21, "1.2345678901234568e+21"},
        {1e21, "1e+21"},
        {5e-324, "5e-324"},
        {INFINITY, "inf"},
        {-INFINITY, "-inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stringFromDoubleExact(c.value), c.text) << c.text;
    // Every text reads back to the value it came from.
    for (double v : {0.1, 2.0 / 3.0, 1e-300, 123456789.125, -4.2e17, 1.7976931348623157e308})
        EXPECT_EQ(std::stod(stringFromDoubleExact(v)), v);
}
