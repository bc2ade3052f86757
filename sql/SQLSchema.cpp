/*
 * Reads a FileMaker file's schema (table occurrences, fields, their IDs and types, layouts) and
 * creates or drops tables and fields in it. A lookup trims its names, checks its arguments, then
 * asks the host either by SQL on the catalogue tables FileMaker_Tables and FileMaker_Fields or by
 * evaluating design functions; sqlInterface and namesBySQL make that choice, while layouts go
 * through design functions alone. Schema changes check first, run one DDL statement, and look
 * again when the change should already be visible. Failures travel as error texts, empty on
 * success, and the yes/no checks turn a failed lookup into "no". Nothing is cached, so each check
 * costs the host another query or evaluation.
 */
#include "SQLSchema.h"

#include <cstdint>
#include <memory>

#include "EnvEvaluate.h"
#include "HostConstants.h"
#include "MoxDebug.h"
#include "PluginParameter.h"
#include "Plugin_SQL.h"
#include "RowVectWrapper.h"
#include "SQLNames.h"
#include "text/StrCat.h"
#include "text/StringList.h"
#include "text/StringUtils.h"

namespace {

const char kSourceFile[] = "_Common/FMPlugin/Plugin_SQL";
// In calculation text this character is the line break constant. Set between & operators outside
// quotes, it makes the evaluated answer break into lines, which the list form of envEvaluate then
// splits.
constexpr unichar kPilcrow = 0x00B6;

// Lets a null message stand for success: sqlPairCountedLines answers a C string or null, while the
// functions here answer an empty text when all went well.
ucstring optionalText(const char* utf8)
{
    return utf8 == nullptr ? ucstring() : u8text(utf8);
}

// Which way a lookup reads the schema. The host runs no plug-in SQL below
// interface version 52, so there every lookup evaluates the design functions
// instead, whatever the host's version says.
bool sqlInterface()
{
    return constFMAPIVersion() >= 52;
}
// Narrower than sqlInterface: lists of names and the field check also need a host of 8.5 or later
// for their catalogue queries. IDs, types and base tables ask sqlInterface alone, so on an older
// host with interface 52 the two kinds of lookup take different paths.
bool namesBySQL()
{
    return envIsFM_8_5_Plus() && sqlInterface();
}

// The lookups' SQL: never a schema change, so it always runs at once.
ucstring runText(const fmx::ExprEnv& fmEnv, const ucstring& fileName, const ucstring& sql, ucstring* outResult)
{
    // The vector stays empty because these statements carry their values in their own text, as
    // sqlUpperEquals writes them, and have no placeholders to fill.
    fmx::DataVectAutoPtr parameters;
    return sqlExecuteSQL(fmEnv, fileName, sql, *parameters, outResult, unichar(','), unichar('\r'), false, false);
}
// The list form of runText, with one entry for each row. Its callers select a single expression,
// joining name and value with '=' inside the SQL where they need both, so the column separator ','
// never gets into an entry.
ucstring runList(const fmx::ExprEnv& fmEnv, const ucstring& fileName, const ucstring& sql, ucstringlist* outResult)
{
    fmx::DataVectAutoPtr parameters;
    return sqlExecuteSQL(fmEnv, fileName, sql, *parameters, outResult, unichar(','), unichar('\r'), false, false);
}

// The missing-field text of the one-field lookups, sqlFieldID and sqlFieldType. sqlRemoveField
// uses the differently worded sqlFieldDoesNotExist, so a change to one wording does not reach the
// other.
ucstring fieldMissing(const ucstring& inFieldName, const ucstring& inTableName)
{
    return StrCatSeed() + u8text("A Field named \"") + inFieldName + u8text("\" does not exist in the Table named \"") +
           inTableName + u8text("\".");
}

// The record ID can be selected like a column but is no field of the table, so sqlFieldExists and
// sqlFieldType answer for it themselves, in whatever case it is written, instead of asking the
// host.
bool isRowID(const ucstring& fieldName)
{
    return stringUpperCase(fieldName) == u8text("ROWID");
}

// FieldNames writes a field of another table occurrence as Occurrence::Field. sqlFieldNames uses
// this test to keep such names out of the list of the table's own fields.
bool isRelatedField(const ucstring& name)
{
    return name.find(u8text("::")) != ucstring::npos;
}

// A design function's empty answer, which the list form reads as no line or
// as one empty line.
bool noNames(const ucstringlist& names)
{
    return names.empty() || (names.size() == 1 && names.front().empty());
}

// The column types the host's CREATE TABLE and ALTER TABLE ... ADD take: a
// type word, alone or followed by " global", ASCII case aside.
bool isColumnType(const ucstring& type)
{
    // Only this copy is lowered and cut; callers put their own trimmed text into the statement.
    // "Numeric Global" becomes "numeric global", loses its 7-character ending and matches
    // "numeric". With two blanks before "global" the remainder is "numeric " and is refused.
    ucstring word = stringLowerCase(type);
    const ucstring global = u8text(" global");
    // The size test comes first because the subtraction is unsigned: a 4-character "date" minus 7
    // would wrap to a huge position. Being strictly greater, it also leaves at least one character
    // of type word.
    if (word.size() > global.size() && word.compare(word.size() - global.size(), global.size(), global) == 0)
        word.resize(word.size() - global.size());
    // The whole word must match, not just its beginning. Types go into CREATE TABLE and ALTER
    // TABLE unquoted, so a text such as "varchar, x numeric" has to fail here or it would add a
    // second column.
    for (const char* known : {"varchar", "numeric", "date", "time", "timestamp", "longvarbinary"})
        if (word == u8text(known))
            return true;
    return false;
}

// ---- field types

bool contains(const ucstring& working, const char* word)
{
    // A match anywhere in the text counts, so a short word is also found inside a longer one. The
    // word tables below depend on their order for this reason.
    return working.find(u8text(word)) != ucstring::npos;
}

// The type text from FileMaker_Fields' FieldType and FieldClass.
ucstring typeFromColumns(const ucstring& fieldType, const ucstring& fieldClass)
{
    // The words compared below are all in capitals, so both texts are normalized before any test.
    const ucstring t = stringNormalize(fieldType);
    const ucstring c = stringNormalize(fieldClass);
    const bool calculated = c == u8text("CALCULATED");
    // The answer is put together from left to right: a "Global " prefix, then the type, wrapped in
    // "Calculation (...)" for a calculated field. A DECIMAL column of class CALCULATED gives
    // "Calculation (Number)"; a type holding both GLOBAL and VARCHAR gives "Global Text".
    ucstring result;
    if (contains(t, "GLOBAL"))
        result += u8text("Global ");
    if (calculated)
        result += u8text("Calculation (");
    // For a summary field the class decides and the column type is not looked at; otherwise its
    // result type would be reported as though it were an ordinary field.
    if (c == u8text("SUMMARY")) {
        result += u8text("Summary");
    } else {
        // The first word found wins, so TIMESTAMP must stay ahead of TIME. The other way round, a
        // timestamp column would match TIME, which its name contains, and be reported as "Time".
        static const struct {
            const char* word;
            const char* type;
        } words[] = {{"VARCHAR", "Text"},        {"DECIMAL", "Number"}, {"DATE", "Date"},
                     {"TIMESTAMP", "Timestamp"}, {"TIME", "Time"},      {"BINARY", "Container"}};
        // A column type with none of the words, or an empty one, still gets an answer here.
        // typeFromCalculation differs: it answers empty and leaves the choice to its caller.
        const char* found = "Unknown";
        for (const auto& w : words)
            if (contains(t, w.word)) {
                found = w.type;
                break;
            }
        result += u8text(found);
    }
    if (calculated)
        result += unichar(')');
    return result;
}

// The type text from the answer of the host's FieldType; empty when it holds
// no known word.
ucstring typeFromCalculation(const ucstring& answer)
{
    // FieldType answers several words, the kind or storage first and the data type second.
    // "Standard Text Unindexed 1" gives "Text", "UnstoredCalc Number Unindexed 1" gives
    // "Calculation (Number)", and "Global Date Unindexed 1" gives "Global Date".
    const ucstring t = stringNormalize(answer);
    ucstring result;
    if (contains(t, "CALC")) {
        ucstringlist words;
        stringlistSplitString(&words, t, unichar(' '), StringListTrimLineTypeNone, false);
        // The data type is the second word of a calculation's answer. When there is no second word
        // the parentheses stay empty, and the result still counts as a known type because it is
        // not an empty text.
        ucstring second = words.size() > 1 ? words[1] : ucstring();
        // Keeps the first letter and lowers the rest, so NUMBER becomes "Number" and matches the
        // spelling used for ordinary fields. A text of one letter or none has nothing to lower.
        if (second.size() > 1)
            second = second.substr(0, 1) + stringLowerCase(second.substr(1));
        result = StrCatSeed() + u8text("Calculation (") + second + unichar(')');
    } else {
        // Order matters twice. SUMMARY comes first because a summary field's answer names its
        // result type as well, and NUMBER would otherwise win. TIMESTAMP precedes TIME because it
        // contains that word.
        static const struct {
            const char* word;
            const char* type;
        } words[] = {{"SUMMARY", "Summary"},     {"TEXT", "Text"}, {"NUMBER", "Number"},      {"DATE", "Date"},
                     {"TIMESTAMP", "Timestamp"}, {"TIME", "Time"}, {"CONTAINER", "Container"}};
        for (const auto& w : words)
            if (contains(t, w.word)) {
                result = u8text(w.type);
                break;
            }
        // Leaves before the global prefix is added. Otherwise an unknown global type would come
        // back as "Global ", which is not empty, and the callers' test for an unknown type would
        // miss it.
        if (result.empty())
            return result;
    }
    if (contains(t, "GLOBAL"))
        result = u8text("Global ") + result;
    return result;
}

// A field type lookup's own SQL on the host's row set; its failure texts name
// the file SQL call.
ucstring runRowSet(const fmx::ExprEnv& fmEnv, const ucstring& fileName, const ucstring& sql, RowVectWrapper& rows)
{
    // The rows end up in the caller's wrapper, which must outlive any reading of them. Callers
    // look at rowVect only after this has answered an empty error.
    fmx::DataVectAutoPtr parameters;
    ucstring error = sqlExecuteSQL(fmEnv, fileName, sql, *parameters, &rows);
    const ucstring generic = u8text("Error Executing SQL; ");
    // Changes the prefix alone and keeps the reason after it: "Error Executing SQL; X" becomes
    // "Error Executing File SQL; X". A text shorter than the prefix, the empty success text
    // included, compares unequal and passes unchanged.
    if (error.compare(0, generic.size(), generic) == 0)
        error = u8text("Error Executing File SQL; ") + error.substr(generic.size());
    return error;
}

// A cell beyond the row's end reads as empty text instead of being asked for. typeFromColumns then
// turns an empty column type into "Unknown".
ucstring cellText(const fmx::DataVect& row, fmx::uint32 cell)
{
    return cell < row.Size() ? ucstringFromFMXText(row.AtAsText(cell)) : ucstring();
}

// The table occurrence and the field are joined with "::" first and made into one text constant
// afterwards, so the quoting covers the whole qualified name. sqlFieldTypes chains several of
// these calls in one calculation; sqlFieldType evaluates a single one.
ucstring fieldTypeCalculation(const ucstring& fileName, const ucstring& tableName, const ucstring& fieldName)
{
    return StrCatSeed() + u8text("FieldType(") + calcFileArgument(fileName) + unichar(';') +
           calcTextConstant(StrCatSeed() + tableName + u8text("::") + fieldName) + unichar(')');
}

// FieldNames and FieldIDs answer a layout's fields when a layout has the
// name asked for, which a file's default layout has. Before host 11 that is
// the only way to the fields, so a name shared with a layout is refused
// rather than answered with the layout's list. Empty when no layout has it.
ucstring layoutSharesName(const fmx::ExprEnv& fmEnv, const ucstring& fileName, const ucstring& tableName,
                          const ucstring& inTableName)
{
    // The trimmed name is compared, while the message quotes the name as the caller gave it. If
    // LayoutNames itself fails, the answer is the same as for no shared name, and the caller goes
    // on to its own evaluation, which reports its own error.
    ucstringlist layouts;
    const ucstring calc = StrCatSeed() + u8text("LayoutNames(") + calcFileArgument(fileName) + unichar(')');
    if (!envEvaluate(fmEnv, calc, &layouts, false).empty() ||
        stringlistIterOfString(layouts, tableName, false) == layouts.end())
        return ucstring();
    return StrCatSeed() + unichar('"') + inTableName +
           u8text("\" names a layout as well as a table occurrence, and before version 11 the host cannot tell "
                  "the two apart.");
}

// The field check of a one-field lookup reads the field names below
// interface 52; a name they refuse is not reported as a missing field.
ucstring fieldCheckRefusal(const fmx::ExprEnv& fmEnv, const ucstring& fileName, const ucstring& tableName,
                           const ucstring& inTableName)
{
    // With SQL, the field check asks the catalogue or probes the field itself, and a layout of the
    // same name cannot mislead it, so there is nothing to refuse.
    if (sqlInterface())
        return ucstring();
    const ucstring refused = layoutSharesName(fmEnv, fileName, tableName, inTableName);
    // The prefix is the one sqlFieldNames puts before the same refusal. Without this step
    // sqlFieldExists would swallow that text, answer false, and the caller would report a field as
    // missing that may well exist. Empty stays empty, so the caller's chain of checks goes on.
    return refused.empty() ? refused : u8text("Error Getting Field List: ") + refused;
}

}  // namespace

