/*
 * Adds, updates and removes records of one table by writing INSERT, UPDATE and DELETE statements
 * as text and running them through sqlExecuteSQL. The operations trim the names, make the checks
 * not skipped by the caller, and stop at the first error; an empty answer means success. The
 * changing finds first turn their criteria into record IDs and then act on those IDs, so the
 * criteria are not evaluated a second time by the change. When just one record may change, they
 * hand the lowest ID to the matching operation by ID. Nothing is kept between calls.
 */
#include "SQLRecords.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "MoxDebug.h"
#include "Plugin_SQL.h"
#include "SQLFind.h"
#include "SQLLiterals.h"
#include "SQLNames.h"
#include "SQLQueue.h"
#include "SQLSchema.h"
#include "text/StrCat.h"
#include "text/StringUtils.h"

namespace {

const char kSourceFile[] = "_Common/FMPlugin/Plugin_SQL";

ucstring decimal(std::int64_t value)
{
    return ucstringFromString(stringFromInteger(value));
}

// Opens the operation's debug scope while debugging and logs a non-empty
// result under it on the way out.
class OperationScope {
public:
    OperationScope(unsigned int line, const char* name)
    {
        // With debugging off scope_ stays null, and result() then merely passes its text through.
        // The mode is read once, so switching it on during an operation does not start logging for
        // that operation.
        if (debugMode() != DebugModeTypeOff)
            scope_ = functionDebugScope(kSourceFile, line, name);
    }
    // Hands back the reference it was given, often to a temporary. The operations return it by
    // value in the same statement, which copies the text in time; keeping the reference beyond
    // that statement would leave it dangling.
    const ucstring& result(unsigned int line, const ucstring& result) const
    {
        if (scope_ && !result.empty())
            scope_->output(line, result);
        return result;
    }

private:
    std::unique_ptr<FunctionDebug> scope_;
};

// The record statements never change the schema, whatever a table's name
// looks like, so they are declared safe: only forceQueue defers them.
ucstring runText(const fmx::ExprEnv& fmEnv, const ucstring& fileName, const ucstring& sql, ucstring* outResult,
                 bool forceQueue = false)
{
    // The parameter list stays empty because the values already stand in the statement as
    // literals.
    fmx::DataVectAutoPtr parameters;
    return sqlExecuteSQL(fmEnv, fileName, sql, *parameters, outResult, unichar(','), unichar('\r'), true, forceQueue);
}

ucstring runList(const fmx::ExprEnv& fmEnv, const ucstring& fileName, const ucstring& sql, ucstringlist* outResult)
{
    // Runs the statement at once and never asks for queueing, since the callers need the rows
    // before they can go on.
    fmx::DataVectAutoPtr parameters;
    return sqlExecuteSQL(fmEnv, fileName, sql, *parameters, outResult, unichar(','), unichar('\r'), true, false);
}

ucstring selectRecord(const ucstring& tableName, std::uint32_t recID)
{
    // With rowid as the one column, the answer for an existing record is the bare ID, with no
    // separator in it.
    return StrCatSeed() + u8text("SELECT rowid FROM ") + sqlQuotedName(tableName) + u8text(" WHERE rowid=") +
           decimal(recID);
}

// The record is there only when the answer is that very ID: an empty answer
// (no row) is no record, not record 0.
bool answerIsRecord(const ucstring& answer, std::uint32_t recID)
{
    std::uint32_t found = 0;
    // An answer of several rows would hold separators, which the digits-only reading refuses as
    // well.
    return sqlRecordIDFromText(answer, &found) && found == recID;
}

// The type list: a copy of the caller's, or the table's as the host has it.
ucstring typeList(const fmx::ExprEnv& fmEnv, const ucstring& fileName, const ucstring& tableName,
                  const ucstringlist* prequeriedFieldTypes, ucstringlist* outTypes)
{
    // The list is copied, not referred to, so that sqlAddRecord can append to it without changing
    // the caller's.
    if (prequeriedFieldTypes != nullptr) {
        *outTypes = *prequeriedFieldTypes;
        return ucstring();
    }
    return sqlFieldTypes(fmEnv, fileName, tableName, outTypes, nullptr, true);
}

// "F" = literal, ... for the named variables in order.
ucstring buildSetList(const MoxVariableArray& inFields, const ucstringlist& types, bool skipFieldChecks,
                      const ucstring& tableForMessage, ucstring* outSetList)
{
    // Gives for example "Name" = 'Ann', "Age" = cast('41' as numeric). *outSetList has to come in
    // empty, because the comma depends on it. On an unknown field it may be left half written, so
    // callers must not use it after an error. Nothing here adds rowid to the types: a variable of
    // that name is refused unless the list holds it or the field checks are skipped.
    for (const MoxVariable& field : inFields.variableArray()) {
        if (field.name().empty())
            continue;
        if (!skipFieldChecks && !sqlListHoldsName(types, field.name()))
            return sqlFieldDoesNotExist(field.name(), tableForMessage);
        if (!outSetList->empty())
            *outSetList += u8text(", ");
        *outSetList += StrCatSeed() + sqlQuotedName(field.name()) + u8text(" = ") + sqlFieldValueLiteral(field, types);
    }
    return ucstring();
}

// rowid=3 or rowid=7 ... in the order found; above kMostRowidOrTerms, one
// rowid IN (3,7,...) term, which the host reads and matches in time that
// grows as the records do, where a chain of "or" costs it far more.
ucstring rowidTerms(const std::vector<std::uint32_t>& ids)
{
    // ids must not be empty, or the text after WHERE would be missing; findRecordsToChange answers
    // with an error before that can happen.
    ucstring terms;
    if (ids.size() > kMostRowidOrTerms) {
        // Room for seven digits and a comma per ID, plus the fixed text around them. It is an
        // estimate to save reallocations; longer IDs still fit, as the string grows.
        terms.reserve(ids.size() * 8 + 12);
        terms += u8text("rowid IN (");
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (i > 0)
                terms += unichar(',');
            terms += decimal(ids[i]);
        }
        terms += unichar(')');
        return terms;
    }
    for (std::uint32_t id : ids) {
        if (!terms.empty())
            terms += u8text(" or ");
        terms += StrCatSeed() + u8text("rowid=") + decimal(id);
    }
    return terms;
}

