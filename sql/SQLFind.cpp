/*
 * Turns a table name, find criteria, a field list and sort fields into one SELECT statement, and
 * can run it and hand back the rows as lines of text. Each named criterion is split into an
 * operator and a field, the field's type picks the shape of the literal, and the finished terms
 * are joined with "and". Values are written into the statement as escaped literals, so it runs
 * with an empty parameter list. The builder works on its own, while the find function checks the
 * table first, calls the builder and then passes the statement to sqlExecuteSQL. Nothing is kept
 * between calls.
 */
#include "SQLFind.h"

#include <memory>

#include "HostConstants.h"
#include "MoxDebug.h"
#include "Plugin_SQL.h"
#include "SQLLiterals.h"
#include "SQLNames.h"
#include "SQLSchema.h"
#include "text/StrCat.h"
#include "text/StringUtils.h"

namespace {

const char kSourceFile[] = "_Common/FMPlugin/Plugin_SQL";

// Logs failures only: an empty result means success and writes nothing, and neither does a missing
// debug scope.
void logResult(const std::unique_ptr<FunctionDebug>& scope, unsigned int line, const ucstring& result)
{
    if (scope && !result.empty())
        scope->output(line, result);
}

// Decides whether upper-casing can be done here or must be left to the host. An empty value counts
// as ASCII, and one unit above 0x7F is enough to answer false.
bool isASCII(const ucstring& value)
{
    for (unichar c : value)
        if (c > 0x7F)
            return false;
    return true;
}

// The kind of literal a field is compared with. Text fields take quoted literals and may be
// compared without regard to case; the others take a cast to their own type.
enum class FieldClass { Text, Number, Date, Timestamp, Time };

// Finds the class by looking for a word anywhere in the type text, in any letter case. Type text
// with none of these words, the empty text and the "rowid" type included, counts as Text.
FieldClass fieldClassOf(const ucstring& type)
{
    const ucstring upper = stringUpperCase(type);
    if (upper.find(u8text("NUMBER")) != ucstring::npos)
        return FieldClass::Number;
    if (upper.find(u8text("DATE")) != ucstring::npos)
        return FieldClass::Date;
    // Must be tested before TIME, because "TIMESTAMP" contains "TIME" and would otherwise be
    // classed as a time.
    if (upper.find(u8text("TIMESTAMP")) != ucstring::npos)
        return FieldClass::Timestamp;
    if (upper.find(u8text("TIME")) != ucstring::npos)
        return FieldClass::Time;
    return FieldClass::Text;
}

// Text has no cast and gives nullptr, so castLiteral may be called for the other classes only;
// equalityTerm sorts out Text before it gets there.
const char* castName(FieldClass fieldClass)
{
    switch (fieldClass) {
    case FieldClass::Number: return "numeric";
    case FieldClass::Date: return "date";
    case FieldClass::Timestamp: return "timestamp";
    case FieldClass::Time: return "time";
    case FieldClass::Text: break;
    }
    return nullptr;
}

// How a criterion compares. RowID and Equality work whatever the field's class is; the other four
// need a Text field, which appendTerm enforces.
enum class Operator { RowID, Contains, ContainsValue, BeginsWith, EndsWith, Equality };

struct Criterion {
    Operator op = Operator::Equality;
    ucstring field;  // as the criterion names it, prefix removed
};

// Splits a criterion name into operator and field. The prefix matches in any letter case, but the
// field is cut from the name as given: "::begins-with::City" loses its 15 prefix units and gives
// BeginsWith on "City". A name with no known prefix is an equality on the whole name.
Criterion criterionOf(const ucstring& name)
{
    struct Prefix {
        const char* text;
        Operator op;
    };
    static const Prefix kPrefixes[] = {
        {"::CONTAINS::", Operator::Contains},
        {"::CONTAINS-VALUE::", Operator::ContainsValue},
        {"::BEGINS-WITH::", Operator::BeginsWith},
        {"::ENDS-WITH::", Operator::EndsWith},
    };
    const ucstring upper = stringUpperCase(name);
    // Only the bare name is the row number criterion. After a prefix, "rowid" is handled as a
    // field name like any other.
    if (upper == u8text("ROWID"))
        return {Operator::RowID, name};
    for (const Prefix& p : kPrefixes) {
        const ucstring prefix = u8text(p.text);
        if (upper.compare(0, prefix.size(), prefix) == 0)
            return {p.op, name.substr(prefix.size())};
    }
    return {Operator::Equality, name};
}

// A text literal compared against an upper-cased column. ASCII letters are
// upper-cased here; a value with any unit above U+007F is upper-cased by the
// host, whose upper knows those letters too (upper('Chloé')).
ucstring caselessLiteral(const ucstring& escaped)
{
    if (isASCII(escaped))
        return StrCatSeed() + unichar('\'') + stringUpperCase(escaped) + unichar('\'');
    return StrCatSeed() + u8text("upper('") + escaped + u8text("')");
}

// Only adds the quotes. The value must already have been through sqlEscapeString, as for the other
// literal helpers.
ucstring plainLiteral(const ucstring& escaped)
{
    return StrCatSeed() + unichar('\'') + escaped + unichar('\'');
}

// Must be paired with column() under the same case setting: an upper-cased literal compared with a
// column left as it is would miss values holding small letters.
ucstring textLiteral(const ucstring& escaped, bool caseSensitive)
{
    return caseSensitive ? plainLiteral(escaped) : caselessLiteral(escaped);
}

// For a Number field and the value 42 this gives cast('42' AS numeric). The class must not be
// Text, which has no cast name.
ucstring castLiteral(const ucstring& escaped, FieldClass fieldClass)
{
    return StrCatSeed() + u8text("cast('") + escaped + u8text("' AS ") + u8text(castName(fieldClass)) + unichar(')');
}

ucstring column(const ucstring& quotedField, bool upper)
{
    return upper ? StrCatSeed() + u8text("upper(") + quotedField + unichar(')') : quotedField;
}

bool isDateTimeType(MoxVariableType type)
{
    return type == MoxVariableTypeDate || type == MoxVariableTypeTime || type == MoxVariableTypeTimestamp;
}

// Builds one of three forms: an IN list for a list value, a date or time literal for a date, time
// or timestamp value, and a plain comparison for the rest. Case is ignored for Text fields only,
// since upper() has no place around a number or date column.
ucstring equalityTerm(const MoxVariable& value, const ucstring& quotedField, FieldClass fieldClass, bool caseSensitive)
{
    const bool caseless = fieldClass == FieldClass::Text && !caseSensitive;
    if (value.type() == MoxVariableTypeList) {
        ucstring term = StrCatSeed() + column(quotedField, caseless) + u8text(" IN (");
        bool first = true;
        // Each item is escaped and quoted or cast by itself, so a comma inside an item stays part
        // of its value. The items "a" and "b" on a caseless Text field end up as IN ('A', 'B').
        for (const ucstring& item : value.listValue()) {
            if (!first)
                term += u8text(", ");
            first = false;
            const ucstring escaped = sqlEscapeString(item);
            term +=
                fieldClass == FieldClass::Text ? textLiteral(escaped, caseSensitive) : castLiteral(escaped, fieldClass);
        }
        term += unichar(')');
        return term;
    }
    // The field's class decides the format, not the value's type: a timestamp value against a Date
    // field is written as a date. Any field that is neither Date nor Time, Text and Number
    // included, gets the timestamp format.
    if (isDateTimeType(value.type())) {
        SQLDateTimeFormat format = SQLDateTimeFormatTimestamp;
        if (fieldClass == FieldClass::Date)
            format = SQLDateTimeFormatDate;
        else if (fieldClass == FieldClass::Time)
            format = SQLDateTimeFormatTime;
        return StrCatSeed() + quotedField + u8text(" = ") + sqlDateTimeString(value.timestampValue(), format, true);
    }
    const ucstring escaped = sqlEscapeString(value.variableAsString());
    if (fieldClass != FieldClass::Text)
        return StrCatSeed() + quotedField + u8text(" = ") + castLiteral(escaped, fieldClass);
    return StrCatSeed() + column(quotedField, caseless) + u8text(" = ") + textLiteral(escaped, caseSensitive);
}

// One LIKE term of contains, begins-with or ends-with.
ucstring likeTerm(const ucstring& valueText, const ucstring& quotedField, Operator op, bool caseSensitive)
{
    // Contains sets both wildcards, begins-with only the one behind the value and ends-with only
    // the one before it. The value "ann" without case gives '%ANN%', 'ANN%' and '%ANN' in that
    // order.
    const bool leading = op == Operator::Contains || op == Operator::EndsWith;
    const bool trailing = op == Operator::Contains || op == Operator::BeginsWith;
    ucstring pattern;
    if (leading)
        pattern += unichar('%');
    // The value is escaped before the wildcards are joined to it, so escaping never touches the
    // wildcards added here.
    pattern += sqlEscapeString(valueText);
    if (trailing)
        pattern += unichar('%');
    return StrCatSeed() + column(quotedField, !caseSensitive) + u8text(" LIKE ") + textLiteral(pattern, caseSensitive);
}

// The field's text as CR-separated lines holds the value as a whole line.
ucstring containsValueTerm(const ucstring& valueText, const ucstring& quotedField, bool caseSensitive)
{
    // The column is wrapped in CRs as well, so its first and last lines match like the middle
    // ones. A field holding red CR blue becomes CR red CR blue CR: "blue" is found between two
    // CRs, "blu" is not.
    const ucstring pattern = StrCatSeed() + u8text("%\r") + sqlEscapeString(valueText) + u8text("\r%");
    return StrCatSeed() + u8text("'\r' + ") + column(quotedField, !caseSensitive) + u8text(" + '\r' LIKE ") +
           textLiteral(pattern, caseSensitive);
}

// Appends the criterion's term; the failure text or empty.
ucstring appendTerm(ucstring* where, const MoxVariable& value, const Criterion& c, FieldClass fieldClass,
                    bool caseSensitive)
{
    const ucstring quotedField = sqlQuotedName(c.field);
    switch (c.op) {
    case Operator::RowID:
        // Only the number reaches the statement.
        *where += StrCatSeed() + u8text("rowid = ") +
                  ucstringFromString(stringFromInteger(stringToInteger(value.variableAsString(), 10)));
        return ucstring();
    case Operator::Equality: *where += equalityTerm(value, quotedField, fieldClass, caseSensitive); return ucstring();
    case Operator::ContainsValue:
    case Operator::Contains:
    case Operator::BeginsWith:
    case Operator::EndsWith: break;
    }
    if (fieldClass != FieldClass::Text && c.op == Operator::ContainsValue)
        return u8text("You can only use Contains-Value with Text fields.");
    if (fieldClass != FieldClass::Text)
        return u8text("You can only use Begins-With, Ends-With, and Contains with Text fields.");
    // Builds the term for a single value, so that a lone value and each item of a list go through
    // the same code.
    auto one = [&](const ucstring& valueText) {
        return c.op == Operator::ContainsValue ? containsValueTerm(valueText, quotedField, caseSensitive)
                                               : likeTerm(valueText, quotedField, c.op, caseSensitive);
    };
    if (value.type() != MoxVariableTypeList) {
        *where += one(value.variableAsString());
        return ucstring();
    }
    // List items are alternatives. The parentheses keep them together, because "and" binds tighter
    // than "or": without them, a and b or c would accept records that meet c alone.
    ucstring terms;
    for (const ucstring& item : value.listValue()) {
        if (!terms.empty())
            terms += u8text(" or ");
        terms += one(item);
    }
    *where += StrCatSeed() + unichar('(') + terms + unichar(')');
    return ucstring();
}

}  // namespace

