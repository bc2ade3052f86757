// The deferred queue against the test host: the items it keeps, the order it
// runs them in, the file a statement runs against, and what other threads see
// and may do while the host runs a queued statement.
#include "SQLQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <thread>

#include "Plugin_SQL.h"
#include "SQLTestSupport.h"
#include "runtime/PluginSeams.h"

using namespace sqltest;

namespace {

// The two statements belong together: the insert can only succeed once the create has run, so a
// wrong order shows up as a host error on the insert.
const std::u16string kCreateLog = u"CREATE TABLE \"Log\" (\"Note\" varchar)";
const std::u16string kInsertLog = u"INSERT INTO \"Log\" (\"Note\") VALUES ('first')";

class SQLQueueTest : public SQLFixture {
protected:
    void SetUp() override
    {
        SQLFixture::SetUp();
        hostIs(56);
    }

    // Queues a statement through the text form, as a calculation would.
    void queue(const std::u16string& sql, const std::u16string& fileName = u"", bool force = false)
    {
        // An ASSERT in this helper leaves the helper, not the test that called it. A failure here
        // is recorded, but the test goes on with an item missing from the queue. The text result
        // carries the notice "SQL Queued." in place of data.
        ucstring result;
        ASSERT_EQ(utf8(sqlExecuteSQL(env, U(fileName), U(sql), noParameters, &result, ',', '\r', false, force)), "");
        ASSERT_EQ(u16(result), u"SQL Queued.");
    }

