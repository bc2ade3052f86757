// Many host threads in many sessions, each making mixed calls: reads, finds
// and queries that keep rows, records added and updated, schema changes
// queued and worked off by the idle messages another thread sends. Then the
// same again with a shutdown arriving while calls are in flight. Nothing may
// race (the TSan build), wait for ever, lose or repeat a queued change, or
// let one session read rows another one kept.
#include "HostTestSupport.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kSessions = 16;
constexpr int kThreads = 64;
constexpr int kRounds = 3;  // each round: a read, two keeps, an add, an update, a schema change

std::u16string u16(const std::string& s)
{
    return moxhost::hostUtf16(s);
}
std::u16string num(int n)
{
    return u16(std::to_string(n));
}
// Every row a session keeps has an owner beginning with its own mark.
std::u16string mark(int s)
{
    return u"k" + num(s) + u"k";
}

class MoxSorvaneStress : public hosttest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        std::string text = "table \"Stress\"\n  field \"Owner\" text\n  field \"N\" number\n";
        for (int s = 0; s < kSessions; ++s)
            for (int r = 0; r < 2; ++r)
                text += "record \"Stress\" values 'k" + std::to_string(s) + "k', " + std::to_string(r) + "\n";
        std::u16string error;
        ASSERT_NE(host().addFileFromText(text, u"Stress", u"/data/Stress.fmp12", error), 0u)
            << moxhost::hostUtf8(error);
        std::error_code ec;
        fs::remove_all(fs::path(MOX_TEST_PREFS_DIR), ec);
        std::string loadError;
        ASSERT_TRUE(host().loadPlugin(MOX_PLUGIN, loadError)) << loadError;
        ASSERT_EQ(host().sendInit(), 56);
        for (int s = 0; s < kSessions; ++s)
            sessions.push_back(host().createSession(u"Stress"));
    }

    std::u16string eval(uint64_t on, const std::u16string& calc)
    {
        const moxhost::HostAnswer a = host().evaluate(on, calc);
        return a.error == 0 ? moxhost::hostValueDisplayText(a.value) : u"host error " + num(a.error);
    }

    // What each thread was told, to be held against the data afterwards.
    struct Told {
        std::vector<std::u16string> added, updated, fields;
        std::vector<std::string> unexpected;
    };

    // The calls of thread i (in session i % kSessions), round by round. Until
    // `closing`, every answer must be the right one; after, a function may
    // answer its own failure text or be gone.
    void work(int i, int round, const std::u16string& version, const std::atomic<bool>& closing, Told& told)
    {
        const int s = i % kSessions;
        const uint64_t on = sessions[s];
        const std::u16string me = mark(s) + u"t" + num(i) + u"r" + num(round) + u"e";
        auto expect = [&](const std::u16string& calc, const std::u16string& got, bool right) {
            if (right)
                return true;
            const bool gone = closing && (got.rfind(u"ERROR: ", 0) == 0 || got.rfind(u"host error ", 0) == 0);
            if (!gone)
                told.unexpected.push_back(moxhost::hostUtf8(calc) + " -> " + moxhost::hostUtf8(got));
            return false;
        };
        // Kept rows read back: none yet, or rows this session kept.
        auto readKept = [&] {
            for (const char16_t* index : {u"(0; 0)", u"(1; 0)"}) {
                const std::u16string calc = u"MoxSorvane_GetRecordData" + std::u16string(index);
                const std::u16string got = eval(on, calc);
                expect(calc, got,
                       got.empty() || got.rfind(mark(s), 0) == 0 ||
                           got == u"ERROR: GetRecordData: Row vector data is NULL.");
            }
        };

        std::u16string calc = u"MoxSorvane_Version";
        std::u16string got = eval(on, calc);
        expect(calc, got, got == version);

        calc = u"MoxSorvane_FindRecords(\"Stress\"; \"Owner=" + mark(s) +
               u"\"; \"Owner¶N\"; \"\"; \"\"; \"\"; 0; 0; 0; 1)";
        got = eval(on, calc);
        expect(calc, got, got.empty());
        readKept();

        calc =
            u"MoxSorvane_ExecuteSQLEx(\"Stress\"; \"SELECT Owner, N FROM Stress WHERE Owner = ?\"; 1; \"\"; \"\"; \"" +
            mark(s) + u"\")";
        got = eval(on, calc);
        expect(calc, got, got.empty());
        readKept();

        calc = u"MoxSorvane_AddRecord(\"Stress\"; \"Owner=" + me + u"\" & ¶ & \"N=" + num(round) + u"\")";
        got = eval(on, calc);
        if (expect(calc, got, got == u"A record was added to \"Stress\"."))
            told.added.push_back(me);

        // Behind a queued schema change the add waits in the queue too, in
        // order: then the find does not see the record yet.
        calc = u"MoxSorvane_UpdateRecordByFind(\"Stress\"; \"Owner=" + me + u"\"; \"N=" + num(1000 + round) + u"\")";
        got = eval(on, calc);
        const bool updated = got.find(u"updated") != std::u16string::npos;
        if (expect(calc, got, updated || got == u"ERROR: UpdateRecordByFind: No Records Found to Update") && updated)
            told.updated.push_back(me);

        const std::u16string field = u"F" + num(i) + u"r" + num(round);
        calc = u"MoxSorvane_AddField(\"Stress\"; \"" + field + u"\"; \"Number\")";
        got = eval(on, calc);
        if (expect(calc, got, got == u"A field named \"" + field + u"\" was added to \"Stress\"."))
            told.fields.push_back(field);
    }

    // All threads at once and an idle sender beside them; the shutdown goes
    // out once half the threads are through, when asked for.
    std::vector<Told> runAll(int round, bool shutdownHalfWay)
    {
        const std::u16string version = eval(sessions[0], u"MoxSorvane_Version");
        std::mutex mutex;
        std::condition_variable changed;
        int ready = 0, done = 0;
        std::atomic<bool> closing = false;
        std::vector<Told> told(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                {
                    std::unique_lock<std::mutex> guard(mutex);
                    ++ready;
                    changed.notify_all();
                    changed.wait(guard, [&] { return ready == kThreads + 1; });
                }
                for (int r = 0; r < kRounds; ++r)
                    work(i, round * kRounds + r, version, closing, told[i]);
                std::lock_guard<std::mutex> guard(mutex);
                ++done;
                changed.notify_all();
            });
        std::thread idler([&] {
            {
                std::unique_lock<std::mutex> guard(mutex);
                ++ready;
                changed.notify_all();
                changed.wait(guard, [&] { return ready == kThreads + 1; });
            }
            for (int k = 0;; ++k) {
                {
                    std::lock_guard<std::mutex> guard(mutex);
                    if (done == kThreads)
                        break;
                }
                host().sendIdle(0, sessions[k % kSessions]);
                std::this_thread::yield();
            }
        });
        if (shutdownHalfWay) {
            {
                std::unique_lock<std::mutex> guard(mutex);
                changed.wait(guard, [&] { return done >= kThreads / 2; });
                // From here on a failure text is no fault.
                closing = true;
            }
            host().sendShutdown();
        }
        for (auto& t : threads)
            t.join();
        idler.join();
        return told;
    }

    // The rows of Stress: owner -> its N values.
    std::map<std::u16string, std::vector<std::u16string>> rows()
    {
        moxhost::HostRows got;
        const moxhost::HostAnswer a =
            host().executeSQL(sessions[0], u"SELECT Owner, N FROM \"Stress\"", u"Stress", got);
        EXPECT_EQ(a.error, 0);
        std::map<std::u16string, std::vector<std::u16string>> out;
        for (const auto& row : got)
            out[moxhost::hostValueText(row[0])].push_back(moxhost::hostValueText(row[1]));
        return out;
    }

    // Idle messages until the queue sends nothing more (each works off a share of it).
    void drain()
    {
        size_t sent = host().record().size();
        for (int quiet = 0, k = 0; quiet < 3 && k < 10000; ++k) {
            host().sendIdle(0, sessions[0]);
            const size_t now = host().record().size();
            quiet = now == sent ? quiet + 1 : 0;
            sent = now;
        }
    }

    std::vector<uint64_t> sessions;
};

