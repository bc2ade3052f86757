// The frame every calculation function runs in: take the configuration lock,
// find the caller's session entry, let the preferences reload when their
// file changed, release the lock, turn the host's arguments into variables,
// do the work, and write one typed result back into the host's value. No
// exception leaves the frame, and the host always gets error code 0.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "PluginVariables.h"
#include "fmx/fmx.h"
#include "platform/MoxDebug.h"
#include "text/MoxVariable.h"
#include "text/MoxVariableArray.h"
#include "text/ucstring.h"

// The two texts of the frame itself; they carry no function name.
inline constexpr char kPluginNoResultText[] = "ERROR: Plugin Function did not set a result.";
inline constexpr char kPluginUnhandledExceptionText[] = "ERROR: Plug-in Function caught an unhandled exception.";

// The first half of the frame. Error text, empty on success. The lock is
// released on every way out, an exception from a host call included (which
// then travels on to the caller).
[[nodiscard]] ucstring functionBegin(PluginVariables** outPluginVars, const fmx::ExprEnv& fmEnv,
                                     const fmx::DataVect& inParams, MoxVariableArray* outParams);
// Writes the result by its type into the host value, host text in the first
// argument's locale (the system locale when there is none). Whole numbers are
// written exactly, whatever their size.
void functionEnd(const MoxVariable& inResult, fmx::Data& outResult, const fmx::DataVect& inParams);

// What a function's body sees and sets.
class PluginFunctionCall {
public:
    PluginFunctionCall(const char* functionName, const fmx::ExprEnv& environment, const fmx::DataVect& inParams,
                       fmx::Data& outResult, FunctionDebug* scope);

    const fmx::ExprEnv& environment;
    const fmx::DataVect& inParams;
    fmx::Data& outResult;
    // The caller's session entry.
    PluginVariables* pluginVars = nullptr;
    // The arguments, unnamed, in order.
    MoxVariableArray params;
    // The result; type none until the body sets it.
    MoxVariable result;
    // The body wrote outResult itself (the record-data and container reads):
    // the frame then leaves it alone.
    bool wroteHostResult = false;
    // The result is a secret (a password read back in clear): the frame
    // never writes it to the debug log.
    bool secretResult = false;
    // Null while debug logging is off.
    FunctionDebug* scope;

    // The call fails with "ERROR: <function>: <reason>". The text wins over
    // any result the body set before or sets after.
    void setError(const ucstring& reason);
    void setError(const char* reason);
    bool failed() const { return !_errorText.empty(); }
    const ucstring& errorText() const { return _errorText; }
    const char* functionName() const { return _functionName; }

private:
    // The name the callback was given, a literal: no copy made per call.
    const char* _functionName;
    ucstring _errorText;
};

namespace plugincallframe {
// The frame proper, with the body reached through a plain function pointer
// so that nothing here can throw before the protected part.
using Body = void (*)(void* context, PluginFunctionCall& call);
// sourceFolder goes in front of the debug source "Function_<functionName>"
// ("functions/" for the calculation functions of that folder).
fmx::errcode run(const char* functionName, unsigned int line, const fmx::ExprEnv& environment,
                 const fmx::DataVect& inParams, fmx::Data& outResult, Body body, void* context) noexcept;
fmx::errcode run(const char* sourceFolder, const char* functionName, unsigned int line, const fmx::ExprEnv& environment,
                 const fmx::DataVect& inParams, fmx::Data& outResult, Body body, void* context) noexcept;
}  // namespace plugincallframe

// The callback of the function named `functionName` (as registered, without
// the prefix) runs `body(call)` inside the frame:
//   return pluginFunctionFrame("GetFMErrorText", __LINE__, environment, inParams, outResult,
//                              [](PluginFunctionCall& call) { ... });
// Its debug scope is named "<functionName>FunctionCallback" in the source
// "Function_<functionName>".
template <class Body>
fmx::errcode pluginFunctionFrame(const char* functionName, unsigned int line, const fmx::ExprEnv& environment,
                                 const fmx::DataVect& inParams, fmx::Data& outResult, Body&& body) noexcept
{
    auto invoke = [](void* context, PluginFunctionCall& call) {
        (*static_cast<std::remove_reference_t<Body>*>(context))(call);
    };
    return plugincallframe::run(functionName, line, environment, inParams, outResult, invoke,
                                const_cast<void*>(static_cast<const void*>(std::addressof(body))));
}

// The same frame for a function whose source lies in a folder of its own:
// its debug source is "<sourceFolder>Function_<functionName>".
template <class Body>
fmx::errcode pluginFunctionFrameIn(const char* sourceFolder, const char* functionName, unsigned int line,
                                   const fmx::ExprEnv& environment, const fmx::DataVect& inParams, fmx::Data& outResult,
                                   Body&& body) noexcept
{
    auto invoke = [](void* context, PluginFunctionCall& call) {
        (*static_cast<std::remove_reference_t<Body>*>(context))(call);
    };
    return plugincallframe::run(sourceFolder, functionName, line, environment, inParams, outResult, invoke,
                                const_cast<void*>(static_cast<const void*>(std::addressof(body))));
}
