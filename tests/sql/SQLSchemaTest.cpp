// Schema lookups, layouts, table and field changes over the host versions
// (8.0, 10.0, 11, 19) and interface versions (51, 52, 54, 56), against a shop
// file with awkward names: what the plug-in sent the host and what it
// answered.
#include "SQLSchema.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "SQLLiterals.h"
#include "SQLNames.h"
#include "SQLQueue.h"
#include "SQLTestSupport.h"

using namespace sqltest;

namespace {

// Occurrences sharing a base table; global, calculated and summary fields; a
// field and layouts with "=", layout "A=B" listed before "A"; names with
// quotes, a backslash, a pilcrow and accents; a table named "Drop Table".
const char* kShop = R"(
table "Contacts"
  field "Name" text
  field "Amount" number
  field "Born" date
  field "At" time
  field "Stamp" timestamp
  field "Photo" container
  field "Total" number summary
  field "Greeting" text calculated
  field "Note" text global
  field "A=B" text
table "O'Br"
  field "Qu""ote" text
  field "Back\slash" text
  field "Pil¶crow" text
table "Crème"
  field "Née" text
table "Drop Table"
  field "X" text
occurrence "Contact Copy" of "Contacts"
layout "A=B" on "Contacts" fields "Name"
layout "A" on "Contacts" fields "Name", "Amount", "Contact Copy::Name"
layout "Twice" on "Contacts" fields "Name"
layout "Twice" on "O'Br" fields "Qu""ote"
layout "Café" on "Crème" fields "Née"
layout "Say ""Hi"" \ ¶" on "O'Br" fields "Back\slash"
record "Contacts" values 'Ann', 12, NULL, NULL, NULL, NULL, NULL, 'Hi', NULL, NULL
)";

// Table IDs the host gives the occurrences of kShop. They run on in the order of that text, with
// the occurrence "Contact Copy" after the four tables, and must be kept in step with it.
constexpr unsigned kContacts = 1065089, kOBr = 1065090, kCreme = 1065091, kDropTable = 1065092, kCopy = 1065093;

// The interface number and the host's age are separate switches, because each can hold without the
// other: 10.0 with 51 has hostNames but no SQL, and 8.0 with 56 has SQL but no hostNames. The
// tests use the two methods to pick which request they expect from the plug-in.
struct Version {
    const char* text;
    short api;
    bool hostNames;  // 8.5 or later
    bool sql() const { return api >= 52; }
    // Names come by SQL only when both conditions hold. For 8.0 with 56 sql() is true and this is
    // false, so names are expected by calculation while IDs are already expected by SQL.
    bool namesBySQL() const { return hostNames && sql(); }
};

// The matrix: pre-8.5 and 8.5-10 hosts below interface 52, 11, 19 at 54 and
// 56, and the pair 8.0 with 56 (SQL, but before the host's field catalogue).
const Version kVersions[] = {
    {"Pro 8.0v1", 51, false},    {"Pro 10.0v3", 51, true},    {"Pro 11.0v1", 52, true},
    {"Server 19.6.3", 54, true}, {"Server 19.6.3", 56, true}, {"Pro 8.0v1", 56, false},
};

// The interface number is part of the label because "Server 19.6.3" stands twice in the matrix,
// once with 54 and once with 56.
std::string trace(const Version& v)
{
    return std::string(v.text) + " / " + std::to_string(v.api);
}

std::vector<std::string> utf8List(const ucstringlist& list)
{
    std::vector<std::string> out;
    for (const ucstring& item : list)
        out.push_back(utf8(item));
    return out;
}

// Loads kShop for each test. A test then picks a host with useVersion, calls a plug-in lookup, and
// checks both the answer and the request that the host noted in its record.
class SchemaTest : public SQLFixture {
protected:
    void SetUp() override
    {
        SQLFixture::SetUp();
        std::u16string error;
        ASSERT_NE(host().addFileFromText(kShop, u"Shop", u"/data/Shop.fmp12", error), 0u) << moxhost::hostUtf8(error);
        // The tests mostly pass an empty file name, which means the current file, so Shop must be
        // made current before any lookup.
        ASSERT_TRUE(host().setCurrentFile(session, u"Shop"));
    }

    // Clearing the record after the switch matters when a test loops over the matrix: a request
    // left from the previous version would otherwise satisfy a received() check for this one.
    void useVersion(const Version& v)
    {
        hostIs(v.api, hosttext::u16(ucstringFromUTF8CStr(v.text)));
        host().clearRecord();
    }

    static std::vector<std::u16string> calcsReceived()
    {
        std::vector<std::u16string> texts;
        for (const auto& e : host().record())
            if (e.kind == moxhost::RecordEntry::Kind::Calculation)
                texts.push_back(e.text);
        return texts;
    }
    // Counts entries of every kind, SQL and calculations alike, so zero means that the plug-in
    // answered without asking the host anything.
    static size_t requests() { return host().record().size(); }
    // Compares the whole text and ignores the kind of entry, so a changed blank or quote in a
    // statement makes the check fail.
    static bool received(const std::u16string& text)
    {
        for (const auto& e : host().record())
            if (e.text == text)
                return true;
        return false;
    }
    // Starting rfind at position 0 makes it a prefix test: it matches only if the head stands at
    // the very start of the statement.
    static bool sqlStartingWith(std::u16string_view head)
    {
        for (const auto& s : sqlReceived())
            if (s.rfind(head, 0) == 0)
                return true;
        return false;
    }
};

// ---- table occurrences

