// SetFieldValueByFind( {TOName} ; FieldName ; FieldValue ; FindCriteria {; SkipTONameCheck {; SkipFieldNameChecks {;
// CaseSensitive }}} ): one field of the first record found (the lowest record ID); a container value (host 11 on) bound
// as the host's own value.
#include <vector>

#include "Function__Common.h"
#include "Function__Records.h"
#include "FunctionCallbacks.h"
#include "Plugin_SQL.h"
#include "SQLFind.h"
#include "SQLRecords.h"
#include "text/StrCat.h"
#include "text/StringUtils.h"

namespace {

constexpr std::uint64_t kValueIndex = 2;

// The record the container goes into: the lowest record ID found. Error text
// (complete, after the prefix), empty on success.
ucstring firstRecordFound(const PluginFunctionCall& call, const TableOccurrenceArgument& table,
                          const MoxVariableArray& criteria, bool skipTableCheck, bool skipFieldChecks,
                          bool caseSensitive, std::uint32_t* outRecID)
{
    const ucstringlist rowidOnly{ucstringFromUTF8CStr("rowid")};
    ucstring statement;
    ucstring error =
        sqlBuildSelectStatment(call.environment, table.fileName, table.toName, criteria, &statement, &rowidOnly,
                               nullptr, nullptr, skipTableCheck, skipFieldChecks, false, caseSensitive, nullptr);
    if (!error.empty())
        return StrCatSeed() + ucstringFromUTF8CStr("Could not build SQL statement: ") + error;
    fmx::DataVectAutoPtr noParameters;
    ucstringlist lines;
    error = sqlExecuteSQL(call.environment, table.fileName, statement, *noParameters, &lines, unichar(','),
                          unichar('\r'), false, false);
    if (!error.empty())
        return StrCatSeed() + ucstringFromUTF8CStr("Error finding record: ") + error;
    if (lines.empty())
        return ucstringFromUTF8CStr("No records found to update.");
    // Only a whole number from 1 on goes into the statement; the find has no
    // ORDER BY, so the first record is chosen here.
    std::uint32_t lowest = 0;
    for (const ucstring& line : lines) {
        if (line.empty())
            continue;
        std::uint32_t id = 0;
        if (!sqlRecordIDFromText(line, &id))
            return ucstringFromUTF8CStr("No records found to update. (2)");
        if (lowest == 0 || id < lowest)
            lowest = id;
    }
    if (lowest == 0)
        return ucstringFromUTF8CStr("No records found to update. (2)");
    *outRecID = lowest;
    return ucstring();
}

void setFieldValueByFind(PluginFunctionCall& call)
{
    TableOccurrenceArgument table;
    if (!readTableOccurrence(call, 0, false, &table)) {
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
    MoxVariableArray criteria;
    if (!readChangeCriteria(call, 3, &criteria))
        return;
    const bool skipTableCheck = readSkipCheck(call, 4, table.skipCheckDefault);
    const bool skipFieldChecks = readSkipCheck(call, 5, false);
    const bool caseSensitive = booleanParameter(call, 6).value_or(false);

    if (hostValueIsContainer(call, kValueIndex)) {
        bool container = false;
        ucstring error = fieldIsContainer(call, table.fileName, table.toName, fieldName, skipTableCheck,
                                          skipFieldChecks, &container);
        if (!error.empty()) {
            call.setError(StrCatSeed() + ucstringFromUTF8CStr("Could not get field type: ") + error);
            return;
        }
        if (!container) {
            call.setError(kNotAContainerFieldText);
            return;
        }
        std::uint32_t recID = 0;
        error = firstRecordFound(call, table, criteria, skipTableCheck, skipFieldChecks, caseSensitive, &recID);
        if (!error.empty()) {
            call.setError(error);
            return;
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
    const ucstring error = sqlUpdateRecordByFind(call.environment, table.fileName, table.toName, criteria, fields,
                                                 false, skipTableCheck, skipFieldChecks, caseSensitive, nullptr);
    if (!error.empty()) {
        call.setError(error);
        return;
    }
    call.result.setStringValue(ucstringFromUTF8CStr(kFieldUpdatedText));
}

}  // namespace

fmx::errcode SetFieldValueByFindFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                                 const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("SetFieldValueByFind", __LINE__, environment, inParams, outResult,
                                 setFieldValueByFind);
}
