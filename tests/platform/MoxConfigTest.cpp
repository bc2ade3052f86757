/*
 * Tests the shared configuration store and its lock: what they answer before set-up, in use and
 * after shutdown. Functions report by text, where an empty string means success. The
 * MoxConfigStore fixture turns multi-threading on and builds the store, and LockHolder occupies
 * the lock from a second thread so that waiting can be observed. The flag and the store are global
 * to the process, so each test has to leave the flag off again.
 */
#include "MoxConfig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "MoxThreadTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

ucstring u(const char* text)
{
    return ucstringFromUTF8CStr(text);
}

long long millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The store as the plug-in thread leaves it once its set-up is done.
class MoxConfigStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Locking is switched on before the store is built, and TearDown switches it off before
        // the store goes.
        setMoxMultiThreaded(true);
        moxConfigInit();
    }
    void TearDown() override
    {
        setMoxMultiThreaded(false);
        moxConfigShutdown();
    }
};

// Holds the core lock on another thread until told to let go.
class LockHolder {
public:
    LockHolder()
        : _thread([this] {
              // The answer is stored before _holding is set, so once the constructor has seen the
              // flag, result() can be read without a race.
              _result = lockMoxConfigLock(30000);
              _holding = true;
              while (!_release)
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              // Unlocking happens on the thread that locked, which is why release only sets a flag
              // and waits.
              unlockMoxConfigLock();
          })
    {
        eventually([this] { return _holding.load(); });
    }
    // A thread still joinable at destruction would end the program. After an explicit release this
    // second call finds nothing to join.
    ~LockHolder() { release(); }
    void release()
    {
        _release = true;
        if (_thread.joinable())
            _thread.join();
    }
    const ucstring& result() const { return _result; }

private:
    ucstring _result;
    std::atomic<bool> _holding{false};
    std::atomic<bool> _release{false};
    // Declared last on purpose: members are built in this order, and the thread uses the three
    // above as soon as it starts.
    std::thread _thread;
};

TEST(MoxConfigOff, LockingDoesNothingWhileTheFlagIsOff)
{
    ASSERT_FALSE(moxMultiThreaded());
    // With the flag off, locking reports success though there is no lock, so single-threaded
    // callers need no special case.
    EXPECT_EQ(lockMoxConfigLock(30000), ucstring());
    unlockMoxConfigLock();
    MoxVariableArray::iterator position;
    EXPECT_EQ(getMutableMoxConfigVar(u("VolNames"), &position), u("Mox Config Variables are NULL."));
    // Both faults are present here, the missing store and the null pointer; the answer shows that
    // the pointer is checked first.
    EXPECT_EQ(getMutableMoxConfigVar(u("VolNames"), nullptr), u("Out Variable is NULL."));
}

TEST(MoxConfigOff, LockBeforeTheStoreIsBuiltIsRefused)
{
    setMoxMultiThreaded(true);
    EXPECT_EQ(lockMoxConfigLock(30000), u("Mox Config Lock not created."));
    // There is no fixture to restore the flag, and later tests count on finding it off.
    setMoxMultiThreaded(false);
}

TEST_F(MoxConfigStore, HoldsTheFourVolumeCacheVariables)
{
    const struct {
        const char* name;
        MoxVariableType type;
    } expected[] = {
        {"RootVolName", MoxVariableTypeString},
        {"RootVolNameTimeout", MoxVariableTypeInteger},
        {"VolNames", MoxVariableTypeList},
        {"VolNamesTimeout", MoxVariableTypeInteger},
    };
    // The positions point into the shared array, so the lock is held for as long as they are used.
    ASSERT_EQ(lockMoxConfigLock(30000), ucstring());
    for (const auto& e : expected) {
        MoxVariableArray::iterator position;
        ASSERT_EQ(getMutableMoxConfigVar(u(e.name), &position), ucstring()) << e.name;
        EXPECT_EQ(position->name(), u(e.name));
        EXPECT_EQ(position->type(), e.type) << e.name;
    }
    unlockMoxConfigLock();
}

