// The macOS form finds the host application and the plug-in through their
// bundles; the stand-in is pointed at bundle folders made for each test.
#include "PluginLocations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "standin/apple/CFBundle.h"

namespace {

namespace fs = std::filesystem;

std::string utf8(const ucstring& s)
{
    return ucstringToUTF8String(s);
}

// Only the identifier varies. It goes in unescaped, so it must not hold characters that XML
// reserves, such as & or <.
std::string plistWithIdentifier(const std::string& identifier)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "\t<key>CFBundleExecutable</key>\n\t<string>Mox_Sorvane</string>\n"
           "\t<key>CFBundleIdentifier</key>\n\t<string>" +
           identifier + "</string>\n</dict>\n</plist>\n";
}

// Gives a test its own temporary folder to build bundles in. The tests set the executable or
// module path that the lookups start from, and TearDown clears both again.
class BundleLocationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        root = fs::temp_directory_path() / ("moxbundle-" + std::to_string(random()));
        fs::create_directories(root);
    }
    void TearDown() override
    {
        // These two paths are not part of the fixture object, so they would outlive it and leave a
        // later test pointed into a folder that is about to be removed.
        standin::setMainExecutablePathForTesting("");
        standin::setOwnModulePathForTesting("");
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(root, ec);
    }

    // A bundle folder with its module and, when given, an Info.plist.
    fs::path makeBundle(const std::string& name, const std::string& module, const std::string* plist)
    {
        const fs::path bundle = root / name;
        fs::create_directories(bundle / "Contents" / "MacOS");
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before a lookup can see it.
        std::ofstream(bundle / "Contents" / "MacOS" / module) << "module";
        if (plist)
            std::ofstream(bundle / "Contents" / "Info.plist") << *plist;
        return bundle;
    }

    std::string posix(const MoxFileRef& ref) { return utf8(ref.pathAsString(MoxFileRefPathStylePOSIX, true)); }

    fs::path root;
};

TEST_F(BundleLocationTest, ApplicationBundleIsTheHostInAnyCaseOfItsSuffix)
{
    // Neither bundle has an Info.plist, so the host must be recognised from its path alone.
    for (const char* name : {"Host.app", "Server.APP"}) {
        const fs::path bundle = makeBundle(name, "host", nullptr);
        standin::setMainExecutablePathForTesting((bundle / "Contents" / "MacOS" / "host").string());
        MoxFileRef ref;
        ASSERT_TRUE(fmAppLocation(&ref)) << name;
        EXPECT_EQ(posix(ref), bundle.string()) << name;
    }
}

TEST_F(BundleLocationTest, PlainHostIsItsExecutableOrNothing)
{
    fs::create_directories(root / "bin");
    std::ofstream(root / "bin" / "fmserverd") << "exe";
    standin::setMainExecutablePathForTesting((root / "bin" / "fmserverd").string());
    MoxFileRef ref;
    ASSERT_TRUE(fmAppLocation(&ref));
    EXPECT_EQ(posix(ref), (root / "bin" / "fmserverd").string());

    // The executable is gone: the selection fails and the reference is undefined.
    fs::remove(root / "bin" / "fmserverd");
    // ref still holds the path found above, so the check after this one shows that a failed call
    // clears it.
    EXPECT_FALSE(fmAppLocation(&ref));
    EXPECT_FALSE(ref.defined());
}

TEST_F(BundleLocationTest, PluginIsTheBundleDeclaringItsIdentifier)
{
    // The second identifier begins with the whole of the first, so a comparison of prefixes would
    // wrongly accept Other.fmplugin.
    struct Case {
        const char* name;
        const char* identifier;  // null: no Info.plist at all
        bool found;
    } cases[] = {
        {"Mine.fmplugin", "net.sorvane.Mox-Sorvane", true},
        {"Other.fmplugin", "net.sorvane.Mox-Sorvane-Other", false},
        {"Bare.fmplugin", nullptr, false},
    };
    for (const Case& c : cases) {
        // plist stays in scope while makeBundle reads it through the pointer. A null identifier
        // passes a null pointer instead, and then no Info.plist is written.
        const std::string plist = c.identifier ? plistWithIdentifier(c.identifier) : std::string();
        const fs::path bundle = makeBundle(c.name, "Mox_Sorvane", c.identifier ? &plist : nullptr);
        standin::setOwnModulePathForTesting((bundle / "Contents" / "MacOS" / "Mox_Sorvane").string());
        // A new reference for each case, so an undefined result cannot be confused with what an
        // earlier case left.
        MoxFileRef ref;
        EXPECT_EQ(pluginLocation(&ref), c.found) << c.name;
        if (c.found)
            EXPECT_EQ(posix(ref), bundle.string());
        else
            EXPECT_FALSE(ref.defined()) << c.name;
    }
}

TEST_F(BundleLocationTest, ModuleOutsideABundleIsNoPlugin)
{
    // The module lies directly in root, with no Contents/MacOS folders above it.
    std::ofstream(root / "Mox_Sorvane") << "module";
    standin::setOwnModulePathForTesting((root / "Mox_Sorvane").string());
    MoxFileRef ref;
    EXPECT_FALSE(pluginLocation(&ref));
}

}  // namespace
