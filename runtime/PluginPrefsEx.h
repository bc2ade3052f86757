// PluginPrefsEx: the preferences object in use. Beyond PluginPrefs it imports
// the preferences file of the newest older version folder when the current
// version's file is missing (and writes it back as the current file), keeps
// the name of the folder it imported from, stamps "Version" into every save,
// and keeps password preferences only in protected form.
#pragma once

#include "PluginPrefs.h"

class PluginPrefsEx : public PluginPrefs {
public:
    PluginPrefsEx();
    ~PluginPrefsEx() override;
    // False at once when no reload is due and none is forced. Otherwise true
    // when the base load read the current file (or found nothing to do), or
    // when an older version's file was imported.
    bool load(bool forceLoad) override;
    // Sets "Version" to "2.1.0", protects any password still held in the old
    // scrambled form, then saves as the base does.
    bool save(ucstring* outError = nullptr) override;

    virtual ucstring& mutableImportedVersion();
    virtual const ucstring& importedVersion() const;

    // Stores the protected form of newValue under name (local set first, then
    // system set, else appended to the system set). Nothing is saved. Error
    // text, empty on success; on failure the old value stays. A name that
    // would not read back whole from the file is refused as setStringPref
    // refuses it.
    [[nodiscard]] ucstring setPasswordPref(const ucstring& name, const ucstring& newValue);
    // The clear value of the first variable of that name (local set, then
    // system set), defaultValue when neither holds it. A stored value that
    // cannot be read gives the empty text and the reason in *outError.
    ucstring passwordPref(const ucstring& name, const ucstring& defaultValue, ucstring* outError = nullptr) const;

    // Whether a preference name is a password preference (the upper-cased
    // name contains "PASSWORD"), as Configure decides.
    static bool isPasswordPrefName(const ucstring& name);

private:
    // The folder that holds the versioned preferences folders, as far as it is
    // known; the protected values keep their key beside it.
    MoxFileRef keyFolder() const;
    // Reads the newest older version folder's file into the system set; true
    // when one was imported.
    bool importOlderVersion();

    ucstring _importedVersion;
};

// The version stamped into the file and the one whose folder is current.
inline constexpr char kPluginPrefsVersionKey[] = "Version";
inline constexpr float kPluginPrefsCurrentVersion = 2.1f;
