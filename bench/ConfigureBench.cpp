// What a large preferences file and many sessions cost a call, through the
// host's call path:
// - "configure get": Configure GET of the last of 100 000 stored preferences
//   ("ours") against a GET of the first;
// - "call beside get": VersionAutoUpdate on one session while another thread
//   runs GETs of the last preference without pause ("ours"), against the
//   same call with that thread idle;
// - "session call": VersionAutoUpdate from the last of 1 000 sessions that
//   have called before ("ours"), against the same call from the first.
// The preferences' clock stands still at the moment of set-up, so no call
// reads the file again.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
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
#include "runtime/PluginSeams.h"
#include "text/ucstring.h"

namespace {

constexpr int kPrefs = 100000;
constexpr int kSessions = 1000;

bool registerFunction(short id, const std::u16string& name, fmx::ExtPluginType callback, short minArgs, short maxArgs)
{
    return bench::registerFunction(id, name, name + u"( x )", minArgs, maxArgs, callback);
}

std::u16string prefName(int i)
{
    const std::string name = "Pref" + std::to_string(i);
    return std::u16string(name.begin(), name.end());
}

std::u16string getCall(int i)
{
    return u"Bench_Configure ( \"GET\" ; \"" + prefName(i) + u"\" )";
}

const std::u16string kTrivial = u"Bench_VersionAutoUpdate";

// A preferences file of 100 000 names, the configuration store set up as the
// plug-in thread sets it up, 1 000 sessions that have each called once, and
// the functions registered; made once for the run.
class Server {
public:
    Server() : _folder("moxconfbench-")
    {
        _now.setToCurrent();
        setPluginPrefsClock([this] { return _now; });
        {
            PluginPrefs writer;
            for (int i = 0; i < kPrefs; ++i) {
                const std::u16string name = prefName(i);
                (void)writer.mutableSystemPrefs().addStringVariable(
                    ucstring(name.begin(), name.end()), ucstringFromUTF8String("value " + std::to_string(i)), true);
            }
            _ok = writer.save();
        }

        std::u16string error;
        (void)bench::openOnlyFile("table \"T\"\n  field \"F\" text\n", error);
        moxhost::Host& host = moxhost::Host::instance();
        setMoxMultiThreaded(true);
        moxConfigInit();
        pluginConfigInit(56, 3, ucstringFromUTF8String("Server 19.6.3"));
        _ok = _ok && registerFunction(1, u"Bench_Configure", &ConfigureFunctionCallback, 0, -1) &&
              registerFunction(2, u"Bench_VersionAutoUpdate", &VersionAutoUpdateFunctionCallback, 0, 0);
        for (int i = 0; i < kSessions; ++i) {
            _sessions.push_back(host.createSession(u"Bench"));
            _ok = _ok && call(_sessions.back(), kTrivial);
        }
        _busySession = host.createSession(u"Bench");
        // The GETs must find what was stored, first and last.
        for (int i : {0, kPrefs - 1}) {
            const moxhost::HostAnswer answer = host.evaluate(_sessions[0], getCall(i));
            const std::u16string text = moxhost::hostValueText(answer.value);
            const std::string expected = "value " + std::to_string(i);
            if (answer.error != 0 || text != std::u16string(expected.begin(), expected.end())) {
                std::fprintf(stderr, "set-up: GET of preference %d answers %s\n", i, moxhost::hostUtf8(text).c_str());
                _ok = false;
            }
        }
    }
    ~Server()
    {
        bench::shutDown(2);
        setPluginPrefsClock(nullptr);
    }
    static Server& instance()
    {
        static Server server;
        return server;
    }
    bool ok() const { return _ok; }
    std::uint64_t session(int i) const { return _sessions[static_cast<std::size_t>(i)]; }
    std::uint64_t busySession() const { return _busySession; }
    static bool call(std::uint64_t session, const std::u16string& calculation)
    {
        return moxhost::Host::instance().evaluate(session, calculation).error == 0;
    }

private:
    bench::PrefsFolder _folder;
    MoxDateTime _now;
    std::vector<std::uint64_t> _sessions;
    std::uint64_t _busySession = 0;
    bool _ok = false;
};

void calls(benchmark::State& state, std::uint64_t session, const std::u16string& calculation)
{
    for (auto _ : state)
        if (!Server::call(session, calculation)) {
            state.SkipWithError("a call failed");
            break;
        }
}

void configureGet(benchmark::State& state, int which)
{
    Server& server = Server::instance();
    if (!server.ok()) {
        state.SkipWithError("the preferences could not be set up");
        return;
    }
    calls(state, server.session(0), getCall(which));
}

// The trivial call, with or without another session's GETs running beside it.
void callBesideGet(benchmark::State& state, bool busy)
{
    Server& server = Server::instance();
    if (!server.ok()) {
        state.SkipWithError("the preferences could not be set up");
        return;
    }
    std::atomic<bool> stop{false};
    std::atomic<long> gets{0};
    std::thread other;
    if (busy)
        other = std::thread([&] {
            const std::u16string get = getCall(kPrefs - 1);
            while (!stop.load(std::memory_order_relaxed)) {
                Server::call(server.busySession(), get);
                gets.fetch_add(1, std::memory_order_relaxed);
            }
        });
    // The other thread is under way before anything is timed.
    while (busy && gets.load() == 0)
        std::this_thread::yield();
    calls(state, server.session(1), kTrivial);
    stop = true;
    if (other.joinable())
        other.join();
    if (busy)
        state.counters["gets"] = static_cast<double>(gets.load());
}

void sessionCall(benchmark::State& state, int which)
{
    Server& server = Server::instance();
    if (!server.ok()) {
        state.SkipWithError("the sessions could not be set up");
        return;
    }
    calls(state, server.session(which), kTrivial);
}

// Calls take microseconds, so a passing disturbance of the machine moves a
// median of five repetitions; eleven hold it.
constexpr int kRepetitions = 11;

}  // namespace

BENCHMARK_CAPTURE(configureGet, first, 0)->Name("configure get/first")->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(configureGet, last, kPrefs - 1)->Name("configure get/ours")->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(callBesideGet, idle, false)->Name("call beside get/idle")->Repetitions(kRepetitions)->UseRealTime();
BENCHMARK_CAPTURE(callBesideGet, busy, true)->Name("call beside get/ours")->Repetitions(kRepetitions)->UseRealTime();
BENCHMARK_CAPTURE(sessionCall, first, 0)->Name("session call/first")->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(sessionCall, last, kSessions - 1)->Name("session call/ours")->Repetitions(kRepetitions);