TEST_F(SchemaTest, TableOccurrencesOverTheVersionMatrix)
{
    const std::vector<std::string> names = {"Contacts", "O'Br", "Crème", "Drop Table", "Contact Copy"};
    for (const Version& v : kVersions) {
        SCOPED_TRACE(trace(v));
        useVersion(v);
        ucstringlist list;
        // Lookups answer with their error text, and an empty text means success. Comparing with ""
        // therefore also prints the reason when a lookup fails.
        ASSERT_EQ(utf8(sqlTableNames(env, U(u""), &list)), "");
        EXPECT_EQ(utf8List(list), names);
        EXPECT_TRUE(received(v.namesBySQL() ? u"SELECT \"TableName\" FROM \"FileMaker_Tables\""
                                            : u"TableNames(Get(FileName))"));

        // Blanks around the name are dropped and the letters a to z match in either case, so this
        // finds "Drop Table".
        EXPECT_TRUE(sqlTableExists(env, U(u""), U(u"  drop TABLE ")));
        EXPECT_TRUE(sqlTableExists(env, U(u""), U(u"Crème")));
        EXPECT_FALSE(sqlTableExists(env, U(u""), U(u"CRÈME"))) << "letters beyond a to z keep their case";
        EXPECT_FALSE(sqlTableExists(env, U(u""), U(u"Nope")));

        host().clearRecord();
        ASSERT_EQ(utf8(sqlTableIDs(env, U(u""), &list)), "");
        EXPECT_EQ(utf8List(list), (std::vector<std::string>{"Contacts=1065089", "O'Br=1065090", "Crème=1065091",
                                                            "Drop Table=1065092", "Contact Copy=1065093"}));
        EXPECT_TRUE(
            received(v.sql() ? u"SELECT \"TableName\" + '=' +    cast(\"TableID\" AS varchar) FROM \"FileMaker_Tables\""
                             : u"Let(TN=TableNames(Get(FileName));ValueCount(TN)&¶&TN&¶&TableIDs(Get(FileName)))"));

        // A name of plain ASCII is trimmed and put in capitals before it is sent, so " o'br "
        // becomes 'O''BR' with its quote doubled. A name with other letters goes out as written
        // inside upper(), which leaves the change of case to the host.
        const struct {
            std::u16string name;
            unsigned id;
            std::u16string statement;
        } ids[] = {
            {u" o'br ", kOBr, u"SELECT \"TableID\" FROM \"FileMaker_Tables\" WHERE upper(\"TableName\") = 'O''BR'"},
            {u"Crème", kCreme,
             u"SELECT \"TableID\" FROM \"FileMaker_Tables\" WHERE upper(\"TableName\") = upper('Crème')"},
            {u"Drop Table", kDropTable,
             u"SELECT \"TableID\" FROM \"FileMaker_Tables\" WHERE upper(\"TableName\") = 'DROP TABLE'"},
            {u"contact copy", kCopy,
             u"SELECT \"TableID\" FROM \"FileMaker_Tables\" WHERE upper(\"TableName\") = 'CONTACT COPY'"},
        };
        for (const auto& c : ids) {
            SCOPED_TRACE(utf8(U(c.name)));
            host().clearRecord();
            // Starts at a value that is no table's ID, so a lookup that reports success without
            // setting the result is caught.
            std::uint32_t id = 7;
            EXPECT_EQ(utf8(sqlTableID(env, U(u""), U(c.name), &id, false)), "");
            EXPECT_EQ(id, c.id);
            if (v.sql()) {
                EXPECT_TRUE(received(c.statement));
            }
        }
        // The last argument decides what a missing table means. With false the answer is an error
        // that quotes the name with its blanks, and the ID keeps its 7; with true there is no
        // error and the ID becomes 0.
        std::uint32_t id = 7;
        EXPECT_EQ(utf8(sqlTableID(env, U(u""), U(u" Nope "), &id, false)), "A Table named \" Nope \" does not exist.");
        EXPECT_EQ(id, 7u);
        EXPECT_EQ(utf8(sqlTableID(env, U(u""), U(u"Nope"), &id, true)), "");
        EXPECT_EQ(id, 0u);

        // Without SQL the base table cannot be found, and the result is emptied rather than left
        // at "old". That differs from sqlTableID, which leaves its result alone when it fails.
        ucstring base = U(u"old");
        const ucstring answer = sqlBaseTableName(env, U(u""), U(u"Contact Copy"), &base, false);
        if (v.sql()) {
            EXPECT_EQ(utf8(answer), "");
            EXPECT_EQ(utf8(base), "Contacts");
            EXPECT_EQ(utf8(sqlBaseTableNames(env, U(u""), &list)), "");
            EXPECT_EQ(utf8List(list), (std::vector<std::string>{"Contacts=Contacts", "O'Br=O'Br", "Crème=Crème",
                                                                "Drop Table=Drop Table", "Contact Copy=Contacts"}));
        } else {
            EXPECT_EQ(utf8(answer), "This function is not available with this version of FileMaker.");
            EXPECT_EQ(utf8(base), "");
        }
        EXPECT_TRUE(queueCopy().empty()) << "no lookup is taken for a schema change";
    }
}

// File Other, with its table Things and field What, is not part of kShop, and Shop stays the
// current file. An answer taken from the current file instead of the one named would therefore
// show up as wrong names or as an error.
TEST_F(SchemaTest, TheCalculationPathsNameTheFileGiven)
{
    for (const Version& v : kVersions) {
        SCOPED_TRACE(trace(v));
        useVersion(v);
        ucstringlist list;
        // The blanks around the file name must be gone before it is put into the calculation, as
        // the expected TableNames("Other") shows.
        ASSERT_EQ(utf8(sqlTableNames(env, U(u" Other "), &list)), "");
        EXPECT_EQ(utf8List(list), std::vector<std::string>{"Things"});
        if (!v.namesBySQL()) {
            EXPECT_TRUE(received(u"TableNames(\"Other\")"));
        }
        ASSERT_EQ(utf8(sqlFieldIDs(env, U(u"Other"), U(u"Things"), &list, false)), "");
        EXPECT_EQ(utf8List(list), std::vector<std::string>{"What=1"});
        if (!v.sql()) {
            EXPECT_TRUE(received(
                u"Let(FN=FieldNames(\"Other\";\"Things\");ValueCount(FN)&¶&FN&¶&FieldIDs(\"Other\";\"Things\"))"));
        }
        ASSERT_EQ(utf8(sqlFieldTypes(env, U(u"Other"), U(u"Things"), &list, nullptr, false)), "");
        EXPECT_EQ(utf8List(list), std::vector<std::string>{"What=Text"});
        ucstring type;
        ASSERT_EQ(utf8(sqlFieldType(env, U(u"Other"), U(u"Things"), U(u"What"), &type, false, false)), "");
        EXPECT_EQ(utf8(type), "Text");
        // A single type is asked for with the field written as Table::Field, while the ID request
        // above passes the table and reads all its fields.
        if (!v.sql()) {
            EXPECT_TRUE(received(u"FieldType(\"Other\";\"Things::What\")"));
        }
    }
}