// The rowids of the records the criteria match, in the host's order. Every
// row must be a record ID; anything else is an error, never a guess.
ucstring findRecordIDs(const fmx::ExprEnv& fmEnv, const ucstring& fileName, const ucstring& tableName,
                       const MoxVariableArray& findCriteria, bool skipFieldChecks, bool caseSensitive,
                       const ucstringlist* prequeriedFieldTypes, std::vector<std::uint32_t>* outIDs)
{
    // rowid is asked for as an ordinary column and includeRowID stays false below, so that a line
    // holds one ID and not two cells, which the reading further down would refuse.
    const ucstringlist rowidOnly{u8text("rowid")};
    ucstring statement;
    // The table check is skipped here because findPreamble has made it already, or the caller
    // asked to leave it out. No sort fields are given, so the order of the IDs means nothing.
    ucstring error =
        sqlBuildSelectStatment(fmEnv, fileName, tableName, findCriteria, &statement, &rowidOnly, prequeriedFieldTypes,
                               nullptr, true, skipFieldChecks, false, caseSensitive, nullptr);
    if (!error.empty())
        return error;
    ucstringlist found;
    error = runList(fmEnv, fileName, statement, &found);
    if (!error.empty())
        return StrCatSeed() + u8text("Error Finding Records: ") + error;
    for (const ucstring& item : found) {
        std::uint32_t id = 0;
        // One unreadable line fails the whole find. IDs read before it stay in *outIDs, so the
        // vector counts only when the answer is empty.
        if (!sqlRecordIDFromText(item, &id))
            return StrCatSeed() + u8text("Error Finding Records: \"") + item + u8text("\" is not a Record ID.");
        outIDs->push_back(id);
    }
    return ucstring();
}

// The checks both find operations make before any statement.
ucstring findPreamble(const fmx::ExprEnv& fmEnv, const ucstring& fileName, const ucstring& tableName,
                      const ucstring& inTableName, const MoxVariableArray& findCriteria, bool skipTableCheck,
                      const char* noTable)
{
    // The tests that need no host come first, and the table lookup last. tableName is the trimmed
    // name used for the lookup, inTableName the name as given, quoted in the message.
    if (tableName.empty())
        return u8text(noTable);
    // Without a term the find would select every record of the table.
    if (!sqlCriteriaHaveTerm(findCriteria))
        return u8text("You must specify the Find Criteria.");
    const ucstring emptyValue = sqlCheckChangingFindValues(findCriteria);
    if (!emptyValue.empty())
        return emptyValue;
    if (!skipTableCheck && !sqlTableExists(fmEnv, fileName, tableName))
        return sqlTableDoesNotExist(inTableName);
    return ucstring();
}