    // Gives -1 when the item has no "complete" entry, so a missing entry cannot pass for 0
    // (pending) or 1 (done).
    static int64_t complete(const MoxVariable& item)
    {
        const MoxVariable* c = child(item, u"complete");
        return c == nullptr ? -1 : c->integerValue();
    }
};

TEST_F(SQLQueueTest, AnItemKeepsTheStatementAndTheFileItWasQueuedFrom)
{
    // The create has no placeholder for this parameter. It is there to show that parameters are
    // carried into the item whatever the statement does with them.
    auto parameters = texts({u"p1"});
    ucstring result;
    ASSERT_EQ(utf8(sqlExecuteSQL(env, ucstring(), U(kCreateLog), **parameters, &result, ',', '\r', false, false)), "");

    const MoxVariableArray items = queueCopy();
    // The size is asserted before begin() is dereferenced; an empty queue would otherwise be
    // undefined behaviour rather than a failed test.
    ASSERT_EQ(items.size(), 1u);
    const MoxVariable& item = *items.begin();
    EXPECT_EQ(item.type(), MoxVariableTypeArray);
    const std::string id = utf8(item.name());
    // SQL-YYYY_MM_DD-hh_mm_ss- and at least six digits
    ASSERT_GE(id.size(), 30u) << id;
    // The offsets follow from the pattern: the prefix fills 0 to 3, the year 4 to 7, so the first
    // underscore is at 8. The date ends at 13 and the time at 22, which puts dashes at 14 and 23.
    // Those 24 characters plus six digits give the minimum of 30.
    EXPECT_EQ(id.substr(0, 4), "SQL-");
    EXPECT_EQ(id[8], '_');
    EXPECT_EQ(id[14], '-');
    EXPECT_EQ(id[23], '-');

    const char* const order[] = {"sql", "fileName", "parameters", "complete", "createTimestamp"};
    // The count must be right before the walk below, which steps through the entries by the length
    // of the name list and has no end check of its own.
    ASSERT_EQ(item.arrayValue().size(), 5u);
    auto position = item.arrayValue().begin();
    for (const char* name : order)
        EXPECT_EQ(utf8((position++)->name()), name);
    EXPECT_EQ(u16(child(item, u"sql")->stringValue()), kCreateLog);
    // The empty name is resolved now, to the calculation's file.
    EXPECT_EQ(u16(child(item, u"fileName")->stringValue()), u"People");
    ASSERT_EQ(child(item, u"parameters")->arrayValue().size(), 1u);
    EXPECT_EQ(utf8(child(item, u"parameters")->arrayValue().begin()->stringValue()), "p1");
    EXPECT_EQ(complete(item), 0);
    EXPECT_EQ(child(item, u"createTimestamp")->type(), MoxVariableTypeDate);
    EXPECT_TRUE(sqlQueueNeedsProcessing());
}

TEST_F(SQLQueueTest, StatementAndFileNameAreStoredExactly)
{
    // Outer quotes are part of the text: neither is stripped.
    ucstring id = U(u"Mine");
    // The id works both ways: a name passed in becomes the item's name, while an empty one, as in
    // the second call, is filled with a generated "SQL-" name.
    ASSERT_EQ(utf8(sqlAddToQueue(U(u"'quoted'"), U(u"\"Other\""), MoxVariableArray(), &id)), "");
    EXPECT_EQ(utf8(id), "Mine");
    ucstring generated;
    ASSERT_EQ(utf8(sqlAddToQueue(U(u"SELECT 1"), U(u"Other"), MoxVariableArray(), &generated)), "");
    EXPECT_EQ(utf8(generated).substr(0, 4), "SQL-");

    const MoxVariableArray items = queueCopy();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(utf8(items.begin()->name()), "Mine");
    EXPECT_EQ(u16(child(*items.begin(), u"sql")->stringValue()), u"'quoted'");
    EXPECT_EQ(u16(child(*items.begin(), u"fileName")->stringValue()), u"\"Other\"");

    // A refused id is reported and adds nothing.
    ucstring bad = U(u"{bad");
    EXPECT_NE(utf8(sqlAddToQueue(U(u"SELECT 1"), U(u"Other"), MoxVariableArray(), &bad)), "");
    EXPECT_EQ(queueCopy().size(), 2u);
}

TEST_F(SQLQueueTest, ARunUsesTheQueuedFileAndKeepsItsResult)
{
    // Queued with no file name while "People" is current, so that name is fixed in the item here.
    // Switching the current file afterwards must not redirect the run.
    queue(kCreateLog);
    // Another file is current when the idle message comes.
    ASSERT_TRUE(host().setCurrentFile(session, u"Other"));
    host().clearRecord();
    EXPECT_TRUE(sqlProcessQueue(env));
    const auto record = host().record();
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0].text, kCreateLog);
    EXPECT_EQ(record[0].fileName, u"People");
    EXPECT_EQ(record[0].error, 0);

    const MoxVariableArray items = queueCopy();
    const MoxVariable& item = *items.begin();
    // A run appends its three entries behind the five made at queueing, so the earlier ones keep
    // their positions.
    const char* const order[] = {"sql",        "fileName", "parameters",       "complete", "createTimestamp",
                                 "resultCode", "result",   "completeTimestamp"};
    ASSERT_EQ(item.arrayValue().size(), 8u);
    auto position = item.arrayValue().begin();
    for (const char* name : order)
        EXPECT_EQ(utf8((position++)->name()), name);
    EXPECT_EQ(complete(item), 1);
    EXPECT_EQ(child(item, u"resultCode")->integerValue(), 0);
    // A statement without rows still gets a "result" entry, an empty array. The entry being there
    // is part of what a finished item looks like.
    EXPECT_TRUE(child(item, u"result")->arrayValue().empty());
    EXPECT_EQ(child(item, u"completeTimestamp")->type(), MoxVariableTypeDate);
    EXPECT_FALSE(sqlQueueNeedsProcessing());
    // With the one item done, a further call finds no work and says so by returning false.
    EXPECT_FALSE(sqlProcessQueue(env));
}

TEST_F(SQLQueueTest, ARejectedStatementIsDoneWithTheHostsError)
{
    // Queued without force, like the create: a schema statement goes to the queue by itself,
    // whereas the tests pass force to queue an INSERT or a SELECT.
    queue(u"DROP TABLE \"Missing\"");
    EXPECT_TRUE(sqlProcessQueue(env));
    const MoxVariableArray items = queueCopy();
    const MoxVariable& item = *items.begin();
    EXPECT_EQ(complete(item), 1);
    const int64_t code = child(item, u"resultCode")->integerValue();
    EXPECT_NE(code, 0);
    EXPECT_EQ(code, host().record().back().error);
    const MoxVariableArray& result = child(item, u"result")->arrayValue();
    ASSERT_EQ(result.size(), 1u);
    // The error text is stored as one unnamed entry. Rows are named "#0" and so on, so a reader
    // can tell a message from data by the name.
    EXPECT_TRUE(result.begin()->name().empty());
    // Finding the prefix with rfind at position 0 is a starts-with check; what the host adds after
    // it is left open.
    EXPECT_EQ(utf8(result.begin()->stringValue()).rfind("Error Executing SQL; FileMaker Error: ", 0), 0u);
    EXPECT_FALSE(sqlProcessQueue(env));  // no retry
}

