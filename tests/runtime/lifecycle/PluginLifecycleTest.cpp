// The entry point driven in-process as the host drives it, with a call
// structure of the test's own: the idle levels, the deferred SQL queue worked
// off at a safe idle message, the messages that do nothing, the string
// buffer's bounds, and what a refused start and a failing shutdown leave.
#include "FunctionCatalogue.h"
#include "Host.h"
#include "PluginMain.h"
#include "PluginThread.h"
#include "RuntimeCoreSupport.h"
#include "SQLQueue.h"
#include "fmx/fmx.h"

#include <atomic>
#include <vector>

using moxhost::Host;

namespace {

std::atomic<int> gEnvAsks{0};
std::atomic<int> gEnvAnswer{1};

// Leaves the environment as the plug-in made it: an environment on no session.
fmx::errcode countingCurrentEnv(fmx::ExprEnv*)
{
    ++gEnvAsks;
    return static_cast<fmx::errcode>(gEnvAnswer.load());
}

class Lifecycle : public rtcore::InstallationFixture {
protected:
    void SetUp() override
    {
        InstallationFixture::SetUp();
        auto& h = Host::instance();
        h.closeAllFiles();
        h.clearFailures();
        h.clearRecord();
        std::u16string error;
        ASSERT_NE(h.addFileFromText("table \"T\"\n  field \"F\" text\n", u"People", u"/data/People.fmp12", error), 0u);
        gEnvAsks = 0;
        gEnvAnswer = 1;
    }
    void TearDown() override
    {
        if (started)
            send(fmx::kFMXT_Shutdown);
        auto& h = Host::instance();
        h.clearFailures();
        h.closeAllFiles();
        InstallationFixture::TearDown();
    }

    fmx::fmxptrtype send(fmx::uchar code, fmx::uchar parm1 = 0, fmx::ptrtype parm2 = 0, fmx::ptrtype parm3 = 0,
                         fmx::fmxptrtype result = 0)
    {
        call.extnVersion = 56;
        call.whichCall = code;
        call.parm1 = parm1;
        call.parm2 = parm2;
        call.parm3 = parm3;
        call.result = result;
        call.cCurrentEnv = countingCurrentEnv;
        call.cStartScript = nullptr;
        FMExternCallProc(&call);
        return call.result;
    }
    fmx::fmxptrtype start()
    {
        fmx::fmxptrtype answer = send(fmx::kFMXT_Init, 3, reinterpret_cast<fmx::ptrtype>(versionText.c_str()));
        started = true;
        return answer;
    }

    FMX_ExternCallStruct call{};
    std::u16string versionText = u"Server 19.6.3";
    bool started = false;
};

}  // namespace

TEST_F(Lifecycle, OnlyASafeIdleLevelAsksForTheCurrentEnvironment)
{
    ASSERT_EQ(start(), 56);
    struct Case { fmx::uchar level; int asks; } cases[] = {
        {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 0}, {5, 0}, {255, 0},
    };
    for (const auto& c : cases) {
        gEnvAsks = 0;
        send(fmx::kFMXT_Idle, c.level, 77);
        EXPECT_EQ(gEnvAsks.load(), c.asks) << int(c.level);
    }
}

TEST_F(Lifecycle, AQueuedStatementRunsAtTheNextSafeIdleWithAnEnvironment)
{
    ASSERT_EQ(start(), 56);
    ucstring id;
    ASSERT_EQ(rtcore::utf8(sqlAddToQueue(rtcore::uc("CREATE TABLE Extra (A VARCHAR(10))"), rtcore::uc("People"),
                                         MoxVariableArray(), &id)),
              "");
    struct Step { fmx::uchar level; int envAnswer; bool pendingAfter; } steps[] = {
        {4, 0, true},    // unsafe: nothing runs
        {0, 1, true},    // no current environment: nothing runs
        {2, 0, false},   // safe, with an environment: the statement runs
    };
    for (const auto& s : steps) {
        gEnvAnswer = s.envAnswer;
        send(fmx::kFMXT_Idle, s.level, 0);
        EXPECT_EQ(sqlQueueNeedsProcessing(), s.pendingAfter) << int(s.level) << "/" << s.envAnswer;
    }
    int runs = 0;
    for (const auto& e : Host::instance().record())
        if (e.kind == moxhost::RecordEntry::Kind::SQL && e.text == u"CREATE TABLE Extra (A VARCHAR(10))") {
            ++runs;
            EXPECT_EQ(e.fileName, u"People");
            EXPECT_EQ(e.error, 0);
        }
    EXPECT_EQ(runs, 1);
}

