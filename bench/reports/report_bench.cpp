// The general report of a 96-well run in five channels: prepared into pages with every section
// on (results table, the curve pictures of each channel and of all, replicate statistics, plate
// picture, samples report), and prepared and written to PDF.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/report/report_export.h"
#include "platform/report/report_painter.h"
#include "reports/general_report.h"

namespace lumora {
namespace {

// Builds the run once and owns it; each report gets only pointers into it through Source, so it
// must outlive them.
struct Workload {
    Workload() {
        Frame.TubeCount = 96;
        Frame.PointsCount = 45;
        Grid.Resize(97, 7);
        TEST_INFO& test = Tests[0];
        test.Name_Test = "Five channels";
        test.Type_Analysis = TestKind::CpAll;
        Program.Name = "Standard";
        Program.Volume = 25;
        Program.BlockCount = 2;
        Program.BlockKinds = {kBlockHold, kBlockCycle};
        // The level lists below are flat across blocks: the hold owns the first entry and the
        // cycle block the next two, so their length must equal 1 + 2. The cycle block's 45 repeats
        // match PointsCount.
        Program.BlockLevels = {1, 2};
        Program.BlockCycleCounts = {1, 45};
        Program.LevelTemps = {9500, 9500, 6000};
        Program.LevelTimes = {300, 10, 30};
        Program.LevelMeasures = {0, 0, 1};
        Curves.resize(5 * 96 * 45);
        for (int t = 0; t < 96; ++t) {
            const std::size_t i = static_cast<std::size_t>(t);
            Frame.TubeUsed[i] = 2;
            // Two neighbouring tubes share a name, so tubes 0 and 1 are sample 1; the replicate
            // groups below pair them the same way.
            Frame.TubeName[i] = "Образец " + std::to_string(t / 2 + 1);
            Frame.TubeTest[i] = 0;
            Frame.TubeChannelMask[i] = 0x11111;
            Frame.Tube_Selected[i] = 1;
            for (int c = 0; c < 5; ++c) {
                Frame.CtValue[static_cast<std::size_t>(c * 96 + t)] = 18.0 + (t % 12) + 0.3 * c;
                // A logistic curve that reaches half of 1000 at point 18 + t % 12. Values are laid
                // out by channel, tube, then point: channel 4, tube 95, point 44 lands at (4 * 96
                // + 95) * 45 + 44 = 21599, the last of the 21600 entries.
                for (int p = 0; p < 45; ++p)
                    Curves[static_cast<std::size_t>((c * 96 + t) * 45 + p)] = 1000.0 / (1.0 + std::exp((18.0 + t % 12 - p) / 1.7));
            }
            // Tube series start at SeriesBase, so tube t is not series t. Each gets 45 placeholder
            // points at zero, numbered from 1; the real values are in Curves.
            ChartSeries& s = Chart.Series[static_cast<std::size_t>(FluorChart::SeriesBase + t)];
            for (int p = 0; p < 45; ++p) s.Add(p + 1, 0.0);
            s.Active = true;
            s.Color = 0x0000FF;
        }
        // One unit of margin on either side of points 1 to 45.
        Chart.Bottom = {0, 46};
        ReplicateGroupTables& rep = Frame.Replicates;
        rep.ReplicateGroupCount = 48;
        for (int g = 0; g < 48; ++g) {
            // Group g holds tubes 2g and 2g + 1, so the last group, 47, ends at tube 95.
            rep.ReplicateGroupWells.push_back(WellName(2 * g) + "," + WellName(2 * g + 1));
            rep.ReplicateGroupSample.push_back("Образец " + std::to_string(g + 1));
        }
    }

    // Cheap to call for each pass, since the large tables are passed by address.
    GeneralReportSource Source() const {
        GeneralReportSource s;
        s.Frame = &Frame;
        s.GridResult = &Grid;
        s.Tests = &Tests;
        s.CountTest = 1;
        s.Program = &Program;
        s.Chart = &Chart;
        s.DisplayedCurves = &Curves;
        // Must equal the number of points per curve used to fill Curves, otherwise curves would be
        // read from the wrong offsets.
        s.DisplayedStride = 45;
        s.AnalysisKindCode = TestKind::CpAll;
        s.TestTypes.Items = {0};
        s.TestTypes.Selected = 0;
        s.ChannelButtons = 0x1F;
        // The lambda captures this pointer by value, so it remains usable after s is returned, for
        // as long as the workload exists.
        const AnalysisFrameData* frame = &Frame;
        s.ProtocolSampleName = [frame](int t) { return frame->TubeName[static_cast<std::size_t>(t)]; };
        return s;
    }

    AnalysisFrameData Frame;
    ResultGrid Grid;
    TestTable Tests;
    InfoProgram Program;
    FluorChart Chart = MakeFluorChart();
    std::vector<double> Curves;
};

// Switches on every optional part, so both benchmarks measure the same full report.
void EverySection(GeneralReport& report) {
    GeneralReportView& v = report.View;
    v.Table = true;
    v.Channels = {true, true, true, true, true};
    v.AllChannels = true;
    v.Statistic = true;
    v.Plate = true;
    v.Samples = true;
    report.ShowSamplesPages(true);
}

// The workload is built once, while each pass makes a new report, so its construction and section
// setup are timed with the preparation.
void BM_PrepareGeneralReport96x5(benchmark::State& state) {
    const Workload work;
    report::QtTextMeasurer measure;
    std::size_t pages = 0;
    for (auto _ : state) {
        GeneralReport report(work.Source());
        EverySection(report);
        pages = report.Prepare(&measure).Pages.size();
    }
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_PrepareGeneralReport96x5)->Unit(benchmark::kMillisecond);

void BM_PrepareAndExportPdf96x5(benchmark::State& state) {
    const Workload work;
    report::QtTextMeasurer measure;
    // The process number keeps two runs at the same time from writing to one file. All passes
    // overwrite this path.
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("lumora_bench_report_" + std::to_string(::getpid()) + ".pdf");
    for (auto _ : state) {
        GeneralReport report(work.Source());
        EverySection(report);
        const report::PreparedReport pages = report.Prepare(&measure);
        if (!report::ExportPdf(pages, file).Ok) state.SkipWithError("the PDF could not be written");
    }
    // Read before the file is removed; it gives the size of the last PDF written.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
    std::filesystem::remove(file);
}
BENCHMARK(BM_PrepareAndExportPdf96x5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora

// A main of its own is needed because Qt's fonts and painting require an application object before
// any benchmark runs. The platform is set before that object is made, and the final 0 lets a value
// already in the environment win.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
