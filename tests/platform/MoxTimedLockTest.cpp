#include "MoxTimedLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "MoxThreadTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

// A lock of its own name, so that it meets no other test's lock.
class MoxTimedLockTest : public ::testing::Test {
protected:
    void SetUp() override { lock.create("net.sorvane.tests.timedlock"); }
    void TearDown() override { lock.destroy(); }
    MoxTimedLock lock;
};

TEST_F(MoxTimedLockTest, IsRecursiveForItsHolder)
{
    EXPECT_EQ(lock.lock(0).outcome, MoxLockOutcome::Acquired);
    EXPECT_EQ(lock.lock(0).outcome, MoxLockOutcome::Acquired);
    lock.unlock();
    lock.unlock();
}

TEST_F(MoxTimedLockTest, AnotherHolderMakesTheWaitTimeOutThenLetsGo)
{
    std::atomic<bool> holding{false}, release{false};
    std::thread holder([&] {
        lock.lock(1000);
        holding = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        lock.unlock();
    });
    ASSERT_TRUE(eventually([&] { return holding.load(); }));

    const struct {
        int wait;
        long long atLeast;
    } waits[] = {{0, 0}, {100, 90}};
    for (const auto& w : waits) {
        const auto start = Clock::now();
        EXPECT_EQ(lock.lock(w.wait).outcome, MoxLockOutcome::TimedOut) << w.wait;
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        EXPECT_GE(elapsed, w.atLeast);
        EXPECT_LT(elapsed, w.atLeast + 1000);
    }

    release = true;
    holder.join();
    EXPECT_EQ(lock.lock(1000).outcome, MoxLockOutcome::Acquired);
    lock.unlock();
}

// Each hold needs its own release before another thread gets the lock, and a
// thread that does not hold it cannot let it go.
TEST_F(MoxTimedLockTest, OnlyTheLastReleaseOfTheHolderFreesIt)
{
    auto otherTakes = [this] {
        MoxLockOutcome outcome = MoxLockOutcome::Failed;
        std::thread other([&] {
            outcome = lock.lock(0).outcome;
            if (outcome == MoxLockOutcome::Acquired)
                lock.unlock();
        });
        other.join();
        return outcome;
    };
    ASSERT_EQ(lock.lock(0).outcome, MoxLockOutcome::Acquired);
    ASSERT_EQ(lock.lock(0).outcome, MoxLockOutcome::Acquired);
    std::thread stranger([this] { lock.unlock(); });
    stranger.join();
    lock.unlock();
    EXPECT_EQ(otherTakes(), MoxLockOutcome::TimedOut) << "one hold left";
    lock.unlock();
    EXPECT_EQ(otherTakes(), MoxLockOutcome::Acquired);
}

// A waiter is woken by the release, well before its time runs out.
TEST_F(MoxTimedLockTest, AWaiterGetsTheLockWhenTheHolderLetsGo)
{
    ASSERT_EQ(lock.lock(0).outcome, MoxLockOutcome::Acquired);
    std::atomic<bool> waiting{false};
    MoxLockOutcome outcome = MoxLockOutcome::Failed;
    std::thread waiter([&] {
        waiting = true;
        outcome = lock.lock(60000).outcome;
        if (outcome == MoxLockOutcome::Acquired)
            lock.unlock();
    });
    ASSERT_TRUE(eventually([&] { return waiting.load(); }));
    lock.unlock();
    waiter.join();
    EXPECT_EQ(outcome, MoxLockOutcome::Acquired);
}

// Threads taking it at once, some of them twice over: only one is ever
// inside, and none is lost on the way (each gets it in the end).
TEST_F(MoxTimedLockTest, ManyThreadsHoldItOneAtATime)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    long count = 0;  // guarded by the lock alone
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                if (lock.lock(60000).outcome != MoxLockOutcome::Acquired)
                    return;
                const bool twice = (i + t) % 3 == 0;
                if (twice && lock.lock(0).outcome != MoxLockOutcome::Acquired)
                    overlapped = true;
                if (inside.fetch_add(1) != 0)
                    overlapped = true;
                ++count;
                inside.fetch_sub(1);
                if (twice)
                    lock.unlock();
                lock.unlock();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(overlapped.load());
    EXPECT_EQ(count, long(kThreads) * kRounds);
}

TEST(MoxTimedLockNeverCreated, UnlockDoesNothing)
{
    MoxTimedLock lock;
    lock.unlock();
    lock.destroy();
}

}  // namespace
