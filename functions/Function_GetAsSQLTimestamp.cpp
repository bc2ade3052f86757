// GetAsSQLTimestamp( FMPTimestamp ): a host date, time or timestamp as SQL text.
#include "Function__Common.h"
#include "FunctionCallbacks.h"

fmx::errcode GetAsSQLTimestampFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                               const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("GetAsSQLTimestamp", __LINE__, environment, inParams, outResult,
                                 [](PluginFunctionCall& call) { answerSQLDateTime(call, SQLDateTimeFormatTimestamp); });
}
