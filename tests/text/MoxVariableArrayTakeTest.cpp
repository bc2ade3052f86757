// Adding an array variable by taking the source's variables: the same
// variable as the copying form adds, and the source keeps its variables when
// the name is refused.
#include <gtest/gtest.h>

#include <utility>

#include "TextTestSupport.h"
#include "VariableTestSupport.h"
#include "text/MoxVariableArray.h"

namespace {

// Builds a fresh row on each call. Taking a row empties it, so a test needs one to give away and
// an equal one to compare with. The nested array shows that deeper levels travel along.
MoxVariableArray sampleRow()
{
    MoxVariableArray row;
    row.addStringVariable(U(u"#0"), U(u"name 7"), true);
    row.addIntegerVariable(U(u"#1"), int64_t(42), true);
    MoxVariableArray nested;
    nested.addStringVariable(U(u"inner"), U(u"x"));
    row.addArrayVariable(U(u"#2"), nested, true);
    return row;
}

}  // namespace

TEST(MoxVariableArrayTake, TakesTheVariablesTheCopyingFormWouldCopy)
{
    struct Case {
        const char16_t* name;
        bool skipNameCheck;
    } cases[] = {{u"#12", true}, {u"  Row ", false}, {u"", false}};
    for (const Case& c : cases) {
        MoxVariableArray copied, taken;
        const MoxVariableArray source = sampleRow();
        EXPECT_TRUE(copied.addArrayVariable(U(c.name), source, c.skipNameCheck).empty());
        // A second, equal row is given away here, which leaves source intact as the reference.
        MoxVariableArray moving = sampleRow();
        EXPECT_TRUE(taken.addArrayVariable(U(c.name), std::move(moving), c.skipNameCheck).empty());

        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(describe(taken), describe(copied)) << utf8(U(c.name));
        EXPECT_EQ(taken.begin()->name(), copied.begin()->name());
        EXPECT_EQ(taken.begin()->nameUppercase(), copied.begin()->nameUppercase());
        EXPECT_EQ(taken.begin()->type(), MoxVariableTypeArray);
        EXPECT_EQ(describe(taken.begin()->arrayValue()), describe(source));
        // A moved-from object is in general only valid, with unspecified contents; this overload
        // promises more, namely an empty source.
        EXPECT_TRUE(moving.empty()) << "the variables were taken, not copied";
    }
}

TEST(MoxVariableArrayTake, ARefusedNameLeavesTheSourceWhole)
{
    MoxVariableArray copied, taken;
    const MoxVariableArray source = sampleRow();
    // The copying form supplies the reference message, so the two overloads cannot drift apart in
    // what they report.
    const ucstring copyError = copied.addArrayVariable(U(u"bad;name"), source);
    MoxVariableArray moving = sampleRow();
    const ucstring takeError = taken.addArrayVariable(U(u"bad;name"), std::move(moving));

    EXPECT_FALSE(takeError.empty());
    EXPECT_EQ(takeError, copyError);
    EXPECT_TRUE(taken.empty());
    // Reading the row after std::move is deliberate. The cast moves nothing by itself, and the
    // name has to be checked before the variables are taken.
    EXPECT_EQ(describe(moving), describe(source)) << "nothing is lost when the name is refused";
}
