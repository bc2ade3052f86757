// Every registered function of the built plug-in, called with each of its
// sample arguments while one of the host calls it makes fails: each FM_
// function the call uses, with code 1 (out of memory) and code 2 (any other
// error), at its first, second and third use. The process must live, the
// host must get error 0 and the function must answer a text (or its own
// answer, where the call that failed was one it can do without). Under ASan the
// leak check at exit shows that nothing was left behind.
//
// A function joins the sweep by its row in kSamples; a registered function
// without a row fails the sweep, so a new function cannot be left out. Each
// function is a case of its own, so that ctest can run them side by side.
#include "HostTestSupport.h"
#include "SweepLayout.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Arguments to call each function with, written as they follow the name in a
// calculation ("" calls it without any).
const std::map<std::u16string, std::vector<std::u16string>> kSamples = {
    {u"MoxSorvane_Configure",
     {u"", u"(\"GET\"; \"DebugMode\")", u"(\"GET\"; \"Nope\")", u"(\"SET\"; \"SweepPref\"; \"on\")",
      u"(\"SET\"; \"SweepPassword\"; \"secret\")"}},
    {u"MoxSorvane_Version", {u"", u"(\"autoupdate\")", u"(\"about\")"}},
    {u"MoxSorvane_VersionAutoUpdate", {u""}},
    {u"MoxSorvane_EscapeQuotes", {u"(\"O'Brien\")", u"(3.1415926)"}},
    {u"MoxSorvane_GetAsSQLDate", {u"(Date(3; 7; 2024))", u"(Timestamp(Date(3; 7; 2024); Time(14; 5; 9)))"}},
    {u"MoxSorvane_GetAsSQLTime", {u"(Time(14; 5; 9))", u"(\"14:05:09\")"}},
    {u"MoxSorvane_GetAsSQLTimestamp", {u"(Timestamp(Date(3; 7; 2024); Time(14; 5; 9)))"}},
    {u"MoxSorvane_ExecuteSQL",
     {u"(\"SELECT Name, Age FROM People\")", u"(\"SELECT Name FROM People\"; \" | \"; \"||\")",
      u"(\"SELECT Nope FROM People\")", u"(\"CREATE TABLE Sweep (A VARCHAR)\")"}},
    {u"MoxSorvane_ExecuteSQLEx",
     {u"(\"\"; \"SELECT Name, Age FROM People WHERE Age > ?\"; 0; \"\"; \"\"; 5)",
      u"(\"\"; \"SELECT Name, Age, Born, Photo FROM People\"; 1)", u"(\"Other\"; \"SELECT What FROM Things\")"}},
    {u"MoxSorvane_FindRecords",
     {u"(\"People\"; \"Age=7\")", u"(\"\"; \"::BEGINS-WITH::Name=A\"; \"Name¶Age\"; \"Name=DESC\"; \" | \")",
      u"(\"People\"; \"Name=Ann\"; \"Name¶Born¶Photo\"; \"\"; \"\"; \"\"; 0; 0; 0; 1)"}},
    {u"MoxSorvane_GetFMErrorText", {u"(102)", u"(\"\")"}},
    {u"MoxSorvane_GetRecordData", {u"(0; 0)", u"(0; 1)", u"(0; 2)", u"(-1; 0)"}},
    {u"MoxSorvane_GetRecordDataColumnCount", {u""}},
    {u"MoxSorvane_GetRecordDataRowCount", {u""}},
    {u"MoxSorvane_GetTONames", {u"", u"(\"Other\")", u"(\"Nope\")"}},
    {u"MoxSorvane_TOExists", {u"(\"People\")", u"(\"Other.Things\")", u"(\"\")"}},
    // The record functions, one sample each (the logging sweep is slow
    // under Wine): each answers alike every time it runs, and together they
    // take the text and the container roads.
    {u"MoxSorvane_AddRecord", {u"(\"Other.Things\"; \"What=desk\")"}},
    {u"MoxSorvane_UpdateRecordByID", {u"(\"People\"; 2; \"Age=8\")"}},
    {u"MoxSorvane_UpdateRecordByFind", {u"(\"People\"; \"Name=Bob\"; \"Age=7\"; 1)"}},
    {u"MoxSorvane_GetFieldValueByFind", {u"(\"People\"; \"Photo\"; \"Name=Ann\")"}},
    {u"MoxSorvane_SetFieldValueByFind", {u"(\"People\"; \"Photo\"; People::Photo; \"Name=Ann\")"}},
    {u"MoxSorvane_RemoveRecordByID", {u"(\"People\"; 99; 0; 1; 1)"}},
    {u"MoxSorvane_GetFieldValueByID", {u"(\"\"; \"Photo\")"}},
    {u"MoxSorvane_SetFieldValueByID", {u"(\"People\"; \"Born\"; Date(5; 1; 1983); 1)"}},
    {u"MoxSorvane_RemoveRecordByFind", {u"(\"People\"; \"Name=Nobody\")"}},
    // The schema changes wait in the queue (no idle message here), so each
    // answers the same every time.
    {u"MoxSorvane_AddField", {u"(\"\"; \"Extra\"; \"Number\")", u"(\"Nope\"; \"X\")"}},
    {u"MoxSorvane_AddTable", {u"(\"Fresh\"; \"A=Text\" & ¶ & \"B=GlobalDate\")", u"(\"People\"; \"A=Text\")"}},
    {u"MoxSorvane_RemoveField", {u"(\"People\"; \"Age\")", u"(\"\"; \"Nope\")"}},
    {u"MoxSorvane_RemoveTable", {u"(\"Friends\")", u"(\"Nope\")"}},
    {u"MoxSorvane_GetFieldNames", {u"", u"(\"Other.Things\")"}},
    {u"MoxSorvane_FieldExists", {u"(\"\"; \"Age\")", u"(\"Other.Things\"; \"What\")"}},
    {u"MoxSorvane_GetFieldIDs", {u"", u"(\"People\"; \"Born\")"}},
    {u"MoxSorvane_GetFieldTypes", {u"", u"(\"Friends\"; \"Photo\")"}},
    {u"MoxSorvane_GetTOIDs", {u"", u"(\"Friends\")"}},
    {u"MoxSorvane_GetBaseTableNames", {u"", u"(\"Friends\")"}},
    {u"MoxSorvane_GetLayoutNames", {u""}},
    {u"MoxSorvane_GetLayoutIDs", {u"", u"(\"People List\")"}},
    {u"MoxSorvane_GetLayoutFieldNames", {u"", u"(\"Nope\")"}},
    {u"MoxSorvane_LayoutExists", {u"(\"people list\")", u"(\"\")"}},
};