// Criteria without a name are skipped when the WHERE clause is built. If this answers false and no
// ready-made clause is given, the SELECT covers the whole table.
bool sqlCriteriaHaveTerm(const MoxVariableArray& findCriteria)
{
    for (const MoxVariable& criterion : findCriteria.variableArray())
        if (!criterion.name().empty())
            return true;
    return false;
}

// Looks for wildcard criteria whose pattern would be nothing but "%" signs; answers the error for
// the first one found, or empty. Equality, row number and contains-value criteria pass unchecked,
// since an empty value there does not turn into a bare wildcard.
ucstring sqlCheckChangingFindValues(const MoxVariableArray& findCriteria)
{
    for (const MoxVariable& criterion : findCriteria.variableArray()) {
        if (criterion.name().empty())
            continue;
        const Criterion c = criterionOf(criterion.name());
        if (c.op != Operator::Contains && c.op != Operator::BeginsWith && c.op != Operator::EndsWith)
            continue;
        bool empty = false;
        if (criterion.type() == MoxVariableTypeList) {
            // One empty item is enough to refuse the list: the items are joined with "or", so that
            // item alone would let in every record with a value in the field.
            for (const ucstring& item : criterion.listValue())
                empty = empty || item.empty();
        } else {
            empty = criterion.variableAsString().empty();
        }
        if (empty)
            return StrCatSeed() + u8text("The find value for \"") + c.field +
                   u8text("\" is empty, so it would match every record with a value in \"") + c.field + u8text("\".");
    }
    return ucstring();
}

