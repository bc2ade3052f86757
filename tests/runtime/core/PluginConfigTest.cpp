// The plug-in configuration store and its lock: the store's variables after
// set-up, the lookups' texts in their order, and the lock's texts, with a
// short time-out against a holder on another thread.
#include "PluginConfig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "FMPScript.h"
#include "HostConstants.h"
#include "PluginPrefsEx.h"
#include "PluginVariables.h"
#include "RuntimeCoreSupport.h"
#include "platform/MoxConfig.h"
#include "runtime/PluginSeams.h"

using namespace rtcore;

namespace {

// Set-up goes from the installation through the lock switch and the Mox configuration to the
// store, and teardown undoes it in the opposite order. A test may shut the store down itself,
// because the second shutdown in teardown then finds nothing to do.
class PluginConfigTest : public InstallationFixture {
protected:
    void SetUp() override
    {
        InstallationFixture::SetUp();
        setMoxMultiThreaded(true);
        moxConfigInit();
        pluginConfigInit(56, 3, uc("Server 19.6.3"));
    }
    void TearDown() override
    {
        pluginConfigShutdown();
        moxConfigShutdown();
        setMoxMultiThreaded(false);
        InstallationFixture::TearDown();
    }
};

// Holds the plug-in lock on its own thread until told to let go.
class LockHolder {
public:
    // Returns only once the thread's attempt at the lock has ended, whether it got the lock or
    // not, so a test can rely on the outcome at once. A second thread is needed because the lock
    // lets its own thread in again.
    LockHolder()
        : _thread([this] {
              const ucstring error = lockPluginConfigLock(30000);
              {
                  // The braces let go of _mutex before the wait below locks it again; a std::mutex
                  // must not be locked twice by one thread.
                  std::lock_guard<std::mutex> guard(_mutex);
                  _held = error.empty();
                  // Set after a failed attempt too, or the constructor would wait for ever.
                  _ready = true;
              }
              _changed.notify_all();
              std::unique_lock<std::mutex> lock(_mutex);
              // The predicate covers both a spurious wake-up and a release asked for before this
              // wait began.
              _changed.wait(lock, [this] { return _release; });
              if (_held)
                  unlockPluginConfigLock();
          })
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait(lock, [this] { return _ready; });
    }
    // The guard ends before the join, since the thread needs _mutex to leave its wait; joining
    // with it held would deadlock. Afterwards the plug-in lock is free again.
    ~LockHolder()
    {
        {
            std::lock_guard<std::mutex> guard(_mutex);
            _release = true;
        }
        _changed.notify_all();
        _thread.join();
    }
    // Needs no guard: _held is written once, before _ready, and the constructor has seen _ready
    // under _mutex.
    bool held() const { return _held; }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _ready = false, _held = false, _release = false;
    // Declared last so that the mutex, the condition and the flags exist before the thread starts
    // using them.
    std::thread _thread;
};

TEST_F(PluginConfigTest, SetUpMakesTheVariablesInOrderAndKeepsTheHostValues)
{
    EXPECT_EQ(constFMAPIVersion(), 56);
    EXPECT_EQ(constFMProduct(), 3);
    EXPECT_EQ(utf8(constFMVersionStr()), "Server 19.6.3");

    // The test executable is no bundle, so the certificate export fails and
    // CURLCAPath is absent; every other variable is there, in order.
    const char* const names[] = {"PluginVarsCache",       "PluginPrefs",           "FMPScripts",
                                 "FMPScriptLastUserName", "FMPScriptLastUserData", "SQLQueue"};
    for (const char* name : names) {
        MoxVariableArray::const_iterator position;
        ASSERT_EQ(utf8(getPluginConfigVar(uc(name), &position)), "") << name;
    }
    MoxVariableArray::const_iterator position;
    // Outer spaces and case are ignored in the name asked for, while the variable keeps its own
    // spelling.
    ASSERT_EQ(utf8(getPluginConfigVar(uc("  pluginprefs "), &position)), "");
    EXPECT_EQ(utf8(position->name()), "PluginPrefs");
    EXPECT_NE(position->pointerValue(), nullptr);
    ASSERT_EQ(utf8(getPluginConfigVar(uc("SQLQueue"), &position)), "");
    EXPECT_EQ(position->type(), MoxVariableTypeArray);
    ASSERT_EQ(utf8(getPluginConfigVar(uc("PluginVarsCache"), &position)), "");
    EXPECT_TRUE(static_cast<PluginVariablesList*>(position->pointerValue())->empty());
    ASSERT_EQ(utf8(getPluginConfigVar(uc("FMPScripts"), &position)), "");
    EXPECT_TRUE(static_cast<FMPScriptList*>(position->pointerValue())->immediateQueue().empty());
}

