#pragma once

// Runs the registered benchmarks and then prints, for each pair (measured, baseline), the ratio
// of their real times per iteration, both measured in this same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace BenchRatios {

struct Pair {
    std::string measured;
    std::string baseline;
    double limit; // the ratio the measured code must stay under
};

class Reporter : public benchmark::ConsoleReporter {
public:
    explicit Reporter(std::vector<Pair> pairs) : pairs_(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                times_[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& p : pairs_) {
            if (!times_.count(p.measured) || !times_.count(p.baseline) || times_[p.baseline] <= 0)
                continue;
            const double ratio = times_[p.measured] / times_[p.baseline];
            std::printf("RATIO %s / %s = %.3f (limit %.2f) %s\n", p.measured.c_str(),
                        p.baseline.c_str(), ratio, p.limit, ratio <= p.limit ? "ok" : "OVER");
        }
    }

private:
    std::vector<Pair> pairs_;
    std::map<std::string, double> times_;
};

// Unless told otherwise, each benchmark runs five times in random interleaving and the medians
// are compared, so that a change in the machine's load strikes both sides of a ratio alike.
inline int Main(int argc, char** argv, std::vector<Pair> pairs) {
    std::vector<char*> args(argv, argv + argc);
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    bool own = false;
    for (int i = 1; i < argc; ++i)
        own = own || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    if (!own) {
        args.push_back(repetitions);
        args.push_back(interleave);
        args.push_back(aggregates);
    }
    args.push_back(nullptr);
    argc = int(args.size()) - 1;
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    Reporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace BenchRatios
