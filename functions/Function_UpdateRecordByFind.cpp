// UpdateRecordByFind( {TOName} ; FindCriteria ; FieldValues {; UpdateAllMatches {; SkipTONameCheck {;
// SkipFieldNameChecks {; CaseSensitive }}}} ): the fields named in FieldValues of the first record found (the lowest
// record ID), or of every record found.
#include "Function__Common.h"
#include "Function__Records.h"
#include "FunctionCallbacks.h"
#include "SQLFind.h"
#include "SQLRecords.h"
#include "text/StrCat.h"

namespace {

void updateRecordByFind(PluginFunctionCall& call)
{
    TableOccurrenceArgument table;
    if (!readTableOccurrence(call, 0, false, &table)) {
        call.setError(
            "You must specify the name of the table occurrence that contains the record to update ('TOName' parameter).");
        return;
    }
    MoxVariableArray criteria;
    if (!readChangeCriteria(call, 1, &criteria))
        return;
    // "<CR>" is the lines parser's, as for AddRecord: a return at the end of
    // a value stays.
    MoxVariableArray fields;
    bool present = false;
    const ucstring parseError = readFieldValueLines(call, 2, "FieldValues", &fields, &present);
    if (!present) {
        call.setError("You must specify the field values to update the record with ('FieldValues' parameter).");
        return;
    }
    if (!parseError.empty()) {
        call.setError(parseError);
        return;
    }
    const bool updateAll = booleanParameter(call, 3).value_or(false);
    const bool skipTableCheck = readSkipCheck(call, 4, table.skipCheckDefault);
    const bool skipFieldChecks = readSkipCheck(call, 5, false);
    const bool caseSensitive = booleanParameter(call, 6).value_or(false);
    const ucstring error = sqlUpdateRecordByFind(call.environment, table.fileName, table.toName, criteria, fields,
                                                 updateAll, skipTableCheck, skipFieldChecks, caseSensitive, nullptr);
    if (!error.empty()) {
        call.setError(error);
        return;
    }
    call.result.setStringValue(
        StrCatSeed() +
        ucstringFromUTF8CStr(updateAll ? "One or more records were updated in \"" : "A record was updated in \"") +
        table.toName + ucstringFromUTF8CStr("\"."));
}

}  // namespace

fmx::errcode UpdateRecordByFindFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                                const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("UpdateRecordByFind", __LINE__, environment, inParams, outResult, updateRecordByFind);
}
