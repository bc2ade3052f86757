// GetRecordDataRowCount: how many rows the session keeps.
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "HostConstants.h"
#include "RowVectWrapper.h"

namespace {

// Reports the size of the row set held in the session's shared plugin variables, after a host
// version check that comes before those rows are touched. With nothing kept the answer is 0, where
// getRecordData reports an error.
void getRecordDataRowCount(PluginFunctionCall& call)
{
    if (!envIsFM_11_0_Plus()) {
        call.setError("This function is not available for this version of FileMaker Pro.");
        return;
    }
    std::int64_t count = 0;
    {
        // The inner block ends the lock before the result is written; the pointer must not be used
        // past it.
        auto lock = call.pluginVars->lockRecordData();
        if (const RowVectWrapper* kept = call.pluginVars->recordData.get())
            count = kept->rowVect->Size();
    }
    call.result.setIntegerValue(count);
}

}  // namespace

fmx::errcode GetRecordDataRowCountFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                                   const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("GetRecordDataRowCount", __LINE__, environment, inParams, outResult,
                                 getRecordDataRowCount);
}