// Callers pass the name as they received it, so the message shows blanks that were trimmed away
// for the lookup itself.
ucstring sqlTableDoesNotExist(const ucstring& inTableName)
{
    return StrCatSeed() + u8text("A Table named \"") + inTableName + u8text("\" does not exist.");
}

ucstring sqlFieldDoesNotExist(const ucstring& field, const ucstring& tableName)
{
    return StrCatSeed() + u8text("A Field named \"") + field + u8text("\" does not exist in \"") + tableName +
           u8text("\".");
}

// ---- Table occurrences

ucstring sqlTableNames(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, ucstringlist* outResult)
{
    const std::unique_ptr<FunctionDebug> scope = functionDebugScope(kSourceFile, __LINE__, "sqlTableNames");
    const ucstring fileName = stringTrim(inFileName);
    ucstring result;
    if (outResult == nullptr) {
        result = u8text("Output List is NULL.");
    } else {
        // Emptied before the host is asked, so names from an earlier call cannot be mistaken for
        // this answer.
        outResult->clear();
        if (namesBySQL()) {
            result = runList(fmEnv, fileName, u8text("SELECT \"TableName\" FROM \"FileMaker_Tables\""), outResult);
        } else {
            result =
                envEvaluate(fmEnv, StrCatSeed() + u8text("TableNames(") + calcFileArgument(fileName) + unichar(')'),
                            outResult, false);
            // The host answers TableNames of a file it does not have with the
            // empty text and no error; the SQL path's answer says why.
            if (result.empty() && !fileName.empty() && noNames(*outResult))
                result = StrCatSeed() + u8text("Error Executing SQL; FileMaker Error: File \"") + fileName +
                         u8text("\" is not open.");
        }
        // Clearing again is needed even though the list began empty: the file that is not open was
        // recognized by an answer that may consist of one empty line, and that line must not be
        // handed out beside an error.
        if (!result.empty()) {
            result = u8text("Error Getting Table List: ") + result;
            outResult->clear();
        }
    }
    if (!result.empty())
        logLine(scope, __LINE__, result);
    return result;
}