// Checks, then assembles the column list, WHERE and ORDER BY in separate texts, and joins them at
// the end. *outResult is emptied once the table and output checks pass and is filled only by a
// complete statement, so a failure after that point leaves it empty.
ucstring sqlBuildSelectStatment(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                                const MoxVariableArray& findCriteria, ucstring* outResult, const ucstringlist* fields,
                                const ucstringlist* prequeriedFieldTypes, const MoxVariableArray* sortFields,
                                bool skipTableCheck, bool skipFieldChecks, bool includeRowID, bool caseSensitive,
                                const ucstring* inWhereClause)
{
    const std::unique_ptr<FunctionDebug> scope = functionDebugScope(kSourceFile, __LINE__, "sqlBuildSelectStatment");
    const ucstring fileName = stringTrim(inFileName);
    const ucstring tableName = stringTrim(inTableName);
    ucstring result;
    auto fail = [&](const ucstring& error) {
        result = error;
        logResult(scope, __LINE__, result);
        return result;
    };
    if (tableName.empty())
        return fail(u8text("You must specify the Name of the Table to Find Records in."));
    if (!skipTableCheck && !sqlTableExists(fmEnv, fileName, tableName))
        return fail(sqlTableDoesNotExist(inTableName));
    if (outResult == nullptr)
        return fail(u8text("The Output is NULL."));
    outResult->clear();

    ucstringlist types;
    // Field types looked up earlier save a query here. They are copied, because the row number
    // entry is appended below and the caller's list must stay as it was.
    if (prequeriedFieldTypes != nullptr) {
        types = *prequeriedFieldTypes;
    } else {
        const ucstring error = sqlFieldTypes(fmEnv, fileName, tableName, &types, nullptr, true);
        if (!error.empty())
            return fail(error);
    }
    // Lets "rowid" pass the field checks below for criteria and for the field list, though it is
    // added here and not taken from the table's fields.
    types.push_back(u8text("rowid=rowid"));

    ucstring where = inWhereClause != nullptr ? *inWhereClause : ucstring();
    // A WHERE clause that is given and not empty replaces the criteria altogether: they are
    // neither read nor checked, and the clause goes into the statement as it stands.
    if (where.empty()) {
        for (const MoxVariable& criterion : findCriteria.variableArray()) {
            if (criterion.name().empty())
                continue;
            const Criterion c = criterionOf(criterion.name());
            if (!skipFieldChecks && !sqlListHoldsName(types, c.field))
                return fail(sqlFieldDoesNotExist(c.field, inTableName));
            if (!where.empty())
                where += u8text(" and ");
            const FieldClass fieldClass = fieldClassOf(sqlValueForName(types, c.field));
            const ucstring error = appendTerm(&where, criterion, c, fieldClass, caseSensitive);
            if (!error.empty())
                return fail(error);
        }
    }

    // Lines that hold no name are no Fields argument: they would leave the
    // SELECT without a column.
    bool namedFields = false;
    if (fields != nullptr)
        for (const ucstring& name : *fields)
            namedFields = namedFields || !stringTrim(name).empty();
    ucstring selectList;
    // With includeRowID, rowid is the first column in both forms of the list, so a reader can rely
    // on its position.
    if (namedFields) {
        if (includeRowID)
            selectList = u8text("rowid");
        for (const ucstring& name : *fields) {
            if (stringTrim(name).empty())
                continue;
            if (!skipFieldChecks && !sqlListHoldsName(types, name))
                return fail(sqlFieldDoesNotExist(name, inTableName));
            if (!selectList.empty())
                selectList += u8text(", ");
            // The row number is written without quotes, in any letter case it was asked for; other
            // names are quoted.
            selectList += stringUpperCase(name) == u8text("ROWID") ? u8text("rowid") : sqlQuotedName(name);
        }
    } else if (includeRowID) {
        selectList = StrCatSeed() + u8text("rowid, ") + sqlQuotedName(tableName) + u8text(".*");
    } else {
        selectList = u8text("*");
    }
    if (!includeRowID && envIsFM_8_0_2_Or_8_0_3())
        selectList = StrCatSeed() + u8text("''+") + selectList;

    ucstring orderBy;
    if (sortFields != nullptr) {
        for (const MoxVariable& sortField : sortFields->variableArray()) {
            // A line without a field name ("Name" alone) sorts by nothing.
            if (sortField.empty() || sortField.name().empty())
                continue;
            // The direction text never reaches the statement. "desc" in any letter case sorts
            // downwards, and anything else, an unknown word included, sorts upwards.
            const ucstring direction = stringUpperCase(sortField.variableAsString());
            if (!orderBy.empty())
                orderBy += u8text(", ");
            orderBy += StrCatSeed() + sqlQuotedName(sortField.name()) + unichar(' ') +
                       (direction == u8text("DESC") ? u8text("DESC") : u8text("ASC"));
        }
    }

    ucstring statement = StrCatSeed() + u8text("SELECT ") + selectList + u8text(" FROM ") + sqlQuotedName(tableName);
    if (!where.empty())
        statement += StrCatSeed() + u8text(" WHERE ") + where;
    if (!orderBy.empty())
        statement += StrCatSeed() + u8text(" ORDER BY ") + orderBy;
    *outResult = statement;
    return result;
}

