// Hosted files: the system tables after DDL, results typed by field type,
// the plug-in's own statements, and errors as host error numbers with text.
#include "HostFile.h"
#include "HostText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace moxhost;

namespace {

// Keeps ASCII and puts '?' for each other unit, so the result is fit for messages and for
// comparing ASCII texts. Where a test expects letters such as é in an answer it compares the
// std::u16string itself, since different texts could both become 'Chlo?'.
std::string u8(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? char(c) : '?';
    return out;
}
// Widens each byte on its own, so a statement must be ASCII. Texts with other letters go through
// runUtf8 below or are written as u"" literals.
std::u16string u16(std::string_view s)
{
    return std::u16string(s.begin(), s.end());
}

// The type tells which member of a value counts, so it has to be set along with the date.
HostValue dateValue(int y, int m, int d)
{
    HostValue v;
    v.type = ValueType::Date;
    v.date = {y, m, d};
    return v;
}

// Every test starts from a new in-memory file with the table Contacts and no records, so the first
// insert gets rowid 1. Statements that must work go through run(), those that must not through
// refuse(). Both use EXPECT, so a test over a list of cases reports all that are wrong and not
// just the first.
class HostFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = HostFile::createInMemory(u"Sample", u"/solutions/Sample.mxsolution");
        ASSERT_TRUE(file);
        // The order counts: the fields get the IDs 1 to 8 as written, so Due is 4 and the next
        // field added is 9. Several tests compare the number of fields with 8, so a field added
        // here changes what they must expect.
        run("CREATE TABLE \"Contacts\" (\"Name\" varchar, \"City\" varchar, \"Age\" numeric, \"Due\" date, "
            "\"At\" time, \"Sent\" timestamp, \"Photo\" blob, \"Status\" varchar global)");
    }

    // Runs a statement that must succeed.
    HostRows run(std::string_view sql, const std::vector<HostValue>& params = {})
    {
        HostRows rows;
        std::u16string error;
        const int32_t rc = file->executeSQL(u16(sql), params, rows, error);
        EXPECT_EQ(rc, 0) << sql << "\n" << u8(error);
        return rows;
    }

    // Runs a statement that must fail; answers the error number and text.
    std::pair<int32_t, std::string> refuse(std::string_view sql, const std::vector<HostValue>& params = {})
    {
        // The rows start with one left over, so the check for emptiness proves that a failed call
        // clears them; with an empty start it would pass even if the call left its rows alone.
        HostRows rows{{HostValue::makeText(u"left over")}};
        std::u16string error;
        const int32_t rc = file->executeSQL(u16(sql), params, rows, error);
        EXPECT_NE(rc, 0) << sql;
        EXPECT_TRUE(rows.empty()) << "a failed statement leaves no rows";
        return {rc, u8(error)};
    }

    // Turns one column into plain strings for comparing. Numbers give their digits and everything
    // else its text, so a date or an empty value comes out as an empty string; cellText below is
    // the one that writes dates. The caller must pass a column that exists in each row.
    std::vector<std::string> column(const HostRows& rows, size_t c = 0)
    {
        std::vector<std::string> out;
        for (auto& r : rows)
            out.push_back(r[c].type == ValueType::Number ? r[c].number.digits : u8(r[c].text));
        return out;
    }

    std::unique_ptr<HostFile> file;
};

using Strings = std::vector<std::string>;

TEST_F(HostFileTest, SystemTablesFollowEveryDDL)
{
    run("CREATE TABLE \"Invoices\" (\"Total\" numeric, \"Notes\" varchar)");
    std::u16string error;
    // A table occurrence is a second name for the same base table: it has its own TableID but
    // shares fields and records with Contacts. The rest of this test reaches the table by either
    // name.
    ASSERT_EQ(file->addTableOccurrence(u"Billing Contacts", u"Contacts", error), 0) << u8(error);

    // the plug-in's table-list statements
    EXPECT_EQ(column(run("SELECT \"TableName\" FROM \"FileMaker_Tables\"")),
              (Strings{"Contacts", "Invoices", "Billing Contacts"}));
    // IDs are handed out one by one in the order of creation, from 1065089 for the fixture's
    // table, with tables and occurrences in one sequence.
    EXPECT_EQ(column(run("SELECT \"TableName\" + '=' +    cast(\"TableID\" AS varchar) FROM \"FileMaker_Tables\"")),
              (Strings{"Contacts=1065089", "Invoices=1065090", "Billing Contacts=1065091"}));
    EXPECT_EQ(column(run("SELECT \"TableName\" + '=' + \"BaseTableName\" FROM \"FileMaker_Tables\"")),
              (Strings{"Contacts=Contacts", "Invoices=Invoices", "Billing Contacts=Contacts"}));

    // The name is compared in capitals, so the statement finds the occurrence however its name is
    // written. It is kept in a variable because it runs twice, before and after the fields change.
    const char* fieldsOfBilling =
        "SELECT \"FieldName\", \"FieldType\", \"FieldClass\", \"FieldID\" FROM \"FileMaker_Fields\" "
        "WHERE upper(\"TableName\") = 'BILLING CONTACTS'";
    HostRows fields = run(fieldsOfBilling);
    // The occurrence lists all eight fields of its base table under its own name. Row 3 is Due,
    // the fourth field, with ID 4. Types come back by the host's names, so numeric is decimal and
    // blob is binary, and a global field has the word global in front.
    ASSERT_EQ(fields.size(), 8u);
    EXPECT_EQ(column(fields, 1),
              (Strings{"varchar", "varchar", "decimal", "date", "time", "timestamp", "binary", "global varchar"}));
    EXPECT_EQ(column(fields, 2)[0], "Normal");
    EXPECT_EQ(fields[3][3].type, ValueType::Number);
    EXPECT_EQ(fields[3][3].number.digits, "4");

    // Adding through the occurrence changes the base table. Note comes while City is still there
    // and so gets 8 + 1 = 9; dropping City afterwards leaves the other IDs as they are and only
    // opens a gap at 2.
    run("ALTER TABLE \"Billing Contacts\" ADD \"Note\" varchar global");
    run("CREATE INDEX ON \"Contacts\".\"City\"");
    run("ALTER TABLE \"Contacts\" DROP \"City\"");  // its index goes with it
    fields = run(fieldsOfBilling);
    EXPECT_EQ(column(fields), (Strings{"Name", "Age", "Due", "At", "Sent", "Photo", "Status", "Note"}));
    EXPECT_EQ(column(fields, 3).back(), "9") << "a new field gets a new ID, never a dropped one's";
    EXPECT_EQ(column(fields, 1).back(), "global varchar");

    ASSERT_EQ(file->setFieldClass(u"Contacts", u"Age", FieldClass::Calculated, error), 0);
    // One field, two rows: the table is listed under Contacts and under Billing Contacts, and the
    // class belongs to the field of the base table.
    EXPECT_EQ(column(run("SELECT \"FieldClass\" FROM \"FileMaker_Fields\" WHERE \"FieldName\" = 'Age'")),
              (Strings{"Calculated", "Calculated"}));

    // Dropping by the occurrence's name takes the base table with it, while Invoices is left
    // alone. The lookup at the end, in small letters, must not find Contacts any more.
    run("DROP TABLE \"Billing Contacts\"");
    EXPECT_EQ(column(run("SELECT \"TableName\" FROM \"FileMaker_Tables\"")), Strings{"Invoices"})
        << "dropping a table removes every occurrence of it";
    EXPECT_EQ(column(run("SELECT DISTINCT \"TableName\" FROM \"FileMaker_Fields\"")), Strings{"Invoices"});
    EXPECT_FALSE(file->findTableOccurrence(u"contacts"));
}

