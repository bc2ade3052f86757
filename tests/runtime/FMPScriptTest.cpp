// The host-script queue: which event is due (with "now" given), finding and
// removing events, copying them, and the start-script call to the host.
#include "FMPScript.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "HostConstants.h"
#include "PluginParameter.h"
#include "fmx/fmx.h"

namespace {

// Copies the UTF-16 units one for one; no encoding is converted.
ucstring U(std::u16string_view s)
{
    return ucstring(s.begin(), s.end());
}

// Large enough that times such as kNow - 100 do not wrap below zero in unsigned arithmetic.
constexpr std::uint32_t kNow = 1'000'000;

// How `dueSeconds` counts depends on the type: type 1 is due at that second, type 2 at that second
// plus `interval`. The type 3 cases leave it 0 and use `interval` as the idle seconds needed.
FMPScript event(const char* id, std::uint32_t type, std::uint32_t dueSeconds = 0, std::uint32_t interval = 0,
                ScriptPriority priority = ScriptPriorityNormal)
{
    FMPScript e;
    e.mutableScriptID() = id;
    e.setEventType(type);
    e.mutableDateTime().setSeconds(dueSeconds);
    e.setInterval(interval);
    e.setPriority(priority);
    return e;
}

// Not a pure query: getNextEventAt re-arms interval events and marks idle ones in the list, so the
// outcome of a second call depends on the first. The chosen event stays queued. No test event may
// have the ID "none", as that text reports that nothing is due.
std::string chosen(FMPScriptList& list, ScriptPriority priority, std::uint32_t idleTime, std::uint32_t now = kNow)
{
    FMPScriptPosition at;
    if (!list.getNextEventAt(&at, priority, idleTime, now))
        return "none";
    return at.event().scriptID();
}

// `wanted` is the ID of the expected event, or "none". `idleTime` is the second at which the idle
// period began, not its length, and 0 means the host is not idle: read as a time, 0 would make the
// "idle events need an idle time" case due.
struct DueCase {
    const char* name;
    std::vector<FMPScript> immediate;
    std::vector<FMPScript> timed;
    ScriptPriority priority;
    std::uint32_t idleTime;
    const char* wanted;
};

class DueTest : public ::testing::TestWithParam<DueCase> {};

TEST_P(DueTest, ChoosesTheDueEvent)
{
    const DueCase& c = GetParam();
    FMPScriptList list;
    list.mutableImmediateQueue() = c.immediate;
    list.mutableTimedQueue() = c.timed;
    EXPECT_EQ(chosen(list, c.priority, c.idleTime), c.wanted);
}

const auto P = ScriptPriorityNormal;
// Has to rank above the normal priority: a pass asked for High must skip a normal event even in
// the immediate queue, which otherwise goes first.
const auto High = static_cast<ScriptPriority>(5);

// The pairs sit on either side of each limit. An interval event last set at kNow - 60 with
// interval 60 is due exactly at kNow, while one set at kNow - 10 has 50 seconds to go. An idle
// event needing 30 seconds is chosen when idling began at kNow - 30, but not at kNow - 29.
INSTANTIATE_TEST_SUITE_P(
    Queue, DueTest,
    ::testing::Values(
        DueCase{"both empty", {}, {}, P, 0, "none"},
        DueCase{"immediate wins over timed", {event("now", 0)}, {event("dt", 1, kNow - 5)}, P, 0, "now"},
        DueCase{"last due date-time wins",
                {},
                {event("a", 1, kNow - 50), event("b", 1, kNow - 10), event("c", 1, kNow + 1)},
                P,
                0,
                "b"},
        DueCase{"date-time due exactly now", {}, {event("a", 1, kNow)}, P, 0, "a"},
        DueCase{"interval not yet due", {}, {event("i", 2, kNow - 10, 60)}, P, 0, "none"},
        DueCase{"interval due", {}, {event("i", 2, kNow - 60, 60)}, P, 0, "i"},
        DueCase{"idle events need an idle time", {}, {event("idle", 3, 0, 30)}, P, 0, "none"},
        DueCase{"idle long enough", {}, {event("idle", 3, 0, 30)}, P, kNow - 30, "idle"},
        DueCase{"idle not long enough", {}, {event("idle", 3, 0, 30)}, P, kNow - 29, "none"},
        DueCase{"low priority skipped", {event("low", 0)}, {event("dt", 1, kNow - 1, 0, High)}, High, 0, "dt"},
        DueCase{"immediate in the timed queue", {}, {event("x", 0)}, P, 0, "x"},
        DueCase{"unknown kind skipped", {}, {event("odd", 9)}, P, 0, "none"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "both empty" becomes
        // "both_empty". Names must stay unique after this replacement. The cast matters because
        // isalnum is undefined for negative char values.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// An interval event re-arms when chosen, even when a later event replaces it
// as the walk's result.
TEST(FMPScriptList, AnIntervalEventReArmsWhenChosen)
{
    FMPScriptList list;
    // The interval event fell due at kNow - 100 + 60 = kNow - 40, so the walk picks it and sets
    // its time to kNow before the date-time event takes its place.
    list.mutableTimedQueue() = {event("i", 2, kNow - 100, 60), event("dt", 1, kNow - 1)};
    EXPECT_EQ(chosen(list, P, 0), "dt");
    EXPECT_EQ(list.timedQueue()[0].dateTime().seconds(), kNow);
    // Choosing did not remove the date-time event, so it is dropped here to leave the re-armed one
    // alone. That one is next due at kNow + 60, and one second earlier nothing is.
    list.mutableTimedQueue().pop_back();
    EXPECT_EQ(chosen(list, P, 0, kNow + 59), "none");
    EXPECT_EQ(chosen(list, P, 0, kNow + 60), "i");
}

// An idle event fires once per idle period and again after the host was busy.
TEST(FMPScriptList, AnIdleEventFiresOncePerIdlePeriod)
{
    FMPScriptList list;
    list.mutableTimedQueue() = {event("idle", 3, 0, 30)};
    // Idle for 40 seconds against the 30 needed, so the event fires and is marked. The same idle
    // period then gives nothing. At only 5 idle seconds the pass chooses nothing but clears the
    // mark, which lets the last call fire again.
    EXPECT_EQ(chosen(list, P, kNow - 40), "idle");
    EXPECT_EQ(chosen(list, P, kNow - 40), "none");
    EXPECT_EQ(chosen(list, P, kNow - 5), "none");  // a new idle period began
    EXPECT_FALSE(list.timedQueue()[0].idleFired());
    EXPECT_EQ(chosen(list, P, kNow - 40), "idle");
}

TEST(FMPScriptList, FindsAndRemovesByID)
{
    FMPScriptList list;
    // "b" stands in both queues on purpose: the lookup must find the immediate one first, and the
    // timed one only once that is removed.
    list.mutableImmediateQueue() = {event("a", 0), event("b", 0)};
    list.mutableTimedQueue() = {event("b", 1), event("c", 2)};
    FMPScriptPosition at;
    ASSERT_TRUE(list.getEventByID("b", &at));
    EXPECT_EQ(at.queue, &list.mutableImmediateQueue());
    list.removeEvent(at);
    ASSERT_TRUE(list.getEventByID("b", &at));
    EXPECT_EQ(at.queue, &list.mutableTimedQueue());
    list.removeEvent(at);
    EXPECT_FALSE(list.getEventByID("b", &at));
    EXPECT_FALSE(list.getEventByID("B", &at));  // exact comparison
    // "a" is still queued, so it is the null position that makes this false.
    EXPECT_FALSE(list.getEventByID("a", nullptr));
    EXPECT_FALSE(list.getNextEventAt(nullptr, P, 0, kNow));
    // A position that names nothing of the list changes nothing.
    FMPScriptQueue other;
    list.removeEvent(FMPScriptPosition{&other, 0});
    list.removeEvent(FMPScriptPosition{&list.mutableTimedQueue(), 7});
    // "a" and "c" remain.
    EXPECT_EQ(list.immediateQueue().size() + list.timedQueue().size(), 2u);
}

TEST(FMPScript, CopiesEveryField)
{
    // A field added to FMPScript has to be set and compared here too, or a copy that drops it goes
    // unnoticed.
    FMPScript e = event("id", 2, 12345, 60, High);
    e.setTryCount(3);
    e.mutableUserName() = U(u"user");
    e.mutableDbName() = U(u"db");
    e.mutableScriptName() = U(u"script");
    e.mutableScriptParameter() = U(u"param");
    e.setRepeating(true);
    e.setSpareFlag(true);
    e.setIdleFired(true);
    e.setScriptControl(2);
    FMPScript copy;
    copy = e;
    FMPScript& same = copy;
    copy = same;  // self-assignment changes nothing
    EXPECT_EQ(copy.scriptID(), "id");
    EXPECT_EQ(copy.eventType(), 2u);
    EXPECT_EQ(copy.tryCount(), 3);
    EXPECT_EQ(copy.userName(), U(u"user"));
    EXPECT_EQ(copy.dbName(), U(u"db"));
    EXPECT_EQ(copy.scriptName(), U(u"script"));
    EXPECT_EQ(copy.scriptParameter(), U(u"param"));
    EXPECT_EQ(copy.dateTime().seconds(), 12345u);
    EXPECT_EQ(copy.interval(), 60u);
    EXPECT_TRUE(copy.repeating() && copy.spareFlag() && copy.idleFired());
    EXPECT_EQ(copy.priority(), High);
    EXPECT_EQ(copy.scriptControl(), 2);
}

// ---- the host call, through a call structure of the test's own

struct StartCall {
    // Copies of the texts, so they can be checked after the call-back has returned. `hadParameter`
    // tells a null parameter from an empty one, and no unsigned control value can equal the
    // initial -1.
    std::u16string file, script, parameter;
    bool hadParameter = false;
    int control = -1;
};
std::vector<StartCall> gCalls;
// Returned by the call-back as the host's answer: 0 accepts the start, and the tests use 100 for a
// refusal.
fmx::errcode gAnswer = 0;

// Stands in for the host. It is a plain function pointer without a context argument, so it reports
// through the globals above, which SetUp resets.
fmx::errcode startScript(const fmx::Text* fileName, const fmx::Text* scriptName, fmx::uchar control,
                         const fmx::Data* parameter)
{
    StartCall c;
    ucstring f = ucstringFromFMXText(*fileName), s = ucstringFromFMXText(*scriptName);
    c.file.assign(f.begin(), f.end());
    c.script.assign(s.begin(), s.end());
    c.control = control;
    c.hadParameter = parameter != nullptr;
    if (parameter != nullptr) {
        EXPECT_EQ(parameter->GetNativeType(), fmx::kDTText);
        ucstring p = ucstringFromFMXText(parameter->GetAsText());
        c.parameter.assign(p.begin(), p.end());
    }
    gCalls.push_back(c);
    return gAnswer;
}

class CallScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gCalls.clear();
        gAnswer = 0;
        call.cStartScript = &startScript;
        // Published only after the call-back is set. The earlier pointer is kept for TearDown,
        // since `call` dies with the fixture and must not stay reachable.
        previous = gFMX_ExternCallPtr.exchange(&call);
    }
    void TearDown() override { gFMX_ExternCallPtr = previous; }
    FMX_ExternCallStruct call{};
    FMX_ExternCallStruct* previous = nullptr;
};

TEST_F(CallScriptTest, AsksTheHostWithOrWithoutAParameter)
{
    // `asked` and `accepted` differ when the host refuses: answer 100 gives one recorded call and
    // a false result. An empty file or script name is turned down before the host is reached, even
    // though the answer would be 0.
    struct Case {
        const char16_t* db;
        const char16_t* script;
        const char16_t* parameter;
        fmx::errcode answer;
        bool accepted;
        bool asked;
    } cases[] = {
        {u"Sales", u"Nightly", u"", 0, true, true},    {u"Sales", u"Nightly", u"run=1", 0, true, true},
        {u"Sales", u"Nightly", u"", 100, false, true}, {u"", u"Nightly", u"x", 0, false, false},
        {u"Sales", u"", u"x", 0, false, false},
    };
    for (const auto& c : cases) {
        gCalls.clear();
        gAnswer = c.answer;
        EXPECT_EQ(callFMPScript(U(c.db), U(c.script), U(c.parameter), 3), c.accepted);
        ASSERT_EQ(gCalls.size(), c.asked ? 1u : 0u);
        // Without a call there is no gCalls[0] to read.
        if (!c.asked)
            continue;
        EXPECT_EQ(gCalls[0].file, c.db);
        EXPECT_EQ(gCalls[0].script, c.script);
        EXPECT_EQ(gCalls[0].control, 3);
        // An empty parameter text must reach the host as a null pointer, not as empty data.
        EXPECT_EQ(gCalls[0].hadParameter, std::u16string(c.parameter) != u"");
        EXPECT_EQ(gCalls[0].parameter, c.parameter);
    }
}

TEST_F(CallScriptTest, WithoutACallStructureNothingIsAsked)
{
    // TearDown puts the earlier pointer back, so clearing it here does not affect later tests.
    gFMX_ExternCallPtr = nullptr;
    EXPECT_FALSE(callFMPScript(U(u"Sales"), U(u"Nightly"), U(u""), 0));
    EXPECT_TRUE(gCalls.empty());
}

}  // namespace
