// PluginPrefs: the plug-in's preferences, held as typed variables and mirrored
// in one preferences file in a folder inside the host's installation. The
// file is UTF-8 with a byte-order mark, one preference per line in the
// variable text syntax (CR line ends; Windows form: CR LF). It is read again
// when its date changes, checked at most once a minute: a check that finds
// nothing to read (no file included) waits a minute before the next. It is
// written whole by save, which replaces it atomically (a temporary file
// renamed over it). A file that a load could not read whole is moved aside
// before a save replaces it, and temporaries of saves that never finished are
// cleared away.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "platform/MoxFileRef.h"
#include "text/MoxDateTime.h"
#include "text/StringList.h"
#include "text/MoxVariable.h"
#include "text/MoxVariableArray.h"
#include "text/ucstring.h"

class PluginPrefs {
public:
    PluginPrefs();
    PluginPrefs(const PluginPrefs&) = delete;
    PluginPrefs& operator=(const PluginPrefs&) = delete;

    virtual MoxVariableArray& mutableLocalPrefs();
    virtual const MoxVariableArray& localPrefs() const;
    // A change made through this reference is seen by the lookups by name
    // that follow the call; keep no reference across one.
    virtual MoxVariableArray& mutableSystemPrefs();
    virtual const MoxVariableArray& systemPrefs() const;
    virtual ucstring& mutableLocalPath();
    virtual const ucstring& localPath() const;
    virtual ucstring& mutableSystemPath();
    virtual const ucstring& systemPath() const;
    virtual MoxFileRef& mutableLocalPathRef();
    virtual const MoxFileRef& localPathRef() const;
    virtual MoxFileRef& mutableSystemPathRef();
    virtual const MoxFileRef& systemPathRef() const;
    virtual MoxDateTime& mutableLoadTime();
    virtual const MoxDateTime& loadTime() const;
    virtual void setLastCheckTime(std::uint32_t newValue);
    virtual std::uint32_t lastCheckTime() const;
    virtual void setFoundLocalPrefsLastTime(bool newValue);
    virtual bool foundLocalPrefsLastTime() const;
    virtual void setFoundSystemPrefsLastTime(bool newValue);
    virtual bool foundSystemPrefsLastTime() const;
    virtual ~PluginPrefs();
    // Reads the file into the system set when a reload is due or forced and
    // applies the debug settings; false when the folder or the file is missing.
    virtual bool load(bool forceLoad);
    // Writes the debug settings and the system set to the file (or removes the
    // file when nothing is left). False with the reason in *outError (when
    // given) when the folder cannot be made or the file cannot be written;
    // the old file is then left whole.
    virtual bool save(ucstring* outError = nullptr);

    // The preferences folder (its version level "2.1" included) into
    // systemPathRef and systemPath, its missing levels made when `create`;
    // true when it exists at the end.
    bool generateSystemPath(bool create);
    // Appends the name of the preferences file found in the folder (spaced
    // name first, then the underscore name); false when neither is there.
    bool findPrefsFile(MoxFileRef* path);
    // The reload rule; the newest date it found goes to *mostRecentFileTime.
    // A check that finds nothing to read starts the next minute's wait.
    bool needToLoad(bool createPaths, MoxDateTime* mostRecentFileTime);

