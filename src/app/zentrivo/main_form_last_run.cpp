// The main window's side of the last run read from the instrument: the two menu items, the
// read-optical-data window over the run arrays and the load of the written file.
#include <QApplication>

#include <qcustomplot.h>

#include "app/zentrivo/main_form.h"
#include "device/instrument_link.h"
#include "optics/optical_parameters.h"
#include "programs/ui/program_page.h"
#include "protocol/ui/create_protocol.h"
#include "run/last_run.h"
#include "run/run_start.h"
#include "run/ui/on_line.h"
#include "run/ui/progress_bar_form.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {

void TMainForm::BuildLastRun() {
    // The frame's button reads the last run; the two menu items first show the analysis step.
    AnalysisPCR1->Hooks.ReadLastRun = [this] { ReadLastRunFromDevice(); };
    for (const char* name : {"LastRun_submenu", "ReadLastRun_submenu"}) {
        connect(Item(name), &QAction::triggered, this, [this] {
            if (PageControl1->currentIndex() != 3) {
                MainForm().WorkStep = 3;
                PageControl1->setTabVisible(3, true);
                PageControl1->setCurrentIndex(3);
                PageControl1Change();
            }
            AnalysisPCR1->ReadDevice_ButtonClick();
        });
    }
}

void TMainForm::ReadLastRunFromDevice() {
    // The run arrays are the followed run's while it lasts.
    if (!MainRegistry || Instrument().RunActive) return;
    if (!link_ || !Instrument().DeviceConnected) {
        const MainFormMessages& m = MainForm().Messages;
        RunMessage(RunIcon::Warning, m.Attention_str, m.DeviceConnect_str);
        return;
    }
    const std::time_t t = std::time(nullptr);
    LastRunContext context{*link_, *run_, *MainRegistry, Application_Dir, {}};
    localtime_r(&t, &context.Now);
    LastRunHooks h;
    h.ClearChart = [this] {
        QCustomPlot* chart = AnalysisPCR1->Fluor_Chart;
        for (int i = 0; i < chart->graphCount(); ++i) chart->graph(i)->data()->clear();
        chart->replot();
    };
    h.SetCurrentProgram = [this](const std::vector<std::string>& lines) { ProgramPage1->SetCurrentProgram(lines); };
    h.Message = [this](const std::string& text) { RunMessage(RunIcon::Information, std::string(), text); };
    h.Warning = [this](const std::string& caption, const std::string& text) { RunMessage(RunIcon::Warning, caption, text); };
    h.Error = [this](const std::string& caption, const std::string& text) { RunMessage(RunIcon::Error, caption, text); };
    h.BeginProgress = [this](int maximum, const std::string& text) { BeginProgress(maximum, QString::fromStdString(text)); };
    h.StepProgress = [this] {
        StatusProgressBar->setValue(StatusProgressBar->value() + 1);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    h.EndProgress = [this] { EndProgress(); };
    h.OperatorName = [this] { return Create_Protocol1->Box_NameOperator->currentText().toStdString(); };
    h.SetOnLineComments = [this](const std::string& comments) {
        On_Line1->Comments_online->setText(QString::fromStdString(comments));
    };
    h.ReadMeasurements = [this](const std::string& programName) {
        TForm_ProgressBar window(*link_, *run_, MainForm().DeviceType, Optics().OpticalChannelTable.Exposure, this);
        window.Name->setText(" " + QString::fromStdString(programName));
        window.exec();
        return window.LinesRead();
    };
    // The run opens as its file opened by hand does, analysed with the run's method: the raw
    // data view would show every tube without a result until a method was chosen.
    h.Open = [this](const std::filesystem::path& file) {
        MainForm().CurrentRunFile = file.string();
        AnalysisPCR1->PendingResultFileName = file.string();
        AnalysisPCR1->Open_ResultClick("AnalysisPCR1");
    };
    lumora::ReadLastRunFromDevice(context, h);
}

}  // namespace lumora
