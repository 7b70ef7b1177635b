#pragma once

// Runs the registered benchmarks and then prints one RATIO line for each pair (measured,
// baseline), both measured in this same run, with its target and a verdict.
//
// Each benchmark runs several repetitions in random interleaving, and each side of a ratio is
// its least disturbed repetition: on a shared machine, load only ever adds time. A ratio of costs
// compares CPU time; a ratio of parallel speed-up compares wall time, the only measure of it.
// A benchmark that measures its cost itself (a child process, say) reports it through
// state.SetIterationTime with UseManualTime, and its pairs compare that figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace BenchRatios {

enum class Measure {
    CpuTime,    // fastest repetition's CPU time (of the process, for multi-threaded code)
    WallTime,   // fastest repetition's wall time: for parallel speed-up only
    ManualTime, // fastest repetition's own figure (SetIterationTime)
};

struct Pair {
    std::string measured;
    std::string baseline;
    double limit; // the ratio the measured code must stay under; 0 for a figure shown only
    Measure measure = Measure::CpuTime;
};

inline const char* Name(Measure m) {
    switch (m) {
    case Measure::CpuTime: return "CPU time";
    case Measure::WallTime: return "wall time";
    case Measure::ManualTime: return "own measure";
    }
    return "";
}

class Reporter : public benchmark::ConsoleReporter {
public:
    explicit Reporter(std::vector<Pair> pairs) : pairs_(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown;
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                Best& b = best_[run.run_name.function_name];
                const double cpu = run.GetAdjustedCPUTime();
                const double real = run.GetAdjustedRealTime();
                b.cpu = b.count ? std::min(b.cpu, cpu) : cpu;
                b.real = b.count ? std::min(b.real, real) : real;
                ++b.count;
            }
            // The console shows the aggregates of repeated benchmarks, every run otherwise.
            if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1)
                shown.push_back(run);
        }
        if (!shown.empty())
            ConsoleReporter::ReportRuns(shown);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        // A line of its own for the colour reset the console leaves behind.
        std::printf("\n");
        for (const auto& p : pairs_) {
            const auto m = best_.find(p.measured);
            const auto b = best_.find(p.baseline);
            if (m == best_.end() || b == best_.end()) {
                std::printf("RATIO %s / %s: not measured (target <= %.2f) MISSING\n",
                            p.measured.c_str(), p.baseline.c_str(), p.limit);
                continue;
            }
            const double top = p.measure == Measure::CpuTime ? m->second.cpu : m->second.real;
            const double bottom = p.measure == Measure::CpuTime ? b->second.cpu : b->second.real;
            const double ratio = bottom > 0 ? top / bottom : 0;
            const int count = std::min(m->second.count, b->second.count);
            if (p.limit <= 0) {
                std::printf("RATIO %s / %s = %.3f (%s, fastest of %d; for information)\n",
                            p.measured.c_str(), p.baseline.c_str(), ratio, Name(p.measure), count);
                continue;
            }
            std::printf("RATIO %s / %s = %.3f (%s, fastest of %d; target <= %.2f) %s\n",
                        p.measured.c_str(), p.baseline.c_str(), ratio, Name(p.measure), count,
                        p.limit, ratio > 0 && ratio <= p.limit ? "ok" : "OVER");
        }
    }

private:
    struct Best {
        double cpu = 0;
        double real = 0;
        int count = 0;
    };
    std::vector<Pair> pairs_;
    std::map<std::string, Best> best_;
};

// Unless told otherwise on the command line, each benchmark runs five repetitions in random
// interleaving, so that a change in the machine's load strikes both sides of a ratio alike.
inline int Main(int argc, char** argv, std::vector<Pair> pairs) {
    std::vector<char*> args(argv, argv + argc);
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    bool own = false;
    for (int i = 1; i < argc; ++i)
        own = own || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    if (!own) {
        args.push_back(repetitions);
        args.push_back(interleave);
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