constexpr int kOccurrencesTried = 3;
constexpr int kCodes[] = {1, 2};

class HostCallFailureSweepHost : public hosttest::SweepFixture {
protected:
    std::vector<std::u16string> registeredNames()
    {
        std::vector<std::u16string> names;
        for (const moxhost::RegisteredFunction& function : host().registeredFunctions())
            names.push_back(function.name);
        return names;
    }
};

// A function joins the sweep by its row; a registered function without one,
// or a row naming no registered function, fails here.
TEST_F(HostCallFailureSweepHost, EveryRegisteredFunctionHasARowAndEveryRowAFunction)
{
    const std::vector<std::u16string> names = registeredNames();
    ASSERT_FALSE(names.empty());
    for (const std::u16string& name : names)
        EXPECT_EQ(kSamples.count(name), 1u)
            << "no sample arguments for " << moxhost::hostUtf8(name) << ": add a row to kSamples";
    for (const auto& [name, samples] : kSamples)
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end())
            << "a row in kSamples for " << moxhost::hostUtf8(name) << ", which is not registered";
}

std::vector<std::u16string> sampledFunctions()
{
    std::vector<std::u16string> names;
    for (const auto& [name, samples] : kSamples)
        names.push_back(name);
    return names;
}

// One case per function. Each starts from a freshly loaded plug-in and first
// makes each call of the functions registered before it once, so that it
// meets what they leave behind (rows kept, records changed, schema changes
// queued), as it would after them in one long run.
class HostCallFailureSweep : public HostCallFailureSweepHost, public ::testing::WithParamInterface<std::u16string> {
protected:
    // The FM_ functions one call makes, with how often it calls each.
    std::map<std::string, int> callsOf(const std::u16string& calc)
    {
        host().startCallRecord();
        const moxhost::HostAnswer answer = host().evaluate(session, calc);
        const std::vector<std::string> calls = host().stopCallRecord();
        EXPECT_EQ(answer.error, 0) << moxhost::hostUtf8(calc);
        std::map<std::string, int> counts;
        for (const std::string& name : calls)
            ++counts[name];
        return counts;
    }

