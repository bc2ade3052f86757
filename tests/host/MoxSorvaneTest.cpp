// The built Mox Sorvane plug-in loaded into the test host as a server loads
// it: the initialise answer, its strings, the catalogue it registers by host
// version and AddHelp, the refusal of a registration, removal at shutdown,
// Configure, Version and VersionAutoUpdate called from calculations, and
// calls on many threads while idle messages and a shutdown arrive.
#include "HostTestSupport.h"
#include "PluginFormText.h"
#include "../support/CatalogueTexts.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using hosttest::registeredLineBreak;
using moxhost::RecordEntry;

namespace {

// The version number shows up in several expected texts that must move together: here, in
// kConfigText, in the "02010000" answers and in the "2.1" folder of prefsFile().
const std::u16string kVersionText = u"Mox Sorvane v.2.1.0 (Mox Core v.5.4.4.1)";
// The answer wherever a call would open the dialog: the tests run the plug-in as on a server,
// which has no GUI.
const std::u16string kNoDialog = u"ERROR: Configure: Cannot show Configuration Dialog: no GUI.";
const std::u16string kConfigText =
    u"Mox Sorvane 2.1.0 (Mox Core Version 5.4.4.1) - A Plug-in for FileMaker Pro that lets you work with your data "
    u"through calculations.";

// Fixture that gives each test a freshly loaded but not yet initialised plug-in and no stored
// preferences. Tests call init(), or set the switches and send the message themselves, because the
// answer and the registered texts depend on the interface version in force at that moment.
class MoxSorvane : public hosttest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        std::error_code ec;
        // Preferences outlive the process in this folder, so an AddHelp or DebugMode left by an
        // earlier test would change what this one sees registered or answered. The error code
        // keeps a failed removal from throwing.
        fs::remove_all(prefsRoot(), ec);
        std::string error;
        ASSERT_TRUE(host().loadPlugin(MOX_PLUGIN, error)) << error;
    }

    static fs::path prefsRoot() { return fs::path(MOX_TEST_PREFS_DIR); }
    static fs::path prefsFile() { return prefsRoot() / "Mox Sorvane" / "2.1" / "Mox Sorvane Prefs"; }

    // The switches go in before the message because the plug-in's answer depends on them. The
    // answer is 56 for each accepted interface version, not the version passed in: init(50)
    // expects 56 as well. An ASSERT here leaves only this helper, so after a failure the calling
    // test still runs on.
    void init(int16_t api = 56, uint8_t kind = 3)
    {
        host().setSwitches(moxhost::HostSwitches{u"Server 19.6.3", api, kind});
        ASSERT_EQ(host().sendInit(), 56);
    }

    // Copies the entries of one kind in the order the host recorded them, so a test can compare
    // sequences by index. Call clearRecord() first to leave out what initialisation recorded.
    std::vector<RecordEntry> recordOf(RecordEntry::Kind kind)
    {
        std::vector<RecordEntry> out;
        for (auto& e : host().record())
            if (e.kind == kind)
                out.push_back(e);
        return out;
    }
};

std::u16string helpComment(const std::u16string& description, const std::u16string& help)
{
    const std::u16string br = registeredLineBreak();
    return br + u"/* " + description + (help.empty() ? u"" : br + help) + u" */";
}

// Every function, in registration order; their texts come from the
// documented catalogue.
const char* const kBuilt[] = {
    "AddField",
    "AddRecord",
    "AddTable",
    "EscapeQuotes",
    "ExecuteSQL",
    "ExecuteSQLEx",
    "FieldExists",
    "FindRecords",
    "GetAsSQLDate",
    "GetAsSQLTime",
    "GetAsSQLTimestamp",
    "GetBaseTableNames",
    "GetFieldIDs",
    "GetFieldNames",
    "GetFieldTypes",
    "GetFieldValueByFind",
    "GetFieldValueByID",
    "GetFMErrorText",
    "GetLayoutFieldNames",
    "GetLayoutIDs",
    "GetLayoutNames",
    "GetRecordData",
    "GetRecordDataColumnCount",
    "GetRecordDataRowCount",
    "GetTOIDs",
    "GetTONames",
    "LayoutExists",
    "RemoveField",
    "RemoveRecordByFind",
    "RemoveRecordByID",
    "RemoveTable",
    "SetFieldValueByFind",
    "SetFieldValueByID",
    "TOExists",
    "UpdateRecordByFind",
    "UpdateRecordByID",
    "Configure",
    "Version",
    "VersionAutoUpdate",
};
// 39 at present. Counts below are written in terms of it, so a function added to the list needs no
// other change to them.
constexpr size_t kBuiltCount = std::size(kBuilt);

// What the host should hold for one function. The members are filled by position in expectedOf(),
// so their order here and there must agree.
struct Expected {
    std::u16string name;
    int16_t id;
    int16_t minArgs;
    int16_t maxArgs;
    // Such a function gets different flags on a host below interface version 52; the other
    // functions get the same flags on each version tested.
    bool hostGated;
    // The first text is for interface version 52 and up, the second for older hosts; the two help
    // texts below split the same way.
    std::u16string prototype11, prototypeOlder;
    std::u16string description;
    std::u16string searchWords;
    std::u16string help11, helpOlder;  // joined by the form's line break

    // The default fits init(), whose default version 56 is in the newer group.
    const std::u16string& prototype(bool host11 = true) const { return host11 ? prototype11 : prototypeOlder; }
    const std::u16string& help(bool host11 = true) const { return host11 ? help11 : helpOlder; }
};

// Turns a row of the documented texts into the form the host reports. The name comes in without
// its "MoxSorvane_" prefix, which is added to the name and to both prototypes, as the rows hold
// neither.
Expected expectedOf(const char* name)
{
    const cataloguetexts::Row* row = cataloguetexts::rowNamed(name);
    EXPECT_NE(row, nullptr) << name;
    // The rows are narrow text, so the break is converted to UTF-8 for joining and the joined help
    // is then converted to UTF-16 as a whole.
    const std::string br = moxhost::hostUtf8(registeredLineBreak());
    auto u = [](const std::string& t) { return moxhost::hostUtf16(t); };
    return Expected{u(std::string("MoxSorvane_") + name),
                    row->functionId,
                    row->minArgs,
                    row->maxArgs,
                    row->hostGated,
                    u(std::string("MoxSorvane_") + row->prototype11),
                    u(std::string("MoxSorvane_") + row->prototypeOlder),
                    u(row->description),
                    u(row->searchWords),
                    u(cataloguetexts::joined(row->help11, br)),
                    u(cataloguetexts::joined(row->helpOlder, br))};
}

