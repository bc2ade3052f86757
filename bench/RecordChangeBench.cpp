// Changing every record a find matches, and keeping rows in a session,
// through the host's call path:
// - "update N": sqlUpdateRecordByFind with its all-matches flag on a find
//   that matches all N records of a table ("ours"), against the host's own
//   UPDATE with the same SET list and the same WHERE ("host"), for N of
//   1 000, 10 000 and 100 000;
// - "remove N": sqlRemoveRecordByFind the same way, its confirmation
//   included ("ours"), against the host's own DELETE with the same WHERE;
//   the records are put back, untimed, before each removal;
// - "kept rows": the heap's peak during an ExecuteSQLEx that keeps 100 000
//   rows while the session still holds an earlier 100 000 ("ours"),
//   against the peak of the same keep from a session that holds none
//   ("first"). These two report the peak of live heap bytes above the
//   session's empty state in place of a time (one second per GB), so the
//   printed ratio is the ratio of the peaks.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "BenchServer.h"
#include "FunctionCallbacks.h"
#include "Host.h"
#include "PluginConfig.h"
#include "PluginPrefs.h"
#include "PluginVariables.h"
#include "fmx/fmx.h"
#include "platform/MoxConfig.h"
#include "runtime/PluginSeams.h"
#include "sql/SQLFind.h"
#include "sql/SQLRecords.h"
#include "text/MoxVariableArray.h"
#include "text/ucstring.h"

// ---- Live heap bytes and their peak, counted at the global allocator.

