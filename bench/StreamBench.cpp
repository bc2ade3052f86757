// String-list files of about 1 MiB through the 16384-byte file stream, against
// reading and writing the same lines with the standard library's streams.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MoxFileRef.h"
#include "MoxStringListFile.h"

namespace {

namespace fs = std::filesystem;

const fs::path& benchFile()
{
    static const fs::path path = fs::temp_directory_path() / "mox-stream-bench.txt";
    return path;
}

const ucstringlist& benchLines()
{
    static const ucstringlist lines = [] {
        ucstringlist made;
        std::size_t bytes = 0;
        for (unsigned i = 0; bytes < (1u << 20); ++i) {
            std::string line = "Preference" + std::to_string(i) + "=" + std::string(i % 90, 'v');
            bytes += line.size() + 1;
            made.push_back(ucstringFromUTF8String(line));
        }
        return made;
    }();
    return lines;
}

MoxFileRef benchRef()
{
    const std::u8string text = benchFile().u8string();
    return MoxFileRef(ucstringFromUTF8String(std::string(text.begin(), text.end())));
}

void saveOurs(benchmark::State& state)
{
    const MoxFileRef ref = benchRef();
    for (auto _ : state) {
        const ucstring error = stringlistSaveToFile(benchLines(), ref, StringLineEndingTypeCR, kCharSetUTF8, true);
        if (!error.empty())
            state.SkipWithError("save failed");
    }
}

void saveStd(benchmark::State& state)
{
    for (auto _ : state) {
        std::ofstream out(benchFile(), std::ios::binary | std::ios::trunc);
        out << "\xEF\xBB\xBF";
        for (std::size_t i = 0; i < benchLines().size(); ++i) {
            if (i)
                out << '\r';
            out << ucstringToUTF8String(benchLines()[i]);
        }
    }
}

void loadOurs(benchmark::State& state)
{
    const MoxFileRef ref = benchRef();
    if (!stringlistSaveToFile(benchLines(), ref, StringLineEndingTypeCR, kCharSetUTF8, true).empty()) {
        state.SkipWithError("save failed");
        return;
    }
    for (auto _ : state) {
        ucstringlist lines;
        if (!stringlistLoadFromFile(&lines, ref, kCharSetUTF8).empty())
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(lines.data());
    }
}

void loadStd(benchmark::State& state)
{
    if (!stringlistSaveToFile(benchLines(), benchRef(), StringLineEndingTypeCR, kCharSetUTF8, true).empty()) {
        state.SkipWithError("save failed");
        return;
    }
    for (auto _ : state) {
        std::ifstream in(benchFile(), std::ios::binary);
        ucstringlist lines;
        std::string line;
        while (std::getline(in, line, '\r'))
            lines.push_back(ucstringFromUTF8String(line));
        benchmark::DoNotOptimize(lines.data());
    }
}

}  // namespace

BENCHMARK(saveOurs)->Name("stringlistSaveToFile/ours");
BENCHMARK(saveStd)->Name("stringlistSaveToFile/ofstream");
BENCHMARK(loadOurs)->Name("stringlistLoadFromFile/ours");
BENCHMARK(loadStd)->Name("stringlistLoadFromFile/ifstream");
