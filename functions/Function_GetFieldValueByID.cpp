// GetFieldValueByID( {TOName} ; FieldName {; FMRecID {; SkipTONameCheck {; SkipFieldNameCheck {; SkipFMRecIDCheck }}}}
// ): the field of one record, the current layout's table occurrence and record by default; a container field (host 11
// on) as the container itself.
#include "Function__Common.h"
#include "Function__Records.h"
#include "FunctionCallbacks.h"
#include "HostConstants.h"
#include "Plugin_SQL.h"
#include "SQLFind.h"
#include "SQLNames.h"
#include "SQLRecords.h"
#include "SQLSchema.h"
#include "text/StrCat.h"
#include "text/StringUtils.h"

namespace {

// Fetches one field of one record by turning the record ID into a find on rowid and handing it to
// answerFieldValue, which GetFieldValueByFind uses too. Before that, up to three checks run in the
// order table, field, record, each with its own skip flag and its own message. The record check,
// checkRecord, costs a statement of its own. The record ID is read after the table occurrence
// because readRecordID takes the table as input.
ucstring decimal(std::int64_t value)
{
    return ucstringFromString(stringFromInteger(value));
}

// Error text, empty when the record is there.
ucstring checkRecord(const PluginFunctionCall& call, const TableOccurrenceArgument& table, std::int32_t recID)
{
    // The name is quoted, while the ID can go in as it is because it is made from an integer. For
    // record 12 the statement ends in "where rowid=12".
    const ucstring statement = StrCatSeed() + ucstringFromUTF8CStr("select rowid from ") + sqlQuotedName(table.toName) +
                               ucstringFromUTF8CStr(" where rowid=") + decimal(recID);
    fmx::DataVectAutoPtr noParameters;
    ucstring answer;
    const ucstring error = sqlExecuteSQL(call.environment, table.fileName, statement, *noParameters, &answer,
                                         unichar(','), unichar('\r'), false, false);
    if (!error.empty())
        return StrCatSeed() + ucstringFromUTF8CStr("Error checking FileMaker Record ID: ") + error;
    std::uint32_t found = 0;
    // The answer must both parse as an ID and be the one asked for: for record 12, text that does
    // not parse or that gives 13 is reported as a missing record.
    if (!sqlRecordIDFromText(answer, &found) || found != static_cast<std::uint32_t>(recID))
        return StrCatSeed() + ucstringFromUTF8CStr("A record with the ID ") + decimal(recID) +
               ucstringFromUTF8CStr(" does not exist.");
    return ucstring();
}

void getFieldValueByID(PluginFunctionCall& call)
{
    TableOccurrenceArgument table;
    if (!readTableOccurrence(call, 0, true, &table)) {
        call.setError(
            "You must specify the name of the table occurrence that contains the field to get ('TOName' parameter).");
        return;
    }
    // Trimmed as the type lookup trims it, so that both name one field.
    const ucstring fieldName = stringTrim(textParameter(call, 1).value_or(ucstring()));
    if (fieldName.empty()) {
        call.setError("You must specify the name of the field to get ('FieldName' parameter).");
        return;
    }
    RecordIDArgument record;
    if (!readRecordID(call, 2, table, &record)) {
        call.setError(
            "You must specify the FileMaker Internal Record ID of the record that contains the field to get ('FMRecID' parameter).");
        return;
    }
    const bool skipTableCheck = readSkipCheck(call, 3, table.skipCheckDefault);
    const bool skipFieldCheck = readSkipCheck(call, 4, false);
    // The default comes from the record argument here, as the table check's default comes from the
    // table argument; the field check's default is plain false.
    const bool skipRecordCheck = readSkipCheck(call, 5, record.skipCheckDefault);
    // Tested before the field, so that a missing table is named as such and not reported as a
    // missing field.
    if (!skipTableCheck && !sqlTableExists(call.environment, table.fileName, table.toName)) {
        call.setError(StrCatSeed() + ucstringFromUTF8CStr("A table named \"") + table.toName +
                      ucstringFromUTF8CStr("\" does not exist."));
        return;
    }
    if (!skipFieldCheck && !sqlFieldExists(call.environment, table.fileName, table.toName, fieldName, skipTableCheck)) {
        call.setError(StrCatSeed() + ucstringFromUTF8CStr("A field named \"") + fieldName +
                      ucstringFromUTF8CStr("\" does not exist in the table named \"") + table.toName +
                      ucstringFromUTF8CStr("\"."));
        return;
    }
    if (!skipRecordCheck) {
        const ucstring error = checkRecord(call, table, record.recordID);
        if (!error.empty()) {
            call.setError(error);
            return;
        }
    }
    MoxVariableArray criteria;
    // The criteria hold this one term, so the find is limited to the record asked for.
    criteria.addIntegerVariable(ucstringFromUTF8CStr("rowid"), record.recordID);
    // The two skip flags go on as the caller gave them, even when the checks above have passed.
    // The last false stands where GetFieldValueByFind passes caseSensitive.
    answerFieldValue(call, table.fileName, table.toName, fieldName, criteria, skipTableCheck, skipFieldCheck, false);
}

}  // namespace

fmx::errcode GetFieldValueByIDFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                               const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("GetFieldValueByID", __LINE__, environment, inParams, outResult, getFieldValueByID);
}
