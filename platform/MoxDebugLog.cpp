// The debug log's portable part: the settings' setters and header lines, the
// line format, the per-thread files and their folder, the debug lock and the
// per-thread list.
#include "MoxDebugLog.h"

#include "MoxConfig.h"
#include "MoxDebugLogForm.h"
#include "MoxFileRef.h"
#include "MoxFileStream.h"
#include "MoxIdentity.h"
#include "MoxOSVersion.h"
#include "MoxSeams.h"

#include "text/MoxDateTime.h"
#include "text/StringUtils.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

// The source-file name of the log's own lines.
const char kOwnSource[] = "Mox_Debug";
const char kIndentMarker[] = "<<INDENT>>";
constexpr int kMaximumIndentation = 50;
constexpr int kLockWaitMilliseconds = 100;

// Read and set by whichever thread switches logging or finds a folder.
std::mutex gStateMutex;
ucstring gApplicationName;
ucstring gRememberedFolder;
ucstring gVolumeTopForTesting;

MoxTimedLock gDebugLock;
std::atomic<bool> gLockCreated{false};

// Never destroyed: threads may log while the process ends.
std::vector<DebugVariables*>& threadList()
{
    static std::vector<DebugVariables*>* list = new std::vector<DebugVariables*>;
    return *list;
}

// What the runtime lent (setMoxDebugLogHost); made on first use, so that an
// installation while the plug-in loads finds it ready.
struct HostAnswers {
    std::mutex mutex;
    MoxDebugLogHost host;
};

HostAnswers& hostAnswers()
{
    static HostAnswers* answers = new HostAnswers;
    return *answers;
}

MoxDebugLogHost lentHost()
{
    HostAnswers& answers = hostAnswers();
    std::lock_guard<std::mutex> guard(answers.mutex);
    return answers.host;
}

MoxDebugLogHostConstants hostConstants()
{
    const MoxDebugLogHost host = lentHost();
    return host.hostConstants ? host.hostConstants() : MoxDebugLogHostConstants();
}

bool hostHasSessions()
{
    const MoxDebugLogHost host = lentHost();
    return host.hostHasSessions && host.hostHasSessions();
}

bool pluginLocation(MoxFileRef* outLocation)
{
    const MoxDebugLogHost host = lentHost();
    return host.pluginLocation && host.pluginLocation(outLocation);
}

ucstring applicationName()
{
    std::lock_guard<std::mutex> guard(gStateMutex);
    return gApplicationName;
}

// TAB, LF and CR would break the line's columns and the line itself.
std::string cleanedMessage(const std::string& message)
{
    std::string out = message;
    for (char& c : out) {
        if (c == '\t')
            c = '`';
        else if (c == '\n')
            c = ' ';
        else if (c == '\r')
            c = '~';
    }
    return out;
}

std::string indented(const std::string& message, int level)
{
    const std::string indentation(static_cast<std::size_t>(level > kMaximumIndentation ? kMaximumIndentation : level),
                                  ' ');
    if (message.find(kIndentMarker) == std::string::npos)
        return indentation + message;
    std::string out = message;
    stringReplaceAllInPlace(&out, std::string(kIndentMarker), indentation, false);
    return out;
}

// The host's session of the calling thread's current environment.
std::string sessionColumn()
{
    const MoxDebugLogHost host = lentHost();
    std::uint64_t session = 0;
    if (!host.currentSession || !host.currentSession(&session))
        return "Undefined";
    return std::to_string(static_cast<unsigned long long>(session));
}

std::string headerLine(bool withSession)
{
    return withSession ? "ThreadID\tFMSessionID\tTimestamp\tFile\tLineNumber\tMessage"
                       : "ThreadID\tTimestamp\tFile\tLineNumber\tMessage";
}

std::string fileNameFor(const MoxDateTime& time, std::uint64_t identity, unsigned int attempt)
{
    const MoxDateTimeComponents c = time.decodeDateTime();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04u_%02u_%02u-%02u_%02u_%02u", unsigned(c.year), unsigned(c.month),
                  unsigned(c.day), unsigned(c.hour), unsigned(c.minute), unsigned(c.second));
    std::string name = std::string(stamp) + "-" + std::to_string(static_cast<unsigned long long>(identity));
    if (attempt > 1)
        name += "-" + std::to_string(attempt);
    return name + ".txt";
}

// A new file's name. The system gives an ended thread's identity to the next
// thread at once, so within the same second the plain name may already be
// another thread's file; the lines of two threads must not share one.
ucstring newFileName(MoxFileRef& folder, const MoxDateTime& time, std::uint64_t identity)
{
    constexpr unsigned int kAttempts = 1000;
    ucstring name;
    for (unsigned int attempt = 1; attempt <= kAttempts; ++attempt) {
        name = u8text(fileNameFor(time, identity, attempt).c_str());
        if (!folder.fileExists(&name))
            break;
    }
    return name;
}

