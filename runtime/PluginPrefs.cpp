/*
 * Keeps typed preferences in memory and mirrors the system set in one text file below the host's
 * folder. A load goes from needToLoad, which compares dates at most once a minute, through
 * generateSystemPath and findPrefsFile to the parser, and then applies the debug settings. A save
 * goes the other way: it puts the debug settings into the sets, proves that the text reads back,
 * writes a temporary and renames it over the file. Both directions share _loadTime, _lastCheckTime
 * and _fileUnreadable, so a change to one has to be checked against the other. Lookups by name go
 * through an index of positions that must be dropped whenever members of the system set come or
 * go.
 */
#include "PluginPrefs.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <utility>

#include "PluginDebugSettings.h"
#include "PluginLocations.h"
#include "PluginSeams.h"
#include "platform/MoxDebug.h"
#include "platform/MoxFileRef.h"
#include "platform/MoxStringListFile.h"
#include "text/StringList.h"
#include "text/StringUtils.h"

namespace {

const char* const kSource = "_Common/FMPlugin/Plugin_Prefs";

// The seams: tests swap them between calls only, but a host thread may be
// inside a load meanwhile. Made on first use and never destroyed.
MoxSeam<MoxDateTime()>& clockSeam()
{
    static auto* seam = new MoxSeam<MoxDateTime()>;
    return *seam;
}
MoxSeam<bool(MoxFileRef*)>& appLocationSeam()
{
    static auto* seam = new MoxSeam<bool(MoxFileRef*)>;
    return *seam;
}
MoxSeam<void()>& fileCallWatcherSeam()
{
    static auto* seam = new MoxSeam<void()>;
    return *seam;
}

// The finder is copied to a local first, so the test for an empty one and the call use the same
// finder even when a swap comes in between.
bool findAppLocation(MoxFileRef* outLocation)
{
    const PluginPrefsAppLocation finder = appLocationSeam().current();
    notePluginPrefsFileCall();
    return finder ? finder(outLocation) : fmAppLocation(outLocation);
}

// Gives a day in January 2000 as a floor for date comparisons. Day 1 stands for "never loaded" and
// day 2 for "no newer file seen"; their order is what makes the first check answer yes.
MoxDateTime floorDate(int day)
{
    MoxDateTime date;
    MoxDateTimeComponents parts;
    parts.year = 2000;
    parts.month = 1;
    parts.day = static_cast<uint16_t>(day);
    date.encodeDateTime(parts);
    return date;
}

// Makes the level below the reference's folder when allowed; false when it is
// missing afterwards. The reference ends in that level either way. Another
// process starting at the same moment may make it between our look and ours.
bool enterLevel(MoxFileRef* ref, const char* name, bool create)
{
    ref->addItem(u8text(name));
    notePluginPrefsFileCall();
    if (ref->dirExists())
        return true;
    if (!create)
        return false;
    notePluginPrefsFileCall();
    if (ref->createDir())
        return true;
    notePluginPrefsFileCall();
    return ref->dirExists();
}

// The caller builds the message before the mode is tested, so its cost is paid with debugging off
// as well.
void log(unsigned int line, const std::string& message)
{
    if (debugMode())
        debugOutput(kSource, line, message, 0);
}

// Shared by temporaryName and isTemporaryName: the two must agree, or leftovers are no longer
// recognised and stay in the folder.
const char kTemporarySuffix[] = ".tmp";

// A name no other writer picks at the same moment, beside the target.
ucstring temporaryName()
{
    // The counter changes the low bits, so two saves of this process differ even if the random
    // words were equal; the random part separates processes. The mask keeps the number positive,
    // because a minus sign would fail the digits-only test of isTemporaryName.
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    const unsigned long long tag = (static_cast<unsigned long long>(random()) << 16) ^ counter.fetch_add(1);
    return u8text(kPluginPrefsFileName) + u8text(".") +
           ucstringFromUTF8String(stringFromInteger(static_cast<int64_t>(tag & 0x7FFFFFFFFFFFull))) +
           u8text(kTemporarySuffix);
}

// Whether a name is one that temporaryName gives.
bool isTemporaryName(const ucstring& name)
{
    const ucstring prefix = u8text(kPluginPrefsFileName) + u8text(".");
    const ucstring suffix = u8text(kTemporarySuffix);
    // At least one digit must stand between prefix and suffix: "Mox Sorvane Prefs..tmp" has 22
    // characters, exactly 18 + 4, and is refused. The length test comes first because it also
    // keeps the subtraction in the suffix comparison from wrapping.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size() - suffix.size(); ++i)
        if (name[i] < unichar('0') || name[i] > unichar('9'))
            return false;
    return true;
}

// "YYYY-MM-DD HH.MM.SS" of a date, for file names.
std::string fileNameDate(const MoxDateTime& date)
{
    const MoxDateTimeComponents parts = date.decodeDateTime();
    char buffer[48];
    // Full stops stand where a time would have colons, which Windows does not allow in file names.
    // The zero padding makes the names sort by date.
    std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u %02u.%02u.%02u", unsigned(parts.year), unsigned(parts.month),
                  unsigned(parts.day), unsigned(parts.hour), unsigned(parts.minute), unsigned(parts.second));
    return buffer;
}

