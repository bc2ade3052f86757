// The record functions of the built plug-in, called from calculations in the
// test host: their failure texts in the order of their checks, and what each
// call did to the data: the record changed, added or removed, and every other
// record as it was.
#include "HostTestSupport.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A third file beside People and Other: a field whose name no variable may
// bear, a field of each type, and two records that one find matches.
const char* kStore = R"(
table "Items"
  field "Label" text
  field "a;b" text
  field "Price" number
  field "Day" date
  field "At" time
  field "Stamp" timestamp
  field "Pic" container
record "Items" values 'one', 'x', 1, NULL, NULL, NULL, x'0A0B'
record "Items" values 'two', 'y', 2, NULL, NULL, NULL, NULL
record "Items" values 'two', 'z', 3, NULL, NULL, NULL, NULL
table "Odd"
  field "rowid" text
  field "Label" text
  field "Pic" container
record "Odd" values 'abc', 'one', NULL
record "Odd" values '0', 'two', NULL
record "Odd" values '', 'three', NULL
)";

using Rows = std::map<std::u16string, std::u16string>;  // rowid -> its cells

class RecordFunctions : public hosttest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        std::u16string error;
        ASSERT_NE(host().addFileFromText(kStore, u"Store", u"/data/Store.fmp12", error), 0u)
            << moxhost::hostUtf8(error);
        std::error_code ec;
        fs::remove_all(fs::path(MOX_TEST_PREFS_DIR), ec);
        std::string loadError;
        ASSERT_TRUE(host().loadPlugin(MOX_PLUGIN, loadError)) << loadError;
        ASSERT_EQ(host().sendInit(), 56);
    }

    // Every record of a table, each cell in its display text and containers
    // as their bytes in hex.
    Rows rowsOf(const std::u16string& table, const std::u16string& file = u"")
    {
        moxhost::HostRows rows;
        const moxhost::HostAnswer a =
            host().executeSQL(session, u"SELECT rowid, * FROM \"" + table + u"\"", file, rows);
        EXPECT_EQ(a.error, 0) << moxhost::hostUtf8(a.errorText);
        Rows out;
        for (const moxhost::HostRow& row : rows) {
            std::u16string cells;
            for (size_t i = 1; i < row.size(); ++i)
                cells += u"|" + cellText(row[i]);
            out[moxhost::hostValueDisplayText(row[0])] = cells;
        }
        return out;
    }
    static std::u16string cellText(const moxhost::HostValue& v)
    {
        if (v.type != moxhost::ValueType::Container)
            return moxhost::hostValueDisplayText(v);
        static const char digits[] = "0123456789ABCDEF";
        std::u16string hex = u"x";
        for (uint8_t b : v.container.bytes) {
            hex += char16_t(digits[b >> 4]);
            hex += char16_t(digits[b & 15]);
        }
        return hex;
    }
    Rows people() { return rowsOf(u"People"); }
    Rows items() { return rowsOf(u"Items", u"Store"); }

    // The record `id` of `before` with cell `column` (1-based, after rowid) set to `value`.
    static Rows with(Rows before, const std::u16string& id, size_t column, const std::u16string& value)
    {
        std::u16string& cells = before.at(id);
        size_t start = 0;
        for (size_t i = 0; i < column; ++i)
            start = cells.find(u'|', start) + 1;
        const size_t end = cells.find(u'|', start);
        cells.replace(start, end == std::u16string::npos ? std::u16string::npos : end - start, value);
        return before;
    }
    static std::u16string cell(const Rows& rows, const std::u16string& id, size_t column)
    {
        const std::u16string& cells = rows.at(id);
        size_t start = 0;
        for (size_t i = 0; i < column; ++i)
            start = cells.find(u'|', start) + 1;
        return cells.substr(start, cells.find(u'|', start) - start);
    }
    static Rows without(Rows before, const std::u16string& id)
    {
        before.erase(id);
        return before;
    }

    // The SQL texts the plug-in sent since the record was cleared.
    std::vector<std::u16string> sentSQL()
    {
        std::vector<std::u16string> out;
        for (const moxhost::RecordEntry& e : host().record())
            if (e.kind == moxhost::RecordEntry::Kind::SQL)
                out.push_back(e.text);
        return out;
    }
    bool sent(const std::u16string& piece)
    {
        for (const std::u16string& sql : sentSQL())
            if (sql.find(piece) != std::u16string::npos)
                return true;
        return false;
    }

    struct Case {
        std::u16string calc;
        std::u16string answer;
    };
};

const std::u16string kTOText = u"You must specify the name of the table occurrence ";
// The FMRecID texts of the four functions that take one.
const std::u16string kUpdateIDText =
    u"ERROR: UpdateRecordByID: You must specify the FileMaker Internal Record ID of the record to update ('FMRecID' parameter).";
const std::u16string kRemoveIDText =
    u"ERROR: RemoveRecordByID: You must specify the FileMaker Internal Record ID of the record to remove ('FMRecID' parameter).";
const std::u16string kGetIDText =
    u"ERROR: GetFieldValueByID: You must specify the FileMaker Internal Record ID of the record that contains the field to get ('FMRecID' parameter).";
const std::u16string kSetIDText =
    u"ERROR: SetFieldValueByID: You must specify the FileMaker Internal Record ID of the record that contains the field to update ('FMRecID' parameter).";