// A list that cannot be read counts as "not there", and the reason is lost. Callers that rely on
// this check therefore report a missing table for a file that is not open; sqlAddTable reads the
// list itself to keep the two cases apart.
bool sqlTableExists(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName)
{
    const std::unique_ptr<FunctionDebug> scope = functionDebugScope(kSourceFile, __LINE__, "sqlTableExists");
    const ucstring fileName = stringTrim(inFileName);
    const ucstring tableName = stringTrim(inTableName);
    if (tableName.empty())
        return false;
    logLine(scope, __LINE__, StrCatSeed() + u8text("Checking for Table \"") + tableName + unichar('"'));
    ucstringlist names;
    bool found = false;
    if (sqlTableNames(fmEnv, fileName, &names).empty())
        found = stringlistIterOfString(names, tableName, false) != names.end();
    logLine(scope, __LINE__, u8text(found ? "Yes" : "No"));
    return found;
}

// Answers one name=ID line for each table occurrence, the form sqlValueForName searches. By SQL
// the line is joined in the query, with the numeric ID cast to text so that it can be appended; by
// design functions names and IDs arrive as two lists and have to be paired.
ucstring sqlTableIDs(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, ucstringlist* outResult)
{
    const std::unique_ptr<FunctionDebug> scope = functionDebugScope(kSourceFile, __LINE__, "sqlTableIDs");
    const ucstring fileName = stringTrim(inFileName);
    ucstring result;
    if (outResult == nullptr) {
        result = u8text("Output List is NULL.");
    } else {
        outResult->clear();
        if (sqlInterface()) {
            result = runList(
                fmEnv, fileName,
                u8text("SELECT \"TableName\" + '=' +    cast(\"TableID\" AS varchar) FROM \"FileMaker_Tables\""),
                outResult);
        } else {
            const ucstring file = calcFileArgument(fileName);
            const ucstring calc = StrCatSeed() + u8text("Let(TN=TableNames(") + file + u8text(");ValueCount(TN)&") +
                                  kPilcrow + u8text("&TN&") + kPilcrow + u8text("&TableIDs(") + file + u8text("))");
            ucstringlist lines;
            result = envEvaluate(fmEnv, calc, &lines, false);
            if (result.empty())
                result = optionalText(sqlPairCountedLines(lines, outResult, false, "Table IDs Result is Empty.",
                                                          "TableNames/IDs returned nothing."));
            else
                result = u8text("Error Getting Table ID List: ") + result;
        }
        // Adds the prefix for the SQL path alone. The other path has already prefixed a failed
        // evaluation, so doing it for both would double the text; the pairing's own messages go
        // out without a prefix.
        if (!result.empty() && sqlInterface())
            result = u8text("Error Getting Table ID List: ") + result;
        if (!result.empty())
            outResult->clear();
    }
    if (!result.empty())
        logLine(scope, __LINE__, result);
    return result;
}

// Writes *outResult only when the error text is empty; after a failure the variable keeps what it
// held, so the error has to be tested first. With skipTableCheck the caller vouches for the name,
// since a query that finds no row is not an error in itself.
ucstring sqlTableID(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                    std::uint32_t* outResult, bool skipTableCheck)
{
    const std::unique_ptr<FunctionDebug> scope = functionDebugScope(kSourceFile, __LINE__, "sqlTableID");
    const ucstring fileName = stringTrim(inFileName);
    const ucstring tableName = stringTrim(inTableName);
    ucstring result;
    if (tableName.empty()) {
        result = u8text("You must specify a Table Name.");
    } else if (outResult == nullptr) {
        result = u8text("Output is NULL.");
    } else if (!skipTableCheck && !sqlTableExists(fmEnv, fileName, tableName)) {
        result = sqlTableDoesNotExist(inTableName);
    } else if (sqlInterface()) {
        ucstring answer;
        result = runText(fmEnv, fileName,
                         StrCatSeed() + u8text("SELECT \"TableID\" FROM \"FileMaker_Tables\" WHERE ") +
                             sqlUpperEquals("TableName", tableName),
                         &answer);
        if (result.empty())
            *outResult = static_cast<std::uint32_t>(stringToInteger(answer, 10));
        else
            result = u8text("Error Getting Table ID: ") + result;
    } else {
        // Without SQL the whole ID list is fetched and searched for one name. An error from
        // sqlTableIDs is passed on as it stands, because that function has already said what
        // failed.
        ucstringlist ids;
        result = sqlTableIDs(fmEnv, fileName, &ids);
        if (result.empty())
            *outResult = static_cast<std::uint32_t>(stringToInteger(sqlValueForName(ids, tableName), 10));
    }
    if (!result.empty())
        logLine(scope, __LINE__, result);
    return result;
}

