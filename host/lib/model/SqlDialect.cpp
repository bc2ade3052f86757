/*
 * Translates one statement of the host's SQL dialect into SQLite's. translateSql tokenizes the
 * text, and Translator::prepare pairs the parentheses, numbers the parameters and collects the
 * tables; both must come before anything else. Queries and changes of records then go through
 * expr, which copies tokens from left to right and rewrites what SQLite lacks or reads
 * differently; an operator that needs its left operand takes that text back out of the output.
 * Statements on tables, fields and indexes are read token by token, with expr used for their
 * constraints and defaults. Many rewrites call fm_ functions, so the connection that runs the
 * result needs them.
 */
#include "SqlDialect.h"

#include "HostText.h"

#include <algorithm>
#include <map>
#include <set>

namespace moxhost::model {

namespace {

using Tokens = std::vector<SqlToken>;

// Space tokens stay in the list so that expr can copy the statement's spacing. Code that looks at
// neighbours has to step over them, which next, prev and first do.
inline bool isSig(const SqlToken& t)
{
    return t.kind != SqlTokenKind::Space;
}
// Words are compared by value, in capitals. A quoted name never matches, so "from" in double
// quotes stays a name.
inline bool isWord(const SqlToken& t, std::u16string_view upper)
{
    return t.kind == SqlTokenKind::Word && t.value == upper;
}
inline bool isSym(const SqlToken& t, std::u16string_view s)
{
    return t.kind == SqlTokenKind::Symbol && t.text == s;
}
// This is a loose test: keywords are words too and pass it. Where a keyword must not be taken for
// a name, callers add isReserved.
inline bool isName(const SqlToken& t)
{
    return t.kind == SqlTokenKind::Word || t.kind == SqlTokenKind::QuotedName;
}
// An unquoted name keeps the spelling it was written with; its value is only for comparing
// keywords.
std::u16string nameOf(const SqlToken& t)
{
    return t.kind == SqlTokenKind::QuotedName ? t.value : t.text;
}

const std::set<std::u16string>& reservedWords()
{
    // These words do more than forbid names. They tell expr, tableRef and prepare where a table's
    // alias cannot stand, end a chain of joined texts, and do not count as the end of an operand.
    // LEFT and RIGHT are here because of joins, so code that looks for functions names these two
    // separately. Adding a word changes all of that.
    static const std::set<std::u16string> words = {
        u"SELECT",  u"FROM",      u"WHERE",    u"GROUP",  u"ORDER",   u"HAVING", u"LIMIT", u"OFFSET", u"UNION",
        u"EXCEPT",  u"INTERSECT", u"JOIN",     u"LEFT",   u"RIGHT",   u"INNER",  u"OUTER", u"CROSS",  u"FULL",
        u"NATURAL", u"ON",        u"USING",    u"SET",    u"VALUES",  u"AS",     u"AND",   u"OR",     u"NOT",
        u"IN",      u"IS",        u"NULL",     u"LIKE",   u"BETWEEN", u"CASE",   u"WHEN",  u"THEN",   u"ELSE",
        u"END",     u"EXISTS",    u"DISTINCT", u"ALL",    u"BY",      u"ASC",    u"DESC",  u"WINDOW", u"RETURNING",
        u"DEFAULT", u"FETCH",     u"INDEXED",  u"ESCAPE", u"COLLATE", u"GLOB",   u"FOR",   u"ANY",    u"SOME"};
    return words;
}

bool isReserved(const SqlToken& t)
{
    return t.kind == SqlTokenKind::Word && reservedWords().count(t.value);
}

const std::set<std::u16string>& reservedNames();

// Why an unquoted name cannot stand as it is written; empty when it can.
std::u16string unquotedNameError(const SqlToken& t)
{
    // Only unquoted words can fail; any name in double quotes is accepted.
    if (t.kind != SqlTokenKind::Word)
        return {};
    const std::u16string at = u" (position " + decimalText(int64_t(t.offset)) + u")";
    if (t.text.starts_with(u'_'))
        return u"A name beginning with _ must be in double quotes: " + t.text + at;
    // DATE, TIME and TIMESTAMP are in neither set, because expr meets them as the start of a
    // literal, so they are named here.
    if (isReserved(t) || reservedNames().count(t.value) || t.value == u"DATE" || t.value == u"TIME" ||
        t.value == u"TIMESTAMP")
        return t.text + u" is a reserved word; put a name in double quotes" + at;
    return {};
}

const std::set<std::u16string>& textFunctions()
{
    // A call to one of these counts as text, which makes a + beside it join. A function missing
    // here would have its + treated as a sum unless the other side is text.
    static const std::set<std::u16string> words = {u"UPPER",  u"LOWER",     u"TRIM",    u"LTRIM",   u"RTRIM",
                                                   u"SUBSTR", u"SUBSTRING", u"REPLACE", u"CHR",     u"LEFT",
                                                   u"RIGHT",  u"STRVAL",    u"SPACE",   u"DAYNAME", u"MONTHNAME"};
    return words;
}

// The functions of the host's SQL reference (aggregates, text, number, date
// and conditional ones), called by name with parentheses. Any other name
// before "(" is refused: SQLite's own functions are no part of the dialect.
const std::set<std::u16string>& hostFunctions()
{
    // Being listed only lets a name through. expr copies the call as it stands unless one of its
    // branches rewrites it, as for CAST, POSITION, LEFT and RIGHT.
    static const std::set<std::u16string> words = {
        u"COUNT", u"SUM", u"AVG", u"MIN", u"MAX", u"STDEV", u"STDEVP", u"VAR", u"VARP",
        // text
        u"CHR", u"CHAR", u"CHAR_LENGTH", u"CHARACTER_LENGTH", u"OCTET_LENGTH", u"BIT_LENGTH", u"LENGTH", u"LEFT",
        u"RIGHT", u"LOWER", u"UPPER", u"LTRIM", u"RTRIM", u"TRIM", u"SUBSTR", u"SUBSTRING", u"POSITION", u"REPLACE",
        u"SPACE", u"STRVAL", u"DAYNAME", u"MONTHNAME", u"USERNAME", u"USER", u"CURRENT_USER", u"GETAS", u"CONVERT",
        u"TRANSLATE", u"EXTRACT", u"TO_CHAR", u"TO_DATE", u"TO_NUM", u"TO_TIME", u"TO_TIMESTAMP",
        // numbers
        u"ABS", u"ACOS", u"ASIN", u"ATAN", u"ATAN2", u"CEIL", u"CEILING", u"COS", u"DEG", u"DEGREES", u"EXP", u"FLOOR",
        u"INT", u"LN", u"LOG", u"MOD", u"NUMVAL", u"PI", u"RADIANS", u"ROUND", u"SIGN", u"SIN", u"SQRT", u"TAN",
        // dates and times
        u"CURDATE", u"CURTIME", u"CURTIMESTAMP", u"CURRENT_DATE", u"CURRENT_TIME", u"CURRENT_TIMESTAMP", u"DATEVAL",
        u"TIMEVAL", u"TIMESTAMPVAL", u"YEAR", u"MONTH", u"DAY", u"HOUR", u"MINUTE", u"SECOND", u"DAYOFWEEK",
        // conditions
        u"COALESCE", u"NULLIF", u"CASE", u"CAST"};
    return words;
}

// The host's reserved words that this grammar never reads as a keyword of
// its own: unquoted, SQLite would take them as names, which the host does
// not. A function name among them is refused only where no "(" follows.
const std::set<std::u16string>& reservedNames()
{
    // COUNT(*) passes, while a bare COUNT in a place for a value is refused with the advice to
    // quote it. expr makes one exception, for the part named inside EXTRACT.
    static const std::set<std::u16string> words = {u"ABSOLUTE",
                                                   u"ACTION",
                                                   u"ALLOCATE",
                                                   u"ARE",
                                                   u"ASSERTION",
                                                   u"AT",
                                                   u"AUTHORIZATION",
                                                   u"AVG",
                                                   u"BEGIN",
                                                   u"BIT",
                                                   u"BIT_LENGTH",
                                                   u"BOOLEAN",
                                                   u"CALENDAR",
                                                   u"CASCADE",
                                                   u"CASCADED",
                                                   u"CATALOG",
                                                   u"CHAR_LENGTH",
                                                   u"CHARACTER_LENGTH",
                                                   u"CHR",
                                                   u"CLOSE",
                                                   u"COALESCE",
                                                   u"COLLATION",
                                                   u"COMMIT",
                                                   u"CONNECT",
                                                   u"CONNECTION",
                                                   u"CONSTRAINTS",
                                                   u"CONTINUE",
                                                   u"CONVERT",
                                                   u"CORRESPONDING",
                                                   u"COUNT",
                                                   u"CURSOR",
                                                   u"DATEVAL",
                                                   u"DAY",
                                                   u"DAYNAME",
                                                   u"DAYOFWEEK",
                                                   u"DEALLOCATE",
                                                   u"DEC",
                                                   u"DECLARE",
                                                   u"DEFERRABLE",
                                                   u"DEFERRED",
                                                   u"DESCRIBE",
                                                   u"DESCRIPTOR",
                                                   u"DIAGNOSTICS",
                                                   u"DISCONNECT",
                                                   u"DOMAIN",
                                                   u"END_EXEC",
                                                   u"EVERY",
                                                   u"EXCEPTION",
                                                   u"EXEC",
                                                   u"EXECUTE",
                                                   u"EXTERNAL",
                                                   u"EXTRACT",
                                                   u"FOUND",
                                                   u"GET",
                                                   u"GO",
                                                   u"GOTO",
                                                   u"GRANT",
                                                   u"HOUR",
                                                   u"IDENTITY",
                                                   u"IMMEDIATE",
                                                   u"INDICATOR",
                                                   u"INITIALLY",
                                                   u"INPUT",
                                                   u"INSENSITIVE",
                                                   u"INTERVAL",
                                                   u"ISOLATION",
                                                   u"LANGUAGE",
                                                   u"LENGTH",
                                                   u"LEVEL",
                                                   u"LOWER",
                                                   u"LTRIM",
                                                   u"MAX",
                                                   u"MIN",
                                                   u"MINUTE",
                                                   u"MODULE",
                                                   u"MONTH",
                                                   u"MONTHNAME",
                                                   u"NAMES",
                                                   u"NCHAR",
                                                   u"NULLIF",
                                                   u"NUMVAL",
                                                   u"OCTET_LENGTH",
                                                   u"OPEN",
                                                   u"OPTION",
                                                   u"OUTPUT",
                                                   u"OVERLAPS",
                                                   u"PAD",
                                                   u"PART",
                                                   u"PARTIAL",
                                                   u"POSITION",
                                                   u"PREPARE",
                                                   u"PRESERVE",
                                                   u"PRIOR",
                                                   u"PRIVILEGES",
                                                   u"PROCEDURE",
                                                   u"PUBLIC",
                                                   u"READ",
                                                   u"RELATIVE",
                                                   u"RESTRICT",
                                                   u"REVOKE",
                                                   u"ROLLBACK",
                                                   u"ROUND",
                                                   u"RTRIM",
                                                   u"SCHEMA",
                                                   u"SCROLL",
                                                   u"SECOND",
                                                   u"SECTION",
                                                   u"SESSION",
                                                   u"SESSION_USER",
                                                   u"SIZE",
                                                   u"SPACE",
                                                   u"SQL",
                                                   u"SQLCODE",
                                                   u"SQLERROR",
                                                   u"SQLSTATE",
                                                   u"STRVAL",
                                                   u"SUBSTRING",
                                                   u"SUM",
                                                   u"SYSTEM_USER",
                                                   u"TEMPORARY",
                                                   u"TIMESTAMPVAL",
                                                   u"TIMEVAL",
                                                   u"TIMEZONE_HOUR",
                                                   u"TIMEZONE_MINUTE",
                                                   u"TO_CHAR",
                                                   u"TO_DATE",
                                                   u"TO_NUM",
                                                   u"TO_TIME",
                                                   u"TO_TIMESTAMP",
                                                   u"TRANSACTION",
                                                   u"TRANSLATE",
                                                   u"TRANSLATION",
                                                   u"TRIM",
                                                   u"UPPER",
                                                   u"USAGE",
                                                   u"VALUE",
                                                   u"VIEW",
                                                   u"WHENEVER",
                                                   u"WORK",
                                                   u"WRITE",
                                                   u"YEAR",
                                                   u"ZONE"};
    return words;
}

// What an operand is, as far as the statement tells: enough to pick the
// host's meaning of `+` and `-` (join texts, move dates and times, add numbers).
enum class Kind { Unknown, Text, Number, Date, Time, Timestamp };

bool isTemporal(Kind k)
{
    return k == Kind::Date || k == Kind::Time || k == Kind::Timestamp;
}

// A container has no kind of its own here, so it is Unknown and gives no reason to rewrite an
// operator.
Kind kindOfFieldType(FieldType t)
{
    switch (t) {
    case FieldType::Text: return Kind::Text;
    case FieldType::Number: return Kind::Number;
    case FieldType::Date: return Kind::Date;
    case FieldType::Time: return Kind::Time;
    case FieldType::Timestamp: return Kind::Timestamp;
    default: return Kind::Unknown;
    }
}

// The kind of a function's answer, by its name.
Kind kindOfFunction(const std::u16string& w)
{
    // The text functions come first, so LEFT and RIGHT are answered here although they are
    // reserved words.
    if (textFunctions().count(w))
        return Kind::Text;
    if (w == u"DATEVAL" || w == u"CURDATE" || w == u"CURRENT_DATE" || w == u"TODAY" || w == u"DATE")
        return Kind::Date;
    if (w == u"TIMEVAL" || w == u"CURTIME" || w == u"CURRENT_TIME" || w == u"TIME")
        return Kind::Time;
    if (w == u"TIMESTAMPVAL" || w == u"CURTIMESTAMP" || w == u"CURRENT_TIMESTAMP")
        return Kind::Timestamp;
    if (w == u"USER" || w == u"USERNAME" || w == u"CURRENT_USER")
        return Kind::Text;
    // What MIN, MAX or COALESCE answers depends on the arguments, so such names are left out and
    // stay Unknown. Unknown means that no type is claimed: unionsMatch lets it pass, and beside a
    // date it counts as a number.
    static const std::set<std::u16string> numbers = {u"COUNT",    u"LENGTH", u"CHAR_LENGTH", u"CHARACTER_LENGTH",
                                                     u"POSITION", u"ABS",    u"ACOS",        u"ASIN",
                                                     u"ATAN",     u"ATAN2",  u"CEIL",        u"CEILING",
                                                     u"COS",      u"DEG",    u"DEGREES",     u"EXP",
                                                     u"FLOOR",    u"INT",    u"LN",          u"LOG",
                                                     u"MOD",      u"NUMVAL", u"PI",          u"RADIANS",
                                                     u"ROUND",    u"SIGN",   u"SIN",         u"SQRT",
                                                     u"TAN",      u"YEAR",   u"MONTH",       u"DAY",
                                                     u"HOUR",     u"MINUTE", u"SECOND",      u"DAYOFWEEK"};
    return numbers.count(w) ? Kind::Number : Kind::Unknown;
}

// Today, now, the account: functions the host answers without arguments.
const char16_t* niladicFunction(const std::u16string& w)
{
    // Null means that the word is no such function. Each word accepted here also has a kind in
    // kindOfFunction, and the operand checks rely on finding it there.
    if (w == u"CURRENT_DATE" || w == u"CURDATE" || w == u"TODAY")
        return u"fm_current_date()";
    if (w == u"CURRENT_TIME" || w == u"CURTIME")
        return u"fm_current_time()";
    if (w == u"CURRENT_TIMESTAMP" || w == u"CURTIMESTAMP")
        return u"fm_current_timestamp()";
    if (w == u"USER" || w == u"USERNAME" || w == u"CURRENT_USER")
        return u"fm_user()";
    return nullptr;
}

// The letters make up the code passed to fm_datetime. Anything that is no date, time or timestamp
// becomes N, text and Unknown included, so a date plus a parameter gives D+N.
char16_t kindLetter(Kind k)
{
    switch (k) {
    case Kind::Date: return u'D';
    case Kind::Time: return u'T';
    case Kind::Timestamp: return u'S';
    default: return u'N';
    }
}

// Only symbols count. LIKE, IN, BETWEEN and IS are words, and code that needs them tests for them
// itself.
bool isComparison(const SqlToken& t)
{
    if (t.kind != SqlTokenKind::Symbol)
        return false;
    const std::u16string_view s = t.text;
    return s == u"=" || s == u"==" || s == u"<" || s == u">" || s == u"<=" || s == u">=" || s == u"<>" || s == u"!=";
}

enum class CastTarget { Varchar, Numeric, Date, Time, Timestamp, Other };

// Other is no error: cast then leaves the type to SQLite's own CAST.
CastTarget castTargetOf(const std::u16string& typeWord)
{
    if (typeWord == u"VARCHAR" || typeWord == u"CHAR" || typeWord == u"CHARACTER")
        return CastTarget::Varchar;
    if (typeWord == u"NUMERIC" || typeWord == u"DECIMAL")
        return CastTarget::Numeric;
    if (typeWord == u"DATE")
        return CastTarget::Date;
    if (typeWord == u"TIME")
        return CastTarget::Time;
    if (typeWord == u"TIMESTAMP")
        return CastTarget::Timestamp;
    return CastTarget::Other;
}

const char16_t* castFunction(CastTarget t)
{
    switch (t) {
    case CastTarget::Varchar: return u"fm_varchar";
    case CastTarget::Numeric: return u"fm_numeric";
    case CastTarget::Date: return u"fm_date";
    case CastTarget::Time: return u"fm_time";
    case CastTarget::Timestamp: return u"fm_timestamp";
    default: return nullptr;
    }
}

// Field types by the words of a column definition.
std::optional<FieldType> fieldTypeWord(const std::u16string& w)
{
    // VARYING and PRECISION stand here as types because columnDef reads word after word and
    // accepts a second word of the same type: DOUBLE PRECISION is Number twice, CHARACTER VARYING
    // is Text twice.
    static const std::pair<const char16_t*, FieldType> words[] = {{u"VARCHAR", FieldType::Text},
                                                                  {u"CHAR", FieldType::Text},
                                                                  {u"CHARACTER", FieldType::Text},
                                                                  {u"VARYING", FieldType::Text},
                                                                  {u"TEXT", FieldType::Text},
                                                                  {u"NVARCHAR", FieldType::Text},
                                                                  {u"LONGVARCHAR", FieldType::Text},
                                                                  {u"NUMERIC", FieldType::Number},
                                                                  {u"DECIMAL", FieldType::Number},
                                                                  {u"INT", FieldType::Number},
                                                                  {u"INTEGER", FieldType::Number},
                                                                  {u"SMALLINT", FieldType::Number},
                                                                  {u"BIGINT", FieldType::Number},
                                                                  {u"FLOAT", FieldType::Number},
                                                                  {u"REAL", FieldType::Number},
                                                                  {u"DOUBLE", FieldType::Number},
                                                                  {u"PRECISION", FieldType::Number},
                                                                  {u"NUMBER", FieldType::Number},
                                                                  {u"DATE", FieldType::Date},
                                                                  {u"TIME", FieldType::Time},
                                                                  {u"TIMESTAMP", FieldType::Timestamp},
                                                                  {u"BLOB", FieldType::Container},
                                                                  {u"BINARY", FieldType::Container},
                                                                  {u"VARBINARY", FieldType::Container},
                                                                  {u"LONGVARBINARY", FieldType::Container},
                                                                  {u"CONTAINER", FieldType::Container}};
    for (auto& [word, type] : words)
        if (w == word)
            return type;
    return std::nullopt;
}

// The whole number a Number token holds, from 1 to most; 0 otherwise.
int countOf(const SqlToken& t, int most)
{
    if (t.kind != SqlTokenKind::Number)
        return 0;
    int n = 0;
    // Only plain digits are accepted, so 2.5 or 1e3 gives 0 like any other unusable count.
    for (char16_t c : t.text) {
        if (c < u'0' || c > u'9')
            return 0;
        n = n * 10 + (c - u'0');
        // Testing after each digit keeps n from overflowing: with a limit of 32767 it never gets
        // past 327679 before the loop ends.
        if (n > most)
            return 0;
    }
    return n;
}

// The highest column number that ORDER BY may give together with WITH TIES. countOf answers 0 for
// anything above it, and finishPaging refuses that.
constexpr int kMaxColumnNumber = 32767;

// A DATE literal is written 'YYYY-MM-DD', a TIMESTAMP one 'YYYY-MM-DD
// HH:MM:SS[.fff]', each part with all its digits; the values are checked after.
bool hasLiteralShape(std::u16string_view keyword, std::string_view text)
{
    // A TIME literal has no fixed shape here; parseIsoTime alone decides about it in typedLiteral.
    if (keyword == u"TIME")
        return true;
    auto digits = [&](size_t at, size_t count) {
        // A count of zero fails, so a timestamp that ends in a bare dot is refused: it has 20
        // characters, and 20 - 20 digits remain to check.
        if (count == 0 || at + count > text.size())
            return false;
        for (size_t k = at; k < at + count; ++k)
            if (text[k] < '0' || text[k] > '9')
                return false;
        return true;
    };
    // The first ten characters are the date part for both keywords. '2024-1-2' has only eight and
    // fails here, before any parser sees it.
    if (text.size() < 10 || !digits(0, 4) || text[4] != '-' || !digits(5, 2) || text[7] != '-' || !digits(8, 2))
        return false;
    if (keyword == u"DATE")
        return text.size() == 10;
    if (text.size() < 19 || text[10] != ' ' || !digits(11, 2) || text[13] != ':' || !digits(14, 2) || text[16] != ':' ||
        !digits(17, 2))
        return false;
    // The date and time without a fraction take 19 characters. Anything longer must go on with a
    // dot and then digits up to the end.
    return text.size() == 19 || (text[19] == '.' && digits(20, text.size() - 20));
}

// Text cut out of the output still ends with the blanks that stood before the operator or keyword;
// they go before a comma, a parenthesis or a new clause is added.
void trimTrailingBlanks(std::u16string& s)
{
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t' || s.back() == u'\r' || s.back() == u'\n'))
        s.pop_back();
}

std::u16string repetitionColumn(std::u16string_view field, int repetition)
{
    return sqlQuotedName(repetitionColumnName(field, repetition));
}

// Works on one token list, which it refers to by index and does not own; the list must stay
// unchanged as long as the translator lives. Ranges are half open, from begin up to but without
// end, and SIZE_MAX stands for no token. The vectors match_, enclosing_ and paramNo_ have one
// entry for each token and are valid only after prepare has succeeded.
class Translator {
public:
    Translator(const Tokens& tokens, const DialectSchema& schema)
        : t_(tokens), schema_(schema), match_(tokens.size(), SIZE_MAX)
    {
    }