// ---- fields

TEST_F(SchemaTest, FieldsOverTheVersionMatrix)
{
    const std::vector<std::string> names = {"Name",  "Amount", "Born",     "At",   "Stamp",
                                            "Photo", "Total",  "Greeting", "Note", "A=B"};
    // The type text joins the field's type with its class. "Total" is a number in kShop but is
    // reported just as Summary, a calculated field keeps its type in brackets, and a global field
    // has the word Global in front.
    const std::vector<std::string> types = {
        "Name=Text",        "Amount=Number",   "Born=Date",     "At=Time",
        "Stamp=Timestamp",  "Photo=Container", "Total=Summary", "Greeting=Calculation (Text)",
        "Note=Global Text", "A=B=Text"};
    for (const Version& v : kVersions) {
        SCOPED_TRACE(trace(v));
        useVersion(v);
        ucstringlist list;
        // The calculation path trims the table name but keeps its case, giving "contacts", whereas
        // the SQL path sends it in capitals for the comparison with upper().
        ASSERT_EQ(utf8(sqlFieldNames(env, U(u""), U(u" contacts "), &list, false)), "");
        EXPECT_EQ(utf8List(list), names);
        EXPECT_TRUE(received(
            v.namesBySQL() ? u"SELECT \"FieldName\" FROM \"FileMaker_Fields\" WHERE upper(\"TableName\") = 'CONTACTS'"
                           : u"FieldNames(Get(FileName);\"contacts\")"));

        // Below 52 the field check answers from the names, not from SQL
        // that cannot run there.
        host().clearRecord();
        EXPECT_TRUE(sqlFieldExists(env, U(u""), U(u"Contacts"), U(u" amount "), false));
        // There are three ways to check a field: the host's field catalogue where it exists, a
        // trial SELECT of the field where only SQL is available, and the list of names where there
        // is no SQL. The last has no statement to look for here, so just its result is tested.
        if (v.namesBySQL()) {
            EXPECT_TRUE(received(u"SELECT * FROM \"FileMaker_Fields\" WHERE upper(\"TableName\") = 'CONTACTS' AND "
                                 u"upper(\"FieldName\") = 'AMOUNT'"));
        } else if (v.sql()) {
            EXPECT_TRUE(received(u"SELECT \"amount\" FROM \"Contacts\" WHERE rowid = 1"));
        }
        // O'Br and Crème hold no records. Where the trial SELECT with rowid = 1 is used, a field
        // must therefore count as existing when the statement runs, even if no row comes back.
        EXPECT_TRUE(sqlFieldExists(env, U(u""), U(u"O'Br"), U(u"Qu\"ote"), false));
        EXPECT_TRUE(sqlFieldExists(env, U(u""), U(u"O'Br"), U(u"Back\\slash"), false));
        EXPECT_TRUE(sqlFieldExists(env, U(u""), U(u"O'Br"), U(u"Pil¶crow"), false));
        EXPECT_TRUE(sqlFieldExists(env, U(u""), U(u"Crème"), U(u"Née"), false));
        EXPECT_FALSE(sqlFieldExists(env, U(u""), U(u"Contacts"), U(u"Nope"), false));
        EXPECT_FALSE(sqlFieldExists(env, U(u""), U(u"Nope"), U(u"Name"), false));
        host().clearRecord();
        // With the last argument true, rowid counts as a field. It is recognised after trimming
        // and in any case, like other names.
        EXPECT_TRUE(sqlFieldExists(env, U(u""), U(u"Contacts"), U(u" RowId "), true));
        EXPECT_EQ(requests(), 0u) << "ROWID is never looked up";

        ASSERT_EQ(utf8(sqlFieldIDs(env, U(u""), U(u"Contacts"), &list, false)), "");
        ASSERT_EQ(list.size(), 10u);
        EXPECT_EQ(utf8(list[0]), "Name=1");
        // The field name itself has an equals sign, so the ID is what follows the last one: name
        // "A=B", ID 10. Splitting at the first would give name "A" and value "B=10".
        EXPECT_EQ(utf8(list[9]), "A=B=10");
        // The second row goes through "Contact Copy", which declares no fields of its own, and
        // must find Amount as field 2 of its base table Contacts.
        const struct {
            std::u16string table, field;
            unsigned id;
        } ids[] = {{u"Contacts", u"a=b", 10},
                   {u"Contact Copy", u"Amount", 2},
                   {u"O'Br", u"Pil¶crow", 3},
                   {u"Crème", u"Née", 1}};
        for (const auto& c : ids) {
            SCOPED_TRACE(utf8(U(c.field)));
            std::uint32_t id = 0;
            EXPECT_EQ(utf8(sqlFieldID(env, U(u""), U(c.table), U(c.field), &id, false, false)), "");
            EXPECT_EQ(id, c.id);
        }
        // A failed lookup must leave the caller's value as it was. The message quotes the field
        // name with its leading blank, as it was passed.
        std::uint32_t id = 5;
        EXPECT_EQ(utf8(sqlFieldID(env, U(u""), U(u"Contacts"), U(u" Nope"), &id, false, false)),
                  "A Field named \" Nope\" does not exist in the Table named \"Contacts\".");
        EXPECT_EQ(id, 5u);

        ASSERT_EQ(utf8(sqlFieldTypes(env, U(u""), U(u"Contacts"), &list, nullptr, false)), "");
        EXPECT_EQ(utf8List(list), types);
        ucstring type;
        EXPECT_EQ(utf8(sqlFieldType(env, U(u""), U(u"O'Br"), U(u"Qu\"ote"), &type, false, false)), "");
        EXPECT_EQ(utf8(type), "Text");
        EXPECT_EQ(utf8(sqlFieldType(env, U(u""), U(u"Contacts"), U(u"Note"), &type, false, false)), "");
        EXPECT_EQ(utf8(type), "Global Text");
        // Clearing here lets the count below cover the rowid question alone, which must be
        // answered as Number without a request.
        host().clearRecord();
        EXPECT_EQ(utf8(sqlFieldType(env, U(u""), U(u"Contacts"), U(u"rowid"), &type, true, false)), "");
        EXPECT_EQ(utf8(type), "Number");
        EXPECT_EQ(requests(), 0u);
    }
}