// What the next load makes of the lines about to be written: empty when it
// gives back as many preferences as the set holds, else the failure, naming
// the first preference that does not come back. A hand-edited value can be
// one that the text cannot hold (braces balanced only by a child that a
// repeated name replaced, a quoted name holding "?"); written, it would cut
// the file there, and every preference after it would be lost at the next
// start.
ucstring readBackFailure(const MoxVariableArray& prefs, const ucstringlist& lines)
{
    MoxVariableArray back;
    const ucstring parseError = back.parseVariables(lines, true, false, true);
    if (parseError.empty() && back.size() == prefs.size())
        return ucstring();
    std::size_t index = 0;
    // Walks both sets in step while the names agree, so index ends at the first preference that
    // went missing. With A, B, C written and A, C read back it stops at 1, which is B.
    for (MoxVariableArray::const_iterator written = prefs.begin(), read = std::as_const(back).begin();
         written != prefs.end() && read != back.end() && read->nameUppercase() == written->nameUppercase();
         ++written, ++read)
        ++index;
    // When every written name came back but the counts differ, index is one past the end; the last
    // preference is blamed then. Three written and four read back gives 3, lowered to 2.
    if (index >= prefs.size() && index > 0)
        index = prefs.size() - 1;
    MoxVariableArray::const_iterator failed;
    ucstring which = u8text("The preference");
    // A preference without a name, or an empty set, is reported by its position counted from 1.
    if (prefs.variableAtIndex(index, &failed) && !failed->name().empty())
        which += u8text(" named ") + failed->name();
    else
        which += u8text(" on line ") + ucstringFromUTF8String(stringFromInteger(static_cast<int64_t>(index + 1)));
    if (!parseError.empty())
        return which + u8text(" would not read back as written: ") + parseError;
    return which + u8text(" would not read back as one preference.");
}

}  // namespace

// An empty clock brings back the system time, because pluginPrefsNow tests the clock before
// calling it.
MoxClock setPluginPrefsClock(MoxClock clock)
{
    return clockSeam().exchange(std::move(clock));
}

MoxDateTime pluginPrefsNow()
{
    if (const MoxClock clock = clockSeam().current())
        return clock();
    MoxDateTime now;
    now.setToCurrent();
    return now;
}

PluginPrefsAppLocation setPluginPrefsAppLocation(PluginPrefsAppLocation finder)
{
    return appLocationSeam().exchange(std::move(finder));
}

PluginPrefsFileCallWatcher setPluginPrefsFileCallWatcher(PluginPrefsFileCallWatcher watcher)
{
    return fileCallWatcherSeam().exchange(std::move(watcher));
}

void notePluginPrefsFileCall()
{
    if (const PluginPrefsFileCallWatcher watcher = fileCallWatcherSeam().current())
        watcher();
}

// The load time of 1 January 2000 lies below the floor that needToLoad uses, so the first check
// asks for a load even when no file is there. A last check time of 0 keeps the one-minute wait
// from holding that check back.
PluginPrefs::PluginPrefs()
    : _loadTime(floorDate(1)), _lastCheckTime(0), _foundLocalPrefsLastTime(false), _foundSystemPrefsLastTime(false)
{
    std::unique_ptr<FunctionDebug> scope;
    if (debugMode())
        scope = functionDebugScope(kSource, __LINE__, "PluginPrefs Constructor");
}

