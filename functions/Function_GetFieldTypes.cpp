// GetFieldTypes{( TOName {; FieldName {; SkipTONameCheck {; SkipFieldNameCheck }}} )}:
// every field of a table occurrence as "FieldName=FieldType" lines, or the
// type of the one field named, in the words a user sees ("Global Text",
// "Calculation (Number)", "Summary" ...).
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "SQLSchema.h"

namespace {

void getFieldTypes(PluginFunctionCall& call)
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
        ucstringlist types;
        error = sqlFieldTypes(call.environment, table.fileName, table.toName, &types, nullptr, skipTONameCheck);
        if (error.empty())
            call.result.setListValue(types);
    } else {
        ucstring type;
        error = sqlFieldType(call.environment, table.fileName, table.toName, fieldName, &type, skipTONameCheck,
                             skipFieldNameCheck);
        if (error.empty())
            call.result.setStringValue(type);
    }
    if (!error.empty())
        call.setError(error);
}

}  // namespace

fmx::errcode GetFieldTypesFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                           const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("GetFieldTypes", __LINE__, environment, inParams, outResult, getFieldTypes);
}