// The expected functions in the order of kBuilt. Tests index this and registeredFunctions() with
// the same i, so the list checks the registration order as well as the texts.
const std::vector<Expected>& catalogue()
{
    // Built on the first call, not at program start, and shared by the tests after that; callers
    // get a const reference and must not expect a copy.
    static const std::vector<Expected> kCatalogue = [] {
        std::vector<Expected> out;
        for (const char* name : kBuilt)
            out.push_back(expectedOf(name));
        return out;
    }();
    return kCatalogue;
}

}  // namespace

TEST_F(MoxSorvane, InitialiseAnswersByInterfaceVersionAndApplicationKind)
{
    // The first six rows walk the edges of the accepted versions with a good kind: 49 and 256 fail
    // with -1, 50 and 255 pass, and negative values fail rather than wrapping round to something
    // large. The last four hold version 56 and vary the kind: 0 and 2 give -2, 3 and 7 pass.
    struct Case {
        int16_t api;
        uint8_t kind;
        int64_t answer;
    } cases[] = {
        {49, 3, -1},     {50, 3, 56}, {255, 3, 56}, {256, 3, -1}, {-1, 3, -1},
        {-32768, 3, -1}, {56, 2, -2}, {56, 0, -2},  {56, 3, 56},  {56, 7, 56},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.api) + "/" + std::to_string(c.kind));
        host().setSwitches(moxhost::HostSwitches{u"Server 19.6.3", c.api, c.kind});
        std::string error;
        // SetUp has loaded the plug-in for the first case; later cases find it unloaded by the end
        // of the pass before and load it again.
        if (!host().pluginLoaded()) {
            ASSERT_TRUE(host().loadPlugin(MOX_PLUGIN, error)) << error;
        }
        EXPECT_EQ(host().sendInit(), c.answer);
        // A refused start must leave nothing registered, so the expected count is either the whole
        // catalogue or zero.
        EXPECT_EQ(host().registeredFunctions().size(), c.answer == 56 ? kBuiltCount : 0u);
        host().unloadPlugin();
        EXPECT_TRUE(host().registeredFunctions().empty());
    }
}

TEST_F(MoxSorvane, StringsByIDInterfaceVersionAndBufferSize)
{
    // Sizes count characters and leave no room for a terminator: 11 returns the whole of "Mox
    // Sorvane", 5 cuts it to "Mox S", 0 gives nothing. IDs without a string answer empty. String
    // 131 starts with the plug-in ID "Tvlx", and its tenth character changes from n to Y at
    // version 56, where the host also starts to receive descriptions.
    struct Case {
        int16_t api;
        uint8_t id;
        uint32_t size;
        std::u16string text;
    } cases[] = {
        {56, 128, 1024, u"Mox Sorvane"},
        {56, 128, 5, u"Mox S"},
        {56, 128, 11, u"Mox Sorvane"},
        {56, 128, 0, u""},
        {56, 129, 1024, kConfigText},
        {56, 129, 3, u"Mox"},
        {56, 130, 1024, u""},
        {56, 0, 1024, u""},
        {55, 131, 1024, u"Tvlx1nnYYnn"},
        {56, 131, 1024, u"Tvlx1nnYYYn"},
        {255, 131, 1024, u"Tvlx1nnYYYn"},
        {52, 131, 4, u"Tvlx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.api) + "/" + std::to_string(c.id) + "/" + std::to_string(c.size));
        host().setSwitches(moxhost::HostSwitches{u"Server 19.6.3", c.api, 3});
        std::string error;
        if (!host().pluginLoaded()) {
            ASSERT_TRUE(host().loadPlugin(MOX_PLUGIN, error)) << error;
        }
        // The string is asked for after the start because string 131 depends on the interface
        // version the plug-in was started with.
        ASSERT_EQ(host().sendInit(), 56);
        EXPECT_EQ(host().sendGetString(c.id, c.size), c.text);
        host().unloadPlugin();
    }
}

TEST_F(MoxSorvane, RegistersTheCatalogueInOrderByInterfaceVersion)
{
    // Chosen around the two changes: 51 and 52 for prototypes, help and flags, 55 and 56 for the
    // separate description.
    for (int16_t api : {50, 51, 52, 55, 56, 57}) {
        SCOPED_TRACE(api);
        std::string error;
        if (!host().pluginLoaded()) {
            ASSERT_TRUE(host().loadPlugin(MOX_PLUGIN, error)) << error;
        }
        init(api);
        auto functions = host().registeredFunctions();
        ASSERT_EQ(functions.size(), kBuiltCount);
        // Must stay the same boundary as the one that picks between the two texts in Expected.
        const bool host11 = api >= 52;
        for (size_t i = 0; i < kBuiltCount; ++i) {
            const Expected& e = catalogue()[i];
            SCOPED_TRACE(moxhost::hostUtf8(e.name));
            EXPECT_EQ(functions[i].name, e.name);
            EXPECT_EQ(functions[i].pluginId, "Tvlx");
            EXPECT_EQ(functions[i].functionId, e.id);
            EXPECT_EQ(functions[i].minArgs, e.minArgs);
            EXPECT_EQ(functions[i].maxArgs, e.maxArgs);
            // A gated function at 51 is registered with 0x0001 and at 52 with 0xFF01; one that is
            // not gated has 0xFF01 at both.
            EXPECT_EQ(functions[i].flags, e.hostGated && !host11 ? 0x0001u : 0xFF01u);
            EXPECT_EQ(functions[i].prototype, e.prototype(host11) + helpComment(e.description, e.help(host11)));
            EXPECT_EQ(functions[i].withDescription, api >= 56);
            // The search words stand directly before the description, with no separator added
            // here, so any space between them has to come from the catalogue texts.
            EXPECT_EQ(functions[i].description, api >= 56 ? e.searchWords + e.description : std::u16string());
        }
        host().unloadPlugin();
    }
}

TEST_F(MoxSorvane, AddHelpOffRegistersBarePrototypesAndAChangeReregistersOnce)
{
    init();
    // Drops the entries made by init(), so the counts below are those of the re-registration
    // alone.
    host().clearRecord();
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"SET\"; \"AddHelp\"; \"no\")"), u"Preference set.");
    // The removal also covers the 21 IDs of the other family that the shutdown test lists, which
    // makes 21 + 39 = 60 removals against 39 registrations.
    EXPECT_EQ(recordOf(RecordEntry::Kind::Unregister).size(), 21u + kBuiltCount);
    EXPECT_EQ(recordOf(RecordEntry::Kind::Register).size(), kBuiltCount);
    auto functions = host().registeredFunctions();
    ASSERT_EQ(functions.size(), kBuiltCount);
    for (size_t i = 0; i < kBuiltCount; ++i) {
        EXPECT_EQ(functions[i].prototype, catalogue()[i].prototype());
        // AddHelp governs just the comment behind the prototype; the separate description is still
        // passed in full.
        EXPECT_EQ(functions[i].description, catalogue()[i].searchWords + catalogue()[i].description);
    }

    // The same value again, or another preference, leaves the registration alone.
    host().clearRecord();
    // "off" after "no" is a different text with the same meaning, so the comparison has to be made
    // on the meaning for no re-registration to follow.
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"SET\"; \"AddHelp\"; \"off\")"), u"Preference set.");
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"SET\"; \"Colour\"; \"red\")"), u"Preference set.");
    EXPECT_TRUE(recordOf(RecordEntry::Kind::Register).empty());

    // Kept in the file: a new start registers without help too.
    host().unloadPlugin();
    std::string error;
    ASSERT_TRUE(host().loadPlugin(MOX_PLUGIN, error)) << error;
    // Version 52 uses the newer prototypes but takes no separate description, which is why only
    // the prototypes are compared from here on.
    init(52);
    functions = host().registeredFunctions();
    ASSERT_EQ(functions.size(), kBuiltCount);
    for (size_t i = 0; i < kBuiltCount; ++i)
        EXPECT_EQ(functions[i].prototype, catalogue()[i].prototype());

    // Turning help on again must register anew on this older interface too, now with the comment
    // appended.
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"SET\"; \"AddHelp\"; \"yes\")"), u"Preference set.");
    functions = host().registeredFunctions();
    ASSERT_EQ(functions.size(), kBuiltCount);
    for (size_t i = 0; i < kBuiltCount; ++i)
        EXPECT_EQ(functions[i].prototype,
                  catalogue()[i].prototype() + helpComment(catalogue()[i].description, catalogue()[i].help()));
}

