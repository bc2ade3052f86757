#include "Plugin_SQL.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "EnvEvaluate.h"
#include "FMErrorText.h"
#include "HostConstants.h"
#include "MoxDebug.h"
#include "PluginParameter.h"
#include "text/StrCat.h"
#include "text/StringList.h"
#include "text/StringUtils.h"

namespace {

const char kSourceFile[] = "_Common/FMPlugin/Plugin_SQL";
constexpr std::size_t kLoggedStatementUnits = 100;
constexpr short kNotSupportedHere = 1225;

void assignText(fmx::Text& target, const ucstring& value)
{
    if (value.size() > std::numeric_limits<fmx::uint32>::max())
        throw std::length_error("text too long for the host");
    target.AssignUnicodeWithLength(reinterpret_cast<const fmx::unichar16*>(value.data()),
                                   static_cast<fmx::uint32>(value.size()));
}

ucstring executingError(const ucstring& detail)
{
    return StrCatSeed() + u8text("Error Executing SQL; FileMaker Error: ") + detail;
}

// The deferral rule: forceQueue wins, safeToExecute runs now, otherwise a
// schema change on a host of 8.5 or later waits for the queue. Below
// interface version 52 the queue could never run it (no statement reaches
// such a host), so it runs at once and the caller learns why it failed.
bool shouldQueue(const ucstring& sql, bool safeToExecute, bool forceQueue)
{
    if (forceQueue)
        return true;
    if (safeToExecute)
        return false;
    return envIsFM_8_5_Plus() && constFMAPIVersion() >= 52 && sqlQueryIsSchemaChangeSQL(sql);
}

// Queues the statement for the file it was given, or, when none was named, for
// the file of the calculation asking: the item must later run against that
// file, not whichever one is current at the idle message that runs it.
ucstring queueStatement(const std::unique_ptr<FunctionDebug>& scope, const fmx::ExprEnv& fmEnv,
                        const ucstring& fileName, const ucstring& sql, const fmx::DataVect& parameters,
                        ucstring* ioQueueItemID)
{
    logLine(scope, __LINE__, StrCatSeed() + u8text("Adding to SQL Queue: ") + sql);
    ucstring queueFile = fileName;
    if (queueFile.empty()) {
        const ucstring error = envEvaluate(fmEnv, u8text("Get(FileName)"), &queueFile, true);
        if (!error.empty())
            return StrCatSeed() + u8text("Could not add to SQL Queue; the current file is unknown: ") + error;
        if (queueFile.empty())
            return u8text("Could not add to SQL Queue; the current file is unknown.");
    }
    MoxVariableArray values;
    sqlDataVectToMoxVariableArray(parameters, &values);
    return sqlAddToQueue(sql, queueFile, values, ioQueueItemID);
}

// The statement and file name as host texts; the file text stays empty for
// an empty name (the current file).
struct StatementTexts {
    fmx::TextAutoPtr statement;
    fmx::TextAutoPtr file;
    StatementTexts(const ucstring& sql, const ucstring& fileName)
    {
        assignText(*statement, sql);
        if (!fileName.empty())
            assignText(*file, fileName);
    }
};

// The host's description of a failed row-set run: the first cell of the first
// row, when there is one.
ucstring rowSetErrorDetail(const fmx::RowVect& rows)
{
    if (rows.IsEmpty() || rows.At(0).IsEmpty())
        return ucstring();
    return ucstringFromFMXText(rows.At(0).AtAsText(0));
}

// One row-set run of the statement, logged; the host's code also goes to
// errorCode. `returned` is the line logged once the host has answered.
fmx::errcode runRowSet(const std::unique_ptr<FunctionDebug>& scope, const fmx::ExprEnv& fmEnv, const ucstring& sql,
                       const ucstring& fileName, const fmx::DataVect& parameters, fmx::RowVect& rows, short* errorCode,
                       const char* returned)
{
    logLine(scope, __LINE__,
            StrCatSeed() + u8text("ExecuteFileSQL (first 100 chars): ") + stringLeft(sql, kLoggedStatementUnits));
    StatementTexts texts(sql, fileName);
    const fmx::errcode fmError = fmEnv.ExecuteFileSQL(*texts.statement, *texts.file, parameters, rows);
    logLine(scope, __LINE__, u8text(returned));
    if (errorCode != nullptr)
        *errorCode = fmError;
    return fmError;
}

// The error text of a failed row-set run, with the whole statement logged.
ucstring rowSetFailure(const std::unique_ptr<FunctionDebug>& scope, const ucstring& sql, const fmx::RowVect& rows,
                       fmx::errcode fmError)
{
    logLine(scope, __LINE__, StrCatSeed() + u8text("Complete SQL Statement: ") + sql);
    const ucstring detail = rowSetErrorDetail(rows);
    return executingError(detail.empty() ? ucstringFromFMError(fmError) : detail);
}

// Below interface version 52 the host has no SQL call for plug-ins.
ucstring notSupportedHere(const std::unique_ptr<FunctionDebug>& scope, const ucstring& sql, short* errorCode,
                          bool textForm)
{
    logLine(scope, __LINE__,
            StrCatSeed() + u8text("ExecuteSQL (first 100 chars): ") + stringLeft(sql, kLoggedStatementUnits));
    if (textForm)
        logLine(scope, __LINE__, u8text("Returned from FileMaker."));
    if (errorCode != nullptr)
        *errorCode = kNotSupportedHere;
    logLine(scope, __LINE__, StrCatSeed() + u8text("Complete SQL Statement: ") + sql);
    return executingError(ucstringFromFMError(kNotSupportedHere));
}

const ucstring& allocationFailure()
{
    static const ucstring message = u8text("Couldn't allocate memory for extracting result.");
    return message;
}

// Cells of a row that count: the first row's count, never more than the row
// itself holds.
fmx::uint32 cellsOfRow(const fmx::DataVect& row, fmx::uint32 columns)
{
    const fmx::uint32 size = row.Size();
    return size < columns ? size : columns;
}

// The rows of a successful row-set run as one text: cells joined by
// fieldSeparator, rows by recordSeparator, nothing after the last row. A first
// row without cells gives the empty text; a later row without cells gives an
// empty line. One pass over the cells: each is asked for its text once and
// copied while the host's value is still at hand, so a large row set is not
// walked twice. The size is counted as the cells go (without overflow), and a
// result above the host's 32-bit text size fails before its cells are copied.
ucstring composeRows(const std::unique_ptr<FunctionDebug>& scope, const fmx::RowVect& rows, unichar fieldSeparator,
                     unichar recordSeparator, ucstring* outResult)
{
    if (rows.IsEmpty())
        return ucstring();
    const fmx::uint32 rowCount = rows.Size();
    const fmx::uint32 columns = rows.At(0).Size();
    if (columns == 0)
        return ucstring();

    logLine(scope, __LINE__, u8text("Determining Buffer Size"));
    // size: the units the joined text takes, one separator behind every cell
    // and one for a row without cells; p: the units written so far.
    std::uint64_t size = 0;
    const std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
    ucstring buffer;
    std::size_t p = 0;
    // After a failed allocation the cells are only counted, so the log reads
    // as for any other result before the failure is answered.
    bool room = true;
    // Grows the buffer to hold `wanted` units: to the measure of the rows so
    // far times the row count, with an eighth more (the rows of a result are
    // much alike), and by half at least, so that it grows a few times only;
    // never past the limit.
    auto makeRoom = [&](std::uint64_t wanted, fmx::uint32 rowsDone) {
        if (!room || wanted <= buffer.size())
            return;
        std::uint64_t grown = std::max<std::uint64_t>(wanted, buffer.size() + buffer.size() / 2);
        if (rowsDone > 0) {
            const std::uint64_t perRow = size / rowsDone + 1;
            const std::uint64_t estimate = perRow > limit / rowCount ? limit : perRow * rowCount;
            grown = std::max(grown, estimate + estimate / 8);
        }
        grown = std::min(grown, limit);
        try {
            buffer.resize(static_cast<std::size_t>(grown));
        } catch (...) {
            room = false;
            ucstring().swap(buffer);
        }
    };
    for (fmx::uint32 r = 0; r < rowCount; ++r) {
        const fmx::DataVect& row = rows.At(r);
        const fmx::uint32 cells = cellsOfRow(row, columns);
        if (cells == 0) {
            if (++size > limit)
                return allocationFailure();
            makeRoom(size, r);
            if (room)
                buffer[p++] = recordSeparator;
        }
        for (fmx::uint32 c = 0; c < cells; ++c) {
            const fmx::Text& cell = row.AtAsText(c);
            const fmx::uint32 length = cell.GetSize();
            size += std::uint64_t(length) + 1;
            if (size > limit)
                return allocationFailure();
            makeRoom(size, r);
            if (!room)
                continue;
            if (length > 0)
                cell.GetUnicode(reinterpret_cast<fmx::unichar16*>(&buffer[p]), 0, length);
            p += length;
            buffer[p++] = fieldSeparator;
        }
        if (cells > 0 && room)
            buffer[p - 1] = recordSeparator;
    }
    logLine(scope, __LINE__,
            StrCatSeed() + u8text("Done; buffer size: ") +
                ucstringFromUTF8String(stringFromInteger(static_cast<std::int64_t>(size + 5))));
    if (!room)
        return allocationFailure();

    logLine(scope, __LINE__, u8text("Extracting Result"));
    logLine(scope, __LINE__, u8text("Done"));
    buffer.resize(p - 1);
    *outResult = std::move(buffer);
    return ucstring();
}

// ---- Containers in the queue
//
// A container queued as a statement parameter must reach the host again as
// the same binary data, not as its text. It is kept as an array variable of
// the name below: the container's file name, then each stream with its type
// (four units) and its bytes (one unit each). The parameters of a queue item
// come only from host values, which give no other arrays.

const char kContainerParameterName[] = "container";

// A string child exactly as given (the typed adders drop outer quotes).
MoxVariable exactString(const char* name, const ucstring& value)
{
    MoxVariable variable;
    variable.setName(u8text(name));
    variable.setStringValue(value);
    return variable;
}

// "#" and the index in decimal; written directly, as a result of many rows
// names every one of them.
ucstring numberedName(fmx::uint32 index)
{
    char digits[16];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, index);
    ucstring name(1, unichar('#'));
    for (const char* d = digits; d != written.ptr; ++d)
        name.push_back(static_cast<unichar>(*d));
    return name;
}

