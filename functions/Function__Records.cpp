/*
 * Reads and checks the arguments of record functions, then finds or updates field values through
 * SQL built from them. Container fields take a separate road from all others: their data passes as
 * host values in both directions, while other fields are answered as text lines. Failure is
 * reported in two ways: some functions return an error text that is empty on success, others store
 * the error in the call and stop, so a caller must look at the right one. The host version decides
 * whether the container road is open at all.
 */
#include "Function__Records.h"

#include "HostConstants.h"
#include "Plugin_SQL.h"
#include "PluginParameter.h"
#include "RowVectWrapper.h"
#include "SQLFind.h"
#include "SQLNames.h"
#include "SQLSchema.h"
#include "text/StrCat.h"
#include "text/StringUtils.h"

namespace {

// Indexes count from zero: with two arguments, 1 is present and 2 is not. Callers test this before
// they narrow the index to 32 bits and read the argument.
bool argumentPresent(const PluginFunctionCall& call, std::uint64_t index)
{
    return index < call.inParams.Size();
}

}  // namespace

MoxVariable hostFieldValue(const PluginFunctionCall& call, std::uint64_t index, const ucstring& fieldName)
{
    MoxVariable value;
    if (argumentPresent(call, index)) {
        const fmx::uint32 position = static_cast<fmx::uint32>(index);
        const fmx::int32 type = call.inParams.At(position).GetNativeType();
        MoxVariableArray::const_iterator converted;
        // The iterator is set by this lookup and may be read only when typed is true, which is why
        // typed stands before every use of converted in the condition below.
        const bool typed = call.params.variableAtIndex(index, &converted);
        if ((type == fmx::kDTDate || type == fmx::kDTTime || type == fmx::kDTTimeStamp) && typed &&
            (converted->type() == MoxVariableTypeDate || converted->type() == MoxVariableTypeTime ||
             converted->type() == MoxVariableTypeTimestamp) &&
            hostDateTimeInRange(call.inParams.At(position))) {
            // Its keyword form: the host's text of a date follows its locale,
            // in which 07.03.2024 may be either day first or month first. A
            // part out of range would have been replaced from the clock: such
            // a value goes as the host's text, for the host to store or refuse.
            value.copyFromVariable(*converted);
        } else if (type == fmx::kDTNumber) {
            // The number is read as the host's own fixed-point value and written out from there,
            // without passing through a double that could round long digits.
            fmx::TextAutoPtr digits;
            call.inParams.AtAsNumber(position).AsText(*digits);
            value.setStringValue(ucstringFromFMXText(*digits));
        } else {
            value.setStringValue(ucstringFromFMXText(call.inParams.AtAsText(position)));
        }
    } else {
        value.setStringValue(ucstring());
    }
    // Set after the branches, so the result bears fieldName whichever of them filled the value,
    // the missing argument included.
    value.setName(fieldName);
    return value;
}

bool hostValueIsContainer(const PluginFunctionCall& call, std::uint64_t index)
{
    // The version is tested first, so an older host gets false even for a binary argument, and the
    // presence test must come before the argument is read.
    if (!envIsFM_11_0_Plus() || !argumentPresent(call, index))
        return false;
    return call.inParams.At(static_cast<fmx::uint32>(index)).GetNativeType() == fmx::kDTBinary;
}

ucstring fieldIsContainer(const PluginFunctionCall& call, const ucstring& fileName, const ucstring& toName,
                          const ucstring& fieldName, bool skipTableCheck, bool skipFieldCheck, bool* outIsContainer)
{
    *outIsContainer = false;
    ucstring type;
    const ucstring error =
        sqlFieldType(call.environment, fileName, toName, fieldName, &type, skipTableCheck, skipFieldCheck);
    // The output is already false here, so a failed lookup never leaves a stale true behind.
    if (!error.empty())
        return error;
    *outIsContainer = stringUpperCase(type).find(ucstringFromUTF8CStr("CONTAINER")) != ucstring::npos;
    return ucstring();
}

