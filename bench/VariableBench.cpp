// Throughput of the variable text reader on preference-like text (one
// setting per line, as the preferences file and function parameters hold
// them), and of the writer that produces such lines.
#include <benchmark/benchmark.h>

#include <string>

#include "text/MoxVariableArray.h"

namespace {

// Lines of every kind the reader meets: numbers, quoted texts with escapes,
// lists, braced arrays and several items on one line.
ucstringlist preferenceLines(int count)
{
    ucstringlist lines;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        std::string line;
        switch (i % 6) {
        case 0: line = "Integer" + n + "=" + std::to_string(i * 7919); break;
        case 1: line = "Float" + n + "=" + std::to_string(i) + ".125"; break;
        case 2: line = "Text" + n + "=\"C:\\\\Data\\\\file " + n + ".txt\\? \\\"quoted\\\"\""; break;
        case 3: line = "List" + n + "=\"alpha<CR>beta<CR>gamma " + n + "\""; break;
        case 4: line = "Array" + n + "={a=1?b='two'?c={d=" + n + "}}"; break;
        default: line = "x" + n + "=1?y" + n + "=plain text value?z" + n + "='q'"; break;
        }
        lines.push_back(ucstringFromUTF8String(line));
    }
    return lines;
}

std::size_t unitCount(const ucstringlist& lines)
{
    std::size_t units = 0;
    for (const ucstring& line : lines)
        units += line.size();
    return units;
}

void parseVariablesPrefs(benchmark::State& state)
{
    const ucstringlist lines = preferenceLines(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        MoxVariableArray array;
        ucstring error = array.parseVariables(lines, true, false, true);
        if (!error.empty())
            state.SkipWithError(ucstringToUTF8String(error).c_str());
        benchmark::DoNotOptimize(array);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * unitCount(lines) * sizeof(unichar)));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lines.size()));
}

void copyVariablesToListPrefs(benchmark::State& state)
{
    MoxVariableArray array;
    array.parseVariables(preferenceLines(static_cast<int>(state.range(0))), true, false, true);
    for (auto _ : state) {
        ucstringlist out;
        array.copyVariablesToList(&out, true, false);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * array.size()));
}

}  // namespace

BENCHMARK(parseVariablesPrefs)->Name("parseVariables/prefs")->Arg(10)->Arg(1000);
BENCHMARK(copyVariablesToListPrefs)->Name("copyVariablesToList/prefs")->Arg(1000);
