// Host threads in sessions of their own on a read-only mix of calls
// (GetAsSQLDate, GetFieldNames, ExecuteSQL of one row, TOExists, GetTONames,
// Version), through the host's call path
// as the server makes them, and the same with a registered callback that
// does nothing ("host threads no-op": the host's own share). Each repetition makes the same number of calls,
// shared out among 1, 2, 4 or 8 threads; "ours" is 8 threads, so the printed
// ratio to "1 thread" is the 8 threads' time against one thread's: 0.20 or
// less is 8 threads making at least 5 times the calls of one. That target
// needs 8 cores to stand on; the bench prints the count first.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchServer.h"
#include "FunctionCallbacks.h"
#include "Host.h"
#include "PluginCallbacks.h"
#include "PluginConfig.h"
#include "PluginPrefs.h"
#include "PluginVariables.h"
#include "fmx/fmx.h"
#include "platform/MoxConfig.h"
#include "text/ucstring.h"
#include "runtime/PluginSeams.h"

namespace {

constexpr int kMostThreads = 8;
constexpr int kCallsPerRepetition = 4000;

const char16_t* const kMix[] = {
    u"Bench_GetAsSQLDate ( Date ( 12 ; 31 ; 2024 ) )",
    u"Bench_GetFieldNames ( \"T\" )",
    u"Bench_ExecuteSQL ( \"SELECT F FROM T\" )",
    u"Bench_TOExists ( \"T\" )",
    u"Bench_GetTONames",
    u"Bench_Version",
};

// The host's own share: a registered callback that does nothing.
constexpr int kMixSize = static_cast<int>(std::size(kMix));
const char16_t* const kNoOpMix[kMixSize] = {u"Bench_NoOp", u"Bench_NoOp", u"Bench_NoOp",
                                            u"Bench_NoOp", u"Bench_NoOp", u"Bench_NoOp"};

fmx::errcode noOpCallback(short, const fmx::ExprEnv&, const fmx::DataVect&, fmx::Data&)
{
    return 0;
}

using bench::registerFunction;

// A fresh installation with a fresh preferences file, one open file of one
// record, a session per thread and the six functions registered; undone at the end.
class Server {
public:
    Server() : _folder("moxthreadbench-")
    {
        PluginPrefs writer;
        writer.mutableSystemPrefs().addStringVariable(ucstringFromUTF8String("Color"), ucstringFromUTF8String("blue"),
                                                      true);
        _ok = writer.save();

        std::u16string error;
        (void)bench::openOnlyFile("table \"T\"\n  field \"F\" text\nrecord \"T\" values 'one'\n", error);
        moxhost::Host& host = moxhost::Host::instance();
        for (int i = 0; i < kMostThreads; ++i)
            _sessions.push_back(host.createSession(u"Bench"));
        setMoxMultiThreaded(true);
        moxConfigInit();
        pluginConfigInit(56, 3, ucstringFromUTF8String("Server 19.6.3"));
        _ok = _ok &&
              registerFunction(1, u"Bench_GetAsSQLDate", u"Bench_GetAsSQLDate( FMPDate )", 1, 1,
                               &GetAsSQLDateFunctionCallback) &&
              registerFunction(2, u"Bench_TOExists", u"Bench_TOExists( TOName )", 1, 1, &TOExistsFunctionCallback) &&
              registerFunction(3, u"Bench_GetTONames", u"Bench_GetTONames", 0, -1, &GetTONamesFunctionCallback) &&
              registerFunction(4, u"Bench_Version", u"Bench_Version", 0, -1, &VersionFunctionCallback) &&
              registerFunction(5, u"Bench_NoOp", u"Bench_NoOp", 0, -1, &noOpCallback) &&
              registerFunction(6, u"Bench_GetFieldNames", u"Bench_GetFieldNames( {TOName} )", 0, 1,
                               &GetFieldNamesFunctionCallback) &&
              registerFunction(7, u"Bench_ExecuteSQL", u"Bench_ExecuteSQL( SQL )", 1, 3, &ExecuteSQLFunctionCallback);
        // Every call of the mix answers without an error before anything is timed.
        for (std::uint64_t session : _sessions)
            for (const char16_t* calculation : kMix)
                _ok = _ok && call(session, calculation);
    }
    ~Server() { bench::shutDown(7); }
    bool ok() const { return _ok; }
    std::uint64_t session(int thread) const { return _sessions[static_cast<std::size_t>(thread)]; }
    static bool call(std::uint64_t session, const char16_t* calculation)
    {
        const moxhost::HostAnswer answer = moxhost::Host::instance().evaluate(session, calculation);
        return answer.error == 0 && !moxhost::hostValueText(answer.value).starts_with(u"ERROR");
    }

private:
    bench::PrefsFolder _folder;
    std::vector<std::uint64_t> _sessions;
    bool _ok = false;
};

// Threads started once and set to work for each repetition, so that a
// repetition times the calls, not the starting of threads.
class Crew {
public:
    Crew(int count, std::function<void(int thread)> work) : _work(std::move(work))
    {
        for (int t = 0; t < count; ++t)
            _threads.emplace_back([this, t] { serve(t); });
    }
    ~Crew()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stopping = true;
        }
        _start.notify_all();
        for (std::thread& thread : _threads)
            thread.join();
    }
    // One round of work on every thread; answers when all are done.
    void run()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _busy = static_cast<int>(_threads.size());
        ++_round;
        _start.notify_all();
        _done.wait(lock, [this] { return _busy == 0; });
    }