TEST_F(SQLQueueTest, ParametersAndRowsSurviveTheQueue)
{
    auto parameters = texts({u"Bob"});
    MoxVariableArray rows;
    // The last argument forces queueing, since a plain SELECT would otherwise run at once. The
    // rows array cannot be filled at this point; the rows are read from the item after the run.
    ASSERT_EQ(utf8(sqlExecuteSQL(env, ucstring(), U(u"SELECT \"Name\", \"Age\" FROM \"People\" WHERE \"Name\" = ?"),
                                 **parameters, &rows, false, true)),
              "");
    EXPECT_TRUE(sqlProcessQueue(env));
    // The copy needs a name of its own: the reference taken from it on the next line points into
    // it and would dangle if the copy were a temporary.
    const MoxVariableArray items = queueCopy();
    const MoxVariableArray& result = child(*items.begin(), u"result")->arrayValue();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(utf8(result.begin()->name()), "#0");
    // The row holds its values in the order of the select list, each with its own type: the name
    // is read as text and the age as an integer.
    ASSERT_EQ(result.begin()->arrayValue().size(), 2u);
    EXPECT_EQ(utf8(result.begin()->arrayValue().begin()->stringValue()), "Bob");
    EXPECT_EQ(std::next(result.begin()->arrayValue().begin())->integerValue(), 7);
}

// Host values queued as statement parameters reach the host as they do when
// the statement runs at once: a whole number beyond a double's 53 bits
// exactly, a fraction as the double it becomes, a container as the same
// binary data (name and bytes), not as its text.
TEST_F(SQLQueueTest, QueuedParametersReachTheHostAsTheyWouldAtOnce)
{
    std::u16string error;
    ASSERT_NE(host().addFileFromText("table \"Vals\"\n  field \"Label\" text\n  field \"N\" number\n"
                                     "  field \"F\" number\n  field \"C\" container\n",
                                     u"Vals", u"/data/Vals.fmp12", error),
              0u)
        << moxhost::hostUtf8(error);
    // The order of the columns is the order in which the helper below appends its values: label,
    // whole number, fraction, container.
    const std::u16string insert = u"INSERT INTO \"Vals\" (\"Label\", \"N\", \"F\", \"C\") VALUES (?, ?, ?, ?)";
    // Builds a fresh list for each call, so the immediate and the queued insert differ in nothing
    // but the label.
    auto valuesLabelled = [](std::u16string_view label) {
        auto list = texts({label});
        fmx::DataAutoPtr value;
        // 9007199254740993 is 2^53 + 1. A double cannot hold it and would give 9007199254740992,
        // so a detour through floating point would show in the last digit.
        for (const char* decimal : {"9007199254740993", "0.1"}) {
            fmx::TextAutoPtr digits;
            digits->AssignUTF8(decimal, static_cast<fmx::uint32>(std::char_traits<char>::length(decimal)));
            fmx::FixPtAutoPtr number;
            EXPECT_TRUE(number->AssignText(*digits));
            value->SetAsNumber(*number);
            (*list)->PushBack(*value);
        }
        fmx::TextAutoPtr name;
        name->AssignUnicodeWithLength(u"photo.jpg", 9);
        fmx::QuadCharAutoPtr type('J', 'P', 'E', 'G');
        // The zero byte comes first and 0xFF is not valid UTF-8, so handling these bytes as a
        // terminated string or as text would change them.
        const unsigned char bytes[] = {0, 1, 2, 0xFF, 'x'};
        fmx::BinaryDataAutoPtr binary(*name, *type, sizeof bytes, bytes);
        value->SetBinaryData(*binary, true);
        (*list)->PushBack(*value);
        return list;
    };
    ucstring result;
    // The flag before the last one is true here, which runs the statement at once. The second
    // insert has it false and forces queueing, so both paths end in the same table.
    ASSERT_EQ(
        utf8(sqlExecuteSQL(env, U(u"Vals"), U(insert), **valuesLabelled(u"now"), &result, ',', '\r', true, false)), "");
    ASSERT_EQ(
        utf8(sqlExecuteSQL(env, U(u"Vals"), U(insert), **valuesLabelled(u"queued"), &result, ',', '\r', false, true)),
        "");
    ASSERT_EQ(u16(result), u"SQL Queued.");
    ASSERT_TRUE(sqlProcessQueue(env));
    ASSERT_EQ(child(*queueCopy().begin(), u"resultCode")->integerValue(), 0);

    moxhost::HostRows rows;
    // The host is asked directly instead of through sqlExecuteSQL, so the stored types and bytes
    // are compared without another conversion in between. Descending labels put the "queued" row
    // first and the "now" row second.
    const moxhost::HostAnswer answer = host().executeSQL(
        session, u"SELECT \"Label\", \"N\", \"F\", \"C\" FROM \"Vals\" ORDER BY \"Label\" DESC", u"Vals", rows);
    ASSERT_EQ(answer.error, 0) << moxhost::hostUtf8(answer.errorText);
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        // Both rows pass through the same checks, so the label in the trace is what tells which
        // path a failure belongs to.
        SCOPED_TRACE(moxhost::hostUtf8(moxhost::hostValueText(row[0])));
        EXPECT_EQ(moxhost::hostValueText(row[1]), u"9007199254740993");
        EXPECT_EQ(moxhost::hostValueText(row[2]), u"0.1");
        ASSERT_EQ(row[3].type, moxhost::ValueType::Container);
        EXPECT_EQ(row[3].container.name, "photo.jpg");
        EXPECT_EQ(row[3].container.bytes, (std::vector<uint8_t>{0, 1, 2, 0xFF, 'x'}));
    }
}

