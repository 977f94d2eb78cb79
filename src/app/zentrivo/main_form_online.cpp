// The main window's side of the on-line page: the frame's host (instrument, run arrays, the
// stop's main-window steps, the windows its buttons open), the polling thread's news that
// reaches the frame and its windows, the program picture of the run, the instrument's run
// screen, and the menu items of a followed run.
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTime>

#include "app/zentrivo/main_form.h"
#include "device/instrument_link.h"
#include "device/instrument_state.h"
#include "programs/ui/program_page.h"
#include "protocol/ui/create_protocol.h"
#include "resultfile/checksum.h"
#include "resultfile/load_procedure.h"
#include "run/display_screen.h"
#include "optics/ui/video_online_form.h"
#include "run/histogram.h"
#include "run/manual_measure.h"
#include "run/run_polling.h"
#include "run/run_state.h"
#include "run/running_result_file.h"
#include "run/ui/histogram_form.h"
#include "run/ui/information_form.h"
#include "run/ui/on_line.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/text_lines.h"
#include "run/ui/multi_chart_panel.h"
#include "workspace/ui/analysis_pcr.h"
#include "workspace/ui/state_pump_form.h"
#include "workspace/ui/well_grid_view.h"

namespace lumora {

namespace {

// Joins the on-line page to the window, the run and the instrument link through callbacks. News of
// a running measurement comes from the polling thread, is queued onto the window's thread and ends
// in the page, the histogram and the video window; requests from the page travel the other way
// through its host hooks. Changes of page set WorkStep and the tab index together before
// PageControl1Change is called. Stopping a run waits for the polling pass to end, for no longer
// than this limit, before the last data are fetched.
constexpr std::chrono::milliseconds kPollingPassWait{30000};

}  // namespace

// Needs link_, run_, On_Line1 and AnalysisPCR1 in place. The plain pointers taken from link_ and
// run_ for the video window and the host are those of this moment, so neither object may be
// replaced later without setting them again.
void TMainForm::BuildOnLine() {
    Histogramma_Form = new THistogramma_Form(this);
    Histogramma_Form->Run = [this] { return run_.get(); };
    Form_Information = new TForm_Information(this);
    Form_Information->CurrentPage = [this] { return PageControl1->currentIndex(); };
    Form_Information->AnalysisResultPath = [] { return LoadedRun().ResultFileName; };
    Form_Information->AnalysisDeviceSerial = [] { return LoadedRun().Content.Device.Serial; };
    Form_Information->AnalysisBarcode = [] { return LoadedRun().Content.Header.Barcode; };

    VideoOnline_Form = new TVideoOnline_Form(this);
    VideoOnline_Form->Link = link_.get();
    // Without a manual measuring thread the answer is true, the same as for a thread that is
    // waiting.
    VideoOnline_Form->ManualThreadWaiting = [this] { return !manualMeasureThread_ || manualMeasureThread_->Waiting(); };
    VideoOnline_Form->Frame = [this](int slot) -> std::optional<FrameImage> {
        // Slots run from 0 to kManualFrameSlots - 1. A slot outside that range, a missing thread
        // or a slot not marked valid gives no image, and the store is not indexed before the range
        // is checked.
        if (!manualMeasureThread_ || slot < 0 || slot >= kManualFrameSlots) return std::nullopt;
        const ManualFrameStore& store = manualMeasureThread_->Frames();
        if (!store.Valid[static_cast<std::size_t>(slot)]) return std::nullopt;
        FrameImage frame;
        frame.Rows = store.Geometry.Height;
        frame.Columns = store.Geometry.Width;
        const int* cells = store.Slot(slot);
        // The cells are copied, so the image does not depend on the store afterwards. The cast
        // comes before the multiplication to keep the product in size_t: 480 rows of 640 columns
        // copy 307200 cells.
        frame.Cells.assign(cells, cells + static_cast<std::size_t>(frame.Rows) * frame.Columns);
        return frame;
    };

    TOn_Line::Host& h = On_Line1->Hosting;
    h.Link = link_.get();
    h.Run = run_.get();
    h.ResultFileErrors = [this] { return runResultFile_->OutstandingErrors(); };
    h.OpenAnalysis = [this] {
        // The run just finished is the current run the analysis frame loads.
        MainForm().CurrentRunFile = RunResultPath.string();
        MainForm().WorkStep = 3;
        PageControl1->setCurrentIndex(3);
        PageControl1Change();
        // CurrentRunFile and the page have to be set before this click, which runs the button's
        // handlers at once. Qt ignores click() on a disabled button, so nothing is opened in that
        // case.
        AnalysisPCR1->Open_CurrentResult->click();
    };
    h.ReturnToProtocol = [this] {
        // The window is the timer's context object, so the pending call is dropped if the window
        // is destroyed within that second.
        QTimer::singleShot(1000, this, [this] {
            MainForm().WorkStep = 1;
            PageControl1->setCurrentIndex(1);
            PageControl1Change();
        });
    };
    h.CloseMainWindow = [this] {
        // The switch-off the operator (or the box's timer) confirmed: the close asks nothing more.
        switchOffClose_ = true;
        close();
        // close() delivers the close event before it returns, so the flag covers this one attempt.
        // Were it left set, a later ordinary close would go through without its questions.
        switchOffClose_ = false;
    };
    h.ShowAnalysisPage = [this] {
        MainForm().WorkStep = 3;
        PageControl1->setCurrentIndex(3);
        PageControl1Change();
    };
    h.StopDeviceNotAnswering = [this] { Timer_ShowMessage->stop(); };
    h.ShowHistogram = [this] {
        if (!Histogramma_Form->isVisible()) Histogramma_Form->show();
    };
    // The tube layout window on the next run's tables and the on-line chart.
    TStatePump_Form& layout = *AnalysisPCR1->StatePump_Form;
    layout.ActivePage = [this] { return PageControl1->currentIndex(); };
    layout.NextRun.ShowSeries = [this](int tube, bool shown) {
        // The tube indexes the fixed set of chart series directly, so a number outside it is
        // dropped here. The multi-chart panel is told only while it is visible.
        if (tube < 0 || tube >= kOnLineSeries) return;
        On_Line1->FluorChart.Series[static_cast<std::size_t>(tube)].Active = shown;
        if (On_Line1->Panel_MultiChart->isVisible()) On_Line1->Panel_MultiChart->SetShown(tube, shown);
    };
    layout.NextRun.ColorSeries = [this](int tube, ColorRef color) {
        if (tube >= 0 && tube < kOnLineSeries) On_Line1->FluorChart.Series[static_cast<std::size_t>(tube)].Color = color;
    };
    layout.NextRun.Rescale = [this] {
        // Only the value axis is fitted again, to the span of the series still active; the bottom
        // axis is passed back with its present limits. SetFluorAxes takes each maximum before its
        // minimum.
        const OnLineAxis left = FluorValueAxis(ActiveValueSpan(On_Line1->FluorChart, MainForm().TubeCount));
        const OnLineAxis bottom = On_Line1->FluorChart.Bottom;
        On_Line1->SetFluorAxes(left.Max, left.Min, bottom.Max, bottom.Min);
    };
    layout.NextRun.Repaint = [this] {
        // Raised before the signal, so that a slot called directly by the emit already finds the
        // new revision.
        ++On_Line1->FluorChart.Revision;
        emit On_Line1->ChartsChanged();
    };
    layout.NextRun.RefreshHistogram = [this] {
        // The box counts measurements from 1 and FillHistogram from 0: 5 in the box asks for index
        // 4.
        if (Histogramma_Form->isVisible()) Histogramma_Form->FillHistogram(Histogramma_Form->Number_Measure->value() - 1);
    };
    layout.NextRun.Redraw = [this] { On_Line1->Box_FluorSelect(); };
    h.ShowStatePump = [this] {
        TStatePump_Form& w = *AnalysisPCR1->StatePump_Form;
        // A layout window already on screen is refreshed through FormShow instead of being opened
        // again; either way it then gets the focus.
        if (w.Showing()) w.FormShow();
        else w.ShowOver(this);
        w.activateWindow();
        w.Grid_Plate->setFocus();
    };
    h.ShowVideo = [this] {
        if (!VideoOnline_Form->isVisible()) VideoOnline_Form->show();
    };
    h.ShowInformation = [this] {
        if (!Form_Information->isVisible()) Form_Information->show();
    };
    h.TubeLabelMode = [this] { return AnalysisPCR1->TubeLabelMode; };
    h.DisplayVersion = [] { return Instrument().DisplayVersion; };
    h.OffDeviceTimer = [this](bool start) {
        if (start) Timer_OffDevice->start();
        else Timer_OffDevice->stop();
    };

    RunStopHooks& stop = h.StopHooks;
    stop.RaiseMainWindow = [this] { RestoreWindow(); };
    stop.StopFrames = [this] {
        if (VideoOnline_Form->Manual_createImage->isChecked()) VideoOnline_Form->Manual_createImage->setChecked(false);
    };
    stop.EndPolling = [this] { EndPollingForStop(); };
    stop.CloseDeviceLog = [this] { link_->CloseDeviceLog(); };
    stop.SealResultFile = [this] {
        // Only a file that holds the whole run is sealed as whole.
        if (!runResultFile_->HoldsWholeRun(RunResultPath)) return;
        // A checksum line that cannot be written is only logged. Letting the exception out would
        // break off the stop that called this hook.
        try {
            AppendHashLine(RunResultPath);
        } catch (const std::exception& e) {
            qWarning("the checksum line could not be added to %s: %s", RunResultPath.c_str(), e.what());
        }
    };
    stop.HideRunGauge = [this] {
        StatusGauge->hide();
        StatusPanels[4]->setText(" ");
    };
    stop.ClearDisplay = [this] { DisplayText("", 0, 0, false, true, 0, 0, 0); };

    connect(View_OnLine, &QPushButton::clicked, this, [this] { View_OnLineClick(); });
    connect(Item("PausaContinue_submenu"), &QAction::triggered, this, [this] {
        // The menu item does nothing while the button is not checkable. Otherwise it flips the
        // button and calls the handler itself, because setChecked does not emit clicked.
        if (!On_Line1->PausaContinue_Button->isCheckable()) return;
        On_Line1->PausaContinue_Button->setChecked(!On_Line1->PausaContinue_Button->isChecked());
        On_Line1->PausaContinue_ButtonClick();
    });
    connect(Item("Histogramma_submenu"), &QAction::triggered, this, [this] {
        if (PageControl1->currentIndex() == 2) On_Line1->Histogramma_Button->click();
    });
    connect(Item("Change_LocationColor_submenu"), &QAction::triggered, this, [this] {
        if (PageControl1->currentIndex() == 2) On_Line1->State_Pump->click();
    });
    connect(Item("InfoProgram_submenu"), &QAction::triggered, this, [this] { On_Line1->Hosting.ShowInformation(); });
    BuildLastRun();
}

// These hooks are meant to be called from the polling thread. Those that touch widgets copy their
// arguments into a queued call, so the polling thread does not wait for the drawing;
// ManualFramesWanted has to return an answer and therefore runs directly on the caller's thread.
void TMainForm::AddOnLineHooks(PollingHooks& hooks) {
    auto later = [this](auto f) { QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection); };
    hooks.ShowTemperature = [this, later](const TemperatureShow& show) {
        later([this, show] {
            // Tested when the queued call runs, not when it was posted, so a temperature still in
            // the queue when the run ends is dropped.
            if (!Instrument().RunActive) return;
            On_Line1->ShowBlockTemperature(show.BlockTemperature);
            // The temperature readout is updated even out of range; the chart point, the
            // fluorescence state and the gauge are not.
            if (!show.InRange) return;
            // Time is taken when the call is handled, as fractional seconds: a call handled a
            // minute and a half after RunStartTime is drawn at 90.0.
            const double seconds = std::chrono::duration<double>(RunClock::now() - RunStartTime).count();
            On_Line1->AddTemperaturePoint(seconds, show.BlockTemperature, static_cast<ColorRef>(show.FluorFlag));
            if (show.FluorFlag != kFluorMeasuring) On_Line1->FluorNotStarted();
            // A negative progress leaves the gauge alone, and a larger one is capped: with a
            // maximum of 100, a progress of 130 shows 100.
            if (show.GaugeProgress >= 0) StatusGauge->setValue(std::min(show.GaugeProgress, StatusGauge->maximum()));
        });
    };
    hooks.FluorNotStarted = [this, later] { later([this] { On_Line1->FluorNotStarted(); }); };
    hooks.SetFluorTimer = [this, later](bool on) { later([this, on] { On_Line1->SetFluorTimer(on); }); };
    hooks.SetRunControlsEnabled = [this, later](bool enabled) {
        later([this, enabled] { On_Line1->SetRunControlsEnabled(enabled); });
    };
    // The video window's box, read from the polling thread as a plain flag.
    hooks.ManualFramesWanted = [this] { return VideoOnline_Form && VideoOnline_Form->FramesWanted(); };
    hooks.ShowNewMeasures = [this, later](const NewMeasuresShow& show) { later([this, show] { ShowNewMeasures(show); }); };
}

