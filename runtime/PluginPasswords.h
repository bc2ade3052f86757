// Password preferences. A password is kept in the preferences file only in
// protected form: a marker naming the protection, then the protected value
// (Windows form: DPAPI, current user; macOS form: the keychain). The older
// keyless scrambling (encryptPassword/decryptPassword) is still read, so a
// file written by an older version keeps its passwords; such a value is
// rewritten protected at the next save.
//
// How PluginPrefsEx uses these: setPasswordPref stores the text that
// protectPasswordPref gives; passwordPref answers readPasswordPref of the
// stored text; before a save every stored value for which
// passwordPrefNeedsProtecting is true is read and protected again.
// No function here writes a clear value to the debug log.
#pragma once

#include <string>

#include "MoxFileRef.h"
#include "text/ucstring.h"

// ---- the older keyless scrambling, byte for byte as earlier versions wrote it

// The scrambled form: 2n bytes for an even length n, 2n + 1 for an odd one;
// empty for an empty value.
std::string encryptPassword(const std::string& password);
// The value back from a scrambled form; empty for 0 or 1 bytes. Any text gives
// a result: the form is not checked.
std::string decryptPassword(const std::string& password);

// ---- protected storage

// True when the stored text is in the protected form of either form of the
// plug-in (a scrambled form can never begin with the marker).
bool isProtectedPasswordPref(const ucstring& stored);
// True when the stored text is not protected by this form of the plug-in (a
// scrambled value of an older version).
bool passwordPrefNeedsProtecting(const ucstring& stored);

// Protects clearValue for the preference `name` and gives the text to store
// in *outStored. keyFolder is the folder that holds the versioned preferences
// folder (the macOS form keeps its keychain there). Answers an error text,
// empty on success; on failure *outStored is left as it was.
[[nodiscard]] ucstring protectPasswordPref(const ucstring& name, const ucstring& clearValue,
                                           const MoxFileRef& keyFolder, ucstring* outStored);
// The clear value of a stored text: unprotected, or unscrambled when it is in
// the older form. Answers an error text, empty on success; on failure
// *outClear is emptied.
[[nodiscard]] ucstring readPasswordPref(const ucstring& name, const ucstring& stored, const MoxFileRef& keyFolder,
                                        ucstring* outClear);
