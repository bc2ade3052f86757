/*
 * Drives a worker thread through its whole life and checks what the controlling side sees at each
 * step. Starting waits for the worker's first idle report, a run command makes it perform one
 * action and report idle again, and shutting down sends a last command and waits a limited time
 * for the end. The two sides meet only in the shared command and state. A thread goes on using its
 * worker object after a wait has given up, so the tests see it end before the object leaves scope.
 * The clock behind the start limit is global, and tests that replace it put it back.
 */
#include "MoxThread.h"
#include "platform/MoxSeams.h"

#include <gtest/gtest.h>

#include <chrono>

#include "MoxThreadTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so real time is measured even while a fake clock is installed.
long long millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Runs one action and waits for the worker to be idle again, as the plug-in
// thread's callers do.
int runAndWait(MoxThread& worker)
{
    // The state must have left idle by the time this returns, or the first wait below would end at
    // once on the old idle state.
    worker.runThread();
    int result = MoxThreadWaitTimedOut;
    // At most 100 waits of 150 ms, about 15 seconds; any result other than a timeout ends the
    // loop, a failure included.
    for (int slice = 0; slice < 100 && result == MoxThreadWaitTimedOut; ++slice)
        result = worker.waitForThreadStateChange(150);
    return result;
}

TEST(MoxThread, StartReturnsIdleWithinTheFirstSlice)
{
    ProtocolWorker worker;
    const auto start = Clock::now();
    EXPECT_EQ(worker.startThread(), MoxThreadStateIdle);
    EXPECT_LT(millisecondsSince(start), 250);
    EXPECT_EQ(worker.shutdownThread(), 0);
}

TEST(MoxThread, StartGivesUpOnAWorkerThatNeverReports)
{
    ProtocolWorker worker;
    worker.reportAtStart = false;
    // Each reading moves 4 seconds on, so after the first one come 4, 8 and 12, and the 10-second
    // limit passes in under a second of real time.
    const MoxClock previous = setMoxThreadClock(&fastClock);
    const auto start = Clock::now();
    const int result = worker.startThread();
    const long long elapsed = millisecondsSince(start);
    // Put back before the expectations, so that the waits below and later tests run on the former
    // clock.
    setMoxThreadClock(previous);
    EXPECT_EQ(result, MoxThreadWaitTimedOut);
    // The fake clock passes the 10-second limit at the third slice.
    EXPECT_GE(elapsed, 700);
    EXPECT_LT(elapsed, 2000);
    // Given up on, not stopped: it still reports and ends normally later.
    worker.releaseStart = true;
    EXPECT_EQ(worker.waitForThreadStateChange(2000), MoxThreadStateIdle);
    EXPECT_EQ(worker.shutdownThread(), 0);
    EXPECT_TRUE(worker.toreDown);
}

TEST(MoxThread, RunPerformsTheActionAndReturnsToIdle)
{
    ProtocolWorker worker;
    ASSERT_EQ(worker.startThread(), MoxThreadStateIdle);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(runAndWait(worker), MoxThreadStateIdle);
        // Equality with i shows that each run command is performed exactly once.
        EXPECT_EQ(worker.actions, i);
        EXPECT_EQ(worker.command(), MoxThreadCommandNone);
    }
    EXPECT_EQ(worker.shutdownThread(), 0);
}

TEST(MoxThread, StateWaitOnAnIdleWorkerReturnsAtOnce)
{
    ProtocolWorker worker;
    ASSERT_EQ(worker.startThread(), MoxThreadStateIdle);
    const auto start = Clock::now();
    // The wait looks at the present state first and does not insist on a fresh change.
    EXPECT_EQ(worker.waitForThreadStateChange(1000), MoxThreadStateIdle);
    EXPECT_LT(millisecondsSince(start), 100);
    EXPECT_EQ(worker.shutdownThread(), 0);
}

TEST(MoxThread, StateWaitOnABusyWorkerTimesOut)
{
    ProtocolWorker worker;
    // Set before the thread starts, so the action cannot finish ahead of the timed wait.
    worker.holdAction = true;
    ASSERT_EQ(worker.startThread(), MoxThreadStateIdle);
    worker.runThread();
    const auto start = Clock::now();
    EXPECT_EQ(worker.waitForThreadStateChange(100), MoxThreadWaitTimedOut);
    const long long elapsed = millisecondsSince(start);
    // Slightly under the 100 ms asked for, to allow for timer rounding.
    EXPECT_GE(elapsed, 90);
    EXPECT_LT(elapsed, 1000);
    worker.releaseAction = true;
    EXPECT_EQ(worker.waitForThreadStateChange(2000), MoxThreadStateIdle);
    EXPECT_EQ(worker.shutdownThread(), 0);
}