// Each function's texts, the earlier check winning where two fail; none of
// these calls changes anything.
TEST_F(RecordFunctions, FailureTextsComeInTheOrderOfTheChecksAndChangeNothing)
{
    const Rows peopleBefore = people(), itemsBefore = items();
    const std::vector<Case> cases = {
        // AddRecord: TOName, FieldValues present, parsed, named, then the SQL layer.
        {u"MoxSorvane_AddRecord(\"Store.\"; \"\")",
         u"ERROR: AddRecord: " + kTOText + u"to receive the new record ('TOName' parameter)."},
        {u"MoxSorvane_AddRecord(\"People\")",
         u"ERROR: AddRecord: You must specify the field values for the new record ('FieldValues' parameter)."},
        {u"MoxSorvane_AddRecord(\"People\"; \"Name=a\" & ¶ & \"NAME=b\")",
         u"ERROR: AddRecord: There was an error parsing the FieldValues parameter: "},
        {u"MoxSorvane_AddRecord(\"People\"; \"Boston\")",
         u"ERROR: AddRecord: You must specify the field values for the new record ('FieldValues' parameter)."},
        {u"MoxSorvane_AddRecord(\"Nobody\"; \"Name=a\")",
         u"ERROR: AddRecord: A Table named \"Nobody\" does not exist."},
        {u"MoxSorvane_AddRecord(\"People\"; \"Nope=a\")",
         u"ERROR: AddRecord: A Field named \"Nope\" does not exist in \"People\"."},
        {u"MoxSorvane_AddRecord(\"   \"; \"Name=a\")",
         u"ERROR: AddRecord: You must specify the Name of the Table to Add the Record to."},
        // UpdateRecordByID: TOName, FMRecID, FieldValues present, parsed, then the SQL layer.
        {u"MoxSorvane_UpdateRecordByID(\"Store.\"; 0)",
         u"ERROR: UpdateRecordByID: " + kTOText + u"that contains the record to update ('TOName' parameter)."},
        {u"MoxSorvane_UpdateRecordByID(\"People\"; \"abc\")",
         u"ERROR: UpdateRecordByID: You must specify the FileMaker Internal Record ID of the record to update ('FMRecID' parameter)."},
        {u"MoxSorvane_UpdateRecordByID(\"People\"; 1)",
         u"ERROR: UpdateRecordByID: You must specify the field values to update the record with ('FieldValues' paramter)."},
        {u"MoxSorvane_UpdateRecordByID(\"People\"; 1; \"$x=1\")",
         u"ERROR: UpdateRecordByID: There was an error parsing the FieldValues parameter: "},
        {u"MoxSorvane_UpdateRecordByID(\"People\"; 9; \"Name=a\")",
         u"ERROR: UpdateRecordByID: A Record with the ID 9 does not exist."},
        {u"MoxSorvane_UpdateRecordByID(\"People\"; 1; \"Nope=a\")",
         u"ERROR: UpdateRecordByID: A Field named \"Nope\" does not exist in \"People\"."},
        // UpdateRecordByFind: TOName, criteria present, parsed, named, FieldValues present, parsed, SQL layer.
        {u"MoxSorvane_UpdateRecordByFind(\"Store.\"; \"\"; \"\")",
         u"ERROR: UpdateRecordByFind: " + kTOText + u"that contains the record to update ('TOName' parameter)."},
        {u"MoxSorvane_UpdateRecordByFind(\"People\"; \"\"; \"\")",
         u"ERROR: UpdateRecordByFind: You must specify the criteria for the find ('FindCriteria' parameter)."},
        {u"MoxSorvane_UpdateRecordByFind(\"People\"; \"Name=a\" & ¶ & \"name=b\"; \"\")",
         u"ERROR: UpdateRecordByFind: There was an error parsing the FindCriteria parameter: "},
        {u"MoxSorvane_UpdateRecordByFind(\"People\"; \"Name=Ann\"; \"\")",
         u"ERROR: UpdateRecordByFind: You must specify the field values to update the record with ('FieldValues' parameter)."},
        {u"MoxSorvane_UpdateRecordByFind(\"People\"; \"Name=Ann\"; \"$x=1\")",
         u"ERROR: UpdateRecordByFind: There was an error parsing the FieldValues parameter: "},
        {u"MoxSorvane_UpdateRecordByFind(\"People\"; \"Name=Zed\"; \"Age=1\")",
         u"ERROR: UpdateRecordByFind: No Records Found to Update"},
        {u"MoxSorvane_UpdateRecordByFind(\"People\"; \"Name=Ann\"; \"Nope=1\")",
         u"ERROR: UpdateRecordByFind: A Field named \"Nope\" does not exist in \"People\"."},
        // GetFieldValueByFind: TOName, FieldName, criteria present, parsed, field type.
        {u"MoxSorvane_GetFieldValueByFind(\"Store.\"; \"\")",
         u"ERROR: GetFieldValueByFind: " + kTOText + u"that contains the field to get ('TOName' parameter)."},
        {u"MoxSorvane_GetFieldValueByFind(\"People\"; \" \")",
         u"ERROR: GetFieldValueByFind: You must specify the name of the field to get ('FieldName' parameter)."},
        {u"MoxSorvane_GetFieldValueByFind(\"People\"; \"Name\"; \"\")",
         u"ERROR: GetFieldValueByFind: You must specify the criteria for the find ('FindCriteria' parameter)."},
        {u"MoxSorvane_GetFieldValueByFind(\"People\"; \"Name\"; \"a;b=1\")",
         u"ERROR: GetFieldValueByFind: There was an error parsing the FindCriteria parameter: "},
        {u"MoxSorvane_GetFieldValueByFind(\"People\"; \"Nope\"; \"Name=Ann\")",
         u"ERROR: GetFieldValueByFind: Could not get field type: "},
        // SetFieldValueByFind: TOName, FieldName, criteria present, parsed, named, then the update.
        {u"MoxSorvane_SetFieldValueByFind(\"Store.\"; \"\"; \"\")",
         u"ERROR: SetFieldValueByFind: " + kTOText + u"that contains the field to set ('TOName' parameter)."},
        {u"MoxSorvane_SetFieldValueByFind(\"People\"; \"\"; \"\")",
         u"ERROR: SetFieldValueByFind: You must specify the name of the field to set ('FieldName' parameter)."},
        {u"MoxSorvane_SetFieldValueByFind(\"People\"; \"Name\"; \"x\")",
         u"ERROR: SetFieldValueByFind: You must specify the criteria for the find ('FindCriteria' parameter)."},
        {u"MoxSorvane_SetFieldValueByFind(\"People\"; \"Name\"; \"x\"; \"q$=1\")",
         u"ERROR: SetFieldValueByFind: There was an error parsing the FindCriteria parameter: "},
        {u"MoxSorvane_SetFieldValueByFind(\"People\"; \"Name\"; \"x\"; \"Name=Zed\")",
         u"ERROR: SetFieldValueByFind: No Records Found to Update"},
        {u"MoxSorvane_SetFieldValueByFind(\"People\"; \"Nope\"; \"x\"; \"Name=Ann\")",
         u"ERROR: SetFieldValueByFind: A Field named \"Nope\" does not exist in \"People\"."},
        {u"MoxSorvane_SetFieldValueByFind(\"People\"; \"Name\"; People::Photo; \"Name=Ann\")",
         u"ERROR: SetFieldValueByFind: Cannot set a non-container field with a container."},
        {u"MoxSorvane_SetFieldValueByFind(\"People\"; \"Photo\"; People::Photo; \"Name=Zed\")",
         u"ERROR: SetFieldValueByFind: No records found to update."},
        {u"MoxSorvane_SetFieldValueByFind(\"People\"; \"Nope\"; People::Photo; \"Name=Ann\")",
         u"ERROR: SetFieldValueByFind: Could not get field type: "},
        // RemoveRecordByID: TOName, FMRecID, then the SQL layer.
        {u"MoxSorvane_RemoveRecordByID(\"Store.\"; 0)",
         u"ERROR: RemoveRecordByID: " + kTOText + u"to remove the record from ('TOName' parameter)."},
        {u"MoxSorvane_RemoveRecordByID(\"People\")",
         u"ERROR: RemoveRecordByID: You must specify the FileMaker Internal Record ID of the record to remove ('FMRecID' parameter)."},
        {u"MoxSorvane_RemoveRecordByID(\"People\"; 9)",
         u"ERROR: RemoveRecordByID: A Record with the ID 9 does not exist."},
        {u"MoxSorvane_RemoveRecordByID(\"Nobody\"; 1)",
         u"ERROR: RemoveRecordByID: A Table named \"Nobody\" does not exist."},
        // GetFieldValueByID: TOName, FieldName, FMRecID, table, field, record.
        {u"MoxSorvane_GetFieldValueByID(\"Store.\")",
         u"ERROR: GetFieldValueByID: " + kTOText + u"that contains the field to get ('TOName' parameter)."},
        {u"MoxSorvane_GetFieldValueByID(\"People\")",
         u"ERROR: GetFieldValueByID: You must specify the name of the field to get ('FieldName' parameter)."},
        {u"MoxSorvane_GetFieldValueByID(\"Friends\"; \"Name\")",
         u"ERROR: GetFieldValueByID: You must specify the FileMaker Internal Record ID of the record that contains the field to get ('FMRecID' parameter)."},
        {u"MoxSorvane_GetFieldValueByID(\"Nobody\"; \"Name\"; 1)",
         u"ERROR: GetFieldValueByID: A table named \"Nobody\" does not exist."},
        {u"MoxSorvane_GetFieldValueByID(\"People\"; \"Nope\"; 1)",
         u"ERROR: GetFieldValueByID: A field named \"Nope\" does not exist in the table named \"People\"."},
        {u"MoxSorvane_GetFieldValueByID(\"People\"; \"Name\"; 9)",
         u"ERROR: GetFieldValueByID: A record with the ID 9 does not exist."},
        // SetFieldValueByID: TOName, FieldName, FMRecID, then by road.
        {u"MoxSorvane_SetFieldValueByID(\"Store.\"; \"\")",
         u"ERROR: SetFieldValueByID: " + kTOText + u"that contains the field to set ('TOName' parameter)."},
        {u"MoxSorvane_SetFieldValueByID(\"People\"; \"  \")",
         u"ERROR: SetFieldValueByID: You must specify the name of the field to set ('FieldName' parameter)."},
        {u"MoxSorvane_SetFieldValueByID(\"Friends\"; \"Name\"; \"x\")",
         u"ERROR: SetFieldValueByID: You must specify the FileMaker Internal Record ID of the record that contains the field to update ('FMRecID' parameter)."},
        {u"MoxSorvane_SetFieldValueByID(\"People\"; \"Name\"; \"x\"; 9)",
         u"ERROR: SetFieldValueByID: A Record with the ID 9 does not exist."},
        {u"MoxSorvane_SetFieldValueByID(\"People\"; \"Nope\"; \"x\"; 1)",
         u"ERROR: SetFieldValueByID: A Field named \"Nope\" does not exist in \"People\"."},
        {u"MoxSorvane_SetFieldValueByID(\"People\"; \"Nope\"; People::Photo; 1)",
         u"ERROR: SetFieldValueByID: Could not get field type: "},
        {u"MoxSorvane_SetFieldValueByID(\"People\"; \"rowid\"; People::Photo; 1)",
         u"ERROR: SetFieldValueByID: Cannot set a non-container field with a container."},
        {u"MoxSorvane_SetFieldValueByID(\"People\"; \"Photo\"; People::Photo; 9)",
         u"ERROR: SetFieldValueByID: A Record with the ID 9 does not exist."},
        // RemoveRecordByFind: TOName, criteria present, parsed, named, then the SQL layer.
        {u"MoxSorvane_RemoveRecordByFind(\"Store.\"; \"\")",
         u"ERROR: RemoveRecordByFind: " + kTOText + u"to remove the record from ('TOName' parameter)."},
        {u"MoxSorvane_RemoveRecordByFind(\"People\")",
         u"ERROR: RemoveRecordByFind: You must specify the criteria for the find ('FindCriteria' parameter)."},
        {u"MoxSorvane_RemoveRecordByFind(\"People\"; \"Name=a\" & ¶ & \"Name=b\")",
         u"ERROR: RemoveRecordByFind: There was an error parsing the FindCriteria parameter: "},
        {u"MoxSorvane_RemoveRecordByFind(\"People\"; \"Name=Zed\")",
         u"ERROR: RemoveRecordByFind: No Records Found to Remove"},
        {u"MoxSorvane_RemoveRecordByFind(\"Nobody\"; \"Name=Ann\")",
         u"ERROR: RemoveRecordByFind: A Table named \"Nobody\" does not exist."},
    };
    for (const Case& c : cases) {
        const std::u16string answer = eval(c.calc);
        // A text that ends in a colon is followed by the lower layer's reason.
        if (!c.answer.empty() && c.answer.back() == u' ')
            EXPECT_EQ(answer.rfind(c.answer, 0), 0u)
                << moxhost::hostUtf8(c.calc) << " -> " << moxhost::hostUtf8(answer);
        else
            EXPECT_EQ(answer, c.answer) << moxhost::hostUtf8(c.calc);
    }
    EXPECT_EQ(people(), peopleBefore);
    EXPECT_EQ(items(), itemsBefore);
}

