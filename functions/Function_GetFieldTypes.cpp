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
    FieldLookupArguments args;
    if (!readFieldLookupArguments(call, &args))
        return;
    const TableOccurrenceArgument& table = args.table;
    ucstring error;
    if (args.fieldName.empty()) {
        ucstringlist types;
        error = sqlFieldTypes(call.environment, table.fileName, table.toName, &types, nullptr, args.skipTONameCheck);
        if (error.empty())
            call.result.setListValue(types);
    } else {
        ucstring type;
        error = sqlFieldType(call.environment, table.fileName, table.toName, args.fieldName, &type,
                             args.skipTONameCheck, args.skipFieldNameCheck);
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
