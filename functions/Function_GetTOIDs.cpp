// GetTOIDs{( TOName {; SkipTONameCheck } )}: the ID of one table occurrence,
// or "TOName=TOID" lines for every occurrence of a file ("FileName." or
// nothing).
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "SQLSchema.h"

namespace {

void getTOIDs(PluginFunctionCall& call)
{
    // No layout default: an empty name asks for the whole list.
    ucstring toName = textParameter(call, 0).value_or(ucstring());
    ucstring fileName;
    parseTOName(&toName, &fileName);
    const bool skipTONameCheck = readSkipCheck(call, 1, false);
    ucstring error;
    if (toName.empty()) {
        ucstringlist ids;
        error = sqlTableIDs(call.environment, fileName, &ids);
        if (error.empty())
            call.result.setListValue(ids);
    } else {
        std::uint32_t id = 0;
        error = sqlTableID(call.environment, fileName, toName, &id, skipTONameCheck);
        if (error.empty())
            call.result.setIntegerValue(id);
    }
    if (!error.empty())
        call.setError(error);
}

}  // namespace

fmx::errcode GetTOIDsFunctionCallback(short functionID, const fmx::ExprEnv& environment, const fmx::DataVect& inParams,
                                      fmx::Data& outResult)
{
    return functionCallbackFrame("GetTOIDs", __LINE__, environment, inParams, outResult, getTOIDs);
}
