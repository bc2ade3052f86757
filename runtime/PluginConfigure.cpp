// Configure: preferences, the three debug-log settings and one field of one
// record, set and read from a calculation.
#include <cstdint>
#include <memory>
#include <string>

#include "MoxDebug.h"
#include "MoxDebugLog.h"
#include "PluginCallFrame.h"
#include "PluginCallbacks.h"
#include "PluginConfig.h"
#include "PluginDebugSettings.h"
#include "PluginLifecycle.h"
#include "PluginPrefsEx.h"
#include "PluginSeams.h"
#include "SQLRecords.h"
#include "text/StrCat.h"
#include "text/StringUtils.h"

namespace {

enum class Setting { None, DebugMode, ExtraDebugInfo, UseSystemLog, Password };

// The three setting names win over "PASSWORD", which wins over stored names.
Setting settingOf(const ucstring& upperName)
{
    if (upperName == u8text("DEBUGMODE") || upperName == u8text("DEBUG MODE"))
        return Setting::DebugMode;
    if (upperName == u8text("EXTRADEBUGINFO") || upperName == u8text("EXTRA DEBUG INFO"))
        return Setting::ExtraDebugInfo;
    if (upperName == u8text("USESYSTEMLOG") || upperName == u8text("USE SYSTEM LOG"))
        return Setting::UseSystemLog;
    if (PluginPrefsEx::isPasswordPrefName(upperName))
        return Setting::Password;
    return Setting::None;
}

ucstring parameterText(const MoxVariableArray& params, std::size_t index)
{
    MoxVariableArray::const_iterator position;
    if (index >= params.size() || !params.variableAtIndex(index, &position))
        return ucstring();
    return position->variableAsString();
}

struct ConfigureRequest {
    ucstring action;  // trimmed, upper-cased
    ucstring name;    // trimmed, own case
    ucstring upperName;
    ucstring value;  // as given
    bool valueGiven = false;
};

// What a SET may change before its save: the preference sets (the save itself
// adds its keys), the file state they reflect, the debug log's settings and,
// for a password, the value kept for it outside the file. A SET whose save
// fails puts all of it back, so that it has changed nothing and no later save
// writes it.
class SetUndo {
public:
    SetUndo(PluginPrefsEx& prefs, const ConfigureRequest& request, bool password)
        : _prefs(prefs), _systemPrefs(prefs.systemPrefs()), _localPrefs(prefs.localPrefs()),
          _loadTime(prefs.loadTime()), _lastCheckTime(prefs.lastCheckTime()), _debugOn(debugMode() != DebugModeTypeOff),
          _extra(extraDebugInfo()), _systemLog(useSystemLog())
    {
        if (password) {
            MoxVariableArray::const_iterator stored;
            if (prefs.localPrefs().variableWithName(request.name, &stored) ||
                prefs.systemPrefs().variableWithName(request.name, &stored)) {
                ucstring error;
                _password = prefs.passwordPref(request.name, ucstring(), &error);
                _passwordName = request.name;
                _restorePassword = error.empty();
            }
        }
    }

