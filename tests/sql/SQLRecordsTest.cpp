// Records added, updated and removed on the test host: the statements sent,
// what they did to the data, the order of the checks and their texts.
#include "SQLRecords.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "PluginCallbacks.h"
#include "PluginConfig.h"
#include "PluginVariables.h"

#include "SQLFind.h"
#include "SQLQueue.h"
#include "SQLRecordsTestSupport.h"
#include "SQLSchema.h"

using namespace sqltest;

namespace {

// The names of the four starting rows in record ID order, so "Ann" is 1 and "Bob" is 4. Many tests
// compare against this list to show that a refused call changed nothing.
const std::vector<std::string> kNames{"Ann", "O'Brien", "Chloé", "Bob"};

class RecordsTest : public RecordsFixture {
protected:
    // Builds an array from text lines, for criteria as they come from parsing. The result of the
    // parse is dropped on purpose, since a line without a name is just the input one test wants.
    static MoxVariableArray parsed(std::u16string_view lines)
    {
        MoxVariableArray a;
        (void)a.parseVariables(U(lines), false, false, true);
        return a;
    }
};

TEST_F(RecordsTest, AddingWritesTheLiteralsByType)
{
    MoxVariable when;
    when.setName(U(u"Due"));
    MoxDateTime day;
    // Read as month/day, so this is 7 March. The time is given to show that it is left out: the
    // literal for the "Due" field is a plain date.
    day.setDateTimeString("3/7/2024 10:00:00");
    when.setDateValue(day);
    MoxVariable amount;
    amount.setName(U(u"Age"));
    amount.setFloatValue(1234567.89);
    // File and table name carry blanks around them, and the statement still names "Contacts": the
    // names are trimmed before use.
    EXPECT_EQ(utf8(sqlAddRecord(env, U(u" Crm "), U(u" Contacts "),
                                array({text(u"Name", u"O'Brien"), text(u"a\"b", u"back\\slash"), amount, when}), false,
                                false, nullptr)),
              "");
    const std::vector<std::u16string> sent = sqlReceived();
    ASSERT_FALSE(sent.empty());
    // Each kind of text has its own escape: a single quote is doubled in a value, a double quote
    // is doubled in a field name, and a backslash passes unchanged. Numbers go as quoted text
    // inside a cast, which keeps the digits as written.
    EXPECT_EQ(sent.back(), u"INSERT INTO \"Contacts\" (\"Name\", \"a\"\"b\", \"Age\", \"Due\") VALUES ('O''Brien', "
                           u"'back\\slash', cast('1234567.89' as numeric), date '2024-03-07')");
    // Reading the row back shows that the escaping was undone by the host, which the statement
    // text alone would not prove.
    EXPECT_EQ(names().back(), "O'Brien");
    EXPECT_EQ(column(u"Contacts", u"a\"b").back(), "back\\slash");
    EXPECT_EQ(column(u"Contacts", u"Age").back(), "1234567.89");
}

TEST_F(RecordsTest, TheWorkedStatements)
{
    EXPECT_EQ(utf8(sqlAddRecord(env, U(u"People"), U(u"People"),
                                array({text(u"Name", u"O'Brien"), integer(u"Age", 42)}), false, false, nullptr)),
              "");
    EXPECT_EQ(sqlReceived().back(),
              u"INSERT INTO \"People\" (\"Name\", \"Age\") VALUES ('O''Brien', cast('42' as numeric))");
    // No field First, no record 42: the statement is sent all the same.
    (void)sqlUpdateRecordByID(env, U(u""), U(u"Contacts"), 42, array({text(u"First", u"Ann"), integer(u"Age", 31)}),
                              false, true, true, false);
    EXPECT_EQ(sqlReceived().back(),
              u"UPDATE \"Contacts\" SET \"First\" = 'Ann', \"Age\" = cast('31' as numeric) WHERE rowid=42");
    // Clearing the record lets the next check compare the whole list of statements instead of just
    // its end.
    host().clearRecord();
    // Removing a record that is not there succeeds: the DELETE matches nothing, and the SELECT
    // after it confirms that no such row is left.
    EXPECT_EQ(utf8(sqlRemoveRecordByID(env, U(u""), U(u"Contacts"), 42, true, true, false)), "");
    EXPECT_EQ(sqlReceived(), (std::vector<std::u16string>{u"DELETE FROM \"Contacts\" WHERE rowid=42",
                                                          u"SELECT rowid FROM \"Contacts\" WHERE rowid=42"}));

    // Matches at rowids 3, 7 and 12.
    hostSQL(u"INSERT INTO \"Contacts\" (\"Name\") VALUES ('5'), ('6'), ('7'), ('8'), ('9'), ('10'), ('11'), ('12')");
    hostSQL(u"UPDATE \"Contacts\" SET \"Tags\" = 'match' WHERE rowid IN (3, 7, 12)");
    const MoxVariableArray match = array({text(u"Tags", u"match")});
    EXPECT_EQ(utf8(sqlUpdateRecordByFind(env, U(u""), U(u"Contacts"), match,
                                         array({text(u"City", u"Closed"), integer(u"Age", 5)}), true, false, false,
                                         true, nullptr)),
              "");
    // The matches share one statement, with the IDs joined by "or" in ascending order.
    EXPECT_EQ(sqlReceived().back(), u"UPDATE \"Contacts\" SET \"City\" = 'Closed', \"Age\" = cast('5' as numeric) "
                                    u"WHERE rowid=3 or rowid=7 or rowid=12");
    host().clearRecord();
    EXPECT_EQ(utf8(sqlRemoveRecordByFind(env, U(u""), U(u"Contacts"), match, true, false, false, false, true, nullptr)),
              "");
    // The full path of a removal by find: the table is looked up, the field types are read, the
    // find collects the IDs, the DELETE names them, and the same condition is then used to confirm
    // that they are gone.
    EXPECT_EQ(sqlReceived(), (std::vector<std::u16string>{
                                 u"SELECT \"TableName\" FROM \"FileMaker_Tables\"",
                                 u"SELECT \"FieldName\", \"FieldType\", \"FieldClass\" FROM \"FileMaker_Fields\" "
                                 u"WHERE upper(\"TableName\") = 'CONTACTS'",
                                 u"SELECT rowid FROM \"Contacts\" WHERE \"Tags\" = 'match'",
                                 u"DELETE FROM \"Contacts\" WHERE rowid=3 or rowid=7 or rowid=12",
                                 u"SELECT rowid FROM \"Contacts\" WHERE rowid=3 or rowid=7 or rowid=12"}));
    // Twelve rows less the three that matched.
    EXPECT_EQ(column(u"Contacts", u"Tags").size(), 9u);
}

TEST_F(RecordsTest, AddingChecksAndTheirTexts)
{
    struct Case {
        std::u16string table;
        MoxVariableArray fields;
        bool skipFieldChecks;
        const char* error;
    };
    // The messages repeat the table name with the blanks it was given, although the lookup trims
    // it: " Contacts " is found, and its name is still quoted untrimmed. In that case "B" and "C"
    // are both unknown, and the first one is reported.
    const Case cases[] = {
        {u"  ", array({text(u"Name", u"x")}), false, "You must specify the Name of the Table to Add the Record to."},
        {u" Nope ", array({text(u"Name", u"x")}), false, "A Table named \" Nope \" does not exist."},
        {u" Contacts ", array({text(u"Name", u"x"), text(u"B", u"x"), text(u"C", u"x")}), false,
         "A Field named \"B\" does not exist in \" Contacts \"."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8(sqlAddRecord(env, U(u""), U(c.table), c.fields, false, c.skipFieldChecks, nullptr)), c.error);
    // With the field check skipped, the unknown field gets as far as the host, whose error comes
    // back behind a prefix naming the operation.
    EXPECT_EQ(utf8(sqlAddRecord(env, U(u""), U(u"Contacts"), array({text(u"Nope", u"x")}), false, true, nullptr))
                  .rfind("Error Adding Record: Error Executing SQL; FileMaker Error: ", 0),
              0u);
    EXPECT_EQ(names(), kNames);
}

TEST_F(RecordsTest, AnAddBehindAPendingSchemaChangeWaitsItsTurn)
{
    // Adding a field is a schema change, so it is queued and the field does not exist yet when the
    // next call is made.
    EXPECT_EQ(utf8(sqlAddField(env, U(u""), U(u"Contacts"), U(u"Extra"), U(u"varchar"), false, false)), "");
    // The insert is not asked to wait, but it joins the queue because the field change is still
    // pending. The field check has to be skipped: "Extra" would be unknown until that change has
    // run.
    EXPECT_EQ(utf8(sqlAddRecord(env, U(u""), U(u"Contacts"), array({text(u"Name", u"Eve"), text(u"Extra", u"x")}),
                                false, true, nullptr)),
              "");
    EXPECT_EQ(queueCopy().size(), 2u);
    // The empty error texts above mean accepted, not done: the data is still unchanged here.
    EXPECT_EQ(names(), kNames);
    EXPECT_TRUE(sqlProcessQueue(env));  // the ALTER
    EXPECT_TRUE(sqlProcessQueue(env));  // the INSERT, into the new field
    EXPECT_EQ(column(u"Contacts", u"Extra").back(), "x");
    EXPECT_EQ(names().back(), "Eve");
}

TEST_F(RecordsTest, UpdatingOneRecordByID)
{
    EXPECT_EQ(
        utf8(sqlUpdateRecordByID(env, U(u""), U(u"Contacts"), 2, array({text(u"Name", u"Ann"), integer(u"Age", 31)}),
                                 false, false, false, false)),
        "");
    const std::vector<std::u16string> sent = sqlReceived();
    ASSERT_FALSE(sent.empty());
    // The table check, the record check, the type list, the update.
    ASSERT_EQ(sent.size(), 4u);
    // The record check comes before the type list, so an unknown ID is refused without reading the
    // fields.
    EXPECT_EQ(sent[1], u"SELECT rowid FROM \"Contacts\" WHERE rowid=2");
    EXPECT_EQ(sent.back(), u"UPDATE \"Contacts\" SET \"Name\" = 'Ann', \"Age\" = cast('31' as numeric) WHERE rowid=2");
    EXPECT_EQ(names(), (std::vector<std::string>{"Ann", "Ann", "Chloé", "Bob"}));
    // The second value alone is new, which shows that the condition limited the update to one row.
    EXPECT_EQ(column(u"Contacts", u"Age"), (std::vector<std::string>{"30", "31", "25", "50"}));
}

TEST_F(RecordsTest, UpdatingByIDChecksInOrder)
{
    struct Case {
        std::u16string table;
        uint32_t id;
        MoxVariableArray fields;
        bool skipTable, skipRecord, skipFields;
        const char* error;
    };
    // The cases follow the order of the checks: table name given, table exists, record exists,
    // fields exist. The flags switch off single checks, but the ID 0 is refused even with the
    // three of them set. The field message here quotes the trimmed table name, unlike the one from
    // sqlAddRecord.
    const Case cases[] = {
        {u" ", 1, array({text(u"Name", u"Z")}), false, false, false,
         "You must specify the Name of the Table to Update a Record in."},
        {u" Nope ", 1, array({text(u"Name", u"Z")}), false, false, false, "A Table named \" Nope \" does not exist."},
        // Without a record every record would take the values.
        {u"Contacts", 0, array({text(u"Name", u"Z")}), true, true, true, "A Record with the ID 0 does not exist."},
        {u"Contacts", 0, array({text(u"Name", u"Z")}), false, false, false, "A Record with the ID 0 does not exist."},
        {u"Contacts", 9, array({text(u"Name", u"Z")}), false, false, false, "A Record with the ID 9 does not exist."},
        {u" Contacts ", 1, array({text(u"Name", u"Z"), text(u"Nope", u"Z")}), false, false, false,
         "A Field named \"Nope\" does not exist in \"Contacts\"."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8(sqlUpdateRecordByID(env, U(u""), U(c.table), c.id, c.fields, c.skipTable, c.skipRecord,
                                           c.skipFields, false)),
                  c.error);
    // With the table check skipped, a missing table fails at the host.
    const std::string hostError = "Error Executing SQL; FileMaker Error: ";
    // Each call skips one more check, so the missing table is met by a later statement each time.
    // The prefix tells which one it was: the record check here, the UPDATE itself in the next
    // call.
    EXPECT_EQ(
        utf8(sqlUpdateRecordByID(env, U(u""), U(u"Nope"), 1, array({text(u"Name", u"Z")}), true, false, false, false))
            .rfind("Error checking if record exists: " + hostError, 0),
        0u);
    EXPECT_EQ(
        utf8(sqlUpdateRecordByID(env, U(u""), U(u"Nope"), 1, array({text(u"Name", u"Z")}), true, true, true, false))
            .rfind("Error Updating Record: " + hostError, 0),
        0u);
    // The removal follows the same pattern, with its own prefix once the DELETE is the first
    // statement to reach the host.
    EXPECT_EQ(utf8(sqlRemoveRecordByID(env, U(u""), U(u"Nope"), 1, true, false, false))
                  .rfind("Error checking if record exists: " + hostError, 0),
              0u);
    EXPECT_EQ(utf8(sqlRemoveRecordByID(env, U(u""), U(u"Nope"), 1, true, true, false))
                  .rfind("Error Removing Record: " + hostError, 0),
              0u);
    // With the field types handed in and the table check off, the find itself is the first thing
    // to fail. The list is passed by pointer, so it has to outlive the call.
    const ucstringlist types = contactTypes();
    EXPECT_EQ(utf8(sqlRemoveRecordByFind(env, U(u""), U(u"Nope"), array({text(u"Name", u"Z")}), true, true, false,
                                         false, false, &types))
                  .rfind("Error Finding Records: " + hostError, 0),
              0u);
    // None of the refused or failed calls above may have touched a row.
    EXPECT_EQ(names(), kNames);
}

TEST_F(RecordsTest, UpdatingByFind)
{
    // All matches in one statement; the values by their field's type.
    EXPECT_EQ(utf8(sqlUpdateRecordByFind(env, U(u""), U(u"Contacts"), array({text(u"City", u"boston")}),
                                         array({text(u"City", u"Closed"), integer(u"Age", 5)}), true, false, false,
                                         false, nullptr)),
              "");
    // The search text "boston" is in lower case and still matches the first two rows.
    EXPECT_EQ(sqlReceived().back(),
              u"UPDATE \"Contacts\" SET \"City\" = 'Closed', \"Age\" = cast('5' as numeric) WHERE rowid=1 or rowid=2");
    EXPECT_EQ(column(u"Contacts", u"City"), (std::vector<std::string>{"Closed", "Closed", "Paris", "Austin"}));
    // Only the first: the lowest record ID of those found.
    hostSQL(u"UPDATE \"Contacts\" SET \"City\" = 'Rome' WHERE rowid IN (4, 3)");
    // The flag after the new values is false, which limits the update to one record. Rows 3 and 4
    // both match, since case is ignored, and only row 3 gets the new name.
    EXPECT_EQ(utf8(sqlUpdateRecordByFind(env, U(u""), U(u"Contacts"), array({text(u"City", u"ROME")}),
                                         array({text(u"Name", u"First")}), false, false, false, false, nullptr)),
              "");
    EXPECT_EQ(names(), (std::vector<std::string>{"Ann", "O'Brien", "First", "Bob"}));
}

TEST_F(RecordsTest, AFindOfFiveThousandIsUpdatedInOneStatement)
{
    // Fifty statements of a hundred rows each make the 5000 matches with far fewer host calls than
    // single inserts would need.
    for (int i = 0; i < 50; ++i) {
        std::u16string sql = u"INSERT INTO \"Contacts\" (\"City\") VALUES ('Many')";
        // Starts at 1 because the first row is already in the statement; the loop adds the other
        // 99.
        for (int j = 1; j < 100; ++j)
            sql += u", ('Many')";
        hostSQL(sql);
    }
    host().clearRecord();
    EXPECT_EQ(utf8(sqlUpdateRecordByFind(env, U(u""), U(u"Contacts"), array({text(u"City", u"Many")}),
                                         array({text(u"Tags", u"done")}), true, false, false, true, nullptr)),
              "");
    // Statements are counted by how they begin, so the checks and the find sent before the update
    // do not matter.
    size_t updates = 0;
    for (const auto& s : sqlReceived())
        if (s.rfind(u"UPDATE", 0) == 0)
            ++updates;
    EXPECT_EQ(updates, 1u);
    const std::vector<std::string> tags = column(u"Contacts", u"Tags");
    // 5000 new rows plus the four starting ones. The loop below begins at index 4 to leave those
    // four out.
    ASSERT_EQ(tags.size(), 5004u);
    for (size_t i = 4; i < tags.size(); ++i)
        ASSERT_EQ(tags[i], "done") << i;
    // The first row did not match, so its tags, a list separated by a carriage return, must be as
    // before.
    EXPECT_EQ(tags[0], "red\rblue");
}

// Up to 16 matches are named term by term; more in one IN list. Either way
// exactly the matches change, and the removal confirms with the same terms.
TEST_F(RecordsTest, ManyMatchesGoInOneInList)
{
    // 16 is the last count written term by term and 17 the first that uses the list; 40 lies well
    // inside the second form.
    for (const int count : {16, 17, 40}) {
        SCOPED_TRACE(count);
        // A round ends by removing its own rows, so this matters only if an earlier round stopped
        // short. Leftover matches would spoil the expected condition.
        hostSQL(u"DELETE FROM \"Contacts\" WHERE \"City\" = 'Many'");
        std::u16string expected;
        for (int i = 0; i < count; ++i)
            hostSQL(u"INSERT INTO \"Contacts\" (\"City\", \"Name\") VALUES ('Many', 'm')");
        const std::vector<std::string> cities = column(u"Contacts", u"City");
        ASSERT_EQ(cities.size(), kNames.size() + static_cast<std::size_t>(count));
        // The IDs are read back and not worked out, so the test does not rely on how the host
        // numbers rows after a removal. The new rows are the last ones in the column.
        const std::vector<std::string> ids = column(u"Contacts", u"rowid");
        const std::vector<std::string> many(ids.end() - count, ids.end());
        for (std::size_t i = 0; i < many.size(); ++i) {
            // The IDs are plain digits, so widening them character by character is a correct
            // conversion to UTF-16.
            const std::u16string id(many[i].begin(), many[i].end());
            // Two IDs, 5 and 6, would become "rowid IN (5,6" in the long form, closed after the
            // loop, or "rowid=5 or rowid=6" in the short one.
            if (count > 16)
                expected += (i == 0 ? u"rowid IN (" : u",") + id;
            else
                expected += (i == 0 ? u"rowid=" : u" or rowid=") + id;
        }
        if (count > 16)
            expected += u")";

        host().clearRecord();
        EXPECT_EQ(utf8(sqlUpdateRecordByFind(env, U(u""), U(u"Contacts"), array({text(u"City", u"many")}),
                                             array({text(u"Name", u"Changed")}), true, false, false, false, nullptr)),
                  "");
        EXPECT_EQ(sqlReceived().back(), u"UPDATE \"Contacts\" SET \"Name\" = 'Changed' WHERE " + expected);
        // The starting names must stay in front untouched, which shows that the condition caught
        // nothing beyond the matches.
        std::vector<std::string> changed = kNames;
        changed.insert(changed.end(), static_cast<std::size_t>(count), "Changed");
        EXPECT_EQ(names(), changed);

        host().clearRecord();
        EXPECT_EQ(utf8(sqlRemoveRecordByFind(env, U(u""), U(u"Contacts"), array({text(u"City", u"many")}), true, false,
                                             false, false, false, nullptr)),
                  "");
        const std::vector<std::u16string> sent = sqlReceived();
        ASSERT_GE(sent.size(), 2u);
        // Just the last two statements are compared, as the lookups and the find come before them.
        // Delete and confirmation must use the same condition, or the confirmation would look at
        // other rows.
        EXPECT_EQ(std::vector<std::u16string>(sent.end() - 2, sent.end()),
                  (std::vector<std::u16string>{u"DELETE FROM \"Contacts\" WHERE " + expected,
                                               u"SELECT rowid FROM \"Contacts\" WHERE " + expected}));
        EXPECT_EQ(names(), kNames);
    }
}

TEST_F(RecordsTest, FindsWithoutATermChangeNothing)
{
    // Three ways to have no usable term: a value without a name, no entries, and an entry whose
    // name is empty. Taken as a search, such criteria would put no limit on the rows.
    const MoxVariableArray criteria[] = {parsed(u"Boston"), MoxVariableArray(), array({text(u"", u"x")})};
    for (const MoxVariableArray& c : criteria) {
        // Both settings are tried, so limiting the call to the first match does not get round the
        // check.
        for (bool all : {false, true}) {
            host().clearRecord();
            EXPECT_EQ(utf8(sqlUpdateRecordByFind(env, U(u""), U(u"Contacts"), c, array({text(u"Name", u"Z")}), all,
                                                 false, false, false, nullptr)),
                      "You must specify the Find Criteria.");
            EXPECT_EQ(
                utf8(sqlRemoveRecordByFind(env, U(u""), U(u"Contacts"), c, all, false, false, false, false, nullptr)),
                "You must specify the Find Criteria.");
            // The refusal comes before the table lookup: not one statement has been sent.
            EXPECT_TRUE(sqlReceived().empty());
        }
    }
    EXPECT_EQ(names(), kNames);
}

TEST_F(RecordsTest, FindOperationsChecksAndTheirTexts)
{
    // These criteria do match rows, so the errors below come from the argument being tested and
    // not from an empty find.
    const MoxVariableArray boston = array({text(u"City", u"Boston")});
    const MoxVariableArray fields = array({text(u"Name", u"Z")});
    EXPECT_EQ(utf8(sqlUpdateRecordByFind(env, U(u""), U(u" "), boston, fields, true, false, false, false, nullptr)),
              "You must specify the Name of the Table to Update a Record in.");
    EXPECT_EQ(utf8(sqlRemoveRecordByFind(env, U(u""), U(u" "), boston, true, false, false, false, false, nullptr)),
              "You must specify the Name of the Table to Remove a Record from.");
    EXPECT_EQ(
        utf8(sqlUpdateRecordByFind(env, U(u""), U(u" Nope "), boston, fields, true, false, false, false, nullptr)),
        "A Table named \" Nope \" does not exist.");
    // Unknown fields in the criteria are refused as well, not just those among the values to be
    // written.
    EXPECT_EQ(utf8(sqlRemoveRecordByFind(env, U(u""), U(u"Contacts"), array({text(u"Nope", u"1")}), true, false, false,
                                         false, false, nullptr)),
              "A Field named \"Nope\" does not exist in \"Contacts\".");
    // Finding nothing is reported as an error text and not as a silent success, with different
    // wording for update and removal.
    EXPECT_EQ(utf8(sqlUpdateRecordByFind(env, U(u""), U(u"Contacts"), array({text(u"City", u"Oslo")}), fields, true,
                                         false, false, false, nullptr)),
              "No Records Found to Update");
    EXPECT_EQ(utf8(sqlRemoveRecordByFind(env, U(u""), U(u"Contacts"), array({text(u"City", u"Oslo")}), false, false,
                                         false, false, false, nullptr)),
              "No Records Found to Remove");
    // The same unknown field gives two texts. When all matches are updated the table name is
    // quoted as given, with its blanks; when only the first is, it is trimmed, the wording
    // sqlUpdateRecordByID also uses.
    EXPECT_EQ(utf8(sqlUpdateRecordByFind(env, U(u""), U(u" Contacts "), boston, array({text(u"Nope", u"Z")}), true,
                                         false, false, false, nullptr)),
              "A Field named \"Nope\" does not exist in \" Contacts \".");
    EXPECT_EQ(utf8(sqlUpdateRecordByFind(env, U(u""), U(u" Contacts "), boston, array({text(u"Nope", u"Z")}), false,
                                         false, false, false, nullptr)),
              "A Field named \"Nope\" does not exist in \"Contacts\".");
    EXPECT_EQ(names(), kNames);
}

TEST_F(RecordsTest, RemovingOneRecordByID)
{
    EXPECT_EQ(utf8(sqlRemoveRecordByID(env, U(u""), U(u"Contacts"), 2, false, false, false)), "");
    const std::vector<std::u16string> sent = sqlReceived();
    ASSERT_GE(sent.size(), 3u);
    // The same SELECT is sent twice with opposite expectations: before the DELETE it must find the
    // record, afterwards it must not.
    EXPECT_EQ(std::vector<std::u16string>(sent.end() - 3, sent.end()),
              (std::vector<std::u16string>{u"SELECT rowid FROM \"Contacts\" WHERE rowid=2",
                                           u"DELETE FROM \"Contacts\" WHERE rowid=2",
                                           u"SELECT rowid FROM \"Contacts\" WHERE rowid=2"}));
    EXPECT_EQ(names(), (std::vector<std::string>{"Ann", "Chloé", "Bob"}));

    EXPECT_EQ(utf8(sqlRemoveRecordByID(env, U(u" "), U(u" "), 1, false, false, false)),
              "You must specify the Name of the Table to Remove a Record from.");
    EXPECT_EQ(utf8(sqlRemoveRecordByID(env, U(u""), U(u" Nope "), 1, false, false, false)),
              "A Table named \" Nope \" does not exist.");
    // An empty answer is no record, not record 0.
    EXPECT_EQ(utf8(sqlRemoveRecordByID(env, U(u""), U(u"Contacts"), 0, false, false, false)),
              "A Record with the ID 0 does not exist.");
    // Record 2 was removed at the start of this test, so its ID is now unknown.
    EXPECT_EQ(utf8(sqlRemoveRecordByID(env, U(u""), U(u"Contacts"), 2, false, false, false)),
              "A Record with the ID 2 does not exist.");
    // With both checks skipped the ID 0 goes through and matches no row, so the call succeeds
    // without effect. An update refuses 0 even then.
    EXPECT_EQ(utf8(sqlRemoveRecordByID(env, U(u""), U(u"Contacts"), 0, true, true, false)), "");
    EXPECT_EQ(names(), (std::vector<std::string>{"Ann", "Chloé", "Bob"}));
}

TEST_F(RecordsTest, AFailedConfirmationPassesTheHostFailureOn)
{
    // The DELETE is the first statement, the confirming SELECT the second.
    host().injectFailure("FM_ExprEnv_ExecuteFileSQLTextResult", 2, 2);
    // Both checks are skipped so that nothing is sent ahead of the DELETE; an extra statement
    // would shift the failure onto the wrong one.
    EXPECT_THROW((void)sqlRemoveRecordByID(env, U(u""), U(u"Contacts"), 4, true, true, false), std::exception);
    host().clearFailures();
    // The row is gone although the call threw. A caller must not read the exception as a sign that
    // nothing was removed.
    EXPECT_EQ(names(), (std::vector<std::string>{"Ann", "O'Brien", "Chloé"}));
}

TEST_F(RecordsTest, RemovingByFind)
{
    // The criterion is in capitals and matches regardless of case, as in the update by find.
    EXPECT_EQ(utf8(sqlRemoveRecordByFind(env, U(u""), U(u"Contacts"), array({text(u"City", u"BOSTON")}), true, false,
                                         false, false, false, nullptr)),
              "");
    const std::vector<std::u16string> sent = sqlReceived();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(std::vector<std::u16string>(sent.end() - 2, sent.end()),
              (std::vector<std::u16string>{u"DELETE FROM \"Contacts\" WHERE rowid=1 or rowid=2",
                                           u"SELECT rowid FROM \"Contacts\" WHERE rowid=1 or rowid=2"}));
    EXPECT_EQ(names(), (std::vector<std::string>{"Chloé", "Bob"}));
    // Only the first: the lowest ID found.
    EXPECT_EQ(utf8(sqlRemoveRecordByFind(env, U(u""), U(u"Contacts"), array({list(u"Name", {u"bob", u"chloé"})}), false,
                                         false, false, false, false, nullptr)),
              "");
    EXPECT_EQ(names(), (std::vector<std::string>{"Bob"}));
}

TEST_F(RecordsTest, ADropTableIsNoSchemaChange)
{
    // The prefix in the criterion's name asks for a text that contains the value instead of
    // equalling it. Each starting row of this table has an "o" in "X", so the table ends up empty.
    EXPECT_EQ(utf8(sqlRemoveRecordByFind(env, U(u""), U(u"Drop Table"), array({text(u"::CONTAINS::X", u"o")}), true,
                                         false, false, false, false, nullptr)),
              "");
    EXPECT_TRUE(column(u"Drop Table", u"X").empty());
    // The table's name puts the words of a schema statement into each statement sent here. They
    // are part of a quoted name, so the calls must run at once and not be queued.
    EXPECT_EQ(utf8(sqlAddRecord(env, U(u""), U(u"Drop Table"), array({text(u"X", u"three")}), false, false, nullptr)),
              "");
    EXPECT_EQ(utf8(sqlUpdateRecordByFind(env, U(u""), U(u"Drop Table"), array({text(u"X", u"three")}),
                                         array({text(u"X", u"four")}), true, false, false, false, nullptr)),
              "");
    EXPECT_EQ(column(u"Drop Table", u"X"), (std::vector<std::string>{"four"}));
    // The row added above has the ID 3 although the table had been emptied before: the host went
    // on counting.
    EXPECT_EQ(utf8(sqlRemoveRecordByID(env, U(u""), U(u"Drop Table"), 3, false, false, false)), "");
    EXPECT_TRUE(column(u"Drop Table", u"X").empty());
    // Had one of the statements been taken for a schema change, it would be waiting here.
    EXPECT_TRUE(queueCopy().empty());
}

TEST_F(RecordsTest, ConfigureSetsTheFieldWithoutHoldingTheLock)
{
    // While the host runs the UPDATE, another thread can take the lock.
    std::atomic<int> updates{0};
    std::atomic<bool> lockFree{false};
    LineCapture::instance().start([&](const std::string& line) {
        // The counter goes up for each matching line, but the lock is tried on the first alone.
        // That way the check after the call also shows that a single UPDATE was logged.
        if (line.find("UPDATE \"Contacts\"") == std::string::npos || updates++ != 0)
            return;
        // The lock is tried from another thread because the question is whether the running UPDATE
        // keeps others out.
        std::thread other([&] {
            // A wait of 0 makes this a single try, and an empty text means the lock was obtained.
            // It is given back only in that case.
            lockFree = lockPluginConfigLock(0).empty();
            if (lockFree)
                unlockPluginConfigLock();
        });
        other.join();
    });
    // The command is followed by table, field, value and record ID. The quotes in the value are
    // data: they end up in the field, as the last check shows.
    const auto params = texts({u"SETFIELD", u"Contacts", u"Name", u"'Zoe'", u"2"});
    fmx::DataAutoPtr result;
    EXPECT_EQ(ConfigureFunctionCallback(1002, env, **params, *result), 0);
    // The hook refers to local variables of this test, so it is stopped before they go out of
    // scope.
    LineCapture::instance().stopHook();
    pluginVariablesReset();  // the session entry the call frame made
    EXPECT_EQ(hosttext::textOf(result->GetAsText()), u"OK");
    EXPECT_EQ(updates.load(), 1);
    EXPECT_TRUE(lockFree.load());
    EXPECT_EQ(names(), (std::vector<std::string>{"Ann", "'Zoe'", "Chloé", "Bob"}));
}

TEST(RecordIDs, TheHostsAnswerIsAWholeDecimal)
{
    struct Case {
        std::u16string text;
        bool ok;
        uint32_t id;
    };
    // The limit is what fits in 32 bits: 4294967295 is accepted, and one more is refused instead
    // of wrapping round to 0. Signs, blanks and trailing letters are refused too, as is the notice
    // a queued statement returns in place of an ID.
    const Case cases[] = {
        {u"1", true, 1},
        {u"4294967295", true, 4294967295u},
        {u"4294967296", false, 0},
        {u"0", false, 0},
        {u"", false, 0},
        {u"12x", false, 0},
        {u" 12", false, 0},
        {u"-1", false, 0},
        {u"+1", false, 0},
        {u"99999999999", false, 0},
        {u"SQL Queued.", false, 0},
    };
    for (const Case& c : cases) {
        // Reset for each case, so a value from the case before cannot be mistaken for this one's.
        uint32_t id = 0;
        EXPECT_EQ(sqlRecordIDFromText(U(c.text), &id), c.ok) << utf8(U(c.text));
        EXPECT_EQ(id, c.id) << utf8(U(c.text));
    }
    EXPECT_FALSE(sqlRecordIDIsValid(0));
    EXPECT_TRUE(sqlRecordIDIsValid(1));
    // This range is narrower than what the text reader accepts: it ends at 2^31 - 1, so 4294967295
    // can be read as an ID and still not be a valid one.
    EXPECT_TRUE(sqlRecordIDIsValid(2147483647));
    EXPECT_FALSE(sqlRecordIDIsValid(2147483648LL));
    EXPECT_FALSE(sqlRecordIDIsValid(-1));
}

}  // namespace
