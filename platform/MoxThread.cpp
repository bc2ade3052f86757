#include "MoxThread.h"

#include "MoxDateTime.h"
#include "MoxSeams.h"

namespace {

// Made on first use and never destroyed: a thread left running may still be
// starting while the process ends.
MoxSeam<MoxDateTime()>& clockSeam()
{
    static auto* seam = new MoxSeam<MoxDateTime()>;
    return *seam;
}

}  // namespace

MoxClock setMoxThreadClock(MoxClock clock)
{
    return clockSeam().exchange(std::move(clock));
}

std::uint32_t moxThreadCurrentSeconds()
{
    if (const MoxClock clock = clockSeam().current())
        return clock().seconds();
    MoxDateTime now;
    now.setToCurrent();
    return now.seconds();
}

void MoxThread::setThread(MoxThreadHandle newThread)
{
    _thread = newThread;
}

MoxThreadHandle MoxThread::thread() const
{
    return _thread;
}

void MoxThread::setCommand(MoxThreadCommand newCommand)
{
    _command.store(newCommand);
}

MoxThreadCommand MoxThread::command() const
{
    return static_cast<MoxThreadCommand>(_command.load());
}

void MoxThread::setState(MoxThreadState newState)
{
    _state.store(newState);
}

MoxThreadState MoxThread::state() const
{
    return static_cast<MoxThreadState>(_state.load());
}

void MoxThread::clear()
{
    setCommand(MoxThreadCommandNone);
    setState(MoxThreadStateIdle);
}

void MoxThread::threadMain() {}

int MoxThread::startThread()
{
    clear();
    setState(MoxThreadStateBusy);
    _ended.store(false);
    if (!createWorker())
        return MoxThreadWaitFailed;

    const std::uint32_t limit = moxThreadCurrentSeconds() + 10;
    for (;;) {
        const int result = waitForThreadStateChange(250);
        if (result != MoxThreadWaitTimedOut)
            return result;
        if (moxThreadCurrentSeconds() > limit)
            return MoxThreadWaitTimedOut;
        turnEventLoop();
    }
}

void MoxThread::runThread()
{
    setState(MoxThreadStateBusy);
    setThreadCommandAndWake(MoxThreadCommandRun, true);
}

int MoxThread::shutdownThread(int waitMilliseconds)
{
    // Posted with the lock and a wake-up whether the worker is idle or busy: a
    // busy worker finds it at its next wait, since finishing an action clears
    // only the run command.
    setThreadCommandAndWake(MoxThreadCommandShutdown, true);
    return waitForWorkerEnd(waitMilliseconds);
}

int MoxThread::waitForThreadStateChange(int milliseconds)
{
    return waitForStateWake(milliseconds);
}

int MoxThread::waitForThreadCommandChange()
{
    return waitForCommandWake();
}

void MoxThread::clearThreadCommand()
{
    std::int32_t expected = MoxThreadCommandRun;
    _command.compare_exchange_strong(expected, MoxThreadCommandNone);
}

void MoxThread::runWorker()
{
    // An exception leaving a thread's function ends the whole process.
    try {
        threadMain();
    } catch (...) {
    }
    reportWorkerEnd();
}

MoxThreadEntryResult MOX_THREAD_ENTRY_CONV moxThreadStartCallback(void* inThread)
{
    if (inThread != nullptr)
        static_cast<MoxThread*>(inThread)->runWorker();
    return 0;
}
