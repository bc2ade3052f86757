// ExecuteSQL( SQL {; FieldSeparator {; RecordSeparator }} ): one statement on
// the calculation's own file, its rows as text.
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "Plugin_SQL.h"
#include "text/StringUtils.h"

namespace {

void executeSQL(PluginFunctionCall& call)
{
    const ucstring sql = stringTrim(textParameter(call, 0).value_or(ucstring()));
    if (sql.empty()) {
        call.setError("You must specify the SQL to execute ('SQL' parameter).");
        return;
    }
    const Separator field = readFieldSeparator(call, 1);
    const Separator record = readRecordSeparator(call, 2);

    fmx::DataVectAutoPtr noValues;
    ucstring rows;
    // A read runs now; anything else that looks like a schema change waits
    // for the host's idle time.
    const ucstring error = sqlExecuteSQL(call.environment, ucstring(), sql, *noValues, &rows, field.passed,
                                         record.passed, statementIsSelect(sql), false);
    if (!error.empty()) {
        call.setError(error);
        return;
    }
    answerRowsText(call, std::move(rows), field, record);
}

}  // namespace

fmx::errcode ExecuteSQLFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                        const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("ExecuteSQL", __LINE__, environment, inParams, outResult, executeSQL);
}
