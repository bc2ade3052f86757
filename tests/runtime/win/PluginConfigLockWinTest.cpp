// The Windows form's plug-in lock is a named mutex: one whose owner ended
// while holding it is taken over by the next wait, and stays in use.
#include <gtest/gtest.h>

#include <thread>

#include "PluginConfig.h"
#include "RuntimeCoreSupport.h"
#include "platform/MoxConfig.h"

using namespace rtcore;

namespace {

TEST(PluginConfigLockWin, AnAbandonedLockIsTakenAndStaysInUse)
{
    setMoxMultiThreaded(true);
    createPluginConfigLock();
    std::string taken;
    std::thread([&] { taken = utf8(lockPluginConfigLock(100)); }).join();  // ends holding it
    ASSERT_EQ(taken, "");
    EXPECT_EQ(utf8(lockPluginConfigLock(100)), "");
    unlockPluginConfigLock();
    std::string later;
    std::thread([&] {
        later = utf8(lockPluginConfigLock(100));
        if (later.empty())
            unlockPluginConfigLock();
    }).join();
    EXPECT_EQ(later, "");
    setMoxMultiThreaded(false);
}

}  // namespace
