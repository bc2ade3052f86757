// The call frame: functionEnd writes every variable type into a host value
// in the first argument's locale, and the frame's failure texts reach the
// host as the callback's result.
#include "PluginCallFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "PluginParameter.h"
#include "RuntimeCoreHost.h"
#include "runtime/PluginSeams.h"

using namespace rtcore;

namespace {

// Calls functionEnd directly, with no registered callback and no calculation, so the written value
// can be looked at in its native type rather than as display text.
class CallFrameTest : public HostStoreFixture {
protected:
    // The host value functionEnd wrote for `result`, with the arguments given.
    std::unique_ptr<fmx::DataAutoPtr> written(const MoxVariable& result, bool withArgument)
    {
        fmx::DataVectAutoPtr params;
        if (withArgument) {
            fmx::DataAutoPtr argument;
            fmx::TextAutoPtr t;
            assign(*t, u"x");
            // This locale differs from the system one the result falls back to, so the locale of
            // the result tells whether it was taken from the argument.
            fmx::LocaleAutoPtr invalid(fmx::kLocaleInvalid);
            argument->SetAsText(*t, *invalid);
            params->PushBack(*argument);
        }
        auto out = std::make_unique<fmx::DataAutoPtr>();
        // The value already holds a text, which lets the empty-text case show that functionEnd
        // wrote nothing.
        fmx::TextAutoPtr before;
        assign(*before, u"as passed");
        fmx::LocaleAutoPtr locale;
        (*out)->SetAsText(*before, *locale);
        functionEnd(result, **out, *params);
        return out;
    }
};

MoxDateTime dateTimeOf(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    MoxDateTimeComponents parts;
    parts.year = year;
    parts.month = month;
    parts.day = day;
    parts.hour = hour;
    parts.minute = minute;
    parts.second = second;
    parts.millisecond = millisecond;
    MoxDateTime value;
    value.encodeDateTime(parts);
    return value;
}

TEST_F(CallFrameTest, FunctionEndWritesEveryTypeInTheFirstArgumentsLocale)
{
    // The month, day, hour, minute, second and millisecond all differ, so parts written in the
    // wrong place would be noticed. The 42 milliseconds come back as 42000 microseconds.
    const MoxDateTime when = dateTimeOf(2024, 12, 31, 23, 5, 9, 42);
    MoxVariableArray nested;
    nested.addStringVariable(uc("a"), uc("1"));

    struct Case {
        const char* label;
        std::function<void(MoxVariable&)> set;
        int nativeType;
        std::u16string text;  // expected text form, when the type is text
        long long number;     // expected whole number, when the type is number
    };
    // The large integers catch a conversion through 32 bits: 4294967296 + 7 would shrink to 7, and
    // 2147483648 would turn negative.
    const Case cases[] = {
        {"text", [](MoxVariable& v) { v.setStringValue(uc("Ann")); }, fmx::kDTText, u"Ann", 0},
        {"empty text leaves the value", [](MoxVariable& v) { v.setStringValue(ucstring()); }, fmx::kDTText,
         u"as passed", 0},
        {"array", [&](MoxVariable& v) { v.setArrayValue(nested); }, fmx::kDTText, u"", 0},
        {"integer", [](MoxVariable& v) { v.setIntegerValue(-42); }, fmx::kDTNumber, u"", -42},
        {"integer beyond 32 bits", [](MoxVariable& v) { v.setIntegerValue(4294967296LL + 7); }, fmx::kDTNumber, u"",
         4294967303LL},
        {"integer above 2^31", [](MoxVariable& v) { v.setIntegerValue(2147483648LL); }, fmx::kDTNumber, u"",
         2147483648LL},
        {"floating point", [](MoxVariable& v) { v.setFloatValue(2.5); }, fmx::kDTNumber, u"", 0},
        {"number as text", [](MoxVariable& v) { v.setFloatStringValue(uc("12")); }, fmx::kDTNumber, u"", 12},
        {"empty number as text", [](MoxVariable& v) { v.setFloatStringValue(ucstring()); }, fmx::kDTNumber, u"", 0},
        {"list",
         [](MoxVariable& v) {
             v.setListValue({uc("one"), uc("two")});
         },
         fmx::kDTText, u"one\rtwo", 0},
        {"date", [&](MoxVariable& v) { v.setDateValue(when); }, fmx::kDTDate, u"", 0},
        {"time", [&](MoxVariable& v) { v.setTimeValue(when); }, fmx::kDTTime, u"", 0},
        {"timestamp", [&](MoxVariable& v) { v.setTimestampValue(when); }, fmx::kDTTimeStamp, u"", 0},
        {"none", [](MoxVariable&) {}, fmx::kDTText, u"ERROR: Plugin Function did not set a result.", 0},
        {"pointer",
         [](MoxVariable& v) {
             // A pointer has no host form, so it is expected to give the same error text as a
             // variable that was never set.
             v.setPointerValue(&v);
             v.setType(MoxVariableTypePointer);
         },
         fmx::kDTText, u"ERROR: Plugin Function did not set a result.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case runs without and with an argument; without one there is no locale to borrow,
        // and the system locale is expected.
        for (bool withArgument : {false, true}) {
            MoxVariable result;
            c.set(result);
            const auto out = written(result, withArgument);
            // The first star opens the unique_ptr and the second the host's own pointer class; out
            // must outlive this reference.
            const fmx::Data& value = **out;
            ASSERT_EQ(value.GetNativeType(), c.nativeType);
            switch (c.nativeType) {
            case fmx::kDTText:
                // An empty expected text stands for the array case, whose exact form is not fixed
                // here; it only has to contain the letter a, the nested variable's name.
                if (!c.text.empty())
                    EXPECT_EQ(textOf(value.GetAsText()), c.text);
                else
                    EXPECT_NE(textOf(value.GetAsText()).find(u"a"), std::u16string::npos);
                // A value left as passed keeps the locale it came with, so it says nothing about
                // the one functionEnd chooses.
                if (c.text != u"as passed")
                    EXPECT_EQ(value.GetLocale().GetType(), withArgument ? fmx::kLocaleInvalid : fmx::kLocaleSystem);
                break;
            case fmx::kDTNumber:
                // The number field holds whole numbers only, so 2.5 is picked out by its label and
                // compared as a double.
                if (std::string(c.label) == "floating point")
                    EXPECT_DOUBLE_EQ(value.GetAsNumber().AsFloat(), 2.5);
                else
                    EXPECT_EQ(value.GetAsNumber().AsLong64(), c.number);
                break;
            case fmx::kDTDate:
                EXPECT_EQ(value.GetAsDate().GetYear(), 2024);
                EXPECT_EQ(value.GetAsDate().GetMonth(), 12);
                EXPECT_EQ(value.GetAsDate().GetDay(), 31);
                break;
            case fmx::kDTTime:
                EXPECT_EQ(value.GetAsTime().GetHour(), 23);
                EXPECT_EQ(value.GetAsTime().GetMinute(), 5);
                EXPECT_EQ(value.GetAsTime().GetSec(), 9);
                EXPECT_EQ(value.GetAsTime().GetUSec(), 42000);
                break;
            case fmx::kDTTimeStamp:
                EXPECT_EQ(value.GetAsTimeStamp().GetYear(), 2024);
                EXPECT_EQ(value.GetAsTimeStamp().GetDay(), 31);
                EXPECT_EQ(value.GetAsTimeStamp().GetHour(), 23);
                EXPECT_EQ(value.GetAsTimeStamp().GetUSec(), 42000);
                break;
            }
        }
    }
}

// RTC_Frame(mode): a callback in the frame whose body the test picks.
std::function<void(PluginFunctionCall&)> gBody;
// The host is given a plain function, which cannot carry a test's lambda, so the body is looked up
// in gBody at call time. A test can therefore change the body between two evaluations without
// registering again.
fmx::errcode frameCallback(fmx::int16, const fmx::ExprEnv& environment, const fmx::DataVect& inParams,
                           fmx::Data& outResult)
{
    return pluginFunctionFrame("RTC_Frame", __LINE__, environment, inParams, outResult,
                               [](PluginFunctionCall& call) { gBody(call); });
}

class FrameCallbackTest : public HostStoreFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it resets the host and creates the stores the frame
        // needs; the function is registered on that fresh host, taking 0 to 1 arguments.
        HostStoreFixture::SetUp();
        fmx::QuadCharAutoPtr creator('R', 'T', 'C', 'o');
        fmx::TextAutoPtr name, prototype;
        assign(*name, u"RTC_Frame");
        assign(*prototype, u"RTC_Frame(x)");
        ASSERT_EQ(fmx::ExprEnv::RegisterExternalFunction(*creator, 1, *name, *prototype, 0, 1,
                                                         fmx::kMayEvaluateOnServer, &frameCallback),
                  0);
    }
    void TearDown() override
    {
        fmx::QuadCharAutoPtr creator('R', 'T', 'C', 'o');
        // The creator code and the id 1 must match those used in SetUp. The function goes before
        // the base class shuts the stores down, so it cannot be called without them.
        fmx::ExprEnv::UnRegisterExternalFunction(*creator, 1);
        gBody = nullptr;
        HostStoreFixture::TearDown();
    }
    std::string call(const std::u16string& calc)
    {
        const moxhost::HostAnswer answer = host().evaluate(sessionA, calc);
        // Errors of the frame come back as ordinary text starting with "ERROR:", not as host
        // errors, so the host's code is expected to be 0 in the failure tests too.
        EXPECT_EQ(answer.error, 0) << moxhost::hostUtf8(answer.errorText);
        return moxhost::hostUtf8(moxhost::hostValueDisplayText(answer.value));
    }
};

