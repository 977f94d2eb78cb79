// Speed of the analysis: the whole amplification analysis of a plate, synthetic or of measured
// curves from a curve file (with the program's preference block and with the one a run's test
// carries), and the melting stage with the kind-784 genotype calls, each on one thread and on
// all cores.
//
//   bench_analysis [--curves=FILE] [--digest] [benchmark options]
//
// --curves adds the two workloads of the curve file (skipped when none is given or the file is
// absent); --digest prints the digest of every result of every workload, on one thread and on
// all cores, instead of timing.
#include "analysis/melting_stage.h"
#include "analysis_workload.h"

#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace lumora::bench {
namespace {

std::filesystem::path CurveFile;

int ThreadsShown(int threads) { return threads == 0 ? static_cast<int>(std::thread::hardware_concurrency()) : threads; }

void RunAmplification(benchmark::State& state, Workload& w) {
    for (auto _ : state) {
        const AnalysisReport report = Make_Analysis(*w.Run.Frame, w.Run.Buffers, nullptr, w.Request);
        benchmark::DoNotOptimize(report.Ran);
    }
    int valid = 0;
    for (int i = 0; i < 5 * w.Run.Frame->TubeCount; ++i) valid += w.Run.Frame->ChannelValid[static_cast<std::size_t>(i)];
    state.counters["valid_curves"] = valid;
    state.counters["threads"] = ThreadsShown(w.Request.Settings.Threads);
}

void Amplification(benchmark::State& state) {
    Workload w = AmplificationWorkload(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    RunAmplification(state, w);
}

void RealCurves(benchmark::State& state) {
    Workload w = CurveFileWorkload(CurveFile, static_cast<int>(state.range(0)));
    RunAmplification(state, w);
}

void RealCurvesTestPreferences(benchmark::State& state) {
    Workload w = CurveFileTestPreferencesWorkload(CurveFile, static_cast<int>(state.range(0)));
    RunAmplification(state, w);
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
    state.counters["threads"] = ThreadsShown(threads);
}

BENCHMARK(Amplification)->ArgNames({"wells", "threads"})->Args({96, 1})->Args({96, 0})->Args({384, 1})->Args({384, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MeltingStandards)->ArgNames({"wells", "threads"})->Args({384, 1})->Args({384, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintDigest(const char* name, Workload w, bool melting) {
    std::uint64_t digest = 0;
    if (melting) {
        WorkerPool pool(w.Request.Settings.Threads);
        RunMeltingStages(*w.Run.Frame, w.Run.Buffers, w.Request.Settings, w.Request.Tests, pool, {});
        digest = test::MeltingDigest(*w.Run.Frame);
    } else {
        Make_Analysis(*w.Run.Frame, w.Run.Buffers, nullptr, w.Request);
        digest = test::AmplificationDigest(*w.Run.Frame, w.Run.Buffers);
    }
    std::printf("%-24s threads=%-2d %016" PRIx64 "\n", name, ThreadsShown(w.Request.Settings.Threads), digest);
}

int PrintDigests(bool withCurves) {
    for (int threads : {1, 0}) {
        PrintDigest("Amplification/96", AmplificationWorkload(96, threads), false);
        PrintDigest("Amplification/384", AmplificationWorkload(384, threads), false);
        PrintDigest("MeltingStandards/384", MeltingWorkload(384, threads), true);
        if (withCurves) {
            PrintDigest("RealCurves", CurveFileWorkload(CurveFile, threads), false);
            PrintDigest("RealCurvesTestPreferences", CurveFileTestPreferencesWorkload(CurveFile, threads), false);
        }
    }
    return 0;
}

}  // namespace
}  // namespace lumora::bench

int main(int argc, char** argv) {
    using namespace lumora::bench;
    bool digest = false;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], "--curves=", 9) == 0) {
            CurveFile = argv[i] + 9;
        } else if (i > 0 && std::strcmp(argv[i], "--digest") == 0) {
            digest = true;
        } else {
            rest.push_back(argv[i]);
        }
    }
    std::error_code error;
    const bool withCurves = !CurveFile.empty() && std::filesystem::is_regular_file(CurveFile, error);
    if (!CurveFile.empty() && !withCurves) std::fprintf(stderr, "RealCurves skipped: %s is absent\n", CurveFile.c_str());
    try {
        if (digest) return PrintDigests(withCurves);
        if (withCurves) {
            CurveFileWorkload(CurveFile, 1);  // a damaged file stops here, before any timing
            benchmark::RegisterBenchmark("RealCurves", RealCurves)
                ->ArgNames({"threads"})->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
            benchmark::RegisterBenchmark("RealCurvesTestPreferences", RealCurvesTestPreferences)
                ->ArgNames({"threads"})->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