TEST_F(MoxSorvane, ARefusedRegistrationRemovesTheEarlierOnesAndAnswersMinus2)
{
    // Refuses each position in turn. For k = 2 the host accepts AddField and AddRecord and answers
    // 8 for AddTable: three attempts are recorded, and the two accepted ones must be gone again
    // when -2 comes back.
    for (size_t k = 0; k < kBuiltCount; ++k) {
        SCOPED_TRACE(k + 1);
        std::string error;
        if (!host().pluginLoaded()) {
            ASSERT_TRUE(host().loadPlugin(MOX_PLUGIN, error)) << error;
        }
        // Limits the record to this pass; the count of k + 1 below relies on it.
        host().clearRecord();
        host().refuseRegistration(catalogue()[k].id, 8);
        host().setSwitches(moxhost::HostSwitches{u"Server 19.6.3", 56, 3});
        EXPECT_EQ(host().sendInit(), -2);
        auto registered = recordOf(RecordEntry::Kind::Register);
        ASSERT_EQ(registered.size(), k + 1);  // nothing is asked after the refusal
        for (size_t i = 0; i <= k; ++i) {
            EXPECT_EQ(registered[i].text, catalogue()[i].name);
            EXPECT_EQ(registered[i].error, i == k ? 8 : 0);
        }
        // The host's own list is the proof that the earlier functions were taken back, not just
        // that the start failed.
        EXPECT_TRUE(host().registeredFunctions().empty());
        // Error 0 lifts the refusal. Without it the start after the loop would still be refused at
        // the last function.
        host().refuseRegistration(catalogue()[k].id, 0);
        host().unloadPlugin();
    }
    // And the plug-in starts cleanly once the host accepts again.
    std::string error;
    ASSERT_TRUE(host().loadPlugin(MOX_PLUGIN, error)) << error;
    init();
    EXPECT_EQ(eval(u"MoxSorvane_Version"), kVersionText);
}

