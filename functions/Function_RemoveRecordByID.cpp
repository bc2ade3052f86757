// RemoveRecordByID( {TOName} ; FMRecID {; SkipTONameCheck {; SkipFMRecIDCheck {; SkipConfirmRemoval }}} ):
// deletes the record with that record ID.
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "SQLRecords.h"
#include "text/StrCat.h"
#include "text/StringUtils.h"

namespace {

void removeRecordByID(PluginFunctionCall& call)
{
    TableOccurrenceArgument table;
    if (!readTableOccurrence(call, 0, false, &table)) {
        call.setError(
            "You must specify the name of the table occurrence to remove the record from ('TOName' parameter).");
        return;
    }
    // Read whole: an ID beyond 32 bits names no record, never the one its
    // low bits happen to name; nor does a text that is not a number.
    std::int64_t recID = 0;
    if (!readRequiredRecordID(call, 1, &recID)) {
        call.setError(
            "You must specify the FileMaker Internal Record ID of the record to remove ('FMRecID' parameter).");
        return;
    }
    const bool skipTableCheck = readSkipCheck(call, 2, table.skipCheckDefault);
    const bool skipRecordCheck = readSkipCheck(call, 3, false);
    const bool skipConfirm = readSkipCheck(call, 4, false);
    const ucstring error =
        sqlRemoveRecordByID(call.environment, table.fileName, table.toName, static_cast<std::uint32_t>(recID),
                            skipTableCheck, skipRecordCheck, skipConfirm);
    if (!error.empty()) {
        call.setError(error);
        return;
    }
    call.result.setStringValue(StrCatSeed() + ucstringFromUTF8CStr("The record with the FM Record ID ") +
                               ucstringFromString(stringFromInteger(recID)) +
                               ucstringFromUTF8CStr(" was removed from \"") + table.toName +
                               ucstringFromUTF8CStr("\"."));
}

}  // namespace

fmx::errcode RemoveRecordByIDFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                              const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("RemoveRecordByID", __LINE__, environment, inParams, outResult, removeRecordByID);
}
