/*
 * Loads, imports and saves the preferences, and keeps password values protected in the local and
 * system sets it gets from the base class. A load tries the base's file first, then the newest
 * older version folder, and saves an import at once; that save also converts passwords still in
 * the old form. Password reads and writes pass through readPasswordPref and protectPasswordPref
 * with a key folder derived from the system path. Setting a password changes memory only, so a
 * save must follow to keep it.
 */
#include "PluginPrefsEx.h"

#include <memory>

#include "PluginDebugSettings.h"
#include "PluginPasswords.h"
#include "PluginSeams.h"
#include "platform/MoxDebug.h"
#include "platform/MoxStringListFile.h"
#include "text/StringUtils.h"

namespace {

const char* const kSource = "Plugin_PrefsEx";

}  // namespace

PluginPrefsEx::PluginPrefsEx()
{
    std::unique_ptr<FunctionDebug> scope;
    if (debugMode())
        scope = functionDebugScope(kSource, __LINE__, "PluginPrefsEx Constructor");
}

PluginPrefsEx::~PluginPrefsEx() = default;

ucstring& PluginPrefsEx::mutableImportedVersion()
{
    return _importedVersion;
}
const ucstring& PluginPrefsEx::importedVersion() const
{
    return _importedVersion;
}

bool PluginPrefsEx::load(bool forceLoad)
{
    // False here means that nothing was due. The same answer comes back below when there was
    // nothing to import, so a caller cannot tell the two apart.
    if (!needToLoad(forceLoad, nullptr) && !forceLoad)
        return false;
    if (PluginPrefs::load(forceLoad))
        return true;
    if (!importOlderVersion())
        return false;
    // The import is already in memory, so load answers true whatever this save returns.
    save();
    return true;
}

// Folders are ranked by their names read as numbers. With "1.5", "2.0" and "3.0" present, 1.5 is
// taken first, 2.0 replaces it, and 3.0 is passed over because it is not below 2.1. The imported
// name is cleared first, so it stays empty when the import fails.
bool PluginPrefsEx::importOlderVersion()
{
    _importedVersion.clear();
    MoxFileRefEx folder;
    folder.assign(systemPathRef());
    folder.removeLastItem();

    ucstringlist names;
    notePluginPrefsFileCall();
    folder.listItems(&names, MoxFileRefPathStyleCanonical);

    float bestValue = 0.0f;
    ucstring bestName;
    for (const ucstring& name : names) {
        if (!stringIsNumeric(name, true, true, false))
            continue;
        notePluginPrefsFileCall();
        if (!folder.dirExists(&name))
            continue;
        const float value = static_cast<float>(stringToDouble(name));
        // Both bounds are strict: the current version's own folder does not count as older, and of
        // two names with equal value the first one listed stays.
        if (value > bestValue && value < kPluginPrefsCurrentVersion) {
            bestValue = value;
            bestName = name;
        }
    }
    // A chosen value is always above 0, so 0 can only mean that no folder qualified.
    if (bestValue == 0.0f)
        return false;

    folder.addItem(bestName);
    const ucstring spaced = u8text(kPluginPrefsFileName);
    const ucstring underscore = u8text(kPluginPrefsUnderscoreFileName);
    notePluginPrefsFileCall();
    const bool spacedThere = folder.fileExists(&spaced);
    if (!spacedThere)
        notePluginPrefsFileCall();
    if (spacedThere)
        folder.addItem(spaced);
    else if (folder.fileExists(&underscore))
        folder.addItem(underscore);
    else
        return false;

    ucstringlist lines;
    // A file that is missing or cannot be read gives no lines: no system set.
    (void)stringlistLoadFromFile(&lines, folder, kCharSetUTF8);
    // With no lines the system set keeps what it held. Neither that nor a parse error stops the
    // import: the folder name is still recorded and load goes on to save.
    if (!lines.empty()) {
        mutableSystemPrefs().clear();
        const ucstring error = mutableSystemPrefs().parseVariables(lines, true, false, true);
        if (!error.empty() && debugMode())
            debugOutput(kSource, __LINE__, u8text("PluginPrefsEx::load: Error Parsing Prefs: ") + error, 0);
    }
    _importedVersion = bestName;
    return true;
}

