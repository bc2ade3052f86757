// ExecuteSQLEx( {FileName} ; SQL {; UseRecordData {; FieldSeparator
// {; RecordSeparator {; ... }}}} ): one statement on a named open file with
// values for its "?" markers; its rows as text, or kept in the session for
// GetRecordData.
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "HostConstants.h"
#include "Plugin_SQL.h"
#include "RowVectWrapper.h"
#include "text/StringUtils.h"

namespace {

// The first argument that is a "?" value.
constexpr fmx::uint32 kFirstValue = 5;

void executeSQLEx(PluginFunctionCall& call)
{
    if (!envIsFM_11_0_Plus()) {
        call.setError("This function is not available for this version of FileMaker Pro.");
        return;
    }
    const ucstring fileName = stringTrim(textParameter(call, 0).value_or(ucstring()));
    const ucstring sql = stringTrim(textParameter(call, 1).value_or(ucstring()));
    if (sql.empty()) {
        call.setError("You must specify the SQL to execute ('SQL' parameter).");
        return;
    }
    const bool useRecordData = booleanParameter(call, 2).value_or(false);
    const Separator field = readFieldSeparator(call, 3);
    const Separator record = readRecordSeparator(call, 4);

    // The host's own values, so that each keeps its type (a number its
    // digits, a container its data).
    fmx::DataVectAutoPtr values;
    const fmx::uint32 count = call.inParams.Size();
    for (fmx::uint32 i = kFirstValue; i < count; ++i)
        values->PushBack(call.inParams.At(i));

    if (useRecordData) {
        const ucstring error = keepRecordData(
            call, [&](RowVectWrapper& rows) { return sqlExecuteSQL(call.environment, fileName, sql, *values, &rows); });
        if (!error.empty()) {
            call.setError(error);
            return;
        }
        call.result.setStringValue(ucstring());
        return;
    }

    ucstring rows;
    const ucstring error = sqlExecuteSQL(call.environment, fileName, sql, *values, &rows, field.passed, record.passed,
                                         statementIsSelect(sql), false);
    if (!error.empty()) {
        call.setError(error);
        return;
    }
    answerRowsText(call, std::move(rows), field, record);
}

}  // namespace

fmx::errcode ExecuteSQLExFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                          const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("ExecuteSQLEx", __LINE__, environment, inParams, outResult, executeSQLEx);
}