// The failure is compared by its beginning only: rfind from position 0 gives 0 if the plug-in's
// own words stand first, and the host's explanation after them may vary.
TEST_F(SchemaTest, FieldTypeStatementsAndTheirFailureText)
{
    useVersion(kVersions[4]);
    ucstringlist list;
    // One statement fetches name, type and class for all fields of the table, and the list is put
    // together from its rows.
    ASSERT_EQ(utf8(sqlFieldTypes(env, U(u""), U(u"Crème"), &list, nullptr, true)), "");
    EXPECT_EQ(utf8List(list), std::vector<std::string>{"Née=Text"});
    EXPECT_TRUE(received(u"SELECT \"FieldName\", \"FieldType\", \"FieldClass\" FROM \"FileMaker_Fields\" WHERE "
                         u"upper(\"TableName\") = upper('Crème')"));
    ucstring type;
    // A file the host does not have refuses the statement, in the host's words.
    EXPECT_EQ(utf8(sqlFieldType(env, U(u"Nowhere"), U(u"Crème"), U(u"Née"), &type, true, true))
                  .rfind("Error Getting Field Type: Error Executing File SQL; FileMaker Error: ", 0),
              0u);
}

TEST_F(SchemaTest, BeforeHost85TheFieldProbeRunsOnTheFileNamed)
{
    useVersion(kVersions[5]);  // 8.0 with interface 56
    // Things is not a table of Shop, the current file, so the trial SELECT can succeed only if it
    // is run on Other. The statement text does not name the file and could not show this by
    // itself.
    EXPECT_TRUE(sqlFieldExists(env, U(u"Other"), U(u"Things"), U(u"What"), false));
    EXPECT_TRUE(received(u"SELECT \"What\" FROM \"Things\" WHERE rowid = 1"));
    // Contacts has a field "Name" but Things does not. Accepting rowid through the last argument
    // must not make other missing fields exist.
    EXPECT_FALSE(sqlFieldExists(env, U(u"Other"), U(u"Things"), U(u"Name"), true));
}

// ---- layouts

TEST_F(SchemaTest, LayoutsAreFoundByTheirWholeName)
{
    for (const Version& v : kVersions) {
        SCOPED_TRACE(trace(v));
        useVersion(v);
        ucstringlist list;
        ASSERT_EQ(utf8(envLayoutIDs(env, &list)), "");
        EXPECT_EQ(utf8List(list),
                  (std::vector<std::string>{"A=B=1", "A=2", "Twice=3", "Twice=4", "Café=5", "Say \"Hi\" \\ ¶=6"}));
        // The name " a " must give 2. The first line of the list is "A=B=1", which also begins
        // with "A=", so matching on that beginning would pick the wrong layout. For "twice" the
        // first of the two layouts, 3, is the answer.
        const struct {
            std::u16string name;
            unsigned id;
        } ids[] = {{u" a ", 2}, {u"A=B", 1}, {u"twice", 3}, {u"café", 5}, {u"Say \"Hi\" \\ ¶", 6}};
        for (const auto& c : ids) {
            SCOPED_TRACE(utf8(U(c.name)));
            std::uint32_t id = 0;
            EXPECT_EQ(utf8(envLayoutID(env, U(c.name), &id, false)), "");
            EXPECT_EQ(id, c.id);
        }
        // The accented letter is not folded, so a name in full capitals misses "Café", just as
        // with table names.
        EXPECT_FALSE(envLayoutExists(env, U(u"CAFÉ")));
        std::uint32_t id = 9;
        // The same rule as for tables: a missing name is an error and leaves the ID alone, unless
        // the last argument is true, which gives ID 0 and no error.
        EXPECT_EQ(utf8(envLayoutID(env, U(u" Nope "), &id, false)), "A Layout named \" Nope \" does not exist.");
        EXPECT_EQ(utf8(envLayoutID(env, U(u"Nope"), &id, true)), "");
        EXPECT_EQ(id, 0u);

        ASSERT_EQ(utf8(envLayoutFieldNames(env, U(u"A"), &list, false)), "");
        // A field placed from another occurrence comes back with that occurrence in front, while
        // fields of the layout's own table have the bare name.
        EXPECT_EQ(utf8List(list), (std::vector<std::string>{"Name", "Amount", "Contact Copy::Name"}));
        ASSERT_EQ(utf8(envLayoutFieldNames(env, U(u"Say \"Hi\" \\ ¶"), &list, false)), "");
        EXPECT_EQ(utf8List(list), std::vector<std::string>{"Back\\slash"});
        // Inside a calculation string the quote, the backslash and the pilcrow each need a
        // backslash before them. Without it the quote would end the string early. The request has
        // this form on all versions, with or without SQL.
        EXPECT_TRUE(received(u"FieldNames(Get(FileName);\"Say \\\"Hi\\\" \\\\ \\¶\")"));
        // This message has the trimmed name, unlike the one from envLayoutID above, which repeats
        // the name with its blanks.
        EXPECT_EQ(utf8(envLayoutFieldNames(env, U(u" Nope "), &list, false)),
                  "A Layout named \"Nope\" does not exist.");
    }
}

