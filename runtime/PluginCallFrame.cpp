#include "PluginCallFrame.h"

#include <memory>
#include <mutex>
#include <optional>

#include "PluginConfig.h"
#include "PluginParameter.h"
#include "PluginPrefsEx.h"
#include "platform/MoxDebugLog.h"

namespace {

const char* const kSource = "Plugin_Main";

void writeText(const ucstring& value, fmx::Data& outResult, const fmx::Locale& locale)
{
    fmx::TextAutoPtr hostText;
    ucstringToFMXText(value, hostText);
    outResult.SetAsText(*hostText, locale);
}

void writeNoResult(fmx::Data& outResult, const fmx::Locale& locale)
{
    if (debugMode())
        debugOutput(kSource, __LINE__, std::string(kPluginNoResultText), 0);
    writeText(u8text(kPluginNoResultText), outResult, locale);
}

}  // namespace

ucstring functionBegin(PluginVariables** outPluginVars, const fmx::ExprEnv& fmEnv, const fmx::DataVect& inParams,
                       MoxVariableArray* outParams)
{
    // One wait for the whole first half: the session lookup takes the lock
    // again, and for its holder that is immediate.
    PluginConfigLockHold hold;
    if (!hold.held())
        return u8text("Could not get Plugin Config Lock: ") + hold.error();

    PluginVariables* entry = nullptr;
    const ucstring sessionError = pluginVariablesForSession(&fmEnv, &entry, true);
    if (!sessionError.empty())
        return sessionError;
    if (outPluginVars != nullptr)
        *outPluginVars = entry;

    MoxVariableArray::const_iterator position;
    static const ucstring kPrefsName = u8text("PluginPrefs");
    const ucstring lookupError = getPluginConfigVar(kPrefsName, &position);
    if (!lookupError.empty())
        return u8text("Could not get PluginPrefs Config Var: ") + lookupError;
    auto* prefs = static_cast<PluginPrefsEx*>(position->pointerValue());
    if (prefs == nullptr)
        return u8text("PluginPrefs Config Var is NULL.");
    prefs->load(false);
    // The arguments are the caller's own: converting them (host calls and
    // text work, the longest part of this half) holds up no other session.
    hold.release();

    if (outParams != nullptr) {
        const std::unique_lock<std::mutex> parameterHold = entry->lockParameter();
        // Each argument is read straight into its place, not copied there; one
        // whose reading fails midway is taken out again.
        MoxVariableArray::VariableList& params = outParams->mutableVariableArray();
        const fmx::uint32 count = inParams.Size();
        for (fmx::uint32 i = 0; i < count; ++i) {
            params.emplace_back();
            try {
                entry->parameter.extract(inParams.At(i), &params.back());
            } catch (...) {
                params.pop_back();
                throw;
            }
        }
    }
    return ucstring();
}

void functionEnd(const MoxVariable& inResult, fmx::Data& outResult, const fmx::DataVect& inParams)
{
    // Made in place rather than on the heap.
    std::optional<fmx::LocaleAutoPtr> hostLocale;
    if (inParams.Size() > 0)
        hostLocale.emplace(inParams.At(0).GetLocale());
    else
        hostLocale.emplace(fmx::kLocaleSystem);
    const fmx::Locale* locale = &**hostLocale;

    switch (inResult.type()) {
    case MoxVariableTypeString:
        // The text itself, not a copy of it (variableAsString's answer).
        if (!inResult.stringValue().empty())
            writeText(inResult.stringValue(), outResult, *locale);
        break;
    case MoxVariableTypeArray: {
        const ucstring value = inResult.variableAsString();
        if (!value.empty())
            writeText(value, outResult, *locale);
        break;
    }
    case MoxVariableTypeInteger: {
        // All 64 bits: record and table IDs above 2^31 must not turn negative.
        fmx::FixPtAutoPtr number(0, 16);
        number->AssignInt64(inResult.integerValue());
        outResult.SetAsNumber(*number);
        break;
    }
    case MoxVariableTypeFloat: {
        fmx::FixPtAutoPtr number(0, 16);
        number->AssignDouble(inResult.floatValue());
        outResult.SetAsNumber(*number);
        break;
    }
    case MoxVariableTypeFloatString: {
        const ucstring value = inResult.stringValue().empty() ? u8text("0") : inResult.stringValue();
        fmx::TextAutoPtr hostText;
        ucstringToFMXText(value, hostText);
        outResult.SetAsText(*hostText, *locale, fmx::kDTText);
        outResult.ConvertData(fmx::kDTNumber);
        break;
    }
    case MoxVariableTypeList: {
        fmx::TextAutoPtr hostText;
        ucstringlistToFMXText(inResult.listValue(), hostText);
        outResult.SetAsText(*hostText, *locale);
        break;
    }
    case MoxVariableTypeDate: {
        const MoxDateTimeComponents date = inResult.timestampValue().decodeDate();
        fmx::DateTimeAutoPtr value;
        value->SetNormalizedDate(static_cast<fmx::int16>(date.month), static_cast<fmx::int16>(date.day),
                                 static_cast<fmx::int16>(date.year));
        outResult.SetAsDate(*value);
        break;
    }
    case MoxVariableTypeTime: {
        const MoxDateTimeComponents time = inResult.timestampValue().decodeTime();
        fmx::DateTimeAutoPtr value;
        value->SetNormalizedTime(time.hour, static_cast<fmx::int16>(time.minute), static_cast<fmx::int16>(time.second),
                                 static_cast<fmx::int32>(time.millisecond) * 1000);
        outResult.SetAsTime(*value);
        break;
    }
    case MoxVariableTypeTimestamp: {
        const MoxDateTimeComponents parts = inResult.timestampValue().decodeDateTime();
        fmx::DateTimeAutoPtr value;
        value->SetNormalizedDate(static_cast<fmx::int16>(parts.month), static_cast<fmx::int16>(parts.day),
                                 static_cast<fmx::int16>(parts.year));
        value->SetNormalizedTime(parts.hour, static_cast<fmx::int16>(parts.minute),
                                 static_cast<fmx::int16>(parts.second),
                                 static_cast<fmx::int32>(parts.millisecond) * 1000);
        outResult.SetAsTimeStamp(*value);
        break;
    }
    default: writeNoResult(outResult, *locale); break;
    }
}

