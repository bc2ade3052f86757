// GetAsSQLDate( FMPDate ): a host date, time or timestamp as SQL text.
#include "Function__Common.h"
#include "FunctionCallbacks.h"

fmx::errcode GetAsSQLDateFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                          const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("GetAsSQLDate", __LINE__, environment, inParams, outResult,
                                 [](PluginFunctionCall& call) { answerSQLDateTime(call, SQLDateTimeFormatDate); });
}
