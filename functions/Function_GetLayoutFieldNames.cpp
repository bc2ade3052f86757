// GetLayoutFieldNames{( LayoutName {; SkipLayoutNameCheck } )}: the fields
// placed on a layout (the current one when none is named), related fields
// with their "TOName::" in front.
#include "EnvEvaluate.h"
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "SQLSchema.h"

namespace {

void getLayoutFieldNames(PluginFunctionCall& call)
{
    ucstring layoutName = textParameter(call, 0).value_or(ucstring());
    bool skipCheckDefault = false;
    if (layoutName.empty()) {
        // The evaluation's own error never reaches the result: an empty name
        // ends in the LayoutName text.
        if (!envEvaluate(call.environment, ucstringFromUTF8CStr("Get(LayoutName)"), &layoutName, false).empty())
            layoutName.clear();
        if (layoutName.empty()) {
            call.setError("You must specify the name of the layout to search ('LayoutName' parameter).");
            return;
        }
        // The current layout exists: nothing to check.
        skipCheckDefault = true;
    }
    const bool skipLayoutNameCheck = readSkipCheck(call, 1, skipCheckDefault);
    ucstringlist names;
    const ucstring error = envLayoutFieldNames(call.environment, layoutName, &names, skipLayoutNameCheck);
    if (!error.empty()) {
        call.setError(error);
        return;
    }
    call.result.setListValue(names);
}

}  // namespace

fmx::errcode GetLayoutFieldNamesFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                                 const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("GetLayoutFieldNames", __LINE__, environment, inParams, outResult,
                                 getLayoutFieldNames);
}