// Answers occurrence=base table lines, showing which occurrences rest on the same table. There is
// no design function path for this, so below interface 52 the call is refused with a text instead
// of answering an empty list.
ucstring sqlBaseTableNames(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, ucstringlist* outResult)
{
    const std::unique_ptr<FunctionDebug> scope = functionDebugScope(kSourceFile, __LINE__, "sqlBaseTableNames");
    const ucstring fileName = stringTrim(inFileName);
    ucstring result;
    if (outResult == nullptr) {
        result = u8text("Output List is NULL.");
    } else {
        outResult->clear();
        if (!sqlInterface()) {
            result = u8text("This function is not available with this version of FileMaker.");
        } else {
            result =
                runList(fmEnv, fileName,
                        u8text("SELECT \"TableName\" + '=' + \"BaseTableName\" FROM \"FileMaker_Tables\""), outResult);
            if (!result.empty()) {
                result = u8text("Error Getting Base Table List: ") + result;
                outResult->clear();
            }
        }
    }
    if (!result.empty())
        logLine(scope, __LINE__, result);
    return result;
}

// The version test comes before the table check, so below interface 52 the caller learns that the
// function is unavailable whether or not the table exists. *outResult is emptied once the
// arguments are accepted and is empty again after any failure.
ucstring sqlBaseTableName(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                          ucstring* outResult, bool skipTableCheck)
{
    const std::unique_ptr<FunctionDebug> scope = functionDebugScope(kSourceFile, __LINE__, "sqlBaseTableName");
    const ucstring fileName = stringTrim(inFileName);
    const ucstring tableName = stringTrim(inTableName);
    ucstring result;
    if (tableName.empty()) {
        result = u8text("You must specify a Table Name.");
    } else if (outResult == nullptr) {
        result = u8text("Output is NULL.");
    } else {
        outResult->clear();
        if (!sqlInterface()) {
            result = u8text("This function is not available with this version of FileMaker.");
        } else if (!skipTableCheck && !sqlTableExists(fmEnv, fileName, tableName)) {
            result = sqlTableDoesNotExist(inTableName);
        } else {
            result = runText(fmEnv, fileName,
                             StrCatSeed() + u8text("SELECT \"BaseTableName\" FROM \"FileMaker_Tables\" WHERE ") +
                                 sqlUpperEquals("TableName", tableName),
                             outResult);
            if (!result.empty()) {
                result = u8text("Error Getting Base Table Name: ") + result;
                outResult->clear();
            }
        }
    }
    if (!result.empty())
        logLine(scope, __LINE__, result);
    return result;
}

// ---- Tables created and removed

ucstring sqlAddTable(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                     const MoxVariableArray& fields, bool safeToExecute)
{
    const std::unique_ptr<FunctionDebug> scope = functionDebugScope(kSourceFile, __LINE__, "sqlAddTable");
    const ucstring fileName = stringTrim(inFileName);
    const ucstring tableName = stringTrim(inTableName);
    ucstring result;
    // Holds the names the new one is checked against. sqlTableExists is not used for this because
    // it answers false for an unreadable list too, and the CREATE TABLE would then be tried on a
    // file that cannot take it.
    ucstringlist existing;
    if (tableName.empty()) {
        result = u8text("You must specify a Name for the new Table.");
    } else if (!(result = sqlTableNames(fmEnv, fileName, &existing)).empty()) {
        // Without the list (a file that is not open) nothing could be made.
    } else if (stringlistIterOfString(existing, tableName, false) != existing.end()) {
        result = StrCatSeed() + u8text("A Table named \"") + inTableName + u8text("\" already exists.");
    } else {
        ucstring columns;
        // Each variable describes one column: its name is the field name and its value the column
        // type, so Age with the value "numeric" adds a quoted Age followed by numeric. Entries
        // without a value are passed over.
        for (const MoxVariable& field : fields) {
            if (field.empty())
                continue;
            const ucstring type = stringTrim(field.variableAsString());
            // The type must be one the host knows, or it could carry more
            // than a type into the statement.
            if (!isColumnType(type)) {
                // One bad type drops the whole statement: the loop ends, and the test of result
                // below keeps the columns gathered so far from being sent.
                result = u8text("Unknown Field Type.");
                break;
            }
            // Tests the text built so far, not the position in the array, since skipped entries
            // would otherwise leave a comma in front of the first real column.
            if (!columns.empty())
                columns += u8text(", ");
            columns += StrCatSeed() + sqlQuotedName(field.name()) + unichar(' ') + type;
        }
        if (result.empty()) {
            const ucstring sql = StrCatSeed() + u8text("CREATE TABLE ") + sqlQuotedName(tableName) + u8text(" (") +
                                 columns + unichar(')');
            ucstring ignored;
            fmx::DataVectAutoPtr parameters;
            result = sqlExecuteSQL(fmEnv, fileName, sql, *parameters, &ignored, unichar(','), unichar('\r'),
                                   safeToExecute, false);
            // A statement that went through may still be waiting: on a host from 8.5 on, without
            // safeToExecute, a schema change can be deferred, and a table not yet visible proves
            // nothing. The second look is therefore taken only when the statement should have run
            // at once.
            if (!result.empty())
                result = u8text("Error Adding Table: ") + result;
            else if ((safeToExecute || !envIsFM_8_5_Plus()) && !sqlTableExists(fmEnv, fileName, tableName))
                result = u8text("Error Adding Table: Unknown Error");
        }
    }
    if (!result.empty())
        logLine(scope, __LINE__, result);
    return result;
}

// There is no way to skip the existence check here, so an unknown name is answered before any DROP
// TABLE is sent. The name goes into the statement quoted, in its trimmed form.
ucstring sqlRemoveTable(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                        bool safeToExecute)
{
    const std::unique_ptr<FunctionDebug> scope = functionDebugScope(kSourceFile, __LINE__, "sqlRemoveTable");
    const ucstring fileName = stringTrim(inFileName);
    const ucstring tableName = stringTrim(inTableName);
    ucstring result;
    if (tableName.empty()) {
        result = u8text("You must specify the Name of the Table to Remove.");
    } else if (!sqlTableExists(fmEnv, fileName, tableName)) {
        result = sqlTableDoesNotExist(inTableName);
    } else {
        const ucstring sql = StrCatSeed() + u8text("DROP TABLE ") + sqlQuotedName(tableName);
        ucstring ignored;
        fmx::DataVectAutoPtr parameters;
        result = sqlExecuteSQL(fmEnv, fileName, sql, *parameters, &ignored, unichar(','), unichar('\r'), safeToExecute,
                               false);
        // The mirror of the test in sqlAddTable: here a table that is still listed means failure.
        // The same condition guards it, because a deferred DROP TABLE leaves the table in place
        // for now.
        if (!result.empty())
            result = u8text("Error Removing Table: ") + result;
        else if ((safeToExecute || !envIsFM_8_5_Plus()) && sqlTableExists(fmEnv, fileName, tableName))
            result = u8text("Error Removing Table: Unknown Error");
    }
    if (!result.empty())
        logLine(scope, __LINE__, result);
    return result;
}

// ---- Fields