TEST_F(FrameCallbackTest, ParametersArriveAsVariablesAndTheResultGoesBack)
{
    gBody = [](PluginFunctionCall& call) {
        // This ASSERT leaves only the lambda. The result would then stay unset, and the frame's
        // error text would fail the comparison below.
        ASSERT_EQ(call.params.size(), 1u);
        EXPECT_NE(call.pluginVars, nullptr);
        call.result.setStringValue(call.params.begin()->variableAsString() + uc("!"));
    };
    EXPECT_EQ(call(u"RTC_Frame(\"hi\")"), "hi!");

    gBody = [](PluginFunctionCall& call) { call.result.setIntegerValue(5000000000LL); };
    EXPECT_EQ(call(u"RTC_Frame(1)"), "5000000000");
}

TEST_F(FrameCallbackTest, TheFramesFailureTexts)
{
    // The first two texts do not name the function; an error set through setError does, as
    // "RTC_Frame: ".
    gBody = [](PluginFunctionCall&) {};
    EXPECT_EQ(call(u"RTC_Frame(1)"), "ERROR: Plugin Function did not set a result.");

    gBody = [](PluginFunctionCall&) { throw std::runtime_error("boom"); };
    EXPECT_EQ(call(u"RTC_Frame(1)"), "ERROR: Plug-in Function caught an unhandled exception.");

    gBody = [](PluginFunctionCall& call) { call.setError("Bad input."); };
    EXPECT_EQ(call(u"RTC_Frame(1)"), "ERROR: RTC_Frame: Bad input.");

    // A lock held elsewhere: the (shortened) wait runs out.
    gBody = [](PluginFunctionCall& call) { call.result.setStringValue(uc("ran")); };
    // The shortened wait stays in force for the rest of the test; the base TearDown sets it back
    // to 0.
    setPluginConfigLockWait(50);
    {
        std::thread holder;
        std::mutex m;
        std::condition_variable cv;
        bool locked = false, release = false;
        // The holder takes and releases the lock on its own thread, while the evaluation runs on
        // this one. The two flags fix the order: lock held, call times out, lock released.
        holder = std::thread([&] {
            EXPECT_TRUE(lockPluginConfigLock(30000).empty());
            {
                std::lock_guard<std::mutex> g(m);
                locked = true;
            }
            cv.notify_all();
            std::unique_lock<std::mutex> l(m);
            cv.wait(l, [&] { return release; });
            unlockPluginConfigLock();
        });
        {
            std::unique_lock<std::mutex> l(m);
            // The predicate covers a notification sent before this wait began as well as a
            // spurious wake-up, so the call cannot start before the lock is held.
            cv.wait(l, [&] { return locked; });
        }
        EXPECT_EQ(call(u"RTC_Frame(1)"),
                  "ERROR: RTC_Frame: Could not get Plugin Config Lock: Timed out trying to get Plugin Config Lock.");
        {
            std::lock_guard<std::mutex> g(m);
            release = true;
        }
        cv.notify_all();
        // After the join the lock is free, so the next call can be expected to run, and the thread
        // no longer uses the mutex and condition variable that go out of scope here.
        holder.join();
    }
    EXPECT_EQ(call(u"RTC_Frame(1)"), "ran");

    // No store: the session lookup's text, behind the function's prefix.
    pluginVariablesReset();
    // With multi-threading on, the call already stops at the lock, which went with the store. Only
    // once it is switched off below does the call get as far as the missing variables.
    pluginConfigShutdown();
    EXPECT_EQ(call(u"RTC_Frame(1)"),
              "ERROR: RTC_Frame: Could not get Plugin Config Lock: Plugin Config Lock not created.");
    setMoxMultiThreaded(false);
    EXPECT_EQ(call(u"RTC_Frame(1)"),
              "ERROR: RTC_Frame: Could not get PluginVarsCache Config Var: Plugin Config Variables are NULL.");
    // The store is created again, with multi-threading switched on first as in SetUp, so that
    // TearDown finds the state it expects.
    setMoxMultiThreaded(true);
    pluginConfigInit(56, 3, uc("Server 19.6.3"));
}