TEST_F(PluginConfigTest, LookupsAnswerTheirTextsInOrder)
{
    MoxVariableArray::iterator mutablePosition;
    EXPECT_EQ(utf8(getMutablePluginConfigVar(uc("SQLQueue"), nullptr)), "Out Variable is NULL.");
    EXPECT_EQ(utf8(getMutablePluginConfigVar(uc("NoSuchThing"), &mutablePosition)),
              "Plugin Config Variable not found.");
    EXPECT_EQ(utf8(getMutablePluginConfigVar(uc("sqlqueue"), &mutablePosition)), "");

    pluginConfigShutdown();
    MoxVariableArray::const_iterator position;
    // Both faults are present here, no store and no out variable; the missing out variable is
    // answered first.
    EXPECT_EQ(utf8(getPluginConfigVar(uc("SQLQueue"), nullptr)), "Out Variable is NULL.");
    EXPECT_EQ(utf8(getPluginConfigVar(uc("SQLQueue"), &position)), "Plugin Config Variables are NULL.");
    // Teardown without a store does nothing.
    pluginConfigShutdown();
}

TEST_F(PluginConfigTest, TheLockIsRecursiveAndOffWhileLockingIsOff)
{
    ASSERT_EQ(utf8(lockPluginConfigLock(100)), "");
    // Succeeds at once on the same thread, and each successful lock needs its own unlock.
    EXPECT_EQ(utf8(lockPluginConfigLock(100)), "");
    unlockPluginConfigLock();
    unlockPluginConfigLock();

    setMoxMultiThreaded(false);
    {
        LockHolder holder;  // takes nothing: locking is off
        EXPECT_EQ(utf8(lockPluginConfigLock(30000)), "");
        unlockPluginConfigLock();
    }
    // Switched back only after the holder is gone, so that its unlock runs with locking off, just
    // as its lock did.
    setMoxMultiThreaded(true);
}

TEST_F(PluginConfigTest, LockTextsWithAShortTimeOut)
{
    {
        LockHolder holder;
        ASSERT_TRUE(holder.held());
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(utf8(lockPluginConfigLock(50)), "Timed out trying to get Plugin Config Lock.");
        // Wide enough for a slow machine, yet it shows that the short time-out was used.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));

        PluginConfigLockHold hold(50);
        EXPECT_FALSE(hold.held());
        EXPECT_EQ(utf8(hold.error()), "Timed out trying to get Plugin Config Lock.");
    }
    // A time-out leaves the lock usable.
    PluginConfigLockHold hold(50);
    EXPECT_TRUE(hold.held());
    // The hold lives to the end of the test, past the shutdown below, so the lock is given back
    // here first.
    hold.release();

    pluginConfigShutdown();
    // The switch is still on; with it off, the answer would be the empty text.
    EXPECT_EQ(utf8(lockPluginConfigLock(50)), "Plugin Config Lock not created.");
}

TEST(PluginConfigLockAnswer, AbandonedIsTakenAndAFailureDoesNotSwitchTheLockOff)
{
    const struct {
        MoxLockOutcome outcome;
        // Wide enough for 4294967295, which must appear in the text as a positive number.
        long long code;
        const char* text;
    } cases[] = {
        {MoxLockOutcome::Acquired, 0, ""},
        {MoxLockOutcome::Abandoned, 128, ""},
        {MoxLockOutcome::TimedOut, 258, "Timed out trying to get Plugin Config Lock."},
        {MoxLockOutcome::Failed, 4294967295LL, "Couldn't get Plugin Config Lock; Unknown Error: 4294967295"},
        {MoxLockOutcome::Failed, 22, "Couldn't get Plugin Config Lock; Unknown Error: 22"},
    };
    // Without the switch, the lock calls in the loop would succeed without taking anything.
    setMoxMultiThreaded(true);
    createPluginConfigLock();
    for (const auto& c : cases) {
        // The outcomes are handed in directly, so no real wait has to fail: Failed with 22 ends
        // the text in 22, while Abandoned with 128 gives an empty text, as Acquired does.
        EXPECT_EQ(utf8(pluginConfigLockAnswer(MoxLockResult{c.outcome, c.code})), c.text);
        // Whatever one wait answered, the next lock works.
        EXPECT_EQ(utf8(lockPluginConfigLock(100)), "");
        unlockPluginConfigLock();
    }
    pluginConfigShutdown();
    setMoxMultiThreaded(false);
}

TEST_F(PluginConfigTest, TheCallersWaitCanBeShortened)
{
    setPluginConfigLockWait(40);
    EXPECT_EQ(pluginConfigLockWait(), 40);
    // Zero does not mean "no wait": it brings back 30000.
    setPluginConfigLockWait(0);
    EXPECT_EQ(pluginConfigLockWait(), 30000);
}

}  // namespace
