// The 15-second cache of the volume list in the core configuration store,
// with an injected clock and a counting volume source.

#include "PathTestSupport.h"

#include "MoxConfig.h"
#include "../support/ClockTestSupport.h"
#include "platform/MoxSeams.h"

namespace {

class MoxVolumeCache : public InjectedVolumesTest {
protected:
    void SetUp() override
    {
        InjectedVolumesTest::SetUp();
        setMoxPathClock([this] { return clockReadingAt(now); });
    }
    void TearDown() override
    {
        stopPluginThreadState();
        setMoxPathClock(nullptr);
        InjectedVolumesTest::TearDown();
    }
    // What the plug-in thread does at its start and end.
    void startPluginThreadState()
    {
        setMoxMultiThreaded(true);
        moxConfigInit();
    }
    void stopPluginThreadState()
    {
        setMoxMultiThreaded(false);
        moxConfigShutdown();
    }

    std::uint32_t now = 1000000;
};

TEST_F(MoxVolumeCache, WithoutThePluginThreadEveryCallEnumerates)
{
    ucstringlist names;
    EXPECT_NE(MoxFileRef::volumeNames(&names), 0);
    EXPECT_NE(MoxFileRef::volumeNames(&names), 0);
    EXPECT_EQ(enumerations, 2);
    EXPECT_EQ(joined(names), "Boot=|Boot=|Data=/Volumes/Data|My Disk=/Volumes/MyDisk|Caf\xC3\xA9=/Volumes/Cafe");
}

TEST_F(MoxVolumeCache, ServesTheListForFifteenSecondsThenRebuildsIt)
{
    startPluginThreadState();
    struct {
        int advance;
        int enumerationsAfter;
    } steps[] = {
        {0, 1},   // first call builds
        {0, 1},   // served
        {14, 1},  // 14 s later: still served
        {1, 2},   // 15 s after building: rebuilt
        {10, 2},
        {5, 3},
        {3, 3},
        // Local time set back an hour (summer time ends): the list built an
        // hour "later" is stale, not good for another hour.
        {-3600, 4},
        {14, 4},
        {1, 5},
    };
    for (const auto& step : steps) {
        now = static_cast<std::uint32_t>(static_cast<int>(now) + step.advance);
        ucstringlist names;
        EXPECT_NE(MoxFileRef::volumeNames(&names), 0);
        EXPECT_EQ(enumerations, step.enumerationsAfter) << "at " << now;
        EXPECT_EQ(names.size(), volumes.size());
    }
}

TEST_F(MoxVolumeCache, AServedListIsTheStoredOneEvenAfterAMount)
{
    startPluginThreadState();
    ucstringlist first;
    ASSERT_NE(MoxFileRef::volumeNames(&first), 0);
    volumes.push_back("New=/Volumes/New");
    ucstringlist second;
    EXPECT_NE(MoxFileRef::volumeNames(&second), 0);
    EXPECT_EQ(joined(second), joined(first));
    now += 15;
    EXPECT_NE(MoxFileRef::volumeNames(&second), 0);
    EXPECT_EQ(second.back(), U8("New=/Volumes/New"));
}

TEST_F(MoxVolumeCache, ANullListStillRefreshesTheCache)
{
    startPluginThreadState();
    EXPECT_NE(MoxFileRef::volumeNames(nullptr), 0);
    EXPECT_EQ(enumerations, 1);
    ucstringlist names;
    EXPECT_NE(MoxFileRef::volumeNames(&names), 0);
    EXPECT_EQ(enumerations, 1);
    EXPECT_EQ(names.size(), volumes.size());
}

TEST_F(MoxVolumeCache, AFailedEnumerationKeepsTheStoredListUntilTheNextTimeOut)
{
    startPluginThreadState();
    ucstringlist names;
    ASSERT_NE(MoxFileRef::volumeNames(&names), 0);
    now += 15;
    failEnumeration = true;
    EXPECT_EQ(MoxFileRef::volumeNames(&names), 0);  // the time-out was set before enumerating
    EXPECT_EQ(MoxFileRef::volumeNames(&names), static_cast<short>(volumes.size()));  // the old list, served
    EXPECT_EQ(enumerations, 2);
}

TEST_F(MoxVolumeCache, AfterThePluginThreadEndsNothingIsCached)
{
    startPluginThreadState();
    MoxFileRef::volumeNames(nullptr);
    MoxFileRef::volumeNames(nullptr);
    stopPluginThreadState();
    MoxFileRef::volumeNames(nullptr);
    MoxFileRef::volumeNames(nullptr);
    EXPECT_EQ(enumerations, 3);
}

}  // namespace
