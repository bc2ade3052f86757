// ExecuteSQL of a 100 000 × 5 result (text, numbers, dates) through the
// host's call path, against the host's own work for the same rows:
// - "sql text 56": the plug-in's ExecuteSQL ("ours") against a callback that
//   answers the host's own text result ("host text"), at interface 56;
// - "sql text 53": the same call at interface 53, where the plug-in composes
//   the text from the host's row set, against a callback that only has the
//   host make that row set ("host rows");
// - "sql variables": the row set read into variables (the plug-in's
//   row-set-to-variables path) against the same row-set callback;
// - "host text": the host's own text result ("ours" here) against SQLite's
//   own time for the same text ("sqlite"), read cell by cell as UTF-16.
// SQLite's time is also printed beside the plug-in's cases. Before anything
// is timed, the plug-in's text at 56 and the host's text must be the same.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "BenchServer.h"
#include "FunctionCallbacks.h"
#include "Host.h"
#include "PluginConfig.h"
#include "PluginPrefs.h"
#include "PluginVariables.h"
#include "fmx/fmx.h"
#include "platform/MoxConfig.h"
#include "sql/Plugin_SQL.h"
#include "text/MoxVariable.h"
#include "text/ucstring.h"
#include "runtime/PluginSeams.h"

namespace {

constexpr int kRows = 100000;
const char16_t kQuery[] = u"SELECT Name, Amount, Born, Code, Quantity FROM R";

std::string rowsText()
{
    std::string text = "table \"R\"\n  field \"Name\" text\n  field \"Amount\" number\n  field \"Born\" date\n"
                       "  field \"Code\" text\n  field \"Quantity\" number\n";
    char line[160];
    for (int i = 0; i < kRows; ++i) {
        std::snprintf(line, sizeof line, "record \"R\" values 'name %d', %d.25, DATE '20%02d-%02d-%02d', 'C%05d', %d\n",
                      i, i, 10 + i % 20, 1 + i % 12, 1 + i % 28, i % 100000, i * 7);
        text += line;
    }
    return text;
}

using bench::assign;

// The host's own text result, straight into the answer.
fmx::errcode hostTextCallback(short, const fmx::ExprEnv& env, const fmx::DataVect&, fmx::Data& result)
{
    fmx::TextAutoPtr statement, file;
    assign(*statement, kQuery);
    fmx::DataVectAutoPtr parameters;
    return env.ExecuteFileSQLTextResult(*statement, *file, *parameters, result, ',', '\r');
}

// The host's own row set, and nothing done with it.
fmx::errcode hostRowsCallback(short, const fmx::ExprEnv& env, const fmx::DataVect&, fmx::Data&)
{
    fmx::TextAutoPtr statement, file;
    assign(*statement, kQuery);
    fmx::DataVectAutoPtr parameters;
    fmx::RowVectAutoPtr rows;
    return env.ExecuteFileSQL(*statement, *file, *parameters, *rows);
}

// The plug-in's row set read into variables.
fmx::errcode variablesCallback(short, const fmx::ExprEnv& env, const fmx::DataVect&, fmx::Data&)
{
    fmx::DataVectAutoPtr parameters;
    MoxVariableArray rows;
    const ucstring error = sqlExecuteSQL(env, ucstring(), ucstring(kQuery, kQuery + std::size(kQuery) - 1), *parameters,
                                         &rows, false, false);
    return error.empty() && rows.size() == kRows ? 0 : 1;
}

bool registerFunction(short id, const std::u16string& name, short maxArgs, fmx::ExtPluginType callback)
{
    return bench::registerFunction(id, name, name + u"( {SQL} )", 0, maxArgs, callback);
}

const std::u16string kPluginCall = std::u16string(u"Bench_ExecuteSQL ( \"") + kQuery + u"\" )";

// The file of 100 000 rows, a session, the functions registered, and the
// same rows in an SQLite database of its own; made once for the run.
class Server {
public:
    Server() : _folder("moxsqlbench-")
    {
        PluginPrefs writer;
        _ok = writer.save();

        std::u16string error;
        _ok = _ok && bench::openOnlyFile(rowsText(), error);
        moxhost::Host& host = moxhost::Host::instance();
        if (!_ok)
            std::fprintf(stderr, "set-up: %s\n", moxhost::hostUtf8(error).c_str());
        _session = host.createSession(u"Bench");
        moxConfigInit();
        _ok = _ok && registerFunction(1, u"Bench_ExecuteSQL", 3, &ExecuteSQLFunctionCallback) &&
              registerFunction(2, u"Bench_HostText", 0, &hostTextCallback) &&
              registerFunction(3, u"Bench_HostRows", 0, &hostRowsCallback) &&
              registerFunction(4, u"Bench_Variables", 0, &variablesCallback);
        _ok = _ok && fillSQLite();
        for (std::int16_t version : {56, 53}) {
            setInterface(version);
            const moxhost::HostAnswer ours = host.evaluate(_session, kPluginCall);
            const moxhost::HostAnswer theirs = host.evaluate(_session, u"Bench_HostText");
            const std::u16string oursText = moxhost::hostValueText(ours.value);
            const std::u16string theirText = moxhost::hostValueText(theirs.value);
            // Below 54 the plug-in joins the cells' own texts (dates as a
            // calculation shows them), so only the 56 texts must match.
            const bool same = version < 54 || oursText == theirText;
            if (!same)
                std::fprintf(stderr, "interface %d: the plug-in answers %zu units (%s...), the host %zu (%s...)\n",
                             int(version), oursText.size(), moxhost::hostUtf8(oursText.substr(0, 80)).c_str(),
                             theirText.size(), moxhost::hostUtf8(theirText.substr(0, 80)).c_str());
            _ok = _ok && ours.error == 0 && theirs.error == 0 && same && oursText.size() > std::size_t(kRows) * 20 &&
                  call(u"Bench_HostRows") && call(u"Bench_Variables");
        }
    }
    ~Server()
    {
        sqlite3_close(_db);
        bench::shutDown(4);
    }
    static Server& instance()
    {
        static Server server;
        return server;
    }
    bool ok() const { return _ok; }