TEST_F(MoxSorvane, ShutdownRemovesTheFileFamilyThenTheCatalogueInOrder)
{
    init();
    host().clearRecord();
    host().sendShutdown();
    auto removed = recordOf(RecordEntry::Kind::Unregister);
    std::vector<std::u16string> want;
    // The order is part of the check and is not sorted: 2065 comes before 2060, and 2115 and 2116
    // before 2110. Keep it as written.
    for (int n : {2010, 2020, 2030, 2035, 2040, 2050, 2055, 2065, 2060, 2070, 2075,
                  2080, 2085, 2090, 2095, 2100, 2115, 2116, 2110, 2120, 2130})
        want.push_back(u"Tvlx " + moxhost::hostUtf16(std::to_string(n)));
    // The host records a registered function by name, while the IDs above appear as the plug-in ID
    // and a number.
    for (const auto& e : catalogue())
        want.push_back(e.name);
    ASSERT_EQ(removed.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(removed[i].text, want[i]) << i;
    EXPECT_TRUE(host().registeredFunctions().empty());
}

TEST_F(MoxSorvane, ConfigureSetsAndGetsPreferencesAndSettings)
{
    init();
    // The steps build on each other and must keep their order. Options and names are trimmed and
    // matched without regard to case, but a value keeps its spaces, as " hello " shows. An unknown
    // name is an error unless a third argument gives a default, where "<blank>" means an empty
    // one; an unknown name with "Password" in it answers empty instead.
    struct Step {
        // The two "Quoted" SETs are the same call with different results: the first creates the
        // preference and reads back as abc, the second overwrites it and reads back with its
        // quotes. Removing one of the pairs loses one of the two cases.
        const char16_t* calc;
        // The debug and log switches answer with sentences instead of a stored value, accept their
        // names with or without spaces, and are turned off by a SET that has no value.
        std::u16string answer;
    } steps[] = {
        {u"MoxSorvane_Configure", kNoDialog},
        {u"MoxSorvane_Configure(\"ABOUT\")", kNoDialog},
        {u"MoxSorvane_Configure(\"\"; \"Greeting\"; \"hi\")", kNoDialog},
        {u"MoxSorvane_Configure(\" set \"; \" Greeting \"; \" hello \")", u"Preference set."},
        {u"MoxSorvane_Configure(\"GET\"; \"greeting\")", u" hello "},
        {u"MoxSorvane_Configure(\"get\"; \"Nope\")",
         u"ERROR: Configure: Could not get preference: Unknown preference name: Nope"},
        {u"MoxSorvane_Configure(\"GET\"; \" Nope \"; \"<blank>\")", u""},
        {u"MoxSorvane_Configure(\"GET\"; \"Nope\"; \" x \")", u" x "},
        {u"MoxSorvane_Configure(\"SET\"; \"Quoted\"; \"'abc'\")", u"Preference set."},
        {u"MoxSorvane_Configure(\"GET\"; \"Quoted\")", u"abc"},
        {u"MoxSorvane_Configure(\"SET\"; \"Quoted\"; \"'abc'\")", u"Preference set."},
        {u"MoxSorvane_Configure(\"GET\"; \"Quoted\")", u"'abc'"},
        {u"MoxSorvane_Configure(\"SET\"; \"Lines\"; \"a\" & ¶ & \"b\")", u"Preference set."},
        {u"MoxSorvane_Configure(\"GET\"; \"Lines\")", u"a\rb"},
        {u"MoxSorvane_Configure(\"SET\"; \"SMTP Password\"; \"s3cret\")", u"Preference set."},
        {u"MoxSorvane_Configure(\"GET\"; \"smtp password\")", u"s3cret"},
        {u"MoxSorvane_Configure(\"GET\"; \"Other Password\")", u""},
        {u"MoxSorvane_Configure(\"SET\"; \"Extra Debug Info\"; \"yes\")", u"Extra debugging turned on."},
        {u"MoxSorvane_Configure(\"GET\"; \"extradebuginfo\")", u"Extra debugging is on."},
        {u"MoxSorvane_Configure(\"SET\"; \"ExtraDebugInfo\"; \"0\")", u"Extra debugging turned off."},
        {u"MoxSorvane_Configure(\"GET\"; \"Extra Debug Info\")", u"Extra debugging is off."},
        {u"MoxSorvane_Configure(\"SET\"; \"Use System Log\"; \"on\")", u"Now also logging to the system log."},
        {u"MoxSorvane_Configure(\"GET\"; \"usesystemlog\")", u"Logging to the system log."},
        {u"MoxSorvane_Configure(\"SET\"; \"UseSystemLog\")", u"No longer logging to the system log."},
        {u"MoxSorvane_Configure(\"GET\"; \"Use System Log\")", u"Not logging to the system log."},
        {u"MoxSorvane_Configure(\"GET\"; \"debugmode\")", u"Debugging is off."},
        {u"MoxSorvane_Version(\"SET\"; \"Colour\"; \"blue\")", u"Preference set."},
        {u"MoxSorvane_Version(\" get \"; \"colour\")", u"blue"},
    };
    // Uses EXPECT so that one wrong answer does not hide the later ones, though a failed SET
    // usually makes the GET after it fail too.
    for (const auto& s : steps)
        EXPECT_EQ(eval(s.calc), s.answer) << moxhost::hostUtf8(s.calc);

    // Kept in the file, each preference on its own line.
    std::ifstream in(prefsFile(), std::ios::binary);
    std::stringstream file;
    file << in.rdbuf();
    // "Colour" was set through MoxSorvane_Version, so this also shows that SET by that way reaches
    // the same file.
    EXPECT_NE(file.str().find("Colour"), std::string::npos);
    EXPECT_EQ(file.str().find("s3cret"), std::string::npos) << "a password is never kept in clear";
}

// Names the file would not give back are refused and change nothing; values
// come back after a new start as they were set, "<CR>" and all.
TEST_F(MoxSorvane, ConfigureRefusesNamesTheFileCannotHoldAndKeepsValuesWhole)
{
    init();
    // Set before the refused names, with "After" set behind them, so that a damaged file would
    // show in the entries on either side.
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"SET\"; \"Before\"; \"first\")"), u"Preference set.");
    // There are two messages for two groups of characters. A line break, "=" or "?" brings this
    // one; ";" and braces bring the one that lists quotes, "$", braces and the semicolon.
    const std::u16string cutting = u"; Variable Names cannot contain the following: <CR>,<LF>,=,?";
    // In the first case the name holds a real line break. The file separates its preferences with
    // carriage returns, so written as it stands this name would leave a line of its own for
    // AddHelp with the value no.
    struct Case {
        const char16_t* calc;
        std::u16string answer;
    } refused[] = {
        {u"MoxSorvane_Configure(\"SET\"; \"Inj\" & ¶ & \"AddHelp\"; \"no\")",
         u"ERROR: Configure: Invalid Variable Name: Inj\rAddHelp" + cutting},
        {u"MoxSorvane_Configure(\"SET\"; \"a=b\"; \"x\")", u"ERROR: Configure: Invalid Variable Name: a=b" + cutting},
        {u"MoxSorvane_Configure(\"SET\"; \"Why?\"; \"x\")", u"ERROR: Configure: Invalid Variable Name: Why?" + cutting},
        {u"MoxSorvane_Configure(\"SET\"; \"a;b\"; \"x\")",
         u"ERROR: Configure: Invalid Variable Name: a;b; Variable Names cannot contain the following: \",',$,{,},;"},
        {u"MoxSorvane_Configure(\"SET\"; \"Bad{Password}\"; \"x\")",
         u"ERROR: Configure: Invalid Variable Name: Bad{Password}; Variable Names cannot contain the following: "
         u"\",',$,{,},;"},
    };
    // Taken after "Before" was saved and compared byte for byte once the refusals are done. The
    // inner block closes the file before the plug-in is called again.
    std::string fileBefore;
    {
        std::ifstream in(prefsFile(), std::ios::binary);
        std::stringstream file;
        file << in.rdbuf();
        fileBefore = file.str();
    }
    host().clearRecord();
    for (const auto& c : refused)
        EXPECT_EQ(eval(c.calc), c.answer) << moxhost::hostUtf8(c.calc);
    EXPECT_TRUE(recordOf(RecordEntry::Kind::Register).empty());
    {
        std::ifstream in(prefsFile(), std::ios::binary);
        std::stringstream file;
        file << in.rdbuf();
        EXPECT_EQ(file.str(), fileBefore);
    }

    // Here "<CR>" is four ordinary characters, while "Lines" below holds both those characters and
    // a real line break. The file must keep the two apart, or the values would not come back as
    // set.
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"SET\"; \"Tag\"; \"x<CR>y\")"), u"Preference set.");
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"SET\"; \"Lines\"; \"a<CR>b\" & ¶ & \"c\")"), u"Preference set.");
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"SET\"; \"After\"; \"last\")"), u"Preference set.");

    host().unloadPlugin();
    std::string error;
    ASSERT_TRUE(host().loadPlugin(MOX_PLUGIN, error)) << error;
    init();
    const auto functions = host().registeredFunctions();
    ASSERT_EQ(functions.size(), catalogue().size());
    // Help is still in the prototype after the restart, so no AddHelp line got into the file
    // through the refused name.
    EXPECT_EQ(functions[0].prototype,
              catalogue()[0].prototype() + helpComment(catalogue()[0].description, catalogue()[0].help()));
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"GET\"; \"Before\")"), u"first");
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"GET\"; \"Tag\")"), u"x<CR>y");
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"GET\"; \"Lines\")"), u"a<CR>b\rc");
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"GET\"; \"After\")"), u"last");
    // The part of the name before the line break must not have been stored as a preference of its
    // own.
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"GET\"; \"Inj\")"),
              u"ERROR: Configure: Could not get preference: Unknown preference name: Inj");
}

