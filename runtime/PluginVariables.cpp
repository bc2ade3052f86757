#include "PluginVariables.h"

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>

#include "HostConstants.h"
#include "PluginConfig.h"
#include "PluginThread.h"
#include "platform/MoxDebug.h"
#include "text/StringUtils.h"

namespace {

const char* const kSource = "Plugin_Thread";

std::string number(std::uint64_t value)
{
    return std::to_string(value);
}

std::string sessionText(std::uint64_t key)
{
    return key == kPluginDefaultSessionKey ? std::string("0 (Default)") : number(key);
}

void say(const std::unique_ptr<FunctionDebug>& scope, unsigned int line, const std::string& message)
{
    if (scope)
        scope->output(line, message);
}

// The message is made only when the debug log is on: the session lookup runs
// on every call.
#define SAY(scope, message)                \
    do {                                   \
        if (scope)                         \
            say(scope, __LINE__, message); \
    } while (false)

// The session table under the lock the caller holds; the error text when
// there is none.
ucstring sessionTable(PluginVariablesList** outTable)
{
    *outTable = nullptr;
    MoxVariableArray::const_iterator position;
    static const ucstring kName = u8text("PluginVarsCache");
    const ucstring error = getPluginConfigVar(kName, &position);
    if (!error.empty())
        return pluginVarsCacheError(error);
    *outTable = static_cast<PluginVariablesList*>(position->pointerValue());
    if (*outTable == nullptr)
        return u8text("PluginVarsCache Config Var is NULL.");
    return ucstring();
}

// The session table under `hold`; null, with the reason in the debug log,
// when the lock was not had or there is no table.
PluginVariablesList* lockedSessionTable(const std::unique_ptr<FunctionDebug>& scope, const PluginConfigLockHold& hold)
{
    if (!hold.held()) {
        say(scope, __LINE__, ucstringToUTF8String(u8text("Could not get Plugin Config Lock: ") + hold.error()));
        return nullptr;
    }
    PluginVariablesList* table = nullptr;
    const ucstring error = sessionTable(&table);
    if (!error.empty())
        say(scope, __LINE__, ucstringToUTF8String(error));
    return table;
}

// Where each session's and each thread's entry stands in the session table,
// so that a call finds its own without walking the table. A hint only, kept
// under the configuration lock: an entry it names is taken only while it
// still serves that key, and a key it does not know is looked for in the
// table. Entries are destroyed only by the reset, which empties it.
struct EntryIndex {
    const PluginVariablesList* table = nullptr;
    std::unordered_map<std::uint64_t, PluginVariables*> sessions;
    std::unordered_map<std::uint64_t, PluginVariables*> threads;

    void reset()
    {
        table = nullptr;
        sessions.clear();
        threads.clear();
    }
    std::unordered_map<std::uint64_t, PluginVariables*>& of(const PluginVariablesList* forTable, bool byThread)
    {
        if (forTable != table) {
            reset();
            table = forTable;
        }
        return byThread ? threads : sessions;
    }
};

// Notes where a key's entry stands; without the note (no memory for it) the
// next call walks the table, as this one did.
void remember(std::unordered_map<std::uint64_t, PluginVariables*>& known, std::uint64_t key,
              PluginVariables* entry) noexcept
{
    try {
        known[key] = entry;
    } catch (...) {
    }
}

EntryIndex& entryIndex()
{
    static auto* index = new EntryIndex;  // never destroyed: threads end after exit
    return *index;
}

std::atomic<std::uint64_t> gNextThreadToken{1};
thread_local std::uint64_t tThreadToken = 0;

}  // namespace

PluginVariables::PluginVariables()
{
    std::unique_ptr<FunctionDebug> scope;
    if (debugMode())
        scope = functionDebugScope(kSource, __LINE__, "PluginVariables Constructor");
}

PluginVariables::~PluginVariables()
{
    std::unique_ptr<FunctionDebug> scope;
    if (debugMode())
        scope = functionDebugScope(kSource, __LINE__, "PluginVariables Destructor");
    clear();
}

void PluginVariables::clear()
{
    keepRecordData(nullptr);
}

void PluginVariables::keepRecordData(std::unique_ptr<RowVectWrapper> rows) noexcept
{
    {
        std::lock_guard<std::mutex> guard(recordDataLock);
        rows.swap(recordData);
    }
    // Giving the rows back to the host may report an error; the entry holds
    // its new rows whatever it says.
    try {
        rows.reset();
    } catch (...) {
    }
}