// Record IDs are read whole: none of 0, -1, 2^31 and 2^32 + 1 names a record
// to update or remove (2^32 + 1 once acted on record 1).
TEST_F(RecordFunctions, RecordIDsOutsideOneTo2147483647UpdateAndRemoveNothing)
{
    const Rows before = people();
    for (const char16_t* id : {u"0", u"-1", u"2147483648", u"4294967297"}) {
        SCOPED_TRACE(moxhost::hostUtf8(id));
        const std::u16string i = id;
        EXPECT_EQ(
            eval(u"MoxSorvane_UpdateRecordByID(\"People\"; " + i + u"; \"Name=Zed\"; 0; 1; 1)"),
            u"ERROR: UpdateRecordByID: You must specify the FileMaker Internal Record ID of the record to update ('FMRecID' parameter).");
        EXPECT_EQ(
            eval(u"MoxSorvane_RemoveRecordByID(\"People\"; " + i + u"; 0; 1; 1)"),
            u"ERROR: RemoveRecordByID: You must specify the FileMaker Internal Record ID of the record to remove ('FMRecID' parameter).");
    }
    EXPECT_EQ(people(), before);
    // The top of the range still names a record: there is none of it.
    EXPECT_EQ(eval(u"MoxSorvane_RemoveRecordByID(\"People\"; 2147483647)"),
              u"ERROR: RemoveRecordByID: A Record with the ID 2147483647 does not exist.");
    EXPECT_EQ(eval(u"MoxSorvane_UpdateRecordByID(\"People\"; 2.9; \"Name=Bobby\")"),
              u"The record with the FM Record ID 2 was updated in \"People\".");
    EXPECT_EQ(people(), with(before, u"2", 1, u"Bobby"));
    EXPECT_EQ(eval(u"MoxSorvane_RemoveRecordByID(\"\"; 2)"),
              u"The record with the FM Record ID 2 was removed from \"People\".");
    EXPECT_EQ(people(), without(with(before, u"2", 1, u"Bobby"), u"2"));
}