TEST_F(SchemaTest, CountedAnswersStopAtTheLinesThereAre)
{
    // A count of 65535 over three lines: a 16-bit walk would never end.
    const ucstringlist lines = {U(u"65535"), U(u"Main"), U(u"7")};
    ucstringlist pairs;
    EXPECT_EQ(sqlPairCountedLines(lines, &pairs, false, "empty", "nothing"), nullptr);
    EXPECT_TRUE(pairs.empty());
    const ucstringlist three = {U(u"3"), U(u"a"), U(u"Other::b"), U(u"c"), U(u"1"), U(u"2")};
    EXPECT_EQ(sqlPairCountedLines(three, &pairs, true, "empty", "nothing"), nullptr);
    EXPECT_EQ(utf8List(pairs), std::vector<std::string>{"a=1"}) << "c has no value line; Other::b is related";
    // The last two arguments are the texts to answer with: the first for a list without lines, the
    // second for a count that is zero or not a number.
    EXPECT_STREQ(sqlPairCountedLines({U(u"x")}, &pairs, false, "empty", "nothing"), "nothing");
    EXPECT_STREQ(sqlPairCountedLines({U(u"0"), U(u""), U(u"")}, &pairs, false, "empty", "nothing"), "nothing");
    EXPECT_STREQ(sqlPairCountedLines({}, &pairs, false, "empty", "nothing"), "empty");
}

// 65 536 names or more: the 16-bit count wraps, and pairing by it would give
// names the IDs of others. Such an answer fails whole.
TEST_F(SchemaTest, ACountPast16BitsFailsInsteadOfPairingWrongly)
{
    const std::string mismatch = "The count of names does not match the names and values returned.";
    for (std::size_t names : {std::size_t{65536}, std::size_t{65537}}) {
        SCOPED_TRACE(names);
        // The answer is complete, with one count line, all names and all values, so for 65536
        // names it has 131073 lines. The refusal must come from the size of the count and not from
        // lines that are absent.
        ucstringlist lines = {u8text(std::to_string(names).c_str())};
        for (std::size_t i = 0; i < names; ++i)
            lines.push_back(u8text(("F" + std::to_string(i)).c_str()));
        for (std::size_t i = 0; i < names; ++i)
            lines.push_back(u8text(std::to_string(i + 1).c_str()));
        ucstringlist pairs;
        const char* error = sqlPairCountedLines(lines, &pairs, false, "empty", "nothing");
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(std::string(error), mismatch);
        // No pairs may be left behind, since a caller could not tell right ones from wrong ones.
        EXPECT_TRUE(pairs.empty());
    }
}

// ---- tables and fields created and removed

// A plug-in function the host calls inside a calculation: a schema change
// sent from it must wait for the queue.
std::function<void(const fmx::ExprEnv&)> gInside;
// The host takes a plain function pointer, which cannot carry captured state, so the work to run
// is passed through gInside. That must be set before the host evaluates the function, because
// calling an empty std::function throws.
fmx::errcode insideCalculation(fmx::int16, const fmx::ExprEnv& env, const fmx::DataVect&, fmx::Data&)
{
    gInside(env);
    return 0;
}

// Adds a way to run plug-in code while the host is in the middle of a calculation. SetUp registers
// a function that inCalculation then has the host evaluate, and TearDown takes it away again.
class SchemaChangeTest : public SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        fmx::QuadCharAutoPtr id('M', 'x', 'S', 't');
        fmx::TextAutoPtr name, prototype;
        // The length is given by hand and counts characters: "MoxSchemaTest_Run" has 17. It must
        // change together with the name.
        name->AssignUnicodeWithLength(u"MoxSchemaTest_Run", 17);
        prototype->AssignUnicodeWithLength(u"MoxSchemaTest_Run", 17);
        // The two zeros are the least and greatest number of arguments, so the function is called
        // by its bare name, without brackets.
        ASSERT_EQ(fmx::ExprEnv::RegisterExternalFunction(*id, 1, *name, *prototype, 0, 0, fmx::kMayEvaluateOnServer,
                                                         &insideCalculation),
                  0);
    }
    void TearDown() override
    {
        // The plug-in ID and function number must be those used in SetUp, or the function stays
        // registered for the next test. It is removed before the base fixture is torn down.
        fmx::QuadCharAutoPtr id('M', 'x', 'S', 't');
        fmx::ExprEnv::UnRegisterExternalFunction(*id, 1);
        gInside = nullptr;
        SchemaTest::TearDown();
    }
    // Runs the work from inside a calculation, with the host refusing schema
    // changes there; answers what the work answered.
    ucstring inCalculation(std::function<ucstring(const fmx::ExprEnv&)> work)
    {
        // Reads the present switches and changes one, so the others keep their values. The switch
        // stays on afterwards, but concerns only changes sent inside a calculation, so the queue
        // can still be run later in the test.
        moxhost::HostSwitches s = host().switches();
        s.refuseSchemaChangeInCalculation = true;
        host().setSwitches(s);
        // If the host never calls the function, this text is returned and the comparison in the
        // test fails, instead of an empty answer passing for success.
        ucstring answer = U(u"not called");
        // Captures local variables by reference, so it may be called only while this method runs.
        // evaluate does so before it returns, and TearDown empties gInside.
        gInside = [&](const fmx::ExprEnv& inside) { answer = work(inside); };
        const moxhost::HostAnswer a = host().evaluate(session, u"MoxSchemaTest_Run");
        EXPECT_EQ(a.error, 0) << moxhost::hostUtf8(a.errorText);
        return answer;
    }
};

// One schema change with the exact statement expected for it. The work takes its environment as an
// argument because it is run both inside a calculation and with the fixture's own env. The text in
// "what" is also the key by which changed() picks its check.
struct Change {
    const char* what;
    std::function<ucstring(const fmx::ExprEnv&)> run;
    std::u16string statement;
};