MoxVariableArray& PluginPrefs::mutableLocalPrefs()
{
    return _localPrefs;
}
const MoxVariableArray& PluginPrefs::localPrefs() const
{
    return _localPrefs;
}
// The index is dropped before the caller has changed anything. A lookup made while the reference
// is still in use builds it again, and later changes through that same reference would leave it
// holding old positions.
MoxVariableArray& PluginPrefs::mutableSystemPrefs()
{
    systemPrefsChanged();
    return _systemPrefs;
}
const MoxVariableArray& PluginPrefs::systemPrefs() const
{
    return _systemPrefs;
}
ucstring& PluginPrefs::mutableLocalPath()
{
    return _localPath;
}
const ucstring& PluginPrefs::localPath() const
{
    return _localPath;
}
// A non-empty text set here wins over systemPathRef: generateSystemPath parses the reference from
// it again when the two differ.
ucstring& PluginPrefs::mutableSystemPath()
{
    return _systemPath;
}
const ucstring& PluginPrefs::systemPath() const
{
    return _systemPath;
}
MoxFileRef& PluginPrefs::mutableLocalPathRef()
{
    return _localPathRef;
}
const MoxFileRef& PluginPrefs::localPathRef() const
{
    return _localPathRef;
}
// While systemPath is not empty, a change made only here is overwritten from that text by the next
// generateSystemPath.
MoxFileRef& PluginPrefs::mutableSystemPathRef()
{
    return _systemPathRef;
}
const MoxFileRef& PluginPrefs::systemPathRef() const
{
    return _systemPathRef;
}
MoxDateTime& PluginPrefs::mutableLoadTime()
{
    return _loadTime;
}
const MoxDateTime& PluginPrefs::loadTime() const
{
    return _loadTime;
}
// Setting 0 ends the one-minute wait, so the next needToLoad looks at the file.
void PluginPrefs::setLastCheckTime(std::uint32_t newValue)
{
    _lastCheckTime = newValue;
}
std::uint32_t PluginPrefs::lastCheckTime() const
{
    return _lastCheckTime;
}
void PluginPrefs::setFoundLocalPrefsLastTime(bool newValue)
{
    _foundLocalPrefsLastTime = newValue;
}
bool PluginPrefs::foundLocalPrefsLastTime() const
{
    return _foundLocalPrefsLastTime;
}
// True lets needToLoad try the single date look-up first, and makes it empty the system set once
// the file is found to be gone.
void PluginPrefs::setFoundSystemPrefsLastTime(bool newValue)
{
    _foundSystemPrefsLastTime = newValue;
}
bool PluginPrefs::foundSystemPrefsLastTime() const
{
    return _foundSystemPrefsLastTime;
}

PluginPrefs::~PluginPrefs() = default;

// A path worked out earlier is reused as long as its folder exists; otherwise the path is built
// again from the host application's location. _systemPath is filled only at the very end, so after
// a failure it is empty and the next call starts afresh, whatever levels _systemPathRef holds by
// then.
bool PluginPrefs::generateSystemPath(bool create)
{
    if (!_systemPath.empty()) {
        if (_systemPathRef.pathAsString(MoxFileRefPathStyleCanonical, true) != _systemPath)
            _systemPathRef.parsePath(_systemPath);
        notePluginPrefsFileCall();
        if (_systemPathRef.dirExists())
            return true;
        // The folder has gone, for instance because the installation moved: the old path is
        // forgotten and the search below starts over.
        _systemPath.clear();
        _systemPathRef.clear();
    }

    MoxFileRef working;
    if (!findAppLocation(&working))
        return false;
    ucstringlist items = working.pathList();
    pluginPrefsDropHostLevels(&items);

    _systemPathRef.clear();
    _systemPathRef.setDefined(true);
    _systemPathRef.mutablePathList() = items;

    // Each call appends its level to the same reference, so the order is the folder order, and the
    // first failure stops the chain. The full path ends in Data/Preferences/Mox/Mox Sorvane/2.1.
    if (!enterLevel(&_systemPathRef, "Data", create) || !enterLevel(&_systemPathRef, "Preferences", create) ||
        !enterLevel(&_systemPathRef, "Mox", create))
        return false;

    const ucstring spaced = u8text(kPluginPrefsProductFolder);
    const ucstring underscore = u8text(kPluginPrefsUnderscoreProductFolder);
    auto folderThere = [this](const ucstring& name) {
        notePluginPrefsFileCall();
        return _systemPathRef.dirExists(&name);
    };
    // An existing folder under either name is used before a new one is made, so preferences under
    // the underscore name are not left behind by an empty spaced folder.
    if (folderThere(spaced)) {
        _systemPathRef.addItem(spaced);
    } else if (folderThere(underscore)) {
        _systemPathRef.addItem(underscore);
    } else {
        if (!create)
            return false;
        if (!enterLevel(&_systemPathRef, kPluginPrefsProductFolder, true))
            return false;
    }

    if (!enterLevel(&_systemPathRef, kPluginPrefsVersionFolder, create))
        return false;
    notePluginPrefsFileCall();
    if (!_systemPathRef.dirExists())
        return false;
    _systemPath = _systemPathRef.pathAsString(MoxFileRefPathStyleCanonical, true);
    return true;
}

