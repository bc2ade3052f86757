// The test plug-in loaded into the host as a server would load it: the
// initialise answer, registration, calls with argument counts checked, the
// current-environment and script call-backs, idle, strings and shutdown.
#include "HostTestSupport.h"

#include <thread>

using hosttest::HostFixture;

namespace {

// Takes a test plug-in through its life in the host and checks what calculations get back. A test
// calls load(), then sends the initialise call, whose success registers the functions that eval()
// can reach through the fixture's session. Switches are set before that call because its answer
// depends on them. Shutdown or unloading takes the functions away again. The host's record of SQL
// statements and script starts shows what the plug-in asked for behind the returned text.
class PluginTest : public HostFixture {
protected:
    void load()
    {
        std::string error;
        // A failed ASSERT leaves load() only, so the calling test carries on after it.
        ASSERT_TRUE(host().loadPlugin(MOX_TEST_PLUGIN, error)) << error;
    }
    // Without an error pointer, a calculation error fails the test; with one, the code is handed
    // back for the caller to check.
    std::u16string eval(const std::u16string& calc, int32_t* error = nullptr)
    {
        auto a = host().evaluate(session, calc);
        if (error)
            *error = a.error;
        else
            EXPECT_EQ(a.error, 0) << moxhost::hostUtf8(calc) << ": " << moxhost::hostUtf8(a.errorText);
        return moxhost::hostValueDisplayText(a.value);
    }
};

}  // namespace

TEST_F(PluginTest, InitialiseAnswersByInterfaceVersionAndApplicationKind)
{
    // Interface versions 50 and 255 are accepted and their neighbours 49 and 256 get -1; kinds 2
    // and 0 get -2. The accepted answer is 56 whatever version the host gave.
    struct Case {
        int16_t api;
        uint8_t kind;
        int64_t answer;
    } cases[] = {
        {56, 3, 56}, {50, 7, 56}, {255, 3, 56}, {49, 3, -1}, {256, 3, -1}, {56, 2, -2}, {56, 0, -2},
    };
    for (const auto& c : cases) {
        host().setSwitches(moxhost::HostSwitches{u"Server 19.6.3", c.api, c.kind});
        load();
        EXPECT_EQ(host().sendInit(), c.answer) << c.api << "/" << int(c.kind);
        // A refused initialise must leave no function behind: -1 and -2 expect an empty list, 56 a
        // filled one.
        EXPECT_EQ(host().registeredFunctions().empty(), c.answer != 56);
        host().unloadPlugin();
        EXPECT_TRUE(host().registeredFunctions().empty());
    }
}

TEST_F(PluginTest, RegistersWithDescriptionsFromInterfaceVersion56)
{
    for (int16_t api : {55, 56}) {
        host().setSwitches(moxhost::HostSwitches{u"Server 19.6.3", api, 3});
        load();
        ASSERT_EQ(host().sendInit(), 56);
        auto functions = host().registeredFunctions();
        ASSERT_EQ(functions.size(), 9u);
        EXPECT_EQ(functions[0].name, u"MoxTest_Echo");
        EXPECT_EQ(functions[0].pluginId, "MxTs");
        // Both versions register the same nine functions; 55 must do so without descriptions, 56
        // with them.
        EXPECT_EQ(functions[0].withDescription, api >= 56);
        host().unloadPlugin();
    }
}

