// Turns one statement of the host's SQL dialect into SQLite: typed literals,
// `+` beside a text as concatenation, CAST to the host's types, the host's
// ALTER TABLE ADD/DROP and index forms, and table occurrences to their base
// tables. Works on tokens (SqlTokenizer), so string literals and quoted names
// pass through untouched.
//
// The test host's dialect, in one place (what passes here should pass on a
// server; SQLite stays the engine underneath):
//
// Accepted
//   - SELECT, INSERT, UPDATE, DELETE, TRUNCATE TABLE; CREATE TABLE, ALTER
//     TABLE ADD/DROP, ALTER TABLE … ALTER [COLUMN] field SET DEFAULT value /
//     DROP DEFAULT, DROP TABLE, CREATE/DROP INDEX ON table.field. One
//     statement per call (a trailing semicolon is allowed). Every SELECT has
//     a FROM.
//   - Names in double quotes ("" for a quote inside); texts in single quotes
//     ('' for a quote inside); ? parameters. Unquoted names are fine unless
//     they are reserved words of the host (YEAR, VALUE, SIZE, COUNT …).
//   - DATE 'YYYY-MM-DD', TIME 'HH:MM[:SS[.f]]', TIMESTAMP 'YYYY-MM-DD
//     HH:MM:SS[.fff]' (every part with all its digits; the plug-in writes
//     times and timestamps with milliseconds) and the brace forms {d '…'},
//     {t '…'}, {ts '…'}; CAST(x AS VARCHAR|NUMERIC|DATE|TIME|TIMESTAMP); a
//     container cast to VARCHAR is its file name (empty when it has none).
//   - Field types of CREATE and ALTER, BINARY VARYING and CHARACTER VARYING
//     among them; a repeating field as "F" varchar[n] or "F" varchar
//     MAXREPETITIONS n, its repetitions read and set as "F"[k] (k from 1 to
//     n; "F" alone is the first). DEFAULT a constant, or USER, USERNAME,
//     CURRENT_USER, CURRENT_DATE, CURRENT_TIME, CURRENT_TIMESTAMP, worked out
//     as each record is made.
//   - Text: the empty text is no value: '' is NULL (so = '' and <> '' match
//     nothing; IS NULL finds an empty field), and so is an empty text given
//     for a `?`. `+` beside a text joins texts; `-` beside a text joins them
//     and moves the left one's trailing blanks to the end.
//   - Numbers: `/` divides as decimals (7/2 is 3.5); x ^ y and x ** y raise
//     to a power, binding tighter than * and / (2 * 3 ^ 2 is 18; 2 ^ 3 ^ 2
//     is 64, from left to right).
//   - Dates and times are values: date ± n moves by days, date − date gives
//     days; time ± n and timestamp ± n move by seconds (a time of day wraps at
//     midnight), time − time and timestamp − timestamp give seconds, and date
//     + time gives a timestamp. The answers are dates, times and timestamps.
//   - Paging: OFFSET n ROWS and FETCH FIRST|NEXT [n [PERCENT]] ROW[S] ONLY|
//     WITH TIES, at the end of the outer query: n PERCENT is that share of
//     the query's rows, rounded up; WITH TIES (one SELECT with ORDER BY)
//     brings the rows whose ORDER BY values equal the last row's too. FOR
//     UPDATE [OF field, …] at the end (nothing to lock here).
//   - LEFT [OUTER] JOIN, INNER JOIN, IN, LIKE, BETWEEN, EXISTS, x op
//     ANY|SOME|ALL (subquery), UNION [ALL] of columns of one type; ROWID and
//     ROWMODID (how many times the record was changed: 0 when new, one more
//     for each UPDATE that sets one of its fields, a global field not
//     counting); the system tables FileMaker_Tables and FileMaker_Fields (by
//     table occurrence), FileMaker_BaseTables (BaseTableName, BaseTableId
//     from 129, Source "<Internal>", ModCount) and FileMaker_BaseTableFields
//     (FileMaker_Fields' columns, by BaseTableName). ModCount counts the
//     committed changes of a table's definition, on the table's row and on
//     each of its fields' rows; FieldReps is a field's repetitions.
//   - Functions, from the host's lists: COUNT, SUM, AVG, MIN, MAX; UPPER,
//     LOWER, LEFT, RIGHT, CHR, TRIM, LTRIM, RTRIM, SUBSTR, SUBSTRING, LENGTH,
//     POSITION(x IN y) (from 1; 0 when absent), SPACE, STRVAL (of a condition
//     'True' or 'False'), COALESCE, NULLIF; MOD, INT, CEIL, CEILING,
//     FLOOR, SQRT, EXP, LN, LOG (base 10), PI, SIN, COS, TAN, ASIN, ACOS,
//     ATAN, ATAN2, DEGREES, RADIANS, SIGN, ABS, ROUND (negative digits round
//     to tens, hundreds …), NUMVAL; CURRENT_DATE (CURDATE), CURRENT_TIME
//     (CURTIME), CURRENT_TIMESTAMP (CURTIMESTAMP) in local time, TODAY and
//     the older DATE() and TIME() (today, the time of day now), DATEVAL,
//     TIMEVAL, TIMESTAMPVAL, YEAR, MONTH, DAY, HOUR, MINUTE, SECOND,
//     DAYOFWEEK (Sunday is 1), DAYNAME, MONTHNAME; USER and USERNAME (the
//     test host's one account, "Admin"). A number function given a text that
//     is no number is refused; an answer that is no finite number (SQRT(-1),
//     LN(0)) and MOD by 0 are empty. Names from the host's reference that
//     SQLite lacks (STDEV, TO_CHAR …) are let through to the engine, which
//     answers that it has no such function.
//
// Refused, with a SQL error (hosterror::SQLError and a text naming the form)
//   - RIGHT and FULL OUTER JOIN; OFFSET/FETCH inside a subquery.
//   - SQLite's own forms: LIMIT, ||, [name] and `name`, its functions
//     (typeof, ifnull, printf …), SELECT without FROM.
//   - The host's reserved words unquoted as names (DATE, TIME, TIMESTAMP,
//     YEAR, VALUE, DEC …), CREATE TABLE's table and field names among them,
//     and unquoted names beginning with "_"; a UNION whose arms answer a
//     column in different types (a text and a number, a date and a
//     timestamp), a repetition beyond a field's count, date arithmetic
//     without meaning (date + date).
//   - A DATE or TIMESTAMP literal in another form ('2009-1-1'); CAST(… AS
//     TEXT); NULLS FIRST and NULLS LAST; ALTER TABLE … RENAME; PRAGMA,
//     ATTACH and other verbs.
//
// Where the host's reference is silent, the test host keeps its own rules
// (below, and: values of different types compare as SQLite compares them,
// with no conversion of its own; ALTER TABLE … RENAME stays refused).
//
// Case rules
//   - `=` and LIKE compare texts with their case ('Bern' does not find
//     'bern'); compare upper(x) or lower(x) to ignore it. upper and lower
//     fold every alphabet; a letter whose other case is more than one letter
//     (ß, İ) stays.
//   - Keywords and function names are read in any case; a name finds its
//     table or field whatever the case of its letters A to Z.
//
// Known differences: SELECT * also lists the columns of a repeating field's
// other repetitions ("F[2]" …), a text that a function answers empty is
// stored as it is, and WITH TIES compares the ORDER BY values by their
// stored form (1 and 1.0 differ) and cannot name a column by its alias.
#pragma once