bool existsOrMade(MoxFileRef* folder)
{
    return folder->dirExists() || folder->createDir();
}

// The folder in use: the remembered one while it exists, else found anew
// next to the plug-in, at the top of the start-up volume or among the
// temporary items.
bool findFolder(MoxFileRef* outFolder)
{
    ucstring remembered, name, volumeTop;
    {
        std::lock_guard<std::mutex> guard(gStateMutex);
        remembered = gRememberedFolder;
        name = gApplicationName;
        volumeTop = gVolumeTopForTesting;
    }
    if (!remembered.empty()) {
        MoxFileRef folder;
        if (folder.parsePath(remembered) && folder.dirExists()) {
            *outFolder = folder;
            return true;
        }
        std::lock_guard<std::mutex> guard(gStateMutex);
        if (gRememberedFolder == remembered)
            gRememberedFolder.clear();
    }

    const ucstring folderName = name + u8text(" Debug Logs");
    MoxFileRef folder;
    bool found = false;
    if (pluginLocation(&folder)) {
        folder.removeLastItem();
        folder.addItem(folderName);
        found = existsOrMade(&folder);
    }
    if (!found) {
        folder.clear();
        if (volumeTop.empty()) {
            found = folder.parsePath(u8text("/") + folderName);
        } else if (folder.parsePath(volumeTop)) {
            folder.addItem(folderName);
            found = true;
        }
        found = found && existsOrMade(&folder);
    }
    if (!found) {
        folder.clear();
        if (folder.setToSystemFolder(MoxFileRefSystemFolderTemporary)) {
            folder.addItem(folderName);
            found = existsOrMade(&folder);
        }
    }
    if (!found)
        return false;
    {
        std::lock_guard<std::mutex> guard(gStateMutex);
        gRememberedFolder = folder.pathAsString(debuglogform::folderStyle(), true);
    }
    *outFolder = folder;
    return true;
}

}  // namespace

// The thread's file kept open between lines: opening it again costs as many
// path resolutions again as looking for it. Kept only while the folder
// setting names the same folder and the same file (not removed, renamed,
// replaced or given other permissions) is at its path.
struct DebugOpenFile {
    MoxFileStream stream{0};
    ucstring folder;      // the remembered folder when it was opened
    ucstring nativePath;  // the file's own path
    std::string identity;
};