bool sqlFieldExists(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                    const ucstring& inFieldName, bool skipTableCheck)
{
    const std::unique_ptr<FunctionDebug> scope = functionDebugScope(kSourceFile, __LINE__, "sqlFieldExists");
    const ucstring fileName = stringTrim(inFileName);
    const ucstring tableName = stringTrim(inTableName);
    const ucstring fieldName = stringTrim(inFieldName);
    if (tableName.empty() || fieldName.empty())
        return false;
    // With skipTableCheck the caller has already made sure of the table. The other functions here
    // pass true after their own check, which saves reading the table list a second time.
    if (!skipTableCheck && !sqlTableExists(fmEnv, fileName, tableName))
        return false;
    logLine(scope, __LINE__,
            StrCatSeed() + u8text("Checking for Field \"") + tableName + u8text("::") + fieldName + unichar('"'));
    bool found = false;
    // Comes before any question to the host, as neither the catalogue nor the field names would
    // list the record ID.
    if (isRowID(fieldName)) {
        found = true;
    } else if (namesBySQL()) {
        ucstring answer;
        const ucstring sql = StrCatSeed() + u8text("SELECT * FROM \"FileMaker_Fields\" WHERE ") +
                             sqlUpperEquals("TableName", tableName) + u8text(" AND ") +
                             sqlUpperEquals("FieldName", fieldName);
        // Both parts are needed. The query also succeeds when nothing matches, so it is the
        // non-empty answer that shows a row was found; a failed query counts as no field.
        found = runText(fmEnv, fileName, sql, &answer).empty() && !answer.empty();
    } else if (!sqlInterface()) {
        // No SQL here: the field names of the design functions answer.
        ucstringlist names;
        // This call cannot come back here, since sqlFieldNames checks the table at most and never
        // a field. It also refuses a name shared with a layout, which reads as "not found" here;
        // fieldCheckRefusal exists so that callers can report that case properly.
        found = sqlFieldNames(fmEnv, fileName, tableName, &names, true).empty() &&
                stringlistIterOfString(names, fieldName, false) != names.end();
    } else {
        // A host before 8.5 has no field catalogue: a probe of the field
        // itself, on the file it was asked about.
        ucstring answer;
        // Whether the statement is accepted is the whole answer: an unknown field makes it fail,
        // while an empty result only means that no record has the ID 1 or that its field is empty.
        // The condition keeps the probe to one record at most.
        const ucstring sql = StrCatSeed() + u8text("SELECT ") + sqlQuotedName(fieldName) + u8text(" FROM ") +
                             sqlQuotedName(tableName) + u8text(" WHERE rowid = 1");
        found = runText(fmEnv, fileName, sql, &answer).empty();
    }
    logLine(scope, __LINE__, u8text(found ? "Yes" : "No"));
    return found;
}

// Lists the table occurrence's own fields, one name in each entry. Which path is taken depends on
// namesBySQL, so an old host with interface 52 still uses FieldNames here and is subject to the
// layout refusal.
ucstring sqlFieldNames(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                       ucstringlist* outResult, bool skipTableCheck)
{
    const std::unique_ptr<FunctionDebug> scope = functionDebugScope(kSourceFile, __LINE__, "sqlFieldNames");
    const ucstring fileName = stringTrim(inFileName);
    const ucstring tableName = stringTrim(inTableName);
    ucstring result;
    if (tableName.empty()) {
        result = u8text("You must specify a Table Name.");
    } else if (outResult == nullptr) {
        result = u8text("Output List is NULL.");
    } else {
        outResult->clear();
        if (!skipTableCheck && !sqlTableExists(fmEnv, fileName, tableName)) {
            result = sqlTableDoesNotExist(inTableName);
        } else {
            if (namesBySQL()) {
                result = runList(fmEnv, fileName,
                                 StrCatSeed() + u8text("SELECT \"FieldName\" FROM \"FileMaker_Fields\" WHERE ") +
                                     sqlUpperEquals("TableName", tableName),
                                 outResult);
            } else if ((result = layoutSharesName(fmEnv, fileName, tableName, inTableName)).empty()) {
                // FieldNames may include fields of related occurrences, which are removed
                // afterwards: Name, Orders::Total and an empty line leave just Name. On this path
                // an unknown table with skipTableCheck therefore ends as an empty list without an
                // error.
                result = envEvaluate(fmEnv,
                                     StrCatSeed() + u8text("FieldNames(") + calcFileArgument(fileName) + unichar(';') +
                                         calcTextConstant(tableName) + unichar(')'),
                                     outResult, false);
                // No field has an empty name: an empty line is the empty
                // answer for a table occurrence the file lacks.
                if (result.empty())
                    std::erase_if(*outResult,
                                  [](const ucstring& name) { return name.empty() || isRelatedField(name); });
            }
            if (!result.empty()) {
                result = u8text("Error Getting Field List: ") + result;
                outResult->clear();
            }
        }
    }
    if (!result.empty())
        logLine(scope, __LINE__, result);
    return result;
}

// Answers name=ID lines for one table occurrence. The three branches after the table check are
// SQL, a refused name shared with a layout, and the paired design functions; each prefixes its own
// failure, and the list is emptied once for all of them at the end.
ucstring sqlFieldIDs(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                     ucstringlist* outResult, bool skipTableCheck)
{
    const std::unique_ptr<FunctionDebug> scope = functionDebugScope(kSourceFile, __LINE__, "sqlFieldIDs");
    const ucstring fileName = stringTrim(inFileName);
    const ucstring tableName = stringTrim(inTableName);
    ucstring result;
    if (tableName.empty()) {
        result = u8text("You must specify a Table Name.");
    } else if (outResult == nullptr) {
        result = u8text("Output List is NULL.");
    } else {
        outResult->clear();
        if (!skipTableCheck && !sqlTableExists(fmEnv, fileName, tableName)) {
            result = sqlTableDoesNotExist(inTableName);
        } else if (sqlInterface()) {
            result = runList(fmEnv, fileName,
                             StrCatSeed() +
                                 u8text("SELECT \"FieldName\" + '=' + cast(\"FieldID\" AS varchar) FROM "
                                        "\"FileMaker_Fields\" WHERE ") +
                                 sqlUpperEquals("TableName", tableName),
                             outResult);
            if (!result.empty())
                result = u8text("Error Getting Field ID List: ") + result;
        } else if (!(result = layoutSharesName(fmEnv, fileName, tableName, inTableName)).empty()) {
            result = u8text("Error Getting Field ID List: ") + result;
        } else {
            const ucstring file = calcFileArgument(fileName);
            const ucstring table = calcTextConstant(tableName);
            // The same counted layout as in sqlTableIDs, for one table: fields Name and Age with
            // IDs 1 and 4 arrive as 2, Name, Age, 1, 4. FieldNames and FieldIDs must be given the
            // same file and table, or the pairs would not belong together.
            const ucstring calc = StrCatSeed() + u8text("Let(FN=FieldNames(") + file + unichar(';') + table +
                                  u8text(");ValueCount(FN)&") + kPilcrow + u8text("&FN&") + kPilcrow +
                                  u8text("&FieldIDs(") + file + unichar(';') + table + u8text("))");
            ucstringlist lines;
            result = envEvaluate(fmEnv, calc, &lines, false);
            if (result.empty())
                result = optionalText(sqlPairCountedLines(lines, outResult, true, "Field IDs Result is Empty.",
                                                          "FieldNames/IDs returned nothing."));
            else
                result = u8text("Error Getting Field ID List: ") + result;
        }
        if (!result.empty())
            outResult->clear();
    }
    if (!result.empty())
        logLine(scope, __LINE__, result);
    return result;
}

