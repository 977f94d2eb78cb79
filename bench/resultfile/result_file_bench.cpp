// Opening and saving a sealed 384-well result file of two exposures and 125 measurements.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "result_file_samples.h"
#include "resultfile/checksum.h"
#include "resultfile/load_procedure.h"
#include "resultfile/save_result.h"

namespace lumora {
namespace {

// Times three operations on one sample run: loading its sealed result file, saving the run to
// disk, and building the file's bytes in memory alone. The constructor makes the run and writes
// the sealed file into a fresh temporary directory, which the destructor removes. Load() creates
// this workload once, on first use, and each benchmark fetches it before its timed loop, so the
// setup is not measured.
struct Workload {
    test::SampleRun run = test::MakeSampleRun(DeviceKind::Plate384, 125, 2);
    std::filesystem::path dir;
    std::filesystem::path file;
    Workload() {
        char pattern[] = "/tmp/lumora-bench-XXXXXX";
        dir = mkdtemp(pattern);
        file = dir / "run.384";
        // The hash line is what BM_OpenSealed384 relies on when it demands loaded.Sealed. The
        // temporary stream closes at the end of this statement, so the file is complete before it
        // is opened for reading.
        std::ofstream(file, std::ios::binary) << WithHashLine(BuildResultFileBytes(test::SavingSource(run)).bytes);
    }
    ~Workload() { std::filesystem::remove_all(dir); }
};

Workload& Load() {
    static Workload w;
    return w;
}

void BM_OpenSealed384(benchmark::State& state) {
    Workload& w = Load();
    TestTable tests;
    int count = 0;
    ReportFormsList forms;
    RunBuffers run;
    AnalysisFrameData frame;
    LoadedRunState loaded;
    // The targets are addresses of the locals above, so every iteration loads into the same
    // objects.
    const LoadTargets targets{&tests, &count, &forms, &run, &frame, &loaded};
    LoadRequest request;
    request.Path = w.file;
    request.ProgramVersion = 8.3;
    for (auto _ : state) {
        const LoadOutcome outcome = LoadResultFile(request, targets);
        if (!outcome.Ok() || !loaded.Sealed) state.SkipWithError("the file did not load sealed");
        benchmark::DoNotOptimize(run.RunFluor.data());
    }
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(w.file)) / 1e6;
    state.counters["lines"] = loaded.Counts.LinesCount;
}
BENCHMARK(BM_OpenSealed384)->Unit(benchmark::kMillisecond);

void BM_Save384(benchmark::State& state) {
    Workload& w = Load();
    const ResultFileSource source = test::SavingSource(w.run);
    // A name of its own keeps run.384, the input of the open benchmark, untouched.
    const auto target = w.dir / "saved.384";
    for (auto _ : state) {
        const SaveOutcome outcome = WriteResultFile(target, source);
        if (!outcome.ok) state.SkipWithError(outcome.message.c_str());
    }
}
BENCHMARK(BM_Save384)->Unit(benchmark::kMillisecond);

void BM_Build384Bytes(benchmark::State& state) {
    Workload& w = Load();
    const ResultFileSource source = test::SavingSource(w.run);
    for (auto _ : state) benchmark::DoNotOptimize(BuildResultFileBytes(source).bytes.size());
}
BENCHMARK(BM_Build384Bytes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora
