// One idle pass over the host-script queue in the plug-in configuration
// store: what is started, kept for a retry or retired, the last-user
// variables the script sees, and an event removed while the host ran it.
#include "FMPScript.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PluginParameter.h"
#include "RuntimeCoreHost.h"
#include "runtime/PluginSeams.h"

namespace {

ucstring U(std::u16string_view s)
{
    return ucstring(s.begin(), s.end());
}

struct Started {
    std::u16string script;
    std::u16string lastUserName;
    std::u16string lastUserData;
};
std::vector<Started> gStarted;
fmx::errcode gAnswer = 0;
std::function<void()> gDuringCall;

std::u16string configText(const char16_t* name)
{
    MoxVariableArray::const_iterator var;
    EXPECT_EQ(ucstringToUTF8String(getPluginConfigVar(U(name), &var)), "");
    const ucstring& s = var->stringValue();
    return std::u16string(s.begin(), s.end());
}

// The host's start-script call-back: records what it was asked while the
// queue's lock is not held, as a started script would see the variables.
fmx::errcode startScript(const fmx::Text*, const fmx::Text* scriptName, fmx::uchar, const fmx::Data*)
{
    Started s;
    ucstring name = ucstringFromFMXText(*scriptName);
    s.script.assign(name.begin(), name.end());
    {
        PluginConfigLockHold hold;
        s.lastUserName = configText(u"FMPScriptLastUserName");
        s.lastUserData = configText(u"FMPScriptLastUserData");
    }
    gStarted.push_back(s);
    if (gDuringCall)
        gDuringCall();
    return gAnswer;
}

// The stores as the plug-in thread builds them, and a call structure of the
// test's own whose start-script call-back records each start.
class ScriptQueueTest : public rtcore::HostStoreFixture {
protected:
    void SetUp() override
    {
        rtcore::HostStoreFixture::SetUp();
        gStarted.clear();
        gAnswer = 0;
        gDuringCall = nullptr;
        call.cStartScript = &startScript;
        previous = gFMX_ExternCallPtr.exchange(&call);
    }
    void TearDown() override
    {
        gFMX_ExternCallPtr = previous;
        gDuringCall = nullptr;
        rtcore::HostStoreFixture::TearDown();
    }
    // The store's queue; used under the lock.
    static FMPScriptList& list()
    {
        MoxVariableArray::const_iterator var;
        EXPECT_EQ(ucstringToUTF8String(getPluginConfigVar(U(u"FMPScripts"), &var)), "");
        return *reinterpret_cast<FMPScriptList*>(static_cast<std::intptr_t>(var->integerValue()));
    }
    static void add(const FMPScript& e)
    {
        PluginConfigLockHold hold;
        (e.eventType() == 0 && e.userName().empty() ? list().mutableImmediateQueue() : list().mutableTimedQueue())
            .push_back(e);
    }
    static std::size_t queued()
    {
        PluginConfigLockHold hold;
        return list().immediateQueue().size() + list().timedQueue().size();
    }
    static FMPScript script(const char* id, std::uint32_t type, bool repeating = false)
    {
        FMPScript e;
        e.mutableScriptID() = id;
        e.setEventType(type);
        e.mutableDbName() = U(u"Sales");
        e.mutableScriptName() = U(std::u16string(id, id + std::char_traits<char>::length(id)));
        e.mutableUserName() = U(u"ann");
        e.mutableScriptParameter() = U(u"p1");
        e.setRepeating(repeating);
        return e;  // interval 0 and due at its making: due at once
    }

