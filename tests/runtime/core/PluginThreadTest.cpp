// The plug-in thread: it builds the stores and switches locking on, tears
// them down again when stopped, performs its actions for a waiting caller,
// and a thread that start-up gave up on never touches the shared state.
#include "PluginThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "PluginConfig.h"
#include "PluginVariables.h"
#include "RuntimeCoreSupport.h"
#include "platform/MoxConfig.h"
#include "../../support/ClockTestSupport.h"
#include "runtime/PluginSeams.h"

using namespace rtcore;

namespace {

using PluginThreadTest = InstallationFixture;

bool storeExists()
{
    MoxVariableArray::const_iterator position;
    return getPluginConfigVar(uc("PluginPrefs"), &position).empty();
}

TEST_F(PluginThreadTest, StartBuildsTheStoresAndShutdownTearsThemDown)
{
    ASSERT_TRUE(startupPluginThread(56, 3, uc("Server 19.6.3")));
    PluginThread* thread = currentPluginThread();
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(moxMultiThreaded());
    EXPECT_TRUE(storeExists());
    EXPECT_TRUE(fs::is_directory(versionFolder()));  // the start-up load made the folders

    EXPECT_TRUE(startupPluginThread(56, 3, uc("Server 19.6.3")));
    EXPECT_EQ(currentPluginThread(), thread);

    shutdownPluginThread();
    EXPECT_EQ(currentPluginThread(), nullptr);
    // The end was awaited: the teardown is done when shutdown returns.
    EXPECT_FALSE(moxMultiThreaded());
    EXPECT_FALSE(storeExists());
    shutdownPluginThread();  // nothing left to stop
}

TEST_F(PluginThreadTest, ActionsRunOnTheThreadAndTheResetUsesThem)
{
    EXPECT_EQ(utf8(runPluginThread(PluginThreadActionShutdown)), "Plugin Thread is NULL.");

    ASSERT_TRUE(startupPluginThread(56, 3, uc("Server 19.6.3")));
    // The first request runs Init first, which marks the thread's own entry.
    EXPECT_EQ(utf8(runPluginThread(PluginThreadActionNone)), "");
    {
        PluginConfigLockHold hold;
        MoxVariableArray::const_iterator position;
        ASSERT_EQ(utf8(getPluginConfigVar(uc("PluginVarsCache"), &position)), "");
        const auto* table = static_cast<PluginVariablesList*>(position->pointerValue());
        ASSERT_EQ(table->size(), 1u);
        EXPECT_TRUE(table->front()->isPluginThread);
    }
    PluginVariables* mine = nullptr;
    ASSERT_EQ(utf8(pluginVariablesForSession(nullptr, &mine, true)), "");
    std::thread([] {
        PluginVariables* other = nullptr;
        EXPECT_EQ(utf8(pluginVariablesForSession(nullptr, &other, true)), "");
    }).join();

    // Both phases: every entry destroyed, the thread's own one last.
    pluginVariablesReset();
    {
        PluginConfigLockHold hold;
        MoxVariableArray::const_iterator position;
        ASSERT_EQ(utf8(getPluginConfigVar(uc("PluginVarsCache"), &position)), "");
        EXPECT_TRUE(static_cast<PluginVariablesList*>(position->pointerValue())->empty());
    }
    shutdownPluginThread();
    EXPECT_FALSE(moxMultiThreaded());
}

// Holds the plug-in thread at its very start until released.
std::mutex gGateMutex;
std::condition_variable gGate;
bool gGateOpen = false;
bool gThreadArrived = false;
// Shut again for the next thread; under the mutex, since the plug-in thread
// of an earlier case may still read the gate.
void closeGate()
{
    std::lock_guard<std::mutex> lock(gGateMutex);
    gGateOpen = false;
    gThreadArrived = false;
}
void waitAtGate()
{
    std::unique_lock<std::mutex> lock(gGateMutex);
    gThreadArrived = true;
    gGate.notify_all();
    gGate.wait(lock, [] { return gGateOpen; });
}

std::atomic<std::uint32_t> gSeconds{1000};
MoxDateTime racingClock()
{
    return clockReadingAt(gSeconds.fetch_add(4));
}

TEST_F(PluginThreadTest, AThreadGivenUpOnNeverSetsUp)
{
    closeGate();
    setPluginThreadStartHook(&waitAtGate);
    setPluginThreadShutdownWait(100);
    const MoxClock previous = setMoxThreadClock(&racingClock);

    EXPECT_FALSE(startupPluginThread(56, 3, uc("Server 19.6.3")));
    setMoxThreadClock(previous);
    EXPECT_EQ(currentPluginThread(), nullptr);
    {
        std::unique_lock<std::mutex> lock(gGateMutex);
        gGate.wait(lock, [] { return gThreadArrived; });
        gGateOpen = true;
    }
    gGate.notify_all();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(moxMultiThreaded());
    EXPECT_FALSE(storeExists());
    EXPECT_FALSE(fs::exists(moxFolder()));
    shutdownPluginThread();  // nothing kept as the running thread

    setPluginThreadStartHook(nullptr);
    setPluginThreadShutdownWait(0);
    // A later start works normally.
    ASSERT_TRUE(startupPluginThread(56, 3, uc("Server 19.6.3")));
    shutdownPluginThread();
}

TEST_F(PluginThreadTest, AThreadGivenUpOnDuringItsSetUpUndoesIt)
{
    // The preferences load inside the set-up waits at the gate.
    closeGate();
    setPluginPrefsAppLocation([this](MoxFileRef* out) {
        waitAtGate();
        *out = refOf(app);
        return out->defined();
    });
    setPluginThreadShutdownWait(100);
    const MoxClock previous = setMoxThreadClock(&racingClock);
    EXPECT_FALSE(startupPluginThread(56, 3, uc("Server 19.6.3")));
    setMoxThreadClock(previous);
    {
        std::unique_lock<std::mutex> lock(gGateMutex);
        gGate.wait(lock, [] { return gThreadArrived; });
        EXPECT_TRUE(moxMultiThreaded());  // its set-up had begun before the give-up
        gGateOpen = true;
    }
    gGate.notify_all();
    for (int i = 0; i < 100 && moxMultiThreaded(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(moxMultiThreaded());
    EXPECT_FALSE(storeExists());
    EXPECT_EQ(currentPluginThread(), nullptr);
    setPluginThreadShutdownWait(0);
}

}  // namespace