TEST_F(Lifecycle, MessagesWithoutAHandlerLeaveTheResultAlone)
{
    for (fmx::uchar code : {2, 3, 6, 10, 200})
        EXPECT_EQ(send(code, 1, 2, 3, 12345), 12345) << int(code);
}

TEST_F(Lifecycle, TheStringStaysInsideTheHostsBuffer)
{
    struct Case { std::uint32_t size; std::u16string units; } cases[] = {
        {5, u"Mox S"},                     // cut, and nothing behind it
        {11, u"Mox Sorvane"},              // exactly full
        {12, std::u16string(u"Mox Sorvane") + u'\0'},   // room left: 0-terminated
        {0, u""},
    };
    for (const auto& c : cases) {
        std::vector<fmx::unichar16> buffer(c.size + 4, 0xFFFF);
        send(fmx::kFMXT_GetString, fmx::kStrName, 0, c.size, reinterpret_cast<fmx::fmxptrtype>(buffer.data()));
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            const fmx::unichar16 want = i < c.units.size() ? static_cast<fmx::unichar16>(c.units[i]) : 0xFFFF;
            EXPECT_EQ(buffer[i], want) << "size " << c.size << ", unit " << i;
        }
    }
    // No buffer at all: nothing is written anywhere.
    send(fmx::kFMXT_GetString, fmx::kStrName, 0, 64, 0);
}

TEST_F(Lifecycle, ARefusedStartRemovesWhatItRegisteredAndStopsTheThread)
{
    struct Case { const char* injected; int nth; int code; std::int16_t refusedID; } cases[] = {
        {nullptr, 0, 0, 1000},                                   // the host refuses Version
        {nullptr, 0, 0, 1003},                                   // ... or the last row
        {"FM_ExprEnv_RegisterExternalFunctionEx", 2, 1, 0},      // a host error on the second row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusedID);
        auto& h = Host::instance();
        if (c.refusedID != 0)
            h.refuseRegistration(c.refusedID, 9);
        if (c.injected != nullptr)
            h.injectFailure(c.injected, c.nth, c.code);
        EXPECT_EQ(start(), -2);
        h.clearFailures();
        if (c.refusedID != 0)
            h.refuseRegistration(c.refusedID, 0);
        EXPECT_TRUE(h.registeredFunctions().empty());
        EXPECT_EQ(currentPluginThread(), nullptr);
        send(fmx::kFMXT_Shutdown);
        started = false;
    }
    ASSERT_EQ(start(), 56);
    EXPECT_NE(currentPluginThread(), nullptr);
}

TEST_F(Lifecycle, ShutdownGoesOnPastAFailingRemoval)
{
    ASSERT_EQ(start(), 56);
    ASSERT_NE(currentPluginThread(), nullptr);
    Host::instance().injectFailure("FM_ExprEnv_UnRegisterExternalFunction", 3, 1);
    send(fmx::kFMXT_Shutdown);
    started = false;
    Host::instance().clearFailures();
    EXPECT_EQ(currentPluginThread(), nullptr);
    // The plug-in starts again from nothing.
    ASSERT_EQ(start(), 56);
    EXPECT_EQ(Host::instance().registeredFunctions().size(), functionCatalogue().size());
}