// What both changing finds start with: the checks, then the records the
// criteria find; an error, or the text for none found.
ucstring findRecordsToChange(const fmx::ExprEnv& fmEnv, const ucstring& fileName, const ucstring& tableName,
                             const ucstring& inTableName, const MoxVariableArray& findCriteria, bool skipTableCheck,
                             bool skipFieldChecks, bool caseSensitive, const ucstringlist* prequeriedFieldTypes,
                             const char* noTable, const char* noneFound, std::vector<std::uint32_t>* outIDs)
{
    ucstring error = findPreamble(fmEnv, fileName, tableName, inTableName, findCriteria, skipTableCheck, noTable);
    if (!error.empty())
        return error;
    error = findRecordIDs(fmEnv, fileName, tableName, findCriteria, skipFieldChecks, caseSensitive,
                          prequeriedFieldTypes, outIDs);
    if (!error.empty())
        return error;
    // Finding nothing is reported like an error, so success guarantees at least one ID. firstFound
    // and rowidTerms depend on that.
    if (outIDs->empty())
        return u8text(noneFound);
    return ucstring();
}

// The record a find that may change only one acts on: the find has no
// ORDER BY, so "the first" is the lowest ID.
std::uint32_t firstFound(const std::vector<std::uint32_t>& ids)
{
    // For 7, 3, 9 this is 3. The list must not be empty: min_element would then give the end,
    // which may not be dereferenced.
    return *std::min_element(ids.begin(), ids.end());
}

const char kNoTableToUpdate[] = "You must specify the Name of the Table to Update a Record in.";
const char kNoTableToRemove[] = "You must specify the Name of the Table to Remove a Record from.";

}  // namespace

bool sqlRecordIDIsValid(std::int64_t recID)
{
    // The upper limit is the largest signed 32-bit number, so an ID that passes can be narrowed to
    // std::uint32_t without loss. Taking 64 bits lets the test come before the narrowing.
    return recID >= 1 && recID <= 2147483647;
}

bool sqlRecordIDFromArgument(const fmx::Data& hostValue, const MoxVariable& given, std::int64_t* outRecID)
{
    // Answers false when the argument cannot name a record, and leaves *outRecID alone then. True
    // does not mean the ID is in range: a number may come out negative or too large, which
    // sqlRecordIDIsValid decides.
    switch (given.type()) {
    case MoxVariableTypeNone: *outRecID = 0; return true;
    case MoxVariableTypeInteger:
    case MoxVariableTypeFloat:
    case MoxVariableTypeFloatString: *outRecID = given.variableAsInteger(); return true;
    default: break;
    }
    // A text names a record only when it is wholly digits: read by its leading
    // digits, "2abc" reached record 2, and "abc" (0) the current record.
    const ucstring text = stringTrim(given.variableAsString());
    // Empty text otherwise runs through the loop below untouched and gives 0. A container that
    // holds something but has no text is refused here, so that it is not taken for an argument
    // left empty.
    if (text.empty() && hostValue.GetNativeType() == fmx::kDTBinary && !hostValue.IsEmpty())
        return false;
    std::int64_t value = 0;
    for (unichar c : text) {
        if (c < unichar('0') || c > unichar('9'))
            return false;
        const int digit = c - unichar('0');
        // Stops at the largest 64-bit value instead of overflowing. Once there, a further digit
        // keeps it there, and sqlRecordIDIsValid refuses the result, so a very long number cannot
        // wrap round to some other record's ID.
        value = value > (INT64_MAX - digit) / 10 ? INT64_MAX : value * 10 + digit;
    }
    *outRecID = value;
    return true;
}

bool sqlRecordIDFromText(const ucstring& idText, std::uint32_t* outRecID)
{
    // Ten digits are enough for the largest 32-bit number, 4294967295, and at most 9999999999 fits
    // easily in 64 bits, so the loop needs no overflow test. Nothing is trimmed: " 3" is refused
    // because of the space.
    if (idText.empty() || idText.size() > 10)
        return false;
    std::uint64_t value = 0;
    for (unichar c : idText) {
        if (c < unichar('0') || c > unichar('9'))
            return false;
        value = value * 10 + (c - unichar('0'));
    }
    // Zero is no record ID, and a value above 32 bits would be cut to a different ID by the cast
    // below. The limit is wider than that of sqlRecordIDIsValid, which stops at 2147483647.
    if (value < 1 || value > 0xFFFFFFFFu)
        return false;
    *outRecID = static_cast<std::uint32_t>(value);
    return true;
}

