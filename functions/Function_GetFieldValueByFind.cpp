// GetFieldValueByFind( {TOName} ; FieldName ; FindCriteria {; SkipTONameCheck {; SkipFieldNameChecks {; CaseSensitive
// }}} ): the field of every record found, one line each; a container field (host 11 on) as the first record's container
// itself.
#include "Function__Common.h"
#include "Function__Records.h"
#include "FunctionCallbacks.h"
#include "HostConstants.h"
#include "SQLFind.h"
#include "text/StrCat.h"
#include "text/StringUtils.h"

namespace {

void getFieldValueByFind(PluginFunctionCall& call)
{
    TableOccurrenceArgument table;
    if (!readTableOccurrence(call, 0, false, &table)) {
        call.setError(
            "You must specify the name of the table occurrence that contains the field to get ('TOName' parameter).");
        return;
    }
    // Trimmed as the type lookup trims it, so that both name one field.
    const ucstring fieldName = stringTrim(textParameter(call, 1).value_or(ucstring()));
    if (fieldName.empty()) {
        call.setError("You must specify the name of the field to get ('FieldName' parameter).");
        return;
    }
    MoxVariableArray criteria;
    bool present = false;
    const ucstring parseError = readFieldValueLines(call, 2, "FindCriteria", &criteria, &present);
    if (!present) {
        call.setError("You must specify the criteria for the find ('FindCriteria' parameter).");
        return;
    }
    if (!parseError.empty()) {
        call.setError(parseError);
        return;
    }
    const bool skipTableCheck = readSkipCheck(call, 3, table.skipCheckDefault);
    const bool skipFieldChecks = readSkipCheck(call, 4, false);
    const bool caseSensitive = booleanParameter(call, 5).value_or(false);
    answerFieldValue(call, table.fileName, table.toName, fieldName, criteria, skipTableCheck, skipFieldChecks,
                     caseSensitive);
}

}  // namespace

fmx::errcode GetFieldValueByFindFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                                 const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("GetFieldValueByFind", __LINE__, environment, inParams, outResult,
                                 getFieldValueByFind);
}