ucstring pluginVarsCacheError(const ucstring& reason)
{
    return u8text("Could not get PluginVarsCache Config Var: ") + reason;
}

std::uint64_t pluginCurrentThreadToken()
{
    if (tThreadToken == 0)
        tThreadToken = gNextThreadToken.fetch_add(1);
    return tThreadToken;
}

ucstring pluginVariablesForSession(const fmx::ExprEnv* fmEnv, PluginVariables** outPluginVars, bool cleanupThreads)
{
    std::unique_ptr<FunctionDebug> scope;
    if (debugMode())
        scope = functionDebugScope(kSource, __LINE__, "pluginVariablesForSession");
    if (outPluginVars == nullptr)
        return u8text("Output is NULL.");
    *outPluginVars = nullptr;

    // The session ID is asked before the lock is taken: a host call that
    // raises then leaves nothing to release.
    std::uint64_t sessionKey = 0;
    if (envIsFM_15_0_Plus())
        sessionKey = fmEnv != nullptr ? static_cast<std::uint64_t>(fmEnv->SessionID()) : kPluginDefaultSessionKey;

    PluginConfigLockHold hold;
    if (!hold.held())
        return u8text("Could not get Plugin Config Lock: ") + hold.error();
    PluginVariablesList* table = nullptr;
    const ucstring tableError = sessionTable(&table);
    if (!tableError.empty())
        return tableError;

    // A host without sessions, or a call that names none, is served by thread.
    const bool byThread = sessionKey == 0;
    const std::uint64_t threadKey = byThread ? pluginCurrentThreadToken() : 0;
    if (byThread) {
        SAY(scope, cleanupThreads ? "Will look for threads to cleanup" : "Will not look for threads to cleanup");
        SAY(scope, "Current Thread: " + number(threadKey));
    } else {
        SAY(scope, "Current Session: " + sessionText(sessionKey));
    }

    auto& known = entryIndex().of(table, byThread);
    const std::uint64_t key = byThread ? threadKey : sessionKey;
    if (const auto hint = known.find(key); hint != known.end()) {
        PluginVariables* entry = hint->second;
        if (byThread ? entry->threadID == key : entry->sessionID == key) {
            SAY(scope, byThread ? "This is the current thread" : "This is the current session");
            *outPluginVars = entry;
            return ucstring();
        }
        known.erase(hint);
    }

    PluginVariables* available = nullptr;
    for (PluginVariables* entry : *table) {
        if (entry == nullptr)
            continue;
        if (entry->unused()) {
            SAY(scope, byThread ? "Found unused thread" : "Found unused session");
            if (available == nullptr)
                available = entry;
            continue;
        }
        if (byThread) {
            if (entry->threadID == 0)
                continue;
            SAY(scope, "Examining Thread: " + number(entry->threadID));
            if (entry->threadID == threadKey) {
                SAY(scope, "This is the current thread");
                remember(known, key, entry);
                *outPluginVars = entry;
                return ucstring();
            }
            SAY(scope, "Not the thread we are looking for");
        } else {
            if (entry->sessionID == 0)
                continue;
            SAY(scope, "Examining Session: " + sessionText(entry->sessionID));
            if (entry->sessionID == sessionKey) {
                SAY(scope, "This is the current session");
                remember(known, key, entry);
                *outPluginVars = entry;
                return ucstring();
            }
        }
    }

    PluginVariables* entry = available;
    if (entry != nullptr) {
        // Whatever an earlier owner kept is gone before the new one sees it.
        entry->clear();
    } else {
        SAY(scope, "Creating new PluginVariables for this session/thread.");
        try {
            std::unique_ptr<PluginVariables> made(new PluginVariables);
            table->push_back(made.get());
            entry = made.release();
        } catch (...) {
            return u8text("Couldn't allocate a Plug-in Variables instance for this session/thread.");
        }
    }
    if (byThread) {
        entry->threadID = threadKey;
        pluginArmThreadExitHook(threadKey);
    } else {
        entry->sessionID = sessionKey;
    }
    remember(known, key, entry);
    *outPluginVars = entry;
    return ucstring();
}