TEST_F(HostFileTest, ResultsAreTypedByTheFieldType)
{
    HostValue photo;
    photo.type = ValueType::Container;
    photo.container.name = "logo.png";
    // The last byte is zero, so the content has to be carried by its length; handled as a C string
    // it would lose that byte.
    photo.container.bytes = {0x89, 'P', 'N', 'G', 0};
    HostValue at;
    at.type = ValueType::Time;
    // 9 × 3600 + 5 × 60 + 7 = 32,707 seconds, with 250,000 microseconds on top: 09:05:07.250. The
    // timestamp literal below names the same time of day, so both columns are compared with this
    // one number.
    at.time.microseconds = (9 * 3600 + 5 * 60 + 7) * 1000000LL + 250000;
    // Five markers take the five values in order. Sent is written as a literal and uses up none,
    // so photo, the last value, goes to Photo.
    run("INSERT INTO \"Contacts\" (\"Name\", \"Age\", \"Due\", \"At\", \"Sent\", \"Photo\") VALUES (?, ?, ?, ?, "
        "TIMESTAMP '2024-03-07 09:05:07.250', ?)",
        {HostValue::makeText(u"Ann"), HostValue::makeNumber("123456789012345678"), dateValue(2024, 3, 7), at, photo});
    run("INSERT INTO \"Contacts\" (\"Name\", \"Age\") VALUES ('Bob', cast('3.25' as numeric))");

    HostRows rows = run(
        "SELECT \"Name\", \"Age\", \"Due\", \"At\", \"Sent\", \"Photo\", \"City\" FROM \"Contacts\" ORDER BY rowid");
    ASSERT_EQ(rows.size(), 2u);
    const HostRow& ann = rows[0];
    EXPECT_EQ(ann[0].type, ValueType::Text);
    EXPECT_EQ(ann[1].type, ValueType::Number);
    // A double is exact for all whole numbers only up to 2^53, about 9.007 × 10^15, so these 18
    // digits come back unchanged only if the number does not pass through a double.
    EXPECT_EQ(ann[1].number.digits, "123456789012345678") << "18-digit integers stay exact";
    ASSERT_EQ(ann[2].type, ValueType::Date);
    EXPECT_EQ(ann[2].date.year * 10000 + ann[2].date.month * 100 + ann[2].date.day, 20240307);
    ASSERT_EQ(ann[3].type, ValueType::Time);
    EXPECT_EQ(ann[3].time.microseconds, at.time.microseconds);
    ASSERT_EQ(ann[4].type, ValueType::Timestamp);
    EXPECT_EQ(ann[4].date.day, 7);
    EXPECT_EQ(ann[4].time.microseconds, at.time.microseconds);
    ASSERT_EQ(ann[5].type, ValueType::Container);
    EXPECT_EQ(ann[5].container.bytes, photo.container.bytes);
    EXPECT_EQ(ann[5].container.name, "logo.png") << "a container keeps its file name";
    // City and Bob's Due were both left out of the inserts. The text field reads as text, while
    // the date comes back as Empty; code that reads rows has to handle both forms of a missing
    // value.
    EXPECT_EQ(ann[6].type, ValueType::Text) << "an empty text field is empty text";
    EXPECT_EQ(rows[1][1].number.digits, "3.25");
    EXPECT_EQ(rows[1][2].type, ValueType::Empty) << "an empty date has no type";

    // past 64 bits a number loses digits, never its size
    HostRows big = run("SELECT ?, cast('12345678901234567890' AS numeric) FROM \"Contacts\" WHERE rowid = 1",
                       {HostValue::makeNumber("98765432109876543210")});
    // 20 digits of this size do not fit in 64 bits. A double keeps at least 15 significant digits,
    // so only these are compared, and the length is checked on its own to show that the size of
    // the number is kept.
    EXPECT_EQ(big[0][0].number.digits.substr(0, 15), "987654321098765");
    EXPECT_EQ(big[0][0].number.digits.size(), 20u);
    EXPECT_EQ(big[0][1].number.digits.size(), 20u);

    HostRows texts;
    std::u16string error;
    // The statement is a u"" literal because é lies beyond ASCII, which run() cannot carry. LEFT
    // and RIGHT count characters, not bytes: é is two bytes in UTF-8, yet RIGHT('Chloé', 2) is
    // 'oé'. A length past the end gives the whole text, and NULL stays empty.
    ASSERT_EQ(file->executeSQL(
                  u"SELECT LEFT('Chloé', 5), RIGHT('Chloé', 2), LEFT('ab', 9), RIGHT(NULL, 1), 'a' + CHR(13) + 'b' "
                  u"FROM \"Contacts\" WHERE rowid = 1",
                  {}, texts, error),
              0)
        << u8(error);
    EXPECT_EQ(texts[0][0].text, u"Chloé");
    EXPECT_EQ(texts[0][1].text, u"oé");
    EXPECT_EQ(u8(texts[0][2].text), "ab");
    EXPECT_EQ(texts[0][3].type, ValueType::Empty);
    EXPECT_EQ(u8(texts[0][4].text), "a\rb");

    // The count and the joined text are computed and have no field to take a type from, so the
    // type follows the value.
    HostRows expr = run("SELECT count(*), 'x' + \"Name\", rowid FROM \"Contacts\" WHERE \"Name\" = 'Ann'");
    EXPECT_EQ(expr[0][0].type, ValueType::Number);
    EXPECT_EQ(expr[0][1].type, ValueType::Text);
    EXPECT_EQ(u8(expr[0][1].text), "xAnn");
    EXPECT_EQ(expr[0][2].number.digits, "1") << "record IDs are rowids";
}

TEST_F(HostFileTest, DatesAndTimesCompareInOneCanonicalForm)
{
    // Ann's time ends in .250 and Bob's has no seconds. Bob's date is written with the month
    // first, 3/8/2024 being 8 March, and his '9:05' means 09:05:00. Both ways of writing must be
    // stored in one form, or equal dates written differently would not match below.
    run("INSERT INTO \"Contacts\" (\"Name\", \"Due\", \"At\") VALUES ('Ann', date '2024-03-07', time '09:05:07.250')");
    run("INSERT INTO \"Contacts\" (\"Name\", \"Due\", \"At\") VALUES ('Bob', cast('3/8/2024' as date), cast('9:05' as time))");
    // Ann's time is a quarter of a second past 09:05:07, so < TIME '09:05:07' finds Bob alone,
    // while .25 and .250 are the same time. A cast to date drops the time of day from '3/8/2024
    // 9:05 PM'.
    struct Case {
        const char* where;
        Strings names;
    } cases[] = {
        {"\"Due\" = DATE '2024-03-07'", {"Ann"}},
        {"\"Due\" = cast('2024-03-07' AS date)", {"Ann"}},
        {"\"Due\" = cast('3/7/2024' AS date)", {"Ann"}},
        {"\"Due\" = ?", {"Ann"}},
        {"\"Due\" > DATE '2024-03-07'", {"Bob"}},
        {"\"At\" = TIME '09:05:07.25'", {"Ann"}},
        {"\"At\" = cast('09:05:07.250' AS time)", {"Ann"}},
        {"\"At\" = TIME '09:05:00'", {"Bob"}},
        {"\"At\" < TIME '09:05:07'", {"Bob"}},
        {"\"At\" = cast('9:05:07.25 AM' AS time)", {"Ann"}},
        {"\"Due\" = cast('3/8/2024 9:05 PM' AS date)", {"Bob"}},
        {"\"At\" < TIME '36:00:00'", {"Ann", "Bob"}},  // a time may be a duration past a day
    };
    // The date is bound for all cases though only one has a ? marker. Values beyond the markers
    // are accepted; too few are refused with ParameterMissing, as the failure test shows.
    for (const auto& c : cases)
        EXPECT_EQ(
            column(run(std::string("SELECT \"Name\" FROM \"Contacts\" WHERE ") + c.where, {dateValue(2024, 3, 7)})),
            c.names)
            << c.where;
}

TEST_F(HostFileTest, TheFindStatementsOfThePlugInRun)
{
    // These are records 1 to 3. Two of the cities differ from each other only in case, and Ng has
    // the age 0, which must not be mistaken for an empty number.
    run("INSERT INTO \"Contacts\" (\"Name\", \"City\", \"Age\") VALUES ('O''Brien', 'Boston', 30), ('Oakes', 'boston', 40), "
        "('Ng', 'Bern', 0)");
    std::u16string error;
    ASSERT_EQ(file->addTableOccurrence(u"Billing Contacts", u"Contacts", error), 0);
    // Only the first column is compared. One case puts a return before and after the city and
    // looks for BERN between two returns, which finds it as a whole line of a field with several
    // lines and not as part of a longer word. ''+rowid turns the number into text. A comparison
    // with cast('' AS numeric) compares with no value at all and so matches nothing, not even Ng's
    // 0.
    struct Case {
        const char* sql;
        Strings names;
    } cases[] = {
        {"SELECT \"Name\", \"City\" FROM \"Contacts\" WHERE upper(\"City\") = 'BOSTON' and upper(\"Name\") LIKE 'O''BR%' and "
         "\"Age\" IN (cast('30' AS numeric), cast('40' AS numeric)) ORDER BY \"Name\" DESC",
         {"O'Brien"}},
        {"SELECT \"Name\" FROM \"Contacts\" WHERE \"City\" LIKE 'bos%'", {"Oakes"}},  // LIKE is case-sensitive
        {"SELECT \"Name\" FROM \"Contacts\" WHERE '\r' + upper(\"City\") + '\r' LIKE '%\rBERN\r%'", {"Ng"}},
        {"SELECT \"Name\" FROM \"Contacts\" WHERE \"Age\" = cast('' AS numeric)", {}},  // empty is not zero
        {"SELECT \"Name\" FROM \"Billing Contacts\" WHERE rowid = 2", {"Oakes"}},
        {"SELECT \"Billing Contacts\".\"Name\" FROM \"Billing Contacts\" WHERE \"Billing Contacts\".rowid = 3", {"Ng"}},
        {"SELECT ''+rowid FROM \"Contacts\" WHERE upper(\"City\") = 'BOSTON'", {"1", "2"}},
        {"SELECT rowid, \"Billing Contacts\".* FROM \"Billing Contacts\" WHERE rowid = 3", {"3"}},
    };
    for (const auto& c : cases) {
        HostRows rows = run(c.sql);
        EXPECT_EQ(column(rows), c.names) << c.sql;
    }
    // The write goes through the occurrence and is read back through the base table's own name, as
    // both show the same records.
    run("UPDATE \"Billing Contacts\" SET \"Age\" = cast('41' as numeric) WHERE rowid = 2");
    EXPECT_EQ(column(run("SELECT \"Age\" FROM \"Contacts\" WHERE rowid = 2")), Strings{"41"});
    run("INSERT INTO \"Contacts\" (\"Name\", \"Age\") VALUES ('Empty', cast('' as numeric))");
    EXPECT_EQ(run("SELECT \"Age\" FROM \"Contacts\" WHERE \"Name\" = 'Empty'")[0][0].type, ValueType::Empty)
        << "an empty number value is stored empty, not as 0";
}

