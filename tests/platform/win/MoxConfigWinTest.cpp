/*
 * Checks the Windows form of the configuration lock: a named mutex that keeps other holders
 * waiting, and one that is taken over, with a single debug line, when its holder ended without
 * unlocking. Multi-threading is switched on before the configuration is initialised for each test.
 */
#include "MoxConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MoxDebug.h"
#include "platform/MoxSeams.h"

namespace {

std::vector<std::string>& lines()
{
    static std::vector<std::string> captured;
    return captured;
}

void captureLine(const std::string&, unsigned int, const std::string& message, std::int8_t)
{
    lines().push_back(message);
}

// Ends while holding the lock, which leaves the mutex abandoned. lockMoxConfigLock returns an
// empty text on success, so exit code 0 means the lock was taken.
DWORD WINAPI lockAndEndWithoutUnlocking(void*)
{
    return lockMoxConfigLock(1000).empty() ? 0 : 1;
}

class MoxConfigWin : public ::testing::Test {
protected:
    void SetUp() override
    {
        setMoxMultiThreaded(true);
        moxConfigInit();
    }
    void TearDown() override
    {
        setMoxMultiThreaded(false);
        moxConfigShutdown();
    }
};

TEST_F(MoxConfigWin, TheLockIsTheNamedMutexOfTheLoginSession)
{
    HANDLE sameLock = OpenMutexW(SYNCHRONIZE, FALSE, L"net.sorvaneMox-Sorvane.moxconfiglock");
    ASSERT_NE(sameLock, nullptr);
    // A Win32 mutex lets its owning thread in again at once, so the wait that should time out runs
    // on another thread.
    ASSERT_EQ(lockMoxConfigLock(1000), ucstring());
    // Another holder of the name (another thread here; another process alike) waits.
    HANDLE other = CreateThread(
        nullptr, 0, [](void* h) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(h), 50); }, sameLock, 0,
        nullptr);
    WaitForSingleObject(other, INFINITE);
    DWORD otherResult = 0;
    GetExitCodeThread(other, &otherResult);
    CloseHandle(other);
    EXPECT_EQ(otherResult, WAIT_TIMEOUT);
    unlockMoxConfigLock();
    CloseHandle(sameLock);
}

TEST_F(MoxConfigWin, AnAbandonedLockIsTakenOverAndStaysInUse)
{
    HANDLE quitter = CreateThread(nullptr, 0, &lockAndEndWithoutUnlocking, nullptr, 0, nullptr);
    ASSERT_NE(quitter, nullptr);
    // The mutex counts as abandoned only once its owning thread has ended.
    WaitForSingleObject(quitter, INFINITE);
    DWORD quitterResult = 1;
    GetExitCodeThread(quitter, &quitterResult);
    CloseHandle(quitter);
    ASSERT_EQ(quitterResult, 0u);

    lines().clear();
    // Capture and debug mode cover just this one lock call, so the line counted below is its own.
    const DebugLineWriter previous = setDebugLineWriter(&captureLine);
    storeDebugMode(DebugModeTypeOn);
    const ucstring taken = lockMoxConfigLock(1000);
    storeDebugMode(DebugModeTypeOff);
    setDebugLineWriter(previous);

    EXPECT_EQ(taken, ucstring());
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_NE(lines()[0].find("abandoned"), std::string::npos);
    unlockMoxConfigLock();
    // Still a working lock afterwards, not switched off.
    EXPECT_EQ(lockMoxConfigLock(1000), ucstring());
    unlockMoxConfigLock();
}

}  // namespace