    // Makes one pass to pair parentheses, one to number parameters and one to find tables. After
    // it succeeds, code may jump with match_ from any parenthesis to its partner without testing
    // for SIZE_MAX. For the tokens ( a ) at 0, 1 and 2, match_[0] is 2, match_[2] is 0 and
    // enclosing_[1] is 0.
    bool prepare(std::u16string& error)
    {
        std::vector<size_t> open;
        enclosing_.assign(t_.size(), SIZE_MAX);
        for (size_t i = 0; i < t_.size(); ++i) {
            // This is set before an opening parenthesis is pushed, so the parenthesis itself
            // belongs to the group around it.
            if (!open.empty())
                enclosing_[i] = open.back();
            if (isSym(t_[i], u"("))
                open.push_back(i);
            if (isSym(t_[i], u")")) {
                if (open.empty())
                    return fail(error, u"Unbalanced parenthesis at position " + decimalText(int64_t(t_[i].offset)));
                match_[open.back()] = i;
                match_[i] = open.back();
                open.pop_back();
                // The closing parenthesis was first given its own group above; once that group is
                // popped, it is moved to the surrounding one, like its partner.
                enclosing_[i] = open.empty() ? SIZE_MAX : open.back();
            }
        }
        if (!open.empty())
            return fail(error, u"Unbalanced parenthesis at position " + decimalText(int64_t(t_[open.back()].offset)));
        paramNo_.assign(t_.size(), 0);
        // Parameters are counted from 1 in the order they are written, which is the order the
        // caller binds them in. Tokens that are no parameter keep 0.
        for (size_t i = 0, n = 0; i < t_.size(); ++i)
            if (t_[i].kind == SqlTokenKind::Parameter)
                paramNo_[i] = ++n;
        // base tables the statement may touch, to tell text fields beside `+`,
        // and the tables it reads by name and alias, for ROWMODID
        for (size_t i = 0; i < t_.size(); ++i) {
            // Each name in the statement is looked up, wherever it stands, so bases_ may hold a
            // table more than once. The lookups that use it are not affected by repeats.
            if (!isName(t_[i]))
                continue;
            auto base = schema_.baseTableOf(nameOf(t_[i]));
            if (!base)
                continue;
            bases_.push_back(*base);
            const size_t p = prev(i, 0);
            if (p == SIZE_MAX || !(isWord(t_[p], u"FROM") || isWord(t_[p], u"JOIN") || isWord(t_[p], u"UPDATE") ||
                                   isWord(t_[p], u"INTO") || isSym(t_[p], u",")))
                continue;
            tableRefs_.push_back({nameOf(t_[i]), *base});
            // An alias may follow, with or without AS. FROM "Contacts" c gives two entries,
            // Contacts and c, both pointing to the base table of Contacts, so ROWMODID can be
            // qualified by either.
            size_t a = next(i, t_.size());
            if (a < t_.size() && isWord(t_[a], u"AS"))
                a = next(a, t_.size());
            if (a < t_.size() && (t_[a].kind == SqlTokenKind::QuotedName ||
                                  (t_[a].kind == SqlTokenKind::Word && !isReserved(t_[a]) && !isWord(t_[a], u"SET"))))
                tableRefs_.push_back({nameOf(t_[a]), *base});
        }
        return true;
    }

    // Looks strictly after i and answers end when nothing is left, so calls can be chained:
    // next(end, end) is still at least end. Test the result against end before using it as an
    // index.
    size_t next(size_t i, size_t end) const
    {
        for (++i; i < end; ++i)
            if (isSig(t_[i]))
                return i;
        return end;
    }
    // Looks strictly before i and not before begin. Unlike next it answers SIZE_MAX for nothing
    // found, which must be tested before the result is used as an index.
    size_t prev(size_t i, size_t begin) const
    {
        while (i > begin) {
            --i;
            if (isSig(t_[i]))
                return i;
        }
        return SIZE_MAX;
    }
    // Differs from next in that begin itself may be the answer.
    size_t first(size_t begin, size_t end) const { return begin < end && isSig(t_[begin]) ? begin : next(begin, end); }

    // One level of parentheses (the statement is the first) as expr reads it.
    // concatChain: a `+` of this level has concatenated, so the ones after it
    // in the same operand chain do too (SQLite's || binds tighter than +, the
    // host's + is one left-to-right chain).
    struct Frame {
        // expectTable says that the next name is a table, and inFrom that a comma brings a further
        // one. noAlias keeps tableRef from adding an alias, as after INTO. concatChain is cleared
        // at commas, comparisons and keywords, while hadConcat stays set until the parenthesis
        // closes, to mark the whole group as text.
        bool inFrom = false, expectTable = false, noAlias = false, concatChain = false, hadConcat = false;
        bool select = false, from = false;   // a SELECT of this level, and whether it has had its FROM
        std::u16string fetch, offset;        // the host's OFFSET n ROWS / FETCH FIRST n ROWS ONLY
        bool percent = false, ties = false;  // FETCH FIRST n PERCENT, … WITH TIES
        bool compound = false;               // a UNION, EXCEPT or INTERSECT
        size_t fromAt = SIZE_MAX, orderBy = SIZE_MAX, pagingAt = SIZE_MAX;  // tokens: FROM, BY, OFFSET or FETCH
    };

    // The end of a level with OFFSET or FETCH: SQLite's LIMIT … OFFSET. n
    // PERCENT takes that share of the query's rows, rounded up. WITH TIES
    // reads every row from the offset on, the count and the ORDER BY values
    // riding along as hidden columns after the query's own, and the host
    // stops after the count once a row's values differ from the last one's.
    bool finishPaging(const Frame& f, size_t begin, const std::vector<size_t>& at, std::u16string& out,
                      std::u16string& error)
    {
        if (f.fetch.empty() && f.offset.empty())
            return true;
        // At this point out ends with the query of this level, so whatever is appended below
        // applies to all of it.
        trimTrailingBlanks(out);
        std::u16string count = f.fetch;
        // FETCH FIRST 10 PERCENT over 25 rows gives CEIL(25 * 10 / 100.0), which is 3. The query's
        // text appears a second time inside the count; this works with parameters because each is
        // written with its number and so takes the same value in both places.
        if (f.percent)
            count = u"(SELECT CEIL(count(*) * " + f.fetch + u" / 100.0) FROM (" + out + u"))";
        if (f.ties) {
            // The hidden columns are inserted before FROM, so its place in out must be known. A
            // compound query has several column lists, and adding to one of them would leave the
            // arms with different numbers of columns.
            if (f.compound || f.fromAt == SIZE_MAX || f.fromAt < begin || at[f.fromAt - begin] == SIZE_MAX)
                return fail(error, u"FETCH FIRST ... WITH TIES needs a single SELECT with FROM");
            if (f.orderBy == SIZE_MAX || f.orderBy < begin || f.pagingAt == SIZE_MAX)
                return fail(error, u"FETCH FIRST ... WITH TIES needs ORDER BY");
            // The count is the first hidden column, so hidden column 0 is the limit and the sort
            // values begin at 1.
            std::u16string hidden = u", " + count;
            hiddenColumns_ = 1;
            tieColumns_.clear();
            size_t key = f.orderBy + 1;
            // The loop includes pagingAt itself, so the last sort value, which ends at OFFSET or
            // FETCH instead of at a comma, is handled by the same code as the others.
            for (size_t k = key; k <= f.pagingAt; ++k) {
                // Groups are jumped over, so the commas between a function's arguments do not
                // split a sort value.
                if (k < f.pagingAt && isSym(t_[k], u"(")) {
                    k = match_[k];
                    continue;
                }
                if (k < f.pagingAt && !isSym(t_[k], u","))
                    continue;
                size_t last = prev(k, key);
                // ASC and DESC give the direction and are no part of the value to compare, so the
                // end of the value moves back before them.
                while (last != SIZE_MAX && last >= key && (isWord(t_[last], u"ASC") || isWord(t_[last], u"DESC")))
                    last = prev(last, key);
                const size_t head = first(key, k);
                if (last == SIZE_MAX || head > last)
                    return fail(error, u"ORDER BY needs a value before each comma");
                // ORDER BY 2 means the second column the query already answers. It needs no hidden
                // copy and is stored as 1, counted from zero.
                if (head == last && t_[head].kind == SqlTokenKind::Number) {
                    // a column by its number: compared as the row shows it
                    const int number = countOf(t_[head], kMaxColumnNumber);
                    if (number < 1)
                        return fail(error, u"ORDER BY " + t_[head].text + u" names no column");
                    tieColumns_.push_back(number - 1);
                } else {
                    std::u16string value;
                    if (!expr(head, last + 1, value, error))
                        return false;
                    trimTrailingBlanks(value);
                    hidden += u", " + value;
                    // Hidden columns are stored as negative numbers to tell them from the query's
                    // own. The first sort value is hidden column 1 and gives -2; the count, hidden
                    // column 0, would be -1. ORDER BY "a", 2 thus leaves the list -2, 1.
                    tieColumns_.push_back(-1 - hiddenColumns_++);
                }
                key = k + 1;
            }
            // SELECT "a" FROM "t" ORDER BY "a" FETCH FIRST 3 ROWS WITH TIES becomes SELECT "a" ,
            // 3, "a" FROM "t" ORDER BY "a" LIMIT -1 OFFSET 0. The insertion shifts everything
            // after it, so the places in at from FROM on no longer hold; nothing in this level may
            // use them afterwards.
            out.insert(at[f.fromAt - begin], hidden + u" ");
            withTies_ = true;
            out += u" LIMIT -1 OFFSET " + (f.offset.empty() ? std::u16string(u"0") : f.offset);
            return true;
        }
        // SQLite accepts OFFSET only after LIMIT, and a negative limit means no limit. OFFSET 5
        // ROWS alone becomes LIMIT -1 OFFSET 5, and with FETCH FIRST 10 ROWS ONLY it becomes LIMIT
        // 10 OFFSET 5.
        out += u" LIMIT " + (count.empty() ? std::u16string(u"-1") : count) + u" OFFSET " +
               (f.offset.empty() ? std::u16string(u"0") : f.offset);
        return true;
    }

