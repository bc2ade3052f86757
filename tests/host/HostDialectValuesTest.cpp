// What the host's dialect does to the data and to the values it answers:
// date arithmetic answers dates, empty texts are stored as NULL, ROWMODID
// follows a record, and a field's repetitions come and go with it.
#include "HostFile.h"

#include <gtest/gtest.h>

using namespace moxhost;

namespace {

// Widens byte by byte, which is right for ASCII only. A UTF-8 letter of two bytes would become two
// separate units, so the statements in this file keep to ASCII.
std::u16string u16(std::string_view s)
{
    return std::u16string(s.begin(), s.end());
}

// A fresh in-memory file is made for each test, with a table that holds a single record. That
// record has rowid 1, and the tests count on it: the next inserts get 2 and 3.
class HostDialectValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = HostFile::createInMemory(u"Sample");
        ASSERT_TRUE(file);
        run("CREATE TABLE \"Tasks\" (\"Title\" varchar, \"Due\" date, \"At\" time, \"Sent\" timestamp, \"Shared\" varchar global)");
        run("INSERT INTO \"Tasks\" (\"Title\", \"Due\", \"At\", \"Sent\") VALUES ('a', DATE '2024-02-28', TIME '23:30:00', "
            "TIMESTAMP '2024-02-28 23:30:00')");
    }

    // Uses EXPECT, not ASSERT, because an ASSERT can only leave a function that returns void.
    // After a refused statement the test goes on with whatever rows came back.
    HostRows run(std::string_view sql, const std::vector<HostValue>& params = {})
    {
        HostRows rows;
        std::u16string error;
        EXPECT_EQ(file->executeSQL(u16(sql), params, rows, error), 0) << sql << "\n"
                                                                      << std::string(error.begin(), error.end());
        return rows;
    }

    // An answer of another shape becomes a text that equals no expected number, so the caller's
    // comparison fails instead of reading a cell that is not there.
    std::string number(std::string_view sql)
    {
        HostRows rows = run(sql);
        if (rows.size() != 1 || rows[0].size() != 1 || rows[0][0].type != ValueType::Number)
            return "(not one number)";
        return rows[0][0].number.digits;
    }

    std::unique_ptr<HostFile> file;
};

TEST_F(HostDialectValues, DateArithmeticAnswersDatesTimesAndTimestamps)
{
    // Two days after 28 February 2024 comes 1 March, by way of the 29th. 23:30 plus 3600 seconds
    // is 00:30, or 1,800,000,000 microseconds; the timestamp carries the hour over into the 29th,
    // while the plain time has no day to carry into.
    HostRows rows =
        run("SELECT \"Due\" + 2, \"At\" + 3600, \"Sent\" + 3600, \"Due\" - DATE '2024-01-01', CURRENT_DATE, "
            "DATEVAL('2024-03-01'), CAST('9:00' AS TIME) FROM \"Tasks\"");
    ASSERT_EQ(rows.size(), 1u);
    const HostRow& r = rows[0];
    ASSERT_EQ(r[0].type, ValueType::Date);
    EXPECT_EQ(r[0].date.year * 10000 + r[0].date.month * 100 + r[0].date.day, 20240301) << "2024 is a leap year";
    ASSERT_EQ(r[1].type, ValueType::Time);
    EXPECT_EQ(r[1].time.microseconds, 30 * 60 * 1000000LL) << "a time of day wraps at midnight";
    ASSERT_EQ(r[2].type, ValueType::Timestamp);
    EXPECT_EQ(r[2].date.day, 29);
    EXPECT_EQ(r[2].time.microseconds, 30 * 60 * 1000000LL);
    ASSERT_EQ(r[3].type, ValueType::Number);
    // From 1 January it is 31 days to 1 February and 27 more to the 28th: 58, a plain number and
    // not a date.
    EXPECT_EQ(r[3].number.digits, "58");
    EXPECT_EQ(r[4].type, ValueType::Date);
    EXPECT_EQ(r[5].type, ValueType::Date);
    EXPECT_EQ(r[6].type, ValueType::Time);

    // stored, the moved date is a date again: it compares and orders as one
    run("UPDATE \"Tasks\" SET \"Due\" = \"Due\" + 2");
    EXPECT_EQ(number("SELECT count(*) FROM \"Tasks\" WHERE \"Due\" = DATE '2024-03-01'"), "1");
}