// For the two that default to the current record (Ann, record 1), 0 and -1
// take it; above 2147483647 there is no default, only the FMRecID text.
TEST_F(RecordFunctions, RecordIDsOfTheFieldValueFunctionsDefaultOnlyBelowOne)
{
    const Rows before = people();
    const std::u16string& getText = kGetIDText;
    const std::u16string& setText = kSetIDText;
    for (const char16_t* id : {u"2147483648", u"4294967297", u"4294967298"}) {
        SCOPED_TRACE(moxhost::hostUtf8(id));
        const std::u16string i = id;
        EXPECT_EQ(eval(u"MoxSorvane_GetFieldValueByID(\"People\"; \"Name\"; " + i + u")"), getText);
        EXPECT_EQ(eval(u"MoxSorvane_SetFieldValueByID(\"People\"; \"Name\"; \"Zed\"; " + i + u")"), setText);
        EXPECT_EQ(eval(u"MoxSorvane_SetFieldValueByID(\"People\"; \"Photo\"; People::Photo; " + i + u")"), setText);
    }
    EXPECT_EQ(people(), before);
    for (const char16_t* id : {u"0", u"-1"}) {
        SCOPED_TRACE(moxhost::hostUtf8(id));
        const std::u16string i = id;
        EXPECT_EQ(eval(u"MoxSorvane_GetFieldValueByID(\"people\"; \"Name\"; " + i + u")"), u"Ann");
        EXPECT_EQ(eval(u"MoxSorvane_SetFieldValueByID(\"People\"; \"Age\"; " + i + u"; " + i + u")"),
                  u"Field updated.");
        EXPECT_EQ(people(), with(before, u"1", 2, i));
    }
    EXPECT_EQ(eval(u"MoxSorvane_GetFieldValueByID(\"People\"; \"Name\"; 2)"), u"Bob");
}