void TMainForm::ShowNewMeasures(const NewMeasuresShow& show) {
    // Runs from the event loop, which exceptions must not pass through in Qt. A failure in one
    // view also skips the views after it for this measurement.
    try {
        On_Line1->ShowNewMeasures(show.AmplificationBefore, show.AmplificationNow);
        const int measurements = HistogramMeasureCount(show.AmplificationNow, run_->Arrays.Repeats);
        Histogramma_Form->ShowLatest(measurements);
        if (VideoOnline_Form->isVisible()) VideoOnline_Form->Box_ChannelCloseUp();
    } catch (const std::exception&) {
        // What the views could not show this time they show with the next measurement.
    }
}

void TMainForm::View_OnLineClick() {
    MainForm().WorkStep = 2;
    PageControl1->setCurrentIndex(2);
    PageControl1Change();
    PageControl1->tabBar()->update();
}

// Target 1 draws on the on-line page and 0 on the program page; other values draw nothing.
void TMainForm::DrawProgramText(int target, int levelNumber) {
    if (target == 1) On_Line1->DrawRunProgram(levelNumber);
    else if (target == 0) ProgramPage1->DrawProgramText(levelNumber);
}

void TMainForm::DisplayText(const std::string& text, int font, int color, bool box, bool clear, int y, int x,
                            int color2) {
    if (!HostDrawsDisplay(Instrument().DisplayVersion)) return;
    std::string answer;
    for (const std::string& command : DisplayTextCommands(text, font, color, box, clear, y, x, color2))
        link_->SendDeviceCommand(command, answer, kTargetDisplay);
}

