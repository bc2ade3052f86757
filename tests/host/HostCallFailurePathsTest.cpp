// The main paths of the functions that change or keep something, each called
// from a fresh copy of the data while one of the host calls on its path fails
// (each FM_ function it uses, with code 1 and code 2, at its first, second and
// third use): a record changed by text and by container, rows kept and read
// back, a preference saved, a schema change worked off at the idle message.
// The host must get error 0, the function must answer a text (or its own
// answer), and what the call touched must be as before the call or as the
// call leaves it when nothing fails: never half-written. The debug log stays
// off here; the logging sweep beside this one is the slow one.
#include "HostTestSupport.h"
#include "SweepLayout.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kOccurrencesTried = 3;
constexpr int kCodes[] = {1, 2};

struct PathCase {
    const char* path;
    std::u16string setup;  // run first, with nothing failing ("": none)
    std::u16string calc;   // the call whose host calls fail
    bool atIdle = false;   // the failures hit the idle message after the call instead
    std::function<std::u16string(class HostCallFailurePaths&)> state;  // what the call may change
    // A run that fails keeps nothing rather than an earlier run's rows.
    bool keeps = false;
};

class HostCallFailurePaths : public hosttest::SweepFixture {
public:
    // The files as the fixture made them, and a session that has kept nothing.
    void fresh()
    {
        std::u16string error;
        host().endSession(session);
        ASSERT_NE(host().addFileFromText(hosttest::kSolution, u"People", u"/data/People.fmp12", error), 0u);
        ASSERT_NE(host().addFileFromText("table \"Things\"\n  field \"What\" text\nrecord \"Things\" values 'lamp'\n",
                                         u"Other", u"/data/Other.fmp12", error),
                  0u);
        session = host().createSession(u"People");
        ASSERT_NE(session, 0u);
    }

    std::u16string eval(const std::u16string& calc)
    {
        const moxhost::HostAnswer a = host().evaluate(session, calc);
        EXPECT_EQ(a.error, 0) << moxhost::hostUtf8(calc);
        return moxhost::hostValueDisplayText(a.value);
    }

    // Every record of a table, containers as their size.
    std::u16string rowsOf(const std::u16string& table, const std::u16string& file = u"")
    {
        moxhost::HostRows rows;
        const moxhost::HostAnswer a =
            host().executeSQL(session, u"SELECT rowid, * FROM \"" + table + u"\"", file, rows);
        if (a.error != 0)
            return u"error " + moxhost::hostUtf16(std::to_string(a.error));
        std::u16string out;
        for (const moxhost::HostRow& row : rows) {
            for (const moxhost::HostValue& v : row)
                out += (v.type == moxhost::ValueType::Container
                            ? u"x" + moxhost::hostUtf16(std::to_string(v.container.bytes.size()))
                            : moxhost::hostValueText(v)) +
                       u"|";
            out += u"\n";
        }
        return out;
    }
    std::u16string people() { return rowsOf(u"People"); }
    std::u16string kept()
    {
        return eval(u"MoxSorvane_GetRecordDataRowCount") + u"|" + eval(u"MoxSorvane_GetRecordDataColumnCount") + u"|" +
               eval(u"MoxSorvane_GetRecordData(0; 0)") + u"|" + eval(u"MoxSorvane_GetRecordData(1; 0)");
    }
    std::u16string fields() { return eval(u"MoxSorvane_GetFieldNames(\"People\")"); }
    // The preference as the file on disk holds it: the plug-in loaded anew.
    std::u16string savedPreference()
    {
        host().unloadPlugin();
        std::string error;
        EXPECT_TRUE(host().loadPlugin(hosttest::sweepPlugin(), error)) << error;
        EXPECT_EQ(host().sendInit(), 56);
        return eval(u"MoxSorvane_Configure(\"GET\"; \"SweepPref\"; \"none\")");
    }

    // The call (or the idle message after it), with what it may use failing.
    moxhost::HostAnswer run(const PathCase& c, const std::string& call, int nth, int code)
    {
        if (!c.atIdle)
            host().injectFailure(call, nth, code);
        const moxhost::HostAnswer answer = host().evaluate(session, c.calc);
        if (c.atIdle) {
            host().clearFailures();
            host().injectFailure(call, nth, code);
            host().sendIdle(0, session);
        }
        host().clearFailures();
        return answer;
    }

