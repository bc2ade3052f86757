// Session entries: one per host session on hosts with session IDs, one per
// thread on older hosts and for calls whose session ID is 0; an ended
// session's or thread's entry is reused only once nothing owns it, and never
// with the rows the earlier owner kept.
#include "PluginVariables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "RuntimeCoreHost.h"

using namespace rtcore;

namespace {

// RTC_Entry(): remembers the caller's entry and its kept rows.
PluginVariables* gEntry = nullptr;
std::string gError;
fmx::errcode entryCallback(fmx::int16, const fmx::ExprEnv& environment, const fmx::DataVect&, fmx::Data&)
{
    gEntry = nullptr;
    gError = utf8(pluginVariablesForSession(&environment, &gEntry, true));
    return 0;
}

template <std::int16_t ApiVersion>
class SessionTest : public HostStoreFixture {
protected:
    std::int16_t apiVersion() const override { return ApiVersion; }
    void SetUp() override
    {
        HostStoreFixture::SetUp();
        fmx::QuadCharAutoPtr creator('R', 'T', 'C', 's');
        fmx::TextAutoPtr name, prototype;
        assign(*name, u"RTC_Entry");
        assign(*prototype, u"RTC_Entry");
        ASSERT_EQ(fmx::ExprEnv::RegisterExternalFunction(*creator, 1, *name, *prototype, 0, 0,
                                                         fmx::kMayEvaluateOnServer, &entryCallback),
                  0);
    }
    void TearDown() override
    {
        fmx::QuadCharAutoPtr creator('R', 'T', 'C', 's');
        fmx::ExprEnv::UnRegisterExternalFunction(*creator, 1);
        HostStoreFixture::TearDown();
    }
    PluginVariables* entryOf(std::uint64_t session)
    {
        const moxhost::HostAnswer answer = host().evaluate(session, u"RTC_Entry");
        EXPECT_EQ(answer.error, 0);
        EXPECT_EQ(gError, "");
        return gEntry;
    }
    PluginVariables* entryOfFreshEnvironment()
    {
        fmx::ExprEnvAutoPtr env;  // a new environment names no session: ID 0
        PluginVariables* entry = nullptr;
        EXPECT_EQ(utf8(pluginVariablesForSession(env.get(), &entry, true)), "");
        return entry;
    }
    static void keepRows(PluginVariables* entry)
    {
        auto hold = entry->lockRecordData();
        entry->recordData = std::make_unique<RowVectWrapper>();
    }
};

using SessionHostTest = SessionTest<56>;
using OlderHostTest = SessionTest<55>;

TEST_F(SessionHostTest, EachSessionHasItsOwnEntryAndAnEndedOnesIsReusedEmpty)
{
    PluginVariables* a = entryOf(sessionA);
    PluginVariables* b = entryOf(sessionB);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->sessionID, sessionA);
    EXPECT_EQ(a->threadID, 0u);
    EXPECT_EQ(entryOf(sessionA), a);

    keepRows(a);
    EXPECT_NE(entryOf(sessionA)->recordData, nullptr);  // the session's next call sees its rows

    pluginVariablesCleanup(0);  // no session 0 entry: nothing happens
    EXPECT_NE(a->recordData, nullptr);
    pluginVariablesCleanup(sessionA);
    EXPECT_TRUE(a->unused());
    EXPECT_EQ(a->recordData, nullptr);

    const std::uint64_t sessionC = host().createSession(u"People");
    EXPECT_EQ(entryOf(sessionC), a);
    EXPECT_EQ(a->sessionID, sessionC);
    EXPECT_EQ(a->recordData, nullptr);

    // The ended session calls again: a new entry, never the one that now
    // serves another session; and each of many sessions finds its own.
    PluginVariables* again = entryOf(sessionA);
    EXPECT_NE(again, a);
    EXPECT_EQ(again->sessionID, sessionA);
    EXPECT_EQ(entryOf(sessionC), a);
    std::vector<std::pair<std::uint64_t, PluginVariables*>> many;
    for (int i = 0; i < 50; ++i) {
        const std::uint64_t session = host().createSession(u"People");
        many.emplace_back(session, entryOf(session));
    }
    for (const auto& [session, entry] : many) {
        EXPECT_EQ(entryOf(session), entry);
        EXPECT_EQ(entry->sessionID, session);
    }
}