TEST_F(MoxSorvane, ConfigureSetsOneFieldOfOneRecord)
{
    init();
    // Reads the names straight from the host in row order, so the checks see the stored data and
    // not the plug-in's account of it.
    auto names = [&] {
        moxhost::HostRows rows;
        EXPECT_EQ(host().executeSQL(session, u"SELECT \"Name\" FROM \"People\" ORDER BY rowid", u"", rows).error, 0);
        std::vector<std::u16string> out;
        for (const auto& r : rows)
            out.push_back(moxhost::hostValueText(r[0]));
        return out;
    };
    // The value is stored exactly, its enclosing quotes kept.
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\" setfield \"; \" People \"; \" Name \"; \"'Zoe'\"; 2)"), u"OK");
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"Ann", u"'Zoe'"}));
    // The record ID may be given as a number, as above, or as text, as here; the double quotes
    // round the value are stored too.
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"SETFIELD\"; \"People\"; \"Name\"; \"\\\"Eve\\\"\"; \"1\")"), u"OK");
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"\"Eve\"", u"'Zoe'"}));
    // A record ID the host cannot read as one (a missing one reads as 0)
    // would reach every record or another one: refused, nothing changed.
    const std::pair<std::u16string, std::u16string> refused[] = {
        {u"", u"0"},
        {u"; 0", u"0"},
        {u"; -1", u"-1"},
        {u"; 2147483648", u"2147483648"},
        {u"; 4294967298", u"4294967298"},
    };
    // The last two IDs do not fit a signed 32-bit number: 2147483648 is one more than its maximum,
    // and 4294967298 cut to 32 bits is 2, a record that exists. The message must repeat the ID as
    // it was given, with 0 for the missing one.
    for (const auto& r : refused)
        EXPECT_EQ(eval(u"MoxSorvane_Configure(\"SETFIELD\"; \"People\"; \"Name\"; \"X\"" + r.first + u")"),
                  u"ERROR: Configure: Couldn't set field: A Record with the ID " + r.second + u" does not exist.")
            << moxhost::hostUtf8(r.first);
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"\"Eve\"", u"'Zoe'"}));
    // The SQL layer's own failure text follows the prefix.
    const std::u16string failed = eval(u"MoxSorvane_Configure(\"SETFIELD\"; \"People\"; \"Nope\"; \"X\"; 1)");
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
    // error that follows comes from the host and is left open.
    EXPECT_EQ(
        failed.rfind(
            u"ERROR: Configure: Couldn't set field: Error Updating Record: Error Executing SQL; FileMaker Error: ", 0),
        0u)
        << moxhost::hostUtf8(failed);
}

TEST_F(MoxSorvane, ConfigureSwitchesDebugModeAndKeepsItInThePreferences)
{
    init();
    // The answer ends with the folder of the log files, which is cut out further down and used to
    // find them.
    std::u16string on = eval(u"MoxSorvane_Configure(\" set \"; \" Debug Mode \"; \"yes\")");
    EXPECT_EQ(on.rfind(u"Debugging turned on; file location=", 0), 0u) << moxhost::hostUtf8(on);
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"GET\"; \"DEBUG MODE\")"), u"Debugging is on.");
    {
        std::ifstream in(prefsFile(), std::ios::binary);
        std::stringstream file;
        file << in.rdbuf();
        // The name was given as "Debug Mode" but is stored without the space, the same form that
        // GET accepts below.
        EXPECT_NE(file.str().find("DebugMode"), std::string::npos);
    }
    // Logged: the answers, never a password read back in clear. A password
    // of this run only, so that no older log can hold it.
    const std::string password = "pw-" + std::to_string(std::random_device()());
    const std::u16string password16 = moxhost::hostUtf16(password);
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"SET\"; \"Mail Password\"; \"" + password16 + u"\")"), u"Preference set.");
    // The caller gets the password in clear, which gives the log a chance to repeat it; the search
    // at the end checks that it does not.
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"GET\"; \"mail password\")"), password16);
    const std::u16string folder = on.substr(std::u16string(u"Debugging turned on; file location=").size());
    // SET without a value turns the mode off, and the logs are read after that.
    std::u16string off = eval(u"MoxSorvane_Configure(\"SET\"; \"DebugMode\")");
    EXPECT_EQ(off.rfind(u"Debugging turned off; file location=", 0), 0u) << moxhost::hostUtf8(off);
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"GET\"; \"debugmode\")"), u"Debugging is off.");

    ASSERT_FALSE(folder.empty());
    std::string logs;
    std::error_code ec;
    // With an error code a folder that cannot be opened gives an empty loop instead of an
    // exception. The order of the files is unspecified, so their texts are just joined and
    // searched.
    for (const auto& entry : fs::directory_iterator(fs::path(moxhost::hostUtf8(folder)), ec)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        logs += text.str();
    }
    // Shows that the logs were really found and hold answers; without it, an empty text would
    // satisfy the password check for nothing.
    EXPECT_NE(logs.find("Preference set."), std::string::npos);
    EXPECT_EQ(logs.find(password), std::string::npos);
}

