// GetLayoutNames: the layouts of the calculation's own file, one per line.
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "SQLSchema.h"

namespace {

// Passes an empty list to envLayoutNames and stores it as the result only when the returned error
// text is empty; otherwise that text becomes the call's error and the list is dropped.
void getLayoutNames(PluginFunctionCall& call)
{
    ucstringlist names;
    const ucstring error = envLayoutNames(call.environment, &names);
    if (!error.empty()) {
        call.setError(error);
        return;
    }
    call.result.setListValue(names);
}

}  // namespace

fmx::errcode GetLayoutNamesFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                            const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("GetLayoutNames", __LINE__, environment, inParams, outResult, getLayoutNames);
}