MoxVariable containerParameter(const fmx::BinaryData& binary)
{
    MoxVariableArray parts;
    fmx::TextAutoPtr fileName;
    binary.GetFileName(*fileName);
    parts.addVariable(exactString("fileName", ucstringFromFMXText(*fileName)), true);
    MoxVariableArray streams;
    fmx::QuadCharAutoPtr type;
    const fmx::int32 count = binary.GetCount();
    for (fmx::int32 i = 0; i < count; ++i) {
        binary.GetType(i, *type);
        ucstring typeUnits;
        for (fmx::int32 k = 0; k < 4; ++k)
            typeUnits.push_back(static_cast<unichar>(static_cast<unsigned char>((*type)[k])));
        std::string bytes(binary.GetSize(i), '\0');
        if (!bytes.empty() && binary.GetData(i, 0, static_cast<fmx::uint32>(bytes.size()), bytes.data()) != 0)
            throw std::runtime_error("the host could not read a container stream");
        MoxVariableArray stream;
        stream.addVariable(exactString("type", typeUnits), true);
        stream.addVariable(exactString("data", ucstringFromString(bytes)), true);
        streams.addArrayVariable(numberedName(static_cast<fmx::uint32>(i)), stream, true);
    }
    parts.addArrayVariable(u8text("streams"), streams, true);
    MoxVariable variable;
    variable.setArrayValue(parts);
    variable.setName(u8text(kContainerParameterName));
    return variable;
}