TEST_F(MoxSorvane, ASetWhosePreferencesCannotBeSavedAnswersTheFailureAndChangesNothing)
{
    init();
    ASSERT_EQ(eval(u"MoxSorvane_Configure(\"SET\"; \"Colour\"; \"red\")"), u"Preference set.");
    // The preferences folder cannot be made again: a file stands in its way.
    std::error_code ec;
    fs::remove_all(prefsRoot(), ec);
    // Creates a plain file under the name of the preferences folder. The temporary stream closes
    // at the end of the statement, before the SET runs.
    std::ofstream(prefsRoot()).put('x');
    std::u16string answer = eval(u"MoxSorvane_Configure(\"SET\"; \"Colour\"; \"blue\")");
    EXPECT_EQ(answer.rfind(u"ERROR: Configure: Could not save preferences: ", 0), 0u) << moxhost::hostUtf8(answer);
    // The file has to go before a folder of the same name can be made below.
    fs::remove(prefsRoot(), ec);
    // A folder where the file goes: even root cannot replace it.
    fs::create_directories(prefsFile());
    host().clearRecord();
    // One ordinary preference and three with an effect beyond the file: log output, extra log
    // output and registration. The save has to succeed before any of these effects is applied, as
    // the checks below confirm.
    for (const char16_t* set : {u"MoxSorvane_Configure(\"SET\"; \"Colour\"; \"green\")",
                                u"MoxSorvane_Configure(\"SET\"; \"DebugMode\"; \"on\")",
                                u"MoxSorvane_Configure(\"SET\"; \"ExtraDebugInfo\"; \"on\")",
                                u"MoxSorvane_Configure(\"SET\"; \"AddHelp\"; \"no\")"}) {
        answer = eval(set);
        EXPECT_EQ(answer.rfind(u"ERROR: Configure: Could not save preferences: ", 0), 0u) << moxhost::hostUtf8(answer);
    }
    // The file with "red" was deleted above, so this answer comes from memory and shows that
    // neither blue nor green got in there.
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"GET\"; \"Colour\")"), u"red");
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"GET\"; \"DebugMode\")"), u"Debugging is off.");
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"GET\"; \"ExtraDebugInfo\")"), u"Extra debugging is off.");
    // The default comes back, which means that AddHelp is still not stored at all rather than
    // stored with its old value.
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"GET\"; \"AddHelp\"; \"unset\")"), u"unset");
    EXPECT_TRUE(recordOf(RecordEntry::Kind::Register).empty());

    // The next save that works writes only what was in force.
    fs::remove(prefsFile(), ec);
    // A save writes the whole set and not just the changed entry: Colour is in the new file
    // although the old file is gone.
    ASSERT_EQ(eval(u"MoxSorvane_Configure(\"SET\"; \"Size\"; \"3\")"), u"Preference set.");
    std::ifstream in(prefsFile(), std::ios::binary);
    // The extra parentheses round the first argument keep this from being parsed as the
    // declaration of a function.
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(file.find("Colour=\"red\""), std::string::npos) << file;
    EXPECT_NE(file.find("Size=\"3\""), std::string::npos) << file;
    // Values refused earlier must not wait in memory and slip into the file with a later save.
    for (const char* gone : {"blue", "green", "DebugMode", "ExtraDebugInfo", "AddHelp"})
        EXPECT_EQ(file.find(gone), std::string::npos) << gone << " in " << file;
}

