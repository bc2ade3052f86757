// RemoveRecordByFind( {TOName} ; FindCriteria {; RemoveAllMatches {; SkipTONameCheck {; SkipFieldNameChecks {;
// SkipConfirmRemoval {; CaseSensitive }}}}} ): deletes the first record found (the lowest record ID), or every one.
#include "Function__Common.h"
#include "Function__Records.h"
#include "FunctionCallbacks.h"
#include "SQLFind.h"
#include "SQLRecords.h"
#include "text/StrCat.h"

namespace {

// Deletes records matched by criteria, in one pass from arguments to message. The table occurrence
// and criteria are read first, and either one failing ends the call before sqlRemoveRecordByFind
// can run. That call does the finding and deleting, and its error text decides between an error
// and a success message.
void removeRecordByFind(PluginFunctionCall& call)
{
    TableOccurrenceArgument table;
    if (!readTableOccurrence(call, 0, false, &table)) {
        call.setError(
            "You must specify the name of the table occurrence to remove the record from ('TOName' parameter).");
        return;
    }
    MoxVariableArray criteria;
    // No error text is added here when the criteria are refused.
    if (!readChangeCriteria(call, 1, &criteria))
        return;
    // Left out, this is false, so a call that doesn't ask for every match removes one record.
    const bool removeAll = booleanParameter(call, 2).value_or(false);
    const bool skipTableCheck = readSkipCheck(call, 3, table.skipCheckDefault);
    const bool skipFieldChecks = readSkipCheck(call, 4, false);
    const bool skipConfirm = readSkipCheck(call, 5, false);
    const bool caseSensitive = booleanParameter(call, 6).value_or(false);
    const ucstring error = sqlRemoveRecordByFind(call.environment, table.fileName, table.toName, criteria, removeAll,
                                                 skipTableCheck, skipFieldChecks, skipConfirm, caseSensitive, nullptr);
    if (!error.empty()) {
        call.setError(error);
        return;
    }
    // The wording follows the flag, not a count: with RemoveAllMatches on, a single deleted record
    // still gives "One or more records".
    call.result.setStringValue(
        StrCatSeed() +
        ucstringFromUTF8CStr(removeAll ? "One or more records were removed from \"" : "A record was removed from \"") +
        table.toName + ucstringFromUTF8CStr("\"."));
}

}  // namespace

fmx::errcode RemoveRecordByFindFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                                const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("RemoveRecordByFind", __LINE__, environment, inParams, outResult, removeRecordByFind);
}