// An FMRecID that is not a number must be, trimmed, wholly decimal digits:
// anything else names no record and takes no default (each once acted on the
// record its leading digits named, or on the current one). Blank or digits,
// it is read as the number it spells.
TEST_F(RecordFunctions, RecordIDsThatAreNotNumbersNameNoRecordAndTakeNoDefault)
{
    const Rows before = people();
    const std::u16string& updateText = kUpdateIDText;
    const std::u16string& removeText = kRemoveIDText;
    const std::u16string& getText = kGetIDText;
    const std::u16string& setText = kSetIDText;
    const std::u16string megabyte = u"\"" + std::u16string(1 << 20, u'7') + u"x\"";
    for (const std::u16string& id :
         {std::u16string(u"\"1e308\""), std::u16string(u"\"1e309\""), std::u16string(u"\"1,5\""),
          std::u16string(u"\"2abc\""), std::u16string(u"\"17abc\""), std::u16string(u"\"Zq2' OR '1'='1\""),
          std::u16string(u"\"NaN\""), std::u16string(u"\"-1\""), std::u16string(u"\"+2\""), std::u16string(u"\"0x2\""),
          std::u16string(u"\"2 2\""), std::u16string(u"\"٢\""), megabyte, std::u16string(u"People::Photo")}) {
        SCOPED_TRACE(moxhost::hostUtf8(id.substr(0, 40)));
        EXPECT_EQ(eval(u"MoxSorvane_UpdateRecordByID(\"People\"; " + id + u"; \"Name=Zed\")"), updateText);
        EXPECT_EQ(eval(u"MoxSorvane_RemoveRecordByID(\"People\"; " + id + u")"), removeText);
        EXPECT_EQ(eval(u"MoxSorvane_GetFieldValueByID(\"People\"; \"Name\"; " + id + u")"), getText);
        EXPECT_EQ(eval(u"MoxSorvane_SetFieldValueByID(\"People\"; \"Name\"; \"Zed\"; " + id + u")"), setText);
        EXPECT_EQ(eval(u"MoxSorvane_SetFieldValueByID(\"People\"; \"Photo\"; People::Photo; " + id + u")"), setText);
        EXPECT_EQ(eval(u"MoxSorvane_Configure(\"SETFIELD\"; \"People\"; \"Name\"; \"Zed\"; " + id + u")"),
                  u"ERROR: Configure: Couldn't set field: The record ID must be a whole number.");
    }
    EXPECT_EQ(people(), before);

    // Digits with blanks around them name their record; a blank text, like a
    // missing one or "0", takes the current record (Ann, 1) where there is one.
    EXPECT_EQ(eval(u"MoxSorvane_GetFieldValueByID(\"People\"; \"Name\"; \" 2 \")"), u"Bob");
    EXPECT_EQ(eval(u"MoxSorvane_GetFieldValueByID(\"People\"; \"Name\"; \"002\")"), u"Bob");
    EXPECT_EQ(eval(u"MoxSorvane_GetFieldValueByID(\"People\"; \"Name\"; \"  \")"), u"Ann");
    EXPECT_EQ(eval(u"MoxSorvane_GetFieldValueByID(\"People\"; \"Name\"; \"0\")"), u"Ann");
    EXPECT_EQ(eval(u"MoxSorvane_RemoveRecordByID(\"People\"; \"  \")"), removeText);
    EXPECT_EQ(eval(u"MoxSorvane_UpdateRecordByID(\"People\"; \"99999999999999999999999\"; \"Name=Zed\")"), updateText);
    EXPECT_EQ(people(), before);
    EXPECT_EQ(eval(u"MoxSorvane_UpdateRecordByID(\"People\"; \" 2 \"; \"Name=Bobby\")"),
              u"The record with the FM Record ID 2 was updated in \"People\".");
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"SETFIELD\"; \"People\"; \"Age\"; \"7\"; \" 2\")"), u"OK");
    EXPECT_EQ(people(), with(with(before, u"2", 1, u"Bobby"), u"2", 2, u"7"));
}

// A value is stored as the host gave it: no pair of quotes stripped, a lone
// quote kept, blanks and a trailing return kept; both setters alike.
TEST_F(RecordFunctions, SetValuesAreStoredExactlyAsGiven)
{
    const Rows before = people();
    const struct {
        const char16_t* value;  // as written in the calculation
        std::u16string stored;
    } values[] = {
        {u"\"\\\"Hello\\\"\"", u"\"Hello\""}, {u"\"'\"", u"'"}, {u"\"'abc'\"", u"'abc'"}, {u"\" abc \"", u" abc "},
        {u"\"two\" & ¶", u"two\r"},           {u"\"\"", u""},
    };
    for (const auto& v : values) {
        SCOPED_TRACE(moxhost::hostUtf8(v.value));
        const std::u16string value = v.value;
        EXPECT_EQ(eval(u"MoxSorvane_SetFieldValueByID(\"People\"; \"Name\"; " + value + u"; 2)"), u"Field updated.");
        EXPECT_EQ(people(), with(before, u"2", 1, v.stored));
        EXPECT_EQ(eval(u"MoxSorvane_SetFieldValueByID(\"People\"; \"Name\"; \"Bob\"; 2)"), u"Field updated.");
        EXPECT_EQ(eval(u"MoxSorvane_SetFieldValueByFind(\"People\"; \"Name\"; " + value + u"; \"Age=7\")"),
                  u"Field updated.");
        EXPECT_EQ(people(), with(before, u"2", 1, v.stored));
        EXPECT_EQ(eval(u"MoxSorvane_SetFieldValueByID(\"People\"; \"Name\"; \"Bob\"; 2)"), u"Field updated.");
    }
    EXPECT_EQ(people(), before);
    // Two arguments: the value is empty, on the current record.
    EXPECT_EQ(eval(u"MoxSorvane_SetFieldValueByID(\"People\"; \"Name\")"), u"Field updated.");
    EXPECT_EQ(people(), with(before, u"1", 1, u""));
}