TEST_F(FrameCallbackTest, ASecretResultNeverReachesTheDebugLog)
{
    // Looks for a part of a line, where logged() wants the whole message, because the frame may
    // put other words around the answer.
    auto loggedContaining = [](const std::string& part) {
        std::lock_guard<std::mutex> guard(logMutex());
        for (const std::string& line : logLines())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    };
    // The plain answer goes first to prove that results are logged in this mode; without it,
    // finding no trace of the secret would prove nothing.
    storeDebugMode(DebugModeTypeOn);
    gBody = [](PluginFunctionCall& call) { call.result.setStringValue(uc("plain-answer")); };
    EXPECT_EQ(call(u"RTC_Frame(1)"), "plain-answer");
    EXPECT_TRUE(loggedContaining("plain-answer"));

    gBody = [](PluginFunctionCall& call) {
        call.result.setStringValue(uc("hunter2"));
        // The flag keeps the value out of the log only; the calculation still gets "hunter2" in
        // full.
        call.secretResult = true;
    };
    EXPECT_EQ(call(u"RTC_Frame(1)"), "hunter2");
    storeDebugMode(DebugModeTypeOff);
    EXPECT_FALSE(loggedContaining("hunter2"));
}

// The result's locale is given back to the host at the end of the frame; a
// refused delete there is logged, and the answer stands.
TEST_F(FrameCallbackTest, ARefusedDeleteOfTheResultsLocaleIsLoggedAndTheAnswerStands)
{
    gBody = [](PluginFunctionCall& call) { call.result.setStringValue(uc("answered")); };
    storeDebugMode(DebugModeTypeOn);
    for (int code : {1, 2}) {
        SCOPED_TRACE(code);
        {
            // The guard must end before the call below: captureLine takes the same mutex, which is
            // not recursive, and the call would block on its first debug line.
            std::lock_guard<std::mutex> guard(logMutex());
            logLines().clear();
        }
        host().injectFailure("FM_Locale_Delete", 1, code);
        EXPECT_EQ(call(u"RTC_Frame(1)"), "answered");
        // Clearing the failure in each round keeps it from reaching the next code or the
        // tear-down.
        host().clearFailures();
        const std::string told =
            "Could not release a host object: FM_Locale_Delete reported error " + std::to_string(code);
        std::lock_guard<std::mutex> guard(logMutex());
        EXPECT_NE(std::find_if(logLines().begin(), logLines().end(),
                               [&](const std::string& line) { return line.find(told) != std::string::npos; }),
                  logLines().end());
    }
    storeDebugMode(DebugModeTypeOff);
}

