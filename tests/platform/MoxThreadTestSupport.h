// A worker that follows the plug-in thread's protocol, with switches that let
// a test hold it at each step.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "../support/ClockTestSupport.h"
#include "MoxThread.h"

class ProtocolWorker : public MoxThread {
public:
    ~ProtocolWorker() override = default;

    std::atomic<bool> reportAtStart{true};  // false: never reports until released
    std::atomic<bool> releaseStart{false};
    std::atomic<bool> holdAction{false};  // true: the action waits for releaseAction
    std::atomic<bool> releaseAction{false};
    std::atomic<bool> inAction{false};
    std::atomic<int> actions{0};
    std::atomic<bool> toreDown{false};

    void threadMain() override
    {
        while (!reportAtStart && !releaseStart)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        setThreadStateAndWake(MoxThreadStateIdle, true);
        for (;;) {
            const int command = waitForThreadCommandChange();
            if (command == MoxThreadCommandShutdown || command == MoxThreadWaitFailed)
                break;
            inAction = true;
            while (holdAction && !releaseAction)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ++actions;
            inAction = false;
            clearThreadCommand();
            setThreadStateAndWake(MoxThreadStateIdle, true);
        }
        toreDown = true;
    }
};

// Polls with a bound; true when the condition came true in time.
template <class Condition>
bool eventually(Condition condition, int milliseconds = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A whole-second clock that moves 4 seconds on every reading.
inline std::atomic<std::uint32_t> gFakeSeconds{1000};
inline MoxDateTime fastClock()
{
    return clockReadingAt(gFakeSeconds.fetch_add(4));
}