// "<CR>" in FieldValues is a return wherever it stands, also at the end.
TEST_F(RecordFunctions, FieldValuesKeepAReturnAtTheEndOfAValue)
{
    const Rows before = people();
    EXPECT_EQ(eval(u"MoxSorvane_UpdateRecordByFind(\"People\"; \"Name=Bob\"; \"Name=Bob<CR>\")"),
              u"A record was updated in \"People\".");
    EXPECT_EQ(people(), with(before, u"2", 1, u"Bob\r"));
    EXPECT_EQ(eval(u"MoxSorvane_UpdateRecordByID(\"People\"; 2; \"Name=a<CR>b \")"),
              u"The record with the FM Record ID 2 was updated in \"People\".");
    EXPECT_EQ(people(), with(before, u"2", 1, u"a\rb"));
    EXPECT_EQ(eval(u"MoxSorvane_UpdateRecordByID(\"People\"; 2; \"Name=<CR>b<CR>\")"),
              u"The record with the FM Record ID 2 was updated in \"People\".");
    EXPECT_EQ(people(), with(before, u"2", 1, u"\rb\r"));
    EXPECT_EQ(eval(u"MoxSorvane_AddRecord(\"People\"; \"Name=Cy<CR>\" & ¶ & \"Age=3\")"),
              u"A record was added to \"People\".");
    Rows after = with(before, u"2", 1, u"\rb\r");
    after[u"3"] = u"|Cy\r|3||";
    EXPECT_EQ(people(), after);
}

// A field name is trimmed and quoted, never held to the rule of variable
// names: "a;b" is a field like any other, on both setters.
TEST_F(RecordFunctions, AFieldNameHoldingASemicolonIsSet)
{
    const Rows before = items();
    EXPECT_EQ(eval(u"MoxSorvane_SetFieldValueByID(\"Store.Items\"; \" a;b \"; \"new\"; 2)"), u"Field updated.");
    EXPECT_EQ(items(), with(before, u"2", 2, u"new"));
    EXPECT_EQ(eval(u"MoxSorvane_SetFieldValueByFind(\"Store.Items\"; \"a;b\"; \"newer\"; \"Label=one\")"),
              u"Field updated.");
    EXPECT_EQ(items(), with(with(before, u"2", 2, u"new"), u"1", 2, u"newer"));
    for (const moxhost::RecordEntry& e : host().record())
        if (e.kind == moxhost::RecordEntry::Kind::SQL)
            EXPECT_EQ(e.text.find(u"SET  WHERE"), std::u16string::npos);
}

// Dates, times, timestamps and numbers reach the statement in their SQL
// keyword forms and exact digits, never as text in the host's own format.
TEST_F(RecordFunctions, TypedValuesReachTheStatementAsTypedLiterals)
{
    const Rows before = items();
    host().clearRecord();
    const Case sets[] = {
        {u"MoxSorvane_SetFieldValueByID(\"Store.Items\"; \"Day\"; Date(3; 7; 2024); 3)", u"date '2024-03-07'"},
        {u"MoxSorvane_SetFieldValueByID(\"Store.Items\"; \"At\"; Time(14; 5; 9); 3)", u"time '14:05:09"},
        {u"MoxSorvane_SetFieldValueByFind(\"Store.Items\"; \"Stamp\"; Timestamp(Date(3; 7; 2024); Time(14; 5; 9)); \"Price=3\")",
         u"timestamp '2024-03-07 14:05:09"},
        {u"MoxSorvane_SetFieldValueByFind(\"Store.Items\"; \"Price\"; 12345678901234567890.25; \"Price=3\")",
         u"'12345678901234567890.25'"},
    };
    for (const Case& c : sets) {
        SCOPED_TRACE(moxhost::hostUtf8(c.calc));
        EXPECT_EQ(eval(c.calc), u"Field updated.");
        EXPECT_TRUE(sent(c.answer)) << moxhost::hostUtf8(c.answer);
    }
    EXPECT_EQ(eval(u"MoxSorvane_SetFieldValueByID(\"Store.Items\"; \"Price\"; 0.1; 2)"), u"Field updated.");
    Rows after = with(before, u"3", 4, u"3/7/2024");
    after = with(after, u"3", 5, u"14:05:09");
    after = with(after, u"3", 6, u"3/7/2024 14:05:09");
    // The host keeps the number as its engine does; the statement had it whole.
    after = with(after, u"3", 3, cell(items(), u"3", 3));
    after = with(after, u"2", 3, u"0.1");
    EXPECT_EQ(items(), after);
}

