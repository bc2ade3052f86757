// The Windows form's preferences folder (two items above the host's
// executable, two more inside the publishing engine) and its certificate
// export, which has no embedded bundle to copy.
#include <gtest/gtest.h>

#include "PluginCertBundle.h"
#include "PluginPrefs.h"
#include "RuntimeCoreSupport.h"

using namespace rtcore;

namespace {

TEST(PluginPrefsWinForm, TheFolderIsTwoItemsAboveTheHostExecutable)
{
    expectDroppedLevels({
        {{"C:", "Program Files", "FileMaker Server", "Database Server", "fmserver.exe"},
         {"C:", "Program Files", "FileMaker Server"}},
        {{"C:", "FMS", "Web Publishing", "publishing-engine", "wip", "fmscwpc.exe"}, {"C:", "FMS"}},
        {{"C:", "FMS", "x", "Publishing-Engine", "wip", "a.exe"}, {"C:", "FMS", "x", "Publishing-Engine"}},
        {{"a"}, {}},
    });
    EXPECT_EQ(pluginPrefsLineEnding(), StringLineEndingTypeCRLF);
}

using CertBundleWinTest = InstallationFixture;

TEST_F(CertBundleWinTest, AnOldCopyIsRemovedAndTheExportFails)
{
    const fs::path target = root / "target";
    writeBytes(target / "curl-ca-bundle.crt", "old copy");
    std::string written = "unchanged";
    const std::string error = utf8(exportCURLCAFile(refOf(target), &written));
    EXPECT_EQ(error.rfind("An exception was thrown trying to Get Resource Stream: ", 0), 0u) << error;
    EXPECT_FALSE(fs::exists(target / "curl-ca-bundle.crt"));
    EXPECT_EQ(written, "unchanged");
    EXPECT_EQ(utf8(exportCURLCAFile(refOf(root / "missing"), nullptr)).rfind("Path does not exist: ", 0), 0u);
}

}  // namespace
