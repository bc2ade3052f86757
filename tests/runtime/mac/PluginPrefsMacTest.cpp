// The macOS form's preferences folder (three items above the host
// application, one more inside the web publishing engine), its private
// file, and the certificate bundle copied from the plug-in bundle.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "PluginCertBundle.h"
#include "PluginConfig.h"
#include "platform/MoxConfig.h"
#include "PluginPrefs.h"
#include "RuntimeCoreSupport.h"
#include "standin/apple/CFBundle.h"
#include "standin/apple/MacErrors.h"

#include <cerrno>

using namespace rtcore;

namespace {

// A row holds the host's path items and the items expected to remain. In the first, six items less
// three leave A, B, C. In the second, "Web Publishing" is then the last one left and is dropped
// too, giving A, B. The lower-case spelling in the third stays, so that comparison minds case.
// Paths of three or two items end up empty.
TEST(PluginPrefsMacForm, TheFolderIsThreeItemsAboveTheHostApplication)
{
    expectDroppedLevels({
        {{"A", "B", "C", "d", "e", "f"}, {"A", "B", "C"}},
        {{"A", "B", "Web Publishing", "c", "d", "e"}, {"A", "B"}},
        {{"A", "B", "web publishing", "c", "d", "e"}, {"A", "B", "web publishing"}},
        {{"Web Publishing", "x", "y"}, {}},
        {{"a", "b"}, {}},
    });
    EXPECT_EQ(pluginPrefsLineEnding(), StringLineEndingTypeCR);
}

using PluginPrefsMacTest = InstallationFixture;

TEST_F(PluginPrefsMacTest, TheFileIsOnlyForItsOwner)
{
    fs::create_directories(versionFolder());
    const fs::path file = versionFolder() / "Mox Sorvane Prefs";
    // The file exists beforehand with wider rights, set by chmod so that the umask has no say. The
    // final check therefore shows that a save narrows an existing file to 0600, not just a new
    // one.
    writeBytes(file, "old");
    ::chmod(file.c_str(), 0644);
    PluginPrefs prefs;
    EXPECT_TRUE(prefs.setStringPref(uc("A"), uc("1")).empty());
    ASSERT_TRUE(prefs.save());
    struct stat info;
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A failed rename reports the Mac error number a Mac gives, not the errno.
TEST_F(PluginPrefsMacTest, AFailedSaveNamesTheMacError)
{
    // A folder stands where the preferences file belongs, so the rename onto it fails with EISDIR.
    fs::create_directories(versionFolder() / "Mox Sorvane Prefs");
    PluginPrefs prefs;
    EXPECT_TRUE(prefs.setStringPref(uc("A"), uc("1")).empty());
    ucstring error;
    EXPECT_FALSE(prefs.save(&error));
    const std::string expected = "; MacError: " + utf8(MoxFileRef::ucstringFromMacError(macErrorFromErrno(EISDIR)));
    const std::string text = utf8(error);
    // Without this check a shorter text would make the subtraction below wrap around, and substr
    // would throw. Only the end is compared, which leaves the wording before it free.
    ASSERT_GE(text.size(), expected.size()) << text;
    EXPECT_EQ(text.substr(text.size() - expected.size()), expected) << text;
}

// Adds a plug-in bundle and an export target to the installation folder. The bundle has no
// certificate resource at first, so a test decides whether one exists.
class CertBundleMacTest : public InstallationFixture {
protected:
    void SetUp() override
    {
        // The base comes first because root is used right after it.
        InstallationFixture::SetUp();
        bundle = root / "Mox_Sorvane.fmplugin";
        writeBytes(bundle / "Contents" / "Info.plist",
                   "<plist><dict><key>CFBundleIdentifier</key><string>net.sorvane.Mox-Sorvane</string></dict></plist>");
        writeBytes(bundle / "Contents" / "MacOS" / "Mox_Sorvane", "module");
        standin::setOwnModulePathForTesting((bundle / "Contents" / "MacOS" / "Mox_Sorvane").string());
        target = root / "target";
        fs::create_directories(target);
    }
    void TearDown() override
    {
        // Cleared before the base class cleans up, so the module path does not outlast the bundle
        // it names.
        standin::setOwnModulePathForTesting("");
        InstallationFixture::TearDown();
    }
    fs::path bundle;
    fs::path target;
};

TEST_F(CertBundleMacTest, TheResourceIsCopiedWithTheTwoCommentLines)
{
    // The expected body starts with CR LF because the head has no line break at its end.
    // "one\rtwo\r\nthree" thus becomes three lines, each led by CR LF. An empty resource adds
    // nothing, and the file ends with the second comment line.
    const struct {
        const char* label;
        std::string resource;
        std::string body;
    } cases[] = {
        {"a final line break is dropped", "-----BEGIN-----\nAAA\n-----END-----\n",
         "\r\n-----BEGIN-----\r\nAAA\r\n-----END-----"},
        {"CR and CR LF line ends", "one\rtwo\r\nthree", "\r\none\r\ntwo\r\nthree"},
        {"an empty resource", "", ""},
    };
    const std::string head =
        "## Installed by Mox Sorvane.\r\n## Any changes made to this file, will be overwritten on startup.";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        writeBytes(bundle / "Contents" / "Resources" / "curl-ca-bundle.crt", c.resource);
        // Different content is already in place, so the comparison below proves that it was
        // replaced.
        writeBytes(target / "curl-ca-bundle.crt", "hand-edited copy");
        std::string written;
        ASSERT_EQ(utf8(exportCURLCAFile(refOf(target), &written)), "");
        EXPECT_EQ(bytesOf(target / "curl-ca-bundle.crt"), head + c.body);
        EXPECT_EQ(fs::path(written), target / "curl-ca-bundle.crt");
        // The output path is optional, and exporting over the copy just made succeeds as well.
        EXPECT_EQ(utf8(exportCURLCAFile(refOf(target), nullptr)), "");
    }
}

TEST_F(CertBundleMacTest, FailureTexts)
{
    EXPECT_EQ(utf8(exportCURLCAFile(refOf(root / "missing"), nullptr)),
              "Path does not exist: " + (root / "missing").string());

    // No resource has been written in this test. The export fails, yet the old copy must be gone
    // afterwards.
    writeBytes(target / "curl-ca-bundle.crt", "old copy");
    EXPECT_EQ(utf8(exportCURLCAFile(refOf(target), nullptr)), "Could not make URL for Resource");
    EXPECT_FALSE(fs::exists(target / "curl-ca-bundle.crt"));

    // Without a module path the export stops earlier, at finding the bundle, and so reports a
    // different text.
    standin::setOwnModulePathForTesting("");
    EXPECT_EQ(utf8(exportCURLCAFile(refOf(target), nullptr)), "Could not get Bundle Ref");
}

TEST_F(CertBundleMacTest, SetUpExportsTheBundleAndKeepsItsPath)
{
    // The resource has to be in the bundle before pluginConfigInit, which does the export checked
    // below.
    writeBytes(bundle / "Contents" / "Resources" / "curl-ca-bundle.crt", "CERT\n");
    setMoxMultiThreaded(true);
    moxConfigInit();
    pluginConfigInit(56, 3, uc("Server 19.6.3"));
    const fs::path exported = moxFolder() / "Mox Sorvane" / "curl-ca-bundle.crt";
    EXPECT_TRUE(fs::exists(exported));

    MoxVariableArray::const_iterator position;
    ASSERT_EQ(utf8(getPluginConfigVar(uc("CURLCAPath"), &position)), "");
    EXPECT_EQ(fs::path(utf8(position->stringValue())), exported);
    // Second in the store, right after the session table.
    ASSERT_EQ(utf8(getPluginConfigVar(uc("PluginVarsCache"), &position)), "");
    // The iterator points into the store itself, so stepping it reads the neighbours in order:
    // PluginVarsCache, CURLCAPath, PluginPrefs.
    ++position;
    EXPECT_EQ(utf8(position->name()), "CURLCAPath");
    ++position;
    EXPECT_EQ(utf8(position->name()), "PluginPrefs");

    // Shut down in the reverse order of the start, with multi-threading switched off last.
    pluginConfigShutdown();
    moxConfigShutdown();
    setMoxMultiThreaded(false);
}

}  // namespace
