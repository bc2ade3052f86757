// RemoveTable( TOName ): drops the base table behind a table occurrence, and
// with it every occurrence of that table. From host 8.5 on the change waits
// for the next idle message and success is answered at once.
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "SQLSchema.h"
#include "text/StrCat.h"

namespace {

void removeTable(PluginFunctionCall& call)
{
    // No layout default: a table is never dropped for being on screen.
    ucstring toName = textParameter(call, 0).value_or(ucstring());
    ucstring fileName;
    parseTOName(&toName, &fileName);
    if (toName.empty()) {
        call.setError("You must specify the table occurrence name of the table to remove ('TOName' parameter).");
        return;
    }
    if (!acceptSchemaName(call, toName, false, false, "The table occurrence name", "TOName"))
        return;
    const ucstring error = sqlRemoveTable(call.environment, fileName, toName, false);
    if (!error.empty()) {
        call.setError(error);
        return;
    }
    call.result.setStringValue(StrCatSeed() + ucstringFromUTF8CStr("The table with the table occurrence named \"") +
                               toName + ucstringFromUTF8CStr("\" was removed."));
}

}  // namespace

fmx::errcode RemoveTableFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                         const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("RemoveTable", __LINE__, environment, inParams, outResult, removeTable);
}
