#pragma once

// Runs the registered benchmarks and then prints one RATIO line for each pair (measured,
// baseline), both measured in this same run, with its target and a verdict.
//
// The benchmarks run in rounds: each round runs every benchmark once, in a random order, so that
// the two sides of a comparison are measured close together in time and a change in the
// machine's speed strikes both alike. The n-th round's times of the two sides make its ratio,
// and the verdict is the median of the rounds' ratios, so that no single lucky or disturbed round
// decides it; the least ratio is shown beside it. A verdict needs at least three rounds. A ratio
// of costs compares CPU time; a ratio of parallel speed-up compares wall time, the only measure
// of it. A benchmark that measures its cost itself (a child process, say) reports it through
// state.SetIterationTime with UseManualTime, and its pairs compare that figure.
//
// The allocator's threshold for giving large blocks their own mapping is fixed, as glibc would
// otherwise raise it after the first large block is freed: one benchmark's frees would then
// decide whether the next one's large blocks get fresh pages or recycled ones. A benchmark of the
// editor's windows may leave it as the editor has it (LargeBlocks::AsTheEditor), where what it
// measures recycles buffers as the editor does and its baseline's blocks have mappings of their
// own either way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace BenchRatios {

enum class Measure {
    CpuTime,    // CPU time (of the process, for multi-threaded code)
    WallTime,   // wall time: for parallel speed-up only
    ManualTime, // the benchmark's own figure (SetIterationTime)
};

struct Pair {
    std::string measured;
    std::string baseline;
    double limit; // the ratio the measured code must stay under; 0 for a figure shown only
    Measure measure = Measure::CpuTime;
};

inline const char* Name(Measure m) {
    switch (m) {
    case Measure::CpuTime:
        return "CPU time";
    case Measure::WallTime:
        return "wall time";
    case Measure::ManualTime:
        return "own measure";
    }
    return "";
}

// Prints the RATIO line of one figure from its rounds' ratios: their median against the limit
// (0 for a figure shown for information), the least beside it. measure says what was compared.
inline void PrintRatio(const std::string& measured, const std::string& baseline,
                       std::vector<double> ratios, double limit, const std::string& measure) {
    constexpr size_t kMinRounds = 3;
    const size_t rounds = ratios.size();
    if (rounds < kMinRounds) {
        std::printf("RATIO %s / %s: %zu rounds measured, %zu needed (target <= %.2f) MISSING\n",
                    measured.c_str(), baseline.c_str(), rounds, kMinRounds, limit);
        return;
    }
    std::sort(ratios.begin(), ratios.end());
    const double median =
        rounds % 2 ? ratios[rounds / 2] : (ratios[rounds / 2 - 1] + ratios[rounds / 2]) / 2;
    const double least = ratios.front();
    if (limit <= 0) {
        std::printf("RATIO %s / %s = %.3f (%s, median of %zu rounds, least %.3f; for "
                    "information)\n",
                    measured.c_str(), baseline.c_str(), median, measure.c_str(), rounds, least);
        return;
    }
    std::printf("RATIO %s / %s = %.3f (%s, median of %zu rounds, least %.3f; target <= %.2f) %s\n",
                measured.c_str(), baseline.c_str(), median, measure.c_str(), rounds, least, limit,
                median > 0 && median <= limit ? "ok" : "OVER");
}

class Reporter : public benchmark::ConsoleReporter {
public:
    explicit Reporter(std::vector<Pair> pairs) : pairs_(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown;
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                Times& t = times_[run.run_name.function_name];
                t.cpu.push_back(run.GetAdjustedCPUTime());
                t.real.push_back(run.GetAdjustedRealTime());
            }
            // The console shows the aggregates of repeated benchmarks, every run otherwise.
            if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1)
                shown.push_back(run);
        }
        if (!shown.empty())
            ConsoleReporter::ReportRuns(shown);
    }

    // The context once, not at every round.
    bool ReportContext(const Context& context) override {
        if (contextShown_)
            return true;
        contextShown_ = true;
        return ConsoleReporter::ReportContext(context);
    }

    void PrintRatios() {
        // A line of its own for the colour reset the console leaves behind.
        std::printf("\n");
        for (const auto& p : pairs_) {
            const auto m = times_.find(p.measured);
            const auto b = times_.find(p.baseline);
            const size_t rounds = m == times_.end() || b == times_.end()
                                      ? 0
                                      : std::min(m->second.cpu.size(), b->second.cpu.size());
            if (rounds < kMinRounds) {
                std::printf("RATIO %s / %s: %zu rounds measured, %zu needed (target <= %.2f) "
                            "MISSING\n",
                            p.measured.c_str(), p.baseline.c_str(), rounds, kMinRounds, p.limit);
                continue;
            }
            const bool cpu = p.measure == Measure::CpuTime;
            const std::vector<double>& top = cpu ? m->second.cpu : m->second.real;
            const std::vector<double>& bottom = cpu ? b->second.cpu : b->second.real;
            std::vector<double> ratios;
            for (size_t i = 0; i < rounds; ++i)
                ratios.push_back(bottom[i] > 0 ? top[i] / bottom[i] : 0);
            PrintRatio(p.measured, p.baseline, ratios, p.limit, Name(p.measure));
        }
    }

private:
    static constexpr size_t kMinRounds = 3;
    // Every repetition's times, in the order they ran.
    struct Times {
        std::vector<double> cpu;
        std::vector<double> real;
    };
    std::vector<Pair> pairs_;
    std::map<std::string, Times> times_;
    bool contextShown_ = false;
};

// How the allocator maps large blocks while the benchmarks run.
enum class LargeBlocks {
    // Always mapped afresh, whatever was freed before (the default).
    FixedThreshold,
    // As the allocator decides for any program, as the editor runs: a benchmark of the editor's
    // windows, whose window system buffers the allocator recycles in the editor, measures that.
    AsTheEditor,
};

// Unless the command line asks for repetitions of its own, runs the given number of rounds, or
// as many as --rounds=N says.
inline int Main(int argc, char** argv, std::vector<Pair> pairs, int rounds = 5,
                LargeBlocks largeBlocks = LargeBlocks::FixedThreshold) {
    if (largeBlocks == LargeBlocks::FixedThreshold)
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    std::vector<char*> args(argv, argv + argc);
    static char once[] = "--benchmark_repetitions=1";
    static char shuffle[] = "--benchmark_enable_random_interleaving=true";
    bool own = false;
    for (int i = 1; i < int(args.size()); ++i) {
        const std::string arg = args[size_t(i)];
        own = own || arg.rfind("--benchmark_repetitions", 0) == 0;
        // --rounds=N: more rounds than the program's own number, for a steadier median.
        if (arg.rfind("--rounds=", 0) == 0) {
            rounds = std::max(1, std::atoi(arg.c_str() + 9));
            args.erase(args.begin() + i--);
        }
    }
    if (!own) {
        args.push_back(once);
        args.push_back(shuffle);
    }
    args.push_back(nullptr);
    argc = int(args.size()) - 1;
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    Reporter reporter(std::move(pairs));
    for (int round = 0; round < (own ? 1 : rounds); ++round)
        benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}

} // namespace BenchRatios