// The checks form one chain in which the first failure decides the message. One condition assigns
// result on the way: a refusal ends the chain with its text, while an empty one lets the next
// check run. *outResult is written on success alone.
ucstring sqlFieldID(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                    const ucstring& inFieldName, std::uint32_t* outResult, bool skipTableCheck, bool skipFieldChecks)
{
    const std::unique_ptr<FunctionDebug> scope = functionDebugScope(kSourceFile, __LINE__, "sqlFieldID");
    const ucstring fileName = stringTrim(inFileName);
    const ucstring tableName = stringTrim(inTableName);
    const ucstring fieldName = stringTrim(inFieldName);
    ucstring result;
    if (tableName.empty()) {
        result = u8text("You must specify a Table Name.");
    } else if (fieldName.empty()) {
        result = u8text("You must specify a Field Name.");
    } else if (outResult == nullptr) {
        result = u8text("Output is NULL.");
    } else if (!skipTableCheck && !sqlTableExists(fmEnv, fileName, tableName)) {
        result = sqlTableDoesNotExist(inTableName);
    } else if (!skipFieldChecks && !(result = fieldCheckRefusal(fmEnv, fileName, tableName, inTableName)).empty()) {
        // The refusal is the answer.
    } else if (!skipFieldChecks && !sqlFieldExists(fmEnv, fileName, tableName, fieldName, true)) {
        result = fieldMissing(inFieldName, inTableName);
    } else if (sqlInterface()) {
        ucstring answer;
        result = runText(fmEnv, fileName,
                         StrCatSeed() + u8text("SELECT \"FieldID\" FROM \"FileMaker_Fields\" WHERE ") +
                             sqlUpperEquals("TableName", tableName) + u8text(" AND ") +
                             sqlUpperEquals("FieldName", fieldName),
                         &answer);
        if (result.empty())
            *outResult = static_cast<std::uint32_t>(stringToInteger(answer, 10));
        else
            result = u8text("Error Getting Field ID: ") + result;
    } else {
        ucstringlist ids;
        // The table has been checked or vouched for by now, hence true. Skipping the field checks
        // does not get past a name shared with a layout, because sqlFieldIDs makes that test
        // itself.
        result = sqlFieldIDs(fmEnv, fileName, tableName, &ids, true);
        if (result.empty())
            *outResult = static_cast<std::uint32_t>(stringToInteger(sqlValueForName(ids, fieldName), 10));
    }
    if (!result.empty())
        logLine(scope, __LINE__, result);
    return result;
}

// Answers name=type lines for all fields, or for those in fieldsWanted. By SQL the rows keep the
// catalogue's order and a wanted name the table lacks is left out; by design functions the lines
// follow the order of the names and an unrecognized type is written as "Unknown".
ucstring sqlFieldTypes(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                       ucstringlist* outResult, const ucstringlist* fieldsWanted, bool skipTableCheck)
{
    const std::unique_ptr<FunctionDebug> scope = functionDebugScope(kSourceFile, __LINE__, "sqlFieldTypes");
    const ucstring fileName = stringTrim(inFileName);
    const ucstring tableName = stringTrim(inTableName);
    ucstring result;
    if (tableName.empty()) {
        result = u8text("You must specify a Table Name.");
    } else if (outResult == nullptr) {
        result = u8text("Output List is NULL.");
    } else {
        outResult->clear();
        if (!skipTableCheck && !sqlTableExists(fmEnv, fileName, tableName)) {
            result = sqlTableDoesNotExist(inTableName);
        } else if (sqlInterface()) {
            RowVectWrapper rows;
            result =
                runRowSet(fmEnv, fileName,
                          StrCatSeed() +
                              u8text("SELECT \"FieldName\", \"FieldType\", \"FieldClass\" FROM \"FileMaker_Fields\" "
                                     "WHERE ") +
                              sqlUpperEquals("TableName", tableName),
                          rows);
            // The error is tested before rowVect is touched, since the row set is meaningful only
            // after a successful query. An empty row set is no error and leaves the list empty.
            if (!result.empty()) {
                result = u8text("Error Getting Field Type List: ") + result;
            } else if (!rows.rowVect->IsEmpty()) {
                const fmx::RowVect& all = *rows.rowVect;
                for (fmx::uint32 r = 0; r < all.Size(); ++r) {
                    const fmx::DataVect& row = all.At(r);
                    const ucstring name = cellText(row, 0);
                    // A null fieldsWanted means every field. A list that is given but empty
                    // matches nothing here and yields an empty answer, whereas the design function
                    // path reports an error for it.
                    if (fieldsWanted != nullptr &&
                        stringlistIterOfString(*fieldsWanted, name, false) == fieldsWanted->end())
                        continue;
                    outResult->push_back(StrCatSeed() + name + unichar('=') +
                                         typeFromColumns(cellText(row, 1), cellText(row, 2)));
                }
            }
        } else {
            ucstringlist names;
            if (fieldsWanted != nullptr)
                names = *fieldsWanted;
            else
                result = sqlFieldNames(fmEnv, fileName, tableName, &names, true);
            if (result.empty() && names.empty())
                result = u8text("Could not get Field Names or Fields Wanted List was empty.");
            if (result.empty()) {
                // Becomes one calculation with a FieldType call for each field, joined by line
                // breaks, so a single evaluation answers for all of them. The separator goes in
                // front of every call but the first, as a line break at the end could add a line
                // and upset the count below.
                ucstring calc;
                for (const ucstring& name : names) {
                    if (!calc.empty())
                        calc += StrCatSeed() + unichar('&') + kPilcrow + unichar('&');
                    calc += fieldTypeCalculation(fileName, tableName, name);
                }
                ucstringlist lines;
                result = envEvaluate(fmEnv, calc, &lines, false);
                // Names and types are matched by position alone. If an answer held one line too
                // many or too few, the types after it would go to the wrong fields, so the whole
                // list is given up when the counts differ.
                if (!result.empty())
                    result = StrCatSeed() + u8text("Error Getting Field Type List for \"") + inTableName +
                             u8text("\": ") + result;
                else if (lines.size() != names.size())
                    result = u8text("Count of Types List does not match count of Fields List.");
                for (std::size_t i = 0; result.empty() && i < names.size(); ++i) {
                    ucstring type = typeFromCalculation(lines[i]);
                    outResult->push_back(StrCatSeed() + names[i] + unichar('=') +
                                         (type.empty() ? u8text("Unknown") : type));
                }
            }
        }
        if (!result.empty())
            outResult->clear();
    }
    if (!result.empty())
        logLine(scope, __LINE__, result);
    return result;
}

