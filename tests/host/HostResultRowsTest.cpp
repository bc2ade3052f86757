// Result rows handed over one by one as the engine reads them: the same cells
// as the kept rows, the row limit and failures as there, and the text forms
// of cells that every SQL text result is composed from.
#include "HostFile.h"
#include "HostText.h"

#include <gtest/gtest.h>

#include <new>

using namespace moxhost;

namespace {

// Widens byte by byte, one unit for each char, so the input has to be ASCII; a UTF-8 sequence
// would come out as several units.
std::u16string u16(std::string_view s)
{
    return std::u16string(s.begin(), s.end());
}

// A cell as type and canonical text, so that rows compare whole.
std::string cellText(const HostValue& v)
{
    // The type number comes first so that equal text of different types still compares unequal:
    // text 12 gives "1:12", number 12 gives "2:12". A cell of a type without a case below is its
    // number and colon alone, such as "0:".
    std::string text = std::to_string(static_cast<int>(v.type)) + ":";
    switch (v.type) {
    case ValueType::Text: text += model::utf16ToUtf8(v.text); break;
    case ValueType::Number: text += v.number.digits; break;
    case ValueType::Date: text += model::canonicalDate(v.date); break;
    case ValueType::Time: text += model::canonicalTime(v.time); break;
    case ValueType::Timestamp: text += model::canonicalTimestamp({v.date, v.time}); break;
    // A container is shown by name and byte count, so the three-byte photo reads "a.png/3".
    case ValueType::Container: text += v.container.name + "/" + std::to_string(v.container.bytes.size()); break;
    default: break;
    }
    return text;
}

// Each cell ends in a bar, even an empty one, so a missing or extra cell changes the line as well.
std::vector<std::string> rowTexts(const HostRows& rows)
{
    std::vector<std::string> out;
    for (const HostRow& row : rows) {
        std::string line;
        for (const HostValue& cell : row)
            line += cellText(cell) + "|";
        out.push_back(line);
    }
    return out;
}

// Every test gets its own fixture object and so its own file, and rows inserted by one test do not
// count in another. The three rows differ on purpose: the first fills all six columns, the second
// only Name and Amount, the third leaves Name out and has a negative amount and a year below 1000.
class HostResultRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = HostFile::createInMemory(u"Rows", u"/solutions/Rows.mxsolution");
        ASSERT_TRUE(file);
        run("CREATE TABLE \"T\" (\"Name\" varchar, \"Amount\" numeric, \"Due\" date, \"At\" time, \"Sent\" "
            "timestamp, \"Photo\" blob)");
        HostValue photo;
        photo.type = ValueType::Container;
        photo.container.name = "a.png";
        photo.container.bytes = {1, 2, 3};
        run("INSERT INTO \"T\" VALUES ('Ann', 5.25, DATE '2024-03-07', TIME '09:05:07.25', TIMESTAMP '2024-03-07 "
            "09:05:07', ?)",
            {photo});
        run("INSERT INTO \"T\" (\"Name\", \"Amount\") VALUES ('Bob', 12)");
        run("INSERT INTO \"T\" (\"Amount\", \"Due\") VALUES (-0.5, DATE '0044-03-15')");
    }

    HostRows run(std::string_view sql, const std::vector<HostValue>& params = {})
    {
        HostRows rows;
        std::u16string error;
        EXPECT_EQ(file->executeSQL(u16(sql), params, rows, error), 0) << sql;
        return rows;
    }

    // The same statement with its rows handed over; each row is copied here.
    int32_t handOver(std::string_view sql, HostRows& rows, std::u16string& error)
    {
        // The receiver only appends, so without this the rows of an earlier call would stay in
        // front of the new ones.
        rows.clear();
        return file->executeSQL(
            u16(sql), {}, [&rows](HostRow& row) { rows.push_back(row); }, error);
    }

    std::unique_ptr<HostFile> file;
};

}  // namespace

TEST_F(HostResultRows, HandedOverRowsAreTheKeptRows)
{
    // Besides plain columns these cover computed cells and a bare NULL, a count that gives one row
    // holding 0, and a query that gives no row at all.
    const char* const statements[] = {
        "SELECT * FROM \"T\" ORDER BY rowid",
        "SELECT \"Name\" + 'x', \"Amount\" * 2, rowid, CAST(\"Due\" AS VARCHAR), NULL FROM \"T\" ORDER BY rowid",
        "SELECT count(*) FROM \"T\" WHERE \"Name\" = 'nobody'",
        "SELECT \"Name\" FROM \"T\" WHERE 0 = 1",
    };
    for (const char* sql : statements) {
        HostRows handed;
        std::u16string error;
        ASSERT_EQ(handOver(sql, handed, error), 0) << sql;
        EXPECT_TRUE(error.empty());
        EXPECT_EQ(rowTexts(handed), rowTexts(run(sql))) << sql;
    }
    // The loop only shows that both ways agree with each other; the literal lines here pin what
    // the cells must be.
    HostRows all;
    std::u16string error;
    ASSERT_EQ(handOver("SELECT * FROM \"T\" ORDER BY rowid", all, error), 0);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(rowTexts(all)[0], "1:Ann|2:5.25|3:2024-03-07|4:09:05:07.25|5:2024-03-07 09:05:07|6:a.png/3|");
    EXPECT_EQ(rowTexts(all)[2], "1:|2:-0.5|3:0044-03-15|0:|0:|0:|") << "an empty text field is empty text";
}

