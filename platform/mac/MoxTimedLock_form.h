// The macOS form of MoxTimedLock: a recursive lock built on a mutex and a
// condition, so that a waiter sleeps until the holder lets go (or its time
// runs out) instead of polling.
#pragma once

#include <pthread.h>

struct MoxTimedLockNative {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;  // guards owner and holds
    pthread_cond_t released = PTHREAD_COND_INITIALIZER;
    pthread_t owner{};
    unsigned long holds = 0;  // 0: free
    bool created = false;
};
