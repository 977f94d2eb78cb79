// The main window's side of the analysis frame's load: plate and protocol frame, titles, the
// hand-off of an opened path, the message boxes (none with "/NoMessages") and the command-line
// jobs that follow the load of the command line's result file.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>

#include "app/zentrivo/main_form.h"
#include "app/zentrivo/main_form_settings.h"
#include "platform/ui/qt_text.h"
#include "protocol/run_arrays.h"
#include "protocol/ui/create_protocol.h"
#include "optics/crosstalk_tables.h"
#include "resultfile/command_line_followups.h"
#include "resultfile/load_procedure.h"
#include "resultfile/recent_results.h"
#include "shell/main_state.h"
#include "run/ui/information_form.h"
#include "run/ui/on_line.h"
#include "shell/other_preferences_model.h"
#include "workspace/ui/analysis_pcr.h"
#include "workspace/ui/scale_form.h"

namespace lumora {

void TMainForm::ConnectAnalysisFrame() {
    Create_Protocol1->AnalysisFrame = &AnalysisPCR1->Data;
    Create_Protocol1->OnAnalysisProtocolChanged = [this] {
        TAnalysisPCR& frame = *AnalysisPCR1;
        frame.Selection.Channels = SetTestChannels(frame.Selection.TestTypes, frame.Selection.SingleTestChosen,
                                                   Test_Table, Count_Test, frame.Data);
    };
    // The report's sample names are those of the protocol frame's shown grid, one row a tube.
    AnalysisPCR1->ProtocolSampleName = [this](int tube) -> std::string {
        const StringGrid& grid = Create_Protocol1->State.Visible();
        return tube + 1 < grid.RowCount() ? grid.Cell(GridCol::Name, tube + 1) : std::string();
    };
    TAnalysisPCR::LoadHooks& hooks = AnalysisPCR1->Hooks;
    hooks.SetDeviceType = [this](int kind) {
        MainForm().DeviceType = kind;
        try {
            SetDeviceType(kind);
        } catch (const std::exception& error) {
            ShowError(Q(error.what()));
        }
        Create_Protocol1->ApplyPlateGeometry();
    };
    hooks.LoadProtocolFromArrays = [this] {
        // The table now holds the opened run's tests; what the frame keeps for the next run
        // waits aside with the laboratory's (the shown protocol is the run's, loaded next).
        Create_Protocol1->FollowTestTable(false);
        Create_Protocol1->LoadProtocolFromArrays(kTargetAnalysis);
    };
    hooks.ClearProtocol = [this] { Create_Protocol1->DeleteAll_ButtonClick(); };
    hooks.DisableApply = [this] { Create_Protocol1->Apply_Button->setEnabled(false); };
    hooks.SetTitles = [this](const ArchiveTitles& titles) {
        MainForm().ApplicationTitle = titles.ApplicationTitle;
        SetWindowCaption(titles.WindowCaption);
    };
    hooks.HandOff = [this](const std::string& path) { HandOffOpenedResult(path, Handle(), [this] { SaveLastResults(); }); };
    hooks.AnalysisStarting = [this] { Timer_CloseError->start(); };
    hooks.LoadEnded = [this](bool loadOk, const std::string& problem) { AnalysisLoadEnded(loadOk, problem); };
    // A compensation file is read when its box is ticked (as it stands) and the file applied
    // there exists; the load uses it only with the compensation itself on.
    hooks.ChooseCompensationFiles = [](LoadSettings& settings) {
        const OtherPreferenceState& other = OtherPreferences();
        if (!other.Loaded) return;
        std::error_code ec;
        const std::filesystem::path matrix = std::filesystem::u8path(MainForm().CrossTalkMatrixFileName);
        if (other.FromCrossTalkFile && !matrix.empty() && std::filesystem::is_regular_file(matrix, ec))
            settings.ReadCrossTalkMatrixFile = [matrix](int tubeCount, CrossTalkMatrixTable& table) {
                return ReadCrossTalkMatrixFile(matrix, tubeCount, 5, table);
            };
        const std::filesystem::path spectral = std::filesystem::u8path(MainForm().SpectralFileName);
        if (other.FromCrossTalk_spectr_File && !spectral.empty() && std::filesystem::is_regular_file(spectral, ec))
            settings.ReadSpectralFile = [spectral](SpectralTableList& table) { return ReadSpectralFile(spectral, table); };
    };
    hooks.OrderSwitches = [this] {
        const TCreate_Protocol& protocol = *Create_Protocol1;
        return ProtocolOrderSwitches{protocol.Order_Pump->isChecked() && protocol.Order_Pump->isEnabled(),
                                     protocol.Free_Order->isChecked(), protocol.Auto_Fill->isChecked()};
    };
    hooks.BeginProgress = [this](int maximum, const std::string& text) { BeginProgress(maximum, Q(text)); };
    hooks.StepProgress = [this](int position) {
        StatusProgressBar->setValue(position);
        // The status bar is drawn while a long file is read; the user's input waits for the end.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    hooks.EndProgress = [this] { EndProgress(); };
    hooks.ProtocolFileName = [this] { return Create_Protocol1->State.ProtocolFileName; };
    hooks.SetProtocolFileName = [this](const std::string& path) { Create_Protocol1->State.ProtocolFileName = path; };
    AnalysisPCR1->ShowMessage = [this](QMessageBox::Icon icon, const QString& caption, const QString& text) {
        // An unattended start shows no box: the text goes to the error output.
        if (MainForm().Params.NoMessages) {
            qWarning("%s", (caption + ": " + text).toUtf8().constData());
            return;
        }
        QMessageBox box(icon, caption, text, QMessageBox::Ok, this);
        box.exec();
    };
    connect(Item("LoadArchiv_submenu"), &QAction::triggered, this, [this] { AnalysisPCR1->Open_ResultClick("Open_Result"); });
    connect(Item("TypeData_submenu"), &QAction::triggered, this, [this] { AnalysisPCR1->Source_Data->click(); });
    connect(Item("Change_LocationColor_Analysis_submenu"), &QAction::triggered, this,
            [this] { AnalysisPCR1->StatePump_ToolButton->click(); });
    connect(Item("InfoProgram_Analysis_submenu"), &QAction::triggered, this, [this] { AnalysisPCR1->Info_ToolButton->click(); });
    AnalysisPCR1->ShowProtocolPage = [this] {
        MainForm().WorkStep = 1;
        PageControl1->setCurrentIndex(1);
        PageControl1Change();
    };
    InstallAnalysisSettingsDialog(*AnalysisPCR1, *Create_Protocol1, this);
    AnalysisPCR1->SetProgramInformation([this] {
        if (Form_Information && !Form_Information->isVisible()) Form_Information->show();
    });
    // The axis-scale dialog for the on-line charts: on the on-line page it edits the chart of the
    // button's tag (its logarithmic axis stays as it is); the chart is drawn again afterwards.
    On_Line1->Hosting.ScaleDialog = [this](int tag, ChartScale& scale, OnLineAxis bottom, OnLineAxis left) {
        std::optional<ScaleFormTarget> target;
        if (PageControl1->currentIndex() == 2) target = ScaleFormTarget{&scale, {bottom.Min, bottom.Max}, {left.Min, left.Max}};
        TScale_Form dialog(this, target, tag);
        dialog.Log_Y->setEnabled(false);
        dialog.exec();
        return true;
    };
    AnalysisPCR1->ShowReportProgress = [this](bool show, int percent, const std::string& status) {
        if (!show) {
            EndProgress();
            return;
        }
        if (!StatusProgressBar->isVisible()) BeginProgress(100, Q(status));
        StatusProgressBar->setValue(percent);
        StatusPanels[4]->setText(Q(status));
        StatusBar->repaint();
    };
    AnalysisPCR1->CloseMainWindow = [this] { QTimer::singleShot(0, this, [this] { close(); }); };
}

void TMainForm::AnalysisLoadEnded(bool loadOk, const std::string& problem) {
    // A run read while another step is shown keeps its tests aside until its analysis is shown.
    HoldTestsOfStep();
    PARAM_STR& p = MainForm().Params;
    const bool commandLine = commandLineLoad_;
    commandLineLoad_ = false;
    // Nobody sees a box with "/NoMessages": the failed load of the command line's file ends
    // the program with the reason on the error output.
    if (!loadOk && commandLine && p.NoMessages) {
        p.SaveAs = p.Convert = p.ExportAfterOpen = p.Exit = false;
        FailJob(Q(problem), kJobFailedExitCode);
        return;
    }
    FollowUpRequest request{p.SaveAs, p.SaveAsFile, p.Convert, p.ExportAfterOpen, p.Exit, p.ImportAutoApply, p.ResultFileArg};
    FollowUpActions actions;
    actions.SaveAs = [this](const std::string& file) {
        if (!AnalysisPCR1->WriteResultFile(file)) return false;
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) {
            AnalysisPCR1->Data.ResultFileName = file;
            LoadedRun().ResultFileName = file;
            LoadedRun().Snapshot.Valid = false;
            AnalysisPCR1->ShownFileRewritten(file);
        }
        return true;
    };
    actions.Convert = [this] {
        // The XML protocol carries the results as the other exports do.
        if (!AnalysisPCR1->ResultsMayBeExported()) return false;
        const bool converted = AnalysisPCR1->xml_protocolClick();
        if (!converted) qWarning("The XML protocol was not written to %s", MainForm().Params.ConvertFile.c_str());
        return converted;
    };
    actions.ExportAfterOpen = [this] {
        const bool written = AnalysisPCR1->ExportQuorvexLIS_ButtonClick();
        // With "/ExitAfterExport" the window closes after the export: a failed one ends the
        // program with its failure code.
        if (!written && MainForm().Params.ExitAfterExport && exitCode_ == 0) exitCode_ = kJobFailedExitCode;
        return written;
    };
    actions.ImportCombined = [this] {
        PageControl1->setCurrentIndex(0);
        Create_Protocol1->DeleteAll_ButtonClick();
        Create_Protocol1->ReLoad_TestClick(false);
        // A refused file has shown why.
        return Create_Protocol1->Import_ProtocolClick();
    };
    actions.ShowAnalysisPage = [this] { PageControl1->setCurrentIndex(3); };
    actions.Close = [this](int exitCode) {
        // A job that failed by itself has set its own code already.
        if (exitCode_ == 0) exitCode_ = exitCode;
        QTimer::singleShot(0, this, [this] { close(); });
    };
    const FollowUpResult followed = RunCommandLineFollowUps(request, loadOk, actions);
    // An unattended start whose job failed ends with the failure, "/Exit" or not: its reason
    // has gone to the error output and nobody is there to see the window.
    if (followed.Ran && followed.Failed && !followed.Closed && p.NoMessages)
        FailJob("A command-line job on " + Q(LoadedRun().ResultFileName) + " failed.", kJobFailedExitCode);
    p.SaveAs = request.SaveAs;
    p.Convert = request.Convert;
    p.ExportAfterOpen = request.ExportAfterOpen;
    p.Exit = request.Exit;
    p.ImportAutoApply = request.Combined;
    p.ResultFileArg = request.ResultFile;
}

}  // namespace lumora