TEST_F(HostFileTest, RecordIDsAreNeverGivenOutTwice)
{
    // IDs 1 to 4 are given, then 3 and 4 are deleted. The next two records get 5 and 6, and after
    // 6 is deleted through the occurrence the next one gets 7. Deleting the highest ID is the case
    // that matters: counting on from the highest one still there would give it out again.
    run("INSERT INTO \"Contacts\" (\"Name\") VALUES ('a'), ('b'), ('c'), ('d')");
    run("DELETE FROM \"Contacts\" WHERE rowid >= 3");
    run("INSERT INTO \"Contacts\" (\"Name\") VALUES ('e'), ('f')");
    std::u16string error;
    ASSERT_EQ(file->addTableOccurrence(u"Billing Contacts", u"Contacts", error), 0);
    run("DELETE FROM \"Billing Contacts\" WHERE rowid = 6");
    run("INSERT INTO \"Billing Contacts\" (\"Name\") VALUES ('g')");
    EXPECT_EQ(file->recordIDs(u"Contacts"), (std::vector<int64_t>{1, 2, 5, 7}));
    EXPECT_EQ(column(run("SELECT \"Name\" FROM \"Contacts\" ORDER BY rowid")), (Strings{"a", "b", "e", "g"}));
}

TEST_F(HostFileTest, AGlobalFieldHoldsOneValueForTheTable)
{
    run("INSERT INTO \"Contacts\" (\"Name\") VALUES ('a'), ('b')");
    // The update names one record, but a global value is kept once for the table, so all records
    // show it, the one inserted afterwards included. An INSERT that names the field sets the value
    // for the whole table as well: open becomes closed everywhere.
    run("UPDATE \"Contacts\" SET \"Status\" = 'open' WHERE rowid = 1");
    run("INSERT INTO \"Contacts\" (\"Name\") VALUES ('c')");
    EXPECT_EQ(column(run("SELECT \"Status\" FROM \"Contacts\" ORDER BY rowid")), (Strings{"open", "open", "open"}));
    run("INSERT INTO \"Contacts\" (\"Name\", \"Status\") VALUES ('d', 'closed')");
    EXPECT_EQ(column(run("SELECT DISTINCT \"Status\" FROM \"Contacts\"")), Strings{"closed"});

    // A global field added when records are already there must act like one made with the table:
    // the 7 set on record 2 is seen on all.
    run("ALTER TABLE \"Contacts\" ADD \"Flag\" numeric global");
    run("UPDATE \"Contacts\" SET \"Flag\" = 7 WHERE rowid = 2");
    EXPECT_EQ(column(run("SELECT DISTINCT \"Flag\" FROM \"Contacts\"")), Strings{"7"});
    run("ALTER TABLE \"Contacts\" DROP \"Status\"");
    EXPECT_FALSE(file->findField(u"Contacts", u"Status"));
    run("UPDATE \"Contacts\" SET \"Name\" = 'x' WHERE rowid = 1");  // the dropped field's triggers are gone
}

TEST_F(HostFileTest, OffsetAndFetchFirstPageTheRows)
{
    run("INSERT INTO \"Contacts\" (\"Name\") VALUES ('a'), ('b'), ('c'), ('d')");
    // Markers are filled in the order they stand in the text: b is left out, one row is skipped
    // and one is taken. From a, c, d that leaves c.
    EXPECT_EQ(column(run("SELECT \"Name\" FROM \"Contacts\" WHERE \"Name\" <> ? ORDER BY \"Name\" OFFSET ? ROWS "
                         "FETCH FIRST ? ROWS ONLY",
                         {HostValue::makeText(u"b"), HostValue::makeNumber("1"), HostValue::makeNumber("1")})),
              Strings{"c"});
}

