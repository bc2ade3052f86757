// GetTONames( {FileName} ): the table occurrences of a file, one per line.
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "SQLSchema.h"

namespace {

void getTONames(PluginFunctionCall& call)
{
    // Neither trimmed nor parsed here: the whole text names the file.
    const ucstring fileName = textParameter(call, 0).value_or(ucstring());
    ucstringlist names;
    const ucstring error = sqlTableNames(call.environment, fileName, &names);
    if (!error.empty()) {
        call.setError(error);
        return;
    }
    call.result.setListValue(names);
}

}  // namespace

fmx::errcode GetTONamesFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                        const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("GetTONames", __LINE__, environment, inParams, outResult, getTONames);
}
