// The Windows form of MoxTimedLock: a named mutex.
#pragma once

#include <windows.h>

struct MoxTimedLockNative {
    HANDLE mutex = nullptr;
    bool created = false;
};
