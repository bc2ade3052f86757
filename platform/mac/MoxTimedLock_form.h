// The macOS form of MoxTimedLock: a recursive POSIX mutex.
#pragma once

#include <pthread.h>

struct MoxTimedLockNative {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    bool created = false;
};