namespace {

void closeFile(DebugVariables* vars)
{
    vars->openFile.reset();
}

// The line into the file kept open, when it is still the thread's file.
bool writeToOpenFile(DebugVariables* vars, const std::string& line)
{
    if (!vars->openFile)
        return false;
    DebugOpenFile& open = *vars->openFile;
    bool sameFolder;
    {
        std::lock_guard<std::mutex> guard(gStateMutex);
        sameFolder = gRememberedFolder == open.folder;
    }
    if (!sameFolder || debuglogform::fileIdentity(open.nativePath) != open.identity ||
        !open.stream.reposition(0, MoxStreamDirectionFromEnd)) {
        closeFile(vars);
        return false;
    }
    open.stream.writeLine(line, debuglogform::lineEnding());
    if (!open.stream.errorString().empty())
        closeFile(vars);
    return true;
}

// The thread's file in the remembered folder, when both are still there.
bool rememberedFile(const ucstring& fileName, MoxFileRef* outFile)
{
    ucstring remembered;
    {
        std::lock_guard<std::mutex> guard(gStateMutex);
        remembered = gRememberedFolder;
    }
    if (remembered.empty() || !outFile->parsePath(remembered))
        return false;
    outFile->addItem(fileName);
    return outFile->fileExists();
}

// Steps 9 to 12: the line into the thread's file.
void writeToFile(DebugVariables* vars, const MoxDateTime& now, const std::string& line, bool withSession)
{
    if (writeToOpenFile(vars, line))
        return;

    // Every look at the disk costs a path resolution (dozens of system calls
    // on a deep path), and a line is written after every one of them. The
    // thread's file found in the remembered folder answers for the folder too.
    MoxFileRef file;
    bool created = false;
    if (vars->fileName.empty() || !rememberedFile(vars->fileName, &file)) {
        MoxFileRef folder;
        if (!findFolder(&folder))
            return;
        if (!vars->fileName.empty() && !folder.fileExists(&vars->fileName))
            vars->fileName.clear();
        if (vars->fileName.empty())
            vars->fileName = newFileName(folder, now, vars->threadIdentity.load());

        file = folder;
        file.addItem(vars->fileName);
        created = !file.fileExists();
        if (created && !file.createFile(nullptr, true))
            return;
    }

    auto open = std::make_shared<DebugOpenFile>();
    MoxFileStream& stream = open->stream;
    if (!stream.attachToFile(file, MoxFileStreamModeWrite, nullptr))
        return;
    const StringLineEndingType ending = debuglogform::lineEnding();
    if (created) {
        if (!stream.resize(0, MoxStreamDirectionFromStart))
            return;
        stream.writeLine(headerLine(withSession), ending);
    } else if (!stream.reposition(0, MoxStreamDirectionFromEnd)) {
        return;
    }
    stream.writeLine(line, ending);
    if (!stream.errorString().empty())
        return;
    open->nativePath = file.pathAsString(debuglogform::folderStyle(), true);
    open->identity = debuglogform::fileIdentity(open->nativePath);
    if (open->identity.empty())
        return;
    {
        std::lock_guard<std::mutex> guard(gStateMutex);
        open->folder = gRememberedFolder;
    }
    vars->openFile = std::move(open);
}

void writeLine(DebugVariables* vars, const MoxDateTime& now, const std::string& fileName, unsigned int lineNumber,
               const std::string& message, std::int8_t indentChange)
{
    const std::string fileColumn =
        ucstringToUTF8String(MoxFileRef::extractFileName(ucstringFromUTF8String(fileName, true)));
    const std::string lineColumn = std::to_string(lineNumber);
    const std::string cleaned = cleanedMessage(message);

    if (useSystemLog()) {
        std::string text = fileColumn + ": " + lineColumn + ": " + cleaned;
        stringReplaceAllInPlace(&text, std::string(kIndentMarker), std::string(), false);
        debuglogform::sendToSystemLog(applicationName(), text);
    }

    int level = vars->indentLevel;
    if (indentChange > 0)
        ++level;
    else if (indentChange < 0)
        --level;
    if (level < 0)
        level = 0;
    if (level > INT8_MAX)
        level = INT8_MAX;
    vars->indentLevel = static_cast<std::int8_t>(level);

    const bool withSession = hostHasSessions();
    std::string line = std::to_string(static_cast<unsigned long long>(vars->threadIdentity.load()));
    if (withSession)
        line += "\t" + sessionColumn();
    line += "\t" + now.dateTimeString(extraDebugInfo());
    line += "\t" + fileColumn;
    line += "\t" + lineColumn;
    line += "\t" + indented(cleaned, level);

    writeToFile(vars, now, line, withSession);
}

// Clears the thread's in-output mark on every way out.
struct OutputMark {
    explicit OutputMark(DebugVariables* vars) : _vars(vars) { _vars->inOutput = true; }
    ~OutputMark() { _vars->inOutput = false; }
    DebugVariables* _vars;
};

}  // namespace

void debuglogform::threadEnded(DebugVariables* entry)
{
    // Frees the entry, so that a later thread (perhaps given the same
    // identity) starts with an empty one.
    if (entry == nullptr)
        return;
    entry->inOutput = false;
    entry->fileName.clear();
    closeFile(entry);
    entry->indentLevel = 0;
    entry->threadIdentity.store(0, std::memory_order_release);
}

// --- Settings -----------------------------------------------------------------

void setDebugMode(DebugModeType newMode, const ucstring& applicationName, const ucstring& applicationVersion,
                  const ucstring& coreVersion) noexcept
{
    try {
        MoxDateTime began;
        began.setToCurrent();
        {
            std::lock_guard<std::mutex> guard(gStateMutex);
            gApplicationName = applicationName;
        }
        storeDebugMode(newMode);
        if (newMode == DebugModeTypeOff)
            return;
        const MoxDebugLogHostConstants host = hostConstants();
        const ucstring lines[] = {
            applicationName + u8text(" v.") + applicationVersion,
            u8text("Mox Core v.") + coreVersion,
            u8text("File DateTime Stamp: ") + u8text(began.dateTimeString(false).c_str()),
            ucstringFromUTF8String(moxOSVersionText(), true),
            u8text("FileMaker API Version: ") + u8text(std::to_string(host.apiVersion).c_str()),
            u8text("FileMaker Product: ") + u8text(std::to_string(static_cast<unsigned>(host.product)).c_str()),
            u8text("FileMaker Version Str: ") + host.versionText,
            u8text("Architecture: 64-bit"),
        };
        for (const ucstring& line : lines)
            debugOutput(kOwnSource, 0, line, 0);
    } catch (...) {
        // The mode is stored before anything can fail; a header line that
        // cannot be written is dropped.
    }
}

void setExtraDebugInfo(bool newValue) noexcept
{
    storeExtraDebugInfo(newValue);
    try {
        debugOutput(kOwnSource, 0, std::string(newValue ? "Extra Debug Info enabled." : "Extra Debug Info disabled."),
                    0);
    } catch (...) {
        // The text itself could not be made; the setting is stored.
    }
}