// Criteria must name a field: empty, a bare value ("Boston") or blank lines
// are refused before anything is found, changed or removed.
TEST_F(RecordFunctions, CriteriaWithoutAFieldNameAreRefused)
{
    const Rows before = people();
    const std::u16string criteria[] = {u"\"\"", u"\"Boston\"", u"¶ & \"  \" & ¶", u"\"Boston\" & ¶ & \"Bern\""};
    for (const std::u16string& c : criteria) {
        SCOPED_TRACE(moxhost::hostUtf8(c));
        EXPECT_EQ(eval(u"MoxSorvane_UpdateRecordByFind(\"People\"; " + c + u"; \"Name=Zed\"; 1)"),
                  u"ERROR: UpdateRecordByFind: You must specify the criteria for the find ('FindCriteria' parameter).");
        EXPECT_EQ(
            eval(u"MoxSorvane_SetFieldValueByFind(\"People\"; \"Name\"; \"Zed\"; " + c + u")"),
            u"ERROR: SetFieldValueByFind: You must specify the criteria for the find ('FindCriteria' parameter).");
        EXPECT_EQ(
            eval(u"MoxSorvane_SetFieldValueByFind(\"People\"; \"Photo\"; People::Photo; " + c + u")"),
            u"ERROR: SetFieldValueByFind: You must specify the criteria for the find ('FindCriteria' parameter).");
        EXPECT_EQ(eval(u"MoxSorvane_RemoveRecordByFind(\"People\"; " + c + u"; 1)"),
                  u"ERROR: RemoveRecordByFind: You must specify the criteria for the find ('FindCriteria' parameter).");
    }
    EXPECT_EQ(people(), before);
}

// Several criteria lines all hold; several values of one field, any of them.
TEST_F(RecordFunctions, SeveralCriteriaLinesFindTheRecordsAllOfThemMatch)
{
    const Rows before = items();
    EXPECT_EQ(eval(u"MoxSorvane_GetFieldValueByFind(\"Store.Items\"; \"a;b\"; \"Label=two\" & ¶ & \"Price=3\")"), u"z");
    EXPECT_EQ(eval(u"MoxSorvane_GetFieldValueByFind(\"Store.Items\"; \"a;b\"; \"Label=one<CR>two\")"), u"x\ry\rz");
    EXPECT_EQ(eval(u"MoxSorvane_UpdateRecordByFind(\"Store.Items\"; \"Label=two\" & ¶ & \"Price=3\"; \"Label=three\")"),
              u"A record was updated in \"Items\".");
    EXPECT_EQ(items(), with(before, u"3", 1, u"three"));
    EXPECT_EQ(eval(u"MoxSorvane_RemoveRecordByFind(\"Store.Items\"; \"Label=one<CR>three\"; 1)"),
              u"One or more records were removed from \"Items\".");
    EXPECT_EQ(items(), without(without(before, u"1"), u"3"));
}

// Without "all matches" the first record found is the lowest record ID; the
// others found stay as they were.
TEST_F(RecordFunctions, OnlyTheFirstRecordFoundChanges)
{
    const Rows before = items();
    EXPECT_EQ(eval(u"MoxSorvane_UpdateRecordByFind(\"Store.Items\"; \"Label=two\"; \"Price=20\")"),
              u"A record was updated in \"Items\".");
    Rows after = with(before, u"2", 3, u"20");
    EXPECT_EQ(items(), after);
    EXPECT_EQ(eval(u"MoxSorvane_SetFieldValueByFind(\"Store.Items\"; \"Pic\"; People::Photo; \"Label=two\")"),
              u"Field updated.");
    after = with(after, u"2", 7, u"x01020304");
    EXPECT_EQ(items(), after);
    EXPECT_EQ(eval(u"MoxSorvane_UpdateRecordByFind(\"Store.Items\"; \"Label=two\"; \"Price=9\"; 1)"),
              u"One or more records were updated in \"Items\".");
    after = with(with(after, u"2", 3, u"9"), u"3", 3, u"9");
    EXPECT_EQ(items(), after);
    EXPECT_EQ(eval(u"MoxSorvane_RemoveRecordByFind(\"Store.Items\"; \"Label=two\")"),
              u"A record was removed from \"Items\".");
    EXPECT_EQ(items(), without(after, u"2"));
}