void answerContainerField(PluginFunctionCall& call, const ucstring& fileName, const ucstring& toName,
                          const ucstring& fieldName, const MoxVariableArray& criteria, bool skipTableCheck,
                          bool skipFieldCheck, bool caseSensitive)
{
    const ucstringlist fields{fieldName};
    ucstring statement;
    // The row ID is not asked for (the false before caseSensitive), so the field is the only
    // column and its value sits in cell 0 of each row.
    ucstring error = sqlBuildSelectStatment(call.environment, fileName, toName, criteria, &statement, &fields, nullptr,
                                            nullptr, skipTableCheck, skipFieldCheck, false, caseSensitive, nullptr);
    if (!error.empty()) {
        call.setError(StrCatSeed() + ucstringFromUTF8CStr("Could not build SQL statement: ") + error);
        return;
    }
    fmx::DataVectAutoPtr noParameters;
    RowVectWrapper rows;
    error = sqlExecuteSQL(call.environment, fileName, statement, *noParameters, &rows);
    if (!error.empty()) {
        call.setError(error);
        return;
    }
    // No record, or one without a cell: the empty text.
    if (rows.rowVect->IsEmpty() || rows.rowVect->At(0).IsEmpty()) {
        call.result.setStringValue(ucstring());
        return;
    }
    // The data goes straight into the host's result and call.result stays unset, so the flag has
    // to be raised along with it.
    call.outResult.SetBinaryData(rows.rowVect->At(0).AtAsBinaryData(0), true);
    call.wroteHostResult = true;
}

ucstring updateContainerField(PluginFunctionCall& call, const ucstring& fileName, const ucstring& toName,
                              const ucstring& fieldName, std::uint32_t recID, std::uint64_t valueIndex)
{
    const ucstring statement = StrCatSeed() + ucstringFromUTF8CStr("update ") + sqlQuotedName(toName) +
                               ucstringFromUTF8CStr(" set ") + sqlQuotedName(fieldName) +
                               ucstringFromUTF8CStr("=? where rowid=") + ucstringFromString(stringFromInteger(recID));
    fmx::DataVectAutoPtr parameters;
    // The argument must exist, as nothing here tests it; hostValueIsContainer returning true for
    // the same index is enough. Binding it keeps the data out of the statement text, which holds
    // only the two quoted names and the record ID.
    parameters->PushBack(call.inParams.At(static_cast<fmx::uint32>(valueIndex)));
    RowVectWrapper answer;
    return sqlExecuteSQL(call.environment, fileName, statement, *parameters, &answer);
}

void answerFieldValue(PluginFunctionCall& call, const ucstring& fileName, const ucstring& toName,
                      const ucstring& fieldName, const MoxVariableArray& criteria, bool skipTableCheck,
                      bool skipFieldCheck, bool caseSensitive)
{
    // The type has to be known before the find, because the two roads run different queries. Below
    // version 11 there is no lookup, and every field takes the text road.
    if (envIsFM_11_0_Plus()) {
        bool container = false;
        const ucstring error =
            fieldIsContainer(call, fileName, toName, fieldName, skipTableCheck, skipFieldCheck, &container);
        if (!error.empty()) {
            call.setError(StrCatSeed() + ucstringFromUTF8CStr("Could not get field type: ") + error);
            return;
        }
        if (container) {
            answerContainerField(call, fileName, toName, fieldName, criteria, skipTableCheck, skipFieldCheck,
                                 caseSensitive);
            return;
        }
    }
    const ucstringlist fields{fieldName};
    ucstringlist lines;
    const ucstring error =
        sqlFindRecords(call.environment, fileName, toName, criteria, &lines, &fields, nullptr, nullptr, unichar(','),
                       unichar('\r'), skipTableCheck, skipFieldCheck, caseSensitive, nullptr);
    if (!error.empty()) {
        call.setError(error);
        return;
    }
    call.result.setListValue(lines);
}

bool readChangeCriteria(PluginFunctionCall& call, std::uint64_t index, MoxVariableArray* outCriteria)
{
    static const char kCriteriaText[] = "You must specify the criteria for the find ('FindCriteria' parameter).";
    bool present = false;
    const ucstring parseError = readFieldValueLines(call, index, "FindCriteria", outCriteria, &present);
    // Absence is tested before the parse error, so a missing argument always gets the text that
    // names the parameter.
    if (!present) {
        call.setError(kCriteriaText);
        return false;
    }
    if (!parseError.empty()) {
        call.setError(parseError);
        return false;
    }
    // Criteria can parse without error and still hold no usable term, so this is a separate test,
    // answered with the same text as a missing argument.
    if (!sqlCriteriaHaveTerm(*outCriteria)) {
        call.setError(kCriteriaText);
        return false;
    }
    const ucstring emptyValue = sqlCheckChangingFindValues(*outCriteria);
    if (!emptyValue.empty()) {
        call.setError(emptyValue);
        return false;
    }
    return true;
}
