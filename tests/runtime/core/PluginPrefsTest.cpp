// The preferences file: where its folder is made, what save writes byte for
// byte and load reads back, the reload rule against a pinned clock, and the
// failures save now reports.
#include "PluginPrefs.h"

#include <gtest/gtest.h>

#include "RuntimeCoreSupport.h"
#include "runtime/PluginSeams.h"

using namespace rtcore;

namespace {

using PluginPrefsTest = InstallationFixture;

const char kBOM[] = "\xEF\xBB\xBF";

TEST_F(PluginPrefsTest, AFreshInstallationGetsItsFoldersAndTheFirstSaveWritesTheFile)
{
    PluginPrefs prefs;
    EXPECT_FALSE(prefs.load(true));
    EXPECT_TRUE(fs::is_directory(versionFolder()));
    EXPECT_EQ(debugMode(), DebugModeTypeOff);

    EXPECT_TRUE(prefs.setStringPref(uc("Color"), uc("blue")).empty());
    ucstring error;
    ASSERT_TRUE(prefs.save(&error)) << utf8(error);
    EXPECT_EQ(bytesOf(versionFolder() / "Mox Sorvane Prefs"), std::string(kBOM) + "Color=\"blue\"");

    MoxFileRef product;
    ASSERT_TRUE(prefs.getSystemPrefsPath(&product, false));
    EXPECT_EQ(pathOf(product), moxFolder() / "Mox Sorvane");
    ASSERT_TRUE(prefs.getSystemPrefsPath(&product, true));
    EXPECT_EQ(pathOf(product), versionFolder());
}

TEST_F(PluginPrefsTest, SaveWritesTheLayoutAndLoadReadsItBack)
{
    const std::string eol = prefsLineEnd();
    const struct {
        const char* label;
        void (*fill)(PluginPrefs&);
        bool debugOn;
        std::string bytes;
    } cases[] = {
        {"text with quotes",
         [](PluginPrefs& p) { EXPECT_TRUE(p.setStringPref(uc("Name"), uc("Ann \"A\" B")).empty()); }, false,
         "Name=\"Ann \\\"A\\\" B\""},
        {"list and number",
         [](PluginPrefs& p) {
             EXPECT_TRUE(p.setListPref(uc("Lines"), uc("one\rtwo")).empty());
             p.mutableSystemPrefs().addIntegerVariable(uc("Count"), int64_t(12));
         },
         false, "Lines=\"one<CR>two\"" + eol + "Count=12"},
        {"debugging on adds its key", [](PluginPrefs& p) { EXPECT_TRUE(p.setStringPref(uc("A"), uc("1")).empty()); },
         true, "A=\"1\"" + eol + "DebugMode=\"On\""},
        {"line breaks and <CR> as text",
         [](PluginPrefs& p) {
             EXPECT_TRUE(p.setStringPref(uc("Note"), uc("a\nb")).empty());
             EXPECT_TRUE(p.setStringPref(uc("Tag"), uc("x<CR>y")).empty());
             EXPECT_TRUE(p.setStringPref(uc("After"), uc("z")).empty());
         },
         false, R"(Note="""a\nb""")" + eol + R"(Tag="""x\<CR>y""")" + eol + "After=\"z\""},
        {"non-ASCII text",
         [](PluginPrefs& p) { EXPECT_TRUE(p.setStringPref(uc("City"), uc("Z\xC3\xBCrich \xE2\x82\xAC")).empty()); },
         false, "City=\"Z\xC3\xBCrich \xE2\x82\xAC\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(moxFolder());
        storeDebugMode(c.debugOn ? DebugModeTypeOn : DebugModeTypeOff);
        PluginPrefs written;
        c.fill(written);
        ucstring error;
        ASSERT_TRUE(written.save(&error)) << utf8(error);
        storeDebugMode(DebugModeTypeOff);
        EXPECT_EQ(bytesOf(versionFolder() / "Mox Sorvane Prefs"), kBOM + c.bytes);

        PluginPrefs read;
        ASSERT_TRUE(read.load(true));
        ucstringlist writtenLines, readLines;
        written.systemPrefs().copyVariablesToList(&writtenLines, true, false);
        read.systemPrefs().copyVariablesToList(&readLines, true, false);
        EXPECT_EQ(readLines, writtenLines);
        // The file's DebugMode is applied by every load.
        EXPECT_EQ(debugMode(), c.debugOn ? DebugModeTypeOn : DebugModeTypeOff);
        storeDebugMode(DebugModeTypeOff);
    }
}

TEST_F(PluginPrefsTest, AnEmptySetRemovesTheFileAndNoTemporaryFileIsLeft)
{
    PluginPrefs prefs;
    EXPECT_TRUE(prefs.setStringPref(uc("A"), uc("1")).empty());
    ASSERT_TRUE(prefs.save());
    prefs.mutableSystemPrefs().clear();
    ASSERT_TRUE(prefs.save());
    EXPECT_FALSE(fs::exists(versionFolder() / "Mox Sorvane Prefs"));
    EXPECT_TRUE(fs::is_empty(versionFolder()));
}

// A save puts a new file in place instead of rewriting the old one: a second
// name for the old file (a reader holding it open, in effect) still sees the
// old bytes whole, and only the one file is left in the folder.
TEST_F(PluginPrefsTest, SaveReplacesTheFileInsteadOfRewritingIt)
{
    const fs::path file = versionFolder() / "Mox Sorvane Prefs";
    const fs::path oldView = root / "old view";
    const std::string oldBytes = std::string(kBOM) + "A=\"old\"";
    writeBytes(file, oldBytes);
    fs::create_hard_link(file, oldView);

    PluginPrefs prefs;
    EXPECT_TRUE(prefs.setStringPref(uc("A"), uc("new")).empty());
    ASSERT_TRUE(prefs.save());
    EXPECT_EQ(bytesOf(oldView), oldBytes);
    EXPECT_EQ(bytesOf(file), std::string(kBOM) + "A=\"new\"");
    EXPECT_EQ(std::distance(fs::directory_iterator(versionFolder()), fs::directory_iterator()), 1);
}

TEST_F(PluginPrefsTest, SaveReportsFailureAndKeepsTheOldFile)
{
    {
        PluginPrefs prefs;
        appFound = false;
        ucstring error;
        EXPECT_FALSE(prefs.save(&error));
        EXPECT_EQ(utf8(error), "Could not Save Prefs: Neither the System nor Local Prefs Paths are valid.");
        appFound = true;
    }
    // A folder standing where the file belongs cannot be replaced.
    fs::create_directories(versionFolder() / "Mox Sorvane Prefs");
    PluginPrefs prefs;
    EXPECT_TRUE(prefs.setStringPref(uc("A"), uc("1")).empty());
    ucstring error;
    EXPECT_FALSE(prefs.save(&error));
    EXPECT_EQ(utf8(error).rfind("Could not Save Prefs: ", 0), 0u) << utf8(error);
    EXPECT_TRUE(fs::is_directory(versionFolder() / "Mox Sorvane Prefs"));
    // Only the folder is there: the temporary file went away again.
    EXPECT_EQ(std::distance(fs::directory_iterator(versionFolder()), fs::directory_iterator()), 1);
}

// An array preference of several children (once saved as "{a=1; b=x y}",
// which read back as one child) keeps its children through a save; and a
// save never writes what the next load would not give back: a hand-edited
// line that the text cannot hold fails the save, naming it, and the old file
// stays as it was.
TEST_F(PluginPrefsTest, ASaveWritesOnlyWhatTheNextLoadGivesBack)
{
    const fs::path file = versionFolder() / "Mox Sorvane Prefs";
    const std::string eol = prefsLineEnd();
    writeBytes(file, std::string(kBOM) + "k={a=1?b=\"x y\"}\rm={\xff==}\rAfter=\"z\"");
    PluginPrefs prefs;
    ASSERT_TRUE(prefs.load(true));
    ASSERT_EQ(prefs.systemPrefs().size(), 3u);
    ucstring error;
    ASSERT_TRUE(prefs.save(&error)) << utf8(error);
    EXPECT_EQ(bytesOf(file), std::string(kBOM) + "k={a=1?b=\"x y\"}" + eol + "m={\"\"?\"= \"}" + eol + "After=\"z\"");
    PluginPrefs again;
    ASSERT_TRUE(again.load(true));
    ASSERT_EQ(again.systemPrefs().size(), 3u);
    const MoxVariable k = again.pref(uc("k"), MoxVariable());
    ASSERT_EQ(k.type(), MoxVariableTypeArray);
    ASSERT_EQ(k.arrayValue().size(), 2u);
    MoxVariableArray::const_iterator child;
    ASSERT_TRUE(k.arrayValue().variableWithName(uc("b"), &child));
    EXPECT_EQ(utf8(child->variableAsString()), "x y");
    EXPECT_EQ(utf8(again.pref(uc("After"), MoxVariable()).variableAsString()), "z");

    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {R"(k={a="{"?a="x"?b="}"})",
         "Could not Save Prefs: The preference named k would not read back as written: Expected a Semicolon after "
         "the Value for the Variable named k."},
        {R"(k={"a\?b"=1})",
         "Could not Save Prefs: The preference named k would not read back as written: Ending Quote not Found for "
         "Unnamed Variable \"a."},
        {R"("a\?b"=1)",
         "Could not Save Prefs: The preference named \"a?b\" would not read back as written: Ending Quote not Found "
         "for Unnamed Variable \"a."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string bytes = std::string(kBOM) + "Before=1\r" + c.line + "\rAfter=\"z\"";
        writeBytes(file, bytes);
        PluginPrefs handEdited;
        ASSERT_TRUE(handEdited.load(true));
        ASSERT_EQ(handEdited.systemPrefs().size(), 3u);
        EXPECT_TRUE(handEdited.setStringPref(uc("New"), uc("x")).empty());
        EXPECT_FALSE(handEdited.save(&error));
        EXPECT_EQ(utf8(error), c.error);
        EXPECT_EQ(bytesOf(file), bytes);
        EXPECT_EQ(std::distance(fs::directory_iterator(versionFolder()), fs::directory_iterator()), 1);
    }
}

TEST_F(PluginPrefsTest, TheReloadRuleFollowsTheClockAndTheFilesDate)
{
    PluginPrefs prefs;
    EXPECT_TRUE(prefs.setStringPref(uc("A"), uc("1")).empty());
    ASSERT_TRUE(prefs.save());
    const fs::path file = versionFolder() / "Mox Sorvane Prefs";
    // The clock starts at the saved file's date.
    now = prefs.loadTime();
    storeDebugMode(DebugModeTypeOn);

    const struct {
        const char* label;
        std::uint32_t advance;
        const char* newContent;  // written with a date 120 s later; null: untouched
        bool due;
        const char* message;
    } steps[] = {
        {"within the minute", 30, nullptr, false, "PluginPrefs::needToLoad: no (< 60)"},
        {"changed, but still within the minute", 20, "A=\"2\"", false, "PluginPrefs::needToLoad: no (< 60)"},
        {"changed and past the minute", 15, nullptr, true, nullptr},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        advance(step.advance);
        if (step.newContent != nullptr) {
            writeBytes(file, std::string(kBOM) + step.newContent);
            fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(120));
        }
        {
            std::lock_guard<std::mutex> guard(logMutex());
            logLines().clear();
        }
        EXPECT_EQ(prefs.needToLoad(false, nullptr), step.due);
        if (step.message != nullptr)
            EXPECT_TRUE(logged(step.message));
    }
    ASSERT_TRUE(prefs.load(false));
    EXPECT_EQ(utf8(prefs.pref(uc("a"), MoxVariable()).variableAsString()), "2");
    storeDebugMode(DebugModeTypeOff);  // the file has no DebugMode: the load switched it off
    // Loaded: no check for the next minute, then "unchanged".
    now = prefs.loadTime();
    advance(61);
    storeDebugMode(DebugModeTypeOn);
    EXPECT_FALSE(prefs.needToLoad(false, nullptr));
    EXPECT_TRUE(logged("PluginPrefs::needToLoad: no (unchanged)"));
    storeDebugMode(DebugModeTypeOff);

    // The file goes: the next check empties the set; load then finds nothing.
    fs::remove(file);
    advance(61);
    EXPECT_FALSE(prefs.load(false));
    EXPECT_FALSE(prefs.prefExists(uc("A")));
    advance(61);
    EXPECT_FALSE(prefs.needToLoad(false, nullptr));
}

// The lookups by name go through an index of the system set: after every
// kind of change they answer what a walk of the set answers (the first
// variable of the trimmed, case-blind name).
TEST_F(PluginPrefsTest, LookupsByNameFollowEveryChangeOfTheSet)
{
    PluginPrefs prefs;
    const char* const probes[] = {"Color", " COLOR ", "Colour", "Lines", "Dup", "dup", "DebugMode", "A", "Missing"};
    auto agree = [&](const char* step) {
        for (const char* probe : probes) {
            SCOPED_TRACE(std::string(step) + " / " + probe);
            MoxVariableArray::const_iterator walked;
            const bool there = prefs.systemPrefs().variableWithName(uc(probe), &walked);
            EXPECT_EQ(prefs.prefExists(uc(probe)), there);
            MoxVariable none;
            none.setStringValue(uc("none"));
            EXPECT_EQ(utf8(prefs.pref(uc(probe), none).variableAsString()),
                      there ? utf8(walked->variableAsString()) : std::string("none"));
            EXPECT_EQ(prefs.booleanPref(uc(probe), true), there ? walked->variableAsBoolean() : true);
        }
    };
    agree("empty");
    EXPECT_TRUE(prefs.setStringPref(uc("Color"), uc("blue")).empty());
    agree("added");
    EXPECT_TRUE(prefs.setStringPref(uc(" color "), uc("red")).empty());
    EXPECT_EQ(prefs.systemPrefs().size(), 1u);
    agree("set in place");
    EXPECT_TRUE(prefs.setListPref(uc("Lines"), uc("one\rtwo")).empty());
    agree("list added");
    (void)prefs.mutableSystemPrefs().addStringVariable(uc("Dup"), uc("first"), true);
    (void)prefs.mutableSystemPrefs().addStringVariable(uc("DUP"), uc("second"), true);
    agree("two of one name");
    prefs.mutableSystemPrefs().removeVariable(uc("dup"));
    agree("the first of them removed");
    MoxVariableArray::iterator color;
    ASSERT_TRUE(prefs.mutableSystemPrefs().mutableVariableWithName(uc("Color"), &color));
    color->setName(uc("Colour"));
    agree("renamed through the set");
    MoxVariableArray other;
    (void)other.addStringVariable(uc("A"), uc("yes"), true);
    prefs.mutableSystemPrefs() = other;
    agree("the set replaced");
    storeDebugMode(DebugModeTypeOn);
    ASSERT_TRUE(prefs.save());
    agree("saved with debugging on");
    storeDebugMode(DebugModeTypeOff);
    ASSERT_TRUE(prefs.save());
    agree("saved with debugging off");
    prefs.mutableSystemPrefs().clear();
    agree("cleared");
    advance(61);
    ASSERT_TRUE(prefs.load(true));
    EXPECT_TRUE(prefs.prefExists(uc("A")));
    agree("loaded");
    // Whatever the next load makes of the file's going (the reload rule's own
    // test covers that), the lookups follow the set it leaves.
    fs::remove(versionFolder() / "Mox Sorvane Prefs");
    advance(61);
    (void)prefs.load(false);
    agree("the file gone");
}

TEST_F(PluginPrefsTest, AFileDatedBefore2000IsLoadedOnce)
{
    fs::create_directories(versionFolder());
    const fs::path file = versionFolder() / "Mox Sorvane Prefs";
    writeBytes(file, std::string(kBOM) + "A=\"old\"");
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(24 * 365 * 30));
    PluginPrefs prefs;
    ASSERT_TRUE(prefs.load(false));
    EXPECT_TRUE(prefs.prefExists(uc("A")));
    // loadTime is now the floor date, which the old file never passes.
    EXPECT_FALSE(prefs.needToLoad(false, nullptr));
    prefs.mutableSystemPrefs().clear();
    EXPECT_TRUE(prefs.load(false));
    EXPECT_FALSE(prefs.prefExists(uc("A")));
}

TEST_F(PluginPrefsTest, TheUnderscoreFolderAndFileAreReadAndTheSpacedFileWritten)
{
    const fs::path folder = moxFolder() / "Mox_Sorvane" / "2.1";
    writeBytes(folder / "Mox_Sorvane Prefs", std::string(kBOM) + "A=\"1\"" + prefsLineEnd() + "DebugMode=\"On\"");
    PluginPrefs prefs;
    ASSERT_TRUE(prefs.load(true));
    EXPECT_EQ(debugMode(), DebugModeTypeOn);
    EXPECT_FALSE(fs::exists(moxFolder() / "Mox Sorvane"));
    storeDebugMode(DebugModeTypeOff);
    ASSERT_TRUE(prefs.save());
    EXPECT_EQ(bytesOf(folder / "Mox Sorvane Prefs"), std::string(kBOM) + "A=\"1\"");
}

TEST_F(PluginPrefsTest, AParseErrorKeepsThePreferencesBeforeIt)
{
    const std::string eol = prefsLineEnd();
    writeBytes(versionFolder() / "Mox Sorvane Prefs",
               std::string(kBOM) + "A=\"1\"" + eol + "A=\"2\"" + eol + "B=\"3\"");
    PluginPrefs prefs;
    storeDebugMode(DebugModeTypeOn);
    ASSERT_TRUE(prefs.load(true));
    EXPECT_TRUE(prefs.prefExists(uc("A")));
    EXPECT_FALSE(prefs.prefExists(uc("B")));
    bool reported = false;
    {
        std::lock_guard<std::mutex> guard(logMutex());
        for (const std::string& line : logLines())
            reported = reported || line.rfind("PluginPrefs::load: Error Parsing Prefs: ", 0) == 0;
    }
    EXPECT_TRUE(reported);
}

// What a load could not read is not lost by the save after it: the file is
// moved aside first, once, and the debug log says where to.
TEST_F(PluginPrefsTest, AFileThatStopsTheLoadIsKeptBeforeASaveReplacesIt)
{
    const std::string eol = prefsLineEnd();
    const std::string unreadable =
        std::string(kBOM) + "A=\"1\"" + eol + "B;=\"2\"" + eol + "Mail Password=\"kept\"" + eol;
    writeBytes(versionFolder() / "Mox Sorvane Prefs", unreadable);
    storeDebugMode(DebugModeTypeOn);
    PluginPrefs prefs;
    ASSERT_TRUE(prefs.load(true));
    storeDebugMode(DebugModeTypeOn);  // the file has no DebugMode; keep logging
    EXPECT_TRUE(prefs.prefExists(uc("A")));
    EXPECT_FALSE(prefs.prefExists(uc("Mail Password")));

    EXPECT_TRUE(prefs.setStringPref(uc("C"), uc("3")).empty());
    ucstring error;
    ASSERT_TRUE(prefs.save(&error)) << utf8(error);
    ASSERT_TRUE(prefs.save(&error)) << utf8(error);
    storeDebugMode(DebugModeTypeOff);

    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(versionFolder()))
        if (entry.path().filename().string().rfind("Mox Sorvane Prefs (unreadable ", 0) == 0)
            kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(bytesOf(kept[0]), unreadable);
    EXPECT_EQ(bytesOf(versionFolder() / "Mox Sorvane Prefs"),
              std::string(kBOM) + "A=\"1\"" + eol + "C=\"3\"" + eol + "DebugMode=\"On\"");
    bool told = false;
    {
        std::lock_guard<std::mutex> guard(logMutex());
        for (const std::string& line : logLines())
            told = told ||
                   (line.rfind("PluginPrefs::save: the Prefs file that could not be read whole was kept as ", 0) == 0 &&
                    line.find(kept[0].filename().string()) != std::string::npos);
    }
    EXPECT_TRUE(told);
}

// Temporary files of saves that never finished go at the next load or save
// once they are older than ten minutes; younger ones may be another
// process's save under way, and other names are not the saves' at all.
TEST_F(PluginPrefsTest, UnfinishedSavesOlderThanTenMinutesAreRemoved)
{
    const fs::path file = versionFolder() / "Mox Sorvane Prefs";
    const struct {
        const char* name;
        int minutesOld;
        bool removed;
    } leftovers[] = {
        {"Mox Sorvane Prefs.123456.tmp", 11, true}, {"Mox Sorvane Prefs.7.tmp", 60 * 24, true},
        {"Mox Sorvane Prefs.99.tmp", 9, false},     {"Mox Sorvane Prefs.notes.tmp", 60, false},
        {"Mox Sorvane Prefs..tmp", 60, false},      {"Other Prefs.123.tmp", 60, false},
    };
    for (const bool bySave : {false, true}) {
        SCOPED_TRACE(bySave ? "save" : "load");
        writeBytes(file, std::string(kBOM) + "A=\"1\"");
        const auto fileNow = fs::last_write_time(file);
        for (const auto& leftover : leftovers) {
            writeBytes(versionFolder() / leftover.name, "partial");
            fs::last_write_time(versionFolder() / leftover.name, fileNow - std::chrono::minutes(leftover.minutesOld));
        }
        PluginPrefs prefs;
        if (bySave) {
            ASSERT_TRUE(prefs.save());
        } else {
            ASSERT_TRUE(prefs.load(true));
        }
        for (const auto& leftover : leftovers)
            EXPECT_EQ(fs::exists(versionFolder() / leftover.name), !leftover.removed) << leftover.name;
    }
}

TEST_F(PluginPrefsTest, Accessors)
{
    PluginPrefs prefs;
    EXPECT_TRUE(prefs.setStringPref(uc(" Flag "), uc("'yes'")).empty());
    EXPECT_EQ(utf8(prefs.pref(uc("flag"), MoxVariable()).stringValue()), "yes");  // quotes dropped on add
    EXPECT_TRUE(prefs.setStringPref(uc("FLAG"), uc("'no'")).empty());
    EXPECT_EQ(utf8(prefs.pref(uc("flag"), MoxVariable()).stringValue()), "'no'");  // kept exactly on replace
    EXPECT_EQ(prefs.systemPrefs().size(), 1u);

    const struct {
        const char* value;
        bool expected;
    } booleans[] = {{"On", true}, {" yes ", true}, {"T", true}, {"2", true}, {"0", false}, {"off", false}};
    for (const auto& b : booleans) {
        EXPECT_TRUE(prefs.setStringPref(uc("AddHelp"), uc(b.value)).empty());
        EXPECT_EQ(prefs.booleanPref(uc("addhelp"), !b.expected), b.expected) << b.value;
    }
    // A name the file would not give back is refused and changes nothing.
    EXPECT_EQ(utf8(prefs.setStringPref(uc("Inj\rAddHelp"), uc("no"))),
              "Invalid Variable Name: Inj\rAddHelp; Variable Names cannot contain the following: <CR>,<LF>,=,?");
    EXPECT_EQ(utf8(prefs.setListPref(uc("a;b"), uc("x\ry"))),
              "Invalid Variable Name: a;b; Variable Names cannot contain the following: \",',$,{,},;");
    EXPECT_EQ(prefs.systemPrefs().size(), 2u);
    EXPECT_TRUE(prefs.booleanPref(uc("Missing"), true));
    MoxVariable fallback;
    fallback.setIntegerValue(9);
    EXPECT_EQ(prefs.pref(uc("Missing"), fallback).integerValue(), 9);
}

}  // namespace

// Two server processes may start at once: the folders another one makes
// between our look and our own making are as good as ours.
TEST_F(PluginPrefsTest, FoldersAnotherProcessMakesMeanwhileAreUsed)
{
    for (int at = 1; at <= 16; ++at) {
        SCOPED_TRACE("the folders appear at file call " + std::to_string(at));
        std::error_code ec;
        fs::remove_all(moxFolder().parent_path().parent_path(), ec);
        int calls = 0;
        setPluginPrefsFileCallWatcher([&] {
            if (++calls == at)
                fs::create_directories(versionFolder());
        });
        PluginPrefs prefs;
        ASSERT_TRUE(prefs.setStringPref(uc("Color"), uc("blue")).empty());
        ucstring error;
        EXPECT_TRUE(prefs.save(&error)) << utf8(error);
        setPluginPrefsFileCallWatcher(nullptr);
        EXPECT_EQ(bytesOf(versionFolder() / "Mox Sorvane Prefs"), std::string(kBOM) + "Color=\"blue\"");
    }
}
