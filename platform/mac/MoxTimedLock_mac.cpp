#include "MoxTimedLock.h"

#include <cerrno>
#include <sys/time.h>

void MoxTimedLock::create(const std::string& /*windowsName*/)
{
    if (_native.created)
        return;
    pthread_mutex_init(&_native.mutex, nullptr);
    pthread_cond_init(&_native.released, nullptr);
    _native.holds = 0;
    _native.created = true;
}

MoxLockResult MoxTimedLock::lock(int milliseconds)
{
    if (milliseconds < 0)
        milliseconds = 0;
    int answer = pthread_mutex_lock(&_native.mutex);
    if (answer != 0)
        return {MoxLockOutcome::Failed, answer};
    const pthread_t self = pthread_self();
    if (_native.holds > 0 && pthread_equal(_native.owner, self)) {
        ++_native.holds;
        pthread_mutex_unlock(&_native.mutex);
        return {MoxLockOutcome::Acquired, 0};
    }
    // The clock is read only when there is a holder to wait for.
    timespec deadline{};
    if (_native.holds > 0) {
        timeval now{};
        gettimeofday(&now, nullptr);
        deadline.tv_sec = now.tv_sec + milliseconds / 1000;
        long long nanoseconds =
            static_cast<long long>(now.tv_usec) * 1000 + static_cast<long long>(milliseconds % 1000) * 1000000;
        if (nanoseconds >= 1000000000) {
            deadline.tv_sec += static_cast<time_t>(nanoseconds / 1000000000);
            nanoseconds %= 1000000000;
        }
        deadline.tv_nsec = static_cast<long>(nanoseconds);
    }
    // A free lock is taken even when the deadline has passed already.
    while (_native.holds > 0) {
        answer = pthread_cond_timedwait(&_native.released, &_native.mutex, &deadline);
        if (answer == 0)
            continue;
        if (answer == ETIMEDOUT && _native.holds == 0)
            break;
        pthread_mutex_unlock(&_native.mutex);
        if (answer == ETIMEDOUT)
            return {MoxLockOutcome::TimedOut, answer};
        return {MoxLockOutcome::Failed, answer};
    }
    _native.owner = self;
    _native.holds = 1;
    pthread_mutex_unlock(&_native.mutex);
    return {MoxLockOutcome::Acquired, 0};
}

void MoxTimedLock::unlock()
{
    if (!_native.created)
        return;
    pthread_mutex_lock(&_native.mutex);
    // Only the holder lets go, as with a recursive mutex.
    if (_native.holds > 0 && pthread_equal(_native.owner, pthread_self()) && --_native.holds == 0)
        pthread_cond_signal(&_native.released);
    pthread_mutex_unlock(&_native.mutex);
}

void MoxTimedLock::destroy()
{
    if (!_native.created)
        return;
    pthread_cond_destroy(&_native.released);
    pthread_mutex_destroy(&_native.mutex);
    _native.holds = 0;
    _native.created = false;
}
