// GetLayoutIDs{( LayoutName {; SkipLayoutNameCheck } )}: every layout of the
// calculation's own file as "LayoutName=LayoutID" lines, or the ID of the one
// named. A layout name is used whole: it never names a file.
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "SQLSchema.h"

namespace {

void getLayoutIDs(PluginFunctionCall& call)
{
    const ucstring layoutName = textParameter(call, 0).value_or(ucstring());
    const bool skipLayoutNameCheck = readSkipCheck(call, 1, false);
    ucstring error;
    if (layoutName.empty()) {
        ucstringlist ids;
        error = envLayoutIDs(call.environment, &ids);
        if (error.empty())
            call.result.setListValue(ids);
    } else {
        std::uint32_t id = 0;
        error = envLayoutID(call.environment, layoutName, &id, skipLayoutNameCheck);
        if (error.empty())
            call.result.setIntegerValue(id);
    }
    if (!error.empty())
        call.setError(error);
}

}  // namespace

fmx::errcode GetLayoutIDsFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                          const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("GetLayoutIDs", __LINE__, environment, inParams, outResult, getLayoutIDs);
}
