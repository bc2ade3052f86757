// Reading a large preferences file with PluginPrefs::load: the time per line
// at 20 000 and at 200 000 lines. A load that stays linear keeps the two about
// equal; the printed ratio ("ours" is the large file) shows it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "PluginPrefs.h"
#include "platform/MoxStringListFile.h"
#include "text/StringList.h"
#include "runtime/PluginSeams.h"

namespace {

namespace fs = std::filesystem;

// A fresh installation with a preferences file of `count` lines, the host
// application standing a few levels below it; removed again at the end.
class Installation {
public:
    explicit Installation(int count)
    {
        std::random_device random;
        _root = fs::temp_directory_path() / ("moxprefsbench-" + std::to_string(random()));
        fs::create_directories(_root / "host" / "a" / "b" / "c");
        setPluginPrefsAppLocation(
            [this](MoxFileRef* out) { return out->parsePath(nativeText(_root / "host" / "a" / "b" / "c")); });

        PluginPrefs writer;
        for (int i = 0; i < count; ++i)
            writer.mutableSystemPrefs().addStringVariable(
                ucstringFromUTF8String("Setting " + std::to_string(i)),
                ucstringFromUTF8String("value of setting " + std::to_string(i)), true);
        ucstring error;
        _ok = writer.save(&error);
        _error = ucstringToUTF8String(error);
    }
    ~Installation()
    {
        setPluginPrefsAppLocation(nullptr);
        std::error_code ec;
        fs::remove_all(_root, ec);
    }
    bool ok() const { return _ok; }
    const std::string& error() const { return _error; }

private:
    static ucstring nativeText(const fs::path& path)
    {
        const std::u8string u8 = path.lexically_normal().make_preferred().u8string();
        return ucstringFromUTF8String(std::string(u8.begin(), u8.end()), false);
    }

    fs::path _root;
    bool _ok = false;
    std::string _error;
};

// Each iteration's time is the load's time divided by its lines; the count of
// iterations is fixed, since a time per line would otherwise make the library
// run the load until the per-line times add up to its minimum time.
void prefsLoadPerLine(benchmark::State& state, int count)
{
    Installation installation(count);
    if (!installation.ok()) {
        state.SkipWithError(installation.error().c_str());
        return;
    }
    for (auto _ : state) {
        PluginPrefs prefs;
        const auto start = std::chrono::steady_clock::now();
        const bool loaded = prefs.load(true);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (!loaded || prefs.systemPrefs().size() != static_cast<std::size_t>(count)) {
            state.SkipWithError("the preferences did not load whole");
            break;
        }
        state.SetIterationTime(took.count() / count);
    }
}

}  // namespace

BENCHMARK_CAPTURE(prefsLoadPerLine, small, 20000)
    ->Name("PluginPrefs::load per line/20000 lines")
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(prefsLoadPerLine, large, 200000)
    ->Name("PluginPrefs::load per line/ours")
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kNanosecond);
