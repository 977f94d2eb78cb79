// Following a run: appending one poll (384 tubes, five channels, two exposures: ten lines) to
// a running result file of 0.3, 3 and 30 MB, and adding one measurement of 384 tubes to the
// on-line frame's curves and drawing them.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

#include "protocol/run_arrays.h"
#include "run/running_arrays.h"
#include "run/running_result_file.h"
#include "run/ui/on_line.h"
#include "shell/main_state.h"

namespace lumora {
namespace {

constexpr int kTubes = 384, kRepeats = 2, kLinesPerPoll = 5 * kRepeats;

RunningArrays PollArrays(int measurements) {
    RunningArrays a;
    AllocateRunningArrays(a, kTubes, kRepeats, measurements, 0x1F);
    std::mt19937 random(7);
    for (auto& v : a.Fluor) v = static_cast<std::int32_t>(random() % 4000);
    for (int l = 0; l < a.LineCount(); ++l) a.Header(l)[0] = (1 << 2) | ((l / kRepeats) % 5);
    return a;
}

// range(1): the chosen result file is kept in step too, as during a run.
void BM_AppendOnePoll(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("lumora_bench_run_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    RunningResultFile file;
    file.SetWorkingFile(dir / "working.384");
    // The file grown to the size asked for with lines of the same form, in one write.
    RunningArrays a = PollArrays(1300);
    const auto target = static_cast<std::size_t>(state.range(0)) * 100 * 1000;
    file.WriteRunFileHeader("$header$\r\n$Results of optical measurements:$\r\n", {});
    int formatted = 0;
    const std::size_t perPoll = file.FormatLines(a, 0, kLinesPerPoll, formatted).size();
    const int polls = std::min<int>(static_cast<int>(target / perPoll), a.Capacity - 1);
    file.AppendMeasurementLines({}, a, 0, polls * kLinesPerPoll);
    const int first = polls * kLinesPerPoll;
    const auto path = file.WorkingFile();
    const auto before = std::filesystem::file_size(path);
    const auto chosen = state.range(1) ? dir / "chosen.384" : std::filesystem::path();
    // The first poll brings the chosen file up to the run; each later one appends to both, the
    // files growing by one poll's lines as during a run.
    file.AppendMeasurementLines(chosen, a, first, kLinesPerPoll);
    for (auto _ : state) file.AppendMeasurementLines(chosen, a, first, kLinesPerPoll);
    state.counters["file_MB"] = static_cast<double>(before) / 1e6;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AppendOnePoll)->ArgsProduct({{3, 30, 300}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_AddMeasureToOnLineCharts(benchmark::State& state) {
    SetPlateGeometry(MainForm(), 1);
    Run_PumpEnable.fill(1);
    RunningRun run;
    AllocateRunningArrays(run.Arrays, kTubes, kRepeats, 45, 0x1F);
    std::mt19937 random(3);
    for (auto& v : run.Arrays.FluorCorrected) v = static_cast<std::int32_t>(400 + random() % 3000);
    for (int l = 0; l < run.Arrays.LineCount(); ++l) run.Arrays.Header(l)[0] = 1 << 2;
    TOn_Line frame;
    frame.Hosting.Run = &run;
    frame.resize(1400, 900);
    frame.show();
    frame.ResetForRun(45);
    const int perMeasure = run.Arrays.LinesPerMeasure();
    int d = 0;
    for (auto _ : state) {
        if (d == 44) {
            state.PauseTiming();
            frame.ResetForRun(45);
            d = 0;
            state.ResumeTiming();
        }
        frame.ShowNewMeasures(d * perMeasure, (d + 1) * perMeasure);
        frame.FlushCharts();
        frame.Fluor_Chart->replot(QCustomPlot::rpImmediateRefresh);
        ++d;
    }
}
BENCHMARK(BM_AddMeasureToOnLineCharts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