TEST_F(SQLQueueTest, PendingItemsRunInOrderBehindTheNewestDoneOne)
{
    // An empty queue is an ordinary state: nothing is pending and a run has nothing to do.
    EXPECT_FALSE(sqlQueueNeedsProcessing());
    EXPECT_FALSE(sqlProcessQueue(env));

    // This item is completed first, so the later ones stand behind a done one. Each call below
    // then runs a single item, the oldest pending one, and the fourth call finds none.
    queue(u"SELECT 'done'", u"", true);
    ASSERT_TRUE(sqlProcessQueue(env));
    queue(u"SELECT 'A'", u"", true);
    queue(u"SELECT 'B'", u"", true);
    host().clearRecord();
    EXPECT_TRUE(sqlProcessQueue(env));
    EXPECT_TRUE(sqlProcessQueue(env));
    EXPECT_FALSE(sqlProcessQueue(env));
    EXPECT_EQ(sqlReceived(), (std::vector<std::u16string>{u"SELECT 'A'", u"SELECT 'B'"}));

    // [pending, done]: the walk stops at the newest done item.
    queue(u"SELECT 'C'", u"", true);
    queue(u"SELECT 'D'", u"", true);
    {
        // The iterator points into the live store, so the lock is held for as long as it is used.
        // The block ends before the queue functions are called again, as they need the store
        // themselves.
        PluginConfigLockHold hold;
        MoxVariableArray::iterator position;
        ASSERT_EQ(utf8(getMutablePluginConfigVar(U(u"SQLQueue"), &position)), "");
        // The last item is 'D'. Marking it done by hand leaves 'C' pending in front of it, a state
        // in which the backward walk never gets to 'C'.
        position->mutableArrayValue().rbegin()->mutableArrayValue().setIntegerVariable(U(u"complete"), int64_t(1));
    }
    EXPECT_FALSE(sqlQueueNeedsProcessing());
    EXPECT_FALSE(sqlProcessQueue(env));

    // A newest entry that is not an item: nothing to do by the newest, but
    // the walk passes over it.
    {
        PluginConfigLockHold hold;
        MoxVariableArray::iterator position;
        ASSERT_EQ(utf8(getMutablePluginConfigVar(U(u"SQLQueue"), &position)), "");
        // 'D' is made pending again and "stray" is put behind it. From the back the queue now
        // reads stray, D, C, then the done 'B', so the next run takes 'C', the oldest of the
        // pending ones.
        position->mutableArrayValue().rbegin()->mutableArrayValue().setIntegerVariable(U(u"complete"), int64_t(0));
        position->mutableArrayValue().addStringVariable(U(u"stray"), U(u"x"));
    }
    EXPECT_FALSE(sqlQueueNeedsProcessing());
    host().clearRecord();
    EXPECT_TRUE(sqlProcessQueue(env));
    EXPECT_EQ(sqlReceived(), (std::vector<std::u16string>{u"SELECT 'C'"}));
}

