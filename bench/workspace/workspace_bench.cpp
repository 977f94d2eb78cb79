// The analysis frame on a loaded and analysed run of 384 wells in five channels (45 cycles),
// drawn offscreen: a whole redraw of its 1,920 curves, one step of a threshold drag with the
// cycles of the 384 tubes and the results table, and the recomputation after a processing
// switch with its redraw. On a quantitative run of the same size: the standard-curve window and
// the results plate window opened by their commands until they have painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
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
#include "workspace/ui/result_plate_form.h"
#include "workspace/ui/standart_curve_form.h"
#include "workspace/ui/well_grid_view.h"

namespace lumora::bench {
namespace {

std::filesystem::path Root;
std::unique_ptr<TAnalysisPCR> Frame;
std::unique_ptr<TAnalysisPCR> QuantFrame;

// A frame with a run of 384 wells x 5 channels x 45 cycles loaded and analysed.
std::unique_ptr<TAnalysisPCR> LoadFrame(const char* name, int testKind, int standards) {
    AutoStart_Analysis = true;
    MainForm().TempFileBase = (Root / "tmpbase").string();
    auto frame = std::make_unique<TAnalysisPCR>();
    TAnalysisPCR& f = *frame;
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
    spec.TestKind = testKind;
    spec.Standards = standards;
    const std::string file = (Root / name).string();
    platform::WriteFileAtomically(file, test::AnalysableResultFileBytes(spec));
    f.ChooseOpenFile = [file](const ui::FileDialogComponent&) { return QString::fromStdString(file); };
    f.Open_ResultClick("Open_Result");
    if (!f.Analysed() || f.Data.TubeCount != 384) {
        std::fprintf(stderr, "the run was not loaded and analysed\n");
        std::exit(1);
    }
    f.FlushChart();
    return frame;
}

// The frame with the qualitative run, shared by the chart benchmarks.
TAnalysisPCR& LoadedFrame() {
    if (!Frame) Frame = LoadFrame("run.384", 0, 0);
    return *Frame;
}

// The frame with a quantitative run of twelve standards, for the windows.
TAnalysisPCR& QuantitativeFrame() {
    if (!QuantFrame) QuantFrame = LoadFrame("quant.384", 1, 12);
    return *QuantFrame;
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++Paints;
        return false;
    }
};

// One opening of a window by its command, until the widget that shows its content has painted;
// the window is closed again outside the timing.
template <typename Open, typename Shown>
void OpenWindow(benchmark::State& state, QWidget* window, QWidget* content, Open open, Shown shown) {
    PaintCounter counter;
    content->installEventFilter(&counter);
    for (auto _ : state) {
        const int before = counter.Paints;
        open();
        QElapsedTimer waited;
        waited.start();
        while (counter.Paints == before && waited.elapsed() < 5000) QApplication::processEvents();
        state.PauseTiming();
        if (counter.Paints == before || !shown()) {
            state.SkipWithError("the window did not show its content");
            break;
        }
        window->close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    content->removeEventFilter(&counter);
}

void OpenStandardCurveWindow(benchmark::State& state) {
    TAnalysisPCR& f = QuantitativeFrame();
    QWidget* window = f.StandartCurve_Form;
    OpenWindow(state, window, f.StandartCurve_Form->SCurve, [&] { f.StCurve_ToolButton->click(); },
               [&] { return window->isVisible() && f.StandartCurve_Form->Series2->data()->size() == 12; });
}

void OpenResultPlateWindow(benchmark::State& state) {
    TAnalysisPCR& f = QuantitativeFrame();
    QWidget* window = f.Form_ResultPlate;
    OpenWindow(state, window, f.Form_ResultPlate->Plate_Result, [&] { f.ResultPlate_ToolButton->click(); },
               [&] { return window->isVisible() && f.Form_ResultPlate->Plate_Result->ColCount() == 25; });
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
    benchmark::RegisterBenchmark("OpenStandardCurveWindow384", OpenStandardCurveWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("OpenResultPlateWindow384", OpenResultPlateWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Frame.reset();
    QuantFrame.reset();
    std::error_code ec;
    std::filesystem::remove_all(Root, ec);
    return 0;
}