private:
    void serve(int thread)
    {
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(_mutex);
                _start.wait(lock, [&] { return _stopping || _round != seen; });
                if (_stopping)
                    return;
                seen = _round;
            }
            _work(thread);
            std::lock_guard<std::mutex> lock(_mutex);
            if (--_busy == 0)
                _done.notify_one();
        }
    }

    std::function<void(int)> _work;
    std::mutex _mutex;
    std::condition_variable _start, _done;
    std::uint64_t _round = 0;
    int _busy = 0;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

void threads(benchmark::State& state, int count, bool noOp)
{
    const char16_t* const* mix = noOp ? kNoOpMix : kMix;
    Server server;
    if (!server.ok()) {
        state.SkipWithError("the installation could not be set up or a call of the mix failed");
        return;
    }
    std::atomic<bool> failed{false};
    Crew crew(count, [&](int t) {
        const std::uint64_t session = server.session(t);
        for (int i = t; i < kCallsPerRepetition; i += count)
            if (!Server::call(session, mix[i % kMixSize]))
                failed = true;
    });
    for (auto _ : state) {
        crew.run();
        if (failed) {
            state.SkipWithError("a call of the mix failed");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kCallsPerRepetition);
}

const int kCores = [] {
    const unsigned cores = std::thread::hardware_concurrency();
    std::printf("cores: %u; target 8 threads >= 5 x one thread (ratio ours/1 thread <= 0.20): %s\n", cores,
                cores >= 8 ? "applies" : "not applicable below 8 cores");
    return static_cast<int>(cores);
}();

}  // namespace

BENCHMARK_CAPTURE(threads, t1, 1, false)->Name("host threads/1 thread")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(threads, t2, 2, false)->Name("host threads/2 threads")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(threads, t4, 4, false)->Name("host threads/4 threads")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(threads, t8, 8, false)->Name("host threads/ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(threads, t1n, 1, true)
    ->Name("host threads no-op/1 thread")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(threads, t2n, 2, true)
    ->Name("host threads no-op/2 threads")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(threads, t4n, 4, true)
    ->Name("host threads no-op/4 threads")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(threads, t8n, 8, true)->Name("host threads no-op/ours")->UseRealTime()->Unit(benchmark::kMillisecond);