bool isContainerParameter(const MoxVariable& variable)
{
    return variable.type() == MoxVariableTypeArray && variable.name() == u8text(kContainerParameterName);
}

ucstring childText(const MoxVariableArray& parts, const char* name)
{
    MoxVariableArray::const_iterator child;
    return parts.variableWithName(u8text(name), &child) ? child->stringValue() : ucstring();
}

void containerToData(const MoxVariableArray& parts, fmx::Data& outData)
{
    fmx::BinaryDataAutoPtr binary;
    const ucstring fileName = childText(parts, "fileName");
    if (!fileName.empty()) {
        fmx::TextAutoPtr name;
        assignText(*name, fileName);
        binary->SetFileName(*name);
    }
    MoxVariableArray::const_iterator streams;
    if (parts.variableWithName(u8text("streams"), &streams)) {
        for (const MoxVariable& stream : streams->arrayValue()) {
            const ucstring type = childText(stream.arrayValue(), "type");
            if (type.size() != 4)
                continue;
            const std::string bytes = ucstringToString(childText(stream.arrayValue(), "data"));
            fmx::QuadCharAutoPtr streamType(static_cast<char>(type[0]), static_cast<char>(type[1]),
                                            static_cast<char>(type[2]), static_cast<char>(type[3]));
            binary->Add(*streamType, static_cast<fmx::uint32>(bytes.size()), bytes.data());
        }
    }
    outData.SetBinaryData(*binary, true);
}

}  // namespace

