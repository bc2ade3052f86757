// One calculation call through the host's call path: VersionAutoUpdate (the
// plug-in's call frame with its session lookup, configuration lock and
// preferences check around a trivial body) and EscapeQuotes of ten characters
// (the same with one argument read and a text answered) against a registered
// callback that does nothing, with the preferences file fresh, older than the
// reload minute, and missing. "version/ours" is VersionAutoUpdate and
// "escape/ours" EscapeQuotes, so the printed ratios are what the frame costs
// on top of the host's own call.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "FunctionCallbacks.h"
#include "BenchServer.h"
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

namespace fs = std::filesystem;

enum class PrefsState { Fresh, Old, Missing };

fmx::errcode noOpCallback(short, const fmx::ExprEnv&, const fmx::DataVect&, fmx::Data&)
{
    return 0;
}

bool registerFunction(short id, const std::u16string& name, fmx::ExtPluginType callback, short arguments = 0)
{
    return bench::registerFunction(id, name, name + (arguments == 0 ? u"()" : u"( Text )"), arguments, arguments,
                                   callback);
}

// A fresh installation with the preferences file in the given state, the
// configuration store set up as the plug-in thread sets it up, and the two
// functions registered; all of it undone at the end. With a fresh file the
// preferences' clock stands still at the moment of set-up, so every call is
// inside the minute after the load and looks at no file; with an old or no
// file it moves past the reload interval at every reading, so every call
// checks the file as a call a minute after the last check does.
class CallPath {
public:
    explicit CallPath(PrefsState state) : _folder("moxcallbench-")
    {
        _now.setToCurrent();
        const bool checkEveryCall = state != PrefsState::Fresh;
        setPluginPrefsClock([this, checkEveryCall] {
            if (checkEveryCall)
                _now.setSeconds(_now.seconds() + 61);
            return _now;
        });

        if (state != PrefsState::Missing) {
            PluginPrefs writer;
            writer.mutableSystemPrefs().addStringVariable(ucstringFromUTF8String("Color"),
                                                          ucstringFromUTF8String("blue"), true);
            _ok = writer.save();
            if (state == PrefsState::Old)
                for (const auto& entry : fs::recursive_directory_iterator(_folder.root()))
                    if (entry.path().filename() == "Mox Sorvane Prefs")
                        fs::last_write_time(entry.path(), entry.last_write_time() - std::chrono::hours(1));
        } else {
            _ok = true;
        }

        std::u16string error;
        (void)bench::openOnlyFile("table \"T\"\n  field \"F\" text\n", error);
        _session = moxhost::Host::instance().createSession(u"Bench");
        setMoxMultiThreaded(true);
        moxConfigInit();
        pluginConfigInit(56, 3, ucstringFromUTF8String("Server 19.6.3"));
        _ok = _ok && registerFunction(1, u"Bench_NoOp", &noOpCallback) &&
              registerFunction(2, u"Bench_VersionAutoUpdate", &VersionAutoUpdateFunctionCallback) &&
              registerFunction(3, u"Bench_EscapeQuotes", &EscapeQuotesFunctionCallback, 1) &&
              registerFunction(4, u"Bench_NoOpText", &noOpCallback, 1);
    }
    ~CallPath()
    {
        bench::shutDown(4);
        setPluginPrefsClock(nullptr);
    }
    bool ok() const { return _ok; }
    bool call(const std::u16string& calculation)
    {
        return moxhost::Host::instance().evaluate(_session, calculation).error == 0;
    }

private:
    bench::PrefsFolder _folder;
    MoxDateTime _now;
    std::uint64_t _session = 0;
    bool _ok = false;
};

void callPath(benchmark::State& state, PrefsState prefs, const char16_t* calculation)
{
    CallPath path(prefs);
    if (!path.ok()) {
        state.SkipWithError("the preferences could not be saved or the functions registered");
        return;
    }
    const std::u16string calc(calculation);
    // The first call after set-up may check the file; the steady state is measured.
    path.call(calc);
    for (auto _ : state)
        if (!path.call(calc)) {
            state.SkipWithError("the call failed");
            break;
        }
}

}  // namespace

// Each function beside a no-op called the same way, with the same argument
// for EscapeQuotes, so that each ratio has a sibling of its own and the
// host's reading of the argument counts on both sides.
constexpr const char16_t* kEscape = u"Bench_EscapeQuotes(\"O'Brien ab\")";
constexpr const char16_t* kNoOpText = u"Bench_NoOpText(\"O'Brien ab\")";
// A call takes a few microseconds, so a passing disturbance of the machine
// moves a median of five repetitions; eleven hold it.
constexpr int kRepetitions = 11;

BENCHMARK_CAPTURE(callPath, freshNoOp, PrefsState::Fresh, u"Bench_NoOp")
    ->Name("call/fresh file/version/no-op")
    ->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(callPath, fresh, PrefsState::Fresh, u"Bench_VersionAutoUpdate")
    ->Name("call/fresh file/version/ours")
    ->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(callPath, freshNoOpE, PrefsState::Fresh, kNoOpText)
    ->Name("call/fresh file/escape/no-op")
    ->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(callPath, freshEscape, PrefsState::Fresh, kEscape)
    ->Name("call/fresh file/escape/ours")
    ->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(callPath, oldNoOp, PrefsState::Old, u"Bench_NoOp")
    ->Name("call/old file/version/no-op")
    ->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(callPath, old, PrefsState::Old, u"Bench_VersionAutoUpdate")
    ->Name("call/old file/version/ours")
    ->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(callPath, oldNoOpE, PrefsState::Old, kNoOpText)
    ->Name("call/old file/escape/no-op")
    ->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(callPath, oldEscape, PrefsState::Old, kEscape)
    ->Name("call/old file/escape/ours")
    ->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(callPath, missingNoOp, PrefsState::Missing, u"Bench_NoOp")
    ->Name("call/no file/version/no-op")
    ->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(callPath, missing, PrefsState::Missing, u"Bench_VersionAutoUpdate")
    ->Name("call/no file/version/ours")
    ->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(callPath, missingNoOpE, PrefsState::Missing, kNoOpText)
    ->Name("call/no file/escape/no-op")
    ->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(callPath, missingEscape, PrefsState::Missing, kEscape)
    ->Name("call/no file/escape/ours")
    ->Repetitions(kRepetitions);
