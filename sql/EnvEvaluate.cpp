/*
 * Has the host evaluate a calculation and turns the answer into a typed variable or a text. Both
 * public forms end in the shared evaluate, which checks its arguments, copies the calculation into
 * a host object, calls the host, and then converts the answer or words the error. The text form
 * asks it for one thing more, the exact digits of a whole number, and prefers those to the
 * variable's own text. An empty error text means success at each level.
 */
#include "EnvEvaluate.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>

#include "FMErrorText.h"
#include "MoxDebug.h"
#include "PluginParameter.h"
#include "text/StrCat.h"
#include "text/StringUtils.h"

namespace {

const char kSourceFile[] = "_Common/FMPlugin/Plugin_SQL";
constexpr std::size_t kLoggedCalcUnits = 100;

// A null answer also spares the caller work: evaluate builds its progress lines only when it has a
// scope.
std::unique_ptr<FunctionDebug> scopeUnlessSkipped(bool skipDebug, unsigned int line, const char* name)
{
    if (skipDebug || debugMode() == DebugModeTypeOff)
        return nullptr;
    return functionDebugScope(kSourceFile, line, name);
}

// The digits of a whole number in the host's decimal text ("-12", "40.00"),
// or empty when the text holds a fraction or is not a plain decimal.
ucstring wholeNumberDigits(const ucstring& decimal)
{
    // Reads an optional minus, digits, then a point followed by zeros, and accepts the text only
    // if that reaches its end: "40.00" does, "40.5" stops at the 5 and "1e5" at the e.
    std::size_t i = 0;
    const bool negative = i < decimal.size() && decimal[i] == unichar('-');
    if (negative)
        ++i;
    const std::size_t digitsBegin = i;
    while (i < decimal.size() && decimal[i] >= unichar('0') && decimal[i] <= unichar('9'))
        ++i;
    const std::size_t digitsEnd = i;
    // At least one digit must precede the point, so "", "-" and ".5" end here.
    if (digitsEnd == digitsBegin)
        return ucstring();
    if (i < decimal.size() && decimal[i] == unichar('.')) {
        ++i;
        while (i < decimal.size() && decimal[i] == unichar('0'))
            ++i;
    }
    if (i != decimal.size())
        return ucstring();
    // Stops short of the last digit, so "007" gives "7" and "000" still gives "0".
    std::size_t first = digitsBegin;
    while (first + 1 < digitsEnd && decimal[first] == unichar('0'))
        ++first;
    ucstring digits = decimal.substr(first, digitsEnd - first);
    // Zero gets no sign back: "-0.00" gives "0".
    if (negative && digits != ucstringFromUTF8CStr("0"))
        digits.insert(digits.begin(), unichar('-'));
    return digits;
}

// The host's own decimal text of a number answer: exact where the double of
// the variable form is not (integers beyond 2^53).
ucstring exactWholeNumber(const fmx::Data& answer)
{
    fmx::TextAutoPtr decimal;
    answer.GetAsNumber().AsText(*decimal);
    return wholeNumberDigits(ucstringFromFMXText(*decimal));
}

// The variable form; with exactText given, a whole-number answer also leaves
// its exact digits there.
ucstring evaluate(const fmx::ExprEnv& fmEnv, const ucstring& calc, MoxVariable* outResult, bool skipDebug,
                  short* errorCode, ucstring* exactText)
{
    const std::unique_ptr<FunctionDebug> scope =
        scopeUnlessSkipped(skipDebug, __LINE__, "envEvaluate (MoxVariable result)");
    ucstring result;
    // These two refusals come before any write, so *outResult and *errorCode keep their old
    // values.
    if (calc.empty()) {
        result = ucstringFromUTF8CStr("You must specify a Calculation.");
    } else if (outResult == nullptr) {
        result = ucstringFromUTF8CStr("Output Variable is NULL.");
    } else {
        // Cleared ahead of the host call, so that neither a host error nor an exception leaves an
        // earlier answer in place.
        outResult->clear(true);
        if (errorCode != nullptr)
            *errorCode = 0;
        if (scope)
            logLine(scope, __LINE__,
                    StrCatSeed() + ucstringFromUTF8CStr("Evaluate (first 100 chars): ") +
                        stringLeft(calc, kLoggedCalcUnits));
        // The host takes a 32-bit length; unchecked, the cast below would silently shorten a
        // longer calculation.
        if (calc.size() > std::numeric_limits<fmx::uint32>::max())
            throw std::length_error("calculation too long for the host");
        fmx::TextAutoPtr expression;
        fmx::DataAutoPtr answer;
        // The length is passed along, so no terminator is needed; the cast relies on ucstring
        // units being as wide as fmx::unichar16.
        expression->AssignUnicodeWithLength(reinterpret_cast<const fmx::unichar16*>(calc.data()),
                                            static_cast<fmx::uint32>(calc.size()));
        const fmx::errcode fmError = fmEnv.Evaluate(*expression, *answer);
        if (scope)
            logLine(scope, __LINE__, ucstringFromUTF8CStr("Returned from FileMaker."));
        if (errorCode != nullptr)
            *errorCode = fmError;
        if (fmError != 0) {
            result = StrCatSeed() + ucstringFromUTF8CStr("Error Evaluating; FileMaker Error: ") +
                     ucstringFromFMError(fmError);
        } else {
            PluginParameter converter;
            converter.extract(*answer, outResult);
            // As a double, 9007199254740993 becomes 9007199254740992; the host's decimal text
            // keeps the last digit. A fraction leaves *exactText empty.
            if (exactText != nullptr && outResult->type() == MoxVariableTypeFloat)
                *exactText = exactWholeNumber(*answer);
        }
    }
    if (!result.empty())
        logLine(scope, __LINE__, result);
    return result;
}

}  // namespace

ucstring envEvaluate(const fmx::ExprEnv& fmEnv, const ucstring& calc, MoxVariable* outResult, bool skipDebug,
                     short* errorCode)
{
    return evaluate(fmEnv, calc, outResult, skipDebug, errorCode, nullptr);
}

ucstring envEvaluate(const fmx::ExprEnv& fmEnv, const ucstring& calc, ucstring* outResult, bool skipDebug,
                     short* errorCode)
{
    const std::unique_ptr<FunctionDebug> scope =
        scopeUnlessSkipped(skipDebug, __LINE__, "envEvaluate (ucstring result)");
    ucstring result;
    if (outResult == nullptr) {
        result = ucstringFromUTF8CStr("Output String is NULL.");
    } else {
        outResult->clear();
        // The answer goes into a local variable first, so *outResult is filled only after success.
        MoxVariable answer;
        ucstring exact;
        result = evaluate(fmEnv, calc, &answer, skipDebug, errorCode, &exact);
        // 12.00 comes out as "12" from the exact digits; 12.5 has none and takes the variable's
        // text.
        if (result.empty())
            *outResult = exact.empty() ? answer.variableAsString() : exact;
    }
    if (!result.empty())
        logLine(scope, __LINE__, result);
    return result;
}
