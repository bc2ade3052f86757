// TOExists( TOName ): 1 when the table occurrence exists, else 0.
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "SQLSchema.h"

namespace {

void toExists(PluginFunctionCall& call)
{
    ucstring toName = textParameter(call, 0).value_or(ucstring());
    ucstring fileName;
    // The split comes before the emptiness test because a text such as "Sales." has a file but no
    // table name left. "Sales.Contacts" gives Sales and Contacts; plain "Contacts" leaves fileName
    // empty, which stands for the calculation's own file.
    parseTOName(&toName, &fileName);
    if (toName.empty()) {
        call.setError("You must specify the name of the table occurrence to search for('TOName' parameter).");
        return;
    }
    call.result.setIntegerValue(sqlTableExists(call.environment, fileName, toName) ? 1 : 0);
}

}  // namespace

fmx::errcode TOExistsFunctionCallback(short functionID, const fmx::ExprEnv& environment, const fmx::DataVect& inParams,
                                      fmx::Data& outResult)
{
    return functionCallbackFrame("TOExists", __LINE__, environment, inParams, outResult, toExists);
}