ucstring sqlRecordDoesNotExist(std::int64_t recID)
{
    return StrCatSeed() + u8text("A Record with the ID ") + decimal(recID) + u8text(" does not exist.");
}

ucstring sqlCheckRecordExists(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                              std::uint32_t recID)
{
    ucstring answer;
    // The names are trimmed here too, because this check can be called on its own, not just from
    // the operations below that pass trimmed names.
    const ucstring error =
        runText(fmEnv, stringTrim(inFileName), selectRecord(stringTrim(inTableName), recID), &answer);
    // A failed statement is kept apart from a missing record: the host's error is passed on with
    // its own prefix, and "does not exist" is said only after the host has answered.
    if (!error.empty())
        return StrCatSeed() + u8text("Error checking if record exists: ") + error;
    if (!answerIsRecord(answer, recID))
        return sqlRecordDoesNotExist(recID);
    return ucstring();
}

ucstring sqlAddRecord(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                      const MoxVariableArray& inFields, bool skipTableCheck, bool skipFieldChecks,
                      const ucstringlist* prequeriedFieldTypes)
{
    const OperationScope scope(__LINE__, "sqlAddRecord");
    const ucstring fileName = stringTrim(inFileName);
    const ucstring tableName = stringTrim(inTableName);
    if (tableName.empty())
        return scope.result(__LINE__, u8text("You must specify the Name of the Table to Add the Record to."));
    if (!skipTableCheck && !sqlTableExists(fmEnv, fileName, tableName))
        return scope.result(__LINE__, sqlTableDoesNotExist(inTableName));
    ucstringlist types;
    // The types are needed even when the field checks are skipped, because sqlFieldValueLiteral
    // chooses the form of the value by them.
    ucstring error = typeList(fmEnv, fileName, tableName, prequeriedFieldTypes, &types);
    if (!error.empty())
        return scope.result(__LINE__, error);
    // Lets a variable named rowid pass the field check, so that a record can be added with a given
    // ID. The type rowid matches no number, date or time word, so a text or number value is
    // written as a plain quoted literal.
    types.push_back(u8text("rowid=rowid"));

    ucstring columns, values;
    for (const MoxVariable& field : inFields.variableArray()) {
        if (field.name().empty())
            continue;
        if (!skipFieldChecks && !sqlListHoldsName(types, field.name()))
            return scope.result(__LINE__, sqlFieldDoesNotExist(field.name(), inTableName));
        // Columns and values grow in step, so position n in one belongs to position n in the
        // other. Testing columns is enough: a quoted name always holds at least its two quotes, so
        // columns is empty just before the first field.
        if (!columns.empty()) {
            columns += u8text(", ");
            values += u8text(", ");
        }
        columns += sqlQuotedName(field.name());
        values += sqlFieldValueLiteral(field, types);
    }
    // For example INSERT INTO "Contacts" ("Name", "Age") VALUES ('Ann', cast('41' as numeric)).
    const ucstring statement = StrCatSeed() + u8text("INSERT INTO ") + sqlQuotedName(tableName) + u8text(" (") +
                               columns + u8text(") VALUES (") + values + unichar(')');
    // Behind a pending schema change the record waits its turn in the queue.
    const bool queueBehind = sqlQueueNeedsProcessing();
    ucstring answer;
    error = runText(fmEnv, fileName, statement, &answer, queueBehind);
    if (!error.empty())
        return scope.result(__LINE__, StrCatSeed() + u8text("Error Adding Record: ") + error);
    return ucstring();
}