std::vector<Change> changes()
{
    // Tests pick entries by position, 0 to 3, so the list must match the range given where the
    // parameterised tests are instantiated.
    return {
        {"add table",
         [](const fmx::ExprEnv& e) {
             // A column with an empty type is left out of the statement, which is why "Skipped"
             // does not appear in the expected text. The type words keep the case they were given
             // in.
             MoxVariableArray fields;
             fields.addStringVariable(U(u"Name"), U(u"varchar"), true);
             fields.addStringVariable(U(u"Skipped"), U(u""), true);
             fields.addStringVariable(U(u"Amount"), U(u"NUMERIC Global"), true);
             // Written as checked: trimmed.
             fields.addStringVariable(U(u"Due"), U(u" date "), true);
             // The table name loses its outer blanks and its inner quotes are doubled, so it
             // reaches the host as "New ""One""".
             return sqlAddTable(e, U(u""), U(u" New \"One\" "), fields, false);
         },
         u"CREATE TABLE \"New \"\"One\"\"\" (\"Name\" varchar, \"Amount\" NUMERIC Global, \"Due\" date)"},
        {"remove table", [](const fmx::ExprEnv& e) { return sqlRemoveTable(e, U(u""), U(u"Drop Table"), false); },
         u"DROP TABLE \"Drop Table\""},
        {"add field",
         [](const fmx::ExprEnv& e) {
             return sqlAddField(e, U(u""), U(u"O'Br"), U(u" Ex\"tra "), U(u" VARCHAR Global "), false, false);
         },
         u"ALTER TABLE \"O'Br\" ADD \"Ex\"\"tra\" VARCHAR Global"},
        {"remove field",
         [](const fmx::ExprEnv& e) {
             // In a quoted name only the quote is doubled. The backslash is sent as it is; the two
             // seen in the expected text are C++ notation for one.
             return sqlRemoveField(e, U(u""), U(u"O'Br"), U(u"Back\\slash"), false, false, false);
         },
         u"ALTER TABLE \"O'Br\" DROP \"Back\\slash\""},
    };
}

// The change is in the file, looked up through the host's own SQL.
bool changed(const Change& c, moxhost::Host& h, uint64_t session)
{
    // An addition is proved by a SELECT that succeeds, a removal by one that fails. A "what" that
    // matches none of the three names tested falls through to the check for the removed field.
    moxhost::HostRows rows;
    const std::string what = c.what;
    if (what == "add table")
        return h.executeSQL(session, u"SELECT * FROM \"New \"\"One\"\"\"", u"Shop", rows).error == 0;
    if (what == "remove table")
        return h.executeSQL(session, u"SELECT * FROM \"Drop Table\"", u"Shop", rows).error != 0;
    if (what == "add field")
        return h.executeSQL(session, u"SELECT \"Ex\"\"tra\" FROM \"O'Br\"", u"Shop", rows).error == 0;
    return h.executeSQL(session, u"SELECT \"Back\\slash\" FROM \"O'Br\"", u"Shop", rows).error != 0;
}

// One change on one host: from 8.5 on (interface 52 or later) it waits in the
// queue for the idle message, sent from inside a calculation; before 8.5 it
// runs at once and is checked.
class SchemaChangeOnHost : public SchemaChangeTest, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(SchemaChangeOnHost, RunsAtTheRightTime)
{
    // The parameter is a pair of positions: the first picks the host in kVersions, the second the
    // change in changes().
    const Version& v = kVersions[std::get<0>(GetParam())];
    const Change c = changes()[static_cast<size_t>(std::get<1>(GetParam()))];
    SCOPED_TRACE(trace(v) + ": " + c.what);
    useVersion(v);
    // hostNames alone can decide here because the suite leaves out the interface 51 entries; all
    // four hosts it runs on have SQL.
    if (v.hostNames) {
        // Queueing counts as success and answers with an empty text, so the answer alone does not
        // show that the file is still unchanged. The checks that follow look at the statements
        // sent, the file and the queue.
        EXPECT_EQ(utf8(inCalculation(c.run)), "");
        EXPECT_FALSE(sqlStartingWith(c.statement)) << "nothing is sent before the idle message";
        EXPECT_FALSE(changed(c, host(), session));
        const MoxVariableArray queue = queueCopy();
        ASSERT_EQ(queue.size(), 1u);
        const MoxVariable& item = *queue.begin();
        // child() gives a pointer that is used on the next line, so its absence has to stop the
        // test here.
        ASSERT_TRUE(child(item, u"sql"));
        EXPECT_EQ(u16(child(item, u"sql")->stringValue()), c.statement);
        ASSERT_TRUE(child(item, u"fileName"));
        // The change was called with an empty file name. The queue holds the real one, settled
        // while the calculation ran, so the later run need not work out which file was meant.
        EXPECT_EQ(utf8(child(item, u"fileName")->stringValue()), "Shop");

        // Runs with the fixture's env, outside the calculation, where the host no longer refuses
        // schema changes.
        EXPECT_TRUE(sqlProcessQueue(env));  // the idle message's turn
        EXPECT_TRUE(changed(c, host(), session));
    } else {
        EXPECT_EQ(utf8(c.run(env)), "");
        EXPECT_TRUE(received(c.statement));
        EXPECT_TRUE(changed(c, host(), session));
        EXPECT_TRUE(queueCopy().empty());
        // the check after the run is one more lookup behind the statement
        const auto sent = host().record();
        ASSERT_FALSE(sent.empty());
        EXPECT_NE(sent.back().text, c.statement);
    }
}

// Gives 16 tests, four hosts by four changes; the end of Range is not included. Entries 0 and 1 of
// kVersions are absent because changes fail at interface 51, which has tests of its own. A fifth
// change needs a wider range.
INSTANTIATE_TEST_SUITE_P(Hosts, SchemaChangeOnHost,
                         ::testing::Combine(::testing::Values(2, 3, 4, 5), ::testing::Range(0, 4)));

TEST_F(SchemaChangeTest, TheHostRefusesAChangeRunAtOnceInsideACalculation)
{
    // What the queue is for: declared safe, the statement is sent from
    // inside the calculation, and the host refuses it there.
    useVersion(kVersions[4]);
    // The last argument is true here. The "add field" entry of changes() passes false, and on this
    // host that call is queued instead of being sent.
    const ucstring answer = inCalculation([](const fmx::ExprEnv& e) {
        return sqlAddField(e, U(u""), U(u"O'Br"), U(u"Extra"), U(u"varchar"), false, true);
    });
    EXPECT_EQ(utf8(answer).rfind("Error Adding Field: Error Executing SQL; FileMaker Error: ", 0), 0u) << utf8(answer);
    EXPECT_TRUE(queueCopy().empty());
}

