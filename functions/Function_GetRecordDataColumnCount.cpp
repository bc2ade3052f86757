// GetRecordDataColumnCount: how many values the first kept row holds.
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "HostConstants.h"
#include "RowVectWrapper.h"

namespace {

void getRecordDataColumnCount(PluginFunctionCall& call)
{
    if (!envIsFM_11_0_Plus()) {
        call.setError("This function is not available for this version of FileMaker Pro.");
        return;
    }
    std::int64_t count = 0;
    {
        auto lock = call.pluginVars->lockRecordData();
        if (const RowVectWrapper* kept = call.pluginVars->recordData.get()) {
            const fmx::RowVect& rows = *kept->rowVect;
            // Only the first row is asked: the rows of one answer are alike.
            if (rows.Size() != 0)
                count = rows.At(0).Size();
        }
    }
    call.result.setIntegerValue(count);
}

}  // namespace

fmx::errcode GetRecordDataColumnCountFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                                      const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("GetRecordDataColumnCount", __LINE__, environment, inParams, outResult,
                                 getRecordDataColumnCount);
}
