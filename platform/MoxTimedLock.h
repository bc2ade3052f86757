// MoxTimedLock: one recursive lock shared by the plug-in's threads, taken
// against a time-out. macOS: a recursive mutex of the process; Windows: a named
// mutex shared by the processes of the login session. The stores and the debug
// log turn its outcome into their own texts.
#pragma once

#include <string>

#include "MoxTimedLock_form.h"

enum class MoxLockOutcome {
    Acquired,   // held now
    Abandoned,  // held now, but its previous owner ended while holding it (Windows)
    TimedOut,   // not held; still usable
    Failed      // not held; `code` is the system's answer
};

struct MoxLockResult {
    MoxLockOutcome outcome = MoxLockOutcome::Failed;
    long long code = 0;  // the system's own answer (Windows: the wait result as unsigned)
};

class MoxTimedLock {
public:
    MoxTimedLock() = default;
    MoxTimedLock(const MoxTimedLock&) = delete;
    MoxTimedLock& operator=(const MoxTimedLock&) = delete;

    // Windows: opens or creates the named mutex, unowned, default security; a
    // mutex the system refuses still counts as created and every wait on it
    // fails. macOS: the name is not used.
    void create(const std::string& windowsName);
    // Waits at most that long.
    MoxLockResult lock(int milliseconds);
    // Releases one hold; nothing when the lock was never created.
    void unlock();
    void destroy();

private:
    MoxTimedLockNative _native;
};