TEST_F(HostFileTest, NamesWithQuotesAndBlanksRoundTrip)
{
    // Inside a quoted name a double quote is written twice, so the table is called Odd "Name". An
    // apostrophe needs doubling only in a text constant, as in the queries on the system tables
    // below, where names are data and a double quote stands single.
    run(R"(CREATE TABLE "Odd ""Name""" ("It's" varchar, "Sum Of" numeric))");
    std::u16string error;
    ASSERT_EQ(file->addTableOccurrence(u"O'Neil's \"View\"", u"Odd \"Name\"", error), 0) << u8(error);
    run(R"(INSERT INTO "O'Neil's ""View""" ("It's", "Sum Of") VALUES ('x', 2))");
    EXPECT_EQ(column(run(R"(SELECT "O'Neil's ""View"""."It's" + '!' FROM "O'Neil's ""View""")")), Strings{"x!"});
    // Contacts, the new table and its occurrence were made in this order, so the occurrence has
    // the third ID.
    EXPECT_EQ(column(run(R"(SELECT "TableID" FROM "FileMaker_Tables" WHERE upper("TableName") = 'O''NEIL''S "VIEW"')")),
              Strings{"1065091"});
    EXPECT_EQ(column(run(R"(SELECT "FieldName" FROM "FileMaker_Fields" WHERE upper("TableName") = 'ODD "NAME"')")),
              (Strings{"It's", "Sum Of"}));
}

TEST_F(HostFileTest, ALongOrChainRuns)
{
    run("INSERT INTO \"Contacts\" (\"Name\") VALUES ('a'), ('b')");
    // Starts with one condition and adds 4999. Chained ORs nest one inside the other when they are
    // parsed, so the engine has to cope with an expression some 5000 levels deep. Only records 1
    // and 2 exist, hence the 2.
    std::string sql = "SELECT count(*) FROM \"Contacts\" WHERE rowid = 1";
    for (int i = 2; i <= 5000; ++i)
        sql += " OR rowid = " + std::to_string(i);
    EXPECT_EQ(column(run(sql)), Strings{"2"});
}

TEST_F(HostFileTest, AnEndlessQueryStopsAtTheRowLimit)
{
    // A limit of 1000 still allows exactly 1000 rows: the first query counts x from the single
    // record's rowid, 1, up to 1000 and stops by itself. The second has no end condition and would
    // go on for ever; past the limit it is stopped and answers an error without rows, not the
    // first 1000.
    file->setMaxResultRows(1000);
    run("INSERT INTO \"Contacts\" (\"Name\") VALUES ('a')");
    EXPECT_EQ(
        run("WITH RECURSIVE c(x) AS (SELECT rowid FROM \"Contacts\" UNION ALL SELECT x + 1 FROM c WHERE x < 1000) "
            "SELECT x FROM c")
            .size(),
        1000u);
    auto [rc, text] =
        refuse("WITH RECURSIVE c(x) AS (SELECT rowid FROM \"Contacts\" UNION ALL SELECT x + 1 FROM c) SELECT x FROM c");
    EXPECT_EQ(rc, hosterror::SQLError);
    EXPECT_NE(text.find("more than 1000 rows"), std::string::npos) << text;
}

TEST_F(HostFileTest, FailuresAnswerAHostErrorAndTheEngineText)
{
    run("INSERT INTO \"Contacts\" (\"Name\") VALUES ('Ann')");
    // The error numbers tell problems with a name (exists, not valid, missing) and with the
    // parameters from the rest, which are SQLError. Only a part of the text is compared, so the
    // words around it may change. Names clash without regard to case: contacts and name are
    // refused because Contacts and Name exist.
    struct Case {
        const char* sql;
        int32_t error;
        const char* textPart;
    } cases[] = {
        {"SELEKT 1", hosterror::SQLError, "Unsupported statement: SELEKT"},
        {"SELECT * FROM \"Nowhere\"", hosterror::SQLError, "no such table: Nowhere"},
        {"SELECT \"nosuch\" FROM \"Contacts\"", hosterror::SQLError, "no such column: nosuch"},  // never a string
        {"SELECT * FROM \"Contacts\" WHERE \"Name\" = ?", hosterror::ParameterMissing, "1 ? markers but 0 values"},
        {"INSERT INTO \"FileMaker_Tables\" VALUES ('x', 1, 'x', 'x', 1)", hosterror::SQLError, "not authorized"},
        {"DELETE FROM \"FileMaker_Fields\"", hosterror::SQLError, "not authorized"},
        {"CREATE TABLE \"contacts\" (\"A\" varchar)", hosterror::NameExists, "already exists"},
        {"CREATE TABLE \"FileMaker_Tables\" (\"A\" varchar)", hosterror::NameNotValid, "cannot be used"},
        {"ALTER TABLE \"Nowhere\" ADD \"A\" varchar", hosterror::TableMissing, "Table \"Nowhere\" is missing"},
        {"ALTER TABLE \"Contacts\" ADD \"name\" varchar", hosterror::NameExists, "already exists"},
        {"ALTER TABLE \"Contacts\" DROP \"Nothing\"", hosterror::FieldMissing, "Field \"Nothing\" is missing"},
        {"DROP TABLE \"Nowhere\"", hosterror::TableMissing, "is missing"},
        {"SELECT cast('soon' AS date) FROM \"Contacts\"", hosterror::SQLError, "Cannot convert 'soon' to DATE"},
        {"SELECT cast('12 apples' AS numeric) FROM \"Contacts\"", hosterror::SQLError,
         "Cannot convert '12 apples' to NUMERIC"},
        {"SELECT cast('1e999' AS numeric) FROM \"Contacts\"", hosterror::SQLError, "Cannot convert '1e999' to NUMERIC"},
        {"SELECT cast('13:00 PM' AS time) FROM \"Contacts\"", hosterror::SQLError, "Cannot convert '13:00 PM' to TIME"},
        {"SELECT * FROM pragma_table_info('Contacts')", hosterror::SQLError, "not authorized"},
    };
    for (const auto& c : cases) {
        auto [rc, text] = refuse(c.sql);
        EXPECT_EQ(rc, c.error) << c.sql;
        EXPECT_NE(text.find(c.textPart), std::string::npos) << c.sql << "\n" << text;
    }
    EXPECT_EQ(column(run("SELECT \"Name\" FROM \"Contacts\"")), Strings{"Ann"}) << "refused statements change nothing";
    // Eight fields are still there, so neither the refused ADD nor the refused DROP left a trace.
    EXPECT_EQ(file->fieldsOfTableOccurrence(u"Contacts")->size(), 8u);
}

// The plug-in writes whole floats beyond 2^53 in the exponent form, so its
// numeric literals carry such texts.
TEST_F(HostFileTest, NumericCastReadsTheExponentForm)
{
    run("CREATE TABLE \"One\" (\"X\" numeric)");
    // A single record, so that a SELECT of a bare expression answers one row; the dialect refuses
    // SELECT without FROM.
    run("INSERT INTO \"One\" (\"X\") VALUES (1)");
    // The expected digits follow from moving the point: 1.2345678901234568 has 16 decimals, and
    // e+17 moves the point 17 places, which adds one zero and gives 123456789012345680.
    // 9007199254740994 is 2^53 + 2, just past the range in which a double holds whole numbers
    // without gaps.
    const struct {
        const char* literal;
        const char* digits;
    } cases[] = {
        {"1e+17", "100000000000000000"},
        {"-1e+17", "-100000000000000000"},
        {"1.2345678901234568e+17", "123456789012345680"},
        {"9.007199254740994e+15", "9007199254740994"},
        {"2.5e-3", "0.0025"},
    };
    for (const auto& c : cases) {
        const std::string cast = std::string("cast('") + c.literal + "' as numeric)";
        HostRows rows = run("SELECT " + cast + " FROM \"One\"");
        ASSERT_EQ(rows.size(), 1u) << cast;
        EXPECT_EQ(rows[0][0].type, ValueType::Number) << cast;
        EXPECT_EQ(rows[0][0].number.digits, c.digits) << cast;

        // As a stored value and as a criterion alike.
        run("INSERT INTO \"Contacts\" (\"Name\", \"Age\") VALUES ('" + std::string(c.literal) + "', " + cast + ")");
        // The record was stored from the exponent form and is looked for by the plain digits. It
        // is found only when both casts give the same value.
        EXPECT_EQ(column(run("SELECT \"Name\" FROM \"Contacts\" WHERE \"Age\" = cast('" + std::string(c.digits) +
                             "' AS numeric)")),
                  Strings{c.literal});
        // Clears the table, so the next round's search can find only the record of its own.
        run("DELETE FROM \"Contacts\"");
    }
}

TEST_F(HostFileTest, ModelQueriesAnswerOccurrencesLayoutsAndRecords)
{
    run("CREATE TABLE \"Invoices\" (\"Total\" numeric)");
    run("INSERT INTO \"Contacts\" (\"Name\") VALUES ('a'), ('b'), ('c')");
    run("DELETE FROM \"Contacts\" WHERE rowid = 2");
    std::u16string error;
    ASSERT_EQ(file->addTableOccurrence(u"Contact Invoices", u"Invoices", error), 0) << u8(error);
    // A layout belongs to one occurrence; a field of another one is written as occurrence, two
    // colons and field name, as in Contact Invoices::Total.
    ASSERT_EQ(file->addLayout(u"Contact Details", u"Contacts", {u"Name", u"Contact Invoices::Total"}, error), 0)
        << u8(error);
    EXPECT_EQ(file->addLayout(u"Broken", u"Contacts", {u"Nothing"}, error), hosterror::FieldMissing);
    // Layouts may share a name, as on the host; a lookup by name finds the first.
    EXPECT_EQ(file->addLayout(u"contact details", u"Contacts", {}, error), 0) << u8(error);
    // Two, not three: the refused layout Broken was not added.
    EXPECT_EQ(file->layouts().size(), 2u);
    EXPECT_EQ(file->addTableOccurrence(u"X", u"Nowhere", error), hosterror::TableMissing);

    auto layout = file->findLayout(u"CONTACT DETAILS");
    ASSERT_TRUE(layout);
    // Both layouts match this name when case is ignored; ID 1 shows that the one added first is
    // answered.
    EXPECT_EQ(layout->id, 1u);
    EXPECT_EQ(u8(layout->tableOccurrence), "Contacts");
    auto total = file->findLayoutField(u"Contact Details", u"Contact Invoices::Total");
    ASSERT_TRUE(total);
    EXPECT_EQ(total->type, FieldType::Number);
    EXPECT_EQ(file->findField(u"contacts", u"STATUS")->global, true);
    EXPECT_EQ(file->recordIDs(u"Contacts"), (std::vector<int64_t>{1, 3}));
    EXPECT_TRUE(file->recordExists(u"Contacts", 3));
    EXPECT_FALSE(file->recordExists(u"Contacts", 2));
    // An unknown table answers false here and not an error, so the caller cannot tell it from a
    // deleted record.
    EXPECT_FALSE(file->recordExists(u"Nowhere", 1));

    // Only the entry for this field goes; the layout itself and its field from the other
    // occurrence stay.
    run("ALTER TABLE \"Contacts\" DROP \"Name\"");
    EXPECT_EQ(file->findLayout(u"Contact Details")->fields, std::vector<std::u16string>{u"Contact Invoices::Total"})
        << "a dropped field leaves the layouts it was on";
}

TEST_F(HostFileTest, SeveralThreadsShareOneFile)
{
    constexpr int kThreads = 8, kRows = 50;
    // All threads count in this one atomic, and it is checked after the joins.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRows; ++i) {
                // Rows and error text belong to the thread; the file is what they share, together
                // with the failure count.
                HostRows rows;
                std::u16string error;
                if (file->executeSQL(u"INSERT INTO \"Contacts\" (\"Name\", \"Age\") VALUES (?, ?)",
                                     {HostValue::makeText(u"t"), HostValue::makeNumber(std::to_string(t))}, rows,
                                     error))
                    ++failures;
                // No table is made in this test, so the list has one row, Contacts, however many
                // inserts are under way.
                if (file->executeSQL(u"SELECT \"TableName\" FROM \"FileMaker_Tables\"", {}, rows, error) ||
                    rows.size() != 1)
                    ++failures;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
    // 8 × 50 = 400 inserts must all have arrived; a lost one would show here even if its call had
    // answered 0.
    EXPECT_EQ(column(run("SELECT count(*) FROM \"Contacts\"")), Strings{std::to_string(kThreads * kRows)});
}

// Statements with text beyond ASCII, written in UTF-8.
HostRows runUtf8(HostFile& file, std::string_view sql)
{
    // The statement is converted from UTF-8 as a whole, where u16() would make two units of a
    // letter like é. The error text is narrowed for the message, so other letters in it show as
    // '?'.
    HostRows rows;
    std::u16string error;
    EXPECT_EQ(file.executeSQL(model::utf8ToUtf16(sql), {}, rows, error), 0) << sql << "\n" << u8(error);
    return rows;
}

TEST_F(HostFileTest, UpperFoldsEveryAlphabetAndLikeKeepsTheCase)
{
    // The two cities differ only in the case of their first letter, so the LIKE at the end can
    // tell whether case counts: 'a%' finds ann and not Ann.
    runUtf8(*file, "INSERT INTO \"Contacts\" (\"Name\", \"City\") VALUES ('Crème brûlée', 'Ann'), ('Σοφία', 'ann')");
    // upper knows more than a to z, on both sides of the comparison
    EXPECT_EQ(column(runUtf8(*file, "SELECT \"City\" FROM \"Contacts\" WHERE upper(\"Name\") = upper('crème BRÛLÉE')")),
              Strings{"Ann"});
    EXPECT_EQ(column(runUtf8(*file, "SELECT \"City\" FROM \"Contacts\" WHERE upper(\"Name\") = 'CRÈME BRÛLÉE'")),
              Strings{"Ann"});
    // The accent stays on the capital, ί becoming Ί, so the expected text has to carry it too.
    EXPECT_EQ(column(runUtf8(*file, "SELECT \"City\" FROM \"Contacts\" WHERE upper(\"Name\") = 'ΣΟΦΊΑ'")),
              Strings{"ann"});
    // The usual capital of ß is SS, two letters. upper changes letters one for one, so ß stays and
    // the text keeps its length.
    HostRows kept = runUtf8(*file, "SELECT upper('straße') FROM \"Contacts\" WHERE \"City\" = 'Ann'");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0][0].text, u"STRAßE") << "letters without a one-letter capital stay";
    // LIKE compares with the case
    EXPECT_EQ(column(run("SELECT \"Name\" FROM \"Contacts\" WHERE \"City\" LIKE 'a%'")).size(), 1u);
}

