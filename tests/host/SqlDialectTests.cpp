// The host's SQL dialect turned into SQLite: each rewrite, and text inside
// string literals and quoted names left exactly as written.
#include "SqlDialect.h"

#include <gtest/gtest.h>

#include <map>

using namespace moxhost;
using namespace moxhost::model;

namespace {

std::string u8(const std::u16string& s)
{
    return std::string(s.begin(), s.end());
}  // tests use ASCII only
std::u16string u16(std::string_view s)
{
    return std::u16string(s.begin(), s.end());
}

// Contacts and Invoices, with a second occurrence "Billing Contacts" of Contacts.
class FakeSchema : public DialectSchema {
public:
    // Gives the base table as spelled in the list below, or nullopt for a name that is no
    // occurrence. "FileMaker_Tables" is such a name, and the case that selects from it expects the
    // name to pass through unchanged.
    std::optional<std::u16string> baseTableOf(std::u16string_view occ) const override
    {
        for (auto& [to, base] : occurrences)
            if (hostNamesEqual(to, occ))
                return base;
        return std::nullopt;
    }
    // Decides what a plus between two fields means: "Name" + "City" is expected to become ||,
    // while "Age" + 1 stays arithmetic. The entries are keyed by base table, so "Billing Contacts"
    // finds nothing here; an occurrence has to go through baseTableOf first.
    bool isTextField(std::u16string_view base, std::u16string_view field) const override
    {
        for (auto& [b, f] : textFields)
            if (hostNamesEqual(b, base) && hostNamesEqual(f, field))
                return true;
        return false;
    }
    // "Tags" is tested first because it is also in textFields, where it would count as a single
    // value. Other text fields have 1 repetition, and whatever is not a text field, "Age"
    // included, has 0.
    int repetitionsOf(std::u16string_view base, std::u16string_view field) const override
    {
        if (hostNamesEqual(base, u"Contacts") && hostNamesEqual(field, u"Tags"))
            return 3;
        return isTextField(base, field) ? 1 : 0;
    }
    // Each pair is the occurrence name, then its base table. Only "Billing Contacts" differs from
    // its base, so it is the name whose rewriting shows in the expected texts; the other two come
    // out as they went in.
    std::vector<std::pair<std::u16string, std::u16string>> occurrences = {
        {u"Contacts", u"Contacts"}, {u"Billing Contacts", u"Contacts"}, {u"Invoices", u"Invoices"}};
    // Text fields are looked up by table and name, but "Age" and "Total" are numbers in whatever
    // table is asked for. Other names, such as "Due", have no known type, so the date cases have
    // to work from the literal alone.
    std::optional<FieldType> fieldTypeOf(std::u16string_view base, std::u16string_view field) const override
    {
        if (isTextField(base, field))
            return FieldType::Text;
        if (hostNamesEqual(field, u"Age") || hostNamesEqual(field, u"Total"))
            return FieldType::Number;
        return std::nullopt;
    }
    // Here the base table comes first and the field second, unlike the occurrence pairs, where the
    // base table is the second part.
    std::vector<std::pair<std::u16string, std::u16string>> textFields = {
        {u"Contacts", u"Name"}, {u"Contacts", u"City"}, {u"Contacts", u"Tags"}, {u"Invoices", u"Notes"}};
};

// One statement in the host's dialect with the complete SQLite text it must become. The label only
// names the case in test output and plays no part in the check.
struct RewriteCase {
    const char* what;
    const char* input;
    // Compared whole, so parameter numbers matter. They follow the order of the question marks in
    // the input: in OFFSET ? ROWS FETCH FIRST ? ROWS ONLY the offset is ?1 and the count ?2, and
    // stay so although SQLite wants LIMIT first, giving LIMIT ?2 OFFSET ?1.
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RewriteCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const RewriteCase& c, std::ostream* os)
{
    *os << c.what;
}

class Rewrite : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(Rewrite, TranslatesToSQLite)
{
    FakeSchema schema;
    TranslatedStatement out;
    std::u16string error;
    // Stops the case on a refusal and prints the translator's reason, as comparing the output
    // would then say nothing useful.
    ASSERT_TRUE(translateSql(u16(GetParam().input), schema, out, error)) << u8(error);
    // An exact comparison, in which blanks and letter case count: the four blanks after the plus
    // in '=' +    cast(...) must still stand after the ||. A rewrite that tidies spacing would
    // fail here even if SQLite ran the result alike.
    EXPECT_EQ(u8(out.sqlite), GetParam().expected);
}

// Some rows pin down values as well as syntax. SQLite divides integers to an integer, so 7/2 would
// be 3; with * 1.0 it is 3.5. Powers group from the left: 2 ** 3 ** 2 is (2^3)^2 = 64, not 2^9 =
// 512. WITH TIES uses LIMIT -1, which is no limit in SQLite, and appends the count 3 and "Age" + 1
// as columns; the second sort key, 1, is the number of a selected column and gets none. In the ALL
// case, IS NOT 1 also catches a comparison that yields NULL.
const RewriteCase kRewrites[] = {
    {"date literal", R"(SELECT * FROM "Invoices" WHERE "Due" = DATE '2024-03-07')",
     R"(SELECT * FROM "Invoices" WHERE "Due" = '2024-03-07')"},
    {"date literal in lower case", R"(SELECT * FROM "Invoices" WHERE "Due" = date '2024-03-07')",
     R"(SELECT * FROM "Invoices" WHERE "Due" = '2024-03-07')"},
    {"time literal keeps its fraction without trailing zeros",
     R"(SELECT * FROM "Invoices" WHERE "At" = time '09:05:07.250')",
     R"(SELECT * FROM "Invoices" WHERE "At" = '09:05:07.25')"},
    {"timestamp literal in mixed case",
     R"(SELECT * FROM "Invoices" WHERE "Sent" = TimeStamp '2024-03-07 09:05:07.000')",
     R"(SELECT * FROM "Invoices" WHERE "Sent" = '2024-03-07 09:05:07')"},
    {"escape-brace date literal", R"(SELECT * FROM "Invoices" WHERE "Due" = {d '2024-03-07'})",
     R"(SELECT * FROM "Invoices" WHERE "Due" = '2024-03-07')"},
    {"plus beside text literals concatenates, blanks kept",
     R"(SELECT "TableName" + '=' +    cast("TableID" AS varchar) FROM "FileMaker_Tables")",
     R"(SELECT "TableName" || '=' ||    fm_varchar("TableID") FROM "FileMaker_Tables")"},
    {"plus around upper() of a text field",
     "SELECT * FROM \"Contacts\" WHERE '\r' + upper(\"Tags\") + '\r' LIKE '%\rRED\r%'",
     "SELECT * FROM \"Contacts\" WHERE '\r' || upper(\"Tags\") || '\r' LIKE '%\rRED\r%'"},
    {"plus between two text fields", R"(SELECT "Name" + "City" FROM "Contacts")",
     R"(SELECT "Name" || "City" FROM "Contacts")"},
    {"plus between a qualified text field and a number field", R"(SELECT "Contacts"."City" + "Age" FROM "Contacts")",
     R"(SELECT "Contacts"."City" || "Age" FROM "Contacts")"},
    {"empty text before rowid", R"(SELECT ''+rowid FROM "Contacts")", R"(SELECT ''||rowid FROM "Contacts")"},
    {"a concatenation chain stays one", R"(SELECT 'n' + "Age" + 1, "Age" + 1 FROM "Contacts" WHERE "Age" + 1 = 2)",
     R"(SELECT 'n' || "Age" || 1, "Age" + 1 FROM "Contacts" WHERE "Age" + 1 = 2)"},
    {"a parenthesized concatenation is text", R"(SELECT ('n' + "Age") + 1 FROM "Contacts")",
     R"(SELECT ('n' || "Age") || 1 FROM "Contacts")"},
    {"LEFT and RIGHT as functions, not joins",
     R"(SELECT LEFT("Name", 2) + Right("City", 1) FROM "Contacts" LEFT JOIN "Invoices" ON 1 = 1)",
     R"(SELECT fm_left("Name", 2) || fm_right("City", 1) FROM "Contacts" LEFT JOIN "Invoices" ON 1 = 1)"},
    {"plus between numbers stays arithmetic", R"(SELECT "Age" + 1 FROM "Contacts")",
     R"(SELECT "Age" + 1 FROM "Contacts")"},
    {"division is by decimals", R"(SELECT "Age" / 2, 7/2 FROM "Contacts")",
     R"(SELECT "Age" * 1.0 / 2, 7* 1.0 /2 FROM "Contacts")"},
    {"unary plus stays", R"(SELECT * FROM "Contacts" WHERE "Age" = +1)",
     R"(SELECT * FROM "Contacts" WHERE "Age" = +1)"},
    {"cast to numeric", R"(SELECT * FROM "Contacts" WHERE "Age" IN (cast('30' AS numeric), CAST('40' as NUMERIC)))",
     R"(SELECT * FROM "Contacts" WHERE "Age" IN (fm_numeric('30'), fm_numeric('40')))"},
    {"cast to date, time and timestamp",
     R"(SELECT cast('2024-03-07' as date), Cast('9:05' AS Time), cast(x AS TIMESTAMP) FROM "Contacts")",
     R"(SELECT fm_date('2024-03-07'), fm_time('9:05'), fm_timestamp(x) FROM "Contacts")"},
    {"nested cast", R"(SELECT cast(cast("Age" AS varchar) AS numeric) FROM "Contacts")",
     R"(SELECT fm_numeric(fm_varchar("Age")) FROM "Contacts")"},
    {"cast to another type passes", R"(SELECT CAST("Age" AS INTEGER) FROM "Contacts")",
     R"(SELECT CAST("Age" AS INTEGER) FROM "Contacts")"},
    {"occurrence in FROM gets its base table and keeps its name as alias",
     R"(SELECT "Billing Contacts".* FROM "Billing Contacts")",
     R"(SELECT "Billing Contacts".* FROM "Contacts" AS "Billing Contacts")"},
    {"occurrence with its own alias", R"(SELECT b."Name" FROM "Billing Contacts" b WHERE b.rowid = 2)",
     R"(SELECT b."Name" FROM "Contacts" b WHERE b.rowid = 2)"},
    {"occurrences in a FROM list and a JOIN",
     R"(SELECT * FROM "Invoices", "Billing Contacts" JOIN billing contacts2 ON 1 = 1)",
     R"(SELECT * FROM "Invoices", "Contacts" AS "Billing Contacts" JOIN billing contacts2 ON 1 = 1)"},
    {"occurrence in a subquery",
     R"(SELECT * FROM "Invoices" WHERE "ContactID" IN (SELECT rowid FROM "Billing Contacts"))",
     R"(SELECT * FROM "Invoices" WHERE "ContactID" IN (SELECT rowid FROM "Contacts" AS "Billing Contacts"))"},
    {"update through an occurrence", R"(UPDATE "Billing Contacts" SET "City" = 'Bern' WHERE rowid = 3)",
     R"(UPDATE "Contacts" AS "Billing Contacts" SET "City" = 'Bern' WHERE rowid = 3)"},
    {"insert through an occurrence", R"(INSERT INTO "Billing Contacts" ("Name") VALUES ('Ann'))",
     R"(INSERT INTO "Contacts" ("Name") VALUES ('Ann'))"},
    {"delete through an occurrence", R"(DELETE FROM "Billing Contacts" WHERE rowid = 3)",
     R"(DELETE FROM "Contacts" AS "Billing Contacts" WHERE rowid = 3)"},
    {"string literals are left alone",
     R"(SELECT 'DATE ''2024-1-1'' + cast(x AS date) FROM "Billing Contacts"' FROM "Contacts" WHERE "Name" = 'a + b')",
     R"(SELECT 'DATE ''2024-1-1'' + cast(x AS date) FROM "Billing Contacts"' FROM "Contacts" WHERE "Name" = 'a + b')"},
    {"quoted names are left alone", R"(SELECT "date" FROM "Contacts" WHERE "Billing Contacts" = 1)",
     R"(SELECT "date" FROM "Contacts" WHERE "Billing Contacts" = 1)"},
    {"parameters are numbered", R"(SELECT * FROM "Contacts" WHERE "Name" = ? AND "Age" > ?)",
     R"(SELECT * FROM "Contacts" WHERE "Name" = ?1 AND "Age" > ?2)"},
    {"offset and fetch first become limit and offset",
     R"(SELECT "Name" FROM "Contacts" ORDER BY "Name" OFFSET ? ROWS FETCH FIRST ? ROWS ONLY)",
     R"(SELECT "Name" FROM "Contacts" ORDER BY "Name" LIMIT ?2 OFFSET ?1)"},
    {"fetch first alone", R"(SELECT rowid FROM "Contacts" FETCH FIRST ROW ONLY)",
     R"(SELECT rowid FROM "Contacts" LIMIT 1 OFFSET 0)"},
    {"fetch first n percent counts the query's rows",
     R"(SELECT "Name" FROM "Contacts" ORDER BY "Name" FETCH FIRST ? PERCENT ROWS ONLY)",
     R"(SELECT "Name" FROM "Contacts" ORDER BY "Name" LIMIT (SELECT CEIL(count(*) * ?1 / 100.0) FROM )"
     R"((SELECT "Name" FROM "Contacts" ORDER BY "Name")) OFFSET 0)"},
    {"with ties reads on, the count and the order values as hidden columns",
     R"(SELECT "Name", "Age" FROM "Contacts" ORDER BY "Age" + 1 DESC, 1 OFFSET 2 ROWS FETCH FIRST 3 ROWS WITH TIES)",
     R"(SELECT "Name", "Age" , 3, "Age" + 1 FROM "Contacts" ORDER BY "Age" + 1 DESC, 1 LIMIT -1 OFFSET 2)"},
    {"powers bind tighter than * and go from left to right",
     R"(SELECT 2 * "Age" ^ 2 + 1, 2 ** 3 ** 2, -2 ^ 0.5 FROM "Contacts")",
     R"(SELECT 2 * fm_power("Age", 2) + 1, fm_power(fm_power(2, 3), 2), -fm_power(2, 0.5) FROM "Contacts")"},
    {"position of a text in a text", R"(SELECT POSITION('a' + 'b' IN "Name") FROM "Contacts")",
     R"(SELECT instr("Name", 'a' || 'b') FROM "Contacts")"},
    {"strval of a condition, not of a CASE",
     R"(SELECT STRVAL("Age" > 1), STRVAL(CASE WHEN 1 = 1 THEN 2 END) FROM "Contacts")",
     R"(SELECT fm_truth("Age" > 1), STRVAL(CASE WHEN 1 = 1 THEN 2 END) FROM "Contacts")"},
    {"today and the older DATE() and TIME()", R"(SELECT TODAY, DATE(), TIME() FROM "Contacts")",
     R"(SELECT fm_current_date(), fm_current_date(), fm_current_time() FROM "Contacts")"},
    {"a repetition number in brackets", R"(SELECT "Tags"[1], "Tags"[2] FROM "Contacts")",
     R"(SELECT "Tags", "Tags[2]" FROM "Contacts")"},
    {"LEFT OUTER JOIN", R"(SELECT 1 FROM "Contacts" LEFT OUTER JOIN "Invoices" ON 1 = 1)",
     R"(SELECT 1 FROM "Contacts" LEFT OUTER JOIN "Invoices" ON 1 = 1)"},
    {"an empty text compared or given is NULL, joined it stays",
     R"(UPDATE "Contacts" SET "City" = '' WHERE "Name" <> '' AND "Tags" IN ('', 'x') AND '' + "Name" = 'a')",
     R"(UPDATE "Contacts" SET "City" = NULL WHERE "Name" <> NULL AND "Tags" IN (NULL, 'x') AND '' || "Name" = 'a')"},
    {"date arithmetic takes whole terms",
     R"(SELECT DATE '2024-03-07' + 2 * 3 - 1, {d '2024-01-01'} - "Age" FROM "Contacts")",
     R"(SELECT fm_datetime(fm_datetime('2024-03-07', 2 * 3, 'D+N'), 1, 'D-N'), fm_datetime('2024-01-01', "Age", 'D-N') FROM "Contacts")"},
    {"today and the account", R"(SELECT CURRENT_DATE, CURDATE(), USER FROM "Contacts")",
     R"(SELECT fm_current_date(), fm_current_date(), fm_user() FROM "Contacts")"},
    {"minus beside a text", R"(SELECT "Name" - 'x' FROM "Contacts")",
     R"(SELECT fm_text_minus("Name", 'x') FROM "Contacts")"},
    {"truncate table through an occurrence", R"(TRUNCATE TABLE "Billing Contacts")", R"(DELETE FROM "Contacts")"},
    {"for update is dropped", R"(SELECT "Name" FROM "Contacts" FOR UPDATE OF "Name")",
     R"(SELECT "Name" FROM "Contacts" )"},
    {"a quantified comparison", R"(SELECT 1 FROM "Contacts" WHERE "Age" + 1 > ALL (SELECT "Total" FROM "Invoices"))",
     R"(SELECT 1 FROM "Contacts" WHERE NOT EXISTS (WITH "mox_q"("mox_v") AS (SELECT "Total" FROM "Invoices") )"
     R"(SELECT 1 FROM "mox_q" WHERE ("Age" + 1 > "mox_v") IS NOT 1))"},
    {"comments and a trailing semicolon", "SELECT rowid -- DATE 'x'\nFROM \"Contacts\";",
     "SELECT rowid -- DATE 'x'\nFROM \"Contacts\""},
};

// Makes a separate test of each array entry, so a new case needs only a new row.
INSTANTIATE_TEST_SUITE_P(Dialect, Rewrite, ::testing::ValuesIn(kRewrites));

// A schema change is checked twice: as SQLite text and as the description that the translation
// returns beside it. Details that the SQLite text drops can be seen only in the description.
struct DdlCase {
    const char* input;
    StatementKind kind;
    // For ALTER ... DEFAULT this is no whole statement but just the clause, such as DEFAULT
    // ('Bern'), and it is empty for DROP DEFAULT. SQLite's ALTER TABLE has no form for changing a
    // default.
    const char* expected;
    // The name as the statement gives it, not the base table: for "Billing Contacts" the SQLite
    // text says "Contacts" while this stays "Billing Contacts".
    const char* table;
    const char* column;  // the field named, or the first column defined
    // Compared only if the translation lists columns. In a row such as DROP TABLE, this and the
    // flag below merely fill the struct.
    FieldType type;
    // The word global does not reach SQLite: "Amount" numeric global becomes "Amount" FMNUMBER, so
    // this flag is the one place where it survives.
    bool global;
};

void PrintTo(const DdlCase& c, std::ostream* os)
{
    *os << c.input;
}

class Ddl : public ::testing::TestWithParam<DdlCase> {};

// Goes through the same translateSql as the queries; the kind in the result tells a caller which
// change was asked for, and the table and column say where.
TEST_P(Ddl, TranslatesAndDescribesTheChange)
{
    FakeSchema schema;
    TranslatedStatement out;
    std::u16string error;
    const DdlCase& c = GetParam();
    ASSERT_TRUE(translateSql(u16(c.input), schema, out, error)) << u8(error);
    EXPECT_EQ(out.kind, c.kind);
    EXPECT_EQ(u8(out.sqlite), c.expected);
    EXPECT_EQ(u8(out.table), c.table);
    // Statements that define fields report them in columns, and only the first is checked here, so
    // later fields are covered by the SQLite text alone. The others name their field in column,
    // which is empty for DROP TABLE.
    if (!out.columns.empty()) {
        EXPECT_EQ(u8(out.columns[0].name), c.column);
        EXPECT_EQ(out.columns[0].type, c.type);
        EXPECT_EQ(out.columns[0].global, c.global);
    } else {
        EXPECT_EQ(u8(out.column), c.column);
    }
}

// The type names carry SQLite's affinity rules: names containing TEXT get text affinity,
// FMCONTAINER_BLOB gets BLOB, and FMNUMBER, matching no rule, gets NUMERIC. Defaults that call a
// function stand in parentheses, as SQLite requires. MAXREPETITIONS 2 makes two columns, "R" and
// "R[2]", and only the first keeps the default. Index names are built from base table and field,
// so an index created through "Billing Contacts" and one dropped on "Contacts" both mean
// mox_idx_Contacts_City.
const DdlCase kDdl[] = {
    {R"(CREATE TABLE "Invoices2" ("Amount" numeric global, "Name" varchar(40)))", StatementKind::CreateTable,
     R"(CREATE TABLE "Invoices2" ("Amount" FMNUMBER, "Name" FMTEXT))", "Invoices2", "Amount", FieldType::Number, true},
    {R"(create table T ("When" TIMESTAMP NOT NULL, "Pic" blob))", StatementKind::CreateTable,
     R"(CREATE TABLE "T" ("When" FMTIMESTAMP_TEXT NOT NULL, "Pic" FMCONTAINER_BLOB))", "T", "When",
     FieldType::Timestamp, false},
    {R"(ALTER TABLE "Billing Contacts" ADD "Note" varchar global)", StatementKind::AlterAdd,
     R"(ALTER TABLE "Contacts" ADD COLUMN "Note" FMTEXT)", "Billing Contacts", "Note", FieldType::Text, true},
    {R"(alter table "Invoices" add column "Due" date)", StatementKind::AlterAdd,
     R"(ALTER TABLE "Invoices" ADD COLUMN "Due" FMDATE_TEXT)", "Invoices", "Due", FieldType::Date, false},
    {R"(ALTER TABLE "Billing Contacts" DROP "Note")", StatementKind::AlterDrop,
     R"(ALTER TABLE "Contacts" DROP COLUMN "Note")", "Billing Contacts", "Note", FieldType::Text, false},
    {R"(DROP TABLE "Billing Contacts")", StatementKind::DropTable, R"(DROP TABLE "Contacts")", "Billing Contacts", "",
     FieldType::Text, false},
    {R"(CREATE INDEX ON "Billing Contacts"."City")", StatementKind::CreateIndex,
     R"(CREATE INDEX IF NOT EXISTS "mox_idx_Contacts_City" ON "Contacts" ("City"))", "Billing Contacts", "City",
     FieldType::Text, false},
    {R"(DROP INDEX ON "Contacts" ("City"))", StatementKind::DropIndex,
     R"(DROP INDEX IF EXISTS "mox_idx_Contacts_City")", "Contacts", "City", FieldType::Text, false},
    {R"(CREATE TABLE "D" ("U" varchar DEFAULT USER NOT NULL, "T" timestamp DEFAULT CURTIMESTAMP(), "R" varchar MAXREPETITIONS 2 DEFAULT 'r'))",
     StatementKind::CreateTable,
     R"(CREATE TABLE "D" ("U" FMTEXT DEFAULT (fm_user()) NOT NULL, "T" FMTIMESTAMP_TEXT DEFAULT (fm_current_timestamp()), )"
     R"("R" FMTEXT DEFAULT 'r', "R[2]" FMTEXT))",
     "D", "U", FieldType::Text, false},
    {R"(ALTER TABLE "Billing Contacts" ALTER COLUMN "City" SET DEFAULT 'Bern')", StatementKind::AlterDefault,
     R"(DEFAULT ('Bern'))", "Billing Contacts", "City", FieldType::Text, false},
    {R"(ALTER TABLE "Contacts" ALTER "City" SET DEFAULT CURRENT_DATE)", StatementKind::AlterDefault,
     R"(DEFAULT (fm_current_date()))", "Contacts", "City", FieldType::Text, false},
    {R"(ALTER TABLE "Contacts" ALTER "City" DROP DEFAULT)", StatementKind::AlterDefault, "", "Contacts", "City",
     FieldType::Text, false},
};

INSTANTIATE_TEST_SUITE_P(Dialect, Ddl, ::testing::ValuesIn(kDdl));

// A statement that must not be translated, with the part of the message that tells the user why.
struct RefusedCase {
    const char* input;
    // The search is case-sensitive, and messages repeat a name as it was typed: SELECT Date
    // answers "Date is a reserved word", AS time answers "time is a reserved word".
    const char* messagePart;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.input;
}

class Refused : public ::testing::TestWithParam<RefusedCase> {};

// Both halves matter: the call must return false, and the error must give the expected reason, so
// a statement refused for some other cause still fails. What is left in the output after a refusal
// is not checked.
TEST_P(Refused, AnswersAClearError)
{
    FakeSchema schema;
    TranslatedStatement out;
    std::u16string error;
    EXPECT_FALSE(translateSql(u16(GetParam().input), schema, out, error));
    EXPECT_NE(u8(error).find(GetParam().messagePart), std::string::npos) << u8(error);
}

// Several rows sit just beyond a form that is accepted. DATE '2024-02-30' has the right shape but
// is no calendar day, while '2009-1-1' is a real day without its leading zeros. A trailing
// semicolon passes among the rewrites, but text after it is refused here. FETCH FIRST works at the
// end of the outer query and is refused inside a subquery. LIMIT and || appear in translated
// output, yet are refused as input.
const RefusedCase kRefused[] = {
    {"SELECT 'open", "Text constant must end with a quotation mark"},
    {"SELECT \"open FROM x", "Quoted name must end with a double quote"},
    {"SELECT * FROM \"Invoices\" WHERE \"Due\" = DATE '2024-02-30'", "Invalid DATE literal '2024-02-30'"},
    {"SELECT TIME '10:75:00'", "Invalid TIME literal"},
    {"SELECT TIMESTAMP '2024-03-07 24:00:00'", "Invalid TIMESTAMP literal"},
    {"SELECT (1", "Unbalanced parenthesis"},
    {"SELECT 1; DROP TABLE \"Contacts\"", "Only one statement"},
    {"PRAGMA case_sensitive_like = OFF", "Unsupported statement: PRAGMA"},
    {"ATTACH DATABASE '/tmp/x' AS x", "Unsupported statement: ATTACH"},
    {"CREATE TABLE \"X\" ()", "at least one field"},
    {"CREATE TABLE \"X\" (\"A\" picture)", "Unknown type picture for field \"A\""},
    {"CREATE TABLE \"X\" (\"A\" varchar date)", "conflicting types"},
    {"CREATE VIEW v AS SELECT 1", "Only CREATE TABLE and CREATE INDEX"},
    {"ALTER TABLE \"Contacts\" RENAME TO x", "supports ADD, DROP and ALTER ... DEFAULT only"},
    {"ALTER TABLE \"Contacts\" ALTER \"City\" SET 'x'", "expects SET DEFAULT or DROP DEFAULT"},
    {"CREATE TABLE \"X\" (\"A\" varchar MAXREPETITIONS 0)", "needs a repetition count from 1 to 1000"},
    {"SELECT CAST(1)", "CAST needs AS"},
    {"", "The statement is empty"},
    {"SELECT * FROM \"Contacts\" FETCH FIRST 10 ROWS WITH TIES", "WITH TIES needs ORDER BY"},
    {"SELECT rowid FROM \"Contacts\" UNION SELECT rowid FROM \"Invoices\" ORDER BY 1 FETCH FIRST 1 ROWS WITH TIES",
     "WITH TIES needs a single SELECT"},
    {"SELECT * FROM \"Contacts\" FETCH FIRST 1 ROWS WITH", "FETCH FIRST needs ROWS ONLY or ROWS WITH TIES"},
    {"SELECT 2 ^ FROM \"Contacts\"", "^ needs a number on each side"},
    {"SELECT POSITION('a', \"Name\") FROM \"Contacts\"", "POSITION needs (text IN text)"},
    // forms the host documents as unsupported
    {"SELECT * FROM \"Invoices\" WHERE \"Due\" = DATE '2009-1-1'", "write it as 'YYYY-MM-DD'"},
    {"SELECT * FROM \"Invoices\" WHERE \"Due\" = {d '2024-03-07 10:00:00'}", "Invalid DATE literal"},
    {"SELECT * FROM \"Invoices\" WHERE \"Sent\" = TIMESTAMP '2024-03-07 9:05:00'",
     "write it as 'YYYY-MM-DD HH:MM:SS[.fff]'"},
    {"SELECT * FROM \"Invoices\" WHERE \"Sent\" = TIMESTAMP '2024-03-07T09:05:00'", "Invalid TIMESTAMP literal"},
    {"SELECT * FROM \"Invoices\" WHERE \"Sent\" = TIMESTAMP '2024-03-07'", "Invalid TIMESTAMP literal"},
    {"SELECT CAST(\"Name\" AS TEXT) FROM \"Contacts\"", "CAST to TEXT is not supported"},
    {"SELECT _rowid_ FROM \"Contacts\"", "A name beginning with _ must be in double quotes: _rowid_"},
    {"SELECT \"Name\" FROM _Contacts", "A name beginning with _ must be in double quotes"},
    {"SELECT \"Name\" FROM \"Contacts\" ORDER BY \"Name\" NULLS LAST", "NULLS LAST is not supported"},
    {"CREATE TABLE \"X\" (DEC varchar)", "DEC is a reserved word"},
    {"CREATE TABLE Size (\"A\" varchar)", "Size is a reserved word"},
    {"CREATE TABLE \"X\" (_a varchar)", "A name beginning with _"},
    {"ALTER TABLE \"Contacts\" ADD date date", "date is a reserved word"},
    {"SELECT * FROM \"Contacts\" FETCH FIRST 10", "FETCH FIRST needs ROWS ONLY"},
    // SQLite's own forms, and joins the host does not run
    {"SELECT rowid FROM \"Contacts\" LIMIT 2 OFFSET 1", "LIMIT is not supported"},
    {"SELECT * FROM (SELECT rowid FROM \"Contacts\" FETCH FIRST ROW ONLY)",
     "FETCH is allowed only at the end of the outer query"},
    {"SELECT * FROM \"Contacts\" WHERE rowid IN (SELECT rowid FROM \"Contacts\" OFFSET 1 ROWS)",
     "OFFSET is allowed only at the end of the outer query"},
    {"SELECT \"Name\" || 'x' FROM \"Contacts\"", "|| is not supported; join texts with +"},
    {"SELECT [Name] FROM \"Contacts\"", "Names are quoted with double quotes, not ["},
    {"SELECT `Name` FROM \"Contacts\"", "Names are quoted with double quotes, not `"},
    {"SELECT 1 FROM \"Contacts\" RIGHT JOIN \"Invoices\" ON 1 = 1", "RIGHT OUTER JOIN is not supported"},
    {"SELECT 1 FROM \"Contacts\" right outer join \"Invoices\" ON 1 = 1", "RIGHT OUTER JOIN is not supported"},
    {"SELECT 1 FROM \"Contacts\" FULL OUTER JOIN \"Invoices\" ON 1 = 1", "FULL OUTER JOIN is not supported"},
    {"SELECT Date FROM \"Invoices\"", "Date is a reserved word; put a name in double quotes"},
    {"SELECT \"Due\" AS time FROM \"Invoices\"", "time is a reserved word"},
    {"UPDATE \"Invoices\" SET TIMESTAMP = 1", "TIMESTAMP is a reserved word"},
};

TEST(DialectRefused, AStatementWithANulCharacter)
{
    // SQLite would stop at the NUL and delete every record
    FakeSchema schema;
    TranslatedStatement out;
    std::u16string error;
    std::u16string sql = u"DELETE FROM \"Contacts\"";
    // Appended as a single character, because a string built from a literal with an embedded NUL
    // would end there and lose the WHERE clause.
    sql += char16_t(0);
    sql += u" WHERE rowid = 1";
    EXPECT_FALSE(translateSql(sql, schema, out, error));
    // The position counts from 0: DELETE FROM "Contacts" takes 22 characters, at 0 to 21, so the
    // NUL stands at 22.
    EXPECT_EQ(u8(error), "The statement contains a NUL character at position 22");
}

INSTANTIATE_TEST_SUITE_P(Dialect, Refused, ::testing::ValuesIn(kRefused));

// The check takes no schema and works on the text alone. Leading blanks and comments are skipped
// and letter case is ignored, while CREATE or DROP inside a literal or a quoted name does not
// count. An unterminated literal simply answers false, as there is no error to fill.
TEST(DialectSchemaStatements, AreToldByTheirVerb)
{
    const struct {
        const char* sql;
        bool schema;
    } cases[] = {
        {"CREATE TABLE \"T\" (\"A\" varchar)", true},
        {" /* first */ drop index on T.A", true},
        {"Alter Table \"T\" DROP \"A\"", true},
        {"SELECT 'CREATE TABLE' FROM \"T\"", false},
        {"\"CREATE\"", false},
        {"INSERT INTO \"Drop Table\" VALUES (1)", false},
        {"'unterminated", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSchemaStatement(u16(c.sql)), c.schema) << c.sql;
}

// Every name is a table of its own name, and no field holds text.
struct NoSchema : DialectSchema {
    // Unlike FakeSchema this never answers nullopt, so made-up tables such as "T" are known and
    // get no alias. The members not overridden here fall back on the defaults of DialectSchema.
    std::optional<std::u16string> baseTableOf(std::u16string_view o) const override { return std::u16string(o); }
    bool isTextField(std::u16string_view, std::u16string_view) const override { return false; }
};

// The host runs a query on a reader and anything else alone; the verb alone
// must tell what the translation would make of the statement.
TEST(DialectQueryStatements, AreToldByTheirFirstWordAsTranslated)
{
    const NoSchema schema;
    const struct {
        const char* sql;
        bool query;
    } cases[] = {
        {"SELECT 1 FROM \"T\"", true},
        {"  -- a note\n /* and */ select rowid FROM \"T\" WHERE rowid IN (1,2)", true},
        {"WITH a AS (SELECT 1 FROM \"T\") SELECT * FROM a", true},
        {"values (1)", true},
        {"DELETE FROM \"T\" WHERE rowid IN (1,2)", false},
        {"UPDATE \"T\" SET \"A\" = 'SELECT'", false},
        {"SELECTED FROM \"T\"", false},
        {"(SELECT 1 FROM \"T\")", false},
        {"/* SELECT", false},
        {"\"SELECT\"", false},
    };
    for (const auto& c : cases) {
        // The verb check must give an answer for every input, including an unclosed comment or a
        // statement in parentheses, both of which count as no query.
        EXPECT_EQ(isQueryStatement(u16(c.sql)), c.query) << c.sql;
        TranslatedStatement out;
        std::u16string error;
        // An input that the translator refuses has no kind to compare, so for it the check above
        // is the only one.
        if (translateSql(u16(c.sql), schema, out, error)) {
            // Ties the quick check to the real translation. If the two disagreed, a statement that
            // writes could be sent to a reader, so a new query verb has to be known to both.
            EXPECT_EQ(out.kind == StatementKind::Query, c.query) << c.sql;
        }
    }
}

// A field given a value by INSERT's column list, for the host to check.
TEST(DialectTargets, AnInsertNamesTheFieldsItSets)
{
    const NoSchema schema;
    TranslatedStatement out;
    std::u16string error;
    // The column list mixes a quoted name, a bare rowid and a name with doubled quotes inside, to
    // show that each form is read.
    ASSERT_TRUE(
        translateSql(u"INSERT INTO \"T\" (\"A\", rowid, \"B \"\"x\"\"\") VALUES (1, 2, 3)", schema, out, error));
    // Names come in the order of the list and without their quoting: "B ""x""" is reported as B
    // "x". The bare rowid is listed too, although it is no field declared by a table.
    EXPECT_EQ(out.targets, (std::vector<std::u16string>{u"A", u"rowid", u"B \"x\""}));
}

}  // namespace