// Answers one field's type in the same wording as sqlFieldTypes. The record ID is "Number" without
// asking the host, once the table check has passed. *outResult is emptied after the arguments are
// accepted, so a failure later on leaves no old type in it.
ucstring sqlFieldType(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                      const ucstring& inFieldName, ucstring* outResult, bool skipTableCheck, bool skipFieldChecks)
{
    const std::unique_ptr<FunctionDebug> scope = functionDebugScope(kSourceFile, __LINE__, "sqlFieldType");
    const ucstring fileName = stringTrim(inFileName);
    const ucstring tableName = stringTrim(inTableName);
    const ucstring fieldName = stringTrim(inFieldName);
    ucstring result;
    if (tableName.empty()) {
        result = u8text("You must specify a Table Name.");
    } else if (fieldName.empty()) {
        result = u8text("You must specify a Field Name.");
    } else if (outResult == nullptr) {
        result = u8text("Output is NULL.");
    } else {
        outResult->clear();
        if (!skipTableCheck && !sqlTableExists(fmEnv, fileName, tableName)) {
            result = sqlTableDoesNotExist(inTableName);
        } else if (isRowID(fieldName)) {
            *outResult = u8text("Number");
        } else if (!skipFieldChecks && !(result = fieldCheckRefusal(fmEnv, fileName, tableName, inTableName)).empty()) {
            // The refusal is the answer.
        } else if (!skipFieldChecks && !sqlFieldExists(fmEnv, fileName, tableName, fieldName, true)) {
            result = fieldMissing(inFieldName, inTableName);
        } else if (sqlInterface()) {
            RowVectWrapper rows;
            result = runRowSet(
                fmEnv, fileName,
                StrCatSeed() + u8text("SELECT \"FieldType\", \"FieldClass\" FROM \"FileMaker_Fields\" WHERE ") +
                    sqlUpperEquals("TableName", tableName) + u8text(" AND ") + sqlUpperEquals("FieldName", fieldName),
                rows);
            // Without a row there is neither an error nor a type: *outResult stays empty. This can
            // be reached when skipFieldChecks let an unknown name through, so a caller that skips
            // the checks should test the type as well as the error.
            if (!result.empty())
                result = u8text("Error Getting Field Type: ") + result;
            else if (!rows.rowVect->IsEmpty())
                *outResult = typeFromColumns(cellText(rows.rowVect->At(0), 0), cellText(rows.rowVect->At(0), 1));
        } else {
            ucstring answer;
            result = envEvaluate(fmEnv, fieldTypeCalculation(fileName, tableName, fieldName), &answer, false);
            if (!result.empty()) {
                result =
                    StrCatSeed() + u8text("Error Getting Field Type for \"") + inFieldName + u8text("\": ") + result;
            } else {
                const ucstring type = typeFromCalculation(answer);
                // An unrecognized answer is an error here, while sqlFieldTypes writes "Unknown" in
                // its place so that one odd field does not cost the caller the whole list.
                if (type.empty())
                    result = u8text("Could not get Field Type.");
                else
                    *outResult = type;
            }
        }
    }
    if (!result.empty())
        logLine(scope, __LINE__, result);
    return result;
}

// ---- Fields added and removed

ucstring sqlAddField(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                     const ucstring& inFieldName, const ucstring& inFieldType, bool skipTableCheck, bool safeToExecute)
{
    const std::unique_ptr<FunctionDebug> scope = functionDebugScope(kSourceFile, __LINE__, "sqlAddField");
    const ucstring fileName = stringTrim(inFileName);
    const ucstring tableName = stringTrim(inTableName);
    const ucstring fieldName = stringTrim(inFieldName);
    const ucstring fieldType = stringTrim(inFieldType);
    ucstring result;
    if (tableName.empty()) {
        result = u8text("You must specify the Name of the Table to Add the Field to.");
    } else if (!skipTableCheck && !sqlTableExists(fmEnv, fileName, tableName)) {
        result = sqlTableDoesNotExist(inTableName);
    } else if (fieldName.empty()) {
        result = u8text("You must specify the Name of the Field to Add.");
    } else if (sqlFieldExists(fmEnv, fileName, tableName, fieldName, true)) {
        // This check cannot be skipped. sqlFieldExists says yes to ROWID, so a new field of that
        // name is turned away here too, in any case.
        result = StrCatSeed() + u8text("A Field named \"") + inFieldName + u8text("\" already exists in \"") +
                 inTableName + u8text("\".");
    } else if (!isColumnType(fieldType)) {
        // The type is tested before the statement is built because it goes in unquoted, unlike the
        // table and field names beside it.
        result = u8text("Unknown Field Type.");
    } else {
        const ucstring sql = StrCatSeed() + u8text("ALTER TABLE ") + sqlQuotedName(tableName) + u8text(" ADD ") +
                             sqlQuotedName(fieldName) + unichar(' ') + fieldType;
        ucstring ignored;
        fmx::DataVectAutoPtr parameters;
        result = sqlExecuteSQL(fmEnv, fileName, sql, *parameters, &ignored, unichar(','), unichar('\r'), safeToExecute,
                               false);
        // As in sqlAddTable, the second look is taken only when the change should have happened by
        // now. A field still waiting in the queue would otherwise be reported as "Unknown Error"
        // although nothing had gone wrong.
        if (!result.empty())
            result = u8text("Error Adding Field: ") + result;
        else if ((safeToExecute || !envIsFM_8_5_Plus()) && !sqlFieldExists(fmEnv, fileName, tableName, fieldName, true))
            result = u8text("Error Adding Field: Unknown Error");
    }
    if (!result.empty())
        logLine(scope, __LINE__, result);
    return result;
}

