// SetFieldValueByID( {TOName} ; FieldName ; FieldValue {; FMRecID {; SkipTONameCheck {; SkipFieldNameCheck {;
// SkipFMRecIDCheck }}}} ): one field of one record, the current layout's table occurrence and record by default; a
// container value (host 11 on) bound as the host's own value.
#include "Function__Common.h"
#include "Function__Records.h"
#include "FunctionCallbacks.h"
#include "SQLRecords.h"
#include "text/StrCat.h"
#include "text/StringUtils.h"

namespace {

constexpr std::uint64_t kValueIndex = 2;

void setFieldValueByID(PluginFunctionCall& call)
{
    TableOccurrenceArgument table;
    if (!readTableOccurrence(call, 0, true, &table)) {
        call.setError(
            "You must specify the name of the table occurrence that contains the field to set ('TOName' parameter).");
        return;
    }
    // Trimmed, and not held to the rule of variable names: the statement
    // quotes it, so a name holding ";" or "$" is a name like any other.
    const ucstring fieldName = stringTrim(textParameter(call, 1).value_or(ucstring()));
    if (fieldName.empty()) {
        call.setError("You must specify the name of the field to set ('FieldName' parameter).");
        return;
    }
    RecordIDArgument record;
    if (!readRecordID(call, 3, table, &record)) {
        call.setError(
            "You must specify the FileMaker Internal Record ID of the record that contains the field to update ('FMRecID' parameter).");
        return;
    }
    const bool skipTableCheck = readSkipCheck(call, 4, table.skipCheckDefault);
    const bool skipFieldCheck = readSkipCheck(call, 5, false);
    const bool skipRecordCheck = readSkipCheck(call, 6, record.skipCheckDefault);
    const std::uint32_t recID = static_cast<std::uint32_t>(record.recordID);

    if (hostValueIsContainer(call, kValueIndex)) {
        bool container = false;
        ucstring error =
            fieldIsContainer(call, table.fileName, table.toName, fieldName, skipTableCheck, skipFieldCheck, &container);
        if (!error.empty()) {
            call.setError(StrCatSeed() + ucstringFromUTF8CStr("Could not get field type: ") + error);
            return;
        }
        if (!container) {
            call.setError(kNotAContainerFieldText);
            return;
        }
        // The host answers an UPDATE of no record without complaint.
        if (!skipRecordCheck) {
            error = sqlCheckRecordExists(call.environment, table.fileName, table.toName, recID);
            if (!error.empty()) {
                call.setError(error);
                return;
            }
        }
        error = updateContainerField(call, table.fileName, table.toName, fieldName, recID, kValueIndex);
        if (!error.empty()) {
            call.setError(error);
            return;
        }
        call.result.setStringValue(ucstringFromUTF8CStr(kFieldUpdatedText));
        return;
    }

    MoxVariableArray fields;
    (void)fields.addVariable(hostFieldValue(call, kValueIndex, fieldName), true);
    const ucstring error = sqlUpdateRecordByID(call.environment, table.fileName, table.toName, recID, fields,
                                               skipTableCheck, skipRecordCheck, skipFieldCheck, false);
    if (!error.empty()) {
        call.setError(error);
        return;
    }
    call.result.setStringValue(ucstringFromUTF8CStr(kFieldUpdatedText));
}

}  // namespace

fmx::errcode SetFieldValueByIDFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                               const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("SetFieldValueByID", __LINE__, environment, inParams, outResult, setFieldValueByID);
}
