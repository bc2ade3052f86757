// The Windows form of the path model: the volume list from the drive list,
// the home folder from the desktop folder, and the Windows and host renderings.

#include "../PathTestSupport.h"

#include "standin/clr/DriveInfo.h"
#include "standin/clr/Environment.h"
#include "text/StringUtils.h"

namespace {

using clr::DriveInfo;
using clr::DriveType;

clr::String S(const wchar_t* text)
{
    return clr::String(std::wstring(text));
}

// The drive source is static state of DriveInfo and outlives a test, so TearDown takes the fake
// list away again. TheMachinesOwnDrivesIncludeDriveC needs this, because it reads the real drives.
class MoxVolumesWin : public ::testing::Test {
protected:
    void TearDown() override { DriveInfo::setDriveSourceForTesting(nullptr); }
};

TEST_F(MoxVolumesWin, DrivesBecomeUniqueLabelsWithDriveCInFront)
{
    DriveInfo::setDriveSourceForTesting([] {
        return std::vector<DriveInfo>{
            {S(L"A:\\"), DriveType::Removable, false, S(L"never asked"), false},
            {S(L"B:\\"), DriveType::Removable, true, S(L"Floppy")},
            {S(L"C:\\"), DriveType::Fixed, true, S(L"OS")},
            {S(L"D:\\"), DriveType::Fixed, true, S(L"Data")},
            {S(L"E:\\"), DriveType::Fixed, true, S(L"data")},   // same name ignoring case
            {S(L"F:\\"), DriveType::Network, true, S(L"")},     // no label: its letter
            {S(L"G:\\"), DriveType::CDRom, false, S(L"Disc")},  // not ready: left out
            {S(L"H:\\"), DriveType::Removable, true, S(L"USB")},
            {S(L"I:\\"), DriveType::Unknown, true, S(L"Odd")},
            {S(L"J:\\"), DriveType::NoRootDirectory, true, S(L"None")},
            {S(L"K:\\"), DriveType::Fixed, true, S(L"Unreadable"), false},
            {S(L"L:\\"), DriveType::Ram, true, S(L"Data")},
        };
    });
    ucstringlist names;
    // The count leaves out the front entry, which only repeats drive C: nine entries in the list,
    // eight volumes.
    EXPECT_EQ(MoxFileRef::volumeNames(&names), 8);
    EXPECT_EQ(joined(names), "OS=C|A=A|OS=C|Data=D|data (2)=E|F=F|USB=H|K=K|Data (3)=L");
}

// An entry is label, equals sign, letter, so this label puts two equals signs in one entry. The
// letter is what follows the last one: "Lab=el=C" has to read as volume "Lab=el" on drive C, not
// as "Lab" with "el=C".
TEST_F(MoxVolumesWin, ALabelHoldingAnEqualsSignIsStillMadeUnique)
{
    DriveInfo::setDriveSourceForTesting([] {
        return std::vector<DriveInfo>{{S(L"C:\\"), DriveType::Fixed, true, S(L"Lab=el")},
                                      {S(L"D:\\"), DriveType::Fixed, true, S(L"lab=EL")}};
    });
    ucstringlist names;
    EXPECT_EQ(MoxFileRef::volumeNames(&names), 2);
    EXPECT_EQ(joined(names), "Lab=el=C|Lab=el=C|lab=EL (2)=D");
    EXPECT_EQ(utf8(MoxFileRef::rootVolumeName()), "Lab=el");
    MoxFileRef ref = refWithItems({"Volumes", "lab=EL (2)", "x"});
    EXPECT_EQ(utf8(ref.pathAsString(MoxFileRefPathStyleWindows, true)), "D:\\x");
}

// The front place is reserved for drive C and stays in the list as an empty string when there is
// no such drive. Volumes therefore start at index 1 in either case, and the count here is 1 for a
// list of two.
TEST_F(MoxVolumesWin, WithoutDriveCTheFirstEntryIsEmpty)
{
    DriveInfo::setDriveSourceForTesting([] {
        return std::vector<DriveInfo>{{S(L"D:\\"), DriveType::Fixed, true, S(L"Data")}};
    });
    ucstringlist names;
    EXPECT_EQ(MoxFileRef::volumeNames(&names), 1);
    EXPECT_EQ(joined(names), "|Data=D");
}

TEST_F(MoxVolumesWin, AnUnavailableDriveListFails)
{
    // The exception must not leave volumeNames. It becomes a count of 0 with the caller's list
    // untouched, and parsing a drive path, which needs the volumes, then fails with its own text.
    DriveInfo::setDriveSourceForTesting([]() -> std::vector<DriveInfo> { throw clr::IOException("no drives"); });
    ucstringlist names{U8("kept")};
    EXPECT_EQ(MoxFileRef::volumeNames(&names), 0);
    EXPECT_EQ(joined(names), "kept");
    MoxFileRef ref;
    EXPECT_FALSE(ref.parsePath(U8("C:\\x")));
    EXPECT_EQ(utf8(ref.errorString()), "Could not get Volume Names.");
}

TEST_F(MoxVolumesWin, TheMachinesOwnDrivesIncludeDriveC)
{
    ucstringlist names;
    ASSERT_NE(MoxFileRef::volumeNames(&names), 0);
    ASSERT_FALSE(names.empty());
    // Only the letter is compared, since the label differs from machine to machine. The assertion
    // before it keeps front() from being called on an empty list.
    EXPECT_EQ(utf8(stringValue(names.front(), '=')), "C");
    MoxFileRef ref(U8("C:\\windows"));
    ASSERT_TRUE(ref.defined());
    EXPECT_EQ(utf8(ref.pathAsString(MoxFileRefPathStyleWindows, true)), "C:\\windows");
}

class MoxPathWin : public InjectedVolumesTest {
protected:
    void SetUp() override
    {
        InjectedVolumesTest::SetUp();
        // The same shape that volumeNames delivers: the front entry repeats drive C, and the
        // volumes follow.
        volumes = {"OS=C", "OS=C", "Data=D"};
        // Only the desktop is answered, so a home folder of C:\Users\bob in these tests can only
        // be the parent of this desktop path.
        clr::Environment::setFolderSourceForTesting([](clr::Environment::SpecialFolder folder, clr::String* out) {
            if (folder != clr::Environment::SpecialFolder::DesktopDirectory)
                return false;
            *out = S(L"C:\\Users\\bob\\Desktop");
            return true;
        });
    }
    void TearDown() override
    {
        clr::Environment::setFolderSourceForTesting(nullptr);
        InjectedVolumesTest::TearDown();
    }
};

TEST_F(MoxPathWin, DriveLettersLandOnTheirVolume)
{
    MoxFileRef ref(U8("C:\\Users\\x"));
    EXPECT_EQ(joined(ref.pathList()), "Volumes|OS|Users|x");
    // The same reference is parsed again: each parse replaces the earlier items, and nothing of
    // C:\Users\x may remain.
    ref.parsePath(U8("filewin:/D:/dir/f.fmp12"));
    EXPECT_EQ(joined(ref.pathList()), "Volumes|Data|dir|f.fmp12");
    ref.parsePath(U8("d:/a"));
    EXPECT_EQ(joined(ref.pathList()), "Volumes|Data|a");
}

// Here the letter D is both the label of drive C and the letter of another drive. If a label were
// matched before the letter, D:\x would land on the volume named D and come back as C:\x. Both
// sides are put in upper case because the inputs also use small drive letters.
TEST_F(MoxPathWin, ALabelNeverTakesTheDriveOfThatLetter)
{
    volumes = {"D=C", "D=C", "Data=D"};  // drive C labelled D
    const char* inputs[] = {"D:\\x", "C:\\x", "d:\\", "C:\\"};
    for (const char* input : inputs) {
        MoxFileRef ref(U8(input));
        ASSERT_TRUE(ref.defined()) << input;
        EXPECT_EQ(utf8(stringUpperCase(ref.pathAsString(MoxFileRefPathStyleWindows, true))),
                  utf8(stringUpperCase(U8(input))))
            << input;
    }
}

TEST_F(MoxPathWin, RendersWindowsAndHostPaths)
{
    // Items are percent-encoded. For "a%2Fb%5Cc%25d" the Windows style decodes them and puts a
    // dash for each slash or backslash, giving a-b-c%d, while the host style keeps %2F and %25 and
    // writes only the backslash plainly. A volume that is not in the list keeps its name in place
    // of a letter. With four ".." after the home folder, the first two remove bob and Users, and
    // the others have nothing left to remove.
    struct {
        std::vector<std::string> items;
        const char* windows;
        const char* windowsFolder;  // without the last item
        const char* host;           // style 3 with the protocol filewin
    } cases[] = {
        {{"Volumes", "OS", "Users", "x"}, "C:\\Users\\x", "C:\\Users", "filewin:/C:/Users/x"},
        {{"Volumes", "os", "x"}, "C:\\x", "C:\\", "filewin:/C:/x"},
        {{"Volumes", "OS"}, "C:\\", "C:\\", "filewin:/C:"},  // "C:" alone is the current folder on C
        {{"Volumes", "Data", "a%2Fb%5Cc%25d"}, "D:\\a-b-c%d", "D:\\", "filewin:/D:/a%2Fb\\c%25d"},
        {{"Volumes", "Gone", "x"}, "Gone:\\x", "Gone:\\", "filewin:/Gone/x"},
        {{"Network", "server", "share", "dir"},
         "\\\\server\\share\\dir",
         "\\\\server\\share",
         "filewin://server/share/dir"},
        {{"~", "Documents"}, "C:\\Users\\bob\\Documents", "C:\\Users\\bob", "filewin:/C:/Users/bob/Documents"},
        {{"~", "..", "x"}, "C:\\Users\\x", "C:\\Users", "filewin:/C:/Users/x"},
        // ".." stops at the home folder's volume: one file in every style.
        {{"~", "..", "..", "..", "..", "etc", "passwd"}, "C:\\etc\\passwd", "C:\\etc", "filewin:/C:/etc/passwd"},
        {{}, "C:\\", "C:\\", "filewin:/"},
    };
    for (const auto& c : cases) {
        MoxFileRef ref = refWithItems(c.items, "filewin");
        EXPECT_EQ(utf8(ref.pathAsString(MoxFileRefPathStyleWindows, true)), c.windows) << joined(ref.pathList());
        EXPECT_EQ(utf8(ref.pathAsString(MoxFileRefPathStyleWindows, false)), c.windowsFolder) << joined(ref.pathList());
        EXPECT_EQ(utf8(ref.pathAsString(MoxFileRefPathStyleFileMaker, true)), c.host) << joined(ref.pathList());
        // The POSIX style has no rendering in the Windows form: it is empty for every row,
        // whatever the items are.
        EXPECT_EQ(utf8(ref.pathAsString(MoxFileRefPathStylePOSIX, true)), "") << joined(ref.pathList());
    }
}

// The items in between hold the volume label, OS or Data, so the letter has to be turned into a
// label by the parse and back into the same letter by the rendering.
TEST_F(MoxPathWin, HostPathsParseBackFromTheirRendering)
{
    const char* inputs[] = {"filewin:/C:/Users/f.fmp12", "filewin:/D:/x/y.fmp12", "filewin://server/share/f.fmp12"};
    for (const char* input : inputs) {
        MoxFileRef ref(U8(input));
        ASSERT_TRUE(ref.defined()) << input;
        EXPECT_EQ(utf8(ref.pathAsString(MoxFileRefPathStyleFileMaker, true)), input);
    }
}

TEST_F(MoxPathWin, TheHomeFolderHoldsTheDesktop)
{
    MoxFileRef ref;
    // The stale item shows that the list is replaced, not appended to.
    ucstringlist items{U8("stale")};
    ref.getUserPath(&items);
    EXPECT_EQ(joined(items), "Volumes|OS|Users|bob");

    clr::Environment::setFolderSourceForTesting([](clr::Environment::SpecialFolder, clr::String* out) {
        *out = clr::String();
        return true;
    });
    // The list still holds the four items of the first call. An empty desktop path must clear
    // them, so that a caller does not take an old home folder for the current one.
    ref.getUserPath(&items);
    EXPECT_TRUE(items.empty());
}

}  // namespace