TEST_F(SessionHostTest, NoEnvironmentUsesTheDefaultKeyAndSessionZeroIsServedByThread)
{
    PluginVariables* byDefault = nullptr;
    ASSERT_EQ(utf8(pluginVariablesForSession(nullptr, &byDefault, true)), "");
    EXPECT_EQ(byDefault->sessionID, kPluginDefaultSessionKey);

    PluginVariables* zero = entryOfFreshEnvironment();
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->sessionID, 0u);
    EXPECT_EQ(zero->threadID, pluginCurrentThreadToken());
    keepRows(zero);

    // Another session never takes over the thread's entry or its rows.
    PluginVariables* a = entryOf(sessionA);
    EXPECT_NE(a, zero);
    EXPECT_EQ(a->recordData, nullptr);
    EXPECT_EQ(entryOfFreshEnvironment(), zero);
    EXPECT_NE(zero->recordData, nullptr);
}

TEST_F(OlderHostTest, EntriesFollowThreadsAndAnEndedThreadReleasesItsEntry)
{
    PluginVariables* mine = entryOf(sessionA);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->sessionID, 0u);
    EXPECT_EQ(mine->threadID, pluginCurrentThreadToken());
    EXPECT_EQ(entryOf(sessionB), mine);  // older hosts: one entry per thread, whatever the session

    PluginVariables* theirs = nullptr;
    std::thread([&] {
        ASSERT_EQ(utf8(pluginVariablesForSession(nullptr, &theirs, true)), "");
        keepRows(theirs);
    }).join();
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(theirs, mine);
    // The thread ended: its entry is unused and its rows are gone.
    EXPECT_TRUE(theirs->unused());
    EXPECT_EQ(theirs->recordData, nullptr);

    PluginVariables* next = nullptr;
    std::uint64_t nextToken = 0;
    std::thread([&] {
        ASSERT_EQ(utf8(pluginVariablesForSession(nullptr, &next, true)), "");
        nextToken = pluginCurrentThreadToken();
        EXPECT_EQ(next->threadID, nextToken);
    }).join();
    EXPECT_EQ(next, theirs);
    EXPECT_NE(nextToken, 0u);
}

TEST_F(SessionHostTest, KeptRowsInUseAreNotFreedUnderTheirUser)
{
    PluginVariables* a = entryOf(sessionA);
    keepRows(a);
    std::atomic<bool> cleaned{false};
    std::thread cleanup;
    {
        auto hold = a->lockRecordData();
        const RowVectWrapper* rows = a->recordData.get();
        cleanup = std::thread([&] {
            pluginVariablesCleanup(sessionA);
            cleaned = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The session's other call still reads its rows.
        EXPECT_FALSE(cleaned.load());
        EXPECT_EQ(a->recordData.get(), rows);
    }
    cleanup.join();
    EXPECT_TRUE(cleaned.load());
    EXPECT_EQ(a->recordData, nullptr);
    EXPECT_TRUE(a->unused());
}

TEST_F(SessionHostTest, LookupAndResetFailures)
{
    EXPECT_EQ(utf8(pluginVariablesForSession(nullptr, nullptr, true)), "Output is NULL.");

    entryOf(sessionA);
    entryOf(sessionB);
    pluginVariablesReset();
    MoxVariableArray::const_iterator position;
    ASSERT_EQ(utf8(getPluginConfigVar(uc("PluginVarsCache"), &position)), "");
    EXPECT_TRUE(static_cast<PluginVariablesList*>(position->pointerValue())->empty());
    pluginVariablesReset();  // an empty table stays empty

    pluginConfigShutdown();
    PluginVariables* entry = reinterpret_cast<PluginVariables*>(&position);
    EXPECT_EQ(utf8(pluginVariablesForSession(nullptr, &entry, true)),
              "Could not get Plugin Config Lock: Plugin Config Lock not created.");
    EXPECT_EQ(entry, nullptr);
    setMoxMultiThreaded(false);
    EXPECT_EQ(utf8(pluginVariablesForSession(nullptr, &entry, true)),
              "Could not get PluginVarsCache Config Var: Plugin Config Variables are NULL.");
    setMoxMultiThreaded(true);
    pluginConfigInit(56, 3, uc("Server 19.6.3"));
}

}  // namespace
