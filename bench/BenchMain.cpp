// Runs the benchmarks and then prints, for every benchmark named ".../ours",
// the ratio of its time to each sibling with the same prefix (".../icu",
// ".../append"): below 1 means ours is faster. Each benchmark runs several
// repetitions, interleaved at random with the other benchmarks' so that a
// passing disturbance of the machine falls on all of them alike, and the
// ratio compares the medians of those repetitions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr const char* kDefaultRepetitions = "--benchmark_repetitions=5";
constexpr const char* kDefaultInterleaving = "--benchmark_enable_random_interleaving=true";

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, so piped output stays plain text.
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // By the given name, without the run options that follow it
            // ("/iterations:3", "/manual_time", "/repeats:5").
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration)
                repetitions_[name].push_back(run.GetAdjustedRealTime());
            else if (run.aggregate_name == "median")
                // Only the aggregates are reported when asked so.
                libraryMedians_[name] = run.GetAdjustedRealTime();
        }
    }

    void PrintRatios() const
    {
        const std::map<std::string, double> times = medians();
        for (const auto& [name, ours] : times) {
            const std::size_t slash = name.rfind("/ours");
            if (slash == std::string::npos || slash + 5 != name.size())
                continue;
            const std::string prefix = name.substr(0, slash + 1);
            for (const auto& [other, theirs] : times) {
                if (other == name || other.compare(0, prefix.size(), prefix) != 0 || theirs <= 0)
                    continue;
                std::printf("ratio ours/%s %s: %.2f\n", other.substr(prefix.size()).c_str(),
                            name.substr(0, slash).c_str(), ours / theirs);
            }
        }
    }

private:
    std::map<std::string, double> medians() const
    {
        std::map<std::string, double> times = libraryMedians_;
        for (const auto& [name, values] : repetitions_)
            if (!values.empty())
                times[name] = median(values);
        return times;
    }

    std::map<std::string, std::vector<double>> repetitions_;
    std::map<std::string, double> libraryMedians_;
};

bool given(int argc, char** argv, const char* flag)
{
    const std::size_t length = std::strcspn(flag, "=");
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, length) == 0)
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    // The repetitions and their interleaving unless the command line says
    // otherwise.
    std::vector<char*> arguments(argv, argv + argc);
    if (!given(argc, argv, kDefaultRepetitions))
        arguments.push_back(const_cast<char*>(kDefaultRepetitions));
    if (!given(argc, argv, kDefaultInterleaving))
        arguments.push_back(const_cast<char*>(kDefaultInterleaving));
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);

    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