TEST_F(FrameCallbackTest, AHostFailureDuringTheConversionLeavesTheLockFree)
{
    gBody = [](PluginFunctionCall& call) { call.result.setStringValue(uc("ran")); };
    // The failure strikes while the frame reads its argument, before the body runs, and ends in
    // the same text as an exception thrown by the body.
    host().injectFailure("FM_DataVect_At", 1, 2);
    EXPECT_EQ(call(u"RTC_Frame(1)"), "ERROR: Plug-in Function caught an unhandled exception.");
    host().clearFailures();
    // Another thread can take the lock at once: nothing was left held.
    std::string answer;
    std::thread other([&] {
        // An empty text means the lock was taken, and only then may it be released. The answer is
        // read after the join, so it needs no lock of its own.
        answer = utf8(lockPluginConfigLock(50));
        if (answer.empty())
            unlockPluginConfigLock();
    });
    other.join();
    EXPECT_EQ(answer, "");
    EXPECT_EQ(call(u"RTC_Frame(1)"), "ran");
}

}  // namespace

namespace {

// Every call waits for the configuration lock once: the session lookup and
// the preferences check share that one hold, so a call never lets go of the
// lock half-way only to queue for it again behind other threads.
TEST_F(FrameCallbackTest, ACallWaitsForTheLockOnce)
{
    gBody = [](PluginFunctionCall& call) { call.result.setStringValue(uc("ran")); };
    int takes = 0;
    // The watcher refers to the local counter, so it has to be removed before the test returns.
    // The checks in the loop are EXPECTs, which let a failing round still reach that removal.
    setPluginConfigLockWatcher([&takes] { ++takes; });
    for (const char16_t* calc : {u"RTC_Frame(1)", u"RTC_Frame(2)"}) {
        // The count starts anew for each call, so the session's first call and the one after it
        // are both held to a single take.
        takes = 0;
        EXPECT_EQ(call(calc), "ran");
        EXPECT_EQ(takes, 1) << moxhost::hostUtf8(calc);
    }
    setPluginConfigLockWatcher(nullptr);
}

}  // namespace