TEST_F(PluginTest, CallsReachTheFunctionsWithTheirArgumentCountsChecked)
{
    load();
    ASSERT_EQ(host().sendInit(), 56);
    EXPECT_EQ(host().sendGetString(128), u"Mox Test Plug-in");
    EXPECT_EQ(host().sendGetString(128, 3), u"Mox");

    EXPECT_EQ(eval(u"MoxTest_Echo(\"hi\" & ¶ & \"there\")"), u"hi\rthere");
    EXPECT_EQ(eval(u"moxtest_add(1; 2.5; 3)"), u"6.5");
    EXPECT_EQ(eval(u"MoxTest_SQL(\"SELECT Name FROM People ORDER BY Name\")"), u"Ann\rBob");
    EXPECT_EQ(eval(u"MoxTest_SQL(\"SELECT What FROM Things\"; \"Other\")"), u"lamp");
    // A refused statement comes back as text starting with "ERROR ", while the calculation itself
    // still ends with error 0.
    EXPECT_EQ(eval(u"MoxTest_SQL(\"SELECT Nope FROM People\")").substr(0, 6), u"ERROR ");
    EXPECT_EQ(eval(u"MoxTest_Eval(\"Get(LayoutTableName)\")"), u"People");
    EXPECT_EQ(eval(u"MoxTest_Session"), moxhost::hostUtf16(std::to_string(session) + "/" + std::to_string(peopleId)));
    EXPECT_EQ(eval(u"MoxTest_CurrentEnv"), moxhost::hostUtf16(std::to_string(session)) + u":People");
    // The exception is turned into a result inside the call, so evaluation reports no error.
    EXPECT_EQ(eval(u"MoxTest_PastEnd(1)"), u"caught exception");

    int32_t error = 0;
    eval(u"MoxTest_Echo", &error);
    EXPECT_EQ(error, moxhost::calcerror::TooFewParameters);
    eval(u"MoxTest_Echo(1; 2)", &error);
    EXPECT_EQ(error, moxhost::calcerror::TooManyParameters);

    auto record = host().record();
    bool sawSql = false;
    // Entries accumulate over the test, so the statement sent earlier to Other is searched for
    // among the rest.
    for (const auto& e : record)
        sawSql |= e.kind == moxhost::RecordEntry::Kind::SQL && e.text == u"SELECT What FROM Things";
    EXPECT_TRUE(sawSql);
}

TEST_F(PluginTest, IdleScriptsAndShutdownAreSeenByThePlugin)
{
    load();
    ASSERT_EQ(host().sendInit(), 56);
    for (int i = 0; i < 3; ++i)
        host().sendIdle(0, session);
    EXPECT_EQ(eval(u"MoxTest_Idles"), u"3");

    host().setStartScriptAnswer(0);
    EXPECT_EQ(eval(u"MoxTest_Script(\"People\"; \"Nightly\"; \"p1\")"), u"0");
    // The host's answer to a script start is returned as the function's value: 104 is a result,
    // not a calculation error.
    host().setStartScriptAnswer(104);
    EXPECT_EQ(eval(u"MoxTest_Script(\"People\"; \"Missing\")"), u"104");
    auto record = host().record();
    int scripts = 0;
    for (const auto& e : record)
        if (e.kind == moxhost::RecordEntry::Kind::StartScript) {
            ++scripts;
            EXPECT_EQ(e.fileName, u"People");
        }
    // The start answered with 104 is recorded too, hence two.
    EXPECT_EQ(scripts, 2);

    host().sendShutdown();
    EXPECT_TRUE(host().registeredFunctions().empty());
    int32_t error = 0;
    eval(u"MoxTest_Echo(1)", &error);
    EXPECT_EQ(error, moxhost::calcerror::FunctionNotFound);
}

TEST_F(PluginTest, FunctionsServeSeveralSessionsOnSeveralThreadsAtOnce)
{
    load();
    ASSERT_EQ(host().sendInit(), 56);
    constexpr int kThreads = 6;
    std::vector<uint64_t> sessions;
    for (int i = 0; i < kThreads; ++i)
        sessions.push_back(host().createSession(u"People"));
    // Each thread writes only its own element, and the totals are read after the joins, so no lock
    // is needed.
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop changes it while threads run.
        threads.emplace_back([&, i] {
            // The session number in the expected text exposes an answer that came from another
            // thread's session.
            std::u16string want = moxhost::hostUtf16(std::to_string(sessions[i])) + u":People";
            for (int n = 0; n < 40; ++n) {
                auto a = host().evaluate(sessions[i], u"MoxTest_CurrentEnv");
                if (a.error != 0 || moxhost::hostValueDisplayText(a.value) != want)
                    ++wrong[i];
                auto b = host().evaluate(sessions[i], u"MoxTest_SQL(\"SELECT COUNT(*) FROM People\")");
                if (b.error != 0 || moxhost::hostValueDisplayText(b.value) != u"2")
                    ++wrong[i];
            }
        });
    }
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(wrong[i], 0) << "thread " << i;
}

TEST_F(PluginTest, AModuleWithoutAnEntryPointOrAMissingFileIsRefused)
{
    std::string error;
    EXPECT_FALSE(host().loadPlugin("no/such/plugin.fmx64", error));
    EXPECT_NE(error.find("no plug-in at"), std::string::npos);
    // A failed load must give its reason and also leave nothing loaded.
    EXPECT_FALSE(host().pluginLoaded());
}