PluginFunctionCall::PluginFunctionCall(const char* functionName, const fmx::ExprEnv& environment_,
                                       const fmx::DataVect& inParams_, fmx::Data& outResult_, FunctionDebug* scope_)
    : environment(environment_), inParams(inParams_), outResult(outResult_), scope(scope_), _functionName(functionName)
{
}

void PluginFunctionCall::setError(const ucstring& reason)
{
    _errorText = u8text("ERROR: ") + ucstringFromUTF8CStr(_functionName) + u8text(": ") + reason;
    result.setStringValue(_errorText);
}

void PluginFunctionCall::setError(const char* reason)
{
    setError(u8text(reason));
}

namespace plugincallframe {

fmx::errcode run(const char* functionName, unsigned int line, const fmx::ExprEnv& environment,
                 const fmx::DataVect& inParams, fmx::Data& outResult, Body body, void* context) noexcept
{
    return run("", functionName, line, environment, inParams, outResult, body, context);
}

fmx::errcode run(const char* sourceFolder, const char* functionName, unsigned int line, const fmx::ExprEnv& environment,
                 const fmx::DataVect& inParams, fmx::Data& outResult, Body body, void* context) noexcept
{
    // Held to the very end, the debug scope's last line included: shutdown
    // tears nothing down while the call may still use its session entry, the
    // preferences or the debug log. A call that arrives once shutdown has
    // begun finds the store gone.
    const PluginConfigUse use;
    std::string sourceFile;
    std::unique_ptr<FunctionDebug> scope;
    try {
        if (debugMode()) {
            sourceFile = std::string(sourceFolder) + "Function_" + functionName;
            scope = functionDebugScope(sourceFile, line, std::string(functionName) + "FunctionCallback");
        }
    } catch (...) {
        scope.reset();
    }

    try {
        PluginFunctionCall call(functionName, environment, inParams, outResult, scope.get());
        const ucstring beginError = use.entered() ? functionBegin(&call.pluginVars, environment, inParams, &call.params)
                                                  : pluginVarsCacheError(pluginConfigVariablesNullText());
        if (!beginError.empty())
            call.setError(beginError);
        else
            body(context, call);
        if (call.failed())
            call.result.setStringValue(call.errorText());
        if (!call.wroteHostResult) {
            functionEnd(call.result, outResult, inParams);
            if (scope && call.result.type() != MoxVariableTypeList && !call.secretResult)
                scope->output(__LINE__, call.result.variableAsString());
        }
    } catch (...) {
        // Logging is guarded apart: a log that fails must not keep the
        // answer from the host.
        try {
            if (debugMode())
                debugOutput(sourceFile.empty() ? std::string(kSource) : sourceFile, __LINE__,
                            std::string(kPluginUnhandledExceptionText), 0);
        } catch (...) {
        }
        logCallStack();
        try {
            fmx::LocaleAutoPtr locale(fmx::kLocaleSystem);
            writeText(u8text(kPluginUnhandledExceptionText), outResult, *locale);
        } catch (...) {
            // The host is unreachable even for the failure text: nothing more
            // can be told.
        }
    }
    return 0;
}

}  // namespace plugincallframe
