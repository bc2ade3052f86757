// MoxThread: base class of a worker thread that a controlling thread starts,
// hands commands to and stops. The controller posts a command and wakes the
// worker; the worker reports its state and wakes the controller. The work is
// the subclass's threadMain; while the controller waits it keeps its own
// thread's event loop turning.
//
// Stopping never kills the thread: shutdownThread posts the shut-down command
// (kept even while the worker is busy) and waits, with a bound, for the thread
// to end. A thread that does not end in time is left running, so its object
// must then outlive it.
#pragma once

#include <atomic>
#include <cstdint>

#include "MoxThread_form.h"

enum MoxThreadCommand : std::int32_t {
    MoxThreadCommandNone = 0,     // no command pending
    MoxThreadCommandRun = 1,      // perform the current action
    MoxThreadCommandShutdown = 2  // leave the worker loop
};

enum MoxThreadState : std::int32_t {
    MoxThreadStateIdle = 0,  // ready for a command
    MoxThreadStateBusy = 1   // starting, or performing an action
};

// The wait operations answer on the state's channel with two more values.
constexpr int MoxThreadWaitTimedOut = 3;
constexpr int MoxThreadWaitFailed = -1;

// How long shutdownThread waits for the worker to end by default.
constexpr int MoxThreadShutdownWaitMilliseconds = 2000;

class MoxThread {
public:
    MoxThread();
    MoxThread(const MoxThread&) = delete;
    MoxThread& operator=(const MoxThread&) = delete;

    virtual void setThread(MoxThreadHandle newThread);
    virtual MoxThreadHandle thread() const;
    virtual void setCommand(MoxThreadCommand newCommand);
    virtual MoxThreadCommand command() const;
    virtual void setState(MoxThreadState newState);
    virtual MoxThreadState state() const;
    // Neither starts, stops nor waits for the thread.
    virtual ~MoxThread();
    // Command none, then state idle.
    virtual void clear();
    // The worker's body; the base class's does nothing.
    virtual void threadMain();

    // --- Controller side ---------------------------------------------------
    // Starts the worker and waits (a little over 10 s at most) for its first
    // state: 0 idle, 3 when it did not report in time, -1 when the thread could
    // not be created or the wait failed.
    int startThread();
    // Asks an idle worker to perform its action.
    void runThread();
    // Asks the worker to end and waits up to the given time for it: 0 when it
    // ended (or there was no thread), 3 when it is still running, in which case
    // it is left alone and its handle forgotten.
    int shutdownThread(int waitMilliseconds = MoxThreadShutdownWaitMilliseconds);
    // Waits at most that long for the worker to leave the busy state: the state,
    // 3 on time-out, -1 when the wait failed.
    int waitForThreadStateChange(int milliseconds);

    // --- Worker side -------------------------------------------------------
    // Blocks until a command other than none is pending and returns it; -1 when
    // the wait fails.
    int waitForThreadCommandChange();
    // Marks the run command done, without a lock and without a wake-up. A
    // shut-down command that arrived meanwhile stays pending.
    void clearThreadCommand();
    // Stores the state (under the state lock when asked) and wakes the controller.
    void setThreadStateAndWake(MoxThreadState newState, bool useLocking);

    // True once threadMain has returned on the worker thread.
    bool threadEnded() const;

protected:
    void setThreadCommandAndWake(MoxThreadCommand newCommand, bool useLocking);
    int waitForCommandWake();
    int waitForStateWake(int milliseconds);

private:
    friend MoxThreadEntryResult MOX_THREAD_ENTRY_CONV moxThreadStartCallback(void* inThread);
    // Runs threadMain on the worker thread (catching what it throws) and then
    // reports the end.
    void runWorker();
    // The per-system part of startThread and shutdownThread.
    bool createWorker();
    // Marks the end for a stopper waiting in waitForWorkerEnd; the worker
    // touches the object no more after it.
    void reportWorkerEnd();
    int waitForWorkerEnd(int milliseconds);
    void turnEventLoop();

    MoxThreadHandle _thread;
    std::atomic<std::int32_t> _command;
    std::atomic<std::int32_t> _state;
    std::atomic<bool> _ended;
    mutable MoxThreadSync _sync;
};

// The function handed to the system's thread creation, with the MoxThread as
// its argument; a null argument does nothing.
MoxThreadEntryResult MOX_THREAD_ENTRY_CONV moxThreadStartCallback(void* inThread);

// startThread's 10-second limit reads the clock of setMoxThreadClock
// (MoxSeams.h).