    void undo()
    {
        // The value kept outside the file first: putting it back stores it
        // into the sets, which are then put back whole.
        if (_restorePassword)
            (void)_prefs.setPasswordPref(_passwordName, _password);
        _prefs.mutableSystemPrefs() = _systemPrefs;
        _prefs.mutableLocalPrefs() = _localPrefs;
        _prefs.mutableLoadTime() = _loadTime;
        _prefs.setLastCheckTime(_lastCheckTime);
        if (_debugOn != (debugMode() != DebugModeTypeOff) || _extra != extraDebugInfo() || _systemLog != useSystemLog())
            pluginApplyDebugSettings(_debugOn, _extra, _systemLog);
    }

private:
    PluginPrefsEx& _prefs;
    MoxVariableArray _systemPrefs;
    MoxVariableArray _localPrefs;
    MoxDateTime _loadTime;
    std::uint32_t _lastCheckTime;
    bool _debugOn;
    bool _extra;
    bool _systemLog;
    bool _restorePassword = false;
    ucstring _passwordName;
    ucstring _password;
};

// Answers the SET; the preferences are saved by the caller.
ucstring applySet(PluginFunctionCall& call, PluginPrefsEx& prefs, const ConfigureRequest& request, bool* outFailed)
{
    const bool on = stringParseBoolean(request.value);
    switch (settingOf(request.upperName)) {
    case Setting::DebugMode:
        if (on)
            setDebugMode(DebugModeTypeOn, u8text(kPluginAppName), u8text(kPluginVersionText),
                         u8text(kPluginCoreVersionText));
        else
            setDebugMode(DebugModeTypeOff, ucstring(), ucstring(), ucstring());
        return StrCatSeed() +
               u8text(on ? "Debugging turned on; file location=" : "Debugging turned off; file location=") +
               debugLogFolderName();
    case Setting::ExtraDebugInfo:
        setExtraDebugInfo(on);
        return u8text(on ? "Extra debugging turned on." : "Extra debugging turned off.");
    case Setting::UseSystemLog:
        setUseSystemLog(on);
        return u8text(on ? "Now also logging to the system log." : "No longer logging to the system log.");
    case Setting::Password:
    case Setting::None: break;
    }
    // A name the file would not give back is refused before anything changes:
    // written raw, it cut the file at its line and took every later
    // preference with it at the next save.
    const ucstring nameError = MoxVariableArray::variableNameIsWritable(request.name);
    if (!nameError.empty()) {
        *outFailed = true;
        return nameError;
    }
    if (settingOf(request.upperName) == Setting::Password) {
        const ucstring error = prefs.setPasswordPref(request.name, request.value);
        if (!error.empty()) {
            *outFailed = true;
            return StrCatSeed() + u8text("Could not set preference: ") + error;
        }
        return u8text("Preference set.");
    }
    const ucstring error = request.value.find(unichar('\r')) != ucstring::npos
                               ? prefs.setListPref(request.name, request.value)
                               : prefs.setStringPref(request.name, request.value);
    if (!error.empty()) {
        *outFailed = true;
        return error;
    }
    return u8text("Preference set.");
}

// One field of one record of the current file: the name is the table
// occurrence, the value the field; the fourth parameter is stored exactly
// as given, the fifth is the record ID.
void setField(PluginFunctionCall& call, const ConfigureRequest& request)
{
    MoxVariableArray::const_iterator recordParam;
    std::int64_t recID = 0;
    ucstring error;
    if (call.params.variableAtIndex(4, &recordParam) &&
        !sqlRecordIDFromArgument(call.inParams.At(4), *recordParam, &recID)) {
        error = u8text("The record ID must be a whole number.");
    } else if (!sqlRecordIDIsValid(recID)) {
        error = sqlRecordDoesNotExist(recID);
    } else {
        MoxVariable field;
        field.setName(stringTrim(request.value));
        field.setStringValue(parameterText(call.params, 3));
        MoxVariableArray fields;
        (void)fields.addVariable(field, true);
        error = sqlUpdateRecordByID(call.environment, ucstring(), request.name, static_cast<std::uint32_t>(recID),
                                    fields, true, true, true, false);
    }
    if (error.empty())
        call.result.setStringValue(u8text("OK"));
    else
        call.setError(StrCatSeed() + u8text("Couldn't set field: ") + error);
}

void configureBody(PluginFunctionCall& call)
{
    ConfigureRequest request;
    request.action = stringUpperCase(stringTrim(parameterText(call.params, 0)));
    request.name = stringTrim(parameterText(call.params, 1));
    request.upperName = stringUpperCase(request.name);
    request.value = parameterText(call.params, 2);
    request.valueGiven = call.params.size() >= 3;

    const bool isSet = request.action == u8text("SET");
    const bool isGet = request.action == u8text("GET");
    const bool isSetField = request.action == u8text("SETFIELD");
    if (!isSet && !isGet && !isSetField) {
        call.setError(pluginAppPrefs(ucstring()));
        return;
    }

    if (isSetField) {
        // Without the configuration lock: other threads need not wait while
        // the host runs the update.
        setField(call, request);
        return;
    }

    PluginConfigLockHold lock;
    if (!lock.held()) {
        call.setError(StrCatSeed() + u8text("Could not get Plugin Config Lock: ") + lock.error());
        return;
    }
    MoxVariableArray::iterator prefsVar;
    const ucstring varError = getMutablePluginConfigVar(u8text("PluginPrefs"), &prefsVar);
    if (!varError.empty()) {
        call.setError(StrCatSeed() + u8text("Could not get Plugin Prefs Config Var: ") + varError);
        return;
    }
    auto* prefs = static_cast<PluginPrefsEx*>(prefsVar->pointerValue());
    if (prefs == nullptr) {
        call.setError("PluginPrefs ConfigVar is NULL.");
        return;
    }

    const Setting setting = settingOf(request.upperName);
    if (isSet) {
        const ucstring addHelpName = u8text("AddHelp");
        const bool addHelpBefore = prefs->booleanPref(addHelpName, true);
        bool failed = false;
        SetUndo undo(*prefs, request, setting == Setting::Password);
        const ucstring answer = applySet(call, *prefs, request, &failed);
        ucstring saveError;
        const bool saved = failed || prefs->save(&saveError);
        if (failed) {
            call.setError(answer);
        } else if (!saved) {
            undo.undo();
            call.setError(StrCatSeed() + u8text("Could not save preferences: ") + saveError);
        } else {
            call.result.setStringValue(answer);
        }
        const bool addHelpChanged = prefs->booleanPref(addHelpName, true) != addHelpBefore;
        // The host's calls run without the configuration lock: the host may
        // wait there for calls that in turn wait for the lock.
        lock.release();
        if (addHelpChanged) {
            logLine(call.scope, __LINE__,
                    u8text("User changed the 'Add Help' setting; unregistering and reregistering functions"));
            // Its answer is not the caller's: Configure has answered already.
            const PluginRegistrar registrar = pluginRegistrar();
            if (registrar.reregisterFunctions)
                (void)registrar.reregisterFunctions();
        }
        return;
    }

    // GET
    switch (setting) {
    case Setting::DebugMode:
        call.result.setStringValue(u8text(debugMode() != DebugModeTypeOff ? "Debugging is on." : "Debugging is off."));
        break;
    case Setting::ExtraDebugInfo:
        call.result.setStringValue(u8text(extraDebugInfo() ? "Extra debugging is on." : "Extra debugging is off."));
        break;
    case Setting::UseSystemLog:
        call.result.setStringValue(
            u8text(useSystemLog() ? "Logging to the system log." : "Not logging to the system log."));
        break;
    case Setting::Password: {
        ucstring error;
        const ucstring clear = prefs->passwordPref(request.name, ucstring(), &error);
        if (!error.empty())
            call.setError(StrCatSeed() + u8text("Could not get preference: ") + error);
        else
            call.result.setStringValue(clear);
        // The frame writes the answer to the log, but never the clear value.
        call.secretResult = true;
        break;
    }
    case Setting::None:
        if (prefs->prefExists(request.name)) {
            call.result = prefs->pref(request.name, MoxVariable());
        } else if (request.valueGiven) {
            if (stringUpperCase(stringTrim(request.value)) == u8text("<BLANK>"))
                call.result.setStringValue(ucstring());
            else
                call.result.setStringValue(request.value);
        } else {
            call.setError(StrCatSeed() + u8text("Could not get preference: Unknown preference name: ") + request.name);
        }
        break;
    }
}

}  // namespace

fmx::errcode ConfigureFunctionCallback(short functionID, const fmx::ExprEnv& environment, const fmx::DataVect& inParams,
                                       fmx::Data& outResult)
{
    return pluginFunctionFrame("Configure", __LINE__, environment, inParams, outResult,
                               [](PluginFunctionCall& call) { configureBody(call); });
}
