// GetFieldIDs{( TOName {; FieldName {; SkipTONameCheck {; SkipFieldNameCheck }}} )}:
// every field of a table occurrence as "FieldName=FieldID" lines, or the ID
// of the one field named.
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "SQLSchema.h"

namespace {

// Answers field IDs for a table occurrence: a list for the whole occurrence, or one integer when a
// field is named. Both branches leave their outcome in the same error text, so a result is set
// only when it is empty and the error is reported once, at the end.
void getFieldIDs(PluginFunctionCall& call)
{
    FieldLookupArguments args;
    // No message is set here on failure, so it has to come from readFieldLookupArguments.
    if (!readFieldLookupArguments(call, &args))
        return;
    const TableOccurrenceArgument& table = args.table;
    ucstring error;
    if (args.fieldName.empty()) {
        ucstringlist ids;
        error = sqlFieldIDs(call.environment, table.fileName, table.toName, &ids, args.skipTONameCheck);
        if (error.empty())
            call.result.setListValue(ids);
    } else {
        std::uint32_t id = 0;
        error = sqlFieldID(call.environment, table.fileName, table.toName, args.fieldName, &id, args.skipTONameCheck,
                           args.skipFieldNameCheck);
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
