// FindRecords( {TOName} ; FindCriteria {; FieldNamesToReturn {; SortFields
// {; FieldSeparator {; RecordSeparator {; SkipTONameCheck
// {; SkipFieldNameChecks {; CaseSensitive {; UseRecordData }}}}}}}} ): the
// matching records of one table occurrence, as text or kept in the session
// for GetRecordData.
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "HostConstants.h"
#include "Plugin_SQL.h"
#include "RowVectWrapper.h"
#include "SQLFind.h"
#include "text/StrCat.h"

namespace {

// Reads the find's arguments, then takes one of two paths. With useRecordData the statement is
// built and run inside a callback given to keepRecordData, and the call itself answers empty text.
// Without it sqlFindRecords does both steps and its lines become the answer. The arguments are
// read in full before either path starts, so a bad criteria or sort list stops the call before a
// statement is run.
void findRecords(PluginFunctionCall& call)
{
    TableOccurrenceArgument table;
    if (!readTableOccurrence(call, 0, false, &table)) {
        call.setError("You must specify the name of the table occurrence to search ('TOName' parameter).");
        return;
    }
    MoxVariableArray criteria;
    bool criteriaPresent = false;
    ucstring error = readFieldValueLines(call, 1, "FindCriteria", &criteria, &criteriaPresent);
    // Presence is tested before the parse error, so a missing argument gets the message that names
    // the parameter.
    if (!criteriaPresent) {
        call.setError("You must specify the criteria for the find ('FindCriteria' parameter).");
        return;
    }
    if (!error.empty()) {
        call.setError(error);
        return;
    }
    ucstringlist fields;
    listParameter(call, 2, &fields);
    MoxVariableArray sortFields;
    bool sortPresent = false;
    error = readFieldValueLines(call, 3, "SortFields", &sortFields, &sortPresent);
    // Sorting is optional: sortPresent is not looked at, and only a list that fails to parse stops
    // the find.
    if (!error.empty()) {
        call.setError(error);
        return;
    }
    const Separator field = readFieldSeparator(call, 4);
    const Separator record = readRecordSeparator(call, 5);
    const bool skipTableCheck = readSkipCheck(call, 6, table.skipCheckDefault);
    const bool skipFieldChecks = readSkipCheck(call, 7, false);
    const bool caseSensitive = booleanParameter(call, 8).value_or(false);
    const bool useRecordData = booleanParameter(call, 9).value_or(false);

    if (useRecordData) {
        // The host version is tested on this path alone, so a find that answers text is not
        // refused here on an older host.
        if (!envIsFM_11_0_Plus()) {
            call.setError("The UseRecordData option is not available for this version of FileMaker Pro.");
            return;
        }
        fmx::DataVectAutoPtr noValues;
        error = keepRecordData(call, [&](RowVectWrapper& rows) -> ucstring {
            ucstring sql;
            const ucstring buildError =
                sqlBuildSelectStatment(call.environment, table.fileName, table.toName, criteria, &sql, &fields, nullptr,
                                       &sortFields, skipTableCheck, skipFieldChecks, false, caseSensitive);
            // Returning here keeps an unbuilt statement from being run, and the prefix tells a
            // build error from one of the execution below.
            if (!buildError.empty())
                return StrCatSeed() + ucstringFromUTF8CStr("Could not build SQL statement: ") + buildError;
            return sqlExecuteSQL(call.environment, table.fileName, sql, *noValues, &rows);
        });
        if (!error.empty()) {
            call.setError(error);
            return;
        }
        call.result.setStringValue(ucstring());
        return;
    }

    ucstringlist lines;
    error = sqlFindRecords(call.environment, table.fileName, table.toName, criteria, &lines, &fields, nullptr,
                           &sortFields, field.passed, record.passed, skipTableCheck, skipFieldChecks, caseSensitive);
    if (!error.empty()) {
        call.setError(error);
        return;
    }
    // The find was given only the passed half of each separator, so the same two Separator values
    // are needed again here, before the lines become the answer.
    replaceSeparatorPlaceholders(&lines, field, record);
    call.result.setListValue(lines);
}

}  // namespace

fmx::errcode FindRecordsFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                         const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("FindRecords", __LINE__, environment, inParams, outResult, findRecords);
}