// ---- Host values and variables

void sqlDataVectToMoxVariableArray(const fmx::DataVect& inDataVect, MoxVariableArray* outArray)
{
    if (outArray == nullptr)
        return;
    outArray->clear();
    PluginParameter converter;
    MoxVariable value;
    for (fmx::uint32 i = 0; i < inDataVect.Size(); ++i) {
        const fmx::Data& data = inDataVect.At(i);
        if (data.IsValid() && data.GetNativeType() == fmx::kDTBinary) {
            outArray->addVariable(containerParameter(data.GetBinaryData()), true);
            continue;
        }
        converter.extract(data, &value);
        outArray->addVariable(value, true);
    }
}

ucstring sqlMoxVariableToData(const MoxVariable& inVariable, fmx::Data& outData)
{
    fmx::TextAutoPtr hostText;
    fmx::LocaleAutoPtr locale(fmx::kLocaleSystem);
    fmx::FixPtAutoPtr number(0, 16);
    fmx::DateTimeAutoPtr moment;

    auto setText = [&](const ucstring& value, fmx::int32 nativeType) {
        if (!value.empty())
            assignText(*hostText, value);
        outData.SetAsText(*hostText, *locale, nativeType);
    };
    auto setDate = [&](const MoxDateTimeComponents& parts) {
        moment->SetNormalizedDate(static_cast<fmx::int16>(parts.month), static_cast<fmx::int16>(parts.day),
                                  static_cast<fmx::int16>(parts.year));
    };
    auto setTime = [&](const MoxDateTimeComponents& parts) {
        moment->SetNormalizedTime(parts.hour, static_cast<fmx::int16>(parts.minute),
                                  static_cast<fmx::int16>(parts.second),
                                  static_cast<fmx::int32>(parts.millisecond) * 1000);
    };

    switch (inVariable.type()) {
    case MoxVariableTypeString: setText(inVariable.stringValue(), fmx::kDTText); break;
    case MoxVariableTypeArray:
        if (isContainerParameter(inVariable))
            containerToData(inVariable.arrayValue(), outData);
        else
            setText(inVariable.variableAsString(), fmx::kDTText);
        break;
    case MoxVariableTypeList:
        ucstringlistToFMXText(inVariable.listValue(), hostText);
        outData.SetAsText(*hostText, *locale, fmx::kDTText);
        break;
    case MoxVariableTypeFloatString: {
        const ucstring& digits = inVariable.stringValue();
        setText(digits.empty() ? u8text("0") : digits, fmx::kDTText);
        outData.ConvertData(fmx::kDTNumber);
        break;
    }
    case MoxVariableTypeInteger:
        // Whole, as the call frame hands integers to the host: a queued
        // record ID above 2^32 must not come back as another record's.
        number->AssignInt64(inVariable.integerValue());
        outData.SetAsNumber(*number, fmx::kDTNumber);
        break;
    case MoxVariableTypeFloat:
        number->AssignDouble(inVariable.floatValue());
        outData.SetAsNumber(*number, fmx::kDTNumber);
        break;
    case MoxVariableTypeDate:
        setDate(inVariable.timestampValue().decodeDateTime());
        outData.SetAsDate(*moment, fmx::kDTDate);
        break;
    case MoxVariableTypeTime:
        setTime(inVariable.timestampValue().decodeDateTime());
        outData.SetAsTime(*moment, fmx::kDTTime);
        break;
    case MoxVariableTypeTimestamp: {
        const MoxDateTimeComponents parts = inVariable.timestampValue().decodeDateTime();
        setDate(parts);
        setTime(parts);
        outData.SetAsTimeStamp(*moment, fmx::kDTTimeStamp);
        break;
    }
    default: return u8text("Invalid Variable Type.");
    }
    return ucstring();
}