#include "HostFile.h"
#include "SqlTokenizer.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moxhost::model {

// What the translator needs to know about the file.
class DialectSchema {
public:
    virtual ~DialectSchema() = default;
    // The base table behind a table occurrence; nullopt when there is none.
    virtual std::optional<std::u16string> baseTableOf(std::u16string_view occurrence) const = 0;
    virtual bool isTextField(std::u16string_view baseTable, std::u16string_view field) const = 0;
    // The type of a field of a base table, to tell dates and times beside
    // `+` and `-`; nullopt when unknown.
    virtual std::optional<FieldType> fieldTypeOf(std::u16string_view baseTable, std::u16string_view field) const
    {
        return isTextField(baseTable, field) ? std::optional<FieldType>(FieldType::Text) : std::nullopt;
    }
    // The number of repetitions of a field (1 for a plain field, 0 when there
    // is no such field).
    virtual int repetitionsOf(std::u16string_view /*baseTable*/, std::u16string_view /*field*/) const { return 1; }
};

enum class StatementKind {
    Query,
    Insert,
    Update,
    Delete,
    CreateTable,
    AlterAdd,
    AlterDrop,
    AlterDefault,
    DropTable,
    CreateIndex,
    DropIndex
};

struct ColumnDef {
    std::u16string name;
    FieldType type = FieldType::Text;
    bool global = false;
    int repetitions = 1;  // "field" type[n]
};

struct TranslatedStatement {
    StatementKind kind = StatementKind::Query;
    std::u16string sqlite;                // the statement to hand to SQLite
    std::u16string table;                 // DDL, Insert: the table (occurrence) named, unquoted
    std::vector<ColumnDef> columns;       // CreateTable: all; AlterAdd: the one added
    std::u16string column;                // AlterDrop, CreateIndex, DropIndex: the field named
    std::vector<std::u16string> targets;  // Insert: the fields of its column list, unquoted
    std::vector<std::u16string> more;     // AlterAdd, AlterDrop: the statements for a field's other repetitions
    // Query with FETCH … WITH TIES (the statement then reads every row from
    // the offset on): the columns after the query's own, the first holding
    // the count of rows, and the columns whose values tie a row to the last
    // one, by index among the query's own columns or, for hidden column h,
    // as -1 - h. AlterDefault: sqlite is the field's new DEFAULT clause,
    // empty to drop it.
    int hiddenColumns = 0;
    std::vector<int> tieColumns;
};

// The most repetitions a field may have.
constexpr int kMaxRepetitions = 1000;

// The SQLite column holding repetition n (from 2) of a field: "field[n]".
std::u16string repetitionColumnName(std::u16string_view field, int repetition);

// Answers false with a message naming the offending text when the statement
// cannot be translated (an unterminated literal, a malformed typed literal, an
// unknown field type, a statement kind the host does not run).
bool translateSql(std::u16string_view sql, const DialectSchema& schema, TranslatedStatement& out,
                  std::u16string& errorText);

// The CREATE TABLE text of a table (as SQLite keeps it) with field's
// DEFAULT clause replaced by clause (none when empty). False when the field
// is not among its columns.
bool withFieldDefault(std::u16string_view definition, std::u16string_view field, std::u16string_view clause,
                      std::u16string& out);

// True when the statement's verb is CREATE, DROP or ALTER: a change of the
// schema, whatever follows. False also when the text cannot be split.
bool isSchemaStatement(std::u16string_view sql);

// True when translateSql would make the statement a query (its verb is
// SELECT, WITH or VALUES), told from its first word alone.
bool isQueryStatement(std::u16string_view sql);

// The declared SQLite type of a column of each field type. Each one gives the
// column the affinity that keeps its canonical values, and lets result cells
// be typed from sqlite3_column_decltype.
const char16_t* sqliteDeclType(FieldType type);
std::optional<FieldType> fieldTypeOfDeclType(std::string_view declType);

}  // namespace moxhost::model
