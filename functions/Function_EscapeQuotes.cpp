// EscapeQuotes( Text ): the text as an SQL string literal.
#include <utility>

#include "Function__Common.h"
#include "FunctionCallbacks.h"
#include "PluginParameter.h"
#include "SQLLiterals.h"

namespace {

void escapeQuotes(PluginFunctionCall& call)
{
    ucstring working;
    MoxVariableArray::const_iterator position;
    if (call.params.variableAtIndex(0, &position)) {
        // A number is written exactly, in the host's own digits: not cut to
        // six digits (3.1415926 must not turn into 3.14159 inside a
        // statement), nor rounded through a double.
        if (position->type() == MoxVariableTypeFloat && call.inParams.Size() > 0 &&
            call.inParams.At(0).GetNativeType() == fmx::kDTNumber) {
            fmx::TextAutoPtr digits;
            call.inParams.AtAsNumber(0).AsText(*digits);
            working = ucstringFromFMXText(*digits);
        } else {
            working = position->variableAsString();
        }
    }
    // Joined plainly, so that a U+0000 inside the text passes through whole.
    ucstring answer;
    answer.reserve(working.size() + 2);
    answer += unichar('\'');
    answer += sqlEscapeString(working);
    answer += unichar('\'');
    call.result.setStringValue(std::move(answer));
}

}  // namespace

fmx::errcode EscapeQuotesFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                          const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return functionCallbackFrame("EscapeQuotes", __LINE__, environment, inParams, outResult, escapeQuotes);
}