void sqlMoxVariableArrayToDataVect(const MoxVariableArray& inArray, fmx::DataVect& outDataVect)
{
    fmx::DataAutoPtr value;
    for (const MoxVariable& variable : inArray) {
        value->Clear(fmx::kDTInvalid);
        // A variable that cannot be converted keeps its place untyped, so the
        // "?" markers behind it keep theirs.
        (void)sqlMoxVariableToData(variable, *value);
        outDataVect.PushBack(*value);
    }
}

// ---- Schema-change test

bool sqlQueryIsSchemaChangeSQL(const ucstring& sql)
{
    constexpr std::size_t kLastAnchorStart = 20;
    const ucstring u = stringUpperCase(sql);
    std::size_t anchor = u.find(u8text("TABLE"));
    if (anchor == ucstring::npos || anchor > kLastAnchorStart) {
        anchor = u.find(u8text("INDEX"));
        if (anchor == ucstring::npos || anchor > kLastAnchorStart)
            return false;
    }
    static const struct {
        const char* verb;
        const char* message;
    } verbs[] = {
        {"CREATE", "Found 'create table/index'; 'create': "},
        {"DROP", "Found 'drop table/index'; 'drop': "},
        {"ALTER", "Found 'alter table/index'; 'alter': "},
    };
    for (const auto& v : verbs) {
        const ucstring verb = u8text(v.verb);
        const std::size_t k = u.find(verb);
        if (k == ucstring::npos || k >= anchor || k + verb.size() >= u.size() || !charIsSpace(u[k + verb.size()]))
            continue;
        if (debugMode() != DebugModeTypeOff)
            debugOutput(kSourceFile, __LINE__,
                        std::string(v.message) + stringFromInteger(static_cast<std::int64_t>(k)) +
                            "; 'table/index': " + stringFromInteger(static_cast<std::int64_t>(anchor)),
                        0);
        return true;
    }
    return false;
}

// ---- Execution

