/*
 * Implements a lock with a time limit over a named Windows mutex, which processes using the same
 * name share. The create call has to come before lock, each successful lock needs an unlock on the
 * same thread, and destroy gives the handle back.
 */
#include "MoxTimedLock.h"

#include "ucstring.h"

void MoxTimedLock::create(const std::string& windowsName)
{
    // A second call keeps the existing handle and ignores the new name; replacing the handle here
    // would leak the first one.
    if (_native.created)
        return;
    const ucstring name = ucstringFromUTF8String(windowsName);
    // FALSE leaves the mutex unowned, so even its creator has to call lock. If the name already
    // exists, Windows opens that mutex instead of making a new one.
    _native.mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    _native.created = true;
}

MoxLockResult MoxTimedLock::lock(int milliseconds)
{
    // A negative time is taken as 0, which tries once without waiting. Cast directly, -1 would
    // become INFINITE and could block for good.
    const DWORD answer = WaitForSingleObject(_native.mutex, static_cast<DWORD>(milliseconds < 0 ? 0 : milliseconds));
    switch (answer) {
    case WAIT_OBJECT_0: return {MoxLockOutcome::Acquired, 0};
    // The previous owner's thread ended without releasing the mutex. The caller does own it now
    // and must unlock it, but the data it guards may be half changed.
    case WAIT_ABANDONED: return {MoxLockOutcome::Abandoned, static_cast<long long>(answer)};
    case WAIT_TIMEOUT: return {MoxLockOutcome::TimedOut, static_cast<long long>(answer)};
    // Takes in WAIT_FAILED, which is also the answer for a null handle when CreateMutexW did not
    // succeed.
    default: return {MoxLockOutcome::Failed, static_cast<long long>(answer)};
    }
}

void MoxTimedLock::unlock()
{
    if (_native.created && _native.mutex != nullptr)
        ReleaseMutex(_native.mutex);
}

// Clearing both fields lets create run again and makes a second destroy harmless. Closing the
// handle does not release a mutex that is still held, so unlock comes first.
void MoxTimedLock::destroy()
{
    if (_native.mutex != nullptr)
        CloseHandle(_native.mutex);
    _native.mutex = nullptr;
    _native.created = false;
}
