// FieldExists( {TOName} ; FieldName {; SkipTONameCheck } ): 1 when the table
// occurrence has the field, else 0 (also when the lookup fails).
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "SQLSchema.h"

namespace {

// Answers whether a table occurrence has a named field, as the integer 1 or 0. Error text is set
// here only when readTableOccurrence fails or the field name is empty; a field that is not found
// is a normal answer.
void fieldExists(PluginFunctionCall& call)
{
    TableOccurrenceArgument table;
    if (!readTableOccurrence(call, 0, false, &table)) {
        call.setError("You must specify the name of the table occurrence to search ('TOName' parameter).");
        return;
    }
    // A missing argument becomes empty text through value_or, so it ends in the same error as an
    // empty one.
    const ucstring fieldName = textParameter(call, 1).value_or(ucstring());
    if (fieldName.empty()) {
        call.setError("You must specify the name of the field to search for ('FieldName' parameter).");
        return;
    }
    const bool skipTONameCheck = readSkipCheck(call, 2, table.skipCheckDefault);
    const bool found = sqlFieldExists(call.environment, table.fileName, table.toName, fieldName, skipTONameCheck);
    call.result.setIntegerValue(found ? 1 : 0);
}

}  // namespace

fmx::errcode FieldExistsFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                         const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("FieldExists", __LINE__, environment, inParams, outResult, fieldExists);
}