TEST_F(MoxSorvaneStress, ManySessionsMixedCallsThenAShutdownWithCallsInFlight)
{
    // Round 0: every call answers right; what each was told is in the data.
    host().clearRecord();
    std::vector<Told> told = runAll(0, false);
    drain();
    std::map<std::u16string, int> altered;
    for (const moxhost::RecordEntry& e : host().record())
        if (e.kind == moxhost::RecordEntry::Kind::SQL && e.text.rfind(u"ALTER TABLE", 0) == 0) {
            EXPECT_EQ(e.error, 0) << moxhost::hostUtf8(e.text);
            ++altered[e.text];
        }
    const auto data = rows();
    const std::u16string fields = eval(sessions[0], u"MoxSorvane_GetFieldNames(\"Stress\")");
    size_t queued = 0;
    for (int i = 0; i < kThreads; ++i) {
        SCOPED_TRACE("thread " + std::to_string(i));
        for (const std::string& u : told[i].unexpected)
            ADD_FAILURE() << u;
        EXPECT_EQ(told[i].added.size(), size_t(kRounds));
        for (const std::u16string& me : told[i].added) {
            const auto row = data.find(me);
            ASSERT_NE(row, data.end()) << moxhost::hostUtf8(me);
            ASSERT_EQ(row->second.size(), 1u) << moxhost::hostUtf8(me) << " added once";
        }
        // Updated where the update said so, and only there.
        for (const std::u16string& me : told[i].added) {
            const bool updated = std::find(told[i].updated.begin(), told[i].updated.end(), me) != told[i].updated.end();
            EXPECT_EQ(data.at(me)[0].size(), updated ? 4u : 1u) << moxhost::hostUtf8(me);
        }
        for (const std::u16string& field : told[i].fields) {
            ++queued;
            // Worked off once: the column is there and its statement ran once.
            EXPECT_NE((u"\r" + fields + u"\r").find(u"\r" + field + u"\r"), std::u16string::npos)
                << moxhost::hostUtf8(field);
            EXPECT_EQ(altered[u"ALTER TABLE \"Stress\" ADD \"" + field + u"\" numeric"], 1) << moxhost::hostUtf8(field);
        }
    }
    EXPECT_EQ(queued, size_t(kThreads * kRounds));
    EXPECT_EQ(altered.size(), queued) << "no statement besides those asked for";

    // Round 1: the shutdown arrives half-way. Nothing waits for ever, and no
    // record or change is made twice.
    told = runAll(1, true);
    for (int i = 0; i < kThreads; ++i)
        for (const std::string& u : told[i].unexpected)
            ADD_FAILURE() << "thread " << i << ": " << u;
    for (const auto& [owner, values] : rows())
        EXPECT_EQ(values.size(), owner.size() > 4 ? 1u : 2u) << moxhost::hostUtf8(owner);

    // The plug-in starts again and answers.
    ASSERT_EQ(host().sendInit(), 56);
    EXPECT_EQ(eval(sessions[1], u"MoxSorvane_FindRecords(\"Stress\"; \"Owner=" + mark(1) + u"\"; \"N\")").empty(),
              false);
}

}  // namespace
