// String-list files and preference-like variable texts of 0.1, 1 and 10 MB.
// Reading and writing a file through the 16384-byte file stream against the
// same lines with the standard library's streams (ifstream + getline,
// ofstream), at each size; and, for linear growth, the time per megabyte at
// 10 MB ("ours") against that at 0.1 and 1 MB, for the files and for reading
// and writing the variable texts (MoxVariableArray's parser and writer).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "MoxFileRef.h"
#include "MoxStringListFile.h"
#include "text/MoxVariableArray.h"

namespace {

namespace fs = std::filesystem;

// Binary megabyte, 1048576 bytes, used for the sizes below and as the divisor in perMB. The 0.1 MB
// size comes to 104857.6 and is cut to 104857.
constexpr double kMB = 1024.0 * 1024.0;

struct Size {
    const char* name;
    // Nominal size in UTF-8 bytes. It is also the key of the cached lines and part of the file
    // name, so two entries with the same value would share both.
    std::size_t bytes;
};
// The largest size must stay last: the registration below recognises it as kSizes[2] and gives it
// the name "ours".
const Size kSizes[] = {{"0.1 MB", static_cast<std::size_t>(0.1 * kMB)},
                       {"1 MB", static_cast<std::size_t>(kMB)},
                       {"10 MB", static_cast<std::size_t>(10 * kMB)}};

// One path per size, shared by both writers and both readers, so each save replaces what the
// previous one left there.
fs::path benchFile(std::size_t bytes)
{
    return fs::temp_directory_path() / ("mox-stream-bench-" + std::to_string(bytes) + ".txt");
}

// Preference-like lines of about `bytes` UTF-8 bytes in all, some with
// accented letters: names, numbers, quoted texts with escapes, lists.
const ucstringlist& benchLines(std::size_t bytes)
{
    // Lines are made once per size and kept for the whole run. A std::map never moves its
    // elements, so the returned references stay valid when another size is added.
    static std::map<std::size_t, ucstringlist> made;
    ucstringlist& lines = made[bytes];
    if (!lines.empty())
        return lines;
    std::size_t total = 0;
    // Stops at the first line that reaches the target, so the text exceeds it by less than one
    // line.
    for (unsigned i = 0; total < bytes; ++i) {
        const std::string n = std::to_string(i);
        std::string line;
        // Five kinds of line in turn: i = 5 gives "Integer5=39595", i = 4 gives
        // "Preference4=vvvv". The last kind has 4 to 49 letters, since i % 50 is then 4, 9, ...
        // 49, so no value is empty.
        switch (i % 5) {
        case 0: line = "Integer" + n + "=" + std::to_string(i * 7919); break;
        case 1:
            line = "Text" + n +
                   "=\"C:\\\\Data\\\\fich\xC3\xA9"
                   "r " +
                   n + ".txt\\? \\\"quoted\\\"\"";
            break;
        case 2: line = "List" + n + "=\"alpha<CR>beta<CR>gamma " + n + "\""; break;
        case 3: line = "Float" + n + "=" + n + ".125"; break;
        default: line = "Preference" + n + "=" + std::string(i % 50, 'v'); break;
        }
        // The extra byte stands for the line ending.
        total += line.size() + 1;
        lines.push_back(ucstringFromUTF8String(line));
    }
    return lines;
}

// u8string() yields char8_t units, so the bytes are copied into a plain std::string before
// conversion. This keeps a temporary folder with non-ASCII letters intact.
MoxFileRef refTo(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return MoxFileRef(ucstringFromUTF8String(std::string(text.begin(), text.end())));
}

// Also the preparation step for both load operations, so loadOurs and loadStd read the same file.
// An empty answer means success.
bool saveOurs(std::size_t bytes)
{
    return stringlistSaveToFile(benchLines(bytes), refTo(benchFile(bytes)), StringLineEndingTypeCR, kCharSetUTF8, true)
        .empty();
}

// Encodes line by line and puts CR between lines, not after the last. Binary mode keeps the
// library from translating any byte.
bool saveStd(std::size_t bytes)
{
    std::ofstream out(benchFile(bytes), std::ios::binary | std::ios::trunc);
    out << "\xEF\xBB\xBF";
    const ucstringlist& lines = benchLines(bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out << '\r';
        out << ucstringToUTF8String(lines[i]);
    }
    return static_cast<bool>(out);
}

bool loadOurs(std::size_t bytes)
{
    ucstringlist lines;
    const bool ok = stringlistLoadFromFile(&lines, refTo(benchFile(bytes)), kCharSetUTF8).empty();
    benchmark::DoNotOptimize(lines.data());
    return ok && lines.size() == benchLines(bytes).size();
}

// getline also returns the last piece, which has no CR after it, so the count matches the source
// lines. A file that cannot be opened gives no lines and fails that comparison.
bool loadStd(std::size_t bytes)
{
    std::ifstream in(benchFile(bytes), std::ios::binary);
    ucstringlist lines;
    std::string line;
    in.ignore(3);  // the byte-order mark
    while (std::getline(in, line, '\r'))
        lines.push_back(ucstringFromUTF8String(line));
    benchmark::DoNotOptimize(lines.data());
    return lines.size() == benchLines(bytes).size();
}

// Starts from an empty array on each call and reads the cached lines, so no file access is in the
// measurement.
bool parseVariables(std::size_t bytes)
{
    MoxVariableArray array;
    const bool ok = array.parseVariables(benchLines(bytes), true, false, true).empty();
    benchmark::DoNotOptimize(array);
    return ok;
}

bool writeVariables(std::size_t bytes)
{
    // The parsed array is kept per size, so later calls for that size do only the writing. Its
    // flags match those in parseVariables.
    static std::map<std::size_t, MoxVariableArray> parsed;
    MoxVariableArray& array = parsed[bytes];
    if (array.size() == 0)
        array.parseVariables(benchLines(bytes), true, false, true);
    ucstringlist out;
    array.copyVariablesToList(&out, true, false);
    benchmark::DoNotOptimize(out.data());
    // One line is expected for each variable.
    return out.size() == array.size();
}

// One whole operation per iteration, timed as it is.
void whole(benchmark::State& state, std::size_t bytes, bool (*prepare)(std::size_t), bool (*operation)(std::size_t))
{
    // Fills the cache before the loop, so generating the text is not timed.
    benchLines(bytes);
    // A null prepare means the operation needs no file beforehand.
    if (prepare && !prepare(bytes)) {
        state.SkipWithError("the file could not be written");
        return;
    }
    for (auto _ : state)
        if (!operation(bytes)) {
            // SkipWithError does not leave a range-based loop by itself, hence the break.
            state.SkipWithError("the operation failed");
            break;
        }
    // Throughput counts the nominal size, not the slightly larger real one.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// One whole operation per iteration, its time counted per megabyte.
void perMB(benchmark::State& state, std::size_t bytes, bool (*prepare)(std::size_t), bool (*operation)(std::size_t))
{
    benchLines(bytes);
    if (prepare && !prepare(bytes)) {
        state.SkipWithError("the file could not be written");
        return;
    }
    for (auto _ : state) {
        // Only the operation lies between the two clock readings; the check and the bookkeeping
        // stay outside.
        const auto start = std::chrono::steady_clock::now();
        const bool ok = operation(bytes);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (!ok) {
            state.SkipWithError("the operation failed");
            break;
        }
        // Reports seconds per megabyte: 0.5 s for 10 MB is recorded as 0.05 s. Linear work gives
        // about the same figure at each size, while quadratic work would give ten times more at 10
        // MB than at 1 MB. The value counts only because the registration asks for manual time.
        state.SetIterationTime(took.count() / (static_cast<double>(bytes) / kMB));
    }
}

// A row of the registration table. When theirs is null, theirName is not read and only the
// per-megabyte cases are registered.
struct Operation {
    const char* name;
    bool (*prepare)(std::size_t);
    bool (*ours)(std::size_t);
    bool (*theirs)(std::size_t);  // the standard library's, when there is one
    const char* theirName;
};

// The initializer runs before main, so the cases exist when the benchmark library starts; the
// value itself carries nothing. The library keeps copies of the arguments, so the local table may
// end with the lambda.
const int kRegistered = [] {
    const Operation operations[] = {
        {"stringlistLoadFromFile", &saveOurs, &loadOurs, &loadStd, "ifstream"},
        {"stringlistSaveToFile", nullptr, &saveOurs, &saveStd, "ofstream"},
        {"parseVariables", nullptr, &parseVariables, nullptr, nullptr},
        {"copyVariablesToList", nullptr, &writeVariables, nullptr, nullptr},
    };
    for (const Operation& op : operations) {
        for (const Size& size : kSizes) {
            // theirs does not depend on the size, so this leaves the loop on its first pass.
            if (!op.theirs)
                break;
            // Gives pairs such as "stringlistLoadFromFile/1 MB/ours" and "stringlistLoadFromFile/1
            // MB/ifstream".
            const std::string prefix = std::string(op.name) + "/" + size.name + "/";
            benchmark::RegisterBenchmark((prefix + "ours").c_str(), whole, size.bytes, op.prepare, op.ours)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((prefix + op.theirName).c_str(), whole, size.bytes, op.prepare, op.theirs)
                ->Unit(benchmark::kMillisecond);
        }
        // Linear growth: the 10 MB time per megabyte is "ours".
        const std::string prefix = std::string(op.name) + " per MB/";
        for (const Size& size : kSizes) {
            // Compares addresses, which works only because the loop variable is a reference; a
            // copy would never match.
            const bool largest = &size == &kSizes[2];
            // Iteration counts are fixed: 3 runs of 10 MB handle about 30 MB, 20 runs of 1 MB
            // about 20 MB.
            benchmark::RegisterBenchmark((prefix + (largest ? "ours" : size.name)).c_str(), perMB, size.bytes,
                                         op.prepare, op.ours)
                ->UseManualTime()
                ->Iterations(largest ? 3 : 20)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return 0;
}();

}  // namespace
