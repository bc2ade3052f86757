// The entry point driven in-process as the host drives it, with a call
// structure of the test's own: the idle levels, the deferred SQL queue worked
// off at a safe idle message, the messages that do nothing, the string
// buffer's bounds, what a refused start and a failing shutdown leave, a
// shutdown while calls are still running, and the configuration lock while
// Configure has the host register the functions again.
#include "FunctionCatalogue.h"
#include "Host.h"
#include "PluginCallFrame.h"
#include "PluginCallbacks.h"
#include "PluginConfig.h"
#include "PluginMain.h"
#include "PluginPrefsEx.h"
#include "PluginThread.h"
#include "RuntimeCoreSupport.h"
#include "SQLQueue.h"
#include "fmx/fmx.h"
#include "platform/MoxConfig.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include "../../support/ClockTestSupport.h"
#include "runtime/PluginSeams.h"

using moxhost::Host;
using rtcore::uc;
using rtcore::utf8;

namespace {

// Named signals between a test and the threads it starts.
class Signals {
public:
    void raise(const std::string& name)
    {
        {
            std::lock_guard<std::mutex> guard(_mutex);
            _raised.insert(name);
        }
        _changed.notify_all();
    }
    // True when raised within that many milliseconds (a bound against a hang,
    // or the time a shutdown that does not wait would need to end).
    bool waitFor(const std::string& name, int milliseconds)
    {
        std::unique_lock<std::mutex> guard(_mutex);
        return _changed.wait_for(guard, std::chrono::milliseconds(milliseconds),
                                 [&] { return _raised.count(name) != 0; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::set<std::string> _raised;
};

// Runs a calculation function of the test's own through the plug-in's call
// frame, on a thread of its own as the host would.
std::thread callOnItsOwnThread(std::function<void(PluginFunctionCall&)> body)
{
    return std::thread([body] {
        fmx::ExprEnvAutoPtr environment;
        fmx::DataVectAutoPtr parameters;
        fmx::DataAutoPtr result;
        pluginFunctionFrame("RTL_Slow", __LINE__, *environment, *parameters, *result, body);
    });
}

// The text a callback answers with no arguments.
std::string answerOf(fmx::ExtPluginType callback)
{
    fmx::ExprEnvAutoPtr environment;
    fmx::DataVectAutoPtr parameters;
    fmx::DataAutoPtr result;
    callback(0, *environment, *parameters, *result);
    const fmx::Text& text = result->GetAsText();
    std::u16string units(text.GetSize(), u'\0');
    if (!units.empty())
        text.GetUnicode(reinterpret_cast<fmx::unichar16*>(units.data()), 0, static_cast<fmx::uint32>(units.size()));
    return moxhost::hostUtf8(units);
}

// The preferences object in the store, looked up under the lock; null when
// there is none.
PluginPrefsEx* storePrefs(std::string* outError = nullptr)
{
    PluginConfigLockHold hold;
    MoxVariableArray::const_iterator position;
    const std::string error = utf8(getPluginConfigVar(uc("PluginPrefs"), &position));
    if (outError != nullptr)
        *outError = error;
    return error.empty() ? static_cast<PluginPrefsEx*>(position->pointerValue()) : nullptr;
}

const char kClosedAnswer[] = "Could not get PluginVarsCache Config Var: Plugin Config Variables are NULL.";

// Holds the plug-in thread at its very start until opened.
std::mutex gGateMutex;
std::condition_variable gGate;
bool gGateOpen = true;
void setGate(bool open)
{
    {
        std::lock_guard<std::mutex> guard(gGateMutex);
        gGateOpen = open;
    }
    gGate.notify_all();
}
void waitAtGate()
{
    std::unique_lock<std::mutex> guard(gGateMutex);
    gGate.wait(guard, [] { return gGateOpen; });
}
// Start-up's clock, running so fast that its wait for the thread ends at once.
std::atomic<std::uint32_t> gSeconds{1000};
MoxDateTime racingClock()
{
    return clockReadingAt(gSeconds.fetch_add(4));
}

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
    struct Case {
        fmx::uchar level;
        int asks;
    } cases[] = {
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
    struct Step {
        fmx::uchar level;
        int envAnswer;
        bool pendingAfter;
    } steps[] = {
        {4, 0, true},   // unsafe: nothing runs
        {0, 1, true},   // no current environment: nothing runs
        {2, 0, false},  // safe, with an environment: the statement runs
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
    struct Case {
        std::uint32_t size;
        std::u16string units;
    } cases[] = {
        {5, u"Mox S"},                                 // cut, and nothing behind it
        {11, u"Mox Sorvane"},                          // exactly full
        {12, std::u16string(u"Mox Sorvane") + u'\0'},  // room left: 0-terminated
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
    struct Case {
        const char* injected;
        int nth;
        int code;
        std::int16_t refusedID;
    } cases[] = {
        {nullptr, 0, 0, 1000},                               // the host refuses Version
        {nullptr, 0, 0, 1003},                               // ... or the last row
        {"FM_ExprEnv_RegisterExternalFunctionEx", 2, 1, 0},  // a host error on the second row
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

TEST_F(Lifecycle, AStartWhoseThreadNeverReportsIsRefusedAndRegistersNothing)
{
    setGate(false);
    setPluginThreadStartHook(&waitAtGate);
    setPluginThreadShutdownWait(100);
    const MoxClock previous = setMoxThreadClock(&racingClock);
    EXPECT_EQ(start(), -2);
    setMoxThreadClock(previous);
    EXPECT_EQ(currentPluginThread(), nullptr);
    EXPECT_TRUE(Host::instance().registeredFunctions().empty());
    setGate(true);  // the thread given up on goes without setting up
    setPluginThreadStartHook(nullptr);
    setPluginThreadShutdownWait(0);
    send(fmx::kFMXT_Shutdown);

    // With a thread that reports, the start goes through and the calls work.
    ASSERT_EQ(start(), 56);
    EXPECT_EQ(Host::instance().registeredFunctions().size(), functionCatalogue().size());
    EXPECT_EQ(answerOf(VersionFunctionCallback), "Mox Sorvane v.2.1.0 (Mox Core v.5.4.4.1)");
}

TEST_F(Lifecycle, ShutdownWaitsForTheCallsStillRunningBeforeTearingDown)
{
    ASSERT_EQ(start(), 56);
    Signals signals;
    Host::instance().onCall("FM_ExprEnv_UnRegisterExternalFunction", [&] { signals.raise("removing"); });
    bool shutdownWasOver = true;
    std::string lookupError = "not looked up";
    std::string saveError = "not saved";
    std::string lateAnswer;
    std::thread caller = callOnItsOwnThread([&](PluginFunctionCall& call) {
        signals.raise("inside");
        signals.waitFor("removing", 10000);
        // Long enough for a shutdown that does not wait to be over.
        shutdownWasOver = signals.waitFor("shut down", 500);
        // A call that comes now finds the plug-in gone.
        std::thread([&] { lateAnswer = answerOf(VersionFunctionCallback); }).join();
        // This one still has all it had.
        PluginPrefsEx* prefs = storePrefs(&lookupError);
        if (prefs != nullptr) {
            PluginConfigLockHold hold;
            EXPECT_TRUE(prefs->setStringPref(uc("Colour"), uc("red")).empty());
            ucstring error;
            saveError = prefs->save(&error) ? "" : utf8(error);
        }
        call.result.setStringValue(uc("done"));
    });
    ASSERT_TRUE(signals.waitFor("inside", 10000));
    std::thread stopper([&] {
        send(fmx::kFMXT_Shutdown);
        signals.raise("shut down");
    });
    stopper.join();
    caller.join();
    started = false;

    EXPECT_FALSE(shutdownWasOver);
    EXPECT_EQ(lookupError, "");
    EXPECT_EQ(saveError, "");
    EXPECT_EQ(lateAnswer, std::string("ERROR: Version: ") + kClosedAnswer);
    // Then the teardown ran in full.
    EXPECT_EQ(currentPluginThread(), nullptr);
    EXPECT_FALSE(moxMultiThreaded());
    EXPECT_EQ(storePrefs(), nullptr);
    EXPECT_TRUE(Host::instance().registeredFunctions().empty());
}

TEST_F(Lifecycle, ACallStillRunningAfterShutdownsWaitKeepsWhatItHolds)
{
    ASSERT_EQ(start(), 56);
    setPluginConfigLockWait(200);  // shutdown waits as long as the lock would
    Signals signals;
    std::string saveError = "not saved";
    std::string lookupAfter;
    bool entryKept = false;
    std::thread caller = callOnItsOwnThread([&](PluginFunctionCall& call) {
        PluginPrefsEx* prefs = storePrefs();
        signals.raise("inside");
        signals.waitFor("shut down", 10000);
        // Its session entry and the preferences it reached are still there.
        entryKept = call.pluginVars != nullptr && call.pluginVars->threadID == pluginCurrentThreadToken();
        if (prefs != nullptr) {
            EXPECT_TRUE(prefs->setStringPref(uc("Colour"), uc("blue")).empty());
            ucstring error;
            saveError = prefs->save(&error) ? "" : utf8(error);
        }
        // But nobody finds the store any more.
        storePrefs(&lookupAfter);
        call.result.setStringValue(uc("done"));
    });
    ASSERT_TRUE(signals.waitFor("inside", 10000));
    send(fmx::kFMXT_Shutdown);
    started = false;
    EXPECT_EQ(currentPluginThread(), nullptr);
    EXPECT_EQ(answerOf(VersionFunctionCallback), std::string("ERROR: Version: ") + kClosedAnswer);
    signals.raise("shut down");
    caller.join();
    setPluginConfigLockWait(0);

    EXPECT_TRUE(entryKept);
    EXPECT_EQ(saveError, "");
    EXPECT_EQ(lookupAfter, "Plugin Config Variables are NULL.");
    // A new start begins from nothing and finds the preferences saved.
    ASSERT_EQ(start(), 56);
    PluginPrefsEx* prefs = storePrefs();
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(utf8(prefs->pref(uc("Colour"), MoxVariable()).variableAsString()), "blue");
    EXPECT_EQ(answerOf(VersionFunctionCallback), "Mox Sorvane v.2.1.0 (Mox Core v.5.4.4.1)");
}

TEST_F(Lifecycle, ConfigureLeavesTheLockFreeWhileTheHostRegistersAgain)
{
    ASSERT_EQ(start(), 56);
    auto& h = Host::instance();
    const std::uint64_t session = h.createSession(u"People");
    // Inside each host call another thread tries the lock.
    std::mutex answersMutex;
    std::vector<std::string> answers;
    auto tryTheLock = [&] {
        std::string answer;
        std::thread([&] {
            answer = utf8(lockPluginConfigLock(100));
            if (answer.empty())
                unlockPluginConfigLock();
        }).join();
        std::lock_guard<std::mutex> guard(answersMutex);
        answers.push_back(answer);
    };
    h.onCall("FM_ExprEnv_UnRegisterExternalFunction", tryTheLock);
    h.onCall("FM_ExprEnv_RegisterExternalFunctionEx", tryTheLock);
    const auto answer = h.evaluate(session, u"MoxSorvane_Configure(\"SET\"; \"AddHelp\"; \"no\")");
    h.clearFailures();

    EXPECT_EQ(moxhost::hostValueDisplayText(answer.value), u"Preference set.");
    // The 21 file functions and the catalogue removed, then the catalogue registered.
    ASSERT_EQ(answers.size(), 21u + 2 * functionCatalogue().size());
    for (std::size_t i = 0; i < answers.size(); ++i)
        EXPECT_EQ(answers[i], "") << "host call " << i;
    const auto functions = h.registeredFunctions();
    ASSERT_EQ(functions.size(), functionCatalogue().size());
    // Registered again without their help comments, as the preference says.
    for (const auto& f : functions)
        EXPECT_EQ(f.prototype.find(u"/*"), std::u16string::npos) << moxhost::hostUtf8(f.prototype);
    const auto version =
        std::find_if(functions.begin(), functions.end(), [](const auto& f) { return f.name == u"MoxSorvane_Version"; });
    ASSERT_NE(version, functions.end());
    EXPECT_EQ(version->prototype, u"MoxSorvane_Version");
}