void setUseSystemLog(bool newValue) noexcept
{
    storeUseSystemLog(newValue);
    try {
        debugOutput(
            kOwnSource, 0,
            std::string(newValue ? "Now also logging to the System Log." : "No longer logging to the System Log."), 0);
    } catch (...) {
        // The text itself could not be made; the setting is stored.
    }
}

ucstring debugLogFolderName()
{
    std::lock_guard<std::mutex> guard(gStateMutex);
    return gRememberedFolder;
}

void setMoxDebugLogHost(MoxDebugLogHost inHost)
{
    HostAnswers& answers = hostAnswers();
    std::lock_guard<std::mutex> guard(answers.mutex);
    answers.host = std::move(inHost);
}

void setDebugLogVolumeTopForTesting(const ucstring& nativeFolder)
{
    std::lock_guard<std::mutex> guard(gStateMutex);
    gVolumeTopForTesting = nativeFolder;
    gRememberedFolder.clear();
}

// --- Writing ------------------------------------------------------------------

void debugLogWriteLine(const std::string& fileName, unsigned int lineNumber, const std::string& message,
                       std::int8_t indentChange) noexcept
{
    try {
        MoxDateTime now;
        now.setToCurrent();
        if (debugMode() == DebugModeTypeOff)
            return;
        DebugVariables* vars = nullptr;
        if (!debugVariablesForThread(&vars) || vars->inOutput)
            return;
        OutputMark mark(vars);
        writeLine(vars, now, fileName, lineNumber, message, indentChange);
    } catch (...) {
        // A line that cannot be composed or written is dropped.
    }
}

void logCallStack() noexcept
{
    try {
        if (debugMode() == DebugModeTypeOff)
            return;
        for (const std::string& frame : debuglogform::callStackFrames())
            debugOutput("callstack", 0, frame, 0);
    } catch (...) {
    }
}

// --- Thread state and lock ----------------------------------------------------

void createDebugLock()
{
    if (gLockCreated.load())
        return;
    gDebugLock.create(debuglogform::lockName(applicationName()));
    gLockCreated.store(true);
}

bool debugLockOutcomeTaken(const MoxLockResult& result)
{
    return result.outcome == MoxLockOutcome::Acquired || result.outcome == MoxLockOutcome::Abandoned;
}

bool lockDebugLock()
{
    if (!gLockCreated.load())
        return false;
    return debugLockOutcomeTaken(gDebugLock.lock(kLockWaitMilliseconds));
}

void unlockDebugLock()
{
    if (gLockCreated.load())
        gDebugLock.unlock();
}

bool debugVariablesForThread(DebugVariables** outVariables)
{
    if (outVariables == nullptr)
        return false;
    *outVariables = nullptr;
    const bool locking = moxMultiThreaded();
    if (locking && !lockDebugLock())
        return false;
    struct Unlock {
        bool locked;
        ~Unlock()
        {
            if (locked)
                unlockDebugLock();
        }
    } unlock{locking};

    const std::uint64_t identity = debuglogform::currentThreadIdentity();
    std::vector<DebugVariables*>& list = threadList();
    DebugVariables* mine = nullptr;
    DebugVariables* candidate = nullptr;
    for (DebugVariables* entry : list) {
        const std::uint64_t owner = entry->threadIdentity.load(std::memory_order_acquire);
        if (owner == identity)
            mine = entry;
        else if (owner == 0 && candidate == nullptr)
            candidate = entry;
    }
    if (mine == nullptr && candidate != nullptr) {
        std::uint64_t expected = 0;
        if (candidate->threadIdentity.compare_exchange_strong(expected, identity, std::memory_order_acq_rel))
            mine = candidate;
    }
    if (mine == nullptr) {
        DebugVariables* entry = new (std::nothrow) DebugVariables;
        if (entry == nullptr)
            return false;
        try {
            list.push_back(entry);
        } catch (...) {
            delete entry;
            return false;
        }
        entry->threadIdentity.store(identity, std::memory_order_release);
        mine = entry;
    }
    debuglogform::watchThreadExit(mine);
    *outVariables = mine;
    return true;
}

void cleanupDebugVarsCache()
{
    const bool locking = moxMultiThreaded() && lockDebugLock();
    debuglogform::stopWatchingThreadExits();
    // A free entry belongs to no thread, and the calling thread is not
    // writing through its own; another thread's may be in use.
    const std::uint64_t self = debuglogform::currentThreadIdentity();
    std::vector<DebugVariables*>& list = threadList();
    for (DebugVariables* entry : list) {
        const std::uint64_t owner = entry->threadIdentity.load(std::memory_order_acquire);
        if (owner == 0 || owner == self)
            delete entry;
    }
    list.clear();
    if (locking)
        unlockDebugLock();
}

void destroyDebugLock()
{
    if (!gLockCreated.load())
        return;
    gDebugLock.destroy();
    gLockCreated.store(false);
}
