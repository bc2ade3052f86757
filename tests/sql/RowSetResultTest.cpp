// Results read from the host's row set: the text composed from it (interface
// 52/53) and the variables made of it, for results of many rows of uneven
// width, numbers at the edges of the exact range, and a host that fails
// part-way through a row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Plugin_SQL.h"
#include "SQLTestSupport.h"

namespace {

using namespace sqltest;

// Rows that start narrow and grow wide, with empty cells between: a buffer
// sized by the first rows must grow, and every cell land where it belongs.
std::string unevenRows()
{
    std::string text = "table \"Uneven\"\n  field \"Pos\" number\n  field \"T\" text\n  field \"N\" number\n";
    for (int i = 0; i < 300; ++i) {
        const std::string cell = i % 7 == 3 ? std::string() : std::string(static_cast<std::size_t>(i * i % 2500), 'x');
        text += "record \"Uneven\" values " + std::to_string(i) + ", '" + cell + "', " + std::to_string(i * 1.5) + "\n";
    }
    return text;
}

class RowSetResultTest : public SQLFixture {
protected:
    void SetUp() override
    {
        SQLFixture::SetUp();
        std::u16string error;
        ASSERT_NE(host().addFileFromText(unevenRows(), u"Uneven", u"/data/Uneven.fmp12", error), 0u)
            << moxhost::hostUtf8(error);
        ASSERT_NE(host().addFileFromText("table \"Numbers\"\n  field \"Pos\" number\n  field \"N\" number\n"
                                         "record \"Numbers\" values 1, 9007199254740993\n"
                                         "record \"Numbers\" values 2, 2.5\n"
                                         "record \"Numbers\" values 3, -9223372036854775808\n"
                                         "record \"Numbers\" values 4, 9223372036854775808\n"
                                         "record \"Numbers\" values 5, 7\n"
                                         "record \"Numbers\" values 6, 12345678901234567890123456789012345678901234"
                                         "567890123456789012345678901234567890\n"
                                         "record \"Numbers\" values 7, -3\n",
                                         u"Numbers", u"/data/Numbers.fmp12", error),
                  0u)
            << moxhost::hostUtf8(error);
    }

