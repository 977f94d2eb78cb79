// Speed of the analysis: the whole amplification analysis of a plate, and the melting stage
// with the kind-784 genotype calls, each on one thread and on all cores.
#include "analysis/melting_stage.h"
#include "analysis_workload.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace lumora::bench {
namespace {

void Amplification(benchmark::State& state) {
    const int tubes = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    Workload w = AmplificationWorkload(tubes, threads);
    for (auto _ : state) {
        const AnalysisReport report = Make_Analysis(*w.Run.Frame, w.Run.Buffers, nullptr, w.Request);
        benchmark::DoNotOptimize(report.Ran);
    }
    int valid = 0;
    for (int i = 0; i < 5 * tubes; ++i) valid += w.Run.Frame->ChannelValid[static_cast<std::size_t>(i)];
    state.counters["valid_curves"] = valid;
    state.counters["threads"] = threads == 0 ? std::thread::hardware_concurrency() : threads;
}

void MeltingStandards(benchmark::State& state) {
    const int tubes = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    Workload w = MeltingWorkload(tubes, threads);
    WorkerPool pool(threads);
    for (auto _ : state) {
        MeltingStageOutput out = RunMeltingStages(*w.Run.Frame, w.Run.Buffers, w.Request.Settings, w.Request.Tests, pool, {});
        benchmark::DoNotOptimize(out.Refinements.data());
    }
    int called = 0;
    for (int t = 0; t < tubes; ++t) called += w.Run.Frame->McGenotype[static_cast<std::size_t>(t)] != "?" ? 1 : 0;
    state.counters["called_tubes"] = called;
    state.counters["threads"] = threads == 0 ? std::thread::hardware_concurrency() : threads;
}

BENCHMARK(Amplification)->ArgNames({"wells", "threads"})->Args({96, 1})->Args({96, 0})->Args({384, 1})->Args({384, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MeltingStandards)->ArgNames({"wells", "threads"})->Args({384, 1})->Args({384, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumora::bench
