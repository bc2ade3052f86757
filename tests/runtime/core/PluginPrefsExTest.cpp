// The extended preferences: the import of the newest older version folder
// when the current file is missing, the Version key every save writes, and
// password preferences kept only in protected form.
#include "PluginPrefsEx.h"

#include <gtest/gtest.h>

#include "PluginPasswords.h"
#include "PluginPasswordsForm.h"
#include "RuntimeCoreSupport.h"
#include "runtime/PluginSeams.h"

using namespace rtcore;

namespace {

using PluginPrefsExTest = InstallationFixture;

const char kBOM[] = "\xEF\xBB\xBF";

TEST_F(PluginPrefsExTest, TheNewestOlderVersionFolderIsImported)
{
    const struct {
        const char* label;
        std::vector<const char*> folders;       // each gets a spaced prefs file naming itself
        std::vector<const char*> otherFolders;  // folders without a prefs file
        std::vector<const char*> files;         // plain files in the product folder
        const char* imported;                   // empty: no import
    } cases[] = {
        {"below the current version", {"1.0", "2.0", "2.05", "3.0"}, {"2.1"}, {}, "2.05"},
        {"not numbers, not folders, not above 0", {"2.0 beta", "0", "0.0"}, {}, {"2.0"}, ""},
        {"the chosen folder has no file: no lower one is tried", {"1.0"}, {"2.0"}, {}, ""},
        {"the current version's own folder never counts", {"2.1"}, {}, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(moxFolder());
        const fs::path product = moxFolder() / "Mox Sorvane";
        for (const char* folder : c.folders)
            writeBytes(product / folder / "Mox Sorvane Prefs", std::string(kBOM) + "From=\"" + folder + "\"");
        for (const char* folder : c.otherFolders)
            fs::create_directories(product / folder);
        for (const char* file : c.files)
            writeBytes(product / file, "x");
        if (std::string(c.label).find("own folder") != std::string::npos)
            fs::remove(product / "2.1" / "Mox Sorvane Prefs");

        PluginPrefsEx prefs;
        const bool answer = prefs.load(true);
        EXPECT_EQ(utf8(prefs.importedVersion()), c.imported);
        EXPECT_EQ(answer, *c.imported != '\0');
        if (*c.imported != '\0') {
            EXPECT_EQ(utf8(prefs.pref(uc("From"), MoxVariable()).stringValue()), c.imported);
            const std::string eol = prefsLineEnd();
            EXPECT_EQ(bytesOf(versionFolder() / "Mox Sorvane Prefs"),
                      std::string(kBOM) + "From=\"" + c.imported + "\"" + eol + "Version=\"2.1.0\"");
        } else {
            EXPECT_FALSE(fs::exists(versionFolder() / "Mox Sorvane Prefs"));
        }
    }
}

TEST_F(PluginPrefsExTest, ACurrentFileWinsAndAnImportedFileIsNotReadAgain)
{
    const fs::path product = moxFolder() / "Mox Sorvane";
    writeBytes(product / "2.0" / "Mox_Sorvane Prefs",
               std::string(kBOM) + "Old=\"1\"" + prefsLineEnd() + "DebugMode=\"On\"");
    {
        PluginPrefsEx prefs;
        ASSERT_TRUE(prefs.load(true));
        EXPECT_EQ(utf8(prefs.importedVersion()), "2.0");
        // The import applies no debug setting, and the save wrote the current one.
        EXPECT_EQ(debugMode(), DebugModeTypeOff);
        EXPECT_EQ(bytesOf(versionFolder() / "Mox Sorvane Prefs"),
                  std::string(kBOM) + "Old=\"1\"" + prefsLineEnd() + "Version=\"2.1.0\"");
        // The saved file counts as loaded.
        advance(61);
        EXPECT_FALSE(prefs.needToLoad(false, nullptr));
    }
    PluginPrefsEx again;
    ASSERT_TRUE(again.load(true));
    EXPECT_EQ(utf8(again.importedVersion()), "");
    EXPECT_TRUE(again.prefExists(uc("Old")));
}

TEST_F(PluginPrefsExTest, PasswordsAreStoredProtectedAndReadInClear)
{
    PluginPrefsEx prefs;
    prefs.load(true);
    const ucstring secret = uc("s\xC3\xA9same 0\xE2\x82\xAC");
    ASSERT_EQ(utf8(prefs.setPasswordPref(uc("SMTPPassword"), secret)), "");
    ASSERT_EQ(utf8(prefs.setPasswordPref(uc("smtppassword"), secret)), "");  // replaced in place
    EXPECT_EQ(prefs.systemPrefs().size(), 1u);
    EXPECT_EQ(prefs.passwordPref(uc("SMTPPASSWORD"), uc("none")), secret);
    EXPECT_EQ(utf8(prefs.passwordPref(uc("Other"), uc("none"))), "none");

    ASSERT_TRUE(prefs.save());
    const std::string file = bytesOf(versionFolder() / "Mox Sorvane Prefs");
    EXPECT_EQ(file.find("s\xC3\xA9same"), std::string::npos);
    EXPECT_NE(file.find(passwordProtectionMarker()), std::string::npos);

    PluginPrefsEx read;
    ASSERT_TRUE(read.load(true));
    EXPECT_EQ(read.passwordPref(uc("SMTPPassword"), ucstring()), secret);
}

TEST_F(PluginPrefsExTest, AnOldScrambledPasswordReadsAndIsSavedProtected)
{
    const std::string scrambled = encryptPassword("letmein");
    writeBytes(versionFolder() / "Mox Sorvane Prefs", std::string(kBOM) + "DBPassword=\"" + scrambled + "\"");
    PluginPrefsEx prefs;
    ASSERT_TRUE(prefs.load(true));
    EXPECT_EQ(utf8(prefs.passwordPref(uc("DBPassword"), ucstring())), "letmein");
    ASSERT_TRUE(prefs.save());
    const std::string file = bytesOf(versionFolder() / "Mox Sorvane Prefs");
    EXPECT_EQ(file.find(scrambled), std::string::npos);
    EXPECT_NE(file.find(passwordProtectionMarker()), std::string::npos);
    PluginPrefsEx read;
    ASSERT_TRUE(read.load(true));
    EXPECT_EQ(utf8(read.passwordPref(uc("DBPassword"), ucstring())), "letmein");

    // A save before any load made the folders protects it just the same.
    fs::remove_all(moxFolder());
    PluginPrefsEx fresh;
    fresh.mutableSystemPrefs().addStringVariable(uc("DBPassword"), uc(scrambled.c_str()), true);
    ASSERT_TRUE(fresh.save());
    EXPECT_NE(bytesOf(versionFolder() / "Mox Sorvane Prefs").find(passwordProtectionMarker()), std::string::npos);
    EXPECT_EQ(utf8(fresh.passwordPref(uc("DBPassword"), ucstring())), "letmein");
}

}  // namespace

namespace {

// With debug logging on, setting, saving, loading, upgrading and reading
// passwords never puts a clear value (nor its keyless scrambled form) into a
// log line.
TEST_F(PluginPrefsExTest, NoLogLineHoldsAPassword)
{
    storeDebugMode(DebugModeTypeOn);
    storeExtraDebugInfo(true);
    const std::string clear = "Tr0ub4dor&3";
    const std::string old = "correcthorse";
    writeBytes(versionFolder() / "Mox Sorvane Prefs", std::string(kBOM) + "OldPassword=\"" + encryptPassword(old) +
                                                          "\"" + prefsLineEnd() + "DebugMode=\"On\"");
    {
        PluginPrefsEx prefs;
        ASSERT_TRUE(prefs.load(true));
        ASSERT_EQ(utf8(prefs.setPasswordPref(uc("NewPassword"), uc(clear.c_str()))), "");
        ASSERT_TRUE(prefs.save());
    }
    PluginPrefsEx read;
    ASSERT_TRUE(read.load(true));
    EXPECT_EQ(utf8(read.passwordPref(uc("NewPassword"), ucstring())), clear);
    EXPECT_EQ(utf8(read.passwordPref(uc("OldPassword"), ucstring())), old);

    std::lock_guard<std::mutex> guard(logMutex());
    EXPECT_FALSE(logLines().empty());  // the log was on throughout
    for (const std::string& line : logLines()) {
        EXPECT_EQ(line.find(clear), std::string::npos) << line;
        EXPECT_EQ(line.find(old), std::string::npos) << line;
        EXPECT_EQ(line.find(encryptPassword(old)), std::string::npos) << line;
    }
}

TEST_F(PluginPrefsExTest, APasswordThisFormCannotReadIsKeptAsItWas)
{
    const std::string otherMarker = std::string(passwordProtectionMarker()) == kPasswordMarkerKeychain
                                        ? kPasswordMarkerDPAPI
                                        : kPasswordMarkerKeychain;
    const std::string stored = otherMarker + "AAAAbbbbCCCC";
    writeBytes(versionFolder() / "Mox Sorvane Prefs", std::string(kBOM) + "MailPassword=\"" + stored + "\"");
    PluginPrefsEx prefs;
    ASSERT_TRUE(prefs.load(true));
    ucstring error;
    EXPECT_EQ(utf8(prefs.passwordPref(uc("MailPassword"), uc("default"), &error)), "");
    EXPECT_NE(utf8(error), "");
    ASSERT_TRUE(prefs.save());
    EXPECT_NE(bytesOf(versionFolder() / "Mox Sorvane Prefs").find(stored), std::string::npos);
}

}  // namespace

// The reload check runs on every calculation call under the configuration
// lock: inside the minute after a check it must not touch the disk, whatever
// that check found, and a file that changes is still read within a minute.
TEST_F(PluginPrefsExTest, ACallInsideTheReloadMinuteMakesNoFileCall)
{
    const fs::path file = versionFolder() / "Mox Sorvane Prefs";
    const struct {
        const char* label;
        int fileAgeSeconds;  // below 0: no file
    } states[] = {
        {"fresh file", 0},
        {"file older than the minute", 3600},
        {"no file", -1},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.label);
        std::error_code ec;
        fs::remove_all(moxFolder(), ec);
        if (state.fileAgeSeconds >= 0) {
            writeBytes(file, std::string(kBOM) + "A=\"1\"");
            fs::last_write_time(file, fs::last_write_time(file) - std::chrono::seconds(state.fileAgeSeconds));
        }
        PluginPrefsEx prefs;
        prefs.load(true);

        int fileCalls = 0;
        setPluginPrefsFileCallWatcher([&fileCalls] { ++fileCalls; });
        for (const std::uint32_t step : {0u, 30u, 29u}) {
            advance(step);
            prefs.load(false);
        }
        EXPECT_EQ(fileCalls, 0) << "right after the start-up load";

        // Past the minute the file is checked; the minute then starts again.
        advance(2);
        prefs.load(false);
        EXPECT_GT(fileCalls, 0) << "past the minute";
        fileCalls = 0;
        for (const std::uint32_t step : {0u, 30u, 29u}) {
            advance(step);
            prefs.load(false);
        }
        EXPECT_EQ(fileCalls, 0) << "after a check that found nothing to read";
        setPluginPrefsFileCallWatcher(nullptr);

        // A file written now is read at the first call past the minute.
        writeBytes(file, std::string(kBOM) + "A=\"2\"");
        fs::last_write_time(file, fs::last_write_time(file) + std::chrono::hours(1));
        advance(2);
        prefs.load(false);
        EXPECT_EQ(utf8(prefs.pref(uc("A"), MoxVariable()).variableAsString()), "2");
    }
}
