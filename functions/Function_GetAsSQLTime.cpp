// GetAsSQLTime( FMPTime ): a host date, time or timestamp as SQL text.
#include "Function__Common.h"
#include "FunctionCallbacks.h"

fmx::errcode GetAsSQLTimeFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                          const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("GetAsSQLTime", __LINE__, environment, inParams, outResult,
                                 [](PluginFunctionCall& call) { answerSQLDateTime(call, SQLDateTimeFormatTime); });
}