bool PluginPrefsEx::save(ucstring* outError)
{
    std::unique_ptr<FunctionDebug> scope;
    if (debugMode())
        scope = functionDebugScope(kSource, __LINE__, "PluginPrefsEx::save");

    mutableSystemPrefs().setStringVariable(u8text(kPluginPrefsVersionKey), u8text(kPluginVersionText));

    // A password read from an older file is still in the keyless form: it is
    // written protected from now on. One that cannot be read or protected
    // here (protected by the other form, say) is kept exactly as it was, so
    // the save loses nothing.
    // The folders first, so that a save before any load still finds the
    // place of the protected values' key.
    generateSystemPath(true);
    const MoxFileRef keys = keyFolder();
    for (MoxVariableArray* set : {&mutableLocalPrefs(), &mutableSystemPrefs()}) {
        for (MoxVariable& variable : *set) {
            if (!isPasswordPrefName(variable.name()))
                continue;
            const ucstring stored = variable.variableAsString();
            // Values already protected are skipped, so repeated saves do not protect a value
            // twice.
            if (stored.empty() || !passwordPrefNeedsProtecting(stored))
                continue;
            ucstring clear;
            ucstring protectedValue;
            // The two steps share one error, and the variable is overwritten only when both
            // succeeded. A failure on one password does not stop the others or the base save.
            ucstring error = readPasswordPref(variable.name(), stored, keys, &clear);
            if (error.empty())
                error = protectPasswordPref(variable.name(), clear, keys, &protectedValue);
            if (error.empty())
                variable.setStringValue(protectedValue);
            else if (scope)
                scope->output(__LINE__, u8text("A password preference is kept as it was: ") + error);
        }
    }
    return PluginPrefs::save(outError);
}

// Only strips the last item from the system path as it stands and works out no path itself, which
// is why save generates the path before calling it.
MoxFileRef PluginPrefsEx::keyFolder() const
{
    MoxFileRef folder;
    folder.assign(systemPathRef());
    folder.removeLastItem();
    return folder;
}

// Case does not matter and the word may stand anywhere: "smtpPassword" and "PasswordHint" both
// count. save uses this test to choose the values it protects.
bool PluginPrefsEx::isPasswordPrefName(const ucstring& name)
{
    return stringUpperCase(name).find(u8text("PASSWORD")) != ucstring::npos;
}

ucstring PluginPrefsEx::setPasswordPref(const ucstring& name, const ucstring& newValue)
{
    // Checked before anything is protected or stored, so a refused name leaves both sets
    // unchanged.
    const ucstring nameError = MoxVariableArray::variableNameIsWritable(stringTrim(name));
    if (!nameError.empty())
        return nameError;
    // The key folder exists once the folder has been worked out; a save made
    // before that would have made it anyway.
    MoxFileRef keys;
    if (!getSystemPrefsPath(&keys, false))
        keys = keyFolder();
    ucstring stored;
    const ucstring error = protectPasswordPref(name, newValue, keys, &stored);
    if (!error.empty())
        return error;

    MoxVariableArray::iterator position;
    // The local set wins, in the same order as passwordPref searches, so a later read finds the
    // value just stored. The second search runs only when the first fails, so position belongs to
    // the set that matched.
    if (mutableLocalPrefs().mutableVariableWithName(name, &position) ||
        mutableSystemPrefs().mutableVariableWithName(name, &position))
        position->setStringValue(stored);
    else
        mutableSystemPrefs().addStringVariable(name, stored, true);
    return ucstring();
}

ucstring PluginPrefsEx::passwordPref(const ucstring& name, const ucstring& defaultValue, ucstring* outError) const
{
    // Cleared first, so that a message left from an earlier call is not taken for a failure of
    // this one.
    if (outError != nullptr)
        outError->clear();
    MoxVariableArray::const_iterator position;
    if (!localPrefs().variableWithName(name, &position) && !systemPrefs().variableWithName(name, &position))
        return defaultValue;
    ucstring clear;
    const ucstring error = readPasswordPref(name, position->variableAsString(), keyFolder(), &clear);
    if (!error.empty() && outError != nullptr)
        *outError = error;
    return clear;
}