TEST_F(HostFileTest, LowerFoldsEveryAlphabetAsUpperDoes)
{
    // Ǆ is a single character that looks like two. It has a single small form, ǆ, so it is folded
    // like other letters.
    runUtf8(*file, "INSERT INTO \"Contacts\" (\"Name\", \"City\") VALUES ('CRÈME BRÛLÉE', 'Ann'), ('ΣΟΦΊΑ', 'ann'), "
                   "('ДОМ Ǆ', 'x')");
    EXPECT_EQ(column(runUtf8(*file, "SELECT \"City\" FROM \"Contacts\" WHERE lower(\"Name\") = 'crème brûlée'")),
              Strings{"Ann"});
    EXPECT_EQ(column(runUtf8(*file, "SELECT \"City\" FROM \"Contacts\" WHERE lower(\"Name\") = lower('Σοφία')")),
              Strings{"ann"});
    // The full small form of İ is an i with a separate dot mark, two characters, so İ stays, while
    // ẞ has the one-character form ß and is folded.
    HostRows folded =
        runUtf8(*file, "SELECT lower(\"Name\"), lower('İSTANBUL ẞ') FROM \"Contacts\" WHERE \"City\" = 'x'");
    ASSERT_EQ(folded.size(), 1u);
    EXPECT_EQ(folded[0][0].text, u"дом ǆ");
    EXPECT_EQ(folded[0][1].text, u"İstanbul ß") << "a capital without a one-letter small form stays";
}

TEST_F(HostFileTest, DefinitionsRefuseFieldNamesWithTwoColons)
{
    // Two colons part occurrence and field in names such as Contact Invoices::Total, so a field
    // name that holds them could not be told from such a reference.
    EXPECT_EQ(refuse("CREATE TABLE \"Other\" (\"A::B\" varchar)").first, hosterror::NameNotValid);
    EXPECT_EQ(refuse("ALTER TABLE \"Contacts\" ADD \"Contacts::Name2\" varchar").first, hosterror::NameNotValid);
    // The refused CREATE TABLE must leave no table behind and the refused ALTER TABLE no ninth
    // field.
    EXPECT_FALSE(file->findTableOccurrence(u"Other"));
    EXPECT_EQ(file->fieldsOfTableOccurrence(u"Contacts")->size(), 8u);
    run("ALTER TABLE \"Contacts\" ADD \"A:B\" varchar");  // one colon is a plain name
}

TEST_F(HostFileTest, CalculatedSummaryFieldsAndTheRecordIDAreNoTargets)
{
    std::u16string error;
    // From here on a statement that names Age or City as a target is refused, while the INSERT
    // that gives only Name still goes through.
    ASSERT_EQ(file->setFieldClass(u"Contacts", u"Age", FieldClass::Calculated, error), 0);
    ASSERT_EQ(file->setFieldClass(u"Contacts", u"City", FieldClass::Summary, error), 0);
    run("INSERT INTO \"Contacts\" (\"Name\") VALUES ('Ann')");
    // One field that cannot be written refuses the whole statement: Name = 'x' stands beside city
    // in the same UPDATE and must not be stored. Case does not matter for the names, as city,
    // rowid and ROWID show. In a WHERE, rowid can still be used.
    const struct {
        const char* sql;
    } refused[] = {
        {"INSERT INTO \"Contacts\" (\"Name\", \"Age\") VALUES ('Bob', 3)"},
        {"INSERT INTO \"Contacts\" (\"City\") VALUES ('Bern')"},
        {"INSERT INTO \"Contacts\" (rowid, \"Name\") VALUES (7, 'Bob')"},
        {"UPDATE \"Contacts\" SET \"Age\" = 3"},
        {"UPDATE \"Contacts\" SET \"Name\" = 'x', \"city\" = 'Bern'"},
        {"UPDATE \"Contacts\" SET rowid = 9 WHERE rowid = 1"},
        {"UPDATE \"Contacts\" SET ROWID = 9"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(refuse(c.sql).first, hosterror::FieldCannotBeModified);
    }
    EXPECT_EQ(column(run("SELECT \"Name\" FROM \"Contacts\" WHERE rowid = 1")), Strings{"Ann"}) << "nothing changed";
    EXPECT_EQ(column(run("SELECT count(*) FROM \"Contacts\"")), Strings{"1"});
    // Name is still a normal field, so the table as a whole has not become read-only.
    run("UPDATE \"Contacts\" SET \"Name\" = 'Bea' WHERE rowid = 1");
    EXPECT_EQ(column(run("SELECT \"Name\" FROM \"Contacts\"")), Strings{"Bea"});
}

}  // namespace

namespace {

// One row of the conformance table: a statement run on the conformance
// fixture, and either the cells it answers (cells by ',', rows by '|') or a
// part of the error text it is refused with.
struct ConformanceCase {
    // Exactly one of the other two members has to be set. The test looks at cells first and, when
    // that is nullptr, passes errorPart on to a text search, which must not be given a null
    // pointer.
    const char* statement;
    const char* cells;      // nullptr when refused
    const char* errorPart;  // nullptr when it runs
};

// Dates, times and timestamps are written in their canonical form, such as 2024-03-07 and
// 09:05:00. Empty values and containers both give an empty string, so the table casts a container
// to VARCHAR to look at its name.
std::string cellText(const HostValue& v)
{
    switch (v.type) {
    case ValueType::Number: return v.number.digits;
    case ValueType::Text: return u8(v.text);
    case ValueType::Date: return model::canonicalDate(v.date);
    case ValueType::Time: return model::canonicalTime(v.time);
    case ValueType::Timestamp: return model::canonicalTimestamp({v.date, v.time});
    default: return "";
    }
}

std::string cellsText(const HostRows& rows)
{
    // Keeps no rows apart from one row with one empty cell, which gives an empty string. A
    // statement that answers no rows by its nature, like UPDATE or CREATE TABLE, gives this text
    // too.
    if (rows.empty())
        return "(no rows)";
    std::string out;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r)
            out += '|';
        // The comma goes before every cell but the first, so an empty cell still shows: MOD(7, 0)
        // as the last of four cells gives '1,-1,1.5,'. Commas inside a text are not marked, so
        // 'Thursday, March' in the table is one cell.
        for (size_t c = 0; c < rows[r].size(); ++c)
            out += (c ? "," : "") + cellText(rows[r][c]);
    }
    return out;
}

}  // namespace

