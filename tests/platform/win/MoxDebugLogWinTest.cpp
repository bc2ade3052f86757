// The Windows form's debug lock: a named mutex of the login session, and a
// lock whose owner ended while holding it is taken over, not switched off.
#include <windows.h>

#include "MoxDebugLog.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class WinDebugLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        destroyDebugLock();
        // The plug-in thread makes the lock before any application name is set.
        setDebugMode(DebugModeTypeOff, ucstring(), ucstring(), ucstring());
        createDebugLock();
    }
    void TearDown() override { destroyDebugLock(); }
};

TEST_F(WinDebugLockTest, IsTheSessionsNamedMutex)
{
    HANDLE opened = OpenMutexW(SYNCHRONIZE, FALSE, L"net.sorvane.debuglock");
    ASSERT_NE(opened, nullptr);
    CloseHandle(opened);
}

TEST_F(WinDebugLockTest, ALockAbandonedByAnEndedThreadIsTakenAndStaysInUse)
{
    std::thread([] { ASSERT_TRUE(lockDebugLock()); }).join();  // never unlocked
    EXPECT_TRUE(lockDebugLock());
    unlockDebugLock();
    EXPECT_TRUE(lockDebugLock());
    unlockDebugLock();
}

}  // namespace
