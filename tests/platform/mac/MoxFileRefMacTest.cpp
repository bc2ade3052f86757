// The macOS form of the path model: the volume list from the volume calls,
// the start-up volume, native references, the home folder and the POSIX and
// host renderings.

#include "../PathTestSupport.h"

#include <cstring>

#include "MoxConfig.h"
#include "standin/apple/CarbonVolumes.h"
#include "../../support/ClockTestSupport.h"
#include "platform/MoxSeams.h"

namespace {

FSRef refOfPath(const char* path)
{
    FSRef ref;
    std::memset(&ref, 0, sizeof ref);
    std::strncpy(ref.path, path, sizeof ref.path - 1);
    return ref;
}

class MoxVolumesMac : public ::testing::Test {
protected:
    // The table outlasts a single test, so it is emptied here; without one the root file system
    // counts as the only volume.
    void TearDown() override { standin::setVolumeTableForTesting({}); }
};

TEST_F(MoxVolumesMac, TheStartUpVolumeComesFirstWithAnEmptyMountPathAndAgainAmongTheVolumes)
{
    // The trailing "/" of Data's mount path must be gone from the list, while the ":" in the last
    // mount path stays beside the "/" in the volume's name.
    standin::setVolumeTableForTesting({
        {kStandinStartupVolumeName, "/", kFSVolFlagDefaultVolumeMask},
        {"Data", "/Volumes/Data/", 0},
        {"Slash/Name", "/Volumes/Slash:Name", 0},
    });
    ucstringlist names;
    // Four entries but an answer of 3: the leading start-up entry is not counted.
    EXPECT_EQ(MoxFileRef::volumeNames(&names), 3);
    std::string startup = kStandinStartupVolumeName;
    EXPECT_EQ(joined(names), startup + "=|" + startup + "=|Data=/Volumes/Data|Slash/Name=/Volumes/Slash:Name");
    EXPECT_EQ(utf8(MoxFileRef::rootVolumeName()), startup);
}

TEST_F(MoxVolumesMac, WhileThePluginThreadRunsBothValuesAreCachedUnderTheCoreLock)
{
    // Both steps are needed before anything is cached: the multi-threaded flag and the store that
    // holds the values.
    setMoxMultiThreaded(true);
    moxConfigInit();
    std::uint32_t now = 5000;
    setMoxPathClock([&now] { return clockReadingAt(now); });
    standin::setVolumeTableForTesting({{kStandinStartupVolumeName, "/", kFSVolFlagDefaultVolumeMask}});
    ucstringlist first;
    EXPECT_EQ(MoxFileRef::volumeNames(&first), 1);  // takes the lock again for the start-up name
    standin::setVolumeTableForTesting(
        {{kStandinStartupVolumeName, "/", kFSVolFlagDefaultVolumeMask}, {"Data", "/Volumes/Data", 0}});
    ucstringlist second;
    // A newly built list would also answer 2 here, as 3 entries - 1. Only the comparison of the
    // texts below shows that the old list was served.
    EXPECT_EQ(MoxFileRef::volumeNames(&second), 2);  // served from the store: its number of entries
    EXPECT_EQ(joined(second), joined(first));
    EXPECT_EQ(utf8(MoxFileRef::rootVolumeName()), kStandinStartupVolumeName);
    // The list is stale once it is 15 seconds old, so this call rebuilds it and Data appears.
    now += 15;
    EXPECT_EQ(MoxFileRef::volumeNames(&second), 2);
    EXPECT_EQ(second.size(), 3u);
    // The clock refers to the local variable now and must be removed before the function returns.
    setMoxPathClock(nullptr);
    setMoxMultiThreaded(false);
    moxConfigShutdown();
}

TEST_F(MoxVolumesMac, WithoutATableTheRootFileSystemIsTheStartUpVolume)
{
    ucstringlist names;
    EXPECT_EQ(MoxFileRef::volumeNames(&names), 1);
    std::string startup = kStandinStartupVolumeName;
    EXPECT_EQ(joined(names), startup + "=|" + startup + "=");

    // No volume is mounted at this path, so it belongs to the start-up volume, whose name is put
    // in after "Volumes" and dropped again when rendering.
    MoxFileRef ref(U8("/etc/hostname"));
    EXPECT_EQ(joined(ref.pathList()), "Volumes|" + startup + "|etc|hostname");
    EXPECT_EQ(utf8(ref.pathAsString(MoxFileRefPathStylePOSIX, true)), "/etc/hostname");
}

TEST_F(MoxVolumesMac, AVolumeWhoseNameHoldsASlashIsFoundByItsMountFolder)
{
    standin::setVolumeTableForTesting({
        {kStandinStartupVolumeName, "/", kFSVolFlagDefaultVolumeMask},
        {"Slash/Name", "/Volumes/Slash:Name", 0},
    });
    // The path holds the mount folder's name, with ":", and the item the volume's name, with "/"
    // escaped as "%2F". Rendering looks up the volume again to get back to the mount folder.
    MoxFileRef ref(U8("/Volumes/Slash:Name/x"));
    EXPECT_EQ(joined(ref.pathList()), "Volumes|Slash%2FName|x");
    EXPECT_EQ(utf8(ref.pathAsString(MoxFileRefPathStylePOSIX, true)), "/Volumes/Slash:Name/x");
}

class MoxPathMac : public InjectedVolumesTest {
protected:
    void SetUp() override
    {
        InjectedVolumesTest::SetUp();
        standin::setHomeFolderForTesting("/Users/bob");
    }
    void TearDown() override
    {
        standin::setHomeFolderForTesting("");
        InjectedVolumesTest::TearDown();
    }
};

TEST_F(MoxPathMac, RendersPOSIXAndHostPaths)
{
    // A volume is found ignoring case and the composed or decomposed form of an accent. POSIX
    // output then uses the mount path, so "data" gives /Volumes/Data, while host output keeps the
    // item's own spelling. Escapes are undone once: "x%252Fy" becomes "x%2Fy" and not a further
    // "/". A volume with nothing below it keeps its path even when the last item is left out.
    struct {
        std::vector<std::string> items;
        const char* posix;
        const char* posixFolder;  // without the last item
        const char* host;         // style 3 with the protocol filemac
    } cases[] = {
        {{"Volumes", "Boot", "Users", "bob"}, "/Users/bob", "/Users", "filemac:/Boot/Users/bob"},
        {{"Volumes", "Data", "x"}, "/Volumes/Data/x", "/Volumes/Data", "filemac:/Data/x"},
        {{"Volumes", "data", "x"}, "/Volumes/Data/x", "/Volumes/Data", "filemac:/data/x"},
        {{"Volumes", "Data"}, "/Volumes/Data", "/Volumes/Data", "filemac:/Data"},
        {{"Volumes", "Cafe\xCC\x81", "x"}, "/Volumes/Cafe/x", "/Volumes/Cafe", "filemac:/Cafe\xCC\x81/x"},
        {{"Volumes", "Boot"}, "/", "/", "filemac:/Boot"},
        {{"Volumes", "Data", "a%2Fb"}, "/Volumes/Data/a:b", "/Volumes/Data", "filemac:/Data/a%2Fb"},
        {{"Volumes", "Data", "a%5Cb%25c"}, "/Volumes/Data/a\\b%c", "/Volumes/Data", "filemac:/Data/a\\b%25c"},
        {{"Volumes", "Data", "x%252Fy"}, "/Volumes/Data/x%2Fy", "/Volumes/Data", "filemac:/Data/x%252Fy"},
        {{"~", "Documents", "..", "x"}, "/Users/bob/x", "/Users/bob", "filemac:/Boot/Users/bob/x"},
        {{"~"}, "/Users/bob", "/Users", "filemac:/Boot/Users/bob"},
        // ".." stops at the home folder's volume: one file in every style.
        {{"~", "..", "..", "..", "..", "etc", "passwd"}, "/etc/passwd", "/etc", "filemac:/Boot/etc/passwd"},
        {{"Network", "server", "share", "dir"}, "/server/share/dir", "/server/share", "filemac:/server/share/dir"},
        {{"Volumes", "Gone", "x"}, "/Volumes/Gone/x", "/Volumes/Gone", "filemac:/Gone/x"},
        {{}, "/", "/", "filemac:/"},
    };
    for (const auto& c : cases) {
        MoxFileRef ref = refWithItems(c.items, "filemac");
        EXPECT_EQ(utf8(ref.pathAsString(MoxFileRefPathStylePOSIX, true)), c.posix) << joined(ref.pathList());
        EXPECT_EQ(utf8(ref.pathAsString(MoxFileRefPathStylePOSIX, false)), c.posixFolder) << joined(ref.pathList());
        EXPECT_EQ(utf8(ref.pathAsString(MoxFileRefPathStyleFileMaker, true)), c.host) << joined(ref.pathList());
        // The Windows style has no rendering here and gives an empty text for each row.
        EXPECT_EQ(utf8(ref.pathAsString(MoxFileRefPathStyleWindows, true)), "") << joined(ref.pathList());
    }
    // Without a protocol the host style has no prefix.
    MoxFileRef plain = refWithItems({"Volumes", "Boot", "f.fmp12"});
    EXPECT_EQ(utf8(plain.pathAsString(MoxFileRefPathStyleFileMaker, true)), "/Boot/f.fmp12");
    EXPECT_EQ(utf8(plain.pathAsString(MoxFileRefPathStyleFileMaker, false)), "/Boot");
}

TEST_F(MoxPathMac, AVolumeWhoseNameHoldsAnEqualsSignRendersAtItsMountPath)
{
    // Splitting the entry at its first "=" would give a volume "A" mounted at "B=/Volumes/Other",
    // and the item "A=B" would not be found.
    volumes = {"Boot=", "Boot=", "A=B=/Volumes/Other"};
    MoxFileRef ref = refWithItems({"Volumes", "A=B", "x"});
    EXPECT_EQ(utf8(ref.pathAsString(MoxFileRefPathStylePOSIX, true)), "/Volumes/Other/x");
}

TEST_F(MoxPathMac, WithoutVolumeNamesEveryItemIsRendered)
{
    // With no list there is no way to tell that Boot is the start-up volume, so neither it nor
    // "Volumes" is dropped from the path.
    failEnumeration = true;
    MoxFileRef ref = refWithItems({"Volumes", "Boot", "Users", "bob"});
    EXPECT_EQ(utf8(ref.pathAsString(MoxFileRefPathStylePOSIX, true)), "/Volumes/Boot/Users/bob");
    EXPECT_EQ(utf8(ref.pathAsString(MoxFileRefPathStyleFileMaker, true)), "/Volumes/Boot/Users/bob");
}

TEST_F(MoxPathMac, HostPathsParseBackFromTheirRendering)
{
    // The last input shows that "%25" is not escaped a second time on the way back.
    const char* inputs[] = {"filemac:/Boot/Users/f.fmp12", "filemac:/Data/x/y.fmp12", "filemac:/Boot/a%25b"};
    for (const char* input : inputs) {
        MoxFileRef ref(U8(input));
        ASSERT_TRUE(ref.defined()) << input;
        EXPECT_EQ(utf8(ref.pathAsString(MoxFileRefPathStyleFileMaker, true)), input);
    }
}

TEST_F(MoxPathMac, NativeReferencesBecomeItemLists)
{
    struct {
        const char* path;
        const char* items;
    } cases[] = {
        {"/", "Volumes|Boot"},
        {"/Users/bob/", "Volumes|Boot|Users|bob"},
        {"/Volumes/Data/x", "Volumes|Data|x"},
        {"/Volumes/data/x", "Volumes|Data|x"},  // found by mount folder, ignoring case
        {"/Volumes/MyDisk/x", "Volumes|My Disk|x"},
        {"/Volumes/Other/x", "Volumes|Other|x"},  // not a mount folder: its own name
        {"/Users/a:b/c%d\\e", "Volumes|Boot|Users|a%2Fb|c%25d%5Ce"},
    };
    MoxFileRef ref;
    for (const auto& c : cases) {
        FSRef native = refOfPath(c.path);
        // Starts filled so that the checks show the list being replaced, not added to.
        ucstringlist items{U8("stale")};
        ref.parseFSRef(&native, &items);
        EXPECT_EQ(joined(items), c.items) << c.path;

        MoxFileRef set;
        // A successful set must also clear an error left from before.
        set.mutableErrorString() = U8("old");
        EXPECT_TRUE(set.set(native));
        EXPECT_TRUE(set.defined());
        EXPECT_EQ(utf8(set.errorString()), "");
        EXPECT_EQ(joined(set.pathList()), c.items) << c.path;
    }

    FSRef empty = refOfPath("");
    ucstringlist items{U8("stale")};
    ref.parseFSRef(&empty, &items);
    EXPECT_TRUE(items.empty());
    MoxFileRef fromEmpty;
    EXPECT_TRUE(fromEmpty.set(empty));  // defined even with an empty list
    EXPECT_TRUE(fromEmpty.defined());
    ref.parseFSRef(&empty, nullptr);  // ignored

    // Without volumes even a good path cannot be placed on one, so the list comes back empty and
    // does not keep its old items.
    failEnumeration = true;
    FSRef native = refOfPath("/Users/bob");
    items = {U8("stale")};
    ref.parseFSRef(&native, &items);
    EXPECT_TRUE(items.empty());
}

TEST_F(MoxPathMac, TheHomeFolderComesFromTheUserFolder)
{
    MoxFileRef ref;
    ucstringlist items{U8("stale")};
    ref.getUserPath(&items);
    // The home folder set in SetUp is a plain path; the start-up volume is put in front of it as
    // for any native path.
    EXPECT_EQ(joined(items), "Volumes|Boot|Users|bob");
    ref.getUserPath(nullptr);  // ignored
}

}  // namespace
