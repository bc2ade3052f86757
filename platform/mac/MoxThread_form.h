// The macOS form of MoxThread's members: a POSIX thread, and a condition and a
// mutex for each direction of the handshake.
#pragma once

#include <pthread.h>
#include <ctime>

using MoxThreadHandle = pthread_t;
inline const MoxThreadHandle kMoxNoThread = MoxThreadHandle();

struct MoxThreadSync {
    pthread_cond_t commandCond;
    pthread_cond_t stateCond;
    pthread_mutex_t commandMutex;
    pthread_mutex_t stateMutex;
};

using MoxThreadEntryResult = void*;
#define MOX_THREAD_ENTRY_CONV

// Takes the mutex before the absolute deadline (time of day): 0 once held,
// ETIMEDOUT when the deadline passed, any other try-lock failure at once. A free
// mutex is taken even when the deadline already lies in the past.
int __pthread_mutex_timedlock(pthread_mutex_t* mutex, const struct timespec* deadline);
