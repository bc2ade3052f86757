#include "RowVectWrapper.h"

#include <memory>

#include "FMErrorText.h"
#include "HostConstants.h"
#include "MoxDebug.h"
#include "PluginParameter.h"
#include "text/StringUtils.h"

namespace {

const char kSourceFile[] = "_Common/FMPlugin/Plugin_SQL";

void assignText(fmx::Text& text, const ucstring& value)
{
    text.AssignUnicodeWithLength(reinterpret_cast<const fmx::unichar16*>(value.data()),
                                 static_cast<fmx::uint32>(value.size()));
}

}  // namespace

RowVectWrapper::RowVectWrapper() = default;
RowVectWrapper::~RowVectWrapper() = default;

void RowVectWrapper::clear()
{
    if (rowVect->IsEmpty())
        return;
    // The new row set is made before the old one goes, so a failure to make
    // it leaves the wrapper holding a row set.
    fmx::RowVectAutoPtr fresh;
    rowVect.reset(fresh.release());
}

ucstring sqlExecuteSQL(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& sql,
                       const fmx::DataVect& parameters, RowVectWrapper* outResult)
{
    std::unique_ptr<FunctionDebug> scope;
    if (debugMode() != DebugModeTypeOff)
        scope = functionDebugScope(kSourceFile, __LINE__, "sqlExecuteSQL (RowVect result)");

    ucstring result;
    const ucstring fileName = stringTrim(inFileName);
    fmx::TextAutoPtr statementText;
    fmx::TextAutoPtr fileText;
    // Whatever the row set held is gone before anything else, so neither old
    // rows nor an old first cell can pass for this run's, not even after a
    // call refused before it reached the host.
    if (outResult != nullptr)
        outResult->clear();

    if (sql.empty()) {
        result = ucstringFromUTF8CStr("You must specify an SQL Expression.");
    } else if (outResult == nullptr) {
        result = ucstringFromUTF8CStr("Output Variable is NULL.");
    } else if (constFMAPIVersion() < 52) {
        result = ucstringFromUTF8CStr("This function requires FileMaker Pro 11+.");
    } else {
        logLine(scope, __LINE__, ucstringFromUTF8CStr("ExecuteFileSQL (first 100 chars): ") + stringLeft(sql, 100));
        assignText(*statementText, sql);
        if (!fileName.empty())
            assignText(*fileText, fileName);
        fmx::errcode error = 0;
        try {
            error = fmEnv.ExecuteFileSQL(*statementText, *fileText, parameters, *outResult->rowVect);
        } catch (...) {
            // A host failure leaves no half-filled rows behind either.
            try {
                outResult->clear();
            } catch (...) {
            }
            throw;
        }
        logLine(scope, __LINE__, ucstringFromUTF8CStr("Returned from FileMaker."));
        if (error != 0) {
            logLine(scope, __LINE__, ucstringFromUTF8CStr("Complete SQL Statement: ") + sql);
            ucstring hostText;
            const fmx::RowVect& rows = *outResult->rowVect;
            if (!rows.IsEmpty() && !rows.At(0).IsEmpty())
                hostText = ucstringFromFMXText(rows.At(0).AtAsText(0));
            result = ucstringFromUTF8CStr("Error Executing SQL; FileMaker Error: ") +
                     (hostText.empty() ? ucstringFromFMError(error) : hostText);
            // A failed run leaves no rows behind: the host's text is in the
            // error, and a later read must not take it for a result.
            outResult->clear();
        }
    }
    if (!result.empty())
        logLine(scope, __LINE__, result);
    return result;
}