bool PluginPrefs::spacedFileDate(MoxDateTime* outDate)
{
    // A folder reference that no longer matches its path text is mended by
    // generateSystemPath; so is a folder that has gone.
    if (_systemPath.empty() || _systemPathRef.pathAsString(MoxFileRefPathStyleCanonical, true) != _systemPath)
        return false;
    MoxFileRef folder;
    folder.assign(_systemPathRef);
    const ucstring spaced = u8text(kPluginPrefsFileName);
    notePluginPrefsFileCall();
    *outDate = folder.modificationDate(&spaced);
    // The error text tells a missing file from a dated one. A file under the underscore name also
    // ends here with false, and needToLoad then runs the full check, which tries both names.
    return folder.errorString().empty();
}

// On entry the reference must name the folder. On success it names the file; on false it is
// unchanged.
bool PluginPrefs::findPrefsFile(MoxFileRef* path)
{
    if (path == nullptr)
        return false;
    const ucstring spaced = u8text(kPluginPrefsFileName);
    const ucstring underscore = u8text(kPluginPrefsUnderscoreFileName);
    notePluginPrefsFileCall();
    if (path->fileExists(&spaced)) {
        path->addItem(spaced);
        return true;
    }
    notePluginPrefsFileCall();
    if (path->fileExists(&underscore)) {
        path->addItem(underscore);
        return true;
    }
    return false;
}

// Answers whether the file is newer than what was last loaded. Within the wait it answers no
// without touching the disk and reports the present time as the newest date. With a last check at
// 1000, a call at 1059 is held back and one at 1060 looks again.
bool PluginPrefs::needToLoad(bool createPaths, MoxDateTime* mostRecentFileTime)
{
    const MoxDateTime now = pluginPrefsNow();
    MoxDateTime newest = now;
    bool answer = false;
    // A clock set back before the last check does not stop the checks.
    if (now.seconds() >= _lastCheckTime && now.seconds() < static_cast<std::uint32_t>(_lastCheckTime + 60u)) {
        log(__LINE__, "PluginPrefs::needToLoad: no (< 60)");
    } else {
        // The floor also stands in for files dated earlier. After loading a file dated 1999,
        // _loadTime is 2 January 2000, and the next check compares equal dates and does not
        // reload.
        newest = floorDate(2);
        // The usual check: the file where it was found before, asked for
        // its date in one look-up, which follows the path's links once.
        MoxDateTime known;
        if (_foundSystemPrefsLastTime && spacedFileDate(&known)) {
            if (known.seconds() > newest.seconds())
                newest = known;
        } else if (generateSystemPath(createPaths)) {
            MoxFileRef working;
            working.assign(_systemPathRef);
            if (findPrefsFile(&working)) {
                notePluginPrefsFileCall();
                const MoxDateTime modified = working.modificationDate();
                if (modified.seconds() > newest.seconds())
                    newest = modified;
                _foundSystemPrefsLastTime = true;
            } else if (_foundSystemPrefsLastTime) {
                // The file was there before and is gone now. Its preferences must not live on in
                // memory, and the present time as newest date makes the answer yes, so that load
                // runs and reports the missing file.
                newest = now;
                _foundSystemPrefsLastTime = false;
                _systemPrefs.clear();
                systemPrefsChanged();
            }
        }
        // Strictly less: a file with the date of the last load or save is not read again. On a yes
        // _lastCheckTime stays as it is, and load sets it.
        answer = _loadTime.seconds() < newest.seconds();
        if (!answer) {
            // Nothing to read: the file is not looked at again for a minute
            // (every call comes here, under the configuration lock).
            _lastCheckTime = now.seconds();
            log(__LINE__, "PluginPrefs::needToLoad: no (unchanged)");
        }
    }
    if (mostRecentFileTime != nullptr)
        *mostRecentFileTime = newest;
    return answer;
}

