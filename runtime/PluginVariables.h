// Per-session state: one PluginVariables entry per host session (hosts that
// give session IDs) or per host thread (older hosts, and calls whose session
// ID is 0). An entry serves exactly one key at a time, and only an entry with
// neither key is taken over, so one session's kept rows never pass to
// another session or thread. Entries live in the session table of the plug-in
// configuration store ("PluginVarsCache") and are reached under its lock; an
// entry's address stays valid until pluginVariablesReset.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "PluginParameter.h"
#include "RowVectWrapper.h"
#include "fmx/fmx.h"
#include "text/ucstring.h"

class PluginVariables {
public:
    PluginVariables();
    PluginVariables(const PluginVariables&) = delete;
    PluginVariables& operator=(const PluginVariables&) = delete;
    ~PluginVariables();

    // Frees the kept rows (under their lock); the keys, the flag and the
    // parameter buffer stay.
    void clear();
    // Puts `rows` (null: none) in place of the kept rows under their lock;
    // the rows it replaces go back to the host after the lock is released.
    // Never throws.
    void keepRecordData(std::unique_ptr<RowVectWrapper> rows) noexcept;
    // Neither a session nor a thread owns it.
    bool unused() const { return sessionID == 0 && threadID == 0; }

    // Hold this while reading or replacing recordData: two calls of one
    // session on two threads share the entry.
    std::unique_lock<std::mutex> lockRecordData() { return std::unique_lock<std::mutex>(recordDataLock); }
    // Hold this while converting arguments through `parameter`, for the same
    // reason; the configuration lock is not held then.
    std::unique_lock<std::mutex> lockParameter() { return std::unique_lock<std::mutex>(parameterLock); }

    // The host session it serves; 0 when none.
    std::uint64_t sessionID = 0;
    // The host thread it serves (a token unique to that thread for the
    // process's life, so a new thread never inherits an ended one's entry);
    // 0 when none.
    std::uint64_t threadID = 0;
    bool isPluginThread = false;
    // The reusable buffer for parameter text; used under lockParameter().
    PluginParameter parameter;
    // The rows of the session's last query that kept them; null when none.
    std::unique_ptr<RowVectWrapper> recordData;

private:
    std::mutex recordDataLock;
    std::mutex parameterLock;
};

using PluginVariablesList = std::vector<PluginVariables*>;

// The key of a lookup without an environment on hosts with sessions.
inline constexpr std::uint64_t kPluginDefaultSessionKey = 0xFFFFFFFFull;

// Finds or makes the caller's entry (fmEnv may be null). Error text, empty on
// success; *outPluginVars is null on failure. cleanupThreads is kept for the
// callers' sake: ended threads release their entries themselves.
[[nodiscard]] ucstring pluginVariablesForSession(const fmx::ExprEnv* fmEnv, PluginVariables** outPluginVars,
                                                 bool cleanupThreads);
// The lookup's text when the session table cannot be had:
// "Could not get PluginVarsCache Config Var: " and the reason.
ucstring pluginVarsCacheError(const ucstring& reason);
// The host session ended: its entry is cleared and becomes unused.
void pluginVariablesCleanup(std::uint64_t fmSessionID);
// Shutdown: every entry is destroyed and the table emptied; while a user of
// the store is still inside (a call that outlived shutdown's wait), every
// entry is left as it is, since that call may still use its own.
void pluginVariablesReset();

// The calling thread's token (never 0).
std::uint64_t pluginCurrentThreadToken();
// Called by the thread-exit hook with the token of the thread that ends: its
// entry (if any) is cleared and becomes unused.
void pluginVariablesThreadEnded(std::uint64_t threadToken);

// ---- what each form supplies (runtime/mac/, runtime/win/)

// Makes sure pluginVariablesThreadEnded runs with this thread's token when
// the calling thread ends. Safe to call again.
void pluginArmThreadExitHook(std::uint64_t threadToken);
// Removes the hook of every thread: called when the reset has emptied the
// table, so that threads ending after the plug-in is unloaded never call it.
void pluginDisarmThreadExitHooks();
