// The plug-in configuration store: the process-wide named variables every host
// thread shares (the session table, the preferences object, the host-script
// queue, the deferred SQL queue, the certificate-bundle path), reached under
// one recursive timed lock. Only the plug-in thread builds and tears it down;
// every other user locks, looks a variable up, uses it and unlocks. While
// locking is switched off (before the plug-in thread runs and after it ends)
// lock and unlock do nothing.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/MoxTimedLock.h"
#include "text/MoxVariableArray.h"
#include "text/ucstring.h"

// Creates the lock once; later calls do nothing.
void createPluginConfigLock();
// The empty text when the lock is held (or locking is off), else the reason.
[[nodiscard]] ucstring lockPluginConfigLock(int milliseconds);
// Releases one hold while locking is on; does nothing while it is off.
void unlockPluginConfigLock();

// How long the plug-in's own callers wait for the lock: 30000 ms unless a test
// shortens it (setPluginConfigLockWait, PluginSeams.h, as is the watcher of
// the lock's takes).
int pluginConfigLockWait();

// The outcome of one wait in the lock's own words. An abandoned lock is held,
// so it counts as taken; a failed wait fails only that call and the lock stays
// in use (it is never switched off for good by one bad wait).
[[nodiscard]] ucstring pluginConfigLockAnswer(const MoxLockResult& result);

// Positions of a store variable (trimmed, ASCII-case-blind, first match).
// Neither takes the lock: the caller holds it.
[[nodiscard]] ucstring getPluginConfigVar(const ucstring& name, MoxVariableArray::const_iterator* outVar);
[[nodiscard]] ucstring getMutablePluginConfigVar(const ucstring& name, MoxVariableArray::iterator* outVar);

// The text of a lookup while there is no store.
ucstring pluginConfigVariablesNullText();

// Builds the store with its variables, in this order: PluginVarsCache,
// CURLCAPath (only when the bundle export worked), PluginPrefs, FMPScripts,
// FMPScriptLastUserName, FMPScriptLastUserData, SQLQueue. Called once, by the
// plug-in thread, with the host's three values. Failures are only logged.
void pluginConfigInit(std::int16_t fmAPIVersion, std::uint8_t fmProduct, const ucstring& fmVersionStr);
// Deletes what the pointer variables own (the session table itself, not its
// entries), then the store and the lock. While a user is still inside (see
// below) nothing is freed: the store is only let go of and stays allocated,
// and the lock stays as it is.
void pluginConfigShutdown();

// ---- users of the store from host threads
// A calculation call, an idle or session-end message and the end of a host
// thread each hold a PluginConfigUse for as long as they may touch the store
// or what it owns (the preferences, the session entries). Shutdown closes the
// store to new users and waits, with a bound, for those inside to leave
// before anything is torn down. The store is open until the first close.
class PluginConfigUse {
public:
    PluginConfigUse() noexcept;
    PluginConfigUse(const PluginConfigUse&) = delete;
    PluginConfigUse& operator=(const PluginConfigUse&) = delete;
    ~PluginConfigUse();

    // False when the store was closed: the user must not touch it.
    bool entered() const { return _entered; }

private:
    bool _entered = false;
};

// Start-up: users may enter again.
void pluginConfigOpenToUsers();
// Shutdown: no new user enters; those inside go on.
void pluginConfigCloseToUsers();
// False once closed, until opened again.
bool pluginConfigOpen();
// Waits at most that long for every user inside to leave; true when none is
// left inside.
bool pluginConfigWaitForUsers(int milliseconds);
// True while a user is inside.
bool pluginConfigInUse();

// RAII hold of the lock for the plug-in's own callers: locks in the
// constructor with pluginConfigLockWait(), unlocks in the destructor only
// when the lock was taken, so every way out (exceptions included) releases it.
class PluginConfigLockHold {
public:
    PluginConfigLockHold();
    explicit PluginConfigLockHold(int milliseconds);
    PluginConfigLockHold(const PluginConfigLockHold&) = delete;
    PluginConfigLockHold& operator=(const PluginConfigLockHold&) = delete;
    ~PluginConfigLockHold();

    // Empty when held.
    const ucstring& error() const { return _error; }
    bool held() const { return _held; }
    // Lets go early; the destructor then does nothing.
    void release();

private:
    ucstring _error;
    bool _held = false;
};
