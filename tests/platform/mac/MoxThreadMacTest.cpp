/*
 * Checks that starting a worker turns the caller's run loop only while it has to wait, and that
 * __pthread_mutex_timedlock keeps to an absolute wall-clock deadline. The run loop tests count
 * blocks queued on the current thread and run the leftover ones before they end. The mutex tests
 * build deadlines from the time of day but measure the waiting with a steady clock.
 */
#include "MoxThread.h"
#include "platform/MoxSeams.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <sys/time.h>
#include <thread>

#include "../MoxThreadTestSupport.h"
#include "standin/apple/CFRunLoop.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(MoxThreadMac, StartTurnsTheRunLoopOncePerSliceWhileItWaits)
{
    // Each queued block is one source; a turn handles one.
    int handled = 0;
    // Ten blocks are more than the wait can handle, so the count shows the number of turns and not
    // the number of blocks.
    for (int i = 0; i < 10; ++i)
        CFRunLoopPerformBlock(CFRunLoopGetCurrent(), kCFRunLoopDefaultMode, [&] { ++handled; });
    ProtocolWorker worker;
    // The worker stays silent at its start, so startThread has to run into its limit; the replaced
    // clock makes that take a few readings.
    worker.reportAtStart = false;
    const MoxClock previous = setMoxThreadClock(&fastClock);
    EXPECT_EQ(worker.startThread(), MoxThreadWaitTimedOut);
    setMoxThreadClock(previous);
    // Limit passed at the third reading after the first: two turns between.
    EXPECT_EQ(handled, 2);
    // The worker is still held at its start after the timeout and must be let go before it can be
    // shut down.
    worker.releaseStart = true;
    EXPECT_EQ(worker.shutdownThread(), 0);
    // Runs the eight blocks left over; they refer to the local counter and must not outlive this
    // test.
    while (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true) == kCFRunLoopRunHandledSource) {
    }
}

TEST(MoxThreadMac, StartDoesNotTurnTheRunLoopForAPromptWorker)
{
    int handled = 0;
    CFRunLoopPerformBlock(CFRunLoopGetCurrent(), kCFRunLoopDefaultMode, [&] { ++handled; });
    ProtocolWorker worker;
    EXPECT_EQ(worker.startThread(), MoxThreadStateIdle);
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(worker.shutdownThread(), 0);
    // One turn now runs the block, which shows that it was queued all along and that startThread
    // left it alone.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true);
    EXPECT_EQ(handled, 1);
}

timespec deadlineFromNow(long long milliseconds)
{
    timeval now{};
    gettimeofday(&now, nullptr);
    // With -5000 ms at .3 s this is -4.7e9 ns. Division truncates towards zero, giving -4 s and a
    // rest of -0.7e9, so the branch below borrows a second: 5 s back at .3 s, with tv_nsec in its
    // valid range.
    long long ns = now.tv_usec * 1000LL + milliseconds * 1000000LL;
    timespec deadline{};
    deadline.tv_sec = now.tv_sec + static_cast<time_t>(ns / 1000000000LL);
    ns %= 1000000000LL;
    if (ns < 0) {
        ns += 1000000000LL;
        deadline.tv_sec -= 1;
    }
    deadline.tv_nsec = static_cast<long>(ns);
    return deadline;
}

TEST(PthreadMutexTimedlock, FreeMutexIsTakenEvenPastTheDeadline)
{
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    const timespec past = deadlineFromNow(-5000);
    EXPECT_EQ(__pthread_mutex_timedlock(&mutex, &past), 0);
    pthread_mutex_unlock(&mutex);
    pthread_mutex_destroy(&mutex);
}

TEST(PthreadMutexTimedlock, HeldMutexTimesOutAtTheDeadline)
{
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    std::atomic<bool> holding{false}, release{false};
    std::thread holder([&] {
        pthread_mutex_lock(&mutex);
        holding = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        pthread_mutex_unlock(&mutex);
    });
    // Without this wait the main thread could find the mutex still free and take it.
    ASSERT_TRUE(eventually([&] { return holding.load(); }));
    const struct {
        long long deadline;  // from now, in milliseconds
        long long atLeast, below;
    } cases[] = {{-5000, 0, 50}, {0, 0, 50}, {120, 110, 1000}};
    for (const auto& c : cases) {
        const timespec deadline = deadlineFromNow(c.deadline);
        const auto start = Clock::now();
        EXPECT_EQ(__pthread_mutex_timedlock(&mutex, &deadline), ETIMEDOUT) << c.deadline;
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        EXPECT_GE(elapsed, c.atLeast);
        EXPECT_LT(elapsed, c.below);
    }
    // Released while a caller waits: the caller gets it within a retry.
    const timespec later = deadlineFromNow(2000);
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release = true;
    });
    EXPECT_EQ(__pthread_mutex_timedlock(&mutex, &later), 0);
    pthread_mutex_unlock(&mutex);
    releaser.join();
    holder.join();
    pthread_mutex_destroy(&mutex);
}

}  // namespace