// skipFieldChecks drops the test before the statement but not the look afterwards. A caller that
// skips it leaves an unknown field for the host to refuse, and that reason comes back behind
// "Error Removing Field: ".
ucstring sqlRemoveField(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                        const ucstring& inFieldName, bool skipTableCheck, bool skipFieldChecks, bool safeToExecute)
{
    const std::unique_ptr<FunctionDebug> scope = functionDebugScope(kSourceFile, __LINE__, "sqlRemoveField");
    const ucstring fileName = stringTrim(inFileName);
    const ucstring tableName = stringTrim(inTableName);
    const ucstring fieldName = stringTrim(inFieldName);
    ucstring result;
    if (tableName.empty()) {
        result = u8text("You must specify the Name of the Table to Remove the Field from.");
    } else if (!skipTableCheck && !sqlTableExists(fmEnv, fileName, tableName)) {
        result = sqlTableDoesNotExist(inTableName);
    } else if (fieldName.empty()) {
        result = u8text("You must specify the Name of the Field to Remove.");
    } else if (!skipFieldChecks && !sqlFieldExists(fmEnv, fileName, tableName, fieldName, true)) {
        result = sqlFieldDoesNotExist(inFieldName, inTableName);
    } else {
        const ucstring sql = StrCatSeed() + u8text("ALTER TABLE ") + sqlQuotedName(tableName) + u8text(" DROP ") +
                             sqlQuotedName(fieldName);
        ucstring ignored;
        fmx::DataVectAutoPtr parameters;
        result = sqlExecuteSQL(fmEnv, fileName, sql, *parameters, &ignored, unichar(','), unichar('\r'), safeToExecute,
                               false);
        // A field that can still be found counts as failure, but only if the DROP was not free to
        // wait; a deferred one leaves the field visible until it runs.
        if (!result.empty())
            result = u8text("Error Removing Field: ") + result;
        else if ((safeToExecute || !envIsFM_8_5_Plus()) && sqlFieldExists(fmEnv, fileName, tableName, fieldName, true))
            result = u8text("Error Removing Field: Unknown Error");
    }
    if (!result.empty())
        logLine(scope, __LINE__, result);
    return result;
}

// ---- Layouts

ucstring envLayoutNames(const fmx::ExprEnv& fmEnv, ucstringlist* outResult)
{
    const std::unique_ptr<FunctionDebug> scope = functionDebugScope(kSourceFile, __LINE__, "envLayoutNames");
    ucstring result;
    if (outResult == nullptr) {
        result = u8text("Output List is NULL.");
    } else {
        outResult->clear();
        // Get(FileName) is worked out by the host during the evaluation, so the layout functions
        // answer for the current file and take no file name, unlike the table and field functions
        // above.
        result = envEvaluate(fmEnv, u8text("LayoutNames(Get(FileName))"), outResult, false);
        if (!result.empty()) {
            result = u8text("Error Getting Layout List: ") + result;
            outResult->clear();
        }
    }
    if (!result.empty())
        logLine(scope, __LINE__, result);
    return result;
}

// Follows sqlTableExists: an empty name or a list that cannot be read is "No". Here the empty name
// is logged with that answer too.
bool envLayoutExists(const fmx::ExprEnv& fmEnv, const ucstring& inLayoutName)
{
    const std::unique_ptr<FunctionDebug> scope = functionDebugScope(kSourceFile, __LINE__, "envLayoutExists");
    const ucstring layoutName = stringTrim(inLayoutName);
    bool found = false;
    if (!layoutName.empty()) {
        logLine(scope, __LINE__, StrCatSeed() + u8text("Checking for Layout \"") + layoutName + unichar('"'));
        ucstringlist names;
        if (envLayoutNames(fmEnv, &names).empty())
            found = stringlistIterOfString(names, layoutName, false) != names.end();
    }
    logLine(scope, __LINE__, u8text(found ? "Yes" : "No"));
    return found;
}

// Answers name=ID lines for the current file's layouts. There is no SQL branch, so the counted
// pairing is used on every host: layouts Home and List with IDs 1 and 7 arrive as 2, Home, List,
// 1, 7.
ucstring envLayoutIDs(const fmx::ExprEnv& fmEnv, ucstringlist* outResult)
{
    const std::unique_ptr<FunctionDebug> scope = functionDebugScope(kSourceFile, __LINE__, "envLayoutIDs");
    ucstring result;
    if (outResult == nullptr) {
        result = u8text("Output List is NULL.");
    } else {
        outResult->clear();
        const ucstring calc = StrCatSeed() + u8text("Let(LN=LayoutNames(Get(FileName));ValueCount(LN)&") + kPilcrow +
                              u8text("&LN&") + kPilcrow + u8text("&LayoutIDs(Get(FileName)))");
        ucstringlist lines;
        result = envEvaluate(fmEnv, calc, &lines, false);
        if (result.empty())
            result = optionalText(sqlPairCountedLines(lines, outResult, false, "Layout IDs Result is Empty.",
                                                      "LayoutNames/IDs returned nothing."));
        else
            result = u8text("Error Getting Layout ID List: ") + result;
        // Also covers a failed pairing, which may already have put some lines into the list before
        // it gave up.
        if (!result.empty())
            outResult->clear();
    }
    if (!result.empty())
        logLine(scope, __LINE__, result);
    return result;
}

// Reads the names for the check and then the whole ID list for the answer, so skipLayoutCheck
// saves one evaluation when the caller has just seen the layout. *outResult is left alone on any
// error.
ucstring envLayoutID(const fmx::ExprEnv& fmEnv, const ucstring& inLayoutName, std::uint32_t* outResult,
                     bool skipLayoutCheck)
{
    const std::unique_ptr<FunctionDebug> scope = functionDebugScope(kSourceFile, __LINE__, "envLayoutID");
    const ucstring layoutName = stringTrim(inLayoutName);
    ucstring result;
    if (layoutName.empty()) {
        result = u8text("You must specify a Layout Name.");
    } else if (outResult == nullptr) {
        result = u8text("Output is NULL.");
    } else if (!skipLayoutCheck && !envLayoutExists(fmEnv, layoutName)) {
        result = StrCatSeed() + u8text("A Layout named \"") + inLayoutName + u8text("\" does not exist.");
    } else {
        ucstringlist ids;
        result = envLayoutIDs(fmEnv, &ids);
        if (result.empty())
            *outResult = static_cast<std::uint32_t>(stringToInteger(sqlValueForName(ids, layoutName), 10));
    }
    if (!result.empty())
        logLine(scope, __LINE__, result);
    return result;
}

// Here the layout's list is what is wanted, so the two measures of sqlFieldNames are absent: a
// name shared with a table occurrence is not refused, and fields of related occurrences stay in,
// written as Occurrence::Field.
ucstring envLayoutFieldNames(const fmx::ExprEnv& fmEnv, const ucstring& inLayoutName, ucstringlist* outResult,
                             bool skipLayoutCheck)
{
    const std::unique_ptr<FunctionDebug> scope = functionDebugScope(kSourceFile, __LINE__, "envLayoutFieldNames");
    const ucstring layoutName = stringTrim(inLayoutName);
    ucstring result;
    if (layoutName.empty()) {
        result = u8text("You must specify a Layout Name.");
    } else if (outResult == nullptr) {
        result = u8text("Output List is NULL.");
    } else {
        outResult->clear();
        if (!skipLayoutCheck && !envLayoutExists(fmEnv, layoutName)) {
            result = StrCatSeed() + u8text("A Layout named \"") + layoutName + u8text("\" does not exist.");
        } else {
            result = envEvaluate(
                fmEnv, StrCatSeed() + u8text("FieldNames(Get(FileName);") + calcTextConstant(layoutName) + unichar(')'),
                outResult, false);
            if (!result.empty()) {
                result = u8text("Error Getting Field List: ") + result;
                outResult->clear();
            }
        }
    }
    if (!result.empty())
        logLine(scope, __LINE__, result);
    return result;
}
