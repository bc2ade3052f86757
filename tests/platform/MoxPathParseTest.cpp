// Parsing path texts of every notation and the canonical rendering, over a
// fixed volume list (the same in both forms).

#include "PathTestSupport.h"
#include "platform/MoxSeams.h"

namespace {

// Parses path texts into lists of escaped items and checks them joined with "|", together with
// protocol, error and the defined state. The volume list decides what a path belongs to: its first
// entry is the start-up volume, and further entries pair a name with a mount path or drive letter.
// Many tests render the result canonically and parse that again, which must give the same items.
// Tests that need other volumes assign the list before the first parse.
class MoxPathParse : public InjectedVolumesTest {};

TEST_F(MoxPathParse, EveryNotationGivesItsItems)
{
    // Items are stored escaped. In "/a/b:c/d%e" the colon becomes %2F and the bare percent %25,
    // while the valid escape in "/a/x%2fy" is kept with its hex digits in capitals. A drive letter
    // that no volume claims, as in "C:\dir", becomes an ordinary item below the start-up volume.
    struct {
        const char* input;
        const char* protocol;
        const char* items;
    } cases[] = {
        {"/Users/bob/a.txt", "", "Volumes|Boot|Users|bob|a.txt"},
        {"/Volumes/Data/x", "", "Volumes|Data|x"},
        {"/volumes/data/x", "", "Volumes|data|x"},                  // spelled as typed
        {"/Data/x", "", "Volumes|Boot|Data|x"},                     // a POSIX path: no mount path claims /Data
        {"Data:x", "", "Volumes|Data|x"},                           // a colon path names its volume first
        {"/Volumes/MyDisk", "", "Volumes|My Disk"},                 // by mount path: the volume's own name
        {"/Volumes/Cafe\xCC\x81/x", "", "Volumes|Cafe\xCC\x81|x"},  // equal after normalisation
        {"/", "", "Volumes|Boot"},
        {"/Volumes", "", ""},
        {"/Volumes/", "", ""},
        {".", "", ""},
        {"/..", "", ""},
        {"/a/../..", "", ""},
        {"/a/./b//c/", "", "Volumes|Boot|a|b|c"},
        {"/a/b/../c", "", "Volumes|Boot|a|c"},
        {"Boot:Users:bob", "", "Volumes|Boot|Users|bob"},
        {"Users/bob", "", "Volumes|Boot|Users|bob"},  // relative without protocol: from the root
        {"C:\\dir\\f.txt", "", "Volumes|Boot|C|dir|f.txt"},
        {"filemac:/Boot/Users/f.fmp12", "filemac", "Volumes|Boot|Users|f.fmp12"},
        {"FileMac:/Boot/x", "filemac", "Volumes|Boot|x"},
        {"filewin:/C:/dir/f.fmp12", "filewin", "Volumes|Boot|C|dir|f.fmp12"},
        {"imagewin:/Data/p.png", "imagewin", "Volumes|Data|p.png"},
        {"movie:/Data/m.mov", "movie", "Volumes|Data|m.mov"},
        {"~/Documents/../x", "", "~|Documents|..|x"},  // ".." kept until rendered
        {"~", "", "~"},
        {"~/", "", "~"},
        {"~abc", "", "Volumes|Boot|~abc"},
        {"//server/share/dir", "", "Network|server|share|dir"},
        {"/Network/server/share", "", "Network|server|share"},
        {"/NETWORK/server/share/", "", "Network|server|share"},
        {"\\\\server\\share\\dir", "", "Network|server|share|dir"},
        {"//server", "", "Network|server"},
        {"//server/share/../x", "", "Network|server|share|x"},
        {"/a/b:c/d%e", "", "Volumes|Boot|a|b%2Fc|d%25e"},
        {"/a:b/c", "", "Volumes|Boot|a%2Fb|c"},
        {"/a/x%2fy", "", "Volumes|Boot|a|x%2Fy"},
    };
    for (const auto& c : cases) {
        MoxFileRef ref;
        EXPECT_TRUE(ref.parsePath(U8(c.input))) << c.input << ": " << utf8(ref.errorString());
        EXPECT_TRUE(ref.defined()) << c.input;
        EXPECT_EQ(utf8(ref.errorString()), "") << c.input;
        EXPECT_EQ(utf8(ref.protocol()), c.protocol) << c.input;
        EXPECT_EQ(joined(ref.pathList()), c.items) << c.input;
    }
}

// Each case also parses back from its canonical text to the same items.
void expectItemsAndRoundTrip(const char* input, const char* items)
{
    MoxFileRef ref;
    // ASSERT leaves just this helper, so the caller's loop goes on with its next case.
    ASSERT_TRUE(ref.parsePath(U8(input))) << input << ": " << utf8(ref.errorString());
    EXPECT_EQ(joined(ref.pathList()), items) << input;
    // The second reference is built from text alone, so whatever the canonical form dropped would
    // show as a difference in items.
    MoxFileRef again(ref.pathAsString(MoxFileRefPathStyleCanonical, true));
    EXPECT_EQ(joined(again.pathList()), items) << input;
}

TEST_F(MoxPathParse, ParentItemsNeverClimbOverTheRoot)
{
    struct {
        const char* input;
        const char* items;
    } cases[] = {
        {"//server/share/a/../../../x", "Network|server|share|x"},
        {"\\\\srv\\share\\..\\..\\other\\sh\\f", "Network|srv|share|other|sh|f"},
        {"//server/../x", "Network|server|x"},
        {"//server/share/..", "Network|server|share"},
        {"/Volumes/Data/../../x", "Volumes|Data|x"},
        {"/Volumes/Data/a/../../../b", "Volumes|Data|b"},
        {"filemac:/Data/../../x", "Volumes|Data|x"},
        {"Data:a:..:..:x", "Volumes|Data|x"},
        {"/a/../Volumes/Data/x", "Volumes|Data|x"},  // the root is known once it is reached
        {"/Users/../../etc", "Volumes|Boot|etc"},    // the start-up volume's root
    };
    for (const auto& c : cases)
        expectItemsAndRoundTrip(c.input, c.items);
}

TEST_F(MoxPathParse, APOSIXPathIsClaimedOnlyByAMountPath)
{
    // The start-up volume stands first and again as its own entry. Users and mnt share their names
    // with ordinary folders of the start-up volume, so matching by name would send "/Users/user"
    // to the wrong place.
    volumes = {"Boot=", "Boot=", "Users=/Volumes/Users", "USB=/mnt/usb", "mnt=/Volumes/mnt"};
    struct {
        const char* input;
        const char* items;
    } cases[] = {
        {"/Users/user/a.txt", "Volumes|Boot|Users|user|a.txt"},  // not the volume named Users
        {"/users/user", "Volumes|Boot|users|user"},
        {"/Volumes/Users/user/a.txt", "Volumes|Users|user|a.txt"},
        {"/mnt/usb/x", "Volumes|USB|x"},  // a mount path outside /Volumes
        {"/MNT/USB", "Volumes|USB"},
        {"/mnt/usbx/y", "Volumes|Boot|mnt|usbx|y"},
        {"/mnt/x", "Volumes|Boot|mnt|x"},
        {"/mnt/usb/../../x", "Volumes|USB|x"},
        {"Users:user", "Volumes|Users|user"},           // a colon path names its volume
        {"filemac:/Users/user", "Volumes|Users|user"},  // and so does a host path
        {"/Volumes/Boot/Users/user", "Volumes|Boot|Users|user"},
    };
    for (const auto& c : cases)
        expectItemsAndRoundTrip(c.input, c.items);
}

TEST_F(MoxPathParse, ADriveLetterIsMatchedAgainstLettersBeforeLabels)
{
    // Labels and letters are crossed on purpose: "D:\x" must find the volume with letter D, which
    // is Data, and not the one labelled D. "/Volumes/D/x" goes by label and finds the volume on
    // drive C.
    volumes = {"D=C", "D=C", "Data=D", "C=E"};  // drive C labelled D, drive E labelled C
    struct {
        const char* input;
        const char* items;
    } cases[] = {
        {"D:\\x", "Volumes|Data|x"},         {"d:/x", "Volumes|Data|x"}, {"/D:/x", "Volumes|Data|x"},
        {"filewin:/D:/x", "Volumes|Data|x"}, {"C:\\x", "Volumes|D|x"},   {"E:", "Volumes|C"},
        {"/Volumes/D/x", "Volumes|D|x"},                             // the canonical text names a volume by its label
        {"/Volumes/C/x", "Volumes|C|x"},     {"/x", "Volumes|D|x"},  // no letter: the start-up volume
    };
    for (const auto& c : cases)
        expectItemsAndRoundTrip(c.input, c.items);
}

TEST_F(MoxPathParse, FailuresSayWhyAndLeaveTheReferenceUndefined)
{
    // How much of the old state survives depends on how far the parse got. Empty text changes
    // neither protocol nor items, "filemac:" has already stored its protocol, and an incomplete
    // network path has cleared both.
    struct {
        const char* input;
        const char* error;
        const char* protocolAfter;
        const char* itemsAfter;  // the reference held Volumes|Boot|old before
    } cases[] = {
        {"", "No path or file name was specified.", "file", "Volumes|Boot|old"},
        {"filemac:", "No path or file name was specified.", "filemac", "Volumes|Boot|old"},
        {"//", "UNC Path does not appear to be complete (missing server name and share name).", "", ""},
        {"//..", "UNC Path does not appear to be complete (missing server name and share name).", "", ""},
        {"\\\\", "UNC Path does not appear to be complete (missing server name and share name).", "", ""},
    };
    for (const auto& c : cases) {
        MoxFileRef ref = refWithItems({"Volumes", "Boot", "old"}, "file");
        EXPECT_FALSE(ref.parsePath(U8(c.input))) << c.input;
        // The reference is undefined even where old items remain, so a filled item list says
        // nothing about success.
        EXPECT_FALSE(ref.defined()) << c.input;
        EXPECT_EQ(utf8(ref.errorString()), c.error) << c.input;
        EXPECT_EQ(utf8(ref.protocol()), c.protocolAfter) << c.input;
        EXPECT_EQ(joined(ref.pathList()), c.itemsAfter) << c.input;
    }
}

TEST_F(MoxPathParse, WithoutAStartUpVolumeNoEmptyVolumeItemIsMade)
{
    volumes = {"", "Data=D"};  // a Windows machine without drive C
    struct {
        const char* input;
        const char* items;
    } cases[] = {
        {"/", ""},
        {"/Users/bob", "Volumes|Users|bob"},
        {"D:\\x", "Volumes|Data|x"},
    };
    for (const auto& c : cases) {
        // With an empty first entry, "/" yields no items at all and "/Users/bob" goes straight
        // below Volumes. An empty item in between would add a doubled slash to the canonical text.
        MoxFileRef ref(U8(c.input));
        ASSERT_TRUE(ref.defined()) << c.input;
        EXPECT_EQ(joined(ref.pathList()), c.items) << c.input;
        MoxFileRef again(ref.pathAsString(MoxFileRefPathStyleCanonical, true));
        EXPECT_EQ(joined(again.pathList()), c.items) << c.input;
    }
}

TEST_F(MoxPathParse, AVolumeNameMayHoldAnEqualsSign)
{
    // A name ends at the "=" before its mount path or drive letter.
    volumes = {"Boot=", "Boot=", "A=B=/Volumes/Other", "Q=R=S"};
    struct {
        const char* input;
        const char* items;
    } cases[] = {
        {"/Volumes/A=B/x", "Volumes|A=B|x"},    // by its name
        {"/Volumes/Other/x", "Volumes|A=B|x"},  // by its mount path
        {"S:\\x", "Volumes|Q=R|x"},             // by its drive letter
        {"/Volumes/Q=R", "Volumes|Q=R"},
    };
    for (const auto& c : cases) {
        MoxFileRef ref(U8(c.input));
        ASSERT_TRUE(ref.defined()) << c.input;
        EXPECT_EQ(joined(ref.pathList()), c.items) << c.input;
    }
}

TEST_F(MoxPathParse, WithoutVolumeNamesTheParseFailsAndKeepsTheItems)
{
    failEnumeration = true;
    // The old items make it visible that the failing parse leaves them in place while defined()
    // turns false.
    MoxFileRef ref = refWithItems({"Volumes", "Boot", "old"});
    EXPECT_FALSE(ref.set(U8("/Data/x")));
    EXPECT_FALSE(ref.defined());
    EXPECT_EQ(utf8(ref.errorString()), "Could not get Volume Names.");
    EXPECT_EQ(joined(ref.pathList()), "Volumes|Boot|old");
}

TEST_F(MoxPathParse, ASuccessfulParseClearsTheOldErrorAndConstructorParses)
{
    MoxFileRef ref;
    ref.parsePath(ucstring());
    // Makes sure there is an old error to clear; otherwise the check after the next parse would
    // prove nothing.
    ASSERT_FALSE(ref.errorString().empty());
    EXPECT_TRUE(ref.set(U8("/Data")));
    EXPECT_EQ(utf8(ref.errorString()), "");

    MoxFileRef constructed(U8("~/x"));
    EXPECT_TRUE(constructed.defined());
    EXPECT_EQ(joined(constructed.pathList()), "~|x");
    // The braces matter: with parentheses this line would declare a function.
    MoxFileRef failed{ucstring()};
    EXPECT_FALSE(failed.defined());
}

TEST_F(MoxPathParse, RelativeHostPathsResolveAgainstTheFrontDatabaseThenTheApplication)
{
    // No anchors yet: read from the root.
    MoxFileRef ref;
    ASSERT_TRUE(ref.parsePath(U8("file:f.fmp12")));
    EXPECT_EQ(joined(ref.pathList()), "Volumes|Boot|f.fmp12");
    EXPECT_EQ(utf8(ref.protocol()), "file");

    // The anchor captures this flag by reference, so the cases can switch the database on and off
    // without setting new anchors. The flag must live as long as that anchor can be called.
    bool haveDatabase = true;
    setMoxRelativePathAnchors(
        [&haveDatabase](MoxFileRef* out) { return haveDatabase && out->parsePath(U8("/Volumes/Data/db/s.fmp12")); },
        [](MoxFileRef* out) { return out->parsePath(U8("/Applications/FMS/fms")); });
    struct {
        bool database;
        const char* input;
        const char* items;
    } cases[] = {
        {true, "file:f.fmp12", "Volumes|Data|db|f.fmp12"},
        {true, "file:../f.fmp12", "Volumes|Data|f.fmp12"},
        {true, "filewin:sub\\f.fmp12", "Volumes|Data|db|sub|f.fmp12"},
        {true, "filemac:/Boot/abs.fmp12", "Volumes|Boot|abs.fmp12"},  // absolute: no anchor
        {true, "rel/f.fmp12", "Volumes|Boot|rel|f.fmp12"},            // no protocol: from the root
        {false, "file:f.fmp12", "Volumes|Boot|Applications|FMS|f.fmp12"},
    };
    for (const auto& c : cases) {
        haveDatabase = c.database;
        ASSERT_TRUE(ref.parsePath(U8(c.input))) << c.input;
        EXPECT_EQ(joined(ref.pathList()), c.items) << c.input;
    }

    // An anchor at the root still gives one "/" (not a network path).
    setMoxRelativePathAnchors(
        [](MoxFileRef* out) {
            *out = refWithItems({"db.fmp12"});
            return true;
        },
        nullptr);
    ASSERT_TRUE(ref.parsePath(U8("file:f.fmp12")));
    EXPECT_EQ(joined(ref.pathList()), "Volumes|Boot|f.fmp12");
}

// Rendering works from the stored items alone, so no volume list is injected. Items are already
// escaped and pass through unchanged, and parent items after "~" are kept. Leaving out the last
// item stops at the root: "~" stays "~", and a single "x" becomes "/".
TEST(MoxPathCanonical, RendersEscapedItemsUnderTheirRoot)
{
    struct {
        std::vector<std::string> items;
        const char* withLast;
        const char* withoutLast;
    } cases[] = {
        {{}, "/", "/"},
        {{"Volumes", "Boot", "x"}, "/Volumes/Boot/x", "/Volumes/Boot"},
        {{"Volumes", "Data", "a%2Fb"}, "/Volumes/Data/a%2Fb", "/Volumes/Data"},
        {{"~"}, "~", "~"},
        {{"~", "x"}, "~/x", "~"},
        {{"~", "..", "x"}, "~/../x", "~/.."},
        {{"Network", "server", "share"}, "/Network/server/share", "/Network/server"},
        {{"x"}, "/x", "/"},
    };
    for (const auto& c : cases) {
        MoxFileRef ref = refWithItems(c.items);
        EXPECT_EQ(utf8(ref.pathAsString(MoxFileRefPathStyleCanonical, true)), c.withLast) << joined(ref.pathList());
        EXPECT_EQ(utf8(ref.pathAsString(MoxFileRefPathStyleCanonical, false)), c.withoutLast) << joined(ref.pathList());
    }
    // A reference that was never set renders as empty text, unlike a defined one without items,
    // which renders as "/".
    MoxFileRef undefinedRef;
    EXPECT_EQ(utf8(undefinedRef.pathAsString(MoxFileRefPathStyleCanonical, true)), "");
    MoxFileRef ref = refWithItems({"Volumes", "Boot"});
    // The reference is defined here, so the empty result comes from the style value.
    EXPECT_EQ(utf8(ref.pathAsString(static_cast<MoxFileRefPathStyle>(4), true)), "");
}

TEST_F(MoxPathParse, CanonicalTextParsesBackToTheSameItems)
{
    // The inputs mix separators and escapes of several notations, since a name holding "/", ":" or
    // "%" is where an unescaped rendering would split or change an item.
    const char* inputs[] = {"/Users/bob/a.txt",   "/Volumes/Data/x", "/MyDisk/x", "~/Documents/../x", "~",
                            "//server/share/dir", "/a/b:c/d%e",      "/a/x%2fy",  "Disk:a/b\\c",      "dir\\a/b",
                            "filemac:/Boot/x%25y"};
    for (const char* input : inputs) {
        MoxFileRef first(U8(input));
        ASSERT_TRUE(first.defined()) << input;
        MoxFileRef again(first.pathAsString(MoxFileRefPathStyleCanonical, true));
        // Stops a failed second parse from being judged by its item list.
        ASSERT_TRUE(again.defined()) << input;
        EXPECT_EQ(joined(again.pathList()), joined(first.pathList())) << input;
    }
}

}  // namespace