// A field named rowid hides the record ID from SQL: what the find answers
// then is no record ID, and goes into no statement.
TEST_F(RecordFunctions, AFoundIDThatIsNoRecordIDSetsNoContainer)
{
    host().clearRecord();
    const Case cases[] = {
        {u"one", u"ERROR: SetFieldValueByFind: No records found to update. (2)"},
        {u"two", u"ERROR: SetFieldValueByFind: No records found to update. (2)"},
        // An empty answer is no answer at all.
        {u"three", u"ERROR: SetFieldValueByFind: No records found to update."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(moxhost::hostUtf8(c.calc));
        EXPECT_EQ(
            eval(u"MoxSorvane_SetFieldValueByFind(\"Store.Odd\"; \"Pic\"; People::Photo; \"Label=" + c.calc + u"\")"),
            c.answer);
    }
    EXPECT_FALSE(sent(u"update "));
    moxhost::HostRows rows;
    ASSERT_EQ(host().executeSQL(session, u"SELECT Label FROM Odd WHERE Pic IS NOT NULL", u"Store", rows).error, 0);
    EXPECT_TRUE(rows.empty());
}

// AddRecord adds the record the lines describe, and none when no line names a field.
TEST_F(RecordFunctions, AddRecordAddsOneRecordOrNone)
{
    const Rows before = people();
    EXPECT_EQ(eval(u"MoxSorvane_AddRecord(\"People\"; \"Boston\" & ¶ & \"Bern\")"),
              u"ERROR: AddRecord: You must specify the field values for the new record ('FieldValues' parameter).");
    EXPECT_EQ(people(), before);
    EXPECT_EQ(eval(u"MoxSorvane_AddRecord(\"\"; \"Name=Cy, Jr.\" & ¶ & \"Age=3\" & ¶ & \"Boston\")"),
              u"A record was added to \"People\".");
    Rows after = before;
    after[u"3"] = u"|Cy, Jr.|3||";
    EXPECT_EQ(people(), after);
}

// A container comes back as the host's own container and goes in as one,
// by ID and by find; the field name trimmed on both.
TEST_F(RecordFunctions, AContainerIsReadAndSetByIDAndByFind)
{
    const Rows before = people();
    for (const char16_t* calc :
         {u"MoxSorvane_GetFieldValueByID(\"People\"; \" Photo \"; 1)", u"MoxSorvane_GetFieldValueByID(\"\"; \"Photo\")",
          u"MoxSorvane_GetFieldValueByFind(\"People\"; \"Photo\"; \"Name=Ann\")"}) {
        SCOPED_TRACE(moxhost::hostUtf8(calc));
        const moxhost::HostAnswer a = call(calc);
        ASSERT_EQ(a.value.type, moxhost::ValueType::Container);
        EXPECT_EQ(a.value.container.bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
    }
    // An empty field is an empty container; no record, the empty text.
    const moxhost::HostAnswer empty = call(u"MoxSorvane_GetFieldValueByID(\"People\"; \"Photo\"; 2)");
    EXPECT_EQ(empty.value.type, moxhost::ValueType::Container);
    EXPECT_TRUE(empty.value.container.bytes.empty());
    EXPECT_EQ(call(u"MoxSorvane_GetFieldValueByFind(\"People\"; \"Photo\"; \"Name=Zed\")").value.type,
              moxhost::ValueType::Empty);

    const Rows itemsBefore = items();
    EXPECT_EQ(eval(u"MoxSorvane_SetFieldValueByID(\"People\"; \" Photo \"; People::Photo; 2)"), u"Field updated.");
    EXPECT_EQ(people(), with(before, u"2", 4, u"x01020304"));
    EXPECT_EQ(eval(u"MoxSorvane_SetFieldValueByFind(\"Store.Items\"; \" Pic \"; People::Photo; \"Label=one\")"),
              u"Field updated.");
    EXPECT_EQ(items(), with(itemsBefore, u"1", 7, u"x01020304"));
    // A record that is not there is refused, unless the check is skipped;
    // then the host updates nothing.
    EXPECT_EQ(eval(u"MoxSorvane_SetFieldValueByID(\"People\"; \"Photo\"; People::Photo; 7)"),
              u"ERROR: SetFieldValueByID: A Record with the ID 7 does not exist.");
    EXPECT_EQ(eval(u"MoxSorvane_SetFieldValueByID(\"People\"; \"Photo\"; People::Photo; 7; 0; 0; 1)"),
              u"Field updated.");
    EXPECT_EQ(people(), with(before, u"2", 4, u"x01020304"));
}

// A table occurrence of another file: its record must be named, as the
// current record belongs to the current file.
TEST_F(RecordFunctions, AnotherFilesTableOccurrenceWithAndWithoutFMRecID)
{
    const Rows peopleBefore = people(), itemsBefore = items();
    EXPECT_EQ(
        eval(u"MoxSorvane_GetFieldValueByID(\"Store.Items\"; \"Label\")"),
        u"ERROR: GetFieldValueByID: You must specify the FileMaker Internal Record ID of the record that contains the field to get ('FMRecID' parameter).");
    EXPECT_EQ(
        eval(u"MoxSorvane_SetFieldValueByID(\"Store.Items\"; \"Label\"; \"new\")"),
        u"ERROR: SetFieldValueByID: You must specify the FileMaker Internal Record ID of the record that contains the field to update ('FMRecID' parameter).");
    EXPECT_EQ(
        eval(u"MoxSorvane_SetFieldValueByID(\"Store.People\"; \"Name\"; \"new\")"),
        u"ERROR: SetFieldValueByID: You must specify the FileMaker Internal Record ID of the record that contains the field to update ('FMRecID' parameter).");
    EXPECT_EQ(people(), peopleBefore);
    EXPECT_EQ(items(), itemsBefore);

    EXPECT_EQ(eval(u"MoxSorvane_GetFieldValueByID(\"Store.Items\"; \"Label\"; 2)"), u"two");
    EXPECT_EQ(eval(u"MoxSorvane_SetFieldValueByID(\"Store.Items\"; \"Label\"; \"new\"; 1)"), u"Field updated.");
    Rows after = with(itemsBefore, u"1", 1, u"new");
    EXPECT_EQ(items(), after);
    EXPECT_EQ(eval(u"MoxSorvane_AddRecord(\"Store.Items\"; \"Label=four\")"), u"A record was added to \"Items\".");
    after[u"4"] = u"|four||||||";
    EXPECT_EQ(items(), after);
    EXPECT_EQ(eval(u"MoxSorvane_UpdateRecordByID(\"Store.Items\"; 4; \"Price=4\")"),
              u"The record with the FM Record ID 4 was updated in \"Items\".");
    after = with(after, u"4", 3, u"4");
    EXPECT_EQ(items(), after);
    EXPECT_EQ(eval(u"MoxSorvane_RemoveRecordByID(\"Store.Items\"; 1)"),
              u"The record with the FM Record ID 1 was removed from \"Items\".");
    EXPECT_EQ(items(), without(after, u"1"));
    EXPECT_EQ(people(), peopleBefore);
}

}  // namespace
