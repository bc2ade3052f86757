#include "MoxTimedLock.h"

#include <cerrno>
#include <sys/time.h>

namespace {

// A hold by another caller mostly ends within a microsecond or two; waking a
// sleeper costs far more than that, and while it wakes the lock stands idle.
// So a waiter first watches the lock for about as long as such a hold before
// it sleeps (without giving up its core, which on a busy machine it might
// not get back for a long time).
constexpr int kWatches = 4096;

void watchWhileBusy(const std::atomic<bool>& busy)
{
    for (int i = 0; i < kWatches && busy.load(std::memory_order_relaxed); ++i) {
    }
}

}  // namespace

void MoxTimedLock::create(const std::string& /*windowsName*/)
{
    if (_native.created)
        return;
    pthread_mutex_init(&_native.mutex, nullptr);
    pthread_cond_init(&_native.released, nullptr);
    _native.holds = 0;
    _native.sleepers = 0;
    _native.busy.store(false);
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
    if (_native.holds > 0 && milliseconds > 0) {
        pthread_mutex_unlock(&_native.mutex);
        watchWhileBusy(_native.busy);
        answer = pthread_mutex_lock(&_native.mutex);
        if (answer != 0)
            return {MoxLockOutcome::Failed, answer};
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
        ++_native.sleepers;
        answer = pthread_cond_timedwait(&_native.released, &_native.mutex, &deadline);
        --_native.sleepers;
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
    _native.busy.store(true, std::memory_order_relaxed);
    pthread_mutex_unlock(&_native.mutex);
    return {MoxLockOutcome::Acquired, 0};
}

void MoxTimedLock::unlock()
{
    if (!_native.created)
        return;
    pthread_mutex_lock(&_native.mutex);
    // Only the holder lets go, as with a recursive mutex.
    if (_native.holds > 0 && pthread_equal(_native.owner, pthread_self()) && --_native.holds == 0) {
        _native.busy.store(false, std::memory_order_relaxed);
        if (_native.sleepers > 0)
            pthread_cond_signal(&_native.released);
    }
    pthread_mutex_unlock(&_native.mutex);
}

void MoxTimedLock::destroy()
{
    if (!_native.created)
        return;
    pthread_cond_destroy(&_native.released);
    pthread_mutex_destroy(&_native.mutex);
    _native.holds = 0;
    _native.sleepers = 0;
    _native.busy.store(false);
    _native.created = false;
}