ucstring sqlUpdateRecordByID(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                             std::uint32_t recID, const MoxVariableArray& inFields, bool skipTableCheck,
                             bool skipRecordCheck, bool skipFieldChecks, bool forceQueue)
{
    const OperationScope scope(__LINE__, "sqlUpdateRecordByID");
    const ucstring fileName = stringTrim(inFileName);
    const ucstring tableName = stringTrim(inTableName);
    if (tableName.empty())
        return scope.result(__LINE__, u8text(kNoTableToUpdate));
    // Messages quote the table name as the caller gave it, while the lookup and the statement use
    // the trimmed one.
    if (!skipTableCheck && !sqlTableExists(fmEnv, fileName, tableName))
        return scope.result(__LINE__, sqlTableDoesNotExist(inTableName));
    // An UPDATE without WHERE would give every record the values.
    if (recID == 0)
        return scope.result(__LINE__, sqlRecordDoesNotExist(0));
    ucstring answer;
    // sqlUpdateRecordByFind skips this check, as its find has just returned the ID.
    if (!skipRecordCheck) {
        const ucstring error = sqlCheckRecordExists(fmEnv, fileName, tableName, recID);
        if (!error.empty())
            return scope.result(__LINE__, error);
    }
    ucstringlist types;
    // No type list can be passed in, so the types are looked up on every call, with or without
    // field checks: the literals depend on them.
    ucstring error = sqlFieldTypes(fmEnv, fileName, tableName, &types, nullptr, true);
    if (!error.empty())
        return scope.result(__LINE__, error);
    ucstring setList;
    error = buildSetList(inFields, types, skipFieldChecks, tableName, &setList);
    if (!error.empty())
        return scope.result(__LINE__, error);
    // For example UPDATE "Contacts" SET "Name" = 'Ann' WHERE rowid=3. forceQueue puts the
    // statement into the queue instead of running it now.
    const ucstring statement = StrCatSeed() + u8text("UPDATE ") + sqlQuotedName(tableName) + u8text(" SET ") + setList +
                               u8text(" WHERE rowid=") + decimal(recID);
    error = runText(fmEnv, fileName, statement, &answer, forceQueue);
    if (!error.empty())
        return scope.result(__LINE__, StrCatSeed() + u8text("Error Updating Record: ") + error);
    return ucstring();
}

ucstring sqlUpdateRecordByFind(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                               const MoxVariableArray& findCriteria, const MoxVariableArray& inFields,
                               bool allowMultiple, bool skipTableCheck, bool skipFieldChecks, bool caseSensitive,
                               const ucstringlist* prequeriedFieldTypes)
{
    const OperationScope scope(__LINE__, "sqlUpdateRecordByFind");
    const ucstring fileName = stringTrim(inFileName);
    const ucstring tableName = stringTrim(inTableName);
    std::vector<std::uint32_t> ids;
    // The find comes before the field list is built, so when both are at fault the message is
    // about the find. No record has been changed at that point.
    ucstring error =
        findRecordsToChange(fmEnv, fileName, tableName, inTableName, findCriteria, skipTableCheck, skipFieldChecks,
                            caseSensitive, prequeriedFieldTypes, kNoTableToUpdate, "No Records Found to Update", &ids);
    if (!error.empty())
        return scope.result(__LINE__, error);
    // Table and record checks are passed as skipped, since the find has settled both as far as the
    // caller wanted; the field checks still follow the caller's flag.
    if (!allowMultiple)
        return scope.result(__LINE__, sqlUpdateRecordByID(fmEnv, fileName, tableName, firstFound(ids), inFields, true,
                                                          true, skipFieldChecks, false));
    ucstringlist types;
    error = typeList(fmEnv, fileName, tableName, prequeriedFieldTypes, &types);
    if (!error.empty())
        return scope.result(__LINE__, error);
    ucstring setList;
    error = buildSetList(inFields, types, skipFieldChecks, inTableName, &setList);
    if (!error.empty())
        return scope.result(__LINE__, error);
    // One statement gives all found records the same values. It names them by ID, so a record that
    // starts to match the criteria after the find is left alone.
    const ucstring statement = StrCatSeed() + u8text("UPDATE ") + sqlQuotedName(tableName) + u8text(" SET ") + setList +
                               u8text(" WHERE ") + rowidTerms(ids);
    ucstring answer;
    error = runText(fmEnv, fileName, statement, &answer);
    if (!error.empty())
        return scope.result(__LINE__, StrCatSeed() + u8text("Error Updating Record: ") + error);
    return ucstring();
}

