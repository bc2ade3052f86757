// UpdateRecordByID( {TOName} ; FMRecID ; FieldValues {; SkipTONameCheck {; SkipFMRecIDCheck {; SkipFieldNameChecks }}}
// ): the fields named in FieldValues of the record with that record ID.
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "SQLRecords.h"
#include "text/StrCat.h"
#include "text/StringUtils.h"

namespace {

void updateRecordByID(PluginFunctionCall& call)
{
    TableOccurrenceArgument table;
    if (!readTableOccurrence(call, 0, false, &table)) {
        call.setError(
            "You must specify the name of the table occurrence that contains the record to update ('TOName' parameter).");
        return;
    }
    // Read whole: an ID beyond 32 bits names no record, never the one its
    // low bits happen to name; nor does a text that is not a number.
    std::int64_t recID = 0;
    if (!readRequiredRecordID(call, 1, &recID)) {
        call.setError(
            "You must specify the FileMaker Internal Record ID of the record to update ('FMRecID' parameter).");
        return;
    }
    MoxVariableArray fields;
    bool present = false;
    const ucstring parseError = readFieldValueLines(call, 2, "FieldValues", &fields, &present);
    if (!present) {
        call.setError("You must specify the field values to update the record with ('FieldValues' paramter).");
        return;
    }
    if (!parseError.empty()) {
        call.setError(parseError);
        return;
    }
    const bool skipTableCheck = readSkipCheck(call, 3, table.skipCheckDefault);
    const bool skipRecordCheck = readSkipCheck(call, 4, false);
    const bool skipFieldChecks = readSkipCheck(call, 5, false);
    const ucstring error =
        sqlUpdateRecordByID(call.environment, table.fileName, table.toName, static_cast<std::uint32_t>(recID), fields,
                            skipTableCheck, skipRecordCheck, skipFieldChecks, false);
    if (!error.empty()) {
        call.setError(error);
        return;
    }
    call.result.setStringValue(StrCatSeed() + ucstringFromUTF8CStr("The record with the FM Record ID ") +
                               ucstringFromString(stringFromInteger(recID)) +
                               ucstringFromUTF8CStr(" was updated in \"") + table.toName + ucstringFromUTF8CStr("\"."));
}

}  // namespace

fmx::errcode UpdateRecordByIDFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                              const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("UpdateRecordByID", __LINE__, environment, inParams, outResult, updateRecordByID);
}
