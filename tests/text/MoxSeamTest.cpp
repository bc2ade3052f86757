// The one slot behind every layer's seams: what a setter answers, what an
// empty function means, and calls racing with swaps.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "text/MoxTextSeams.h"

namespace {

int callOr(const MoxSeam<int()>& seam, int real)
{
    const MoxSeam<int()>::Function f = seam.current();
    return f ? f() : real;
}

TEST(MoxSeam, EachExchangeAnswersTheFunctionItReplacedAndEmptyMeansTheRealOne)
{
    MoxSeam<int()> seam;
    EXPECT_FALSE(seam.installed());
    EXPECT_EQ(callOr(seam, 0), 0);

    EXPECT_FALSE(seam.exchange([] { return 1; }));  // the real one was in use
    EXPECT_TRUE(seam.installed());
    EXPECT_EQ(callOr(seam, 0), 1);

    const MoxSeam<int()>::Function first = seam.exchange([] { return 2; });
    ASSERT_TRUE(first);
    EXPECT_EQ(first(), 1);
    EXPECT_EQ(callOr(seam, 0), 2);

    const MoxSeam<int()>::Function second = seam.exchange(nullptr);
    ASSERT_TRUE(second);
    EXPECT_EQ(second(), 2);
    EXPECT_FALSE(seam.installed());
    EXPECT_EQ(callOr(seam, 0), 0);

    // Putting back what a setter answered restores that state exactly.
    seam.exchange(first);
    EXPECT_EQ(callOr(seam, 0), 1);
}

TEST(MoxSeam, AnInstalledFunctionMaySwapTheSeamWhileItRuns)
{
    MoxSeam<int()> seam;
    seam.exchange([&seam] {
        seam.exchange([] { return 7; });  // no lock is held during the call
        return 3;
    });
    EXPECT_EQ(callOr(seam, 0), 3);
    EXPECT_EQ(callOr(seam, 0), 7);
}

TEST(MoxSeam, CallsRacingWithSwapsGetAWholeFunction)
{
    MoxSeam<int()> seam;
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            while (!stop.load()) {
                const int answer = callOr(seam, 0);
                if (answer != 0 && answer != 1 && answer != 2)
                    ++wrong;
            }
        });
    for (int i = 0; i < 2000; ++i) {
        seam.exchange([] { return 1; });
        seam.exchange([] { return 2; });
        seam.exchange(nullptr);
    }
    stop.store(true);
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_FALSE(seam.installed());
}

}  // namespace
