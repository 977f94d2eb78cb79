#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QThread>

#include "app/zentrivo/main_form.h"
#include "platform/ui/qt_text.h"
#include "programs/ui/program_page.h"
#include "device/instrument_state.h"
#include "device/ui/list_device_form.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "protocol/ui/create_protocol.h"
#include "run/ui/on_line.h"
#include "shell/command_line.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/recovery_copies.h"
#include "shell/text_lines.h"
#include "shell/ui/about_form.h"
#include "shell/ui/add_operator_form.h"
#include "shell/wait_window.h"
#include "testdefs/external_tests_file.h"
#include "testdefs/test_info.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {

namespace {

QString Today() { return QDate::currentDate().toString("d.MM.yyyy"); }

// How long the device list waits for a device server started with it.
constexpr qint64 kServerStartWaitMs = 5000;

}  // namespace

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TMainForm::FirstShow() {
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TMainForm::FormShow() {
    auto& state = MainForm();
    ReadFirstShowTexts(state, state.LanguageFile);

    const CommandLineParse parse = ParseCommandLine(args_);
    state.Params = parse.Params;
    if (state.Params.NoMessages && !parse.Errors.empty()) {
        // Nobody answers a box in an unattended start: an option it could not take ends it.
        QStringList texts;
        for (const auto& error : parse.Errors) texts << Q(error);
        FailJob(texts.join('\n'), kJobFailedExitCode);
        closing_ = true;
        FormShowRest();
        return;
    }
    if (EndUnattendedStart()) {
        FormShowRest();
        return;
    }
    for (const auto& error : parse.Errors) QMessageBox::critical(this, Q(state.Messages.Error_str), Q(error));
    if (parse.OperatorListToGuest) {
        Create_Protocol1->Box_NameOperator->clear();
        Create_Protocol1->Box_NameOperator->addItem(Q(state.Guest_str));
        Create_Protocol1->Box_NameOperator->setCurrentIndex(0);
    }
    // The external test file is read a moment after its copy; the event loop runs meanwhile.
    if (state.Params.TestInfo && CopyExternalTests()) {
        testInfoPause_->start();
        return;
    }
    FormShowRest();
}

void TMainForm::FormShowRest() {
    FormShowMode();
    emit FirstShowDone();
}

void TMainForm::FormShowMode() {
    auto& state = MainForm();
    CloseWaitWindow();
    if (closing_) return;
    RequestDeviceList();

    StartMode mode = ModeForCommandLine(args_, state.Params);
    if (!args_.empty() && !state.Params.Import) state.InstrumentMode = false;
    if (mode == StartMode::StartupForm) {
        TAbout_Form startup(TAbout_Form::Use::Startup, this);
        startup.RunAddOperatorDialog = [&startup] {
            TAddOperator_Form dialog(&startup);
            return dialog.exec();
        };
        startup.ReadOperatorTests = [this] {
            ShowWaitWindow();
            Create_Protocol1->TestsFile.TestInfoFile = MainForm().TestInfoFile;
            Create_Protocol1->ReadOrCreateTestsFile();
            CloseWaitWindow();
        };
        // Two starts at the same moment: the look for another copy's start-up form and the
        // making of this one's window go under the instance lock, so only one form shows and
        // the other start ends as it does when a form is open already.
        {
            InstanceDecisionLock lock;
            if (StartupFormOpen()) {
                exitCode_ = 1;
                QTimer::singleShot(0, this, [this] { close(); });
                return;
            }
            startup.RegisterWindow();
        }
        const int result = RunStartupForm ? RunStartupForm(startup) : startup.exec();
        if (result != QDialog::Accepted) {
            exitCode_ = 0;
            QTimer::singleShot(0, this, [this] { close(); });
            return;
        }
        const StartupHandover& handover = startup.Handover();
        Label_Operator->setText(Q(handover.OperatorName));
        AnalysisPCR1->OperatorCurrentResult->setText(Q(handover.OperatorName));
        On_Line1->Operator_Label->setText(Q(handover.OperatorName));
        Label_Date->setText(Q(handover.Date));
        AnalysisPCR1->DateCurrentResult->setText(Q(handover.Date));
        On_Line1->Date_Label->setText(Q(handover.Date));
        Create_Protocol1->Box_NameOperator->clear();
        for (const auto& item : handover.ProtocolItems) Create_Protocol1->Box_NameOperator->addItem(Q(item));
        Create_Protocol1->Box_NameOperator->setCurrentIndex(handover.SelectedIndex);
        if (handover.Archive) PageControl1->setCurrentIndex(3);
        mode = state.InstrumentMode ? StartMode::Instrument : StartMode::Archive;
    } else if (mode == StartMode::Archive) {
        state.InstrumentMode = false;
        state.WorkStep = 3;
        PageControl1->setCurrentIndex(3);
        AnalysisPCR1->DateCurrentResult->setText(Today());
        state.WindowCaption = state.Messages.FormArchive_caption;
        state.ApplicationTitle = state.WindowCaption;
    } else {
        // The entry captions every start with arguments for the archive; an instrument-mode
        // window carries the instrument-mode caption, or it would pass for an archive window.
        state.InstrumentMode = true;
        state.WindowCaption = state.Messages.FormRun_caption;
    }

    resize(950, 700);
    const InstanceMode instanceMode = state.InstrumentMode ? InstanceMode::Instrument : InstanceMode::Archive;
    if (!DecideInstanceAndRegister(instanceMode)) return;
    if (!isVisible()) show();
    PageControl1Change();

    if (state.InstrumentMode) StartInstrumentMode();
    else StatusBarDrawPanel();

    ProgramPage1->List_ProgramClick();
    // The recent program the page refused: an unattended start ends with it.
    if (EndUnattendedStart()) return;
    SetMode(state.InstrumentMode);
    for (QGroupBox* box : {RunPanel, PumpPanel, ProgramPanel, Tools_Panel}) box->installEventFilter(this);
    AnalysisPCR1->Method_Analysis->setCurrentIndex(2);
    AnalysisPCR1->Method_AnalysisChange();
    Create_Protocol1->FrameResize();
    AnnounceRecoveryCopies();
    RunJobs();
}

void TMainForm::AnnounceRecoveryCopies() {
    std::vector<std::filesystem::path> copies;
    std::filesystem::path folder;
    try {
        folder = platform::RecoveryDir();
        copies = UnannouncedRecoveryCopies(folder);
    } catch (const std::exception& error) {
        qWarning("The recovery folder cannot be looked at: %s", error.what());
        return;
    }
    if (copies.empty()) return;
    // Noted first, so that the window of the other mode starting now does not name them again.
    if (!MarkRecoveryCopiesAnnounced(folder, copies)) qWarning("The recovery folder %s cannot be written", folder.string().c_str());
    TellMessage(QMessageBox::Information, Q(MainForm().Messages.Attention_str), Q(RecoveryCopiesText(copies)));
}

bool TMainForm::DecideInstanceAndRegister(InstanceMode mode) {
    auto& state = MainForm();
    InstanceDecisionLock lock;
    const platform::WindowHandle target = FirstShowHandOffTarget(mode, state.Params.ImportTests, FindOpenInstances());
    if (target != 0 && HandOffTo(target)) {
        exitCode_ = 1;
        QTimer::singleShot(0, this, [this] { close(); });
        return false;
    }
    const std::string plain =
        mode == InstanceMode::Instrument ? state.Messages.FormRun_caption : state.Messages.FormArchive_caption;
    SetWindowCaption(state.WindowCaption);
    registration_ = std::make_unique<InstanceRegistration>(mode, plain, state.WindowCaption);
    return true;
}

void TMainForm::StartInstrumentMode() {
    const auto server = platform::SuiteProgramPath("Varnoket");
    const platform::ProcessStart start = platform::StartProgram(server, {}, {true, true, true});
    if (!start.Ok() && !varnoketReported_) {
        varnoketReported_ = true;
        const QString text = QString("The device server could not be started: %1").arg(Q(start.error));
        qWarning("%s", text.toUtf8().constData());
        StatusPanels[3]->setText("Varnoket: " + Q(start.error));
        StatusPanels[3]->setToolTip(text);
    }
    if (!MainForm().Params.ImportTests) {
        ListDevice_Form->show();
        // A server started just now may not be up yet when the list asks it; the list asks again
        // once its window is there (the question before is lost, as it is with the original).
        // Whether the list's question reached a server decides, not whether its window is there
        // now: it may have come up after the question.
        if (start.Ok() && !ListDevice_Form->ServerAsked()) {
            ListDevice_Form->Timer_ListDevice->stop();
            auto* wait = new QTimer(this);
            wait->setInterval(50);
            // Owned by the connection, so a window closed within the wait frees it too.
            auto elapsed = std::make_shared<QElapsedTimer>();
            elapsed->start();
            connect(wait, &QTimer::timeout, this, [this, wait, elapsed] {
                // A list closed in the meantime asks no more.
                const bool shown = ListDevice_Form->isVisible();
                if (shown && !ListDevice_Form->QueryServer() && elapsed->elapsed() < kServerStartWaitMs) return;
                wait->stop();
                wait->deleteLater();
                if (shown) ListDevice_Form->Timer_ListDevice->start();
            });
            wait->start();
        }
    }
    Timer_ReadUsbStatus->setInterval(250);
    Timer_ReadUsbStatus->start();
}

bool TMainForm::CopyExternalTests() {
    auto& state = MainForm();
    auto& context = Create_Protocol1->TestsFile;
    externalTests_ = CopyExternalTestsFile(context, state.Params.TestInfoFile, state.Params.NoMessages);
    state.TestInfoFile = context.TestInfoFile;
    if (externalTests_.Fatal) {
        FailJob(Q(externalTests_.Message), kJobFailedExitCode);
        closing_ = true;
        return false;
    }
    // A failed copy is not reported: the tests are read from whatever copy there is.
    if (externalTests_.CopyFailed) qWarning("%s", externalTests_.Message.c_str());
    return true;
}

void TMainForm::ReadExternalTests() {
    auto& state = MainForm();
    auto& context = Create_Protocol1->TestsFile;
    ReadExternalTestsFile(context, Test_Table, Count_Test, externalTests_);
    state.TestInfoFile = context.TestInfoFile;
    QStringList failures;
    if (externalTests_.Read.Failed) failures << Q(externalTests_.Read.Error);
    if (externalTests_.Write && (externalTests_.Write->Refused || externalTests_.Write->Failed))
        failures << Q(externalTests_.Write->Message);
    // An unattended start does not run on without the tests it was given.
    if (!failures.isEmpty() && state.Params.NoMessages) {
        FailJob(failures.join('\n'), kJobFailedExitCode);
        closing_ = true;
        return;
    }
    for (const QString& failure : failures) ShowError(failure);
    // The external file replaced the table: the numbers the frame keeps and its test list follow.
    if (!externalTests_.Read.Failed) Create_Protocol1->TestsReadAgain();
    Create_Protocol1->Box_NameOperator->clear();
    Create_Protocol1->Box_NameOperator->addItem("_EXTERNAL");
    Create_Protocol1->Box_NameOperator->setCurrentIndex(0);
}

void TMainForm::RunJobs() {
    auto& state = MainForm();
    const PARAM_STR& p = state.Params;
    if (state.InstrumentMode && p.ImportTests) {
        // The test file manager in import mode, once the window is up; the program ends with it.
        QTimer::singleShot(0, this, [this] { ManagerTest_submenuClick(); });
        return;
    }
    // "/SaveAs" and "/Convert" work on a loaded result: they follow the load of the command
    // line's result file. Without one, "/SaveAs" names the result file of the next run start,
    // which takes it without asking and clears it.
    const auto file = state.InstrumentMode ? std::nullopt : ArchiveFileArgument(args_);
    if (!file && p.Convert) {
        FailJob("/Convert needs the result file whose XML protocol it writes.", kJobFailedExitCode);
        return;
    }
    if (file) {
        if (const auto kind = NotRegularFileText(*file)) {
            // A folder or a FIFO named as the result file: nothing to read a run from.
            if (p.NoMessages) {
                FailJob(Q(*kind), kJobFailedExitCode);
                return;
            }
            ShowError(Q(*kind));
        } else if (const auto longForm = LongPathForm(*file)) {
            state.CurrentRunFile = *longForm;
            commandLineLoad_ = true;
            AnalysisPCR1->Timer_OpenFile->start(0);
        } else if (p.NoMessages) {
            FailJob(Q(kOpenFileErrorText) + Q(*file), kJobFailedExitCode);
            return;
        } else {
            ShowError(Q(kOpenFileErrorText) + Q(*file));
        }
    }
    // "/Import" alone waits for the device list to close without an instrument or for an idle
    // instrument to connect; with a result file and "/TestInfo" the import follows the load.
}

}  // namespace lumora
