// GetFieldNames{( TOName {; SkipTONameCheck } )}: the fields of a table
// occurrence, one name per line.
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "SQLSchema.h"

namespace {

// Answers the field names of one table occurrence as a list, or error text when the occurrence
// cannot be read or the lookup fails.
void getFieldNames(PluginFunctionCall& call)
{
    TableOccurrenceArgument table;
    if (!readTableOccurrence(call, 0, false, &table)) {
        call.setError("You must specify the name of the table occurrence to search ('TOName' parameter).");
        return;
    }
    // The fallback comes from the table argument, so readTableOccurrence has to run first. An
    // error from the lookup leaves the call before the list is used, so a partly filled list is
    // not answered.
    const bool skipTONameCheck = readSkipCheck(call, 1, table.skipCheckDefault);
    ucstringlist names;
    const ucstring error = sqlFieldNames(call.environment, table.fileName, table.toName, &names, skipTONameCheck);
    if (!error.empty()) {
        call.setError(error);
        return;
    }
    call.result.setListValue(names);
}

}  // namespace

fmx::errcode GetFieldNamesFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                           const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("GetFieldNames", __LINE__, environment, inParams, outResult, getFieldNames);
}