TEST_F(MoxConfigStore, LookupTrimsAndIgnoresCase)
{
    // Spaces around the name and its case do not matter, but the whole name has to match:
    // "VolName" does not find "VolNames".
    const struct {
        const char* asked;
        const char* answer;
    } cases[] = {
        {"  volnames ", ""},
        {"ROOTVOLNAME", ""},
        {"VolNamesTimeout", ""},
        {"VolName", "Mox Config Variable not found."},
        {"", "Mox Config Variable not found."},
    };
    for (const auto& c : cases) {
        MoxVariableArray::iterator position;
        EXPECT_EQ(getMutableMoxConfigVar(u(c.asked), &position), u(c.answer)) << c.asked;
    }
    EXPECT_EQ(getMutableMoxConfigVar(u("VolNames"), nullptr), u("Out Variable is NULL."));
}

TEST_F(MoxConfigStore, WritesThroughTheLookupStay)
{
    ASSERT_EQ(lockMoxConfigLock(30000), ucstring());
    MoxVariableArray::iterator position;
    ASSERT_EQ(getMutableMoxConfigVar(u("RootVolName"), &position), ucstring());
    position->setStringValue(u("Macintosh HD"));
    // A second lookup, spelt differently, has to reach the same stored variable; a copy would
    // still hold the old value.
    MoxVariableArray::iterator again;
    ASSERT_EQ(getMutableMoxConfigVar(u("rootvolname"), &again), ucstring());
    EXPECT_EQ(again->stringValue(), u("Macintosh HD"));
    unlockMoxConfigLock();
}

// The lock is recursive, and each successful lock needs an unlock of its own.
TEST_F(MoxConfigStore, TheSameThreadMayLockTwice)
{
    EXPECT_EQ(lockMoxConfigLock(30000), ucstring());
    EXPECT_EQ(lockMoxConfigLock(30000), ucstring());
    unlockMoxConfigLock();
    unlockMoxConfigLock();
}

TEST_F(MoxConfigStore, AnotherThreadsHoldTimesOutAndLaterSucceeds)
{
    // The lock must be held by another thread, as this one would simply be let in again.
    LockHolder holder;
    ASSERT_EQ(holder.result(), ucstring());
    const auto start = Clock::now();
    EXPECT_EQ(lockMoxConfigLock(150), u("Timed out trying to get Mox Config Lock."));
    const long long elapsed = millisecondsSince(start);
    // The lower limit leaves 10 ms for timer inaccuracy; the upper one only shows that the wait
    // was not endless.
    EXPECT_GE(elapsed, 140);
    EXPECT_LT(elapsed, 2000);
    // Returns after the holder's thread has ended, so the lock is free for the next attempt.
    holder.release();
    EXPECT_EQ(lockMoxConfigLock(1000), ucstring());
    unlockMoxConfigLock();
}

TEST_F(MoxConfigStore, WaitOutcomesGiveTheirTextsAndNeverDisableTheLock)
{
    // An abandoned lock counts as taken, whatever its code. A failed wait puts the code into its
    // text, and 4294967295 has to appear as that number, not as -1, hence the wide type.
    const struct {
        MoxLockOutcome outcome;
        long long code;
        const char* text;
    } cases[] = {
        {MoxLockOutcome::Acquired, 0, ""},
        {MoxLockOutcome::Abandoned, 128, ""},
        {MoxLockOutcome::TimedOut, 60, "Timed out trying to get Mox Config Lock."},
        {MoxLockOutcome::Failed, 22, "Couldn't get Mox Config Lock; Unknown Error: 22"},
        {MoxLockOutcome::Failed, 4294967295LL, "Couldn't get Mox Config Lock; Unknown Error: 4294967295"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(moxConfigLockAnswer({c.outcome, c.code}), u(c.text)) << c.code;
        // One unexpected answer fails that call only: the lock is still in use.
        EXPECT_EQ(lockMoxConfigLock(1000), ucstring());
        unlockMoxConfigLock();
    }
}

TEST_F(MoxConfigStore, ShutdownRemovesTheStore)
{
    setMoxMultiThreaded(false);
    // TearDown calls this again, so shutting down twice has to be harmless.
    moxConfigShutdown();
    MoxVariableArray::iterator position;
    EXPECT_EQ(getMutableMoxConfigVar(u("VolNames"), &position), u("Mox Config Variables are NULL."));
    // The same call gives two answers without a store: success while the flag is off, a refusal
    // once it is on.
    EXPECT_EQ(lockMoxConfigLock(30000), ucstring());
    setMoxMultiThreaded(true);
    EXPECT_EQ(lockMoxConfigLock(30000), u("Mox Config Lock not created."));
}

}  // namespace