// A save that would write a file the next load cannot read whole fails before
// the file is touched: a hand-edited line that the text cannot hold again
// (braces balanced only by a child that a repeated name replaced). The SET
// then changes nothing, in this process and in the next.
TEST_F(MoxSorvane, ASetWhoseFileWouldNotReadBackKeepsTheOldValueNowAndAtTheNextStart)
{
    // The byte order mark is a literal of its own because a hex escape takes as many digits as
    // follow, and the C of Colour is one. In k the second a replaces the first, which leaves a="x"
    // and b="}": written again, the text has one opening brace and two closing ones, where the
    // original had two of each.
    const std::string before = "\xEF\xBB\xBF"
                               "Colour=\"red\"\rk={a=\"{\"?a=\"x\"?b=\"}\"}\rAfter=\"kept\"";
    // SetUp removed the whole tree, so the folders must exist before the file can be written.
    fs::create_directories(prefsFile().parent_path());
    // The plug-in is already loaded here but not initialised. The first pass still finds these
    // values, so they are not read at load time.
    std::ofstream(prefsFile(), std::ios::binary) << before;
    auto fileNow = [&] {
        std::ifstream in(prefsFile(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // The first pass checks the running process; the second loads the plug-in again and must find
    // the same file and the same values.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        if (start == 1) {
            host().unloadPlugin();
            std::string error;
            ASSERT_TRUE(host().loadPlugin(MOX_PLUGIN, error)) << error;
        }
        init();
        host().clearRecord();
        // The error names k whichever preference is being set, since the whole set is checked
        // before it is saved.
        for (const char16_t* set : {u"MoxSorvane_Configure(\"SET\"; \"Colour\"; \"blue\")",
                                    u"MoxSorvane_Configure(\"SET\"; \"Debug Mode\"; \"yes\")",
                                    u"MoxSorvane_Configure(\"SET\"; \"AddHelp\"; \"off\")"}) {
            EXPECT_EQ(eval(set),
                      u"ERROR: Configure: Could not save preferences: Could not Save Prefs: The preference named k "
                      u"would not read back as written: Expected a Semicolon after the Value for the Variable named "
                      u"k.");
        }
        EXPECT_EQ(eval(u"MoxSorvane_Configure(\"GET\"; \"Colour\")"), u"red");
        EXPECT_EQ(eval(u"MoxSorvane_Configure(\"GET\"; \"After\")"), u"kept");
        EXPECT_EQ(eval(u"MoxSorvane_Configure(\"GET\"; \"DebugMode\")"), u"Debugging is off.");
        EXPECT_TRUE(recordOf(RecordEntry::Kind::Register).empty());
        // Compared byte for byte, so even a rewrite with the same meaning would fail.
        EXPECT_EQ(fileNow(), before);
    }
}

TEST_F(MoxSorvane, VersionAnswersByItsOption)
{
    init();
    // An option that is not recognised falls back to the version text, and "AUTO-UPDATE" with its
    // hyphen is such a case, while "autoupdate" and "Auto Update" are known. Options for the
    // dialog or for preferences go to Configure, which is why the last error carries that name.
    struct Case {
        const char16_t* calc;
        std::u16string answer;
    } cases[] = {
        {u"MoxSorvane_Version", kVersionText},
        {u"MoxSorvane_Version(\"\")", kVersionText},
        {u"MoxSorvane_Version(\"whatever\")", kVersionText},
        {u"MoxSorvane_Version(1)", kVersionText},
        {u"MoxSorvane_Version(\"AUTO-UPDATE\")", kVersionText},
        {u"MoxSorvane_Version(\" about \")", kNoDialog},
        {u"MoxSorvane_Version(\"Configure\")", kNoDialog},
        {u"MoxSorvane_Version(\"autoupdate\")", u"02010000"},
        {u"MoxSorvane_Version(\"Auto Update\")", u"02010000"},
        {u"MoxSorvane_VersionAutoUpdate", u"02010000"},
        {u"MoxSorvane_Version(\"GET\"; \"Nope\")",
         u"ERROR: Configure: Could not get preference: Unknown preference name: Nope"},
    };
    for (const auto& c : cases) {
        // Uses call() rather than eval() because the type of the value is checked as well.
        auto a = call(c.calc);
        EXPECT_EQ(moxhost::hostValueDisplayText(a.value), c.answer) << moxhost::hostUtf8(c.calc);
        // The type matters for "02010000": as a number it would lose its leading zero.
        EXPECT_EQ(a.value.type, moxhost::ValueType::Text) << moxhost::hostUtf8(c.calc);
    }
}

TEST_F(MoxSorvane, OtherMessagesChangeNothingAndTheFunctionsServeManyThreads)
{
    init();
    // None of these messages may end the plug-in or remove its functions; the Version call after
    // them would then fail. The session number 987654 is one this test did not create.
    host().sendAppPrefs();
    host().sendFileShutdown(session, peopleId);
    host().sendSessionShutdown(987654);
    for (uint8_t level : {0, 1, 2, 3, 4, 5})
        host().sendIdle(level, session);
    EXPECT_EQ(eval(u"MoxSorvane_Version"), kVersionText);

    constexpr int kThreads = 4;
    std::vector<uint64_t> sessions;
    for (int i = 0; i < kThreads; ++i)
        sessions.push_back(host().createSession(u"People"));
    // One slot per thread, written by that thread alone and read after the joins, so no lock is
    // needed. Failures are counted here and reported from the main thread.
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            for (int n = 0; n < 25; ++n) {
                auto a = host().evaluate(sessions[i], u"MoxSorvane_Version & MoxSorvane_VersionAutoUpdate");
                if (a.error != 0 || moxhost::hostValueDisplayText(a.value) != kVersionText + u"02010000")
                    ++wrong[i];
            }
            // Each thread ends its own session while others may still be calling, so one session's
            // end must not disturb the rest.
            host().sendSessionShutdown(sessions[i]);
        });
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(wrong[i], 0) << "thread " << i;
}

// A second thread sets AddHelp back while the first one's change is being
// registered: the two re-registrations do not interleave, so every function
// ends up registered once, as the preference finally says.
TEST_F(MoxSorvane, TwoThreadsTogglingAddHelpLeaveEachFunctionRegisteredOnceAsThePreferenceSays)
{
    init();
    // A session of its own for the second thread, so that the two calculations do not run in the
    // same one.
    const uint64_t otherSession = host().createSession(u"People");
    // Atomic because both threads end up in the hook. It keeps counting through the second
    // re-registration, so the value that starts the thread is met just once.
    std::atomic<int> registrations{0};
    std::mutex mutex;
    std::condition_variable changed;
    bool secondDone = false;
    std::u16string secondAnswer;
    std::thread second;
    // The second thread starts once Configure is back, with the function after
    // it still to come.
    int configureAt = 0;
    // Finds Configure by name so that the test survives changes in the order of the catalogue.
    while (configureAt < int(catalogue().size()) && catalogue()[configureAt].name != u"MoxSorvane_Configure")
        ++configureAt;
    // The hook needs a registration after Configure's to fire on.
    ASSERT_LT(configureAt + 1, int(catalogue().size()));
    host().onCall("FM_ExprEnv_RegisterExternalFunctionEx", [&] {
        // Configure is at index 36 and is the 37th call, so the thread starts at the 38th. By then
        // Configure's own registration has been made, and the second calculation can find the
        // function.
        if (++registrations != configureAt + 2)
            return;
        second = std::thread([&] {
            auto a = host().evaluate(otherSession, u"MoxSorvane_Configure(\"SET\"; \"AddHelp\"; \"yes\")");
            std::lock_guard<std::mutex> guard(mutex);
            secondAnswer = moxhost::hostValueDisplayText(a.value);
            secondDone = true;
            changed.notify_all();
        });
        // Long enough for a second re-registration that does not wait to be done.
        std::unique_lock<std::mutex> guard(mutex);
        // The time limit is essential: a second thread that waits for this re-registration cannot
        // finish while the hook holds it up, and a wait without limit would block both. After 500
        // ms the first thread goes on and the second follows it.
        changed.wait_for(guard, std::chrono::milliseconds(500), [&] { return secondDone; });
    });
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"SET\"; \"AddHelp\"; \"no\")"), u"Preference set.");
    // If the hook never reached its count no thread was started, and joining an empty std::thread
    // would throw.
    if (second.joinable())
        second.join();
    // The hook refers to local variables of this test, so it is taken out once the second thread
    // has ended and before they go out of scope.
    host().onCall("FM_ExprEnv_RegisterExternalFunctionEx", {});
    EXPECT_EQ(secondAnswer, u"Preference set.");

    // The second SET runs after the first, so "yes" is what remains and the prototypes below must
    // carry help.
    EXPECT_EQ(eval(u"MoxSorvane_Configure(\"GET\"; \"AddHelp\")"), u"yes");
    auto functions = host().registeredFunctions();
    ASSERT_EQ(functions.size(), catalogue().size());
    for (size_t i = 0; i < catalogue().size(); ++i) {
        const Expected& e = catalogue()[i];
        // Counting by name finds a function registered twice; the comparison at index i finds one
        // that is out of order.
        size_t times = 0;
        for (const auto& f : functions)
            times += f.name == e.name;
        EXPECT_EQ(times, 1u) << moxhost::hostUtf8(e.name);
        EXPECT_EQ(functions[i].name, e.name);
        EXPECT_EQ(functions[i].prototype, e.prototype() + helpComment(e.description, e.help()))
            << moxhost::hostUtf8(e.name);
    }
}