void TMainForm::ShowRunScreen() {
    if (!HostDrawsDisplay(Instrument().DisplayVersion)) return;
    const auto& m = MainForm().Messages;
    // Captions are found by the label's object name, so renaming a label on the page turns its
    // caption into an empty string without an error.
    auto caption = [this](const char* name) {
        const QLabel* label = On_Line1->findChild<QLabel*>(name);
        return label ? label->text().toStdString() : std::string();
    };
    RunScreenTexts t;
    t.WindowCaption = m.FormRun_caption;
    t.ProtocolNumber = Create_Protocol1->Edit_NumProtocol->text().toStdString();
    t.Operator = TrimText(Label_Operator->text().toStdString());
    t.DateCaption = caption("Label13");
    t.OperatorCaption = caption("Label12");
    t.ProgramCaption = caption("Label2");
    // The menu must keep at least three entries in their present order: the start caption is read
    // from index 1 and the end caption from index 2, without a null check.
    t.StartCaption = On_Line1->Time_ToolButton1->menu()->actions().value(1)->text().toStdString();
    t.EndCaption = On_Line1->Time_ToolButton1->menu()->actions().value(2)->text().toStdString();
    t.CurrentTemperature = On_Line1->CurrentTemperature_str;
    t.Storage = On_Line1->Storage_str;
    t.Pause = On_Line1->Pause_str;
    t.Today = QDate::currentDate().toString("d.MM.yyyy").toStdString();
    t.Now = QTime::currentTime().toString("hh:mm:ss").toStdString();
    t.Russian = ID_Lang == 0;
    const RunScreen screen = BuildRunScreen(t, RunProgramInfo);
    On_Line1->DisplayLevelRows = screen.LevelRows;
    std::string answer;
    for (const std::string& command : screen.Commands) link_->SendDeviceCommand(command, answer, kTargetDisplay);
}

void TMainForm::EndPollingForStop() {
    if (!onLineThread_) return;
    // The pass under way ends on its own once it sees the run is no longer followed; the
    // window stays alive meanwhile.
    QElapsedTimer waited;
    waited.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Leaves as soon as the thread is waiting or the limit has passed. Queued news is still
    // handled meanwhile, but user input is held back, so the operator cannot begin another action
    // in the middle of the stop.
    while (!onLineThread_->Waiting() && waited.elapsed() < kPollingPassWait.count())
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    QApplication::restoreOverrideCursor();
    // The loop may have ended for either reason, so the state is asked again. FetchRemaining is
    // called only with the thread waiting; otherwise it would run alongside the unfinished pass.
    if (!onLineThread_->Waiting()) {
        qWarning("the polling pass did not end within %lld ms; the file is finished without a last fetch",
                 static_cast<long long>(kPollingPassWait.count()));
        return;
    }
    onLineThread_->FetchRemaining();
    // Calls queued by the pass and by the last fetch are delivered here, before the stop goes on
    // to its next step.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace lumora
