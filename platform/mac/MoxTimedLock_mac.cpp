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

// A mark of the calling thread, unique among the threads alive.
const void* thisThread()
{
    thread_local const char mark = 0;
    return &mark;
}

bool take(MoxTimedLockNative& native, const void* self)
{
    bool expected = false;
    if (!native.held.compare_exchange_strong(expected, true))
        return false;
    native.owner.store(self, std::memory_order_relaxed);
    native.holds = 1;
    return true;
}

timespec deadlineAfter(int milliseconds)
{
    timeval now{};
    gettimeofday(&now, nullptr);
    timespec deadline{};
    deadline.tv_sec = now.tv_sec + milliseconds / 1000;
    long long nanoseconds =
        static_cast<long long>(now.tv_usec) * 1000 + static_cast<long long>(milliseconds % 1000) * 1000000;
    if (nanoseconds >= 1000000000) {
        deadline.tv_sec += static_cast<time_t>(nanoseconds / 1000000000);
        nanoseconds %= 1000000000;
    }
    deadline.tv_nsec = static_cast<long>(nanoseconds);
    return deadline;
}

}  // namespace

void MoxTimedLock::create(const std::string& /*windowsName*/)
{
    if (_native.created)
        return;
    pthread_mutex_init(&_native.mutex, nullptr);
    pthread_cond_init(&_native.released, nullptr);
    _native.held.store(false);
    _native.owner.store(nullptr);
    _native.holds = 0;
    _native.sleepers.store(0);
    _native.created = true;
}

MoxLockResult MoxTimedLock::lock(int milliseconds)
{
    if (milliseconds < 0)
        milliseconds = 0;
    const void* self = thisThread();
    if (_native.owner.load(std::memory_order_relaxed) == self) {
        ++_native.holds;
        return {MoxLockOutcome::Acquired, 0};
    }
    if (take(_native, self))
        return {MoxLockOutcome::Acquired, 0};
    if (milliseconds > 0)
        for (int i = 0; i < kWatches; ++i)
            if (!_native.held.load(std::memory_order_relaxed) && take(_native, self))
                return {MoxLockOutcome::Acquired, 0};

    // The clock is read only when there is a holder to wait for.
    const timespec deadline = deadlineAfter(milliseconds);
    const int answer = pthread_mutex_lock(&_native.mutex);
    if (answer != 0)
        return {MoxLockOutcome::Failed, answer};
    // Counted before the last look: a holder letting go after it sees the
    // count and wakes a sleeper (under the mutex, so not before this one sleeps).
    _native.sleepers.fetch_add(1);
    MoxLockResult result{MoxLockOutcome::Acquired, 0};
    // A free lock is taken even when the deadline has passed already.
    while (!take(_native, self)) {
        const int waited = pthread_cond_timedwait(&_native.released, &_native.mutex, &deadline);
        if (waited == 0)
            continue;
        if (waited == ETIMEDOUT && take(_native, self))
            break;
        result = {waited == ETIMEDOUT ? MoxLockOutcome::TimedOut : MoxLockOutcome::Failed, waited};
        break;
    }
    _native.sleepers.fetch_sub(1);
    pthread_mutex_unlock(&_native.mutex);
    return result;
}

void MoxTimedLock::unlock()
{
    if (!_native.created)
        return;
    // Only the holder lets go, as with a recursive mutex.
    if (_native.owner.load(std::memory_order_relaxed) != thisThread() || --_native.holds > 0)
        return;
    _native.owner.store(nullptr, std::memory_order_relaxed);
    _native.held.store(false);
    if (_native.sleepers.load() > 0) {
        pthread_mutex_lock(&_native.mutex);
        pthread_cond_signal(&_native.released);
        pthread_mutex_unlock(&_native.mutex);
    }
}

void MoxTimedLock::destroy()
{
    if (!_native.created)
        return;
    pthread_cond_destroy(&_native.released);
    pthread_mutex_destroy(&_native.mutex);
    _native.held.store(false);
    _native.owner.store(nullptr);
    _native.holds = 0;
    _native.sleepers.store(0);
    _native.created = false;
}
