// RemoveField( {TOName} ; FieldName {; SkipTONameCheck {; SkipFieldNameCheck }} ):
// drops one field from the table behind a table occurrence. From host 8.5 on
// the change waits for the next idle message and success is answered at once.
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "SQLSchema.h"
#include "text/StrCat.h"
#include "text/StringUtils.h"

namespace {

void removeField(PluginFunctionCall& call)
{
    TableOccurrenceArgument table;
    if (!readTableOccurrence(call, 0, false, &table)) {
        call.setError(
            "You must specify the name of the table occurrence to remove the field from ('TOName' parameter).");
        return;
    }
    if (!acceptSchemaName(call, table.toName, false, false, "The table occurrence name", "TOName"))
        return;
    const ucstring fieldName = textParameter(call, 1).value_or(ucstring());
    if (fieldName.empty()) {
        call.setError("You must specify the name of the field to remove ('FieldName' parameter).");
        return;
    }
    if (!acceptSchemaName(call, fieldName, false, false, "The field name", "FieldName"))
        return;
    // The host would take the DROP without a word and remove nothing.
    if (stringUpperCase(stringTrim(fieldName)) == ucstringFromUTF8CStr("ROWID")) {
        call.setError("ROWID is the record ID, not a field, and cannot be removed ('FieldName' parameter).");
        return;
    }
    const bool skipTONameCheck = readSkipCheck(call, 2, table.skipCheckDefault);
    const bool skipFieldNameCheck = readSkipCheck(call, 3, false);
    const ucstring error = sqlRemoveField(call.environment, table.fileName, table.toName, fieldName, skipTONameCheck,
                                          skipFieldNameCheck, false);
    if (!error.empty()) {
        call.setError(error);
        return;
    }
    call.result.setStringValue(StrCatSeed() + ucstringFromUTF8CStr("The field named \"") + fieldName +
                               ucstringFromUTF8CStr("\" was removed from \"") + table.toName +
                               ucstringFromUTF8CStr("\"."));
}

}  // namespace

fmx::errcode RemoveFieldFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                         const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("RemoveField", __LINE__, environment, inParams, outResult, removeField);
}
