// The macOS form of MoxTimedLock: a recursive lock taken with one atomic
// exchange when it is free. A waiter watches it a little (the holds of the
// plug-in's callers are short), then sleeps on a condition until the holder
// lets go or its time runs out, instead of polling.
#pragma once

#include <pthread.h>

#include <atomic>

struct MoxTimedLockNative {
    std::atomic<bool> held{false};
    // The holding thread's own mark; only that thread counts its holds.
    std::atomic<const void*> owner{nullptr};
    unsigned long holds = 0;
    // Waiters asleep, or about to sleep, on `released`; the mutex guards the
    // sleeping only.
    std::atomic<unsigned long> sleepers{0};
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t released = PTHREAD_COND_INITIALIZER;
    bool created = false;
};