TEST_F(SchemaChangeTest, ARefusedChangeRunAtOnceGivesTheHostsText)
{
    useVersion(kVersions[5]);  // 8.0 with interface 56
    // The name "A::B" gets past the plug-in's own checks and is refused by the host. As this
    // version runs the change at once, the host's text can still reach the caller.
    EXPECT_EQ(utf8(sqlAddField(env, U(u""), U(u"O'Br"), U(u"A::B"), U(u"varchar"), false, false))
                  .rfind("Error Adding Field: Error Executing SQL; FileMaker Error: ", 0),
              0u);
    EXPECT_TRUE(queueCopy().empty());
}

TEST_F(SchemaChangeTest, BelowInterface52OnOldHostsChangesFailWithTheHostsError)
{
    useVersion(kVersions[0]);  // 8.0 with interface 51: run at once, refused by the host
    for (const Change& c : changes()) {
        SCOPED_TRACE(c.what);
        const std::string answer = utf8(c.run(env));
        // Searched for anywhere in the answer, because each kind of change may put its own words
        // in front.
        EXPECT_NE(answer.find("Error Executing SQL; FileMaker Error: "), std::string::npos) << answer;
        EXPECT_NE(answer.find("(1225)"), std::string::npos) << answer;
        // An error alone would not prove that the file was left as it was, so the host is asked as
        // well.
        EXPECT_FALSE(changed(c, host(), session));
        EXPECT_TRUE(queueCopy().empty());
    }
}

// Needs the execution core's mend that a schema change below interface 52
// runs at once (and fails with 1225) instead of answering "SQL Queued.";
// enabled once that change is merged.
TEST_F(SchemaChangeTest, BelowInterface52On85HostsChangesFailWithTheHostsError)
{
    useVersion(kVersions[1]);  // 10.0 with interface 51
    for (const Change& c : changes()) {
        SCOPED_TRACE(c.what);
        const std::string answer = utf8(c.run(env));
        EXPECT_NE(answer.find("(1225)"), std::string::npos) << answer;
        EXPECT_TRUE(queueCopy().empty());
        EXPECT_FALSE(changed(c, host(), session));
    }
}

