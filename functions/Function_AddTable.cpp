// AddTable( TableName ; FieldDefinitions ): creates a table with one column
// per "FieldName=FieldType" line. From host 8.5 on the change waits for the
// next idle message and success is answered at once.
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "SQLSchema.h"
#include "text/StrCat.h"
#include "text/StringUtils.h"

namespace {

void addTable(PluginFunctionCall& call)
{
    ucstring tableName = textParameter(call, 0).value_or(ucstring());
    ucstring fileName;
    parseTOName(&tableName, &fileName);
    if (tableName.empty()) {
        call.setError("You must specify the name of the table to add ('TableName' parameter).");
        return;
    }
    if (!acceptSchemaName(call, tableName, true, false, "The table name", "TableName"))
        return;
    ucstringlist lines;
    listParameter(call, 1, &lines);
    if (lines.empty()) {
        call.setError(
            "You must specify the field names and field types for the new table ('FieldDefinitions' parameter).");
        return;
    }
    // Every line is checked before anything is made: one bad line makes no
    // table at all.
    MoxVariableArray fields;
    for (const ucstring& line : lines) {
        const ucstring fieldName = stringName(line, unichar('='));
        ucstring sqlType;
        if (!sqlTypeOfFieldTypeWord(stringUpperCase(stringValue(line, unichar('='))), false, &sqlType)) {
            call.setError(StrCatSeed() + ucstringFromUTF8CStr("Unknown field type for field name '") + fieldName +
                          ucstringFromUTF8CStr("'; Specify \"Text\", \"Number\", \"Date\", \"Time\", \"Timestamp\", "
                                               "or \"Container\"."));
            return;
        }
        // What the host would refuse only when the queue runs the statement,
        // long after this call answered success.
        if (fieldName.empty()) {
            call.setError("A field definition has no field name.");
            return;
        }
        if (!acceptSchemaName(call, fieldName, true, true, "A field name of the field definitions", "FieldDefinitions"))
            return;
        MoxVariableArray::const_iterator earlier;
        if (fields.variableWithName(fieldName, &earlier)) {
            call.setError(StrCatSeed() + ucstringFromUTF8CStr("The field \"") + fieldName +
                          ucstringFromUTF8CStr("\" is defined twice."));
            return;
        }
        // A name the variables refuse would otherwise leave its column out
        // of the table without a word.
        const ucstring refused = fields.addStringVariable(fieldName, sqlType, false);
        if (!refused.empty()) {
            call.setError(refused);
            return;
        }
    }
    const ucstring error = sqlAddTable(call.environment, fileName, tableName, fields, false);
    if (!error.empty()) {
        call.setError(error);
        return;
    }
    call.result.setStringValue(StrCatSeed() + ucstringFromUTF8CStr("A table named \"") + tableName +
                               ucstringFromUTF8CStr("\" was added."));
}

}  // namespace

fmx::errcode AddTableFunctionCallback(short functionID, const fmx::ExprEnv& environment, const fmx::DataVect& inParams,
                                      fmx::Data& outResult)
{
    return functionCallbackFrame("AddTable", __LINE__, environment, inParams, outResult, addTable);
}
