// AddRecord( {TOName} ; FieldValues {; SkipTONameCheck {; SkipFieldNameChecks }} ):
// one new record with the fields named in FieldValues.
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "SQLFind.h"
#include "SQLRecords.h"
#include "text/StrCat.h"

namespace {

const char kFieldValuesText[] = "You must specify the field values for the new record ('FieldValues' parameter).";

void addRecord(PluginFunctionCall& call)
{
    TableOccurrenceArgument table;
    if (!readTableOccurrence(call, 0, false, &table)) {
        call.setError(
            "You must specify the name of the table occurrence to receive the new record ('TOName' parameter).");
        return;
    }
    MoxVariableArray fields;
    bool present = false;
    const ucstring parseError = readFieldValueLines(call, 1, "FieldValues", &fields, &present);
    if (!present) {
        call.setError(kFieldValuesText);
        return;
    }
    if (!parseError.empty()) {
        call.setError(parseError);
        return;
    }
    // Lines without a field name set nothing: the record would be added
    // empty while the answer says it was added as asked.
    if (!sqlCriteriaHaveTerm(fields)) {
        call.setError(kFieldValuesText);
        return;
    }
    const bool skipTableCheck = readSkipCheck(call, 2, table.skipCheckDefault);
    const bool skipFieldChecks = readSkipCheck(call, 3, false);
    const ucstring error =
        sqlAddRecord(call.environment, table.fileName, table.toName, fields, skipTableCheck, skipFieldChecks, nullptr);
    if (!error.empty()) {
        call.setError(error);
        return;
    }
    call.result.setStringValue(StrCatSeed() + ucstringFromUTF8CStr("A record was added to \"") + table.toName +
                               ucstringFromUTF8CStr("\"."));
}

}  // namespace

fmx::errcode AddRecordFunctionCallback(short functionID, const fmx::ExprEnv& environment, const fmx::DataVect& inParams,
                                       fmx::Data& outResult)
{
    return functionCallbackFrame("AddRecord", __LINE__, environment, inParams, outResult, addRecord);
}