    void setInterface(std::int16_t version)
    {
        if (version == _version)
            return;
        moxhost::HostSwitches switches = moxhost::Host::instance().switches();
        switches.interfaceVersion = version;
        moxhost::Host::instance().setSwitches(switches);
        pluginConfigShutdown();
        pluginConfigInit(version, 3, ucstringFromUTF8String("Server 19.6.3"));
        _version = version;
    }
    bool call(const std::u16string& calculation)
    {
        const moxhost::HostAnswer answer = moxhost::Host::instance().evaluate(_session, calculation);
        return answer.error == 0 && !moxhost::hostValueText(answer.value).starts_with(u"ERROR");
    }
    // SQLite's own work for the same text: every cell read as UTF-16 and
    // joined as the host joins it.
    bool sqliteText(std::u16string* out)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare16_v2(_db, kQuery, -1, &statement, nullptr) != SQLITE_OK)
            return false;
        out->clear();
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            if (!out->empty())
                out->push_back(u'\r');
            for (int c = 0; c < 5; ++c) {
                if (c > 0)
                    out->push_back(u',');
                const auto* cell = static_cast<const char16_t*>(sqlite3_column_text16(statement, c));
                if (cell != nullptr)
                    out->append(cell, static_cast<std::size_t>(sqlite3_column_bytes16(statement, c)) / 2);
            }
        }
        sqlite3_finalize(statement);
        return rc == SQLITE_DONE;
    }

private:
    bool fillSQLite()
    {
        if (sqlite3_open(":memory:", &_db) != SQLITE_OK)
            return false;
        std::string script = "CREATE TABLE R (Name TEXT, Amount REAL, Born TEXT, Code TEXT, Quantity INTEGER);BEGIN;";
        char line[160];
        for (int i = 0; i < kRows; ++i) {
            std::snprintf(line, sizeof line,
                          "INSERT INTO R VALUES ('name %d', %d.25, '20%02d-%02d-%02d', 'C%05d', %d);", i, i,
                          10 + i % 20, 1 + i % 12, 1 + i % 28, i % 100000, i * 7);
            script += line;
        }
        script += "COMMIT;";
        return sqlite3_exec(_db, script.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    bench::PrefsFolder _folder;
    std::uint64_t _session = 0;
    std::int16_t _version = 0;
    sqlite3* _db = nullptr;
    bool _ok = false;
};

void calculation(benchmark::State& state, std::int16_t version, const std::u16string& calc)
{
    Server& server = Server::instance();
    if (!server.ok()) {
        state.SkipWithError("the rows could not be set up or the plug-in's text differs from the host's");
        return;
    }
    server.setInterface(version);
    for (auto _ : state)
        if (!server.call(calc)) {
            state.SkipWithError("a call failed");
            break;
        }
}

void sqliteOwn(benchmark::State& state)
{
    Server& server = Server::instance();
    if (!server.ok()) {
        state.SkipWithError("the rows could not be set up");
        return;
    }
    std::u16string text;
    for (auto _ : state) {
        if (!server.sqliteText(&text)) {
            state.SkipWithError("SQLite failed");
            break;
        }
        benchmark::DoNotOptimize(text.data());
    }
}

}  // namespace

BENCHMARK_CAPTURE(calculation, text56, 56, kPluginCall)
    ->Name("sql text 56/ours")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(calculation, text56host, 56, u"Bench_HostText")
    ->Name("sql text 56/host text")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sqliteOwn)->Name("sql text 56/sqlite")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(calculation, text53, 53, kPluginCall)
    ->Name("sql text 53/ours")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(calculation, text53host, 53, u"Bench_HostRows")
    ->Name("sql text 53/host rows")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sqliteOwn)->Name("sql text 53/sqlite")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(calculation, variables, 56, u"Bench_Variables")
    ->Name("sql variables/ours")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(calculation, variableshost, 56, u"Bench_HostRows")
    ->Name("sql variables/host rows")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sqliteOwn)->Name("sql variables/sqlite")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(calculation, hosttext, 56, u"Bench_HostText")
    ->Name("host text/ours")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sqliteOwn)->Name("host text/sqlite")->UseRealTime()->Unit(benchmark::kMillisecond);