namespace {

// Sum of the sizes asked for through operator new and not yet freed, headers left out. Memory
// taken straight from malloc isn't counted.
std::atomic<long long> gLive{0};
// Highest value gLive has reached since keptRows last set it back to the current gLive.
std::atomic<long long> gPeak{0};
// Each block carries its size in front, aligned as malloc aligns.
constexpr std::size_t kHeader = alignof(std::max_align_t);

// Takes the block and its header from malloc, notes the size for uncounted and answers the address
// behind the header. With a 16-byte header, a request for 100 bytes takes 116 and counts 100. Null
// means malloc failed and nothing was counted.
void* counted(std::size_t size)
{
    void* block = std::malloc(size + kHeader);
    if (block == nullptr)
        return nullptr;
    *static_cast<std::size_t*>(block) = size;
    // fetch_add answers the total from before the addition, so the size is added once more: with
    // 1000 bytes live, a request for 24 gives 1024.
    const long long live =
        gLive.fetch_add(static_cast<long long>(size), std::memory_order_relaxed) + static_cast<long long>(size);
    long long peak = gPeak.load(std::memory_order_relaxed);
    // A failed exchange loads the current gPeak into peak, so the loop ends as soon as this thread
    // has stored its total or another thread has stored one at least as high.
    while (live > peak && !gPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
    return static_cast<char*>(block) + kHeader;
}

// The reverse of counted, and only for pointers that came from it: the bytes in front of any other
// pointer are no size. Null is let through, as delete requires.
void uncounted(void* pointer)
{
    if (pointer == nullptr)
        return;
    void* block = static_cast<char*>(pointer) - kHeader;
    // The size has to be read before the block is freed, since it lies inside the block.
    gLive.fetch_sub(static_cast<long long>(*static_cast<std::size_t*>(block)), std::memory_order_relaxed);
    std::free(block);
}

}  // namespace

// The plain, array and nothrow forms are replaced together with their deletes, so that a block
// with a header also comes back to a delete that expects one. This form must throw, never answer
// null.
void* operator new(std::size_t size)
{
    if (void* p = counted(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    if (void* p = counted(size))
        return p;
    throw std::bad_alloc();
}
// The nothrow forms hand the null from counted on to the caller in place of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return counted(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return counted(size);
}
void operator delete(void* p) noexcept
{
    uncounted(p);
}
void operator delete[](void* p) noexcept
{
    uncounted(p);
}
// The sized forms ignore the size passed in; the one in the header is what was added to gLive.
void operator delete(void* p, std::size_t) noexcept
{
    uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    uncounted(p);
}
// The language calls this form when a constructor throws after a nothrow new.
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    uncounted(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    uncounted(p);
}

namespace {

// Server::index and the length of Server::_where follow this list, so a size added here needs a
// change in both.
constexpr int kSizes[] = {1000, 10000, 100000};
constexpr int kKeptRows = 100000;

// Widens char by char, which gives the right text for ASCII only.
std::u16string u16(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

std::u16string tableName(int size)
{
    return u16("R" + std::to_string(size));
}

using bench::assign;

ucstring uc(const std::u16string& text)
{
    return ucstring(text.begin(), text.end());
}

// The file text for Host::addFileFromText: for each size a table R that the benchmarks change and
// a twin S that they only read, from which Server::refill restores R. Every record has Grp 1, so
// criteria() matches all of them and a search for Grp 2 finds none.
std::string tablesText()
{
    std::string text;
    for (int size : kSizes) {
        const std::string name = "R" + std::to_string(size);
        text += "table \"" + name + "\"\n  field \"Grp\" number\n  field \"Tag\" text\n  field \"Name\" text\n";
        text += "table \"S" + std::to_string(size) +
                "\"\n  field \"Grp\" number\n  field \"Tag\" text\n"
                "  field \"Name\" text\n";
        for (int i = 0; i < size; ++i) {
            const std::string values = " values 1, 'new', 'name " + std::to_string(i) + "'\n";
            text += "record \"" + name + "\"" + values;
            text += "record \"S" + std::to_string(size) + "\"" + values;
        }
    }
    return text;
}

// What the callbacks act on, set before each call.
std::u16string gTable;
// Has two uses: findWhere leaves just a WHERE clause here, and hostStatement runs whatever is here
// as a whole statement. A clause must therefore be copied out before the next call.
std::u16string gHostStatement;
std::u16string gError;

// Used by the update, the removal and findWhere alike, so the host's statements select by the same
// condition as the plug-in's.
MoxVariableArray criteria()
{
    MoxVariableArray find;
    (void)find.addStringVariable(u8text("Grp"), u8text("1"), true);
    return find;
}

// An empty error text means success; any other text is kept in gError and becomes a non-zero error
// code, which ends the benchmark through Server::call.
fmx::errcode updateByFind(short, const fmx::ExprEnv& env, const fmx::DataVect&, fmx::Data&)
{
    MoxVariableArray fields;
    (void)fields.addStringVariable(u8text("Tag"), u8text("changed"), true);
    const ucstring error =
        sqlUpdateRecordByFind(env, ucstring(), uc(gTable), criteria(), fields, true, false, false, false, nullptr);
    gError.assign(error.begin(), error.end());
    return error.empty() ? 0 : 1;
}

fmx::errcode removeByFind(short, const fmx::ExprEnv& env, const fmx::DataVect&, fmx::Data&)
{
    const ucstring error =
        sqlRemoveRecordByFind(env, ucstring(), uc(gTable), criteria(), true, false, false, false, false, nullptr);
    gError.assign(error.begin(), error.end());
    return error.empty() ? 0 : 1;
}

// Runs gHostStatement with an empty file name and no parameters. The last two arguments separate
// the columns and the rows of the text result.
fmx::errcode hostStatement(short, const fmx::ExprEnv& env, const fmx::DataVect&, fmx::Data& result)
{
    fmx::TextAutoPtr statement, file;
    assign(*statement, gHostStatement);
    fmx::DataVectAutoPtr parameters;
    return env.ExecuteFileSQLTextResult(*statement, *file, *parameters, result, ',', '\r');
}

// The WHERE the plug-in's find builds, for the host's own statements.
fmx::errcode findWhere(short, const fmx::ExprEnv& env, const fmx::DataVect&, fmx::Data&)
{
    // The column chosen doesn't matter, because only the part of the statement from WHERE onwards
    // is used.
    const ucstringlist rowidOnly{u8text("rowid")};
    ucstring statement;
    const ucstring error = sqlBuildSelectStatment(env, ucstring(), uc(gTable), criteria(), &statement, &rowidOnly,
                                                  nullptr, nullptr, true, false, false, false, nullptr);
    const std::size_t where = statement.find(u8text(" WHERE "));
    if (!error.empty() || where == ucstring::npos)
        return 1;
    // The clause keeps its leading space, so it can be appended directly to a table name or a SET
    // list.
    gHostStatement.assign(statement.begin() + static_cast<std::ptrdiff_t>(where), statement.end());
    return 0;
}

// No function needs an argument; a maxArgs of -1 allows any number, which Bench_ExecuteSQLEx uses.
bool registerFunction(short id, const std::u16string& name, short maxArgs, fmx::ExtPluginType callback)
{
    return bench::registerFunction(id, name, name + u"( x )", 0, maxArgs, callback);
}

// Reads the whole of R100000, so it keeps 100 000 rows only while that table is complete; remove
// refills its table at the end for this reason too.
const std::u16string kKeep = u"Bench_ExecuteSQLEx ( \"\" ; \"SELECT Grp, Tag, Name FROM R100000\" ; 1 )";
// The same query with a condition that no record meets. Its empty result takes the place of the
// rows kept before, which is how keptRows returns the session to its empty state.
const std::u16string kKeepNone =
    u"Bench_ExecuteSQLEx ( \"\" ; \"SELECT Grp, Tag, Name FROM R100000 WHERE Grp = 2\" ; 1 )";

// The set-up that all benchmarks of this file share: one host file, one session and five
// registered functions. A failed step leaves _ok false, and each benchmark checks ok() before it
// does anything else.
class Server {
public:
    Server() : _folder("moxchangebench-")
    {
        PluginPrefs writer;
        _ok = writer.save();

        std::u16string error;
        _ok = _ok && bench::openOnlyFile(tablesText(), error);
        moxhost::Host& host = moxhost::Host::instance();
        if (!_ok)
            std::fprintf(stderr, "set-up: %s\n", moxhost::hostUtf8(error).c_str());
        // The session opens the file by its name, so the file has to be loaded first.
        _session = host.createSession(u"Bench");
        moxConfigInit();
        pluginConfigInit(56, 3, ucstringFromUTF8String("Server 19.6.3"));
        // The ids run from 1 without a gap, because shutDown(5) in the destructor unregisters 1 to
        // 5.
        _ok = _ok && registerFunction(1, u"Bench_UpdateByFind", 0, &updateByFind) &&
              registerFunction(2, u"Bench_RemoveByFind", 0, &removeByFind) &&
              registerFunction(3, u"Bench_Host", 0, &hostStatement) &&
              registerFunction(4, u"Bench_Where", 0, &findWhere) &&
              registerFunction(5, u"Bench_ExecuteSQLEx", -1, &ExecuteSQLExFunctionCallback);
        // Fetches the WHERE for each table once, so building it costs the host's side no measured
        // time, and checks that the table loaded with all its records.
        for (int size : kSizes) {
            gTable = tableName(size);
            _ok = _ok && call(u"Bench_Where");
            _where[index(size)] = gHostStatement;
            _ok = _ok && count(size) == size;
        }
        _ok = _ok && call(kKeepNone);
        if (!_ok)
            std::fprintf(stderr, "set-up failed: %s\n", moxhost::hostUtf8(gError).c_str());
    }
    // The body runs before the members are destroyed, so the shut-down still finds the preferences
    // folder in place.
    ~Server() { bench::shutDown(5); }
    // Built on the first call, which each benchmark makes ahead of its timing loop, so the set-up
    // is never timed.
    static Server& instance()
    {
        static Server server;
        return server;
    }
    bool ok() const { return _ok; }
    // Any size other than 1000 and 10000 lands on 2, so only values from kSizes may be passed.
    static int index(int size) { return size == 1000 ? 0 : size == 10000 ? 1 : 2; }
    const std::u16string& where(int size) const { return _where[index(size)]; }

    // Checks the answer's text as well as the error code, since a function can answer a text
    // beginning with ERROR while the code is 0.
    bool call(const std::u16string& calculation)
    {
        const moxhost::HostAnswer answer = moxhost::Host::instance().evaluate(_session, calculation);
        return answer.error == 0 && !moxhost::hostValueText(answer.value).starts_with(u"ERROR");
    }
    bool hostSQL(const std::u16string& sql)
    {
        moxhost::HostRows rows;
        return moxhost::Host::instance().executeSQL(_session, sql, u"", rows).error == 0;
    }
    // Answers -1 on failure, which equals neither a table size nor the 0 that remove expects, so
    // the callers' comparisons fail too.
    int count(int size)
    {
        moxhost::HostRows rows;
        const moxhost::HostAnswer answer = moxhost::Host::instance().executeSQL(
            _session, u"SELECT COUNT(*) FROM \"" + tableName(size) + u"\"", u"", rows);
        if (answer.error != 0 || rows.empty() || rows[0].empty())
            return -1;
        return std::stoi(moxhost::hostUtf8(moxhost::hostValueText(rows[0][0])));
    }
    // The table's records again, as they were made.
    bool refill(int size)
    {
        const std::u16string s = u16(std::to_string(size));
        // Emptying the table first makes this work from any state, whether the records were
        // changed, partly removed or all gone.
        return hostSQL(u"DELETE FROM \"R" + s + u"\"") &&
               hostSQL(u"INSERT INTO \"R" + s +
                       u"\" (\"Grp\", \"Tag\", \"Name\") SELECT \"Grp\", \"Tag\", \"Name\" FROM \"S" + s + u"\"") &&
               count(size) == size;
    }

private:
    // Declared first, so the preferences location is set before the constructor body saves the
    // file.
    bench::PrefsFolder _folder;
    std::uint64_t _session = 0;
    std::u16string _where[3];
    bool _ok = false;
};

// The records aren't put back between passes. From the second pass on Tag already reads 'changed',
// but the find goes by Grp, which stays 1, so each pass still matches all records, on both sides.
void update(benchmark::State& state, int size, bool ours)
{
    Server& server = Server::instance();
    if (!server.ok()) {
        state.SkipWithError("the tables could not be set up");
        return;
    }
    gTable = tableName(size);
    // Only Bench_Host reads this; updateByFind works from gTable and criteria().
    gHostStatement = u"UPDATE \"" + gTable + u"\" SET \"Tag\" = 'changed'" + server.where(size);
    const std::u16string calc = ours ? u"Bench_UpdateByFind" : u"Bench_Host";
    for (auto _ : state)
        if (!server.call(calc)) {
            state.SkipWithError("the update failed");
            break;
        }
}

void remove(benchmark::State& state, int size, bool ours)
{
    Server& server = Server::instance();
    if (!server.ok()) {
        state.SkipWithError("the tables could not be set up");
        return;
    }
    gTable = tableName(size);
    const std::u16string statement = u"DELETE FROM \"" + gTable + u"\"" + server.where(size);
    const std::u16string calc = ours ? u"Bench_RemoveByFind" : u"Bench_Host";
    for (auto _ : state) {
        state.PauseTiming();
        const bool refilled = server.refill(size);
        gHostStatement = statement;
        state.ResumeTiming();
        // The count that proves the table empty runs inside the timed part, for the plug-in and
        // the host alike.
        if (!refilled || !server.call(calc) || server.count(size) != 0) {
            state.SkipWithError("the removal failed");
            break;
        }
    }
    // The timing has ended; the next benchmark finds the table whole.
    (void)server.refill(size);
}

// The peak of live heap bytes during a keep, above the session's empty
// state; with `holding`, the session holds an earlier keep meanwhile.
void keptRows(benchmark::State& state, bool holding)
{
    Server& server = Server::instance();
    if (!server.ok()) {
        state.SkipWithError("the tables could not be set up");
        return;
    }
    for (auto _ : state) {
        // Drops whatever an earlier pass left in the session, so that the baseline on the next
        // line holds no rows.
        bool ok = server.call(kKeepNone);
        const long long empty = gLive.load();
        if (holding)
            ok = ok && server.call(kKeep);
        // Starts the peak afresh after the earlier keep, whose own passing peak must not count;
        // the rows it still holds do, being part of gLive.
        gPeak = gLive.load();
        ok = ok && server.call(kKeep);
        // Measured from the empty state, not from the reset. If the held rows take 20 MB and the
        // second keep adds 30 MB at its height, "ours" gives 50 MB and "first" 30 MB, a ratio of
        // 1.67.
        const long long peak = gPeak.load() - empty;
        ok = ok && server.call(kKeepNone);
        if (!ok) {
            state.SkipWithError("a keep failed");
            break;
        }
        // A peak of 50 MB is reported as 0.05 seconds.
        state.SetIterationTime(static_cast<double>(peak) / 1e9);
        state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    }
}

}  // namespace

// The part of the name up to the slash ties each "ours" to its "host" for the printed ratio. Real
// time is used because that is what RatioReporter compares.
BENCHMARK_CAPTURE(update, h1, 1000, false)->Name("update 1000/host")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(update, o1, 1000, true)->Name("update 1000/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(update, h2, 10000, false)->Name("update 10000/host")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(update, o2, 10000, true)->Name("update 10000/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(update, h3, 100000, false)->Name("update 100000/host")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(update, o3, 100000, true)->Name("update 100000/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(remove, h1, 1000, false)->Name("remove 1000/host")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(remove, o1, 1000, true)->Name("remove 1000/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(remove, h2, 10000, false)->Name("remove 10000/host")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(remove, o2, 10000, true)->Name("remove 10000/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(remove, h3, 100000, false)->Name("remove 100000/host")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(remove, o3, 100000, true)->Name("remove 100000/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
// The count is fixed at one, since the library would otherwise repeat the keep until the made-up
// seconds reached its minimum time.
BENCHMARK_CAPTURE(keptRows, first, false)->Name("kept rows/first")->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(keptRows, second, true)->Name("kept rows/ours")->UseManualTime()->Iterations(1);