    // Translates t_[begin, end) as an expression or DML/query text.
    bool expr(size_t begin, size_t end, std::u16string& out, std::u16string& error)
    {
        // There is one frame for each open parenthesis, the first being the level of begin. The
        // function calls itself for parts that become arguments, and each call has its own frames
        // and its own places. A range must hold both parentheses of a pair or neither.
        std::vector<Frame> frames(1);
        // This is what lets an operator reach back. When + is met in "Due" + 7, the text of "Due"
        // is already in out; at tells where it starts, so it can be cut off and written again as a
        // function's argument. Tokens swallowed by such a rewrite keep SIZE_MAX, as they have no
        // place of their own.
        std::vector<size_t> at(end - begin, SIZE_MAX);  // where each token's translation starts in out
        auto paging = [&](const Frame& f) { return finishPaging(f, begin, at, out, error); };
        // True when the level has no SELECT or its SELECT has had a FROM. It is asked where an arm
        // or a level ends: at UNION, EXCEPT or INTERSECT, at a closing parenthesis and at the end
        // of the range.
        auto needsFrom = [&](const Frame& f, size_t i) {
            if (!f.select || f.from)
                return true;
            return fail(error, u"SELECT needs FROM and a table (position " +
                                   decimalText(int64_t(i < t_.size() ? t_[i].offset
                                                       : t_.empty()  ? 0
                                                                     : t_.back().offset)) +
                                   u")");
        };
        // A branch that handles several tokens sets i to the last one it took, and the loop's own
        // step goes on from there. A branch that leaves through the bottom has its token copied as
        // written.
        for (size_t i = begin; i < end; ++i) {
            const SqlToken& tok = t_[i];
            // This refers into frames, so it is no longer valid after a frame is added or removed.
            // Branches that do so must not use f afterwards.
            Frame& f = frames.back();
            if (!isSig(tok)) {
                out += tok.text;
                continue;
            }
            // The place is noted before anything is written for the token, so rewrites can cut the
            // output back to exactly this point.
            at[i - begin] = out.size();
            if (tok.kind == SqlTokenKind::Word) {
                const std::u16string& w = tok.value;
                size_t n = next(i, end);
                const bool call = n < end && isSym(t_[n], u"(");
                if (checkNames_ && tok.text.starts_with(u'_'))
                    return fail(error, unquotedNameError(tok));
                // A literal is a keyword and the string after it. It has to be tested before the
                // bare word is refused further down.
                if ((w == u"DATE" || w == u"TIME" || w == u"TIMESTAMP") && n < end &&
                    t_[n].kind == SqlTokenKind::String) {
                    if (!typedLiteral(w, t_[n], out, error))
                        return false;
                    i = n;
                    continue;
                }
                if ((w == u"DATE" || w == u"TIME") && call && next(n, end) < end && isSym(t_[next(n, end)], u")")) {
                    // the older DATE() and TIME(): today and the time of day now
                    out += w == u"DATE" ? u"fm_current_date()" : u"fm_current_time()";
                    i = next(n, end);
                    continue;
                }
                // Only uses that are neither a literal nor the empty call get here. The type in
                // CAST(x AS DATE) does not, as cast reads the type itself.
                if (w == u"DATE" || w == u"TIME" || w == u"TIMESTAMP")
                    // SQLite would take it as a name; the host reserves the word
                    return fail(error, tok.text + u" is a reserved word; put a name in double quotes (position " +
                                           decimalText(int64_t(tok.offset)) + u")");
                // CURRENT_DATE and CURDATE() both become fm_current_date(). The empty parentheses
                // are swallowed, as the replacement brings its own.
                if (const char16_t* niladic = niladicFunction(w)) {
                    out += niladic;
                    if (call && next(n, end) < end && isSym(t_[next(n, end)], u")"))
                        i = next(n, end);  // CURDATE()
                    else if (call)
                        return fail(error, tok.text + u" takes no arguments");
                    continue;
                }
                if (w == u"ROWMODID") {
                    // table.ROWMODID: the qualifier already written gives way to the lookup
                    std::u16string qualifier;
                    // In c.ROWMODID the text of c and the dot are already written. The output is
                    // cut back to where c began, and the name goes into the lookup instead.
                    if (isAfterDot(i, begin)) {
                        const size_t q = prev(prev(i, begin), begin);
                        if (q == SIZE_MAX || !isName(t_[q]) || at[q - begin] == SIZE_MAX)
                            return fail(error, u"ROWMODID needs a table name before the dot");
                        qualifier = nameOf(t_[q]);
                        out.resize(at[q - begin]);
                    }
                    if (!rowModID(qualifier, tok, out, error))
                        return false;
                    continue;
                }
                if (w == u"FOR" && n < end && isWord(t_[n], u"UPDATE")) {
                    // FOR UPDATE [OF field, ...]: the host locks the records it reads;
                    // one connection at a time here, so there is nothing to lock
                    if (frames.size() > 1)
                        return fail(error, u"FOR UPDATE is allowed only at the end of the statement");
                    size_t k = next(n, end);
                    if (k < end && isWord(t_[k], u"OF")) {
                        for (k = next(k, end); k < end; k = next(k, end))
                            if (!isName(t_[k]) && !isSym(t_[k], u",") && !isSym(t_[k], u"."))
                                return fail(error, u"FOR UPDATE OF expects field names (position " +
                                                       decimalText(int64_t(t_[k].offset)) + u")");
                    } else if (k < end) {
                        return fail(error, u"FOR UPDATE must end the statement (position " +
                                               decimalText(int64_t(t_[k].offset)) + u")");
                    }
                    // Everything up to the end has been checked and is dropped, so the loop ends
                    // here and no part of the clause reaches SQLite.
                    i = end - 1;
                    continue;
                }
                if ((w == u"ANY" || w == u"SOME" || w == u"ALL") && call) {
                    const size_t op = prev(i, begin);
                    // Only right after a comparison are these words quantifiers. Elsewhere, as in
                    // UNION ALL followed by a parenthesis, the word goes on to the code below.
                    if (op != SIZE_MAX && isComparison(t_[op])) {
                        if (!quantified(w, op, n, begin, at, out, error))
                            return false;
                        i = match_[n];
                        continue;
                    }
                }
                // The parenthesis after the word tells the function from the join. Only the name
                // is replaced; the arguments are translated by the loop like those of any other
                // call.
                if ((w == u"LEFT" || w == u"RIGHT") && call) {
                    // the host's LEFT(text, n) and RIGHT(text, n); SQLite keeps both words for joins
                    out += w == u"LEFT" ? u"fm_left" : u"fm_right";
                    continue;
                }
                // cast reads its whole group, so the loop goes on after the closing parenthesis
                // and no frame is opened. The same holds for POSITION below.
                if (w == u"CAST" && call) {
                    if (!cast(n, out, error))
                        return false;
                    i = match_[n];
                    continue;
                }
                if (w == u"POSITION" && call) {
                    if (!position(n, out, error))
                        return false;
                    i = match_[n];
                    continue;
                }
                // STRVAL("n" > 3) becomes fm_truth("n" > 3). With a plain value inside, the call
                // is handled like any other function.
                if (w == u"STRVAL" && call && isCondition(n + 1, match_[n])) {
                    // the text of a condition is True or False, not SQLite's 1 or 0
                    std::u16string inner;
                    if (!expr(n + 1, match_[n], inner, error))
                        return false;
                    trimTrailingBlanks(inner);
                    out += u"fm_truth(" + inner + u")";
                    i = match_[n];
                    continue;
                }
                if (w == u"NULLS" && n < end && (isWord(t_[n], u"FIRST") || isWord(t_[n], u"LAST")))
                    return fail(error, u"NULLS " + t_[n].value + u" is not supported (position " +
                                           decimalText(int64_t(tok.offset)) + u")");
                if (w == u"OFFSET" || w == u"FETCH") {
                    size_t used = 0;
                    bool percent = false, ties = false;
                    // The value goes straight into the frame and nothing is written here.
                    // finishPaging writes the LIMIT at the end of the level, because the host puts
                    // OFFSET before FETCH and SQLite wants them the other way round.
                    if (!pagingClause(i, end, w == u"FETCH" ? f.fetch : f.offset, percent, ties, used, error))
                        return false;
                    if (used && frames.size() > 1)
                        return fail(error, w + u" is allowed only at the end of the outer query (position " +
                                               decimalText(int64_t(tok.offset)) + u")");
                    if (used) {
                        // Whichever of OFFSET and FETCH comes first also ends the ORDER BY list,
                        // which finishPaging reads up to this token.
                        if (f.pagingAt == SIZE_MAX)
                            f.pagingAt = i;
                        if (w == u"FETCH") {
                            f.percent = percent;
                            f.ties = ties;
                        }
                        i = used;
                        continue;
                    }
                }
                if (w == u"LIMIT")
                    return fail(error,
                                u"LIMIT is not supported; page with OFFSET n ROWS FETCH FIRST n ROWS ONLY (position " +
                                    decimalText(int64_t(tok.offset)) + u")");
                if ((w == u"RIGHT" || w == u"FULL") && n < end && (isWord(t_[n], u"OUTER") || isWord(t_[n], u"JOIN")))
                    return fail(error, w + u" OUTER JOIN is not supported (position " +
                                           decimalText(int64_t(tok.offset)) + u")");
                // A keyword ends the operand before it: in "First" + "Last" = 'x' AND 1 + 2 the
                // second part starts afresh and adds numbers.
                if (isReserved(tok))
                    f.concatChain = false;
                // A reserved word here leaves expectTable set, so the name may still come later. A
                // subquery in place of the name clears it at its opening parenthesis.
                if (f.expectTable && !isReserved(tok)) {
                    tableRef(i, end, f.noAlias, out);
                    f.expectTable = false;
                    continue;
                }
                // Of the unlisted names before a parenthesis, two kinds pass: one after a dot, and
                // the name of a WITH table, which is told by the AS that follows its list of
                // fields.
                if (checkNames_ && call && !isReserved(tok) && !hostFunctions().count(w) && !isAfterDot(i, begin) &&
                    !(next(match_[n], end) < end && isWord(t_[next(match_[n], end)], u"AS")))  // WITH name (fields) AS
                    return fail(error, u"Function " + tok.text + u" is not supported (position " +
                                           decimalText(int64_t(tok.offset)) + u")");
                if (checkNames_ && !call && reservedNames().count(w) && !inExtract(i, begin))
                    return fail(error, tok.text + u" is a reserved word; put a name in double quotes (position " +
                                           decimalText(int64_t(tok.offset)) + u")");
                if (w == u"SELECT") {
                    f.select = true;
                    f.from = false;
                } else if (w == u"UNION" || w == u"EXCEPT" || w == u"INTERSECT") {
                    // Each arm of a compound query needs its own FROM, so the arm that ends here
                    // is checked before the flag is cleared for the next one.
                    if (!needsFrom(f, i))
                        return false;
                    f.select = false;
                    f.compound = true;
                } else if (w == u"ORDER" && n < end && isWord(t_[n], u"BY")) {
                    // Points at BY, so the sort values begin with the token after it. A later
                    // ORDER BY on the same level takes its place.
                    f.orderBy = n;
                } else if (w == u"FROM" && f.fromAt == SIZE_MAX) {
                    f.fromAt = i;
                }
                if (w == u"FROM" || w == u"JOIN") {
                    if (w == u"FROM")
                        f.inFrom = f.from = true;
                    f.expectTable = true;
                    f.noAlias = false;
                } else if (w == u"UPDATE") {
                    f.expectTable = true;
                    f.noAlias = false;
                } else if (w == u"INTO") {
                    // The table of an INSERT is replaced by its base table without an alias.
                    f.expectTable = true;
                    f.noAlias = true;
                } else if (w == u"WHERE" || w == u"GROUP" || w == u"ORDER" || w == u"HAVING" || w == u"LIMIT" ||
                           w == u"UNION" || w == u"EXCEPT" || w == u"INTERSECT" || w == u"ON" || w == u"USING" ||
                           w == u"WINDOW" || w == u"SET" || w == u"VALUES" || w == u"RETURNING") {
                    // These words end the list of tables. In FROM "a", "b" ORDER BY "x", "y" the
                    // comma after "a" brings a table, the one after "x" does not.
                    f.inFrom = false;
                    f.expectTable = false;
                }
                out += tok.text;
                continue;
            }
            if (tok.kind == SqlTokenKind::QuotedName) {
                if (f.expectTable) {
                    tableRef(i, end, f.noAlias, out);
                    f.expectTable = false;
                    continue;
                }
                const size_t n = next(i, end);
                // A quoted name with a bracket after it may be a field's repetition. When
                // repetition leaves used at 0, the name is copied and the bracket is met as a
                // symbol in the next round.
                if (n < end && isSym(t_[n], u"[")) {
                    size_t used = 0;
                    if (!repetition(i, n, end, out, used, error))
                        return false;
                    if (used) {
                        i = used;
                        continue;
                    }
                }
                out += tok.text;
                continue;
            }
            if (tok.kind == SqlTokenKind::String && tok.value.empty() && emptyIsNull(i, begin, end)) {
                // the host stores no empty texts: '' is the empty value, NULL
                out += u"NULL";
                continue;
            }
            if (tok.kind == SqlTokenKind::Symbol) {
                // compared as a view: each literal's length is known when compiled
                const std::u16string_view sym = tok.text;
                // SQLite would accept this operator, so it must be refused here; the output itself
                // uses it for joined texts.
                if (sym == u"||")
                    return fail(error, u"|| is not supported; join texts with + (position " +
                                           decimalText(int64_t(tok.offset)) + u")");
                // SQLite also takes backquotes and brackets as quotes around names, which the host
                // does not. A bracket before a number or a parameter is no name and may pass.
                if (sym == u"`" ||
                    (sym == u"[" && !(next(i, end) < end && (t_[next(i, end)].kind == SqlTokenKind::Number ||
                                                             t_[next(i, end)].kind == SqlTokenKind::Parameter))))
                    return fail(error, u"Names are quoted with double quotes, not " + tok.text + u" (position " +
                                           decimalText(int64_t(tok.offset)) + u")");
                if (sym == u"^" || sym == u"**") {
                    size_t used = 0;
                    if (!power(i, begin, end, at, out, used, error))
                        return false;
                    i = used;
                    continue;
                }
                // The factor goes before each division, and as * and / run from left to right it
                // makes a decimal of everything before it. 12/5/2 becomes 12* 1.0 /5* 1.0 /2,
                // which is 1.2.
                if (sym == u"/") {
                    // the host divides as decimals: 7/2 is 3.5, where SQLite's integers give 3
                    out += u"* 1.0 /";
                    continue;
                }
                // Dates and times are tried before texts. Inside a chain that has already joined,
                // the left side is a text whatever its last operand is, so the step is skipped
                // there.
                if ((sym == u"+" || sym == u"-") && !f.concatChain) {
                    size_t used = 0;
                    if (!dateOrTextArithmetic(i, begin, end, at, out, used, error))
                        return false;
                    if (used) {
                        i = used;
                        continue;
                    }
                }
                if (sym == u"(") {
                    f.expectTable = false;
                    // The new frame starts with all flags clear, so a chain or a list of tables
                    // outside has no effect inside. f must not be used after this.
                    frames.emplace_back();
                } else if (sym == u")") {
                    // The group is remembered by its closing parenthesis, the token that an
                    // operator after it looks at. In ("First" + "Last") + 1 the second + therefore
                    // joins too.
                    if (f.hadConcat)
                        concatGroups_.insert(i);
                    // Checks and paging for this level come before its parenthesis is written, so
                    // an appended LIMIT would land inside the group.
                    if (!needsFrom(f, i) || !paging(f))
                        return false;
                    if (frames.size() > 1)
                        frames.pop_back();
                } else if (sym == u",") {
                    if (f.inFrom)
                        f.expectTable = true;
                    f.concatChain = false;
                } else if (sym == u"+") {
                    // "First" + 1 + 2 becomes "First" || 1 || 2. The second + has a number on each
                    // side and joins only because concatChain is still set.
                    const bool concat = f.concatChain || concatenates(i, begin, end);
                    if (concat)
                        f.concatChain = f.hadConcat = true;
                    out += concat ? u"||" : u"+";
                    continue;
                } else if (isComparison(tok)) {
                    f.concatChain = false;
                } else if (sym == u"{") {
                    // odbcLiteral answers 0 both when there is no literal and when a literal is
                    // wrong; only the error text tells the two apart. The caller must therefore
                    // pass in an empty error.
                    if (size_t used = odbcLiteral(i, end, out, error)) {
                        i = used;
                        continue;
                    }
                    if (!error.empty())
                        return false;
                }
            }
            // For OFFSET ? ROWS FETCH FIRST ? ROWS ONLY the result is LIMIT ?2 OFFSET ?1. Plain
            // question marks would be bound by their new order and swap the two values.
            if (tok.kind == SqlTokenKind::Parameter) {
                // numbered, so that moving a paging value keeps every binding in place
                out += u"?" + decimalText(int64_t(parameterNumber(i)));
                continue;
            }
            out += tok.text;
        }
        // No parenthesis closes the outermost level, so its checks and paging are done here.
        return needsFrom(frames.front(), end) && paging(frames.front());
    }