bool PluginPrefs::load(bool forceLoad)
{
    MoxDateTime newest;
    // needToLoad has to be called first even when the load is forced, because it supplies the date
    // stored in _loadTime below. Swapping the operands would leave newest unset for a forced load.
    if (!needToLoad(forceLoad, &newest) && !forceLoad)
        return true;
    // A folder or file found missing is not looked for again for a minute.
    const std::uint32_t checkedAt = pluginPrefsNow().seconds();
    if (!generateSystemPath(false)) {
        _lastCheckTime = checkedAt;
        return false;
    }
    MoxFileRef working;
    working.assign(_systemPathRef);
    if (!findPrefsFile(&working)) {
        _lastCheckTime = checkedAt;
        return false;
    }

    removeStaleTemporaryFiles();

    ucstringlist lines;
    // A file that is missing or cannot be read gives no lines: the defaults.
    (void)stringlistLoadFromFile(&lines, working, kCharSetUTF8);
    // Without any lines the system set and _fileUnreadable both stay as they were.
    if (!lines.empty()) {
        _systemPrefs.clear();
        systemPrefsChanged();
        const ucstring error = _systemPrefs.parseVariables(lines, true, false, true);
        // Remembered for save, which must move the file aside before replacing it, since the set
        // may hold only the part before the error.
        _fileUnreadable = !error.empty();
        if (!error.empty() && debugMode())
            debugOutput(kSource, __LINE__, u8text("PluginPrefs::load: Error Parsing Prefs: ") + error, 0);
    }

    // The local set wins over the system set, and a name in neither counts as off. That is why
    // save can express "off" by removing the variable.
    auto setting = [this](const char* name) {
        MoxVariableArray::const_iterator position;
        if (_localPrefs.variableWithName(u8text(name), &position) ||
            _systemPrefs.variableWithName(u8text(name), &position))
            return position->variableAsBoolean();
        return false;
    };
    const bool debugOn = setting("DebugMode");
    const bool extra = setting("ExtraDebugInfo");
    const bool systemLog = setting("UseSystemLog");
    pluginApplyDebugSettings(debugOn, extra, systemLog);

    // This date was taken before the file was read. If another process replaces the file in
    // between, its later date exceeds _loadTime and a later check reads it again.
    _loadTime = newest;
    // The minute counts from this check, also for a file dated long ago.
    _lastCheckTime = checkedAt;
    return true;
}