    void sweep(const PathCase& c)
    {
        SCOPED_TRACE(std::string(c.path) + ": " + moxhost::hostUtf8(c.calc));
        // Once with nothing failing: the state before and after, the answer,
        // and the FM_ calls the path makes.
        fresh();
        if (!c.setup.empty())
            eval(c.setup);
        const std::u16string before = c.state(*this);
        host().startCallRecord();
        moxhost::HostAnswer clean = host().evaluate(session, c.calc);
        if (c.atIdle) {
            host().stopCallRecord();
            host().startCallRecord();
            host().sendIdle(0, session);
        }
        const std::vector<std::string> recorded = host().stopCallRecord();
        ASSERT_EQ(clean.error, 0);
        const std::u16string after = c.state(*this);
        ASSERT_NE(before, after) << "the path changes nothing it can be checked by";
        std::map<std::string, int> calls;
        for (const std::string& name : recorded)
            ++calls[name];
        ASSERT_FALSE(calls.empty());

        for (const auto& [call, count] : calls)
            for (int nth = 1; nth <= std::min(count, kOccurrencesTried); ++nth)
                for (int code : kCodes) {
                    SCOPED_TRACE(call + " #" + std::to_string(nth) + " code " + std::to_string(code));
                    fresh();
                    if (!c.setup.empty())
                        eval(c.setup);
                    const moxhost::HostAnswer answer = run(c, call, nth, code);
                    EXPECT_EQ(answer.error, 0) << moxhost::hostUtf8(answer.errorText);
                    const std::u16string shown = moxhost::hostValueDisplayText(answer.value);
                    const bool failureText = answer.value.type == moxhost::ValueType::Text && !shown.empty();
                    const bool itsAnswer =
                        answer.value.type == clean.value.type && shown == moxhost::hostValueDisplayText(clean.value);
                    EXPECT_TRUE(failureText || itsAnswer) << moxhost::hostUtf8(shown);
                    const std::u16string now = c.state(*this);
                    const bool nothingKept = c.keeps && now.rfind(u"0|0|", 0) == 0;
                    EXPECT_TRUE(now == before || now == after || nothingKept)
                        << "half-written:\n"
                        << moxhost::hostUtf8(now) << "\nbefore:\n"
                        << moxhost::hostUtf8(before) << "\nafter:\n"
                        << moxhost::hostUtf8(after);
                    if (c.atIdle) {
                        // Whatever the failed idle message left queued runs at the next one, once.
                        host().sendIdle(0, session);
                        const std::u16string later = c.state(*this);
                        EXPECT_TRUE(later == before || later == after) << moxhost::hostUtf8(later);
                    }
                }
        // And the path still works after all that.
        fresh();
        if (!c.setup.empty())
            eval(c.setup);
        const moxhost::HostAnswer again = host().evaluate(session, c.calc);
        if (c.atIdle)
            host().sendIdle(0, session);
        EXPECT_EQ(moxhost::hostValueDisplayText(again.value), moxhost::hostValueDisplayText(clean.value));
        EXPECT_EQ(c.state(*this), after);
    }
};

using Self = HostCallFailurePaths;

TEST_F(HostCallFailurePaths, NoPathIsLeftHalfDoneWhateverHostCallFails)
{
    const std::vector<PathCase> cases = {
        // Text paths: each record statement ran or did not.
        {"add", u"", u"MoxSorvane_AddRecord(\"People\"; \"Name=Zed\" & ¶ & \"Age=3\")", false, &Self::people},
        {"update by ID", u"", u"MoxSorvane_UpdateRecordByID(\"People\"; 2; \"Name=Bo\" & ¶ & \"Age=8\")", false,
         &Self::people},
        {"update by find", u"", u"MoxSorvane_UpdateRecordByFind(\"People\"; \"Name=Bob\"; \"Age=9\")", false,
         &Self::people},
        {"set by ID", u"", u"MoxSorvane_SetFieldValueByID(\"People\"; \"Name\"; \"Ada\"; 1)", false, &Self::people},
        {"remove by ID", u"", u"MoxSorvane_RemoveRecordByID(\"People\"; 2)", false, &Self::people},
        {"remove by find", u"", u"MoxSorvane_RemoveRecordByFind(\"People\"; \"Age=41\")", false, &Self::people},
        // The container path: Ann's photo read and set on Bob.
        {"container set", u"", u"MoxSorvane_SetFieldValueByFind(\"People\"; \"Photo\"; People::Photo; \"Name=Bob\")",
         false, &Self::people},
        // Kept rows: a run keeps all of its rows or none of them.
        {"keep by SQL", u"", u"MoxSorvane_ExecuteSQLEx(\"\"; \"SELECT Name, Age FROM People ORDER BY Name\"; 1)", false,
         &Self::kept, true},
        {"keep by find", u"",
         u"MoxSorvane_FindRecords(\"People\"; \"Age=7\"; \"Name¶Age\"; \"\"; \"\"; \"\"; 0; 0; 0; 1)", false,
         &Self::kept, true},
        {"keep anew", u"MoxSorvane_ExecuteSQLEx(\"\"; \"SELECT Name FROM People WHERE Age = 41\"; 1)",
         u"MoxSorvane_ExecuteSQLEx(\"\"; \"SELECT Age, Name FROM People ORDER BY Age\"; 1)", false, &Self::kept, true},
        // A preference saved, or the old file kept.
        {"preference", u"MoxSorvane_Configure(\"SET\"; \"SweepPref\"; \"old\")",
         u"MoxSorvane_Configure(\"SET\"; \"SweepPref\"; \"new\")", false, &Self::savedPreference},
        // The queue at idle: the schema change waits for the idle message,
        // whose host calls fail.
        {"queued add field", u"", u"MoxSorvane_AddField(\"People\"; \"Extra\"; \"Number\")", true, &Self::fields},
        {"queued remove field", u"", u"MoxSorvane_RemoveField(\"People\"; \"Age\")", true, &Self::fields},
    };
    for (const PathCase& c : cases)
        sweep(c);
}

}  // namespace