ucstring sqlExecuteSQL(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& sql,
                       const fmx::DataVect& parameters, MoxVariableArray* outResult, bool safeToExecute,
                       bool forceQueue, short* errorCode, ucstring* ioQueueItemID)
{
    const std::unique_ptr<FunctionDebug> scope =
        functionDebugScope(kSourceFile, __LINE__, "sqlExecuteSQL (MoxVariable result)");
    ucstring result;
    const ucstring fileName = stringTrim(inFileName);
    if (sql.empty()) {
        result = u8text("You must specify an SQL Expression.");
    } else if (outResult == nullptr) {
        result = u8text("Output Variable is NULL.");
    } else {
        outResult->clear();
        if (errorCode != nullptr)
            *errorCode = 0;
        if (shouldQueue(sql, safeToExecute, forceQueue)) {
            result = queueStatement(scope, fmEnv, fileName, sql, parameters, ioQueueItemID);
            if (result.empty())
                outResult->addStringVariable(ucstring(), u8text("SQL Queued."), true);
        } else if (constFMAPIVersion() < 52) {
            result = notSupportedHere(scope, sql, errorCode, false);
        } else {
            fmx::RowVectAutoPtr rows;
            const fmx::errcode fmError =
                runRowSet(scope, fmEnv, sql, fileName, parameters, *rows, errorCode, "Returned from FileMaker.");
            if (fmError != 0) {
                result = rowSetFailure(scope, sql, *rows, fmError);
            } else if (!rows->IsEmpty()) {
                const fmx::uint32 rowCount = rows->Size();
                const fmx::uint32 columns = rows->At(0).Size();
                logLine(scope, __LINE__, u8text("Extracting Result"));
                PluginParameter converter;
                // Every row names its cells alike: the names (and their
                // lookup keys) are made once, by a variable of each name.
                std::vector<MoxVariable> cellNames(columns);
                for (fmx::uint32 c = 0; c < columns; ++c)
                    cellNames[c].setName(numberedName(c));
                // Rows and cells start as copies of one blank variable: a
                // variable made anew reads the clock for its date slot.
                const MoxVariable blank;
                MoxVariableArray::VariableList& resultRows = outResult->mutableVariableArray();
                for (fmx::uint32 r = 0; r < rowCount; ++r) {
                    const fmx::DataVect& row = rows->At(r);
                    // A row shorter than the first is read as far as it goes.
                    const fmx::uint32 cells = cellsOfRow(row, columns);
                    // The row is made in its place in the result and its cells
                    // in their place in the row. "#" and digits are their own
                    // trimmed and upper-cased form, so the name needs neither.
                    MoxVariable& rowVariable = resultRows.emplace_back(blank);
                    try {
                        rowVariable.mutableName() = numberedName(r);
                        rowVariable.mutableNameUppercase() = rowVariable.name();
                        rowVariable.setType(MoxVariableTypeArray);
                        MoxVariableArray::VariableList& rowCells =
                            rowVariable.mutableArrayValue().mutableVariableArray();
                        for (fmx::uint32 c = 0; c < cells; ++c) {
                            MoxVariable& cell = rowCells.emplace_back(blank);
                            converter.extract(row.At(c), &cell);
                            cell.mutableName() = cellNames[c].name();
                            cell.mutableNameUppercase() = cellNames[c].nameUppercase();
                        }
                    } catch (...) {
                        // A row the host failed to give is not left half read.
                        resultRows.pop_back();
                        throw;
                    }
                }
                logLine(scope, __LINE__, u8text("Done"));
            }
        }
    }
    if (!result.empty())
        logLine(scope, __LINE__, result);
    return result;
}