    void callFunctionsBefore(const std::u16string& function)
    {
        for (const std::u16string& name : registeredNames()) {
            if (name == function)
                return;
            const auto samples = kSamples.find(name);
            if (samples == kSamples.end())
                continue;
            for (const std::u16string& arguments : samples->second)
                EXPECT_EQ(host().evaluate(session, name + arguments).error, 0) << moxhost::hostUtf8(name + arguments);
        }
        ADD_FAILURE() << moxhost::hostUtf8(function) << " is not registered";
    }

    // Each sample of the function, each FM_ call it makes.
    void sweep(const std::u16string& function);
};

void HostCallFailureSweep::sweep(const std::u16string& function)
{
    callFunctionsBefore(function);
    for (const std::u16string& arguments : kSamples.at(function)) {
        const std::u16string calc = function + arguments;
        // The session entry and preferences exist from here on; this is
        // the answer every failure must leave intact for the next call.
        const moxhost::HostAnswer before = host().evaluate(session, calc);
        const std::map<std::string, int> calls = callsOf(calc);
        EXPECT_FALSE(calls.empty()) << moxhost::hostUtf8(calc);
        for (const auto& [call, count] : calls) {
            for (int nth = 1; nth <= std::min(count, kOccurrencesTried); ++nth) {
                for (int code : kCodes) {
                    SCOPED_TRACE(moxhost::hostUtf8(calc) + ": " + call + " #" + std::to_string(nth) + " code " +
                                 std::to_string(code));
                    host().injectFailure(call, nth, code);
                    const moxhost::HostAnswer answer = host().evaluate(session, calc);
                    host().clearFailures();
                    EXPECT_EQ(answer.error, 0) << moxhost::hostUtf8(answer.errorText);
                    // A failure text, or the answer itself where the failing call
                    // was one the plug-in may do without (a refused delete).
                    const std::u16string shown = moxhost::hostValueDisplayText(answer.value);
                    const bool failureText = answer.value.type == moxhost::ValueType::Text && !shown.empty();
                    const bool unchanged =
                        answer.value.type == before.value.type && shown == moxhost::hostValueDisplayText(before.value);
                    EXPECT_TRUE(failureText || unchanged) << moxhost::hostUtf8(shown);
                }
            }
        }
        // The plug-in still works after each failure, and answers as before.
        const moxhost::HostAnswer after = host().evaluate(session, calc);
        EXPECT_EQ(after.error, 0) << moxhost::hostUtf8(calc);
        EXPECT_EQ(after.value.type, before.value.type) << moxhost::hostUtf8(calc);
        EXPECT_EQ(moxhost::hostValueDisplayText(after.value), moxhost::hostValueDisplayText(before.value))
            << moxhost::hostUtf8(calc);
    }
}

TEST_P(HostCallFailureSweep, AnswersATextWhateverHostCallFails)
{
    sweep(GetParam());
}

// The debug log makes host calls of its own (the session, the file) around
// every function.
TEST_P(HostCallFailureSweep, AnswersATextWhateverHostCallFailsWhileLogging)
{
    const moxhost::HostAnswer on = host().evaluate(session, u"MoxSorvane_Configure(\"SET\"; \"DebugMode\"; \"yes\")");
    ASSERT_EQ(moxhost::hostValueDisplayText(on.value).rfind(u"Debugging turned on", 0), 0u);
    sweep(GetParam());
    host().evaluate(session, u"MoxSorvane_Configure(\"SET\"; \"DebugMode\")");
}

INSTANTIATE_TEST_SUITE_P(EveryFunction, HostCallFailureSweep, ::testing::ValuesIn(sampledFunctions()),
                         [](const ::testing::TestParamInfo<std::u16string>& info) {
                             return moxhost::hostUtf8(info.param);
                         });

}  // namespace