    size_t parameterNumber(size_t i) const { return paramNo_[i]; }

    // OFFSET n ROW[S] or FETCH FIRST|NEXT [n] ROW[S] ONLY at t_[i]; `used` is
    // the index of its last token, 0 when t_[i] starts no such clause (SQLite's
    // own LIMIT ... OFFSET n passes through).
    bool pagingClause(size_t i, size_t end, std::u16string& value, bool& percent, bool& ties, size_t& used,
                      std::u16string& error)
    {
        // 0 can stand for nothing taken, because a clause has at least one token after the word it
        // starts with.
        used = 0;
        const bool fetch = t_[i].value == u"FETCH";
        size_t k = next(i, end);
        if (fetch) {
            if (k >= end || !(isWord(t_[k], u"FIRST") || isWord(t_[k], u"NEXT")))
                return true;
            k = next(k, end);
        }
        // FETCH FIRST ROW ONLY has no number and means one row.
        std::u16string count = u"1";
        if (k < end && (t_[k].kind == SqlTokenKind::Number || t_[k].kind == SqlTokenKind::Parameter)) {
            count =
                t_[k].kind == SqlTokenKind::Parameter ? u"?" + decimalText(int64_t(parameterNumber(k))) : t_[k].text;
            k = next(k, end);
        } else if (!fetch) {
            // An OFFSET with no number or parameter after it is not the host's clause, so the word
            // is left to the caller.
            return true;
        }
        if (fetch && k < end && isWord(t_[k], u"PERCENT")) {
            percent = true;
            k = next(k, end);
        }
        if (k >= end || !(isWord(t_[k], u"ROW") || isWord(t_[k], u"ROWS"))) {
            if (fetch)
                return fail(error, u"FETCH FIRST needs ROWS ONLY");
            return true;
        }
        if (fetch) {
            // The clause must end in ONLY or WITH TIES. next is asked only while k is inside the
            // range, so a clause cut short ends in the error below.
            k = next(k, end);
            const size_t t = k < end ? next(k, end) : end;
            if (k < end && isWord(t_[k], u"WITH") && t < end && isWord(t_[t], u"TIES")) {
                ties = true;
                k = t;
            } else if (k >= end || !isWord(t_[k], u"ONLY")) {
                return fail(error, u"FETCH FIRST needs ROWS ONLY or ROWS WITH TIES");
            }
        }
        // Value and used are written only once the whole clause has been read, so a clause that is
        // not recognized leaves the frame's text alone.
        value = count;
        used = k;
        return true;
    }

    const Tokens& t_;
    const DialectSchema& schema_;
    // The index of the other parenthesis of the pair, SIZE_MAX for tokens that are no parenthesis.
    std::vector<size_t> match_;
    std::vector<size_t> enclosing_;  // the opening parenthesis around each token
    // Base tables named in the statement, in the order they appear. They are used to find a
    // field's type without working out which table the field is read from.
    std::vector<std::u16string> bases_;
    std::vector<std::pair<std::u16string, std::u16string>> tableRefs_;  // table or alias named in FROM …, its base
    std::vector<size_t> paramNo_;                                       // the ordinal of each `?`
    std::set<size_t> concatGroups_;                        // closing parentheses of groups that concatenated
    // Once an operator has been rewritten, its operands are one function call in out. An operator
    // that follows sees only the last token, so this entry leads it to the start and the kind of
    // the whole.
    std::map<size_t, std::pair<size_t, Kind>> composite_;  // last token of a rewritten operand: its first, its kind
    bool checkNames_ = true;  // queries and DML: refuse SQLite's functions and reserved words as names
    // FETCH … WITH TIES: the columns after the query's own (the count first)
    // and the columns to compare, a hidden one h as -1 - h
    bool withTies_ = false;
    int hiddenColumns_ = 0;
    std::vector<int> tieColumns_;

    // Answers false so that callers can return it directly. It is static because the functions
    // outside the class report their errors through it as well.
    static bool fail(std::u16string& error, std::u16string text)
    {
        error = std::move(text);
        return false;
    }

    bool isAfterDot(size_t i, size_t begin) const
    {
        const size_t p = prev(i, begin);
        return p != SIZE_MAX && isSym(t_[p], u".");
    }

    // EXTRACT(YEAR FROM x) names its part with a reserved word.
    bool inExtract(size_t i, size_t begin) const
    {
        // Looks for EXTRACT and a parenthesis right before the word, so only the first word of the
        // call is exempt.
        const size_t p = prev(i, begin);
        const size_t q = p == SIZE_MAX ? SIZE_MAX : prev(p, begin);
        return q != SIZE_MAX && isSym(t_[p], u"(") && isWord(t_[q], u"EXTRACT");
    }

    // The record's modification count, kept beside the table by the host.
    // Read from a table without rowid, so that rowid in it is the outer record's.
    bool rowModID(const std::u16string& qualifier, const SqlToken& tok, std::u16string& out, std::u16string& error)
    {
        std::optional<std::u16string> base;
        // Without a qualifier the first table recorded by prepare is meant. With one, table names
        // and aliases of the statement are tried first and the schema only after them, so an alias
        // wins over a table of the same name.
        if (qualifier.empty()) {
            if (!tableRefs_.empty())
                base = tableRefs_.front().second;
        } else {
            for (auto& [name, b] : tableRefs_)
                if (hostNamesEqual(name, qualifier)) {
                    base = b;
                    break;
                }
            if (!base)
                base = schema_.baseTableOf(qualifier);
        }
        if (!base)
            return fail(error, u"ROWMODID needs a table in FROM (position " + decimalText(int64_t(tok.offset)) + u")");
        // For an unqualified use with FROM "Contacts" this writes (SELECT "n" FROM "mox_rowmod"
        // WHERE "tbl" = 'Contacts' AND "rid" = _rowid_). With the qualifier c the last part is
        // "c"._rowid_, so each table of a join gets its own count.
        out += u"(SELECT \"n\" FROM \"mox_rowmod\" WHERE \"tbl\" = " + sqlStringLiteral(*base) + u" AND \"rid\" = " +
               (qualifier.empty() ? std::u16string(u"_rowid_") : sqlQuotedName(qualifier) + u"._rowid_") + u")";
        return true;
    }

    // "field"[n]: the first repetition is the field itself, the others are
    // kept in columns of their own. used is the closing bracket, 0 to leave
    // the text to the engine.
    bool repetition(size_t i, size_t bracket, size_t end, std::u16string& out, size_t& used, std::u16string& error)
    {
        used = 0;
        const size_t num = next(bracket, end);
        const size_t close = num < end ? next(num, end) : end;
        if (num >= end || t_[num].kind != SqlTokenKind::Number || close >= end || !isSym(t_[close], u"]"))
            return true;
        int reps = 0;
        // The field may belong to any of the tables in the statement, so the highest number of
        // repetitions found is the limit. 0 means that no table knows the field, and the text is
        // left as it is.
        for (const auto& b : bases_)
            reps = std::max(reps, schema_.repetitionsOf(b, t_[i].value));
        if (reps == 0)
            return true;
        const std::u16string& digits = t_[num].text;
        int64_t rep = 0;
        for (char16_t c : digits) {
            // Stopping above 100000 keeps the number far from overflow however many digits are
            // written. The -1 then fails the range check below, as does a number with a point in
            // it.
            if (c < u'0' || c > u'9' || rep > 100000) {
                rep = -1;
                break;
            }
            rep = rep * 10 + (c - u'0');
        }
        if (rep < 1 || rep > reps)
            return fail(error, u"Field \"" + t_[i].value + u"\" has no repetition " + digits + u" (position " +
                                   decimalText(int64_t(t_[num].offset)) + u")");
        // "Phone"[1] becomes "Phone" and "Phone"[2] becomes "Phone[2]", a column whose name
        // includes the brackets.
        out += rep == 1 ? t_[i].text : repetitionColumn(t_[i].value, static_cast<int>(rep));
        used = close;
        return true;
    }

    // '' where it is a value of its own: compared, given or listed.
    bool emptyIsNull(size_t i, size_t begin, size_t end) const
    {
        const size_t p = prev(i, begin), n = next(i, end);
        auto joins = [&](size_t k) { return isSym(t_[k], u"+") || isSym(t_[k], u"-"); };
        // Beside + or - the empty text has to stay a text: in SQLite anything joined with NULL is
        // NULL, so the other operand would be lost.
        if ((p != SIZE_MAX && joins(p)) || (n < end && joins(n)))
            return false;  // the empty text that joins
        if (p != SIZE_MAX && (isComparison(t_[p]) || isWord(t_[p], u"LIKE")))
            return true;
        if (n < end && isComparison(t_[n]))
            return true;
        // What remains are lists. The text must be an item by itself, between a parenthesis or
        // comma on each side, and the group must follow VALUES, IN or a comma. The comma is for
        // the further rows in VALUES ('a', ''), ('', 'b'). An empty argument of a function is left
        // as a text.
        const size_t open = enclosing_[i];
        if (open == SIZE_MAX || p == SIZE_MAX || n >= end || !(isSym(t_[p], u"(") || isSym(t_[p], u",")) ||
            !(isSym(t_[n], u")") || isSym(t_[n], u",")))
            return false;
        const size_t before = prev(open, 0);
        return before != SIZE_MAX &&
               (isWord(t_[before], u"VALUES") || isWord(t_[before], u"IN") || isSym(t_[before], u","));
    }

    Kind fieldKind(const std::u16string& field) const
    {
        // These two belong to each table without being fields in the schema, so they are answered
        // before it is asked.
        if (hostNamesEqual(field, u"ROWID") || hostNamesEqual(field, u"ROWMODID"))
            return Kind::Number;
        // The first table that knows the field decides, in the order of the statement.
        for (const auto& b : bases_)
            if (auto type = schema_.fieldTypeOf(b, field))
                return kindOfFieldType(*type);
        return Kind::Unknown;
    }

    Kind castKind(size_t open) const
    {
        const size_t close = match_[open];
        // Groups are jumped over, so the AS of a CAST nested inside parentheses is not mistaken
        // for this one.
        for (size_t k = open + 1; k < close; ++k) {
            if (isSym(t_[k], u"("))
                k = match_[k];
            else if (isWord(t_[k], u"AS")) {
                const size_t type = next(k, close);
                if (type >= close || t_[type].kind != SqlTokenKind::Word)
                    return Kind::Unknown;
                switch (castTargetOf(t_[type].value)) {
                case CastTarget::Varchar: return Kind::Text;
                case CastTarget::Numeric: return Kind::Number;
                case CastTarget::Date: return Kind::Date;
                case CastTarget::Time: return Kind::Time;
                case CastTarget::Timestamp: return Kind::Timestamp;
                default: return Kind::Unknown;
                }
            }
        }
        return Kind::Unknown;
    }

    // Knows both the keywords and the short forms used in braces. It looks at the word alone, so
    // the caller must make sure that a string follows or that a brace stands before it.
    Kind literalKind(size_t keyword) const
    {
        const std::u16string& w = t_[keyword].value;
        if (w == u"DATE" || w == u"D")
            return Kind::Date;
        if (w == u"TIME" || w == u"T")
            return Kind::Time;
        if (w == u"TIMESTAMP" || w == u"TS")
            return Kind::Timestamp;
        return Kind::Unknown;
    }

    size_t braceOpen(size_t close, size_t begin) const
    {
        size_t q = close;
        while (q > begin && !isSym(t_[q], u"{"))
            --q;
        return q;
    }