    // Text and list preferences in the system set. A name that would not read
    // back whole from the file (MoxVariableArray::variableNameIsWritable) is
    // refused with that text and nothing changes; empty text on success.
    [[nodiscard]] ucstring setStringPref(const ucstring& name, const ucstring& newValue);
    [[nodiscard]] ucstring setListPref(const ucstring& name, const ucstring& newValue);
    // The lookups by name (these three and the two setters) probe an index
    // of the system set instead of walking it: Configure GET holds the
    // configuration lock that every call waits for. Like the rest of the
    // object they are used under that lock.
    bool prefExists(const ucstring& name) const;
    MoxVariable pref(const ucstring& name, const MoxVariable& defaultValue) const;
    bool booleanPref(const ucstring& name, bool defaultValue) const;
    // The preferences folder, made when missing; without the version level
    // unless includeVersionDirectory.
    bool getSystemPrefsPath(MoxFileRef* path, bool includeVersionDirectory);

private:
    // Removes the temporary files of saves that never finished (a process
    // killed half-way) once they are older than kPluginPrefsStaleTemporarySeconds.
    void removeStaleTemporaryFiles();
    // Moves the file that the last load could not read whole to a name of its
    // own beside it, so that the save about to replace it loses nothing.
    // Error text, empty on success; the file stays where it was on failure.
    [[nodiscard]] ucstring keepUnreadableFile(const MoxFileRef& file);
    // The date of the spaced file in the folder worked out before, in one
    // file-system look-up; false when there is no such folder or file (or
    // its date cannot be read), and then the full check runs.
    bool spacedFileDate(MoxDateTime* outDate);
    // The first variable of the normalised name in the system set, by the
    // index, which is made again first when the set changed since.
    bool findSystemPref(const ucstring& name, MoxVariableArray::iterator* outVariable) const;
    // Every change of the system set's names or members calls this.
    void systemPrefsChanged() { _systemIndexValid = false; }

    MoxVariableArray _localPrefs;
    MoxVariableArray _systemPrefs;
    ucstring _localPath;
    ucstring _systemPath;
    MoxFileRef _localPathRef;
    MoxFileRef _systemPathRef;
    MoxDateTime _loadTime;
    std::uint32_t _lastCheckTime;
    bool _foundLocalPrefsLastTime;
    bool _foundSystemPrefsLastTime;
    // The last load stopped at an error: the file holds more than the set.
    bool _fileUnreadable = false;
    // Upper-cased name to the first system preference of that name.
    mutable std::unordered_map<ucstring, MoxVariableArray::iterator> _systemIndex;
    mutable bool _systemIndexValid = false;
};

// The fixed names of the preferences file and its folders.
inline constexpr char kPluginPrefsFileName[] = "Mox Sorvane Prefs";
inline constexpr char kPluginPrefsUnderscoreFileName[] = "Mox_Sorvane Prefs";
inline constexpr char kPluginPrefsProductFolder[] = "Mox Sorvane";
inline constexpr char kPluginPrefsUnderscoreProductFolder[] = "Mox_Sorvane";
inline constexpr char kPluginPrefsVersionFolder[] = "2.1";
// A save writes "<file name>.<digits>.tmp" beside the file first. One older
// than this was left by a save that never finished; a younger one may be
// another process's save under way.
inline constexpr std::uint32_t kPluginPrefsStaleTemporarySeconds = 600;
// A file that a load could not read whole is kept under its name followed by
// this and the time of the save that would have replaced it.
inline constexpr char kPluginPrefsUnreadableSuffix[] = " (unreadable ";

// What the preferences take from outside (the clock of the reload rule, the
// host application's location, a watcher of their file-system calls) are the
// runtime's seams (PluginSeams.h).

// ---- what each form supplies (runtime/mac/, runtime/win/)

// Drops the levels between the installation folder and the host
// application's location from the item list.
void pluginPrefsDropHostLevels(ucstringlist* ioItems);
// The line ending written between preferences.
StringLineEndingType pluginPrefsLineEnding();
// Makes `file` an empty file that only its owner can read and write (POSIX:
// mode 0600; Windows: the folder's access rules). Error text, empty on success.
[[nodiscard]] ucstring pluginPrefsCreatePrivateFile(const MoxFileRef& file);
// Flushes `temp` to disk and renames it over `target` in one step. Error
// text, empty on success; `target` is untouched on failure.
[[nodiscard]] ucstring pluginPrefsReplaceFile(const MoxFileRef& temp, const MoxFileRef& target);