void pluginVariablesThreadEnded(std::uint64_t threadToken)
{
    if (threadToken == 0)
        return;
    try {
        // Once shutdown has closed the store, the reset deals with the entry.
        PluginConfigUse use;
        if (!use.entered())
            return;
        PluginConfigLockHold hold;
        if (!hold.held())
            return;
        PluginVariablesList* table = nullptr;
        if (!sessionTable(&table).empty())
            return;
        for (PluginVariables* entry : *table) {
            if (entry != nullptr && entry->threadID == threadToken) {
                entry->clear();
                entry->threadID = 0;
                entryIndex().of(table, true).erase(threadToken);
                return;
            }
        }
    } catch (...) {
        // Runs while a thread ends: nothing may escape from here.
    }
}

void pluginVariablesCleanup(std::uint64_t fmSessionID)
{
    std::unique_ptr<FunctionDebug> scope;
    if (debugMode())
        scope = functionDebugScope(kSource, __LINE__, "pluginVariablesCleanup");
    say(scope, __LINE__, "Looking for session: " + number(fmSessionID));
    PluginConfigLockHold hold;
    PluginVariablesList* table = lockedSessionTable(scope, hold);
    if (table == nullptr)
        return;
    for (auto position = table->begin(); position != table->end();) {
        if (*position == nullptr) {
            position = table->erase(position);
            continue;
        }
        PluginVariables* entry = *position;
        if (fmSessionID != 0 && entry->sessionID == fmSessionID) {
            say(scope, __LINE__, "Found session; cleaning it up.");
            entry->clear();
            entry->sessionID = 0;
            entryIndex().of(table, false).erase(fmSessionID);
            return;
        }
        ++position;
    }
}

void pluginVariablesReset()
{
    std::unique_ptr<FunctionDebug> scope;
    if (debugMode())
        scope = functionDebugScope(kSource, __LINE__, "pluginVariablesReset");
    if (pluginConfigInUse()) {
        say(scope, __LINE__, "A call is still running; its session entries are left as they are.");
        pluginDisarmThreadExitHooks();
        return;
    }
    PluginVariables* pluginThreadEntry = nullptr;
    {
        PluginConfigLockHold hold;
        PluginVariablesList* table = lockedSessionTable(scope, hold);
        if (table == nullptr)
            return;
        entryIndex().reset();
        PluginVariablesList kept;
        for (PluginVariables* entry : *table) {
            if (entry == nullptr)
                continue;
            if (entry->sessionID != 0)
                say(scope, __LINE__, "Examining Session: " + sessionText(entry->sessionID));
            else
                say(scope, __LINE__, "Examining Thread: " + number(entry->threadID));
            if (entry->isPluginThread && pluginThreadEntry == nullptr) {
                say(scope, __LINE__, "This is the main plugin worker thread, shut it down later...");
                pluginThreadEntry = entry;
                kept.push_back(entry);
                continue;
            }
            say(scope, __LINE__, "Shutting down this session/thread");
            delete entry;
        }
        table->swap(kept);
    }
    if (pluginThreadEntry == nullptr) {
        pluginDisarmThreadExitHooks();
        return;
    }

    say(scope, __LINE__, "Shutting down plugin thread");
    // The teardown goes on whatever the thread answers.
    (void)runPluginThread(PluginThreadActionShutdown);

    PluginConfigLockHold hold;
    if (!hold.held()) {
        say(scope, __LINE__, ucstringToUTF8String(u8text("Could not get Plugin Config Lock(2): ") + hold.error()));
        return;
    }
    MoxVariableArray::const_iterator position;
    static const ucstring kName = u8text("PluginVarsCache");
    const ucstring error = getPluginConfigVar(kName, &position);
    if (!error.empty()) {
        say(scope, __LINE__, ucstringToUTF8String(u8text("Could not get PluginVarsCache Config Var(2): ") + error));
        return;
    }
    auto* table = static_cast<PluginVariablesList*>(position->pointerValue());
    if (table == nullptr) {
        say(scope, __LINE__, "PluginVarsCache Config Var is NULL(2).");
        return;
    }
    entryIndex().reset();
    delete pluginThreadEntry;
    // Entries other threads added meanwhile are destroyed too: nothing
    // after shutdown would ever free them.
    for (PluginVariables* entry : *table)
        if (entry != pluginThreadEntry)
            delete entry;
    table->clear();
    hold.release();
    pluginDisarmThreadExitHooks();
}
