// AddField( {TOName} ; FieldName {; FieldType {; AsGlobal {; SkipTONameCheck }}} ):
// adds one field to the table behind a table occurrence. From host 8.5 on the
// change waits for the next idle message and success is answered at once.
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "SQLSchema.h"
#include "text/StrCat.h"
#include "text/StringUtils.h"

namespace {

void addField(PluginFunctionCall& call)
{
    TableOccurrenceArgument table;
    if (!readTableOccurrence(call, 0, false, &table)) {
        call.setError(
            "You must specify the name of the table occurrence that will receive the new field ('TOName' parameter).");
        return;
    }
    if (!acceptSchemaName(call, table.toName, false, false, "The table occurrence name", "TOName"))
        return;
    // Passed on as given: the SQL layer trims it, the answer quotes it whole.
    const ucstring fieldName = textParameter(call, 1).value_or(ucstring());
    if (fieldName.empty()) {
        call.setError("You must specify the name of the field to add ('FieldName' parameter).");
        return;
    }
    if (!acceptSchemaName(call, fieldName, true, true, "The field name", "FieldName"))
        return;
    ucstring fieldType = stringTrim(textParameter(call, 2).value_or(ucstring()));
    if (fieldType.empty())
        fieldType = ucstringFromUTF8CStr("Text");
    const bool asGlobal = booleanParameter(call, 3).value_or(false);
    ucstring sqlType;
    if (!sqlTypeOfFieldTypeWord(stringUpperCase(fieldType), asGlobal, &sqlType)) {
        call.setError("Unknown field type; specify \"Text\", \"Number\", \"Date\", \"Time\", \"Timestamp\", or "
                      "\"Container\".");
        return;
    }
    const bool skipTONameCheck = readSkipCheck(call, 4, table.skipCheckDefault);
    const ucstring error =
        sqlAddField(call.environment, table.fileName, table.toName, fieldName, sqlType, skipTONameCheck, false);
    if (!error.empty()) {
        call.setError(error);
        return;
    }
    call.result.setStringValue(StrCatSeed() + ucstringFromUTF8CStr("A field named \"") + fieldName +
                               ucstringFromUTF8CStr("\" was added to \"") + table.toName + ucstringFromUTF8CStr("\"."));
}

}  // namespace

fmx::errcode AddFieldFunctionCallback(short functionID, const fmx::ExprEnv& environment, const fmx::DataVect& inParams,
                                      fmx::Data& outResult)
{
    return functionCallbackFrame("AddField", __LINE__, environment, inParams, outResult, addField);
}