    // The kind of the operand ending at token p.
    Kind kindEndingAt(size_t p, size_t begin) const
    {
        // This must come first. In "Due" + 7 - 2 the token before the minus is the number 7, but
        // the operand is the rewritten "Due" + 7, which is a date.
        if (auto c = composite_.find(p); c != composite_.end())
            return c->second.second;
        const SqlToken& t = t_[p];
        switch (t.kind) {
        case SqlTokenKind::String: {
            // A string right after DATE, TIME or TIMESTAMP is a literal of that kind and not a
            // text.
            const size_t q = prev(p, begin);
            if (q != SIZE_MAX && t_[q].kind == SqlTokenKind::Word && literalKind(q) != Kind::Unknown)
                return literalKind(q);
            return Kind::Text;
        }
        case SqlTokenKind::Number: return Kind::Number;
        case SqlTokenKind::QuotedName: return fieldKind(t.value);
        case SqlTokenKind::Word:
            if (niladicFunction(t.value))
                return kindOfFunction(t.value);
            return isReserved(t) ? Kind::Unknown : fieldKind(t.text);
        default: break;
        }
        if (isSym(t, u"}")) {
            const size_t k = next(braceOpen(p, begin), p);
            return k < p && t_[k].kind == SqlTokenKind::Word ? literalKind(k) : Kind::Unknown;
        }
        if (isSym(t, u")")) {
            // The order of these tests matters: a group that joined texts is text, a CAST has the
            // kind of its type, and a call has the kind of its function. A reserved word before
            // the parenthesis, such as AND, is no function, apart from LEFT and RIGHT, so the
            // group is judged by its content.
            if (concatGroups_.count(p))
                return Kind::Text;
            const size_t open = match_[p];
            const size_t fn = prev(open, begin);
            if (fn != SIZE_MAX && t_[fn].kind == SqlTokenKind::Word) {
                if (t_[fn].value == u"CAST")
                    return castKind(open);
                if (!isReserved(t_[fn]) || t_[fn].value == u"LEFT" || t_[fn].value == u"RIGHT")
                    return kindOfFunction(t_[fn].value);
            }
            const size_t inner = prev(p, open);
            if (inner != SIZE_MAX && inner > open) {
                // Parentheses around one operand take over its kind. In ("Due" + 7) the token 7
                // ends a rewritten operand that starts right after the parenthesis, so the group
                // is a date. With anything more inside, the kind stays Unknown.
                if (auto c = composite_.find(inner); c != composite_.end() && c->second.first == next(open, p))
                    return c->second.second;
                if (inner == next(open, p))
                    return kindEndingAt(inner, open + 1);
            }
        }
        return Kind::Unknown;
    }

    // The kind of the operand starting at token n.
    Kind kindStartingAt(size_t n, size_t end) const
    {
        // Mirrors kindEndingAt for the right side. These tokens are not translated yet, so there
        // are no rewritten operands to look up, and a group in parentheses stays Unknown.
        const SqlToken& t = t_[n];
        const size_t after = next(n, end);
        switch (t.kind) {
        case SqlTokenKind::String: return Kind::Text;
        case SqlTokenKind::Number: return Kind::Number;
        case SqlTokenKind::Word:
            if (after < end && t_[after].kind == SqlTokenKind::String && literalKind(n) != Kind::Unknown)
                return literalKind(n);
            if (niladicFunction(t.value))
                return kindOfFunction(t.value);
            if (after < end && isSym(t_[after], u"("))
                return t.value == u"CAST" ? castKind(after) : kindOfFunction(t.value);
            if (isReserved(t))
                return Kind::Unknown;
            [[fallthrough]];
        case SqlTokenKind::QuotedName: {
            // In "Contacts"."Total" the last part is the field, so the loop moves along the dots
            // and the kind is that of Total.
            size_t field = n;
            for (size_t dot = next(field, end); dot < end && isSym(t_[dot], u".");) {
                const size_t part = next(dot, end);
                if (part >= end || !isName(t_[part]))
                    break;
                field = part;
                dot = next(field, end);
            }
            return fieldKind(nameOf(t_[field]));
        }
        default: break;
        }
        if (isSym(t, u"{") && after < end && t_[after].kind == SqlTokenKind::Word)
            return literalKind(after);
        return Kind::Unknown;
    }

    // Tells an operator from a sign. After a comparison, a comma or most keywords, + and - belong
    // to the value that follows, so = -5 is left alone.
    bool endsOperand(size_t p) const
    {
        const SqlToken& pt = t_[p];
        return pt.kind == SqlTokenKind::String || pt.kind == SqlTokenKind::Number ||
               pt.kind == SqlTokenKind::Parameter || pt.kind == SqlTokenKind::QuotedName || isSym(pt, u")") ||
               isSym(pt, u"}") || isSym(pt, u"]") ||
               (pt.kind == SqlTokenKind::Word && (!isReserved(pt) || niladicFunction(pt.value)));
    }

    // * / % and the powers, which bind tighter still: the operators inside a term
    static bool isMultiplication(const SqlToken& t)
    {
        return isSym(t, u"*") || isSym(t, u"/") || isSym(t, u"%") || isSym(t, u"^") || isSym(t, u"**");
    }

    // Finds where the operand that ends at p begins. It is the step back that decides how much of
    // the output a rewrite takes: a rewritten operand as a whole, a call with its function's name,
    // a literal with its keyword, a repetition with its field, and a name with its qualifiers.
    size_t primaryStart(size_t p, size_t begin) const
    {
        if (auto c = composite_.find(p); c != composite_.end())
            return c->second.first;
        const SqlToken& t = t_[p];
        if (isSym(t, u")")) {
            const size_t open = match_[p];
            const size_t fn = prev(open, begin);
            // A function's name belongs to the operand, while a keyword such as AND before the
            // parenthesis does not, so then the operand starts at the parenthesis.
            if (fn != SIZE_MAX && t_[fn].kind == SqlTokenKind::Word &&
                (!isReserved(t_[fn]) || t_[fn].value == u"LEFT" || t_[fn].value == u"RIGHT"))
                return fn;
            return open;
        }
        if (isSym(t, u"}"))
            return braceOpen(p, begin);
        if (isSym(t, u"]")) {
            size_t q = p;
            while (q > begin && !isSym(t_[q], u"["))
                --q;
            const size_t f = prev(q, begin);
            return f == SIZE_MAX ? q : primaryStart(f, begin);
        }
        if (t.kind == SqlTokenKind::String) {
            const size_t q = prev(p, begin);
            return q != SIZE_MAX && t_[q].kind == SqlTokenKind::Word && literalKind(q) != Kind::Unknown ? q : p;
        }
        size_t s = p;
        // Goes back over each pair of dot and name, so "c"."Due" starts at "c".
        if (isName(t))
            for (size_t d = prev(s, begin); d != SIZE_MAX && isSym(t_[d], u".");) {
                const size_t q = prev(d, begin);
                if (q == SIZE_MAX || !isName(t_[q]))
                    break;
                s = q;
                d = prev(s, begin);
            }
        return s;
    }

    // The first token of the term (factors joined by * and /) ending at p.
    size_t termStart(size_t p, size_t begin) const
    {
        // Starts with the last factor and goes back as long as a multiplying operator stands
        // before it. For "n" * 2 before a plus it answers "n", so the whole product becomes the
        // argument.
        size_t s = primaryStart(p, begin);
        for (size_t op = prev(s, begin); op != SIZE_MAX && isMultiplication(t_[op]); op = prev(s, begin)) {
            const size_t q = prev(op, begin);
            if (q == SIZE_MAX)
                break;
            s = primaryStart(q, begin);
        }
        return s;
    }

    // Finds the end of the operand that starts at n, the counterpart of primaryStart. It looks
    // only at tokens, since nothing on the right has been rewritten yet.
    size_t primaryEnd(size_t n, size_t end) const
    {
        const SqlToken& t = t_[n];
        const size_t m = next(n, end);
        if (t.kind == SqlTokenKind::Word) {
            if (m < end && isSym(t_[m], u"("))
                return match_[m];
            if (m < end && t_[m].kind == SqlTokenKind::String && literalKind(n) != Kind::Unknown)
                return m;
        }
        if (isSym(t, u"("))
            return match_[n];
        if (isSym(t, u"{")) {
            size_t q = n;
            while (q + 1 < end && !isSym(t_[q], u"}"))
                ++q;
            return q;
        }
        // A sign belongs to the operand after it, and several signs in a row are followed one by
        // one.
        if ((isSym(t, u"-") || isSym(t, u"+")) && m < end)
            return primaryEnd(m, end);
        size_t e = n;
        if (isName(t)) {
            for (size_t d = next(e, end); d < end && isSym(t_[d], u".");) {
                const size_t part = next(d, end);
                if (part >= end || !isName(t_[part]))
                    break;
                e = part;
                d = next(e, end);
            }
            // A repetition in brackets after the name is part of the operand, so the end moves to
            // the closing bracket.
            const size_t b = next(e, end);
            if (b < end && isSym(t_[b], u"[")) {
                size_t q = b;
                while (q + 1 < end && !isSym(t_[q], u"]"))
                    ++q;
                e = q;
            }
        }
        return e;
    }

    // The last token of the term starting at n.
    size_t termEnd(size_t n, size_t end) const
    {
        // Takes the factors one by one. In "Due" + 2 * 3 the right term ends at 3, so the date
        // moves by 6 and not by 2.
        size_t e = primaryEnd(n, end);
        for (size_t op = next(e, end); op < end && isMultiplication(t_[op]); op = next(e, end)) {
            const size_t m = next(op, end);
            if (m >= end)
                break;
            e = primaryEnd(m, end);
        }
        return e;
    }

    static Kind temporalResult(Kind l, Kind r, bool minus)
    {
        // Anything without a date or time part counts as a number here, Unknown and text included,
        // which agrees with the letter N in kindLetter.
        auto number = [](Kind k) { return !isTemporal(k); };
        if (!minus) {
            if (isTemporal(l) && number(r))
                return l;
            if (number(l) && isTemporal(r))
                return r;
            // A date and a time of day together make a timestamp, in either order. Other pairs of
            // dates and times cannot be added with a known result.
            if ((l == Kind::Date && r == Kind::Time) || (l == Kind::Time && r == Kind::Date))
                return Kind::Timestamp;
            return Kind::Unknown;
        }
        if (isTemporal(l) && number(r))
            return l;
        // The difference of two values of the same kind is a number; between different kinds the
        // result stays Unknown.
        if (isTemporal(l) && l == r)
            return Kind::Number;
        return Kind::Unknown;
    }

    // `+` and `-` beside a date, time or timestamp move it (by days, by
    // seconds) or measure between two; `-` beside a text joins, moving the
    // left text's trailing blanks to the end. Both sides become the arguments
    // of one function, so the whole term on each side is taken. used is the
    // right operand's last token, 0 when the operator is left as it is.
    bool dateOrTextArithmetic(size_t i, size_t begin, size_t end, const std::vector<size_t>& at, std::u16string& out,
                              size_t& used, std::u16string& error)
    {
        used = 0;
        const size_t p = prev(i, begin), n = next(i, end);
        if (p == SIZE_MAX || n >= end || !endsOperand(p))
            return true;  // a sign, not an operator
        const Kind lk = kindEndingAt(p, begin), rk = kindStartingAt(n, end);
        const bool minus = t_[i].text == u"-";
        const bool temporal = isTemporal(lk) || isTemporal(rk);
        // A + beside a text is not handled here: used stays 0 and expr decides later whether it
        // joins. Only the minus of texts and arithmetic with dates and times go on.
        if (!temporal && !(minus && (lk == Kind::Text || rk == Kind::Text)))
            return true;
        // Whole terms are taken, because * and / bind tighter than the operator being replaced.
        // With only the nearest factors, the rest of a product would be left outside the
        // function's parentheses.
        const size_t ls = termStart(p, begin), re = termEnd(n, end);
        if (ls < begin || at[ls - begin] == SIZE_MAX || re >= end)
            return true;
        // The left side is taken from the output, where it is already translated, and the right
        // side is translated from its tokens. The output is cut only after the right side has
        // succeeded.
        std::u16string left = out.substr(at[ls - begin]);
        trimTrailingBlanks(left);
        std::u16string right;
        if (!expr(n, re + 1, right, error))
            return false;
        out.resize(at[ls - begin]);
        Kind result = Kind::Text;
        if (temporal) {
            result = temporalResult(lk, rk, minus);
            // With a date field "Due", the text "Due" + 7 gives the code D+N and the result
            // fm_datetime("Due", 7, 'D+N').
            const std::u16string code{kindLetter(lk), minus ? u'-' : u'+', kindLetter(rk)};
            out += u"fm_datetime(" + left + u", " + right + u", '" + code + u"')";
        } else {
            out += u"fm_text_minus(" + left + u", " + right + u")";
        }
        // Records the result under its last token for the operator that follows. In "Due" + 7 -
        // "Paid" with two dates, the minus finds a date that starts at "Due" and writes
        // fm_datetime(fm_datetime("Due", 7, 'D+N'), "Paid", 'D-D'), which is a number.
        composite_[re] = {ls, result};
        used = re;
        return true;
    }

    // x ^ y and x ** y: only the operands next to it are taken, as the power
    // binds tighter than * and /; a chain of them goes from left to right.
    bool power(size_t i, size_t begin, size_t end, const std::vector<size_t>& at, std::u16string& out, size_t& used,
               std::u16string& error)
    {
        const size_t p = prev(i, begin), n = next(i, end);
        const std::u16string refused =
            t_[i].text + u" needs a number on each side (position " + decimalText(int64_t(t_[i].offset)) + u")";
        if (p == SIZE_MAX || n >= end || !endsOperand(p))
            return fail(error, refused);
        const SqlToken& r = t_[n];
        // The token on the right must be able to start a value, a sign or a parenthesis included.
        // Otherwise primaryEnd would be asked for the end of something that is no operand.
        const bool operand = r.kind == SqlTokenKind::Number || r.kind == SqlTokenKind::String ||
                             r.kind == SqlTokenKind::Parameter || r.kind == SqlTokenKind::QuotedName ||
                             (r.kind == SqlTokenKind::Word && (!isReserved(r) || niladicFunction(r.value))) ||
                             isSym(r, u"(") || isSym(r, u"-") || isSym(r, u"+") || isSym(r, u"{");
        if (!operand)
            return fail(error, refused);
        // Only the nearest operands are taken: 2 * 3 ^ 2 becomes 2 * fm_power(3, 2), which is 18.
        const size_t ls = primaryStart(p, begin), re = primaryEnd(n, end);
        if (ls < begin || at[ls - begin] == SIZE_MAX || re >= end)
            return fail(error, refused);
        std::u16string left = out.substr(at[ls - begin]);
        trimTrailingBlanks(left);
        std::u16string right;
        if (!expr(n, re + 1, right, error))
            return false;
        out.resize(at[ls - begin]);
        out += u"fm_power(" + left + u", " + right + u")";
        // The entry makes chains group from the left: in 2 ^ 3 ^ 2 the second operator finds that
        // its left operand starts at the first 2 and writes fm_power(fm_power(2, 3), 2), which is
        // 64.
        composite_[re] = {ls, Kind::Number};
        used = re;
        return true;
    }

    // The first (or last) keyword word inside the parentheses at open, not
    // counting those of groups within; SIZE_MAX when there is none.
    size_t wordInside(size_t open, std::u16string_view word, bool last) const
    {
        size_t found = SIZE_MAX;
        // When the first occurrence is wanted, the loop ends at it; for the last one it goes on
        // and overwrites. position asks for the first IN and cast for the last AS.
        for (size_t k = open + 1; k < match_[open] && (last || found == SIZE_MAX); ++k) {
            if (isSym(t_[k], u"("))
                k = match_[k];
            else if (isWord(t_[k], word))
                found = k;
        }
        return found;
    }

    // POSITION(x IN y): where x first stands in y, from 1; 0 when it does not.
    bool position(size_t open, std::u16string& out, std::u16string& error)
    {
        const size_t close = match_[open];
        const size_t in = wordInside(open, u"IN", false);
        if (in == SIZE_MAX)
            return fail(error, u"POSITION needs (text IN text) at position " + decimalText(int64_t(t_[open].offset)));
        std::u16string needle, haystack;
        // Both parts go through expr on their own, so each may hold functions, joined texts or
        // parameters.
        if (!expr(open + 1, in, needle, error) || !expr(in + 1, close, haystack, error))
            return false;
        auto trimmed = [](std::u16string s) {
            trimTrailingBlanks(s);
            // find_first_not_of answers the largest size for a text of blanks only. The smaller of
            // that and the length gives an empty text where substr would otherwise throw.
            return s.substr(std::min(s.size(), s.find_first_not_of(u" \t\r\n")));
        };
        // The arguments change places, as instr takes the text to search first. POSITION('b' IN
        // 'abc') becomes instr('abc', 'b'), which is 2.
        out += u"instr(" + trimmed(haystack) + u", " + trimmed(needle) + u")";
        return true;
    }