// The order matters: folder, settings, read-back test, keeping an unreadable file, then the write.
// Everything that can refuse the set runs before the preferences file is touched.
bool PluginPrefs::save(ucstring* outError)
{
    std::unique_ptr<FunctionDebug> scope;
    if (debugMode())
        scope = functionDebugScope(kSource, __LINE__, "PluginPrefs::save");
    auto fail = [&](const ucstring& reason) {
        if (scope)
            scope->output(__LINE__, reason);
        if (outError != nullptr)
            *outError = reason;
        return false;
    };
    if (outError != nullptr)
        outError->clear();

    if (!generateSystemPath(true))
        return fail(u8text("Could not Save Prefs: Neither the System nor Local Prefs Paths are valid."));
    removeStaleTemporaryFiles();

    // The running debug state is the source here, not the stored preferences: whatever the sets
    // said before is brought into line with it.
    const struct {
        const char* name;
        bool on;
    } keys[] = {
        {"DebugMode", debugMode() != DebugModeTypeOff},
        {"ExtraDebugInfo", extraDebugInfo()},
        {"UseSystemLog", useSystemLog()},
    };
    for (const auto& key : keys) {
        const ucstring name = u8text(key.name);
        MoxVariableArray::iterator position;
        if (key.on) {
            // A setting already in the local set is switched on there, since load looks there
            // first; a new one goes to the system set.
            if (_localPrefs.mutableVariableWithName(name, &position) || findSystemPref(name, &position)) {
                position->setStringValue(u8text("On"));
            } else {
                _systemPrefs.addStringVariable(name, u8text("On"), true);
                systemPrefsChanged();
            }
        } else {
            // Off means removed from both sets. Taking it from the system set alone would let a
            // local "On" return at the next load.
            if (findSystemPref(name, &position)) {
                _systemPrefs.removeVariable(position);
                systemPrefsChanged();
            }
            _localPrefs.removeVariable(name);
        }
    }

    ucstringlist lines;
    _systemPrefs.copyVariablesToList(&lines, true, false);
    // Nothing on disk changes unless the next load gives the set back.
    ucstring error = readBackFailure(_systemPrefs, lines);
    if (!error.empty())
        return fail(u8text("Could not Save Prefs: ") + error);

    MoxFileRef target;
    target.assign(_systemPathRef);
    // Saves use the spaced name even when the preferences came from the underscore file;
    // findPrefsFile tries the spaced name first, so the new file is the one read from then on.
    target.addItem(u8text(kPluginPrefsFileName));

    // The part of an unreadable file after its error is in no set: the file
    // is kept before anything replaces or removes it.
    if (_fileUnreadable && target.fileExists()) {
        error = keepUnreadableFile(target);
        if (!error.empty())
            return fail(u8text("Could not Save Prefs: ") + error);
    }

    if (stringlistIsBlank(lines)) {
        // An empty set is stored as no file at all; a file that is already absent counts as
        // success.
        if (target.fileExists() && !target.removeFile())
            error = u8text("Could not remove the Prefs file: ") + target.errorString();
    } else {
        // Written beside the file and renamed over it, so that a reader (or a
        // crash) never meets a half-written or missing preferences file.
        MoxFileRef temp;
        temp.assign(_systemPathRef);
        temp.addItem(temporaryName());
        // The file is created with its restricted access before any text goes in, so the
        // preferences are at no moment in a temporary with wider access. Each later step runs only
        // if error is still empty.
        error = pluginPrefsCreatePrivateFile(temp);
        if (error.empty())
            error = stringlistSaveToFile(lines, temp, pluginPrefsLineEnding(), kCharSetUTF8, true);
        if (error.empty())
            error = pluginPrefsReplaceFile(temp, target);
        if (!error.empty()) {
            // The temporary is cleared here at once; one that cannot be removed is left to
            // removeStaleTemporaryFiles.
            if (temp.fileExists())
                temp.removeFile();
            error = u8text("Could not Save Prefs: ") + error;
        }
    }
    if (error.empty())
        _fileUnreadable = false;  // the file holds the set now

    // Taking over the date of the file just written keeps needToLoad from treating our own save as
    // a change from outside, and the minute's wait counts from it too.
    _loadTime = target.modificationDate();
    _lastCheckTime = _loadTime.seconds();
    if (!error.empty())
        return fail(error);
    return true;
}

// Works on the folder in _systemPathRef, so generateSystemPath must have succeeded first, as it
// has in load and save. A file that cannot be removed is passed over and tried again next time.
void PluginPrefs::removeStaleTemporaryFiles()
{
    MoxFileRefEx folder;
    folder.assign(_systemPathRef);
    ucstringlist names;
    notePluginPrefsFileCall();
    folder.listItems(&names, MoxFileRefPathStyleCanonical);
    const std::uint32_t now = pluginPrefsNow().seconds();
    for (const ucstring& name : names) {
        if (!isTemporaryName(name))
            continue;
        notePluginPrefsFileCall();
        // Skips a folder that happens to bear such a name.
        if (!folder.fileExists(&name))
            continue;
        notePluginPrefsFileCall();
        const std::uint32_t modified = folder.modificationDate(&name).seconds();
        // The first test guards the unsigned subtraction: a file dated one second ahead would
        // otherwise seem 4294967295 seconds old and be deleted. At an age of 600 seconds a file is
        // kept, at 601 it goes.
        if (modified > now || now - modified <= kPluginPrefsStaleTemporarySeconds)
            continue;
        if (folder.removeFile(&name))
            log(__LINE__, ucstringToUTF8String(u8text("PluginPrefs: removed the unfinished save ") + name));
    }
}

