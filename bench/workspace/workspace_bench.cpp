// The analysis frame on a loaded and analysed run of 384 wells in five channels (45 cycles),
// drawn offscreen: a whole redraw of its 1,920 curves, one step of a threshold drag with the
// cycles of the 384 tubes and the results table, and the recomputation after a processing
// switch with its redraw.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <qcustomplot.h>

#include "analysable_run.h"
#include "platform/file_io.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora::bench {
namespace {

std::filesystem::path Root;
std::unique_ptr<TAnalysisPCR> Frame;

// The frame with the run loaded and analysed, shared by the benchmarks.
TAnalysisPCR& LoadedFrame() {
    if (Frame) return *Frame;
    AutoStart_Analysis = true;
    MainForm().TempFileBase = (Root / "tmpbase").string();
    Frame = std::make_unique<TAnalysisPCR>();
    TAnalysisPCR& f = *Frame;
    f.Hooks.SetDeviceType = [](int kind) {
        MainForm().DeviceType = kind;
        SetPlateGeometry(MainForm(), kind);
    };
    f.ShowMessage = [](QMessageBox::Icon, const QString&, const QString& text) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    };
    f.CompleteTypeAnalysisItems();
    f.resize(1300, 800);
    f.show();
    f.Method_AnalysisChange();
    test::AnalysableRun spec;
    spec.DeviceType = 1;
    spec.UsedTubes = 384;
    spec.PositiveTubes = 288;
    spec.TypeFluor = 0x11111;
    spec.Cycles = 45;
    const std::string file = (Root / "run.384").string();
    platform::WriteFileAtomically(file, test::AnalysableResultFileBytes(spec));
    f.ChooseOpenFile = [file](const ui::FileDialogComponent&) { return QString::fromStdString(file); };
    f.Open_ResultClick("Open_Result");
    if (!f.Analysed() || f.Data.TubeCount != 384) {
        std::fprintf(stderr, "the run was not loaded and analysed\n");
        std::exit(1);
    }
    f.FlushChart();
    return f;
}

void RedrawAllChannels(benchmark::State& state) {
    TAnalysisPCR& f = LoadedFrame();
    f.FluorChannel_ToolButtonClick(5);
    f.FlushChart();
    for (auto _ : state) {
        f.DrawFluorCurves();
        f.FlushChart();
    }
    if (f.VisibleChartGraphs() < 1920) state.SkipWithError("fewer curves than 1,920 were drawn");
    f.FluorChannel_ToolButtonClick(0);
    f.FlushChart();
}

void Mouse(TAnalysisPCR& f, QEvent::Type type, double y, bool held) {
    QCustomPlot* plot = f.Fluor_Chart;
    const QPointF p(plot->xAxis->coordToPixel(20.0), plot->yAxis->coordToPixel(y));
    QMouseEvent event(type, p, plot->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &event);
}

void ThresholdDragStep(benchmark::State& state) {
    TAnalysisPCR& f = LoadedFrame();
    f.Cp_Ct_Method->setCurrentIndex(2);
    f.Cp_Ct_MethodCloseUp();
    f.FlushChart();
    const double level = f.Data.DefaultThreshold[0];
    Mouse(f, QEvent::MouseMove, level, false);
    Mouse(f, QEvent::MouseButtonPress, level, true);
    if (!f.ThresholdDrag) {
        state.SkipWithError("the threshold line did not take the press");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        Mouse(f, QEvent::MouseMove, level * (1.0 + 0.02 * (++step % 20)), true);
    }
    Mouse(f, QEvent::MouseButtonRelease, level, false);
    if (f.Data.CtValue[0] <= 0.0) state.SkipWithError("the dragged threshold left tube A1 without a cycle");
}

void ReanalyseAfterSwitch(benchmark::State& state) {
    TAnalysisPCR& f = LoadedFrame();
    for (auto _ : state) {
        f.ANorm_Button->click();
        f.FlushChart();
    }
}

}  // namespace
}  // namespace lumora::bench

int main(int argc, char** argv) {
    using namespace lumora::bench;
    char dir[] = "/tmp/lumora-bench-XXXXXX";
    if (!::mkdtemp(dir)) return 1;
    Root = dir;
    setenv("LUMORA_ROOT", dir, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::RegisterBenchmark("RedrawAllChannels384", RedrawAllChannels)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ThresholdDragStep384", ThresholdDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ReanalyseAfterSwitch384", ReanalyseAfterSwitch)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Frame.reset();
    std::error_code ec;
    std::filesystem::remove_all(Root, ec);
    return 0;
}