    // Whether t_[b, e) is a condition (a comparison or test, or such joined by
    // AND, OR, NOT), as its top level tells; a CASE inside is a value.
    bool isCondition(size_t b, size_t e) const
    {
        const size_t f = first(b, e);
        // Parentheses around the whole range are taken off first, since the loop below skips the
        // content of groups.
        if (f < e && isSym(t_[f], u"(") && next(match_[f], e) >= e)
            return isCondition(f + 1, match_[f]);
        // Counts the CASEs still open. The comparison in CASE WHEN "n" = 1 THEN 'a' END is inside
        // one and does not make the value a condition.
        int cases = 0;
        for (size_t k = b; k < e; ++k) {
            const SqlToken& t = t_[k];
            if (isSym(t, u"(")) {
                k = match_[k];
            } else if (isWord(t, u"CASE")) {
                ++cases;
            } else if (isWord(t, u"END") && cases > 0) {
                --cases;
            } else if (cases == 0 && (isComparison(t) || isWord(t, u"AND") || isWord(t, u"OR") || isWord(t, u"NOT") ||
                                      isWord(t, u"LIKE") || isWord(t, u"BETWEEN") || isWord(t, u"IN") ||
                                      isWord(t, u"IS") || isWord(t, u"EXISTS"))) {
                return true;
            }
        }
        return false;
    }

    // The kinds of the columns a SELECT at token select answers, as far as
    // each column is one operand (Unknown otherwise).
    std::vector<Kind> selectKinds(size_t select, size_t end) const
    {
        std::vector<Kind> kinds;
        const size_t group = enclosing_[select];
        size_t b = next(select, end);
        if (b < end && (isWord(t_[b], u"DISTINCT") || isWord(t_[b], u"ALL")))
            b = next(b, end);
        size_t stop = b;
        // The column list ends at FROM or at a word that joins queries, but only on the level of
        // this SELECT. Groups are jumped over as a whole, so a subquery among the columns does not
        // end it.
        while (stop < end && !(enclosing_[stop] == group && t_[stop].kind == SqlTokenKind::Word &&
                               (t_[stop].value == u"FROM" || t_[stop].value == u"UNION" ||
                                t_[stop].value == u"EXCEPT" || t_[stop].value == u"INTERSECT")))
            stop = isSym(t_[stop], u"(") ? match_[stop] + 1 : stop + 1;
        for (size_t start = b; start < stop;) {
            size_t e = start;
            while (e < stop && !isSym(t_[e], u","))
                e = isSym(t_[e], u"(") ? match_[e] + 1 : e + 1;
            size_t last = prev(e, start);
            // An alias is a name and would be taken for a field, so last moves back to the value
            // before it. In "Total" AS "Sum" and in "Total" "Sum" that is "Total". In "c"."Total"
            // a dot stands before the last name, so nothing moves.
            if (last != SIZE_MAX && isName(t_[last])) {  // an alias: AS name, or a name after the value
                const size_t p = prev(last, start);
                if (p != SIZE_MAX && isWord(t_[p], u"AS"))
                    last = prev(p, start);
                else if (p != SIZE_MAX && endsOperand(p))
                    last = p;
            }
            const size_t head = first(start, e);
            // A column has a known kind only if its last term reaches back to its first token. "a"
            // * 2 does and is a number; "a" + "b" does not and is Unknown. A sum with a date that
            // expr has rewritten counts as one operand.
            kinds.push_back(last != SIZE_MAX && head < e && termStart(last, start) == head ? kindEndingAt(last, start)
                                                                                           : Kind::Unknown);
            start = e + 1;
        }
        return kinds;
    }

    // The arms of a UNION (EXCEPT, INTERSECT) answer columns of one type each.
    bool unionsMatch(size_t begin, size_t end, std::u16string& error) const
    {
        // The order must follow the enum Kind, as its values are used as the index.
        static const char16_t* const names[] = {u"unknown", u"text", u"number", u"date", u"time", u"timestamp"};
        // SELECTs are told apart by the parenthesis around them, so a subquery is compared with
        // its own arms and not with the query outside.
        std::map<size_t, std::vector<Kind>> armBefore;  // by the group the SELECT is in
        std::set<size_t> joined;
        for (size_t i = begin; i < end; ++i) {
            if (isWord(t_[i], u"UNION") || isWord(t_[i], u"EXCEPT") || isWord(t_[i], u"INTERSECT"))
                joined.insert(enclosing_[i]);
            if (!isWord(t_[i], u"SELECT"))
                continue;
            const size_t group = enclosing_[i];
            std::vector<Kind> kinds = selectKinds(i, end);
            auto before = armBefore.find(group);
            // Only a SELECT after a joining word is compared, and only with the arm before it. A
            // column that is Unknown in either arm passes, so a mismatch is reported only when
            // both kinds are certain.
            if (joined.count(group) && before != armBefore.end())
                for (size_t c = 0; c < kinds.size() && c < before->second.size(); ++c) {
                    const Kind a = before->second[c], b = kinds[c];
                    if (a != Kind::Unknown && b != Kind::Unknown && a != b)
                        return fail(error, u"UNION needs columns of one type: column " + decimalText(int64_t(c + 1)) +
                                               u" is " + names[static_cast<int>(a)] + u" and " +
                                               names[static_cast<int>(b)] + u" (position " +
                                               decimalText(int64_t(t_[i].offset)) + u")");
                }
            armBefore[group] = std::move(kinds);
            // The mark is used up here, so a further SELECT in the same group that is not joined
            // to this one is not compared.
            joined.erase(group);
        }
        return true;
    }

    // The first token of the value compared at op: back to the nearest
    // keyword, comma or opening parenthesis of the same level.
    size_t comparedStart(size_t op, size_t begin) const
    {
        // Moves left one token at a time, jumping over whole groups. For WHERE "a" + 1 > ANY (...)
        // it stops at WHERE and answers "a". NULL is a keyword but also a value, so it does not
        // stop the walk. When nothing stands before the operator, the answer is SIZE_MAX.
        size_t s = op;
        for (size_t q = prev(op, begin); q != SIZE_MAX; q = prev(s, begin)) {
            if (isSym(t_[q], u")")) {
                s = match_[q];
                continue;
            }
            if (isSym(t_[q], u",") || isSym(t_[q], u"(") || isComparison(t_[q]) ||
                (t_[q].kind == SqlTokenKind::Word && isReserved(t_[q]) && !isWord(t_[q], u"NULL")))
                break;
            s = q;
        }
        return s == op ? SIZE_MAX : s;
    }

    // x op ANY|SOME|ALL (subquery): SQLite has neither, so the comparison
    // moves into an EXISTS over the subquery's one column. ALL holds only
    // when no value fails (an empty value fails).
    bool quantified(const std::u16string& w, size_t op, size_t open, size_t begin, const std::vector<size_t>& at,
                    std::u16string& out, std::u16string& error)
    {
        const size_t lp = prev(op, begin);
        const size_t close = match_[open];
        const size_t head = next(open, close);
        // A plain list of values in the parentheses is refused, as the rewrite needs a query to
        // select from.
        if (head >= close || !isWord(t_[head], u"SELECT"))
            return fail(error, w + u" needs a subquery in parentheses (position " +
                                   decimalText(int64_t(t_[open].offset)) + u")");
        const size_t ls = lp == SIZE_MAX ? SIZE_MAX : comparedStart(op, begin);
        if (ls == SIZE_MAX || ls < begin || at[ls - begin] == SIZE_MAX || at[op - begin] == SIZE_MAX)
            return fail(error,
                        w + u" needs a value to compare (position " + decimalText(int64_t(t_[op].offset)) + u")");
        // The left value is the part of the output between its own start and the start of the
        // operator, already translated.
        std::u16string left = out.substr(at[ls - begin], at[op - begin] - at[ls - begin]);
        trimTrailingBlanks(left);
        std::u16string sub;
        if (!expr(open + 1, close, sub, error))
            return false;
        out.resize(at[ls - begin]);
        // The subquery becomes a WITH table whose one column is named mox_v, whatever it was
        // called before, so the test can name it.
        const std::u16string test = left + u" " + t_[op].text + u" \"mox_v\"";
        // ALL is written as no row failing, and a comparison with NULL is neither true nor false,
        // so IS NOT 1 counts it as a failure. Over an empty subquery ALL is true and ANY is false.
        // "n" > ANY (SELECT "x" FROM "t") becomes EXISTS (WITH "mox_q"("mox_v") AS (SELECT "x"
        // FROM "t") SELECT 1 FROM "mox_q" WHERE "n" > "mox_v").
        if (w == u"ALL")
            out += u"NOT EXISTS (WITH \"mox_q\"(\"mox_v\") AS (" + sub + u") SELECT 1 FROM \"mox_q\" WHERE (" + test +
                   u") IS NOT 1)";
        else
            out += u"EXISTS (WITH \"mox_q\"(\"mox_v\") AS (" + sub + u") SELECT 1 FROM \"mox_q\" WHERE " + test + u")";
        return true;
    }

private:
    bool typedLiteral(const std::u16string& keyword, const SqlToken& literal, std::u16string& out,
                      std::u16string& error)
    {
        const std::string text = utf16ToUtf8(literal.value);
        if (!hasLiteralShape(keyword, text))
            return fail(error, u"Invalid " + keyword + u" literal " + literal.text + u" at position " +
                                   decimalText(int64_t(literal.offset)) + u": write it as '" +
                                   (keyword == u"DATE" ? u"YYYY-MM-DD'" : u"YYYY-MM-DD HH:MM:SS[.fff]'"));
        // Stays empty when the parser finds no value, which is how the three branches report
        // failure to the one check below.
        std::string canonical;
        if (keyword == u"DATE") {
            if (auto d = parseIsoDate(text))
                canonical = canonicalDate(*d);
        } else if (keyword == u"TIME") {
            if (auto t = parseIsoTime(text))
                canonical = canonicalTime(*t);
        } else if (auto ts = parseIsoTimestamp(text)) {
            canonical = canonicalTimestamp(*ts);
        }
        if (canonical.empty())
            return fail(error, u"Invalid " + keyword + u" literal " + literal.text + u" at position " +
                                   decimalText(int64_t(literal.offset)));
        // SQLite has no date literals, so the value goes in as an ordinary string in its canonical
        // form.
        out += sqlStringLiteral(ascii16(canonical));
        return true;
    }

    // {d '...'}, {t '...'}, {ts '...'}: answers the index of the closing brace, 0 when not such a form.
    size_t odbcLiteral(size_t i, size_t end, std::u16string& out, std::u16string& error)
    {
        size_t k = next(i, end);
        if (k >= end || t_[k].kind != SqlTokenKind::Word)
            return 0;
        const std::u16string kind = t_[k].value;
        size_t lit = next(k, end);
        size_t close = lit < end ? next(lit, end) : end;
        // The form is a word, a string and the closing brace. Anything else answers 0 without an
        // error, and expr then copies the brace.
        if (lit >= end || t_[lit].kind != SqlTokenKind::String || close >= end || !isSym(t_[close], u"}"))
            return 0;
        const std::u16string keyword = kind == u"D"    ? u"DATE"
                                       : kind == u"T"  ? u"TIME"
                                       : kind == u"TS" ? u"TIMESTAMP"
                                                       : u"";
        if (keyword.empty())
            return 0;
        // A wrong value also answers 0, but with error set, which expr tests after the call.
        if (!typedLiteral(keyword, t_[lit], out, error))
            return 0;
        return close;
    }

    bool cast(size_t open, std::u16string& out, std::u16string& error)
    {
        const size_t close = match_[open];
        const size_t as = wordInside(open, u"AS", true);
        if (as == SIZE_MAX)
            return fail(error, u"CAST needs AS and a type at position " + decimalText(int64_t(t_[open].offset)));
        size_t typeTok = next(as, close);
        if (typeTok >= close || t_[typeTok].kind != SqlTokenKind::Word)
            return fail(error, u"CAST needs a type after AS at position " + decimalText(int64_t(t_[as].offset)));
        // SQLite has a TEXT type and would accept the cast, so it is refused by name.
        if (t_[typeTok].value == u"TEXT")
            return fail(error, u"CAST to TEXT is not supported; cast to VARCHAR (position " +
                                   decimalText(int64_t(t_[typeTok].offset)) + u")");
        std::u16string inner;
        if (!expr(open + 1, as, inner, error))
            return false;
        while (!inner.empty() && (inner.back() == u' ' || inner.back() == u'\t'))
            inner.pop_back();
        const CastTarget target = castTargetOf(t_[typeTok].value);
        // The host's own types are converted by functions: CAST("n" AS VARCHAR) becomes
        // fm_varchar("n"). For any other type the words after AS are copied into SQLite's CAST as
        // they stand.
        if (const char16_t* fn = castFunction(target)) {
            out += fn;
            out += u"(" + inner + u")";
            return true;
        }
        out += u"CAST(" + inner + u" AS";
        for (size_t k = as + 1; k < close; ++k)
            out += t_[k].text;
        out += u")";
        return true;
    }

    void tableRef(size_t i, size_t end, bool noAlias, std::u16string& out)
    {
        const std::u16string name = nameOf(t_[i]);
        const size_t n = next(i, end);
        // The dot means that this is not the table's name yet, so nothing is replaced.
        if (n < end && isSym(t_[n], u".")) {  // schema-qualified: leave alone
            out += t_[i].text;
            return;
        }
        auto base = schema_.baseTableOf(name);
        // Names the schema does not know pass unchanged; the name of a WITH table is one of them.
        if (!base) {
            out += t_[i].text;
            return;
        }
        // An occurrence is read from its base table under its own name: FROM "Billing Contacts"
        // becomes FROM "Contacts" AS "Billing Contacts", so fields qualified with the occurrence
        // still find their table.
        out += sqlQuotedName(*base);
        if (hostNamesEqual(*base, name) || noAlias)
            return;
        // With an alias in the statement, the loop in expr copies it next; adding another one here
        // would give the table two.
        const bool hasAlias = n < end && (isWord(t_[n], u"AS") || t_[n].kind == SqlTokenKind::QuotedName ||
                                          (t_[n].kind == SqlTokenKind::Word && !isReserved(t_[n])));
        if (!hasAlias)
            out += u" AS " + sqlQuotedName(name);
    }

    bool isTextFieldName(const std::u16string& field) const
    {
        for (const auto& base : bases_)
            if (schema_.isTextField(base, field))
                return true;
        return false;
    }

    // Is the operand ending at token p text-valued?
    bool leftIsText(size_t p, size_t begin) const
    {
        // As in kindEndingAt, the rewritten operand counts and not its last token.
        if (auto c = composite_.find(p); c != composite_.end())
            return c->second.second == Kind::Text;
        const SqlToken& t = t_[p];
        if (t.kind == SqlTokenKind::String)
            return true;
        if (t.kind == SqlTokenKind::Word && niladicFunction(t.value))
            return kindOfFunction(t.value) == Kind::Text;
        if (isName(t) && !isReserved(t))
            return isTextFieldName(nameOf(t));
        if (isSym(t, u")")) {
            if (concatGroups_.count(p))
                return true;
            const size_t open = match_[p];
            const size_t fn = prev(open, begin);
            if (fn == SIZE_MAX)
                return false;
            // The reserved words LEFT and RIGHT are found here too, as the set of text functions
            // is asked directly.
            if (t_[fn].kind == SqlTokenKind::Word && textFunctions().count(t_[fn].value))
                return true;
            if (isWord(t_[fn], u"CAST"))
                return castIsVarchar(open);
        }
        return false;
    }

