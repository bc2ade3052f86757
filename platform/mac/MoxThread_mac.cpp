// MoxThread over POSIX threads, and the timed mutex acquisition the macOS
// locks use.
#include "MoxThread.h"

#include <cerrno>
#include <sys/time.h>

#include "standin/apple/CFRunLoop.h"

namespace {

// Time of day plus the milliseconds, as an absolute deadline.
timespec deadlineAfter(int milliseconds)
{
    timeval now{};
    gettimeofday(&now, nullptr);
    long long nanoseconds = static_cast<long long>(now.tv_usec) * 1000 + static_cast<long long>(milliseconds) * 1000000;
    timespec deadline{};
    deadline.tv_sec = now.tv_sec + static_cast<time_t>(nanoseconds / 1000000000);
    deadline.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
    return deadline;
}

}  // namespace

MoxThread::MoxThread()
    : _thread(kMoxNoThread), _command(MoxThreadCommandNone), _state(MoxThreadStateIdle), _ended(false)
{
    pthread_cond_init(&_sync.commandCond, nullptr);
    pthread_cond_init(&_sync.stateCond, nullptr);
    pthread_mutex_init(&_sync.commandMutex, nullptr);
    pthread_mutex_init(&_sync.stateMutex, nullptr);
}

MoxThread::~MoxThread()
{
    // A thread never stopped keeps running on its own; its resources go with it.
    if (!pthread_equal(_thread, kMoxNoThread))
        pthread_detach(_thread);
    pthread_cond_destroy(&_sync.commandCond);
    pthread_cond_destroy(&_sync.stateCond);
    pthread_mutex_destroy(&_sync.commandMutex);
    pthread_mutex_destroy(&_sync.stateMutex);
}

bool MoxThread::createWorker()
{
    // A thread of an earlier start that was never stopped runs on by itself.
    if (!pthread_equal(thread(), kMoxNoThread)) {
        pthread_detach(thread());
        setThread(kMoxNoThread);
    }
    // Joinable, so that a stop can wait for the end instead of killing.
    pthread_t handle{};
    if (pthread_create(&handle, nullptr, &moxThreadStartCallback, this) != 0)
        return false;
    setThread(handle);
    return true;
}

void MoxThread::turnEventLoop()
{
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true);
}

void MoxThread::setThreadCommandAndWake(MoxThreadCommand newCommand, bool useLocking)
{
    if (useLocking)
        pthread_mutex_lock(&_sync.commandMutex);
    setCommand(newCommand);
    if (useLocking)
        pthread_mutex_unlock(&_sync.commandMutex);
    pthread_cond_signal(&_sync.commandCond);
}

void MoxThread::setThreadStateAndWake(MoxThreadState newState, bool useLocking)
{
    if (useLocking)
        pthread_mutex_lock(&_sync.stateMutex);
    setState(newState);
    if (useLocking)
        pthread_mutex_unlock(&_sync.stateMutex);
    pthread_cond_broadcast(&_sync.stateCond);
}

int MoxThread::waitForCommandWake()
{
    pthread_mutex_lock(&_sync.commandMutex);
    while (command() == MoxThreadCommandNone) {
        if (pthread_cond_wait(&_sync.commandCond, &_sync.commandMutex) != 0) {
            pthread_mutex_unlock(&_sync.commandMutex);
            return MoxThreadWaitFailed;
        }
    }
    const int result = command();
    pthread_mutex_unlock(&_sync.commandMutex);
    return result;
}

int MoxThread::waitForStateWake(int milliseconds)
{
    const timespec deadline = deadlineAfter(milliseconds);
    int result = MoxThreadWaitFailed;
    pthread_mutex_lock(&_sync.stateMutex);
    for (;;) {
        if (state() != MoxThreadStateBusy) {
            result = state();
            break;
        }
        const int waited = pthread_cond_timedwait(&_sync.stateCond, &_sync.stateMutex, &deadline);
        if (waited == ETIMEDOUT) {
            result = MoxThreadWaitTimedOut;
            break;
        }
        if (waited != 0) {
            result = MoxThreadWaitFailed;
            break;
        }
    }
    pthread_mutex_unlock(&_sync.stateMutex);
    return result;
}

void MoxThread::reportWorkerEnd()
{
    // Woken under the mutex: whoever sees the end through the mutex may then
    // destroy the object, and the worker touches it no more after the unlock.
    pthread_mutex_lock(&_sync.stateMutex);
    _ended.store(true);
    pthread_cond_broadcast(&_sync.stateCond);
    pthread_mutex_unlock(&_sync.stateMutex);
}

bool MoxThread::threadEnded() const
{
    pthread_mutex_lock(&_sync.stateMutex);
    const bool ended = _ended.load();
    pthread_mutex_unlock(&_sync.stateMutex);
    return ended;
}

int MoxThread::waitForWorkerEnd(int milliseconds)
{
    const pthread_t handle = thread();
    if (pthread_equal(handle, kMoxNoThread))
        return 0;
    const timespec deadline = deadlineAfter(milliseconds < 0 ? 0 : milliseconds);
    bool ended = false;
    pthread_mutex_lock(&_sync.stateMutex);
    for (;;) {
        if (_ended.load()) {
            ended = true;
            break;
        }
        const int waited = pthread_cond_timedwait(&_sync.stateCond, &_sync.stateMutex, &deadline);
        if (waited != 0 && waited != EINTR)
            break;
    }
    ended = ended || _ended.load();
    pthread_mutex_unlock(&_sync.stateMutex);
    setThread(kMoxNoThread);
    if (ended) {
        // The worker is past its last touch of this object; the join only
        // collects it.
        pthread_join(handle, nullptr);
        return 0;
    }
    // Still running: left alone, never cancelled (that could leave a lock held).
    pthread_detach(handle);
    return MoxThreadWaitTimedOut;
}

int __pthread_mutex_timedlock(pthread_mutex_t* mutex, const struct timespec* deadline)
{
    for (;;) {
        const int tried = pthread_mutex_trylock(mutex);
        if (tried == 0)
            return 0;
        if (tried != EBUSY)
            return tried;
        timeval now{};
        gettimeofday(&now, nullptr);
        const bool past =
            now.tv_sec > deadline->tv_sec ||
            (now.tv_sec == deadline->tv_sec && static_cast<long long>(now.tv_usec) * 1000 > deadline->tv_nsec);
        if (past)
            return ETIMEDOUT;
        timespec pause{0, 10 * 1000 * 1000};
        timespec left{};
        while (nanosleep(&pause, &left) != 0 && errno == EINTR)
            pause = left;
    }
}