TEST_F(HostDialectValues, AnEmptyTextIsStoredAsNull)
{
    // The three statements use a bound value on insert, a literal, and a bound value on update,
    // and touch records 2, 3 and 1. The count below is 3 only if all three ways turn the empty
    // text into NULL.
    run("INSERT INTO \"Tasks\" (\"Title\") VALUES (?)", {HostValue::makeText(u"")});
    run("INSERT INTO \"Tasks\" (\"Title\") VALUES ('')");
    run("UPDATE \"Tasks\" SET \"Title\" = ? WHERE rowid = 1", {HostValue::makeText(u"")});
    EXPECT_EQ(number("SELECT count(*) FROM \"Tasks\" WHERE \"Title\" IS NULL"), "3");
    // No record holds an empty text any more, and = is not true for NULL, so none of the three
    // records matches.
    EXPECT_EQ(run("SELECT rowid FROM \"Tasks\" WHERE \"Title\" = ?", {HostValue::makeText(u"")}).size(), 0u);
    HostRows rows = run("SELECT \"Title\" FROM \"Tasks\" WHERE rowid = 2");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].type, ValueType::Text) << "an empty text field still reads as empty text";
}

TEST_F(HostDialectValues, RowModIDCountsEachRecordsChanges)
{
    run("INSERT INTO \"Tasks\" (\"Title\") VALUES ('b')");
    run("UPDATE \"Tasks\" SET \"Title\" = 'a2' WHERE rowid = 1");
    // Two fields set by one statement count as one change, so the record stands at 2 after both
    // updates and not at 3.
    run("UPDATE \"Tasks\" SET \"Title\" = 'a3', \"At\" = NULL WHERE rowid = 1");
    run("UPDATE \"Tasks\" SET \"Shared\" = 'x' WHERE rowid = 2");  // a global field: no record changed
    EXPECT_EQ(number("SELECT ROWMODID FROM \"Tasks\" WHERE rowid = 1"), "2");
    EXPECT_EQ(number("SELECT ROWMODID FROM \"Tasks\" WHERE rowid = 2"), "0");

    // a new record never takes over a deleted one's count, even when it
    // moves to a record ID above every one given before
    run("DELETE FROM \"Tasks\" WHERE rowid = 2");
    // IDs 1 and 2 have been given out, so this record gets 3 although the highest one still there
    // is 1.
    run("INSERT INTO \"Tasks\" (\"Title\") VALUES ('c')");
    EXPECT_EQ(number("SELECT rowid FROM \"Tasks\" WHERE \"Title\" = 'c'"), "3");
    EXPECT_EQ(number("SELECT ROWMODID FROM \"Tasks\" WHERE \"Title\" = 'c'"), "0");
    run("UPDATE \"Tasks\" SET \"Title\" = 'c2' WHERE rowid = 3");
    EXPECT_EQ(number("SELECT t.ROWMODID FROM \"Tasks\" t WHERE t.rowid = 3"), "1");

    // a field added later is a field of the record too
    run("ALTER TABLE \"Tasks\" ADD \"Note\" varchar");
    run("UPDATE \"Tasks\" SET \"Note\" = 'n' WHERE rowid = 3");
    EXPECT_EQ(number("SELECT ROWMODID FROM \"Tasks\" WHERE rowid = 3"), "2");
}

TEST_F(HostDialectValues, RepetitionsComeAndGoWithTheirField)
{
    run("ALTER TABLE \"Tasks\" ADD \"Steps\" varchar[3]");
    run("UPDATE \"Tasks\" SET \"Steps\"[3] = 'ship'");
    EXPECT_EQ(number("SELECT \"FieldReps\" FROM \"FileMaker_Fields\" WHERE \"FieldName\" = 'Steps'"), "3");
    // Without an index the name means the first repetition, which stays NULL when only the third
    // is set.
    EXPECT_EQ(number("SELECT count(*) FROM \"Tasks\" WHERE \"Steps\"[3] = 'ship' AND \"Steps\" IS NULL"), "1");
    EXPECT_EQ(number("SELECT ROWMODID FROM \"Tasks\""), "1") << "a repetition is the record's own";
    run("ALTER TABLE \"Tasks\" DROP \"Steps\"");
    run("ALTER TABLE \"Tasks\" ADD \"Steps\" varchar[2]");
    EXPECT_EQ(number("SELECT count(*) FROM \"Tasks\" WHERE \"Steps\"[2] IS NULL"), "1")
        << "the old repetitions went with the field";
}

}  // namespace