ucstring PluginPrefs::keepUnreadableFile(const MoxFileRef& file)
{
    // The closing bracket is left off so that a number can go before it. A first name is "Mox
    // Sorvane Prefs (unreadable 2000-01-02 03.04.05)", the next in the same second ends in
    // "03.04.05 2)".
    const ucstring base = u8text(kPluginPrefsFileName) + u8text(kPluginPrefsUnreadableSuffix) +
                          ucstringFromUTF8String(fileNameDate(pluginPrefsNow()));
    MoxFileRef aside;
    for (int attempt = 1; attempt < 1000; ++attempt) {
        aside.assign(_systemPathRef);
        aside.addItem(base +
                      (attempt == 1 ? ucstring() : u8text(" ") + ucstringFromUTF8String(stringFromInteger(attempt))) +
                      u8text(")"));
        if (!aside.fileExists() && !aside.dirExists())
            break;
    }
    const ucstring error = pluginPrefsReplaceFile(file, aside);
    const ucstring where = aside.pathAsString(MoxFileRefPathStyleCanonical, true);
    if (!error.empty())
        return u8text("Could not keep the Prefs file that could not be read whole as ") + where + u8text(": ") + error;
    // Cleared as soon as the file is moved, so that if the rest of the save fails, the next one
    // does not try to keep it again.
    _fileUnreadable = false;
    log(__LINE__, ucstringToUTF8String(
                      u8text("PluginPrefs::save: the Prefs file that could not be read whole was kept as ") + where));
    return ucstring();
}

// Only the name is tested here. A value that the text form cannot hold is accepted and shows up in
// save, through readBackFailure.
ucstring PluginPrefs::setStringPref(const ucstring& name, const ucstring& newValue)
{
    ucstring error = MoxVariableArray::variableNameIsWritable(stringTrim(name));
    if (!error.empty())
        return error;
    MoxVariableArray::iterator position;
    if (findSystemPref(name, &position)) {
        // Overwriting a value moves no member and changes no name, so the index stays valid; the
        // adding branch has to drop it.
        position->setStringValue(newValue);
    } else {
        error = _systemPrefs.addStringVariable(name, newValue, true);
        systemPrefsChanged();
    }
    return error;
}

ucstring PluginPrefs::setListPref(const ucstring& name, const ucstring& newValue)
{
    ucstring error = MoxVariableArray::variableNameIsWritable(stringTrim(name));
    if (!error.empty())
        return error;
    MoxVariableArray::iterator position;
    if (findSystemPref(name, &position)) {
        ucstringlist lines;
        // The text is split into lines here because setListValue takes a list, while
        // addListVariable below is given the whole text.
        stringlistAppendLines(&lines, newValue);
        position->setListValue(lines);
    } else {
        error = _systemPrefs.addListVariable(name, newValue, true);
        systemPrefsChanged();
    }
    return error;
}

// Builds the index on first use after a change and then answers from it. Although const, it writes
// the mutable index, so even two plain lookups must not run at the same time without the lock.
bool PluginPrefs::findSystemPref(const ucstring& name, MoxVariableArray::iterator* outVariable) const
{
    if (!_systemIndexValid) {
        _systemIndex.clear();
        // The index hands out positions that the setters write through.
        auto& variables = const_cast<MoxVariableArray&>(_systemPrefs);
        for (auto it = variables.begin(); it != variables.end(); ++it)
            _systemIndex.emplace(it->nameUppercase(), it);  // the first of a name stays
        _systemIndexValid = true;
    }
    // The asked name is normalised to match the upper-cased keys, so letter case makes no
    // difference.
    const auto found = _systemIndex.find(stringNormalize(name));
    if (found == _systemIndex.end())
        return false;
    *outVariable = found->second;
    return true;
}

bool PluginPrefs::prefExists(const ucstring& name) const
{
    MoxVariableArray::iterator position;
    return findSystemPref(name, &position);
}

// Gives a copy, which stays usable after the set changes; the positions behind it do not.
MoxVariable PluginPrefs::pref(const ucstring& name, const MoxVariable& defaultValue) const
{
    MoxVariableArray::iterator position;
    if (findSystemPref(name, &position))
        return *position;
    return defaultValue;
}

// The default serves only for a missing preference. One that exists is converted, whatever its
// text.
bool PluginPrefs::booleanPref(const ucstring& name, bool defaultValue) const
{
    MoxVariableArray::iterator position;
    if (!findSystemPref(name, &position))
        return defaultValue;
    return position->variableAsBoolean();
}

// Even a plain question for the path makes the missing folders. On false the caller's reference is
// not changed.
bool PluginPrefs::getSystemPrefsPath(MoxFileRef* path, bool includeVersionDirectory)
{
    if (path == nullptr || !generateSystemPath(true))
        return false;
    path->clear();
    path->setDefined(true);
    path->mutablePathList() = _systemPathRef.pathList();
    // Dropping the last level turns a path ending in Mox Sorvane/2.1 into one ending in Mox
    // Sorvane; only the caller's copy is shortened.
    if (!includeVersionDirectory && !path->mutablePathList().empty())
        path->mutablePathList().pop_back();
    return true;
}