    // Is the operand starting at token n text-valued?
    bool rightIsText(size_t n, size_t end) const
    {
        const SqlToken& t = t_[n];
        if (t.kind == SqlTokenKind::String)
            return true;
        if (t.kind == SqlTokenKind::Word) {
            if (niladicFunction(t.value))
                return kindOfFunction(t.value) == Kind::Text;
            const size_t after = next(n, end);
            if (after < end && isSym(t_[after], u"(")) {
                // CAST is no text function; it is text only when its type is, so its parentheses
                // are looked into.
                if (t.value == u"CAST")
                    return castIsVarchar(after);
                return textFunctions().count(t.value) > 0;
            }
        }
        if (isName(t) && !isReserved(t)) {
            size_t field = n;
            // Moves to the last part of a qualified name, as in kindStartingAt, since the field
            // and not the table has the type.
            for (size_t dot = next(field, end); dot < end && isSym(t_[dot], u".");) {
                size_t part = next(dot, end);
                if (part >= end || !isName(t_[part]))
                    break;
                field = part;
                dot = next(field, end);
            }
            return isTextFieldName(nameOf(t_[field]));
        }
        return false;
    }

    bool castIsVarchar(size_t open) const
    {
        const size_t close = match_[open];
        for (size_t k = open + 1; k < close; ++k) {
            if (isSym(t_[k], u"("))
                k = match_[k];
            else if (isWord(t_[k], u"AS")) {
                const size_t type = next(k, close);
                return type < close && t_[type].kind == SqlTokenKind::Word &&
                       castTargetOf(t_[type].value) == CastTarget::Varchar;
            }
        }
        return false;
    }

