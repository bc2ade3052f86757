// GetFieldIDs{( TOName {; FieldName {; SkipTONameCheck {; SkipFieldNameCheck }}} )}:
// every field of a table occurrence as "FieldName=FieldID" lines, or the ID
// of the one field named.
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "SQLSchema.h"

namespace {

void getFieldIDs(PluginFunctionCall& call)
{
    TableOccurrenceArgument table;
    if (!readTableOccurrence(call, 0, false, &table)) {
        call.setError("You must specify the name of the table occurrence to search ('TOName' parameter).");
        return;
    }
    const ucstring fieldName = textParameter(call, 1).value_or(ucstring());
    const bool skipTONameCheck = readSkipCheck(call, 2, table.skipCheckDefault);
    const bool skipFieldNameCheck = readSkipCheck(call, 3, false);
    ucstring error;
    if (fieldName.empty()) {
        ucstringlist ids;
        error = sqlFieldIDs(call.environment, table.fileName, table.toName, &ids, skipTONameCheck);
        if (error.empty())
            call.result.setListValue(ids);
    } else {
        std::uint32_t id = 0;
        error = sqlFieldID(call.environment, table.fileName, table.toName, fieldName, &id, skipTONameCheck,
                           skipFieldNameCheck);
        if (error.empty())
            call.result.setIntegerValue(id);
    }
    if (!error.empty())
        call.setError(error);
}

}  // namespace

fmx::errcode GetFieldIDsFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                         const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("GetFieldIDs", __LINE__, environment, inParams, outResult, getFieldIDs);
}