TEST_F(HostResultRows, TheRowLimitAndFailuresAnswerAsForKeptRows)
{
    // The table has three rows, so a limit of 2 is passed when the third is read. By then two rows
    // are already with the receiver and cannot be taken back.
    file->setMaxResultRows(2);
    HostRows handed;
    std::u16string error;
    EXPECT_EQ(handOver("SELECT \"Name\" FROM \"T\" ORDER BY rowid", handed, error), hosterror::SQLError);
    EXPECT_EQ(handed.size(), 2u) << "the rows up to the limit were handed over";
    EXPECT_NE(model::utf16ToUtf8(error).find("more than 2 rows"), std::string::npos);

    // Starts with a row in it, so that finding it empty shows the call cleared it and did not
    // merely add nothing.
    HostRows kept{{HostValue::makeText(u"left over")}};
    std::u16string keptError;
    EXPECT_EQ(file->executeSQL(u"SELECT \"Name\" FROM \"T\"", {}, kept, keptError), hosterror::SQLError);
    EXPECT_TRUE(kept.empty()) << "kept rows stay empty on a failure";
    EXPECT_EQ(keptError, error);

    // With the limit out of the way, the failure below can only come from the unknown column. The
    // two rows still in handed are cleared by handOver, so an empty result means none was
    // delivered.
    file->setMaxResultRows(1000);
    EXPECT_EQ(handOver("SELECT \"Missing\" FROM \"T\"", handed, error), hosterror::SQLError);
    EXPECT_TRUE(handed.empty());
    EXPECT_FALSE(error.empty());
}

TEST_F(HostResultRows, AFailingReceiverEndsTheStatementAndTheFileGoesOn)
{
    std::u16string error;
    int seen = 0;
    // The exception thrown by the receiver does not leave executeSQL; it comes back as a return
    // code and an error text.
    const int32_t rc = file->executeSQL(
        u"SELECT \"Name\" FROM \"T\"", {},
        [&seen](HostRow&) {
            // Counts before it throws, so seen is 2 at the failure and would be 3 if the last row
            // were still delivered.
            if (++seen == 2)
                throw std::bad_alloc();
        },
        error);
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(error, u"Memory error");
    EXPECT_EQ(seen, 2) << "no row after the failure";
    // the statement is over and the authorizer closed: the file takes more
    run("INSERT INTO \"T\" (\"Name\") VALUES ('Cy')");
    // Three rows from SetUp and the one just added.
    EXPECT_EQ(run("SELECT count(*) FROM \"T\"")[0][0].number.digits, "4");
}

TEST(HostCanonicalText, NumbersAndDatesKeepTheirOneForm)
{
    // The results are plain decimals without an exponent, rounded to 15 significant digits: 0.1 +
    // 0.2 is stored as 0.30000000000000004 and gives 0.3, and 123456789012345.6 loses its
    // fraction. Negative zero drops its sign, and the last product overflows to infinity, which is
    // written as 0.
    const struct {
        double value;
        const char* text;
    } numbers[] = {
        {5.25, "5.25"},
        {-123.5, "-123.5"},
        {0.0, "0"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.3"},
        {12.0, "12"},
        {1e20, "100000000000000000000"},
        {1.5e-7, "0.00000015"},
        {0.0001, "0.0001"},
        {-1e-5, "-0.00001"},
        {123456789012345.6, "123456789012346"},
        {1e300 * 1e300, "0"},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(model::decimalFromDouble(n.value), n.text) << n.text;

    // Year, month and day are padded to four, two and two digits but never cut or checked: year
    // 12345 and month 123 stay whole. The minus of a negative year stands before the four digits.
    const struct {
        Date date;
        const char* text;
    } dates[] = {
        {{2024, 3, 7}, "2024-03-07"},  {{5, 1, 2}, "0005-01-02"},       {{12345, 11, 30}, "12345-11-30"},
        {{-44, 3, 15}, "-0044-03-15"}, {{2024, 123, 7}, "2024-123-07"},
    };
    for (const auto& d : dates)
        EXPECT_EQ(model::canonicalDate(d.date), d.text) << d.text;
}
