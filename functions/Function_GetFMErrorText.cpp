// GetFMErrorText( ErrorNumber ): the English text of a host error number.
#include <limits>

#include "FMErrorText.h"
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "text/StringUtils.h"

namespace {

void getFMErrorText(PluginFunctionCall& call)
{
    const std::int64_t number = integerParameter(call, 0).value_or(0);
    if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max()) {
        // No host error lies outside 32 bits; its low bits must not pass for one.
        call.result.setStringValue(ucstringFromUTF8CStr("Unknown Error (") +
                                   ucstringFromUTF8String(stringFromInteger(number)) + ucstringFromUTF8CStr(")"));
        return;
    }
    call.result.setStringValue(ucstringFromFMError(static_cast<std::int32_t>(number)));
}

}  // namespace

fmx::errcode GetFMErrorTextFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                            const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("GetFMErrorText", __LINE__, environment, inParams, outResult, getFMErrorText);
}