// The table and output checks come before the list is emptied, so a call refused by them leaves
// the caller's list unchanged. Errors from building the statement are answered as they are; errors
// from running it get a prefix.
ucstring sqlFindRecords(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                        const MoxVariableArray& findCriteria, ucstringlist* outResult, const ucstringlist* fields,
                        const ucstringlist* prequeriedFieldTypes, const MoxVariableArray* sortFields,
                        unichar fieldSeparator, unichar recordSeparator, bool skipTableCheck, bool skipFieldChecks,
                        bool caseSensitive, const ucstring* whereClause)
{
    const std::unique_ptr<FunctionDebug> scope =
        functionDebugScope(kSourceFile, __LINE__, "sqlFindRecords (ucstringlist result)");
    const ucstring fileName = stringTrim(inFileName);
    const ucstring tableName = stringTrim(inTableName);
    ucstring result;
    if (tableName.empty())
        result = u8text("You must specify the Name of the Table to Find Records in.");
    else if (!skipTableCheck && !sqlTableExists(fmEnv, fileName, tableName))
        result = sqlTableDoesNotExist(inTableName);
    else if (outResult == nullptr)
        result = u8text("Output List is NULL.");
    if (!result.empty()) {
        logResult(scope, __LINE__, result);
        return result;
    }
    outResult->clear();
    ucstring statement;
    // The table was checked above or the caller waived it, so the builder is told to skip that
    // lookup. The row number is left out, so lines hold only the requested columns.
    result = sqlBuildSelectStatment(fmEnv, fileName, tableName, findCriteria, &statement, fields, prequeriedFieldTypes,
                                    sortFields, true, skipFieldChecks, false, caseSensitive, whereClause);
    if (result.empty()) {
        // A SELECT never changes the schema, whatever its names say: it runs now.
        fmx::DataVectAutoPtr parameters;
        // The parameter list is empty because the values are already literals in the statement.
        // Passing true for safeToExecute and false for forceQueue rules out queueing, which would
        // put the notice "SQL Queued." in the list in place of records.
        const ucstring error = sqlExecuteSQL(fmEnv, fileName, statement, *parameters, outResult, fieldSeparator,
                                             recordSeparator, true, false);
        if (!error.empty())
            result = StrCatSeed() + u8text("Error Finding Records: ") + error;
    }
    logResult(scope, __LINE__, result);
    return result;
}
