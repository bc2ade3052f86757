// LayoutExists( LayoutName ): 1 when the calculation's own file has the
// layout, else 0 (also when the layouts cannot be read).
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "SQLSchema.h"

namespace {

void layoutExists(PluginFunctionCall& call)
{
    const ucstring layoutName = textParameter(call, 0).value_or(ucstring());
    if (layoutName.empty()) {
        call.setError("You must specify the name of the layout to search for ('LayoutName' parameter).");
        return;
    }
    call.result.setIntegerValue(envLayoutExists(call.environment, layoutName) ? 1 : 0);
}

}  // namespace

fmx::errcode LayoutExistsFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                          const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("LayoutExists", __LINE__, environment, inParams, outResult, layoutExists);
}