// Another thread's work, started from the queue runner's thread at the moment
// the host is about to run the queued statement, and waited for there.
class WhileRunning {
public:
    // Hooks the log output and uses the line written just before the host call as its trigger. A
    // change to that log text would leave the work unstarted, which is why the tests also check
    // fired().
    explicit WhileRunning(std::function<void()> work) : work_(std::move(work))
    {
        LineCapture::instance().start([this](const std::string& line) {
            // The flag is only touched once the text has matched, and it is set before the thread
            // starts. A matching line logged by the work itself therefore starts no second thread.
            if (line.find("ExecuteFileSQL (first 100 chars): ") == std::string::npos || fired_.exchange(true))
                return;
            std::thread other(work_);
            // The runner stands still here until the work is finished, so the work must not wait
            // for anything the runner would do later.
            other.join();
        });
    }
    // The hook captures this object, so it has to be removed before the members go away.
    ~WhileRunning() { LineCapture::instance().stopHook(); }
    bool fired() const { return fired_.load(); }

private:
    std::function<void()> work_;
    std::atomic<bool> fired_{false};
};

TEST_F(SQLQueueTest, TwoThreadsIdlingAtOnceRunAnItemOnce)
{
    queue(kCreateLog);
    queue(kInsertLog, u"", true);
    host().clearRecord();
    // Starts at -1, which neither outcome of the work can produce: 0 means the other call ran
    // nothing, 1 means it ran an item.
    std::atomic<int> otherRan{-1};
    {
        WhileRunning during([&] {
            // The other thread uses an expression environment of its own instead of sharing the
            // fixture's.
            fmx::ExprEnvAutoPtr otherEnv;
            otherRan = sqlProcessQueue(*otherEnv) ? 1 : 0;
        });
        EXPECT_TRUE(sqlProcessQueue(env));
        EXPECT_TRUE(during.fired());
    }
    // The other idle message neither ran the create again nor the insert
    // ahead of it.
    EXPECT_EQ(otherRan.load(), 0);
    EXPECT_EQ(sqlReceived(), (std::vector<std::u16string>{kCreateLog}));
    // The insert was left pending while the create was in progress, so this call takes it and the
    // one after finds nothing.
    EXPECT_TRUE(sqlProcessQueue(env));
    EXPECT_FALSE(sqlProcessQueue(env));
    EXPECT_EQ(sqlReceived(), (std::vector<std::u16string>{kCreateLog, kInsertLog}));
    for (const MoxVariable& item : queueCopy()) {
        EXPECT_EQ(complete(item), 1);
        EXPECT_EQ(child(item, u"resultCode")->integerValue(), 0);
    }
}

TEST_F(SQLQueueTest, AnInsertAddedWhileACreateRunsWaitsBehindIt)
{
    // Short waits: were the lock held across the run, the other thread would
    // give up on it and see nothing pending.
    setPluginConfigLockWait(300);
    queue(kCreateLog);
    host().clearRecord();
    std::atomic<bool> otherSawPending{false};
    // Plain strings are enough here: the other thread writes them, and the join inside the hook
    // comes before they are read.
    ucstring otherResult, otherError;
    {
        WhileRunning during([&] {
            fmx::ExprEnvAutoPtr otherEnv;
            // The answer is passed on below as the force argument, so the insert is queued only if
            // the running create still counts as pending. A wrong answer would send the insert
            // straight to the host in the middle of the create.
            const bool pending = sqlQueueNeedsProcessing();
            otherSawPending = pending;
            otherError = sqlExecuteSQL(*otherEnv, ucstring(), U(kInsertLog), noParameters, &otherResult, ',', '\r',
                                       false, pending);
        });
        EXPECT_TRUE(sqlProcessQueue(env));
        EXPECT_TRUE(during.fired());
    }
    EXPECT_TRUE(otherSawPending.load());
    EXPECT_EQ(utf8(otherError), "");
    EXPECT_EQ(u16(otherResult), u"SQL Queued.");
    // The insert did not reach the host during the create, nor overtake it.
    EXPECT_EQ(sqlReceived(), (std::vector<std::u16string>{kCreateLog}));

    const MoxVariableArray items = queueCopy();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(complete(*items.begin()), 1);
    EXPECT_EQ(complete(*items.rbegin()), 0);
    EXPECT_TRUE(sqlQueueNeedsProcessing());

    // The insert's result code of 0 shows that the table was there by then, so the order held at
    // the host and not just in the queue.
    EXPECT_TRUE(sqlProcessQueue(env));
    EXPECT_EQ(child(*queueCopy().rbegin(), u"resultCode")->integerValue(), 0);
    ucstring notes;
    ASSERT_EQ(utf8(sqlExecuteSQL(env, ucstring(), U(u"SELECT \"Note\" FROM \"Log\""), noParameters, &notes, ',', '\r',
                                 true, false)),
              "");
    EXPECT_EQ(u16(notes), u"first");
}

