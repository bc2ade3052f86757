// Runs the benchmarks and then prints, for every benchmark named ".../ours",
// the ratio of its time to each sibling with the same prefix (".../icu",
// ".../append"): below 1 means ours is faster.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, so piped output stays plain text.
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                // By the given name, without the run options that follow it
                // ("/iterations:3", "/manual_time").
                times_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }

    void PrintRatios() const
    {
        for (const auto& [name, ours] : times_) {
            const std::size_t slash = name.rfind("/ours");
            if (slash == std::string::npos || slash + 5 != name.size())
                continue;
            const std::string prefix = name.substr(0, slash + 1);
            for (const auto& [other, theirs] : times_) {
                if (other == name || other.compare(0, prefix.size(), prefix) != 0 || theirs <= 0)
                    continue;
                std::printf("ratio ours/%s %s: %.2f\n", other.substr(prefix.size()).c_str(),
                            name.substr(0, slash).c_str(), ours / theirs);
            }
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
