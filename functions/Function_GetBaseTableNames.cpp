// GetBaseTableNames{( TOName {; SkipTONameCheck } )}: the base table behind
// one table occurrence, or "TOName=BaseTableName" lines for every occurrence
// of a file ("FileName." or nothing). Host 11 or later.
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "HostConstants.h"
#include "SQLSchema.h"

namespace {

void getBaseTableNames(PluginFunctionCall& call)
{
    if (!envIsFM_11_0_Plus()) {
        call.setError("This function is not available for this version of FileMaker Pro.");
        return;
    }
    // No layout default: an empty name asks for the whole list.
    ucstring toName = textParameter(call, 0).value_or(ucstring());
    ucstring fileName;
    parseTOName(&toName, &fileName);
    const bool skipTONameCheck = readSkipCheck(call, 1, false);
    ucstring error;
    if (toName.empty()) {
        ucstringlist names;
        error = sqlBaseTableNames(call.environment, fileName, &names);
        if (error.empty())
            call.result.setListValue(names);
    } else {
        ucstring name;
        error = sqlBaseTableName(call.environment, fileName, toName, &name, skipTONameCheck);
        if (error.empty())
            call.result.setStringValue(name);
    }
    if (!error.empty())
        call.setError(error);
}

}  // namespace

fmx::errcode GetBaseTableNamesFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                               const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("GetBaseTableNames", __LINE__, environment, inParams, outResult, getBaseTableNames);
}
