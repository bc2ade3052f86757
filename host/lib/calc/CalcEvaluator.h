// The test host's calculation evaluator: the part of the FileMaker calculation
// language that plug-ins send and that a user types at moxhost.
//
// Forms understood (names of functions, Get parameters and Let variables are
// matched ASCII-case-insensitively, as the host does):
//   "text" literals, where a backslash before ", \ or ¶ stands for that
//   character itself and an unescaped ¶ inside the literal is a return;
//   number literals (12, 3.25, .5), unary minus on numbers, True and False;
//   ¶ (the return, U+000D), the text operator &, parentheses, ; between
//   arguments, // and /* */ comments;
//   Let(name = value; result) and Let([a = 1; b = a & "x"]; result);
//   Get(FilePath | FileName | LayoutName | LayoutTableName | RecordID);
//   TableNames(file), TableIDs(file), LayoutNames(file), LayoutIDs(file),
//   FieldNames(file; layoutOrTable), FieldIDs(file; layoutOrTable),
//   FieldType(file; "Table::Field" or "Field"), ValueCount(text);
//   Date(month; day; year), Time(hours; minutes; seconds), Timestamp(date;
//   time), GetAsDate, GetAsTime, GetAsTimestamp and GetAsNumber of a value;
//   field references TO::Field of the current record;
//   every function a loaded plug-in registered, with its argument counts.
// Anything else fails with a host error number and a text saying what and
// where. The evaluator keeps no state between calls and may run on several
// threads at once (each with its own context), also re-entered from inside a
// plug-in function it called.
#pragma once

#include "../HostValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moxhost {

enum class CalcFieldClass { Normal, Calculated, Summary };

struct CalcTableOccurrence {
    std::u16string name;
    uint32_t id = 0;
};

struct CalcField {
    std::u16string name;
    uint32_t id = 0;
    ValueType type = ValueType::Text;  // Text, Number, Date, Time, Timestamp or Container
    CalcFieldClass fieldClass = CalcFieldClass::Normal;
    bool global = false;
};

struct CalcLayout {
    std::u16string name;
    uint32_t id = 0;
    std::u16string tableOccurrence;
    // Fields as placed on the layout: "Field" for one of the layout's own
    // table occurrence, "TO::Field" for a related one.
    std::vector<std::u16string> fields;
};

// A function a plug-in registered, as the host knows it.
struct CalcFunctionInfo {
    std::u16string name;  // as registered
    int minArgs = 0;
    int maxArgs = 0;  // -1: no upper limit
};

// What the evaluator needs of the host. hostcore implements it over the
// session (current file, layout, record, registered functions) and the
// hosted files.
class CalcContext {
public:
    virtual ~CalcContext() = default;

    // Get(...) of the environment the calculation runs in.
    virtual std::u16string filePath() = 0;         // Get(FilePath)
    virtual std::u16string fileName() = 0;         // Get(FileName), without extension
    virtual std::u16string layoutName() = 0;       // Get(LayoutName)
    virtual std::u16string layoutTableName() = 0;  // Get(LayoutTableName)
    virtual int64_t recordID() = 0;                // Get(RecordID); 0 when there is no current record

    // Schema of an open file. fileName is the text the calculation passed;
    // the context finds the file as the host does (calcFileNameMatches).
    // nullopt: no such file is open; the design functions then answer "".
    // Lists come in the file's own order.
    virtual std::optional<std::vector<CalcTableOccurrence>> tableOccurrences(std::u16string_view fileName) = 0;
    virtual std::optional<std::vector<CalcLayout>> layouts(std::u16string_view fileName) = 0;
    // The fields seen through one table occurrence (its name as listed by
    // tableOccurrences); nullopt when the file or the occurrence is missing.
    virtual std::optional<std::vector<CalcField>> fields(std::u16string_view fileName,
                                                         std::u16string_view tableOccurrence) = 0;

    // The host's conversion of a value to another type (GetAsDate and the
    // like, and the arguments of Date, Time and Timestamp); nullopt when the
    // value cannot be read so. The default converts nothing.
    virtual std::optional<HostValue> convert(const HostValue& value, ValueType type) { return std::nullopt; }
    // The value of a field of the current record, named "TO::Field"; nullopt
    // when there is no such field or no current record. The default has none.
    virtual std::optional<HostValue> fieldValue(std::u16string_view tableOccurrence, std::u16string_view field)
    {
        return std::nullopt;
    }

    // Plug-in functions. findFunction: nullopt when no loaded plug-in
    // registered that name (matched ASCII-case-insensitively).
    virtual std::optional<CalcFunctionInfo> findFunction(std::u16string_view name) = 0;
    // Calls a function found above with its evaluated arguments (argument
    // counts already checked). Answers 0 with the function's value in result,
    // or a host error number (errorText may then say more, UTF-8).
    virtual int32_t callFunction(const CalcFunctionInfo& function, const std::vector<HostValue>& args,
                                 HostValue& result, std::string& errorText) = 0;
};

// Host error numbers the evaluator answers with.
namespace calcerror {
constexpr int32_t None = 0;
constexpr int32_t FieldMissing = 102;  // a bare name that is no Let variable
constexpr int32_t Generic = 1200;      // e.g. nesting too deep, minus on a non-number
constexpr int32_t TooFewParameters = 1201;
constexpr int32_t TooManyParameters = 1202;
constexpr int32_t UnexpectedEnd = 1203;
constexpr int32_t OperandExpected = 1204;  // number, text constant, field name or "(" expected
constexpr int32_t CommentNotTerminated = 1205;
constexpr int32_t TextNotTerminated = 1206;
constexpr int32_t UnbalancedParenthesis = 1207;
constexpr int32_t FunctionNotFound = 1208;
constexpr int32_t NameMissing = 1209;  // Let without a variable name
constexpr int32_t OperatorExpected = 1212;
constexpr int32_t VariableDefinedTwice = 1213;
constexpr int32_t InvalidGetParameter = 1215;
}  // namespace calcerror

struct CalcResult {
    int32_t error = calcerror::None;  // 0: value holds the answer
    std::string errorText;            // UTF-8; what failed and at which position (1-based unit)
    HostValue value;                  // Text, Number, or what a plug-in function gave
};

class CalcEvaluator {
public:
    explicit CalcEvaluator(CalcContext& context) : context_(context) {}

    // Evaluates one calculation. Never throws: a failure of the context
    // (an exception, such as std::bad_alloc) becomes error 1200 with its text.
    CalcResult evaluate(std::u16string_view calculation);

    // Deepest nesting of parentheses, function calls and Let accepted; deeper
    // calculations fail with 1200 instead of exhausting the host thread's stack.
    static constexpr int kMaxDepth = 200;

private:
    CalcContext& context_;
};

// The text form of a value as & and the design functions use it: numbers in
// their decimal digits, dates M/D/YYYY, times H:MM:SS (fraction when not 0),
// containers by their name, booleans 1/0.
std::u16string calcValueAsText(const HostValue& value);

// How the host matches a file name written in a calculation against an open
// file's name (without extension): ASCII-case-insensitively, with or without
// the extension ".fmp12".
bool calcFileNameMatches(std::u16string_view given, std::u16string_view fileName);

}  // namespace moxhost