namespace {

// The arguments are converted after the configuration lock is let go: another
// session's call can take it while this one is still reading its arguments
// from the host.
TEST_F(FrameCallbackTest, TheArgumentsAreConvertedWithoutTheConfigurationLock)
{
    gBody = [](PluginFunctionCall& call) { call.result.setStringValue(call.params.begin()->variableAsString()); };
    std::vector<std::string> otherTook;  // at each reading of an argument
    host().onCall("FM_DataVect_At", [&otherTook] {
        std::thread other([&otherTook] {
            // A wait of 0 succeeds only if the lock is free at that very moment, so each entry
            // records whether the frame held it while reading an argument.
            otherTook.push_back(utf8(lockPluginConfigLock(0)));
            if (otherTook.back().empty())
                unlockPluginConfigLock();
        });
        // Joining inside the hook holds the conversion until the try is over, so the vector is
        // never used by two threads at once.
        other.join();
    });
    EXPECT_EQ(call(u"RTC_Frame(\"argument\")"), "argument");
    // The hook refers to the local vector, so it is removed before that goes away.
    host().onCall("FM_DataVect_At", nullptr);
    // Without this check the loop would pass with no entries, even if the hook had never run.
    ASSERT_FALSE(otherTook.empty());
    for (const std::string& answer : otherTook)
        EXPECT_EQ(answer, "");
}

}  // namespace