// The store lock is busy when a run wants to write its result: the result is
// kept and written by the next run, and the statement is not run again.
TEST_F(SQLQueueTest, AResultThatCannotBeWrittenAtOnceIsWrittenByTheNextRun)
{
    // The run has to give up on the store lock while the holder thread keeps it, so this wait sets
    // how long the test stalls.
    setPluginConfigLockWait(200);
    queue(kCreateLog);
    host().clearRecord();
    std::mutex m;
    std::condition_variable cv;
    bool held = false, release = false;
    std::thread holder;
    LineCapture::instance().start([&](const std::string& line) {
        // The line appears once the host call is over and before the result is stored, which is
        // the gap this test needs. A started thread stays joinable until it is joined, so a second
        // matching line does nothing.
        if (line.find("Returned from FileMaker.") == std::string::npos || holder.joinable())
            return;
        holder = std::thread([&] {
            PluginConfigLockHold hold;
            std::unique_lock<std::mutex> lock(m);
            held = hold.held();
            cv.notify_all();
            // Waiting gives up the mutex m but not the store lock, which stays with this thread
            // until the test sets release. The predicate covers spurious wake-ups.
            cv.wait(lock, [&] { return release; });
        });
        std::unique_lock<std::mutex> lock(m);
        // The runner goes on only when the store lock is known to be taken; otherwise it might
        // write its result before the holder gets there.
        cv.wait(lock, [&] { return held; });
    });
    // True says that a statement was run, even though its result has not reached the store.
    EXPECT_TRUE(sqlProcessQueue(env));
    LineCapture::instance().stopHook();
    {
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    // Once joined, the holder has left its scope and the store lock is free for the calls below.
    holder.join();

    EXPECT_EQ(complete(*queueCopy().begin()), 0);
    EXPECT_TRUE(sqlQueueNeedsProcessing());  // still counts as pending
    EXPECT_FALSE(sqlProcessQueue(env));      // writes the result, runs nothing
    const MoxVariableArray items = queueCopy();
    EXPECT_EQ(complete(*items.begin()), 1);
    EXPECT_EQ(child(*items.begin(), u"resultCode")->integerValue(), 0);
    // The mark kept during a run must go when the result is written, or the item would look both
    // finished and running.
    EXPECT_EQ(child(*items.begin(), u"inProgress"), nullptr);
    EXPECT_EQ(sqlReceived(), (std::vector<std::u16string>{kCreateLog}));
}

TEST_F(SQLQueueTest, AHostFailureDuringARunStillCompletesTheItem)
{
    queue(kCreateLog);
    queue(kInsertLog, u"", true);
    // The failure hits the first statement sent, the create, and is an exception instead of an SQL
    // error code. The run passes it on to its caller but has to close the item first.
    host().injectFailure("FM_ExprEnv_ExecuteFileSQL", 1, 2);
    EXPECT_THROW(sqlProcessQueue(env), std::exception);
    const MoxVariableArray items = queueCopy();
    const MoxVariable& failed = *items.begin();
    EXPECT_EQ(complete(failed), 1);
    EXPECT_EQ(child(failed, u"inProgress"), nullptr);
    ASSERT_EQ(child(failed, u"result")->arrayValue().size(), 1u);
    EXPECT_NE(utf8(child(failed, u"result")->arrayValue().begin()->stringValue()), "");
    // The item behind it is not held up.
    host().clearFailures();
    EXPECT_TRUE(sqlProcessQueue(env));
    // Completion alone is checked, not the result code, because this insert depends on the create
    // that failed.
    EXPECT_EQ(complete(*queueCopy().rbegin()), 1);
}

}  // namespace