ucstring sqlRemoveRecordByID(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                             std::uint32_t recID, bool skipTableCheck, bool skipRecordCheck, bool skipConfirm)
{
    const OperationScope scope(__LINE__, "sqlRemoveRecordByID");
    const ucstring fileName = stringTrim(inFileName);
    const ucstring tableName = stringTrim(inTableName);
    if (tableName.empty())
        return scope.result(__LINE__, u8text(kNoTableToRemove));
    if (!skipTableCheck && !sqlTableExists(fmEnv, fileName, tableName))
        return scope.result(__LINE__, sqlTableDoesNotExist(inTableName));
    // Built once here for the confirmation after the DELETE; sqlCheckRecordExists writes its own.
    const ucstring check = selectRecord(tableName, recID);
    ucstring answer;
    if (!skipRecordCheck) {
        const ucstring error = sqlCheckRecordExists(fmEnv, fileName, tableName, recID);
        if (!error.empty())
            return scope.result(__LINE__, error);
    }
    const ucstring statement =
        StrCatSeed() + u8text("DELETE FROM ") + sqlQuotedName(tableName) + u8text(" WHERE rowid=") + decimal(recID);
    ucstring error = runText(fmEnv, fileName, statement, &answer);
    if (!error.empty())
        return scope.result(__LINE__, StrCatSeed() + u8text("Error Removing Record: ") + error);
    // Without confirmation, success means just that the host reported no error for the DELETE.
    if (skipConfirm)
        return ucstring();
    // Asks for the same record again. An error from here on comes after a DELETE that reported
    // none, so the record may be gone although the operation answers with a message.
    error = runText(fmEnv, fileName, check, &answer);
    if (!error.empty())
        return scope.result(__LINE__, StrCatSeed() + u8text("Error Confirming Record Removal: ") + error);
    // No row is the good outcome here: an empty answer is not the ID, and the removal counts as
    // confirmed.
    if (answerIsRecord(answer, recID))
        return scope.result(__LINE__, StrCatSeed() + u8text("Error Confirming Record Removal: Record ID ") +
                                          decimal(recID) + u8text(" not Removed"));
    return ucstring();
}

ucstring sqlRemoveRecordByFind(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                               const MoxVariableArray& findCriteria, bool allowMultiple, bool skipTableCheck,
                               bool skipFieldChecks, bool skipConfirm, bool caseSensitive,
                               const ucstringlist* prequeriedFieldTypes)
{
    const OperationScope scope(__LINE__, "sqlRemoveRecordByFind");
    const ucstring fileName = stringTrim(inFileName);
    const ucstring tableName = stringTrim(inTableName);
    std::vector<std::uint32_t> ids;
    ucstring error =
        findRecordsToChange(fmEnv, fileName, tableName, inTableName, findCriteria, skipTableCheck, skipFieldChecks,
                            caseSensitive, prequeriedFieldTypes, kNoTableToRemove, "No Records Found to Remove", &ids);
    if (!error.empty())
        return scope.result(__LINE__, error);
    // The record check is skipped because the find has just returned the ID; skipConfirm goes
    // along, so the confirmation for one record is made there.
    if (!allowMultiple)
        return scope.result(__LINE__,
                            sqlRemoveRecordByID(fmEnv, fileName, tableName, firstFound(ids), true, true, skipConfirm));
    // The same terms serve the DELETE and the confirming SELECT, so both are about exactly the
    // same records.
    const ucstring terms = rowidTerms(ids);
    const ucstring statement =
        StrCatSeed() + u8text("DELETE FROM ") + sqlQuotedName(tableName) + u8text(" WHERE ") + terms;
    ucstring answer;
    error = runText(fmEnv, fileName, statement, &answer);
    if (!error.empty())
        return scope.result(__LINE__, StrCatSeed() + u8text("Error Removing Records: ") + error);
    if (skipConfirm)
        return ucstring();
    // Looks for the IDs, not for the criteria: a new record that matches the criteria by now must
    // not pass for one that was not removed.
    ucstringlist left;
    error = runList(fmEnv, fileName,
                    StrCatSeed() + u8text("SELECT rowid FROM ") + sqlQuotedName(tableName) + u8text(" WHERE ") + terms,
                    &left);
    if (!error.empty())
        return scope.result(__LINE__, StrCatSeed() + u8text("Error Confirming Record Removal: ") + error);
    // A set keeps the comparison quick when many records were to go, where searching the list once
    // per ID would grow with the square of their number.
    std::set<std::uint32_t> stillThere;
    for (const ucstring& item : left) {
        std::uint32_t id = 0;
        if (sqlRecordIDFromText(item, &id))
            stillThere.insert(id);
    }
    // Walks the IDs in the order found and names the first one still there: with 3, 7, 9 to remove
    // and 7 and 9 left, the message is about 7.
    for (std::uint32_t id : ids)
        if (stillThere.count(id) != 0)
            return scope.result(__LINE__, StrCatSeed() + u8text("Error Confirming Record Removal: Record ID ") +
                                              decimal(id) + u8text(" not Removed"));
    return ucstring();
}