// What the host's dialect answers, statement by statement, on one small
// solution: Contacts with three records, and "One" with one record, to
// compute expressions on.
TEST_F(HostFileTest, TheDialectConformanceTable)
{
    HostValue photo;
    photo.type = ValueType::Container;
    photo.container = {"pic.png", {1, 2, 3}};
    // Only Bob has a container, and the third record has no date, time or timestamp, so
    // comparisons on those fields pass over it. Its name holds double quotes, which need no
    // doubling in a text constant. The dates feed the arithmetic further down: from 1 January to
    // Ann's 7 March 2024 it is 31 + 29 + 6 = 66 days.
    run("INSERT INTO \"Contacts\" (\"Name\", \"City\", \"Age\", \"Due\", \"At\", \"Sent\", \"Photo\") VALUES "
        "('Ann', 'Boston', 30, DATE '2024-03-07', TIME '09:05:00', TIMESTAMP '2024-03-07 09:05:00', NULL), "
        "('Bob', 'bern', 41, DATE '2024-12-31', TIME '17:30:15', TIMESTAMP '2024-12-31 17:30:15', ?), "
        "('Cy \"Q\"', 'Oslo', 7, NULL, NULL, NULL, NULL)",
        {photo});
    // One has a ModCount of 1 from its creation, and the ALTER TABLE in the list raises it to 2.
    // Made, created in the list, ends at 4: its creation and three changes of a default, while the
    // refused change is not counted.
    run("CREATE TABLE \"One\" (\"X\" numeric)");
    // Cases compute with this 1: X / 4 is 0.25, and X + 7 is 8, which equals the third contact's
    // age plus 1. The condition X > 5 finds nothing, and > ALL over no values is true, so that
    // case counts all three contacts.
    run("INSERT INTO \"One\" (\"X\") VALUES (1)");
    run("CREATE TABLE \"Scores\" (\"P\" varchar, \"S\" numeric)");
    // b and c share the score 2, which the cases WITH TIES need: by falling score the first two
    // rows are a and b, and c comes along as b's equal. 26 percent of four rows is 1.04, rounded
    // up to 2, so by rising score d and b are taken and c again with them.
    run("INSERT INTO \"Scores\" (\"P\", \"S\") VALUES ('a', 3), ('b', 2), ('c', 2), ('d', 1)");
    // The cases run from top to bottom on one file and build on each other: Notes and Made are
    // created, filled and changed by rows of the list, and ROWMODID 2 for Bob counts the two
    // updates just before it. A new case that changes Contacts, One or Scores therefore belongs
    // after those that read the old values. One case compares Bob's 31 December 2024 with
    // CURRENT_DATE and needs a clock that is past that day.
    const ConformanceCase cases[] = {
        // names and literals
        {"SELECT \"Name\" FROM \"Contacts\" WHERE \"Age\" = 30", "Ann", nullptr},
        {"SELECT \"Name\" FROM \"Contacts\" WHERE \"Name\" = 'Cy \"Q\"'", "Cy \"Q\"", nullptr},
        {"SELECT 'it''s' FROM \"Contacts\" WHERE rowid = 1", "it's", nullptr},
        {"SELECT \"Name\" FROM \"Contacts\" WHERE rowid = 2", "Bob", nullptr},
        {"SELECT rowid FROM \"Contacts\" WHERE \"City\" IN ('Oslo', 'Boston') ORDER BY rowid", "1|3", nullptr},
        // typed literals and cast
        {"SELECT \"Name\" FROM \"Contacts\" WHERE \"Due\" = DATE '2024-12-31'", "Bob", nullptr},
        {"SELECT \"Name\" FROM \"Contacts\" WHERE \"At\" < TIME '10:00:00'", "Ann", nullptr},
        {"SELECT \"Name\" FROM \"Contacts\" WHERE \"Sent\" > TIMESTAMP '2024-06-01 00:00:00'", "Bob", nullptr},
        {"SELECT \"Due\", \"At\" FROM \"Contacts\" WHERE rowid = 1", "2024-03-07,09:05:00", nullptr},
        {"SELECT cast(\"Age\" AS varchar) + '!' FROM \"Contacts\" WHERE rowid = 3", "7!", nullptr},
        {"SELECT \"Name\" FROM \"Contacts\" WHERE \"Age\" = cast('41' AS numeric)", "Bob", nullptr},
        {"SELECT \"Name\" + '/' + \"City\" FROM \"Contacts\" WHERE rowid = 1", "Ann/Boston", nullptr},
        // case rules: = and LIKE keep the case, upper() folds it
        {"SELECT \"Name\" FROM \"Contacts\" WHERE \"City\" = 'Bern'", "(no rows)", nullptr},
        {"SELECT \"Name\" FROM \"Contacts\" WHERE upper(\"City\") = 'BERN'", "Bob", nullptr},
        {"SELECT \"Name\" FROM \"Contacts\" WHERE \"City\" LIKE 'b%'", "Bob", nullptr},
        // the host's paging at the top level: n rows, n percent of them (rounded up), with ties
        {"SELECT \"Name\" FROM \"Contacts\" ORDER BY \"Name\" OFFSET 1 ROWS FETCH FIRST 1 ROWS ONLY", "Bob", nullptr},
        {"SELECT \"Name\" FROM \"Contacts\" ORDER BY \"Name\" FETCH FIRST 50 PERCENT ROWS ONLY", "Ann|Bob", nullptr},
        {"SELECT \"Name\" FROM \"Contacts\" ORDER BY \"Name\" OFFSET 2 ROWS FETCH FIRST 10 PERCENT ROWS ONLY",
         "Cy \"Q\"", nullptr},
        {"SELECT \"P\" FROM \"Scores\" ORDER BY \"S\" DESC FETCH FIRST 2 ROWS WITH TIES", "a|b|c", nullptr},
        {"SELECT \"P\", \"S\" FROM \"Scores\" ORDER BY 2 FETCH FIRST 1 ROW WITH TIES", "d,1", nullptr},
        {"SELECT \"P\" FROM \"Scores\" ORDER BY \"S\" OFFSET 1 ROWS FETCH FIRST 1 ROWS WITH TIES", "b|c", nullptr},
        {"SELECT \"P\" FROM \"Scores\" ORDER BY \"S\" * 2 FETCH FIRST 26 PERCENT ROWS WITH TIES", "d|b|c", nullptr},
        {"SELECT \"P\" FROM \"Scores\" ORDER BY \"S\" FETCH FIRST 0 ROWS WITH TIES", "(no rows)", nullptr},
        {"SELECT \"P\" FROM \"Scores\" FETCH FIRST 1 ROWS WITH TIES", nullptr, "WITH TIES needs ORDER BY"},
        // the system tables
        {"SELECT \"TableName\", \"BaseTableName\" FROM \"FileMaker_Tables\"", "Contacts,Contacts|One,One|Scores,Scores",
         nullptr},
        {"SELECT \"FieldName\", \"FieldType\" FROM \"FileMaker_Fields\" WHERE \"TableName\" = 'Contacts' AND "
         "\"FieldName\" IN ('Age', 'Due')",
         "Age,decimal|Due,date", nullptr},
        {"SELECT \"BaseTableName\", \"BaseTableId\", \"Source\", \"ModCount\" FROM \"FileMaker_BaseTables\"",
         "Contacts,129,<Internal>,1|One,130,<Internal>,1|Scores,131,<Internal>,1", nullptr},
        {"SELECT \"BaseTableName\", \"FieldName\", \"FieldType\", \"FieldID\", \"FieldClass\", \"FieldReps\", "
         "\"ModCount\" FROM \"FileMaker_BaseTableFields\" WHERE \"BaseTableName\" = 'Scores'",
         "Scores,P,varchar,1,Normal,1,1|Scores,S,decimal,2,Normal,1,1", nullptr},
        {"DELETE FROM \"FileMaker_BaseTables\"", nullptr, "not authorized"},
        // the plug-in's own statement forms
        {"SELECT \"TableName\" + '=' +    cast(\"TableID\" AS varchar) FROM \"FileMaker_Tables\" WHERE "
         "upper(\"TableName\") = 'ONE'",
         "One=1065090", nullptr},
        {"SELECT \"Name\" FROM \"Contacts\" WHERE \"Due\" = date '2024-03-07' AND \"At\" = time '09:05:00.000' AND "
         "\"Sent\" = timestamp '2024-03-07 09:05:00.000' AND \"Age\" = cast('30' as numeric)",
         "Ann", nullptr},
        {"SELECT \"Name\" FROM \"Contacts\" WHERE \"Due\" = {d '2024-12-31'} AND \"Sent\" = {ts '2024-12-31 17:30:15.000'}",
         "Bob", nullptr},
        // numbers: / divides as decimals, the host's number functions
        {"SELECT 7/2, 6/3, 1 + 7 / 2 * 2, \"X\" / 4 FROM \"One\"", "3.5,2,8,0.25", nullptr},
        {"SELECT \"Name\" FROM \"Contacts\" WHERE \"Age\" / 2 = 3.5", "Cy \"Q\"", nullptr},
        {"SELECT ROUND(1234.567, -2), ROUND(1250, -2), ROUND(-1250, -2), ROUND(2.5), ROUND(-2.5), ROUND(1.2345, 2) "
         "FROM \"One\"",
         "1200,1300,-1300,3,-3,1.23", nullptr},
        {"SELECT MOD(7, 3), MOD(-7, 3), MOD(7.5, 2), MOD(7, 0) FROM \"One\"", "1,-1,1.5,", nullptr},
        {"SELECT INT(-7.9), INT(12345678901234567), CEIL(7.1), CEILING(-7.1), FLOOR(-7.1) FROM \"One\"",
         "-7,12345678901234567,8,-7,-8", nullptr},
        {"SELECT SQRT(16), SQRT(-1), EXP(0), LN(1), LOG(1000), LN(0) FROM \"One\"", "4,,1,0,3,", nullptr},
        {"SELECT SIGN(-4.2), SIGN(0), SIGN(3), ABS(-5), ABS(-2.5), NUMVAL('12.50'), NUMVAL(' 3 ') FROM \"One\"",
         "-1,0,1,5,2.5,12.5,3", nullptr},
        {"SELECT SIN(0), COS(0), TAN(0), ASIN(1) * 2 = PI(), ACOS(1), ATAN(1) * 4 = PI(), ATAN2(1, 1) * 4 = PI() "
         "FROM \"One\"",
         "0,1,0,1,0,1,1", nullptr},
        {"SELECT DEGREES(PI()), RADIANS(180) = PI(), ABS(NULL), ROUND(NULL, 1) FROM \"One\"", "180,1,,", nullptr},
        {"SELECT SQRT('four') FROM \"One\"", nullptr, "SQRT needs a number, not 'four'"},
        {"SELECT MOD(\"Name\", 2) FROM \"Contacts\"", nullptr, "MOD needs a number, not 'Ann'"},
        {"SELECT NUMVAL('12 apples') FROM \"One\"", nullptr, "Cannot convert '12 apples' to NUMERIC"},
        // powers bind tighter than * and /
        {"SELECT 2 ^ 3, 2 ** 3, 2 * 3 ^ 2, 2 ^ 3 ^ 2, 2 ^ -1, (1 + 1) ^ 2, \"X\" ** 2 + 1, 4 ^ 0.5 FROM \"One\"",
         "8,8,18,64,0.5,4,2,2", nullptr},
        // POSITION, STRVAL of a condition, a container as text
        {"SELECT POSITION('b' IN 'abc'), POSITION('x' IN 'abc'), POSITION('os' IN \"City\") FROM \"Contacts\" "
         "WHERE rowid = 1",
         "2,0,2", nullptr},
        {"SELECT STRVAL(1 = 1), STRVAL(\"Age\" > 40), STRVAL((\"Name\" LIKE 'A%')), STRVAL(\"Due\" IS NULL) "
         "FROM \"Contacts\" WHERE rowid = 1",
         "True,False,True,False", nullptr},
        {"SELECT CAST(\"Photo\" AS VARCHAR), CAST(\"Photo\" AS VARCHAR) IS NULL FROM \"Contacts\" ORDER BY rowid",
         ",1|pic.png,0|,1", nullptr},
        // today and now, also by the older names
        {"SELECT TODAY = CURRENT_DATE, DATE() = CURRENT_DATE, TIME() IS NOT NULL, YEAR(TODAY) > 2000, TODAY - 1 < TODAY "
         "FROM \"One\"",
         "1,1,1,1,1", nullptr},
        // refused: not part of the dialect
        {"SELECT * FROM \"Contacts\" WHERE \"Name\" = 'open", nullptr, "Text constant must end with a quotation mark"},
        {"SELECT 1; DELETE FROM \"Contacts\"", nullptr, "Only one statement"},
        {"PRAGMA case_sensitive_like = OFF", nullptr, "Unsupported statement: PRAGMA"},
        {"SELECT \"Name\" FROM \"Contacts\" LIMIT 1", nullptr, "LIMIT is not supported"},
        {"UPDATE \"Contacts\" SET \"Name\" = \"Name\" || 'x'", nullptr, "|| is not supported"},
        {"SELECT [Name] FROM \"Contacts\"", nullptr, "Names are quoted with double quotes"},
        {"SELECT `Name` FROM \"Contacts\"", nullptr, "Names are quoted with double quotes"},
        {"SELECT 1 FROM \"Contacts\" a RIGHT OUTER JOIN \"Contacts\" b ON 1 = 1", nullptr,
         "RIGHT OUTER JOIN is not supported"},
        {"SELECT 1 FROM \"Contacts\" a FULL JOIN \"Contacts\" b ON 1 = 1", nullptr, "FULL OUTER JOIN is not supported"},
        {"SELECT * FROM (SELECT \"Name\" FROM \"Contacts\" OFFSET 1 ROWS)", nullptr,
         "only at the end of the outer query"},
        {"UPDATE \"Contacts\" SET \"Name\" = 'x' WHERE Date = 1", nullptr, "Date is a reserved word"},
        // documented as unsupported
        {"SELECT \"Name\" FROM \"Contacts\" WHERE \"Due\" = DATE '2009-1-1'", nullptr,
         "Invalid DATE literal '2009-1-1'"},
        {"SELECT \"Name\" FROM \"Contacts\" WHERE \"Sent\" = TIMESTAMP '2024-03-07 9:05'", nullptr,
         "Invalid TIMESTAMP literal"},
        {"SELECT CAST(\"Age\" AS TEXT) FROM \"Contacts\"", nullptr, "CAST to TEXT is not supported"},
        {"SELECT _rowid_ FROM \"Contacts\"", nullptr, "A name beginning with _ must be in double quotes"},
        {"SELECT \"Name\" FROM \"Contacts\" ORDER BY \"Due\" NULLS FIRST", nullptr, "NULLS FIRST is not supported"},
        {"CREATE TABLE \"Dec\" (DEC numeric)", nullptr, "DEC is a reserved word"},
        // the host stores no empty texts: '' is NULL, so = '' and <> '' match nothing
        {"CREATE TABLE \"Notes\" (\"T\" varchar, \"Tags\" varchar[3])", "(no rows)", nullptr},
        {"INSERT INTO \"Notes\" (\"T\") VALUES ('a'), (''), (NULL)", "(no rows)", nullptr},
        {"SELECT rowid FROM \"Notes\" WHERE \"T\" = ''", "(no rows)", nullptr},
        {"SELECT rowid FROM \"Notes\" WHERE \"T\" <> ''", "(no rows)", nullptr},
        {"SELECT rowid FROM \"Notes\" WHERE \"T\" IS NULL ORDER BY rowid", "2|3", nullptr},
        {"UPDATE \"Notes\" SET \"T\" = '' WHERE rowid = 1", "(no rows)", nullptr},
        {"SELECT count(*) FROM \"Notes\" WHERE \"T\" IS NULL", "3", nullptr},
        {"SELECT rowid FROM \"Notes\" WHERE \"T\" IN ('', 'a')", "(no rows)", nullptr},
        // repetitions: "field"[n], FieldReps
        {"UPDATE \"Notes\" SET \"Tags\"[2] = 'red', \"Tags\"[1] = 'blue' WHERE rowid = 1", "(no rows)", nullptr},
        {"SELECT \"Tags\"[1], \"Tags\"[2], \"Tags\" + '/' + \"Tags\"[2] FROM \"Notes\" WHERE \"Tags\"[2] = 'red'",
         "blue,red,blue/red", nullptr},
        {"SELECT \"FieldName\", \"FieldReps\" FROM \"FileMaker_Fields\" WHERE \"TableName\" = 'Notes'", "T,1|Tags,3",
         nullptr},
        {"SELECT \"Tags\"[4] FROM \"Notes\"", nullptr, "Field \"Tags\" has no repetition 4"},
        {"TRUNCATE TABLE \"Notes\"", "(no rows)", nullptr},
        {"SELECT count(*) FROM \"Notes\"", "0", nullptr},
        // dates, times and timestamps are values: days and seconds add to them
        {"SELECT \"Due\" + 1, \"Due\" - 7, 30 + \"Due\" FROM \"Contacts\" WHERE rowid = 2",
         "2025-01-01,2024-12-24,2025-01-30", nullptr},
        {"SELECT \"Due\" - DATE '2024-01-01', \"Due\" - 1 - 1 FROM \"Contacts\" WHERE rowid = 1", "66,2024-03-05",
         nullptr},
        {"SELECT \"At\" + 3600, \"At\" - 60, \"Sent\" + 86400, \"Sent\" - \"Sent\", \"At\" - TIME '09:00:00' "
         "FROM \"Contacts\" WHERE rowid = 1",
         "10:05:00,09:04:00,2024-03-08 09:05:00,0,300", nullptr},
        {"SELECT \"Name\" FROM \"Contacts\" WHERE \"Due\" + 2 * 150 > DATE '2025-01-01'", "Bob", nullptr},
        {"SELECT DATE '2024-03-01' - 1, TIMESTAMP '2024-12-31 23:59:59' + 1, TIME '23:59:00' + 120, "
         "{d '2024-01-31'} + 1 FROM \"One\"",
         "2024-02-29,2025-01-01 00:00:00,00:01:00,2024-02-01", nullptr},
        {"SELECT (\"Due\" + 1) - \"Due\", cast('2024-01-02' AS date) - 1 FROM \"Contacts\" WHERE rowid = 1",
         "1,2024-01-01", nullptr},
        {"SELECT \"Due\" + \"Due\" FROM \"Contacts\" WHERE rowid = 1", nullptr, "Cannot add a date to a date"},
        // the host's date functions
        {"SELECT YEAR(\"Due\"), MONTH(\"Due\"), DAY(\"Due\"), HOUR(\"At\"), MINUTE(\"At\"), SECOND(\"Sent\"), "
         "DAYOFWEEK(\"Due\"), DAYNAME(\"Due\"), MONTHNAME(\"Due\") FROM \"Contacts\" WHERE rowid = 2",
         "2024,12,31,17,30,15,3,Tuesday,December", nullptr},
        {"SELECT DATEVAL('3/8/2024'), TIMEVAL('9:05 PM'), TIMESTAMPVAL('2024-03-08 10:00'), YEAR(TIMESTAMP '2023-05-06 07:08:09') "
         "FROM \"One\"",
         "2024-03-08,21:05:00,2024-03-08 10:00:00,2023", nullptr},
        {"SELECT \"Name\" FROM \"Contacts\" WHERE \"Due\" < CURRENT_DATE AND \"Due\" < CURDATE AND YEAR(CURTIMESTAMP) > 2000 "
         "AND HOUR(CURRENT_TIME) < 24 AND CURRENT_TIMESTAMP > \"Sent\" AND CURTIME IS NOT NULL ORDER BY rowid",
         "Ann|Bob", nullptr},
        {"SELECT YEAR(\"Name\") FROM \"Contacts\" WHERE rowid = 1", nullptr, "YEAR needs a date or time, not 'Ann'"},
        // STRVAL, SPACE, USER and the host's text operators: + joins, - moves trailing blanks to the end
        {"SELECT STRVAL(12.50) + '!', 'a' + SPACE(2) + 'b', USER, USERNAME + '@' FROM \"One\"",
         "12.5!,a  b,Admin,Admin@", nullptr},
        {"SELECT 'Sugar ' - 'Cane' + '.', \"Name\" - '!' FROM \"Contacts\" WHERE rowid = 1", "SugarCane .,Ann!",
         nullptr},
        {"SELECT DAYNAME(\"Due\") + ', ' + MONTHNAME(\"Due\") FROM \"Contacts\" WHERE rowid = 1", "Thursday, March",
         nullptr},
        // ROWMODID counts a record's changes; a global field belongs to no record
        {"UPDATE \"Contacts\" SET \"Age\" = 42 WHERE rowid = 2", "(no rows)", nullptr},
        {"UPDATE \"Contacts\" SET \"City\" = 'Bern' WHERE rowid = 2", "(no rows)", nullptr},
        {"UPDATE \"Contacts\" SET \"Status\" = 'open' WHERE rowid = 1", "(no rows)", nullptr},
        {"SELECT rowid, ROWMODID FROM \"Contacts\" ORDER BY rowid", "1,0|2,2|3,0", nullptr},
        {"SELECT c.\"Name\" FROM \"Contacts\" c WHERE c.ROWMODID = 2", "Bob", nullptr},
        // ModCount counts committed definition changes; BINARY VARYING is a container
        {"SELECT \"ModCount\" FROM \"FileMaker_Tables\" WHERE \"TableName\" = 'One'", "1", nullptr},
        {"ALTER TABLE \"One\" ADD \"Pic\" BINARY VARYING", "(no rows)", nullptr},
        {"SELECT \"ModCount\" FROM \"FileMaker_Tables\" WHERE \"TableName\" = 'One'", "2", nullptr},
        {"SELECT \"FieldType\" FROM \"FileMaker_Fields\" WHERE \"TableName\" = 'One' AND \"FieldName\" = 'Pic'",
         "binary", nullptr},
        {"SELECT \"FieldName\", \"ModCount\" FROM \"FileMaker_Fields\" WHERE \"TableName\" = 'One'", "X,2|Pic,2",
         nullptr},
        // defaults worked out for each new record, MAXREPETITIONS, and a default changed or dropped
        {"CREATE TABLE \"Made\" (\"N\" varchar, \"U\" varchar DEFAULT USER, \"D\" date DEFAULT CURRENT_DATE, "
         "\"T\" timestamp DEFAULT CURRENT_TIMESTAMP NOT NULL, \"K\" varchar DEFAULT 'k', \"R\" varchar MAXREPETITIONS 2)",
         "(no rows)", nullptr},
        {"INSERT INTO \"Made\" (\"N\", \"R\"[2]) VALUES ('a', 'two')", "(no rows)", nullptr},
        {"SELECT \"N\", \"U\", \"K\", \"D\" = CURRENT_DATE, \"T\" <= CURRENT_TIMESTAMP, \"R\"[2] FROM \"Made\"",
         "a,Admin,k,1,1,two", nullptr},
        {"SELECT \"FieldName\", \"FieldReps\" FROM \"FileMaker_Fields\" WHERE \"TableName\" = 'Made' AND "
         "\"FieldReps\" > 1",
         "R,2", nullptr},
        {"ALTER TABLE \"Made\" ALTER \"K\" SET DEFAULT 'new'", "(no rows)", nullptr},
        {"ALTER TABLE \"Made\" ALTER COLUMN \"U\" DROP DEFAULT", "(no rows)", nullptr},
        {"ALTER TABLE \"Made\" ALTER \"N\" SET DEFAULT CURRENT_USER", "(no rows)", nullptr},
        {"ALTER TABLE \"Made\" ALTER \"K\" SET DEFAULT \"N\"", nullptr, "not constant"},
        {"INSERT INTO \"Made\" (\"R\") VALUES ('one')", "(no rows)", nullptr},
        {"SELECT \"N\", \"U\", \"K\", \"R\" FROM \"Made\" ORDER BY rowid", "a,Admin,k,|Admin,,new,one", nullptr},
        {"SELECT \"ModCount\" FROM \"FileMaker_BaseTables\" WHERE \"BaseTableName\" = 'Made'", "4", nullptr},
        // FOR UPDATE [OF ...] is accepted; x op ANY/SOME/ALL (subquery)
        {"SELECT \"Name\" FROM \"Contacts\" WHERE rowid = 1 FOR UPDATE", "Ann", nullptr},
        {"SELECT \"Name\" FROM \"Contacts\" WHERE rowid = 1 FOR UPDATE OF \"Name\", \"City\"", "Ann", nullptr},
        {"SELECT \"Name\" FROM \"Contacts\" WHERE \"Age\" >= ALL (SELECT \"Age\" FROM \"Contacts\" WHERE \"Age\" > 0)",
         "Bob", nullptr},
        {"SELECT \"Name\" FROM \"Contacts\" WHERE \"Age\" < SOME (SELECT \"Age\" FROM \"Contacts\") ORDER BY rowid",
         "Ann|Cy \"Q\"", nullptr},
        {"SELECT \"Name\" FROM \"Contacts\" WHERE \"Age\" + 1 = ANY (SELECT \"X\" + 7 FROM \"One\")", "Cy \"Q\"",
         nullptr},
        {"SELECT count(*) FROM \"Contacts\" WHERE \"Age\" > ALL (SELECT \"X\" FROM \"One\" WHERE \"X\" > 5)", "3",
         nullptr},
        {"SELECT \"Name\" FROM \"Contacts\" WHERE \"Age\" > ANY (3)", nullptr, "ANY needs a subquery in parentheses"},
        // refused: SQLite's functions, reserved words as names, SELECT without FROM
        {"SELECT typeof(\"Name\") FROM \"Contacts\"", nullptr, "Function typeof is not supported"},
        {"SELECT ifnull(\"City\", 'x') FROM \"Contacts\"", nullptr, "Function ifnull is not supported"},
        {"SELECT \"Name\" AS Value FROM \"Contacts\"", nullptr, "Value is a reserved word"},
        {"SELECT Year FROM \"Contacts\"", nullptr, "Year is a reserved word"},
        {"SELECT 1", nullptr, "SELECT needs FROM"},
        // UNION of columns of one type, and refused for columns of different types
        {"SELECT \"Name\" FROM \"Contacts\" WHERE rowid = 1 UNION SELECT \"City\" FROM \"Contacts\" WHERE rowid = 1",
         "Ann|Boston", nullptr},
        {"SELECT \"Name\", rowid FROM \"Contacts\" WHERE rowid = 1 UNION ALL SELECT 'x', 7 FROM \"One\"", "Ann,1|x,7",
         nullptr},
        {"SELECT \"Name\" FROM \"Contacts\" UNION SELECT \"Age\" FROM \"Contacts\"", nullptr,
         "UNION needs columns of one type: column 1 is text and number"},
        {"SELECT rowid, \"Due\" d FROM \"Contacts\" UNION SELECT 1, \"Sent\" FROM \"Contacts\"", nullptr,
         "column 2 is date and timestamp"},
        {"SELECT \"Name\" FROM \"Contacts\" WHERE \"Name\" IN (SELECT 'Ann' FROM \"One\" UNION SELECT \"X\" FROM \"One\")",
         nullptr, "column 1 is text and number"},
        {"SELECT \"Name\" FROM \"Contacts\" WHERE \"Age\" IN (SELECT 30)", nullptr, "SELECT needs FROM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        if (c.cells) {
            // For UPDATE, CREATE TABLE and the like the expected text is (no rows), which a
            // refused statement would give too; it is the check inside run() that tells the two
            // apart.
            EXPECT_EQ(cellsText(run(c.statement)), c.cells);
        } else {
            auto [rc, text] = refuse(c.statement);
            // All refusals in this list answer SQLError. One with another number, such as
            // NameExists, has its place in the test of failures above, where the number is part of
            // each case.
            EXPECT_EQ(rc, hosterror::SQLError);
            EXPECT_NE(text.find(c.errorPart), std::string::npos) << text;
        }
    }
    // Only the names are compared, since cases in the list do change Age, City and Status. The
    // refused DELETE behind a semicolon and the refused updates of Name would show here.
    EXPECT_EQ(column(run("SELECT \"Name\" FROM \"Contacts\" ORDER BY rowid")), (Strings{"Ann", "Bob", "Cy \"Q\""}))
        << "refused statements change nothing";
}