TEST(MoxThread, ShutdownOfAnIdleWorkerEndsItAndWaitsForTheEnd)
{
    ProtocolWorker worker;
    ASSERT_EQ(worker.startThread(), MoxThreadStateIdle);
    EXPECT_EQ(worker.shutdownThread(), 0);
    EXPECT_TRUE(worker.threadEnded());
    EXPECT_TRUE(worker.toreDown);
    EXPECT_EQ(worker.command(), MoxThreadCommandShutdown);
    EXPECT_EQ(worker.thread(), kMoxNoThread);
    EXPECT_EQ(worker.actions, 0);
}

TEST(MoxThread, ShutdownOfABusyWorkerIsNotLostAndNothingIsKilled)
{
    ProtocolWorker worker;
    worker.holdAction = true;
    ASSERT_EQ(worker.startThread(), MoxThreadStateIdle);
    worker.runThread();
    // Without this wait the shut-down could replace the run command before the worker had seen it,
    // and the action counted below would not happen.
    ASSERT_TRUE(eventually([&] { return worker.inAction.load(); }));

    // The worker is busy past the wait: left alone, still running.
    EXPECT_EQ(worker.shutdownThread(50), MoxThreadWaitTimedOut);
    EXPECT_FALSE(worker.threadEnded());
    // The handle is given up although the thread still runs; from here only threadEnded tells when
    // it is over.
    EXPECT_EQ(worker.thread(), kMoxNoThread);

    // It finishes its action, clears only the run command, and then obeys the
    // shut-down command that arrived meanwhile.
    worker.releaseAction = true;
    EXPECT_TRUE(eventually([&] { return worker.threadEnded(); }));
    EXPECT_EQ(worker.actions, 1);
    EXPECT_TRUE(worker.toreDown);
}

TEST(MoxThread, ShutdownWithoutAThreadReturnsAtOnce)
{
    MoxThread never;
    EXPECT_EQ(never.shutdownThread(), 0);
}

TEST(MoxThread, BaseWorkerEndsOnItsOwn)
{
    // The base class's threadMain does nothing and never reports: the start
    // wait gives up, the thread has already ended.
    MoxThread base;
    const MoxClock previous = setMoxThreadClock(&fastClock);
    EXPECT_EQ(base.startThread(), MoxThreadWaitTimedOut);
    setMoxThreadClock(previous);
    EXPECT_TRUE(eventually([&] { return base.threadEnded(); }));
    EXPECT_EQ(base.shutdownThread(), 0);
}

// A worker calls this after each action, when a shut-down may already have come in; clearing that
// as well would leave it waiting for a command it had lost.
TEST(MoxThread, ClearThreadCommandClearsOnlyTheRunCommand)
{
    const struct {
        MoxThreadCommand before;
        MoxThreadCommand after;
    } cases[] = {
        {MoxThreadCommandNone, MoxThreadCommandNone},
        {MoxThreadCommandRun, MoxThreadCommandNone},
        {MoxThreadCommandShutdown, MoxThreadCommandShutdown},
    };
    for (const auto& c : cases) {
        MoxThread worker;
        worker.setCommand(c.before);
        worker.clearThreadCommand();
        EXPECT_EQ(worker.command(), c.after) << c.before;
    }
}

// Unlike clearThreadCommand, a full reset drops even a shut-down command.
TEST(MoxThread, ClearSetsCommandNoneAndStateIdle)
{
    MoxThread worker;
    worker.setCommand(MoxThreadCommandShutdown);
    worker.setState(MoxThreadStateBusy);
    worker.clear();
    EXPECT_EQ(worker.command(), MoxThreadCommandNone);
    EXPECT_EQ(worker.state(), MoxThreadStateIdle);
}

TEST(MoxThread, StartCallbackIgnoresANullArgument)
{
    // The empty braces give the zero value of whatever result type the platform's thread entry
    // has.
    EXPECT_EQ(moxThreadStartCallback(nullptr), MoxThreadEntryResult{});
}

}  // namespace
