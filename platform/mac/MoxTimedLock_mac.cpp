#include "MoxTimedLock.h"

#include <cerrno>
#include <sys/time.h>

#include "MoxThread.h"

void MoxTimedLock::create(const std::string& /*windowsName*/)
{
    if (_native.created)
        return;
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&_native.mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    _native.created = true;
}

MoxLockResult MoxTimedLock::lock(int milliseconds)
{
    if (milliseconds < 0)
        milliseconds = 0;
    timeval now{};
    gettimeofday(&now, nullptr);
    timespec deadline{};
    deadline.tv_sec = now.tv_sec + milliseconds / 1000;
    long long nanoseconds = static_cast<long long>(now.tv_usec) * 1000 +
                            static_cast<long long>(milliseconds % 1000) * 1000000;
    if (nanoseconds >= 1000000000) {
        deadline.tv_sec += static_cast<time_t>(nanoseconds / 1000000000);
        nanoseconds %= 1000000000;
    }
    deadline.tv_nsec = static_cast<long>(nanoseconds);

    const int answer = __pthread_mutex_timedlock(&_native.mutex, &deadline);
    if (answer == 0)
        return {MoxLockOutcome::Acquired, 0};
    if (answer == ETIMEDOUT)
        return {MoxLockOutcome::TimedOut, answer};
    return {MoxLockOutcome::Failed, answer};
}

void MoxTimedLock::unlock()
{
    if (_native.created)
        pthread_mutex_unlock(&_native.mutex);
}

void MoxTimedLock::destroy()
{
    if (!_native.created)
        return;
    pthread_mutex_destroy(&_native.mutex);
    _native.created = false;
}