// Many host threads in several sessions call the functions while idle
// messages go out, and a shutdown arrives half-way. Every answer is the right
// one or, once shutdown has begun, the plug-in's own text or the host's "no
// such function"; nothing is used after it was freed (the sanitizer builds
// see to that); what was set before is kept, and the plug-in starts again.
TEST_F(MoxSorvane, CallsOnManyThreadsWithIdleMessagesAndAShutdownArriving)
{
    init();
    // Two threads share each session. The six threads make 240 calls together, and the shutdown
    // goes out after 120.
    constexpr int kSessions = 3;
    constexpr int kThreads = 6;
    constexpr int kCalls = 40;
    constexpr int kIdles = 120;
    std::vector<uint64_t> sessions;
    for (int i = 0; i < kSessions; ++i)
        sessions.push_back(host().createSession(u"People"));

    // Everyone starts together; the shutdown goes out once half the calls are done.
    std::mutex mutex;
    std::condition_variable changed;
    int ready = 0, done = 0;
    // Raises a counter under the mutex and wakes the waiters after releasing it. Both ready and
    // done are read and written under this mutex.
    auto count = [&](int& counter) {
        {
            std::lock_guard<std::mutex> guard(mutex);
            ++counter;
        }
        changed.notify_all();
    };
    // Waits for seven arrivals, the six callers and the idle thread. Another thread that starts
    // this way must be added to the number, or the wait ends too early.
    auto startTogether = [&] {
        count(ready);
        std::unique_lock<std::mutex> guard(mutex);
        changed.wait(guard, [&] { return ready == kThreads + 1; });
    };

    // The text a function gives when it still runs but finds its settings already closed by the
    // shutdown.
    const std::u16string closed = u"Could not get PluginVarsCache Config Var: Plugin Config Variables are NULL.";
    std::vector<std::vector<std::string>> unexpected(kThreads);
    // The last value whose SET was confirmed, kept by each thread for its own preference and read
    // by the main thread after the joins.
    std::vector<std::u16string> lastSet(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            // A name per thread, so that the expected answer of a GET depends on this thread's
            // SETs alone.
            const std::u16string name = u"Colour" + moxhost::hostUtf16(std::to_string(i));
            startTogether();
            for (int n = 0; n < kCalls; ++n) {
                const std::u16string value = moxhost::hostUtf16(std::to_string(n));
                struct {
                    std::u16string calc, function, want;
                } c;
                // Every fourth call reads what the call before it set: n = 2 stores "2" and n = 3
                // expects it, n = 6 stores "6" and n = 7 expects that.
                switch (n % 4) {
                case 0: c = {u"MoxSorvane_Version", u"Version", kVersionText}; break;
                case 1: c = {u"MoxSorvane_VersionAutoUpdate", u"VersionAutoUpdate", u"02010000"}; break;
                case 2:
                    c = {u"MoxSorvane_Configure(\"SET\"; \"" + name + u"\"; \"" + value + u"\")", u"Configure",
                         u"Preference set."};
                    break;
                default:
                    // Until a SET has been confirmed the default "none" is the right answer.
                    c = {u"MoxSorvane_Configure(\"GET\"; \"" + name + u"\"; \"none\")", u"Configure",
                         lastSet[i].empty() ? u"none" : lastSet[i]};
                    break;
                }
                auto a = host().evaluate(sessions[i % kSessions], c.calc);
                const std::u16string got = moxhost::hostValueDisplayText(a.value);
                const bool right = a.error == 0 && got == c.want;
                // Removed: a call names no function any more, a bare name no field.
                const bool gone = (a.error == 0 && got == u"ERROR: " + c.function + u": " + closed) ||
                                  a.error == moxhost::calcerror::FunctionNotFound ||
                                  a.error == moxhost::calcerror::FieldMissing;
                // Recorded only when the SET was confirmed. One that the shutdown turned away
                // leaves the earlier value as the one to find after the restart.
                if (right && n % 4 == 2)
                    lastSet[i] = value;
                if (!right && !gone)
                    unexpected[i].push_back(moxhost::hostUtf8(c.calc) + " -> " + std::to_string(a.error) + " " +
                                            moxhost::hostUtf8(got));
                // Counted whatever the answer was, since the main thread waits for calls made and
                // not for calls that succeeded.
                count(done);
                std::this_thread::yield();  // the others get their turn
            }
        });
    std::thread idler([&] {
        startTogether();
        for (int k = 0; k < kIdles; ++k) {
            // Goes through levels 0 to 4 and the three sessions; these messages may arrive before,
            // during and after the shutdown.
            host().sendIdle(static_cast<uint8_t>(k % 5), sessions[k % kSessions]);
            std::this_thread::yield();
        }
    });
    {
        std::unique_lock<std::mutex> guard(mutex);
        changed.wait(guard, [&] { return done >= kThreads * kCalls / 2; });
    }
    // Sent while calls may be in progress on the other threads; up to half of them are still to
    // come.
    host().sendShutdown();
    for (auto& t : threads)
        t.join();
    idler.join();

    // The streamed part is evaluated only on failure, when the list has at least one entry, so
    // front() is not called on an empty list.
    for (int i = 0; i < kThreads; ++i)
        EXPECT_TRUE(unexpected[i].empty()) << "thread " << i << ": " << unexpected[i].front();
    EXPECT_TRUE(host().registeredFunctions().empty());

    // Starts the plug-in again without loading it anew, so the shutdown must have left it fit for
    // a second start in the same process.
    init();
    EXPECT_EQ(eval(u"MoxSorvane_Version"), kVersionText);
    for (int i = 0; i < kThreads; ++i) {
        const std::u16string name = u"Colour" + moxhost::hostUtf16(std::to_string(i));
        // If the shutdown fell between the SETs of "18" and "22", the value here must be "18":
        // what was confirmed is kept.
        EXPECT_EQ(eval(u"MoxSorvane_Configure(\"GET\"; \"" + name + u"\"; \"none\")"),
                  lastSet[i].empty() ? u"none" : lastSet[i])
            << "thread " << i;
    }
}