    std::u16string text(short version, const char16_t* sql, const char16_t* file)
    {
        hostIs(version);
        ucstring result = U(u"old");
        EXPECT_EQ(utf8(sqlExecuteSQL(env, U(file), U(sql), noParameters, &result, ',', '\r', true, false)), "");
        return u16(result);
    }
};

const char16_t kUneven[] = u"SELECT \"Pos\", \"T\", \"N\" FROM \"Uneven\" ORDER BY \"Pos\"";

TEST_F(RowSetResultTest, ManyUnevenRowsComposeLikeTheHostsOwnText)
{
    const std::u16string own = text(54, kUneven, u"Uneven");
    ASSERT_GT(own.size(), 250u * 1000u);
    for (short version : {52, 53}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(text(version, kUneven, u"Uneven"), own);
    }
    // And with a wider first row than any after it.
    const char16_t* descending = u"SELECT \"T\", \"Pos\" FROM \"Uneven\" ORDER BY \"Pos\" DESC";
    EXPECT_EQ(text(53, descending, u"Uneven"), text(54, descending, u"Uneven"));
}

TEST_F(RowSetResultTest, CompositionLogsItsStepsInOrderWithTheBufferSize)
{
    LineCapture::instance().start();
    const std::u16string composed = text(53, kUneven, u"Uneven");
    // One separator behind every cell, the last one dropped, five more logged.
    const std::vector<std::string> wanted = {"Determining Buffer Size",
                                             "Done; buffer size: " + std::to_string(composed.size() + 6),
                                             "Extracting Result", "Done"};
    std::vector<std::string> seen;
    for (const std::string& line : LineCapture::instance().lines())
        for (const std::string& w : wanted)
            if (line.size() >= w.size() && line.compare(line.size() - w.size(), w.size(), w) == 0)
                seen.push_back(w);
    EXPECT_EQ(seen, wanted);
}

TEST_F(RowSetResultTest, NumbersArriveExactOneAfterAnotherIntoVariables)
{
    hostIs(56);
    MoxVariableArray rows;
    ASSERT_EQ(utf8(sqlExecuteSQL(env, U(u"Numbers"), U(u"SELECT \"N\" FROM \"Numbers\" ORDER BY \"Pos\""), noParameters,
                                 &rows, true, false)),
              "");
    const struct {
        MoxVariableType type;
        std::int64_t whole;  // integers only
        double value;        // floats only
    } wanted[] = {
        {MoxVariableTypeInteger, 9007199254740993, 0},
        {MoxVariableTypeFloat, 0, 2.5},
        {MoxVariableTypeInteger, INT64_MIN, 0},
        {MoxVariableTypeFloat, 0, 9223372036854775808.0},
        {MoxVariableTypeInteger, 7, 0},
        {MoxVariableTypeFloat, 0, 1.2345678901234568e79},
        {MoxVariableTypeInteger, -3, 0},
    };
    ASSERT_EQ(rows.size(), std::size(wanted));
    auto row = rows.begin();
    for (const auto& w : wanted) {
        SCOPED_TRACE(utf8(row->name()));
        ASSERT_EQ(row->arrayValue().size(), 1u);
        const MoxVariable& cell = *row->arrayValue().begin();
        EXPECT_EQ(cell.type(), w.type);
        if (w.type == MoxVariableTypeInteger)
            EXPECT_EQ(cell.integerValue(), w.whole);
        else  // near: the host keeps only so many digits of a huge number
            EXPECT_NEAR(cell.floatValue() / w.value, 1.0, 1e-12);
        ++row;
    }
}

TEST_F(RowSetResultTest, RowVariablesAreNamedTypedAndHoldTheirDates)
{
    hostIs(53);
    MoxVariableArray rows;
    ASSERT_EQ(
        utf8(sqlExecuteSQL(env, U(u"People"), U(u"SELECT \"Name\", \"Born\" FROM \"People\" ORDER BY \"Age\" DESC"),
                           noParameters, &rows, true, false)),
        "");
    ASSERT_EQ(rows.size(), 2u);
    const MoxVariable& first = *rows.begin();
    EXPECT_EQ(first.type(), MoxVariableTypeArray);
    EXPECT_EQ(utf8(first.nameUppercase()), "#0");
    // Found by name as any other variable is.
    MoxVariableArray::const_iterator found;
    ASSERT_TRUE(rows.variableWithName(U(u"#1"), &found));
    EXPECT_EQ(utf8(found->arrayValue().begin()->stringValue()), "Bob");
    const MoxVariable& born = *std::next(first.arrayValue().begin());
    ASSERT_EQ(born.type(), MoxVariableTypeDate);
    const MoxDateTimeComponents day = born.timestampValue().decodeDate();
    EXPECT_EQ(day.year, 1983);
    EXPECT_EQ(day.month, 5);
    EXPECT_EQ(day.day, 1);
}

TEST_F(RowSetResultTest, AHostFailureInsideARowLeavesOnlyWholeRows)
{
    hostIs(56);
    // Three cells a row: the eighth cell read is the second of the third row.
    for (int nth : {1, 5, 8}) {
        SCOPED_TRACE(nth);
        host().injectFailure("FM_DataVect_At", nth, 2);
        MoxVariableArray rows;
        bool threw = false;
        try {
            (void)sqlExecuteSQL(env, U(u"Uneven"), U(kUneven), noParameters, &rows, true, false);
        } catch (...) {
            threw = true;
        }
        host().clearFailures();
        EXPECT_TRUE(threw);
        EXPECT_EQ(rows.size(), static_cast<std::size_t>((nth - 1) / 3));
        for (const MoxVariable& row : rows)
            EXPECT_EQ(row.arrayValue().size(), 3u);
    }
}

}  // namespace
