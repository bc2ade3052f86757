#include "MoxThread.h"
#include "platform/MoxSeams.h"

#include <gtest/gtest.h>

#include <vector>

#include "../MoxThreadTestSupport.h"

namespace {

// Thread messages of the calling thread; a message-only window would show the
// dispatch too, but Wine without a display takes seconds to make the first one.
void post(UINT message)
{
    PostThreadMessageW(GetCurrentThreadId(), message, 0, 0);
}

std::vector<UINT> drainQueue()
{
    std::vector<UINT> left;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        left.push_back(message.message);
    return left;
}

class WinMessageQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // gives the thread its queue
        drainQueue();
    }
    void TearDown() override { drainQueue(); }
};

TEST_F(WinMessageQueue, PumpStopsAtAKeyboardMessageAndDropsIt)
{
    const UINT keyboard[] = {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP};
    for (UINT key : keyboard) {
        post(WM_APP + 1);
        post(key);
        post(WM_APP + 2);
        winProcessMessages();
        EXPECT_EQ(drainQueue(), std::vector<UINT>{WM_APP + 2}) << key;
    }
}

TEST_F(WinMessageQueue, PumpEmptiesAQueueWithoutKeyboardMessages)
{
    for (UINT i = 1; i <= 3; ++i)
        post(WM_APP + i);
    post(WM_MOUSEMOVE);
    winProcessMessages();
    EXPECT_TRUE(drainQueue().empty());
}

TEST_F(WinMessageQueue, StartPumpsMessagesOncePerSliceWhileItWaits)
{
    // Each pass of the pump takes one WM_APP and stops at the key-down after it.
    for (UINT i = 1; i <= 5; ++i) {
        post(WM_APP + i);
        post(WM_KEYDOWN);
    }
    ProtocolWorker worker;
    worker.reportAtStart = false;
    const MoxClock previous = setMoxThreadClock(&fastClock);
    EXPECT_EQ(worker.startThread(), MoxThreadWaitTimedOut);
    setMoxThreadClock(previous);
    const std::vector<UINT> left = drainQueue();
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left.front(), WM_APP + 3u);  // two passes
    worker.releaseStart = true;
    EXPECT_EQ(worker.shutdownThread(), 0);
}

TEST_F(WinMessageQueue, StartDoesNotPumpForAPromptWorker)
{
    post(WM_APP + 1);
    ProtocolWorker worker;
    EXPECT_EQ(worker.startThread(), MoxThreadStateIdle);
    EXPECT_EQ(drainQueue(), std::vector<UINT>{WM_APP + 1});
    EXPECT_EQ(worker.shutdownThread(), 0);
}

}  // namespace
