// The macOS form of MoxTimedLock: a recursive lock built on a mutex and a
// condition, so that a waiter sleeps until the holder lets go (or its time
// runs out) instead of polling.
#pragma once

#include <pthread.h>

#include <atomic>

struct MoxTimedLockNative {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;  // guards owner, holds and sleepers
    pthread_cond_t released = PTHREAD_COND_INITIALIZER;
    pthread_t owner{};
    unsigned long holds = 0;     // 0: free
    unsigned long sleepers = 0;  // waiters asleep on `released`
    // holds > 0, read without the mutex by a waiter that spins a little
    // before it sleeps: the holds of the plug-in's callers are short.
    std::atomic<bool> busy{false};
    bool created = false;
};