    FMX_ExternCallStruct call{};
    FMX_ExternCallStruct* previous = nullptr;
};

TEST_F(ScriptQueueTest, AnEmptyQueueDoesNothing)
{
    processFMPScripts(true, ScriptPriorityNormal, 0);
    EXPECT_TRUE(gStarted.empty());
}

TEST_F(ScriptQueueTest, AStartedEventIsRetiredUnlessItRepeats)
{
    struct Case {
        const char* id;
        std::uint32_t type;
        bool repeating;
        std::size_t left;
    } cases[] = {{"once", 1, false, 0}, {"interval", 2, true, 1}, {"plain interval", 2, false, 0}};
    for (const auto& c : cases) {
        gStarted.clear();
        {
            PluginConfigLockHold hold;
            list().mutableTimedQueue().clear();
        }
        add(script(c.id, c.type, c.repeating));
        processFMPScripts(true, ScriptPriorityNormal, 0);
        ASSERT_EQ(gStarted.size(), 1u) << c.id;
        EXPECT_EQ(gStarted[0].lastUserName, u"ann");
        EXPECT_EQ(gStarted[0].lastUserData, u"p1");
        EXPECT_EQ(queued(), c.left) << c.id;
    }
}

TEST_F(ScriptQueueTest, AFailedStartIsRetriedTwentyTimesThenRetired)
{
    gAnswer = 100;
    add(script("flaky", 1));
    for (int pass = 1; pass <= 21; ++pass) {
        processFMPScripts(true, ScriptPriorityNormal, 0);
        PluginConfigLockHold hold;
        if (pass <= 20) {
            ASSERT_EQ(list().timedQueue().size(), 1u) << pass;
            EXPECT_EQ(list().timedQueue()[0].tryCount(), pass);
            EXPECT_EQ(configText(u"FMPScriptLastUserName"), u"");
        } else {
            EXPECT_TRUE(list().timedQueue().empty());
        }
    }
    EXPECT_EQ(gStarted.size(), 21u);
}

TEST_F(ScriptQueueTest, DisabledOrNamelessEventsAreRetiredWithoutAHostCall)
{
    FMPScript nameless = script("nameless", 1);
    nameless.mutableScriptName().clear();
    add(nameless);
    processFMPScripts(true, ScriptPriorityNormal, 0);
    add(script("disabled", 1));
    processFMPScripts(false, ScriptPriorityNormal, 0);
    EXPECT_TRUE(gStarted.empty());
    EXPECT_EQ(queued(), 0u);
}

// The lock is not held while the host starts a script, so another idle pass
// may run meanwhile: the event being started is marked and no second pass
// starts it again. Once its call is over the mark is gone, and a repeating
// event is started again at its next turn.
TEST_F(ScriptQueueTest, AnEventBeingStartedIsNotStartedAgainByAPassMeanwhile)
{
    struct Case {
        const char* id;
        std::uint32_t type;
        bool repeating;
        std::size_t left;
    } cases[] = {{"date", 1, false, 0}, {"immediate", 0, false, 0}, {"repeating interval", 2, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        gStarted.clear();
        FMPScript e = script(c.id, c.type, c.repeating);
        if (c.type == 0)
            e.mutableUserName().clear();  // the immediate queue
        add(e);
        static bool nested;
        nested = false;
        gDuringCall = [] {
            if (nested)
                return;
            nested = true;
            std::thread other([] { processFMPScripts(true, ScriptPriorityNormal, 0); });
            other.join();
        };
        processFMPScripts(true, ScriptPriorityNormal, 0);
        gDuringCall = nullptr;
        EXPECT_EQ(gStarted.size(), 1u);
        EXPECT_EQ(queued(), c.left);
        processFMPScripts(true, ScriptPriorityNormal, 0);
        EXPECT_EQ(gStarted.size(), 1u + c.left);
        PluginConfigLockHold hold;
        list().mutableImmediateQueue().clear();
        list().mutableTimedQueue().clear();
    }
}

// When the lock cannot be had again after the call, the event is left as it
// was; the next pass clears its mark, so it is not held up for good.
TEST_F(ScriptQueueTest, AnEventWhoseCallCouldNotBeRecordedRunsAtTheNextPass)
{
    add(script("stranded", 1));
    setPluginConfigLockWait(50);
    static std::atomic<bool> held, release;
    held = false;
    release = false;
    std::thread holder;
    gDuringCall = [&holder] {
        holder = std::thread([] {
            PluginConfigLockHold hold;
            held = true;
            while (!release)
                std::this_thread::yield();
        });
        while (!held)
            std::this_thread::yield();
    };
    processFMPScripts(true, ScriptPriorityNormal, 0);
    release = true;
    holder.join();
    gDuringCall = nullptr;
    setPluginConfigLockWait(0);
    ASSERT_EQ(gStarted.size(), 1u);
    {
        PluginConfigLockHold hold;
        ASSERT_EQ(list().timedQueue().size(), 1u);
        EXPECT_EQ(list().timedQueue()[0].tryCount(), 0);
    }
    processFMPScripts(true, ScriptPriorityNormal, 0);
    EXPECT_EQ(gStarted.size(), 2u);
    EXPECT_EQ(queued(), 0u);
}

// The host call runs without the lock, so the queue may change meanwhile:
// the event is found again by its ID, and one that is gone is left alone.
TEST_F(ScriptQueueTest, TheEventIsFoundAgainByIDAfterTheCall)
{
    add(script("first", 1));
    add(script("second", 1));
    gAnswer = 100;
    gDuringCall = [] {
        PluginConfigLockHold hold;
        auto& q = list().mutableTimedQueue();
        q.insert(q.begin(), script("pushed in front", 3));  // an idle event, never due here
    };
    processFMPScripts(true, ScriptPriorityNormal, 0);
    {
        PluginConfigLockHold hold;
        FMPScriptPosition at;
        ASSERT_TRUE(list().getEventByID("second", &at));
        EXPECT_EQ(at.event().tryCount(), 1);
        ASSERT_TRUE(list().getEventByID("pushed in front", &at));
        EXPECT_EQ(at.event().tryCount(), 0);
    }
    gDuringCall = [] {
        PluginConfigLockHold hold;
        list().mutableTimedQueue().clear();
    };
    processFMPScripts(true, ScriptPriorityNormal, 0);
    EXPECT_EQ(queued(), 0u);
}

}  // namespace