ucstring sqlExecuteSQL(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& sql,
                       const fmx::DataVect& parameters, ucstring* outResult, unichar fieldSeparator,
                       unichar recordSeparator, bool safeToExecute, bool forceQueue, short* errorCode,
                       ucstring* ioQueueItemID)
{
    const std::unique_ptr<FunctionDebug> scope =
        functionDebugScope(kSourceFile, __LINE__, "sqlExecuteSQL (ucstring result)");
    ucstring result;
    const ucstring fileName = stringTrim(inFileName);
    if (sql.empty()) {
        result = u8text("You must specify an SQL Expression.");
    } else if (outResult == nullptr) {
        result = u8text("Output String is NULL.");
    } else {
        outResult->clear();
        if (errorCode != nullptr)
            *errorCode = 0;
        if (shouldQueue(sql, safeToExecute, forceQueue)) {
            result = queueStatement(scope, fmEnv, fileName, sql, parameters, ioQueueItemID);
            if (result.empty())
                *outResult = u8text("SQL Queued.");
        } else if (constFMAPIVersion() >= 54) {
            logLine(scope, __LINE__,
                    StrCatSeed() + u8text("ExecuteFileSQLTextResult (first 100 chars): ") +
                        stringLeft(sql, kLoggedStatementUnits));
            StatementTexts texts(sql, fileName);
            fmx::DataAutoPtr answer;
            const fmx::errcode fmError = fmEnv.ExecuteFileSQLTextResult(*texts.statement, *texts.file, parameters,
                                                                        *answer, fieldSeparator, recordSeparator);
            logLine(scope, __LINE__, u8text("Returned from FileMaker"));
            if (errorCode != nullptr)
                *errorCode = fmError;
            ucstring answerText = ucstringFromFMXText(answer->GetAsText());
            if (fmError == 0) {
                *outResult = std::move(answerText);
            } else {
                logLine(scope, __LINE__, StrCatSeed() + u8text("Complete SQL Statement: ") + sql);
                result = executingError(answerText.empty() ? ucstringFromFMError(fmError) : answerText);
            }
        } else if (constFMAPIVersion() >= 52) {
            fmx::RowVectAutoPtr rows;
            const fmx::errcode fmError =
                runRowSet(scope, fmEnv, sql, fileName, parameters, *rows, errorCode, "Returned from FileMaker");
            if (fmError == 0)
                result = composeRows(scope, *rows, fieldSeparator, recordSeparator, outResult);
            else
                result = rowSetFailure(scope, sql, *rows, fmError);
        } else {
            result = notSupportedHere(scope, sql, errorCode, true);
        }
    }
    if (!result.empty())
        logLine(scope, __LINE__, result);
    return result;
}

ucstring sqlExecuteSQL(const fmx::ExprEnv& fmEnv, const ucstring& fileName, const ucstring& sql,
                       const fmx::DataVect& parameters, ucstringlist* outResult, unichar fieldSeparator,
                       unichar recordSeparator, bool safeToExecute, bool forceQueue, short* errorCode,
                       ucstring* ioQueueItemID)
{
    const std::unique_ptr<FunctionDebug> scope =
        functionDebugScope(kSourceFile, __LINE__, "sqlExecuteSQL (ucstringlist result)");
    if (outResult == nullptr) {
        const ucstring result = u8text("Output List is NULL.");
        logLine(scope, __LINE__, result);
        return result;
    }
    outResult->clear();
    ucstring whole;
    const ucstring result = sqlExecuteSQL(fmEnv, fileName, sql, parameters, &whole, fieldSeparator, recordSeparator,
                                          safeToExecute, forceQueue, errorCode, ioQueueItemID);
    if (result.empty() && !whole.empty())
        stringlistSplitStringByLines(outResult, whole, StringLineEndingTypeAny, StringListTrimLineTypeNone);
    if (!result.empty())
        logLine(scope, __LINE__, result);
    return result;
}

ucstring envEvaluate(const fmx::ExprEnv& fmEnv, const ucstring& calc, ucstringlist* outResult, bool skipDebug,
                     short* errorCode)
{
    std::unique_ptr<FunctionDebug> scope;
    if (!skipDebug)
        scope = functionDebugScope(kSourceFile, __LINE__, "envEvaluate (ucstringlist result)");
    if (outResult == nullptr) {
        const ucstring result = u8text("Output List is NULL.");
        logLine(scope, __LINE__, result);
        return result;
    }
    outResult->clear();
    MoxVariable answer;
    const ucstring result = envEvaluate(fmEnv, calc, &answer, skipDebug, errorCode);
    if (result.empty())
        stringlistSplitStringByLines(outResult, answer.variableAsString(), StringLineEndingTypeAny,
                                     StringListTrimLineTypeBoth);
    else
        logLine(scope, __LINE__, result);
    return result;
}