    bool concatenates(size_t i, size_t begin, size_t end) const
    {
        const size_t p = prev(i, begin);
        const size_t n = next(i, end);
        if (p == SIZE_MAX || n >= end)
            return false;
        const SqlToken& pt = t_[p];
        // a unary plus has an operator, an opening parenthesis or a keyword before it
        const bool binary = pt.kind == SqlTokenKind::String || pt.kind == SqlTokenKind::Number ||
                            pt.kind == SqlTokenKind::Parameter || pt.kind == SqlTokenKind::QuotedName ||
                            isSym(pt, u")") || (pt.kind == SqlTokenKind::Word && !isReserved(pt));
        if (!binary)
            return false;
        // A text on one side is enough: 'No. ' + 5 becomes 'No. ' || 5, while 5 + 3 remains a sum.
        // Two operands of unknown type are added.
        return leftIsText(p, begin) || rightIsText(n, end);
    }
};

// Splits t[begin, end) at top-level commas.
std::vector<std::pair<size_t, size_t>> splitTopLevel(const Translator& tr, size_t begin, size_t end)
{
    // There is at least one part, even for an empty range, and a part may consist of blanks only,
    // so the caller has to check each one. A length such as numeric(10,2) does not split its
    // field, since groups are jumped over.
    std::vector<std::pair<size_t, size_t>> parts;
    size_t start = begin;
    for (size_t k = begin; k < end; ++k) {
        if (isSym(tr.t_[k], u"("))
            k = tr.match_[k];
        else if (isSym(tr.t_[k], u",")) {
            parts.emplace_back(start, k);
            start = k + 1;
        }
    }
    parts.emplace_back(start, end);
    return parts;
}

// n of "[n]" or MAXREPETITIONS n.
bool repetitionCount(const SqlToken& t, ColumnDef& col, std::u16string& error)
{
    // 0 from countOf covers a zero, a fraction, a value above the limit and a token that is no
    // number, so they share one message.
    const int reps = countOf(t, kMaxRepetitions);
    if (reps < 1)
        return Translator::fail(error, u"Field \"" + col.name + u"\" needs a repetition count from 1 to " +
                                           decimalText(kMaxRepetitions));
    col.repetitions = reps;
    return true;
}

// DEFAULT USER, USERNAME, CURRENT_USER, CURRENT_DATE, CURRENT_TIME or
// CURRENT_TIMESTAMP (and their other names) at value: the clause that works
// it out for each new record, and used, the last token taken.
bool nowDefault(const Translator& tr, size_t value, size_t end, std::u16string& clause, size_t& used)
{
    const SqlToken& t = tr.t_[value];
    const char16_t* niladic = t.kind == SqlTokenKind::Word ? niladicFunction(t.value) : nullptr;
    if (!niladic)
        return false;
    used = value;
    const size_t open = tr.next(value, end);
    // Only empty parentheses belong to the call. With anything inside them, used stays at the word
    // and the caller sees that text follows.
    if (open < end && isSym(tr.t_[open], u"(") && tr.next(open, end) == tr.match_[open])
        used = tr.match_[open];  // CURDATE()
    // SQLite takes an expression as a default only inside parentheses, so DEFAULT CURRENT_DATE
    // becomes DEFAULT (fm_current_date()).
    clause = u"DEFAULT (" + std::u16string(niladic) + u")";
    return true;
}

// One column definition: name, type words (with "(n)" and "[n]"), the rest as constraints.
bool columnDef(Translator& tr, size_t begin, size_t end, ColumnDef& col, std::u16string& sqliteDef,
               std::u16string& error)
{
    size_t k = tr.first(begin, end);
    if (k >= end || !isName(tr.t_[k]))
        return Translator::fail(error, u"A field name is expected in the field list");
    col.name = nameOf(tr.t_[k]);
    if (col.name.empty())
        return Translator::fail(error, u"A field name must not be empty");
    if (std::u16string why = unquotedNameError(tr.t_[k]); !why.empty())
        return Translator::fail(error, why);
    std::optional<FieldType> type;
    size_t last = k;
    // Reads the type part as long as its words are understood and keeps in last the final token
    // that belongs to it. The first token that fits nowhere starts the options. GLOBAL may stand
    // before or after the type.
    for (size_t w = tr.next(k, end); w < end; w = tr.next(w, end)) {
        const SqlToken& tok = tr.t_[w];
        if (isWord(tok, u"GLOBAL")) {
            col.global = true;
        } else if (isWord(tok, u"VARYING") && type) {
            // CHARACTER VARYING, BINARY VARYING: the type before it, of any length
        } else if (tok.kind == SqlTokenKind::Word && fieldTypeWord(tok.value)) {
            auto ft = fieldTypeWord(tok.value);
            if (type && *type != *ft)
                return Translator::fail(error, u"Field \"" + col.name + u"\" has conflicting types");
            type = ft;
        } else if (isSym(tok, u"(") && type) {
            // Lengths are accepted and skipped, as the column's type in SQLite has none.
            w = tr.match_[w];  // a length, such as varchar(255)
        } else if (isSym(tok, u"[")) {
            // repetitions: "field" varchar[3]
            const size_t num = tr.next(w, end);
            const size_t close = num < end ? tr.next(num, end) : end;
            if (close >= end || !isSym(tr.t_[close], u"]"))
                return Translator::fail(error, u"Unterminated repetition count for field \"" + col.name + u"\"");
            if (!repetitionCount(tr.t_[num], col, error))
                return false;
            w = close;
        } else {
            break;
        }
        last = w;
    }
    if (!type) {
        size_t w = tr.next(k, end);
        return Translator::fail(error, w < end ? u"Unknown type " + tr.t_[w].text + u" for field \"" + col.name + u"\""
                                               : u"Field \"" + col.name + u"\" needs a type");
    }
    col.type = *type;
    // the options after the type: MAXREPETITIONS n is the host's own, a
    // DEFAULT of the account, today or now is worked out as each record is
    // made; the others are SQLite's, as written
    std::u16string constraints;
    // Marks the first token not yet copied to constraints. passOn copies from there up to a given
    // token, so the options handled here can be left out while the rest keeps its order.
    size_t from = last + 1;
    auto passOn = [&](size_t upto) {
        std::u16string part;
        if (!tr.expr(from, upto, part, error))
            return false;
        constraints += part;
        return true;
    };
    for (size_t w = tr.next(last, end); w < end; w = tr.next(w, end)) {
        const SqlToken& tok = tr.t_[w];
        if (isSym(tok, u"(")) {
            // Groups are passed over as a whole, so words inside a CHECK are not taken for options
            // of the field.
            w = tr.match_[w];
        } else if (isWord(tok, u"MAXREPETITIONS")) {
            const size_t num = tr.next(w, end);
            if (num >= end)
                return Translator::fail(error, u"MAXREPETITIONS needs a number for field \"" + col.name + u"\"");
            // Copies what stands before the option, then moves from past the number, so that the
            // option itself never reaches SQLite.
            if (!repetitionCount(tr.t_[num], col, error) || !passOn(w))
                return false;
            trimTrailingBlanks(constraints);
            from = num + 1;
            w = num;
        } else if (isWord(tok, u"DEFAULT")) {
            const size_t value = tr.next(w, end);
            size_t used = value;
            std::u16string clause;
            // A default that is not one of these functions falls through and is copied later with
            // the rest of the options.
            if (value < end && nowDefault(tr, value, end, clause, used)) {
                if (!passOn(w))
                    return false;
                trimTrailingBlanks(constraints);
                constraints += u" " + clause;
                from = used + 1;
                w = used;
            }
        }
    }
    if (!passOn(end))
        return false;
    // "Name" varchar(50) NOT NULL becomes "Name" FMTEXT NOT NULL: the host's type is replaced, the
    // options follow as translated.
    sqliteDef = sqlQuotedName(col.name) + u" " + sqliteDeclType(col.type) + constraints;
    return true;
}

// The columns of a field's repetitions after the first, each of the field's type.
std::vector<std::u16string> repetitionDefs(const ColumnDef& col)
{
    std::vector<std::u16string> defs;
    // The first repetition is the field itself, so the numbering starts at 2 and a field with one
    // repetition adds nothing. A count of 3 for "Phone" gives "Phone[2]" and "Phone[3]". The
    // field's options are not repeated on them.
    for (int r = 2; r <= col.repetitions; ++r)
        defs.push_back(repetitionColumn(col.name, r) + u" " + sqliteDeclType(col.type));
    return defs;
}

// Moves k past the word only when it is there; otherwise k still points at the token that did not
// fit.
bool expectWord(const Translator& tr, size_t& k, size_t end, std::u16string_view word)
{
    if (k < end && isWord(tr.t_[k], word)) {
        k = tr.next(k, end);
        return true;
    }
    return false;
}

// Where the field named after ADD, DROP or ALTER is, past an optional COLUMN.
size_t fieldAfter(const Translator& tr, size_t action, size_t end)
{
    // The answer may be end when nothing follows; the callers test for that before they read the
    // token.
    const size_t col = tr.next(action, end);
    return col < end && isWord(tr.t_[col], u"COLUMN") ? tr.next(col, end) : col;
}

// An unknown name is used as it is, so that SQLite reports the missing table.
std::u16string resolvedBase(const Translator& tr, const std::u16string& name)
{
    auto base = tr.schema_.baseTableOf(name);
    return base ? *base : name;
}

// table.column or table (column), as in CREATE INDEX ON ...
bool indexTarget(const Translator& tr, size_t k, size_t end, TranslatedStatement& out, std::u16string& error)
{
    if (k >= end || !isName(tr.t_[k]))
        return Translator::fail(error, u"A table name is expected after ON");
    // The table is kept as the statement names it; the caller works out the base table for the
    // SQL.
    out.table = nameOf(tr.t_[k]);
    size_t n = tr.next(k, end);
    if (n < end && isSym(tr.t_[n], u".")) {
        n = tr.next(n, end);
        if (n >= end || !isName(tr.t_[n]))
            return Translator::fail(error, u"A field name is expected after the table name");
        out.column = nameOf(tr.t_[n]);
    } else if (n < end && isSym(tr.t_[n], u"(")) {
        size_t c = tr.next(n, end);
        if (c >= end || !isName(tr.t_[c]))
            return Translator::fail(error, u"A field name is expected in parentheses");
        out.column = nameOf(tr.t_[c]);
        n = tr.match_[n];
    } else {
        return Translator::fail(error, u"Expected table.field after ON");
    }
    if (tr.next(n, end) < end)
        return Translator::fail(error, u"Unexpected text after the index field");
    return true;
}

// The dialect gives indexes no names, so the name is made from the table and the field. CREATE
// INDEX and DROP INDEX must both pass the base table, or a drop through another occurrence would
// look for a different index.
std::u16string indexName(const std::u16string& base, const std::u16string& column)
{
    return sqlQuotedName(u"mox_idx_" + base + u"_" + column);
}

}  // namespace

// Edits the text of a CREATE TABLE statement: the named field loses its DEFAULT and gets clause in
// its place, or none when clause is empty. It answers false and leaves out untouched when the text
// cannot be read or the field is not found.
bool withFieldDefault(std::u16string_view definition, std::u16string_view field, std::u16string_view clause,
                      std::u16string& out)
{
    Tokens t;
    std::u16string ignored;
    if (!tokenizeSql(definition, t, ignored))
        return false;
    // Joins the tokens as they were written, spaces included, so everything outside the changed
    // field comes back unaltered.
    auto text = [&](size_t from, size_t to) {
        std::u16string s;
        for (size_t k = from; k < to; ++k)
            s += t[k].text;
        return s;
    };
    auto sig = [&](size_t k, size_t to) {
        while (k < to && !isSig(t[k]))
            ++k;
        return k;
    };
    // the parenthesis each one closes, to skip whole groups
    std::vector<size_t> match(t.size(), SIZE_MAX), open;
    for (size_t k = 0; k < t.size(); ++k) {
        if (isSym(t[k], u"("))
            open.push_back(k);
        else if (isSym(t[k], u")") && !open.empty()) {
            match[open.back()] = k;
            open.pop_back();
        }
    }
    if (!open.empty())
        return false;
    size_t list = 0;
    // The first parenthesis of the statement opens the list of fields.
    while (list < t.size() && !isSym(t[list], u"("))
        ++list;
    if (list >= t.size() || match[list] == SIZE_MAX)
        return false;
    const size_t close = match[list];
    // The loop includes the closing parenthesis, which ends the last field the way a comma ends
    // the others.
    for (size_t start = list + 1, k = start; k <= close; ++k) {
        if (k < close && isSym(t[k], u"(")) {
            k = match[k];
            continue;
        }
        if (k < close && !isSym(t[k], u","))
            continue;
        const size_t name = sig(start, k);
        if (name < k && isName(t[name]) && hostNamesEqual(nameOf(t[name]), field)) {
            // the field's definition without its DEFAULT, and the new one after it
            size_t d = name;
            // Jumps over groups, so only a DEFAULT on the field's own level is found. Without one,
            // d ends at k and nothing is cut out.
            while (d < k && !isWord(t[d], u"DEFAULT"))
                d = isSym(t[d], u"(") ? match[d] + 1 : d + 1;
            size_t after = d;
            if (d < k) {
                size_t v = sig(d + 1, k);
                // A signed number is two tokens, so for DEFAULT -1 the sign is stepped over and
                // the value after it is cut as well.
                if (v < k && (isSym(t[v], u"+") || isSym(t[v], u"-")))
                    v = sig(v + 1, k);
                if (v >= k)
                    return false;
                // A value in parentheses is cut as a whole group, any other as one token.
                after = (isSym(t[v], u"(") ? match[v] : v) + 1;
            }
            // The new clause goes to the end of the definition, behind the options that followed
            // the old one: with DEFAULT (7), "n" FMNUMBER DEFAULT 5 NOT NULL ends up as "n"
            // FMNUMBER NOT NULL DEFAULT (7), apart from spacing.
            std::u16string def = text(start, d) + text(after, k);
            trimTrailingBlanks(def);
            if (!clause.empty())
                def += u" " + std::u16string(clause);
            out = text(0, start) + def + text(k, t.size());
            return true;
        }
        start = k + 1;
    }
    return false;
}

// The name comes without quotes; repetitionColumn adds them for use in SQL. Field Phone with
// repetition 2 gives Phone[2].
std::u16string repetitionColumnName(std::u16string_view field, int repetition)
{
    return std::u16string(field) + u"[" + decimalText(repetition) + u"]";
}

// SQLite derives a column's affinity from parts of these names: TEXT gives text, BLOB gives none,
// and FMNUMBER, which holds no known part, gives numeric. A new name must not contain INT by
// chance, as that would make the column an integer one.
const char16_t* sqliteDeclType(FieldType type)
{
    switch (type) {
    case FieldType::Text: return u"FMTEXT";
    case FieldType::Number: return u"FMNUMBER";
    case FieldType::Date: return u"FMDATE_TEXT";
    case FieldType::Time: return u"FMTIME_TEXT";
    case FieldType::Timestamp: return u"FMTIMESTAMP_TEXT";
    case FieldType::Container: return u"FMCONTAINER_BLOB";
    }
    return u"FMTEXT";
}

// The way back from a column's declared type to the field type. The comparison is exact, so
// capitals matter. VARCHAR and DECIMAL are accepted besides the names from sqliteDeclType;
// anything else has no field type.
std::optional<FieldType> fieldTypeOfDeclType(std::string_view d)
{
    if (d == "FMTEXT" || d == "VARCHAR")
        return FieldType::Text;
    if (d == "FMNUMBER" || d == "DECIMAL")
        return FieldType::Number;
    if (d == "FMDATE_TEXT")
        return FieldType::Date;
    if (d == "FMTIME_TEXT")
        return FieldType::Time;
    if (d == "FMTIMESTAMP_TEXT")
        return FieldType::Timestamp;
    if (d == "FMCONTAINER_BLOB")
        return FieldType::Container;
    return std::nullopt;
}

bool isSchemaStatement(std::u16string_view sql)
{
    Tokens tokens;
    std::u16string ignored;
    if (!tokenizeSql(sql, tokens, ignored))
        return false;
    // Only the first token that is no space counts. A text that cannot be tokenized is no schema
    // statement, and its error is left for translateSql to report.
    for (const SqlToken& t : tokens) {
        if (!isSig(t))
            continue;
        return isWord(t, u"CREATE") || isWord(t, u"DROP") || isWord(t, u"ALTER");
    }
    return false;
}

bool isQueryStatement(std::u16string_view sql)
{
    const std::u16string verb = leadingWord(sql);
    // A statement that begins with WITH counts as a query, as it does in translateSql.
    return verb == u"SELECT" || verb == u"WITH" || verb == u"VALUES";
}

// On success out holds the SQL and what the host needs to know about the statement. On failure
// error has the reason, and out may be partly filled and must not be used. Tables in out keep the
// name used in the statement, while the SQL names the base table.
bool translateSql(std::u16string_view sql, const DialectSchema& schema, TranslatedStatement& out, std::u16string& error)
{
    out = TranslatedStatement{};
    // SQLite would end the statement at a NUL and run only the part before it
    if (size_t nul = sql.find(u'\0'); nul != std::u16string_view::npos)
        return Translator::fail(error,
                                u"The statement contains a NUL character at position " + decimalText(int64_t(nul)));
    Tokens tokens;
    if (!tokenizeSql(sql, tokens, error))
        return false;
    // one statement only: a trailing semicolon is allowed, a second statement is not
    size_t end = tokens.size();
    while (end > 0 && !isSig(tokens[end - 1]))
        --end;
    // One semicolon at the end is dropped and not copied. A semicolon inside a string is part of
    // the string's token and does not count.
    if (end > 0 && isSym(tokens[end - 1], u";"))
        --end;
    for (size_t k = 0; k < end; ++k)
        if (isSym(tokens[k], u";"))
            return Translator::fail(error, u"Only one statement can be run at a time");

    Translator tr(tokens, schema);
    if (!tr.prepare(error))
        return false;
    size_t k = tr.first(0, end);
    if (k >= end)
        return Translator::fail(error, u"The statement is empty");
    const SqlToken& head = tokens[k];
    // Empty when the statement starts with something other than a word, which leads to the last
    // error below.
    const std::u16string verb = head.kind == SqlTokenKind::Word ? head.value : u"";

    if (verb == u"SELECT" || verb == u"WITH" || verb == u"VALUES" || verb == u"INSERT" || verb == u"UPDATE" ||
        verb == u"DELETE") {
        out.kind = verb == u"INSERT"   ? StatementKind::Insert
                   : verb == u"UPDATE" ? StatementKind::Update
                   : verb == u"DELETE" ? StatementKind::Delete
                                       : StatementKind::Query;
        if (out.kind == StatementKind::Insert) {
            // INSERT [OR ...] INTO name: the table whose record IDs the host looks after
            size_t into = tr.next(k, end);
            // Steps over words between INSERT and INTO, as in INSERT OR REPLACE INTO.
            while (into < end && !isWord(tokens[into], u"INTO"))
                into = tr.next(into, end);
            const size_t name = into < end ? tr.next(into, end) : end;
            if (name < end && isName(tokens[name]))
                out.table = nameOf(tokens[name]);
            // INSERT INTO name (field, ...): the fields given values
            const size_t open = name < end ? tr.next(name, end) : end;
            if (open < end && isSym(tokens[open], u"(")) {
                const size_t close = tr.match_[open];
                // Names are collected and the commas between them skipped, so targets has the
                // fields in the order of their values.
                for (size_t f = tr.next(open, close); f < close; f = tr.next(f, close))
                    if (isName(tokens[f]))
                        out.targets.push_back(nameOf(tokens[f]));
            }
        }
        // The order matters: selectKinds relies on the operands and groups that expr has recorded
        // while rewriting.
        if (!tr.expr(0, end, out.sqlite, error) || !tr.unionsMatch(0, end, error))
            return false;
        // The caller needs both to remove the hidden columns from each row and to see where the
        // ties end.
        if (tr.withTies_) {
            out.hiddenColumns = tr.hiddenColumns_;
            out.tieColumns = tr.tieColumns_;
        }
        return true;
    }

    if (verb == u"TRUNCATE") {
        // TRUNCATE TABLE name: every record goes, the table stays
        size_t n = tr.next(k, end);
        if (!expectWord(tr, n, end, u"TABLE"))
            return Translator::fail(error, u"TRUNCATE expects TABLE");
        if (n >= end || !isName(tokens[n]))
            return Translator::fail(error, u"A table name is expected after TRUNCATE TABLE");
        if (tr.next(n, end) < end)
            return Translator::fail(error, u"Unexpected text after the table name");
        // To the host this is a deletion of records, so it has the same kind as DELETE.
        out.kind = StatementKind::Delete;
        out.table = nameOf(tokens[n]);
        out.sqlite = u"DELETE FROM " + sqlQuotedName(resolvedBase(tr, out.table));
        return true;
    }

    // From here on expr is used only for constraints and defaults, where SQLite's functions and
    // words may pass.
    tr.checkNames_ = false;  // a field definition's constraints are SQLite's own
    if (verb == u"CREATE") {
        size_t n = tr.next(k, end);
        if (n < end && isWord(tokens[n], u"TABLE")) {
            size_t nameTok = tr.next(n, end);
            if (nameTok >= end || !isName(tokens[nameTok]))
                return Translator::fail(error, u"A table name is expected after CREATE TABLE");
            if (std::u16string why = unquotedNameError(tokens[nameTok]); !why.empty())
                return Translator::fail(error, why);
            out.kind = StatementKind::CreateTable;
            out.table = nameOf(tokens[nameTok]);
            size_t open = tr.next(nameTok, end);
            if (open >= end || !isSym(tokens[open], u"("))
                return Translator::fail(error, u"A field list in parentheses is expected after the table name");
            const size_t close = tr.match_[open];
            if (tr.next(close, end) < end)
                return Translator::fail(error, u"Unexpected text after the field list");
            std::u16string defs;
            // An empty list is left to the check for at least one field further down.
            if (tr.next(open, close) < close) {
                for (auto [b, e] : splitTopLevel(tr, open + 1, close)) {
                    size_t f = tr.first(b, e);
                    std::u16string def;
                    // An item that starts with one of these words, unquoted, is a constraint on
                    // the whole table. It is translated but adds no field; the same word in double
                    // quotes is a field's name.
                    if (f < e && tokens[f].kind == SqlTokenKind::Word &&
                        (tokens[f].value == u"PRIMARY" || tokens[f].value == u"UNIQUE" ||
                         tokens[f].value == u"FOREIGN" || tokens[f].value == u"CHECK" ||
                         tokens[f].value == u"CONSTRAINT")) {
                        if (!tr.expr(b, e, def, error))
                            return false;
                    } else {
                        ColumnDef col;
                        if (!columnDef(tr, b, e, col, def, error))
                            return false;
                        // The columns for further repetitions follow their field directly in the
                        // SQL, while out.columns has one entry for the field with its count.
                        for (const auto& rep : repetitionDefs(col))
                            def += u", " + rep;
                        out.columns.push_back(col);
                    }
                    if (!defs.empty())
                        defs += u", ";
                    defs += def;
                }
            }
            // A table made only of constraints is refused here as well.
            if (out.columns.empty())
                return Translator::fail(error, u"A table needs at least one field");
            out.sqlite = u"CREATE TABLE " + sqlQuotedName(out.table) + u" (" + defs + u")";
            return true;
        }
        if (n < end && isWord(tokens[n], u"INDEX")) {
            size_t on = tr.next(n, end);
            if (on >= end || !isWord(tokens[on], u"ON"))
                return Translator::fail(error, u"CREATE INDEX expects ON table.field");
            out.kind = StatementKind::CreateIndex;
            if (!indexTarget(tr, tr.next(on, end), end, out, error))
                return false;
            const std::u16string base = resolvedBase(tr, out.table);
            // Asking for an index that is already there succeeds without change, as the name is
            // always the same for a field.
            out.sqlite = u"CREATE INDEX IF NOT EXISTS " + indexName(base, out.column) + u" ON " + sqlQuotedName(base) +
                         u" (" + sqlQuotedName(out.column) + u")";
            return true;
        }
        return Translator::fail(error, u"Only CREATE TABLE and CREATE INDEX are supported");
    }

    if (verb == u"DROP") {
        size_t n = tr.next(k, end);
        if (n < end && isWord(tokens[n], u"TABLE")) {
            size_t nameTok = tr.next(n, end);
            if (nameTok >= end || !isName(tokens[nameTok]))
                return Translator::fail(error, u"A table name is expected after DROP TABLE");
            if (tr.next(nameTok, end) < end)
                return Translator::fail(error, u"Unexpected text after the table name");
            out.kind = StatementKind::DropTable;
            out.table = nameOf(tokens[nameTok]);
            out.sqlite = u"DROP TABLE " + sqlQuotedName(resolvedBase(tr, out.table));
            return true;
        }
        if (n < end && isWord(tokens[n], u"INDEX")) {
            size_t on = tr.next(n, end);
            if (on >= end || !isWord(tokens[on], u"ON"))
                return Translator::fail(error, u"DROP INDEX expects ON table.field");
            out.kind = StatementKind::DropIndex;
            if (!indexTarget(tr, tr.next(on, end), end, out, error))
                return false;
            // Dropping an index that does not exist is no error.
            out.sqlite = u"DROP INDEX IF EXISTS " + indexName(resolvedBase(tr, out.table), out.column);
            return true;
        }
        return Translator::fail(error, u"Only DROP TABLE and DROP INDEX are supported");
    }

    if (verb == u"ALTER") {
        size_t n = tr.next(k, end);
        if (!expectWord(tr, n, end, u"TABLE"))
            return Translator::fail(error, u"ALTER expects TABLE");
        if (n >= end || !isName(tokens[n]))
            return Translator::fail(error, u"A table name is expected after ALTER TABLE");
        out.table = nameOf(tokens[n]);
        const std::u16string base = resolvedBase(tr, out.table);
        size_t action = tr.next(n, end);
        if (action < end && isWord(tokens[action], u"ADD")) {
            const size_t col = fieldAfter(tr, action, end);
            ColumnDef def;
            std::u16string sqliteDef;
            // When nothing follows ADD, col is end, and columnDef reports the missing field name.
            if (!columnDef(tr, col, end, def, sqliteDef, error))
                return false;
            out.kind = StatementKind::AlterAdd;
            out.columns.push_back(def);
            out.sqlite = u"ALTER TABLE " + sqlQuotedName(base) + u" ADD COLUMN " + sqliteDef;
            // SQLite adds one column with each ALTER TABLE, so the further repetitions get
            // statements of their own, listed after the main one.
            for (const auto& rep : repetitionDefs(def))
                out.more.push_back(u"ALTER TABLE " + sqlQuotedName(base) + u" ADD COLUMN " + rep);
            return true;
        }
        if (action < end && isWord(tokens[action], u"DROP")) {
            const size_t col = fieldAfter(tr, action, end);
            if (col >= end || !isName(tokens[col]))
                return Translator::fail(error, u"A field name is expected after DROP");
            if (tr.next(col, end) < end)
                return Translator::fail(error, u"Unexpected text after the field name");
            out.kind = StatementKind::AlterDrop;
            out.column = nameOf(tokens[col]);
            out.sqlite = u"ALTER TABLE " + sqlQuotedName(base) + u" DROP COLUMN " + sqlQuotedName(out.column);
            // The schema is asked for the count, so it must still describe the field at this
            // point. A field with 3 repetitions gives two more statements, for [2] and [3].
            for (int r = 2; r <= schema.repetitionsOf(base, out.column); ++r)
                out.more.push_back(u"ALTER TABLE " + sqlQuotedName(base) + u" DROP COLUMN " +
                                   repetitionColumn(out.column, r));
            return true;
        }
        if (action < end && isWord(tokens[action], u"ALTER")) {
            // ALTER [COLUMN] field SET DEFAULT value | DROP DEFAULT: the default
            // clause (empty to drop it) that the field's definition gets
            const size_t col = fieldAfter(tr, action, end);
            if (col >= end || !isName(tokens[col]))
                return Translator::fail(error, u"A field name is expected after ALTER");
            out.kind = StatementKind::AlterDefault;
            out.column = nameOf(tokens[col]);
            const size_t how = tr.next(col, end);
            const size_t word = how < end ? tr.next(how, end) : end;
            if (how >= end || !(isWord(tokens[how], u"SET") || isWord(tokens[how], u"DROP")) || word >= end ||
                !isWord(tokens[word], u"DEFAULT"))
                return Translator::fail(error, u"ALTER TABLE ... ALTER expects SET DEFAULT or DROP DEFAULT");
            const size_t value = tr.next(word, end);
            if (isWord(tokens[how], u"DROP")) {
                if (value < end)
                    return Translator::fail(error, u"Unexpected text after DROP DEFAULT");
                // out.sqlite is still empty here, which stands for no default.
                return true;
            }
            if (value >= end)
                return Translator::fail(error, u"SET DEFAULT needs a value");
            size_t used = value;
            // If more text follows the function, as in CURRENT_DATE + 1, this fails and the whole
            // value is translated below, replacing the clause already written.
            if (nowDefault(tr, value, end, out.sqlite, used) && tr.next(used, end) >= end)
                return true;
            std::u16string constant;
            if (!tr.expr(value, end, constant, error))
                return false;
            trimTrailingBlanks(constant);
            // The parentheses let SQLite accept any expression as the value, a plain constant
            // included. The result is a clause for the field's definition and not a statement to
            // run.
            out.sqlite = u"DEFAULT (" + constant + u")";
            return true;
        }
        return Translator::fail(error, u"ALTER TABLE supports ADD, DROP and ALTER ... DEFAULT only");
    }

    return Translator::fail(error, u"Unsupported statement: " + head.text);
}

}  // namespace moxhost::model
