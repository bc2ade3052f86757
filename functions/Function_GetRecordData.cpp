// GetRecordData( Row ; Column ): one value of the session's kept rows, in its
// own host type.
#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "HostConstants.h"
#include "RowVectWrapper.h"

#include <limits>

namespace {

// An index the host can name: 0 to 4294967295. Anything else names no row or
// column, instead of the one its low 32 bits happen to name.
bool indexOf(std::int64_t given, fmx::uint32* out)
{
    if (given < 0 || given > static_cast<std::int64_t>(std::numeric_limits<fmx::uint32>::max()))
        return false;
    *out = static_cast<fmx::uint32>(given);
    return true;
}

// Writes the value at `column` of `row` into the host's result by its type;
// false for a type that has no value to give.
bool writeValue(const fmx::DataVect& row, fmx::uint32 column, fmx::Data& outResult)
{
    switch (row.At(column).GetNativeType()) {
    case fmx::kDTText: {
        fmx::LocaleAutoPtr locale(fmx::kLocaleSystem);
        outResult.SetAsText(row.AtAsText(column), *locale);
        return true;
    }
    case fmx::kDTNumber:
    case fmx::kDTBoolean: outResult.SetAsNumber(row.AtAsNumber(column)); return true;
    case fmx::kDTDate: outResult.SetAsDate(row.AtAsDate(column)); return true;
    case fmx::kDTTime: outResult.SetAsTime(row.AtAsTime(column)); return true;
    case fmx::kDTTimeStamp: outResult.SetAsTimeStamp(row.AtAsTimeStamp(column)); return true;
    case fmx::kDTBinary: outResult.SetBinaryData(row.AtAsBinaryData(column), true); return true;
    default: return false;
    }
}

void getRecordData(PluginFunctionCall& call)
{
    call.result.setStringValue(ucstring());
    if (!envIsFM_11_0_Plus()) {
        call.setError("This function is not available for this version of FileMaker Pro.");
        return;
    }
    fmx::uint32 rowIndex = 0;
    fmx::uint32 columnIndex = 0;
    const bool inRange = indexOf(integerParameter(call, 0).value_or(0), &rowIndex) &&
                         indexOf(integerParameter(call, 1).value_or(0), &columnIndex);

    // Held while the value is read and written: another call of the session
    // must not replace the rows meanwhile.
    auto lock = call.pluginVars->lockRecordData();
    const RowVectWrapper* kept = call.pluginVars->recordData.get();
    if (kept == nullptr) {
        call.setError("Row vector data is NULL.");
        return;
    }
    const fmx::RowVect& rows = *kept->rowVect;
    if (!inRange || rows.IsEmpty() || rowIndex >= rows.Size())
        return;
    const fmx::DataVect& row = rows.At(rowIndex);
    if (columnIndex >= row.Size())
        return;
    if (writeValue(row, columnIndex, call.outResult))
        call.wroteHostResult = true;
}

}  // namespace

fmx::errcode GetRecordDataFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                           const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("GetRecordData", __LINE__, environment, inParams, outResult, getRecordData);
}