// Each case breaks one rule and expects that rule's message. Names in messages keep the caller's
// blanks, although the comparison with existing names ignores them.
TEST_F(SchemaChangeTest, ChecksComeFirstAndRefuseWithoutSending)
{
    useVersion(kVersions[4]);
    const struct {
        const char* what;
        std::function<ucstring(const fmx::ExprEnv&)> run;
        const char* answer;
    } cases[] = {
        {"blank table",
         [](const fmx::ExprEnv& e) { return sqlAddTable(e, U(u""), U(u"  "), MoxVariableArray(), false); },
         "You must specify a Name for the new Table."},
        {"existing table",
         [](const fmx::ExprEnv& e) { return sqlAddTable(e, U(u""), U(u" crème "), MoxVariableArray(), false); },
         "A Table named \" crème \" already exists."},
        {"column type carrying a column",
         [](const fmx::ExprEnv& e) {
             // A column type goes into the statement without quotes, so only known type words may
             // pass. Sent as written, this text would add a second column "Evil" to the new table.
             MoxVariableArray fields;
             fields.addStringVariable(U(u"Name"), U(u"varchar, \"Evil\" numeric"), true);
             return sqlAddTable(e, U(u""), U(u"New"), fields, false);
         },
         "Unknown Field Type."},
        {"missing table", [](const fmx::ExprEnv& e) { return sqlRemoveTable(e, U(u""), U(u" Nope "), false); },
         "A Table named \" Nope \" does not exist."},
        {"field type with a size",
         [](const fmx::ExprEnv& e) {
             return sqlAddField(e, U(u""), U(u"Contacts"), U(u"X"), U(u"varchar(10)"), false, false);
         },
         "Unknown Field Type."},
        {"field type with a tab",
         [](const fmx::ExprEnv& e) {
             // A tab does not do as a separator, while "VARCHAR Global" with a blank is accepted
             // among the changes above.
             return sqlAddField(e, U(u""), U(u"Contacts"), U(u"X"), U(u"varchar\tglobal"), false, false);
         },
         "Unknown Field Type."},
        {"field type with more",
         [](const fmx::ExprEnv& e) {
             return sqlAddField(e, U(u""), U(u"Contacts"), U(u"X"), U(u"varchar global, \"Y\" numeric"), false, false);
         },
         "Unknown Field Type."},
        {"existing field before a bad type",
         [](const fmx::ExprEnv& e) {
             return sqlAddField(e, U(u""), U(u"Contacts"), U(u" name "), U(u""), false, false);
         },
         "A Field named \" name \" already exists in \"Contacts\"."},
        {"rowid exists",
         [](const fmx::ExprEnv& e) {
             // rowid is no field of kShop, but the name is taken all the same, so a field cannot
             // be added under it.
             return sqlAddField(e, U(u""), U(u"Contacts"), U(u"ROWID"), U(u"varchar"), false, false);
         },
         "A Field named \"ROWID\" already exists in \"Contacts\"."},
        {"missing field",
         [](const fmx::ExprEnv& e) {
             return sqlRemoveField(e, U(u""), U(u"Contacts"), U(u"Nope"), false, false, false);
         },
         "A Field named \"Nope\" does not exist in \"Contacts\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host().clearRecord();
        EXPECT_EQ(utf8(c.run(env)), c.answer);
        // On this host a change would wait in the queue and not appear among the statements sent.
        // Both places are therefore checked. Lookups are allowed, so just the three verbs that
        // change a schema are looked for.
        EXPECT_TRUE(queueCopy().empty());
        for (const auto& s : sqlReceived())
            for (std::u16string_view verb : {u"CREATE", u"DROP", u"ALTER"})
                EXPECT_NE(s.rfind(verb, 0), 0u) << moxhost::hostUtf8(s);
    }
}

// ---- literals

TEST(SQLLiteralsTest, DatesTimesAndTextInTheirSQLForms)
{
    // The form of a literal depends on the host constants, which the functions below read without
    // being passed them. There is no fixture here, so the test sets them itself.
    setFMHostConstants(56, 3, U(u"Server 19.6.3"));
    MoxDateTime moment;
    MoxDateTimeComponents parts;
    parts.year = 2024, parts.month = 3, parts.day = 7, parts.hour = 9, parts.minute = 5, parts.second = 7,
    parts.millisecond = 250;
    moment.encodeDateTime(parts);
    EXPECT_EQ(utf8(sqlDateTimeString(moment, SQLDateTimeFormatDate, false)), "2024-03-07");
    EXPECT_EQ(utf8(sqlDateTimeString(moment, SQLDateTimeFormatTime, false)), "09:05:07.250");
    // With the last argument true the value is wrapped in quotes after its type word; with false
    // it is the bare text.
    EXPECT_EQ(utf8(sqlDateTimeString(moment, SQLDateTimeFormatTimestamp, true)), "timestamp '2024-03-07 09:05:07.250'");
    EXPECT_EQ(utf8(sqlDateTimeString(moment, SQLDateTimeFormatDate, true)), "date '2024-03-07'");
    // A format that is none of the three gives an empty text, even when the type word and quotes
    // are asked for.
    EXPECT_EQ(utf8(sqlDateTimeString(moment, static_cast<SQLDateTimeFormat>(3), true)), "");
    // Tests the padding: 5 seconds and 7 milliseconds must become 05.007. Without the zeros, ".7"
    // would read as 700 milliseconds. The parts have to be encoded again, because changing them
    // does not alter the moment.
    parts.second = 5, parts.millisecond = 7;
    moment.encodeDateTime(parts);
    EXPECT_EQ(utf8(sqlDateTimeString(moment, SQLDateTimeFormatTime, true)), "time '09:05:05.007'");

    EXPECT_EQ(utf8(sqlEscapeString(U(u"It's"))), "It''s");
    EXPECT_EQ(utf8(sqlEscapeString(U(u"a\\b"))), "a\\b");
    // At interface 51 a backslash is doubled, while at 56 it stays single. Quotes are doubled on
    // both, so a backslash followed by a quote grows from two characters to four.
    setFMHostConstants(51, 3, U(u"Pro 10.0v3"));
    EXPECT_EQ(utf8(sqlEscapeString(U(u"a\\b"))), "a\\\\b");
    EXPECT_EQ(utf8(sqlEscapeString(U(u"\\'"))), "\\\\''");
    // Puts the constants back to the newer host, so that a test run after this one does not
    // inherit the rules of interface 51.
    setFMHostConstants(56, 3, U(u"Server 19.6.3"));
}

TEST(SQLLiteralsTest, AFieldValueTakesTheFormOfItsFieldsType)
{
    setFMHostConstants(56, 3, U(u"Server 19.6.3"));
    // The field's type is what follows the last equals sign, so "A=B=Number" describes the field
    // "A=B". "Calculation (Number)" must act as Number and "Global Date" as Date.
    const ucstringlist types = {
        U(u"Amount=Number"), U(u"Calc=Calculation (Number)"), U(u"Name=Text"), U(u"Born=Global Date"),
        U(u"At=Time"),       U(u"Stamp=Timestamp"),           U(u"A=B=Number")};
    MoxDateTime moment;
    MoxDateTimeComponents parts;
    parts.year = 2024, parts.month = 3, parts.day = 7, parts.hour = 9, parts.minute = 5, parts.second = 7,
    parts.millisecond = 250;
    moment.encodeDateTime(parts);

    auto text = [](const char16_t* name, const char16_t* value) {
        MoxVariable v;
        v.setStringValue(U(value));
        v.setName(U(name));
        return v;
    };
    auto date = [&](const char16_t* name) {
        MoxVariable v;
        v.setDateValue(moment);
        v.setName(U(name));
        return v;
    };
    MoxVariable real;
    real.setFloatValue(1234567.89);
    // Written in small letters while the list has "Amount", so the type must be found whatever the
    // case. The value must come out as 1234567.89, with no exponent and no rounding.
    real.setName(U(u"amount"));
    MoxVariable list;
    // A list becomes one text literal with its items joined by a carriage return.
    list.setListValue({U(u"a"), U(u"b")});
    list.setName(U(u"Name"));

    // Strings meant for a number, date or time field are wrapped in a cast, even the empty one,
    // while a text field gets a plain quoted literal. A moment uses the typed form instead and is
    // cut to what the field holds: just the day for "Born", just the time for "At". For "Nowhere",
    // which is not in the list, the full timestamp is kept.
    const struct {
        MoxVariable value;
        const char* literal;
    } cases[] = {
        {text(u"Amount", u"12"), "cast('12' as numeric)"},
        {text(u"Calc", u"12"), "cast('12' as numeric)"},
        {text(u"Name", u"12"), "'12'"},
        {text(u"Amount", u""), "cast('' as numeric)"},
        {text(u"Name", u"It's"), "'It''s'"},
        {text(u"Stamp", u"2024-03-07 09:05:07"), "cast('2024-03-07 09:05:07' as timestamp)"},
        {text(u"At", u"09:05"), "cast('09:05' as time)"},
        {text(u"A=B", u"1"), "cast('1' as numeric)"},
        {date(u"Nowhere"), "timestamp '2024-03-07 09:05:07.250'"},
        {date(u"At"), "time '09:05:07.250'"},
        {date(u"Stamp"), "timestamp '2024-03-07 09:05:07.250'"},
        {date(u"Born"), "date '2024-03-07'"},
        {real, "cast('1234567.89' as numeric)"},
        {list, "'a\rb'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.literal);
        EXPECT_EQ(utf8(sqlFieldValueLiteral(c.value, types)), c.literal);
    }
}

}  // namespace
