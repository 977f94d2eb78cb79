// The main window: the pages of a run (protocol, program, on-line run, analysis), the menus,
// the status bar with the connection panel and the progress display, the window's timers, the
// window messages of the suite, the first show that chooses the mode, and the orderly close.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/registry.h"
#include "platform/usb.h"
#include "resultfile/command_line_followups.h"
#include "run/program_start.h"
#include "run/run_start.h"
#include "device/status_poll.h"
#include "platform/ui/gui_message_window.h"
#include "shell/close_sequence.h"
#include "shell/instance_registry.h"
#include "shell/keep_awake.h"
#include "shell/worker_thread.h"
#include "testdefs/external_tests_file.h"

namespace lumora {

class InstrumentLink;
class TestTable;
class UsbStatusPoll;
class TMotor_InOut;
class TCreate_Protocol;
class TOn_Line;
class THistogramma_Form;
struct PollingHooks;
struct NewMeasuresShow;
class TForm_Information;
class TVideoOnline_Form;
class TForm_Digitize;
class TForm_StatisticMeasure;
class TForm_ZoomVideo;
class TAnalysisPCR;
class TListDevice_Form;
class TForm_Motor;
class MonitorPanelDock;
class TMySQL_Form;
class TDiagnostic_Form;
class TAbout_Form;
class TOptions_Form;
struct RunningRun;
class RunningResultFile;
class RunPolling;
class ManualMeasure;
namespace ui {
class ProgramPage;
struct ProgramEditorRequest;
class TTestSystem_Form;
class TEditTest_Form;
class TForm_ManagerTests;
class FileDialogComponent;
}

// The desktop's power service (the session and system message buses); requests go nowhere
// when a bus is missing.
std::unique_ptr<PowerInhibitor> MakeDesktopPowerInhibitor();

// The desktop's power service (the session and system message buses); requests go nowhere
// when a bus is missing.
std::unique_ptr<PowerInhibitor> MakeDesktopPowerInhibitor();

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // args: the command line without the program's own path.
    explicit TMainForm(std::vector<std::string> args, QWidget* parent = nullptr);
    ~TMainForm() override;

    // False when the constructor could not read the preferences (the program ends with 1).
    bool Constructed() const { return constructed_; }
    // True once the close handler has released what the window made.
    bool Released() const { return released_; }
    // The first show: command line, start-up operator form and mode, with this window still
    // off the screen; it shows itself once the mode is settled, and never when the start-up
    // form is cancelled or another instance takes over. Showing the window first runs it too.
    void FirstShow();
    // The exit code the program ends with once the window closed.
    int ExitCode() const { return exitCode_; }
    // An end asked by the system (SIGTERM, SIGHUP: a logout, "timeout"): the open dialogs are
    // closed and the window closes with every question of the close answered "No", so a running
    // program goes on and its result file is finished as the close finishes it.
    void EndBySignal();

    // Pages and frames.
    QTabWidget* PageControl1;
    QWidget* Samples;
    QWidget* Program;
    QWidget* OnLine;
    QWidget* Analysis;
    TCreate_Protocol* Create_Protocol1;
    TOn_Line* On_Line1;
    TAnalysisPCR* AnalysisPCR1;

    // Program page and the panel above the pages. ProgramPanel, List_Program, FileName_Program
    // and Description belong to the program pieces of ProgramPage1.
    ui::ProgramPage* ProgramPage1;
    QGroupBox *ProgramPanel, *PumpPanel, *RunPanel, *Tools_Panel;
    QComboBox* List_Program;
    QLabel* FileName_Program;
    QLabel* Description;
    QPushButton* RunProgram_Button;
    // The on-line page brought forward (TMainForm::View_OnLineClick).
    QPushButton* View_OnLine;
    // The reaction volume (with its up-down): a spin box whose text takes digits only.
    QSpinBox* Edit_Volume;
    QPushButton *Open_Block, *Close_Block, *IN_Button, *OUT_Button, *UP_Button, *DOWN_Button;
    QWidget* Panel3;
    QPushButton *NewProtocol, *Open_Protocol, *Save_Protocol, *Open_RunArchive;
    QLabel *Label_Operator, *Label_Date;

    // Status bar: seven panels, the progress bar, the run gauge and the scrolling notice.
    QStatusBar* StatusBar;
    std::vector<QLabel*> StatusPanels;
    QProgressBar* StatusProgressBar;
    QProgressBar* StatusGauge;
    QWidget* RunningStringBox;

    // Timers.
    QTimer *Timer_Date, *Timer_ReadUsbStatus, *Timer_ShowMessage, *Timer_CloseError, *Timer_Run, *Timer_AUTORUN,
        *Timer_OffDevice, *Timer_RunProgram;

    // Pictures of the page tabs (70 x 28; see PageControl1GetImageIndex), of the mode button
    // (1 in instrument mode, 3 in archive mode) and the four turns of the run button.
    std::vector<QPixmap> ImageList4, ImageList5, ImageList_Run;
    // The tab picture: 10 for the protocol tab; 0, 1, 2 for the program, on-line and analysis
    // tabs when their page is the work step, else 12, 11, 13.
    int PageControl1GetImageIndex(int tab) const;
    // The picture of ImageList_Run that the next tick of Timer_Run puts on the run button.
    int RunPictureTag() const { return runPicture_; }

    // Menus: every item by its name.
    QAction* Item(const QString& name) const;
    QMenu* Menu(const QString& name) const;

    // The monitoring panel (floating when shown from the menu) over the link's panel model.
    MonitorPanelDock* Panel_Monitoring;

    // Auto-created windows.
    TListDevice_Form* ListDevice_Form;
    TMySQL_Form* MySQL_Form;
    // The service console (main_form_diagnostics.cpp), shown by DialogClick.
    TDiagnostic_Form* Diagnostic_Form = nullptr;

    // Operations other parts use.
    void PageControl1Change();
    void BeginProgress(int maximum, const QString& text);
    void EndProgress();
    void SetMode(bool instrumentMode);
    void SetDeviceType(int kind);
    // The program editor, modal, for a new program or the chosen one; a program saved in it
    // comes back as the first entry of the recent-program list.
    // Gives 1 when a program was saved, 2 otherwise.
    int RunProgramEditor(const ui::ProgramEditorRequest& request);
    void ApplyInterfaceFont();
    void ApplyAnalysisSwitches();
    // Makes the edited protocol the next run's (the open analysis' on the analysis step);
    // false when it was not stored and the protocol page stays.
    bool Apply_ProtocolClick();
    // Asked before the user changes the page: false keeps the page. The question is not asked
    // when the pointer lies over the protocol page's tab.
    bool PageControl1Changing(bool pointerOverTab0);
    void LoadLastResults();
    void SaveLastResults();
    void RestoreWindow();
    // WM_WINDOWPOSCHANGING: the window placed and sized as another program asked.
    void PlaceWindow(const platform::WindowMessage& message);
    // After a start in the other mode: that mode's new window is moved 30 pixels right of and
    // below this window's corner and sized 950 x 700 once it is there.
    void PlaceStartedWindow(InstanceMode mode);
    // Asks the device server to rescan and report its instruments, then re-selects the current
    // recent program.
    void RequestDeviceList();
    // The server link's handlers of the message map.
    std::int64_t ReceiveCopyData(const platform::WindowMessage& message);
    void AnswerServerQuery(const platform::WindowMessage& message);
    void OpenOfferedDevice(const platform::WindowMessage& message);
    void FillDeviceList(const std::string& text);
    // The window procedure's part: a USB device went away (on the GUI thread).
    void WndProc(const platform::UsbNotice& notice);
    // The optics reads of the connection (the identification calls them).
    int ReadChannelConfiguration();
    bool ReadOpticalParameters();
    void ReadCalibrationCoefficients();
    void PrepareDeviceParameters(const std::string& serial);
    // The optics self-check before a run (true at once for the 32-position instrument).
    bool SelfCheckDevice();
    // A box, or with "/NoMessages" (nobody answers a box) a line on the error output, headed by
    // its caption when it has one.
    void TellMessage(QMessageBox::Icon icon, const QString& caption, const QString& text);
    // The copies of unsaved analysis edits kept at an end by the system that no start has named
    // yet: named once, with where they are.
    void AnnounceRecoveryCopies();
    // Boxes of the instrument link; tests answer them.
    std::function<void(QMessageBox::Icon, const QString& caption, const QString& text)> ShowDeviceMessage;
    // One line on the monitoring panel; callable from any thread (the panel takes it over on
    // the GUI thread).
    void AddMonitorLine(const std::string& text);
    // Opens the device log in the program folder's log folder unless one is open; for the
    // identification of a connected instrument and the run start.
    bool OpenDeviceLog();
    // The instrument objects of this program.
    InstrumentLink* Link() const { return link_.get(); }
    // Sets the window caption and keeps the message window and the mode registration in step.
    void SetWindowCaption(const std::string& caption);

    // Menu handlers.
    void About_submenuClick();
    void Exit_submenuClick() { close(); }
    void Open_RunArchiveClick();
    void ListDevice_submenuClick();
    void Monitoring_submenuClick();
    void SaveCurrentPreference_submenuClick();
    void UserPreference_submenuClick();
    void DefaultPreference_submenuClick();
    void CurrentPreferenceToDefault_submenuClick();
    // The file dialog of the two settings-file items (a file to load the settings from, or to
    // save them to); the chosen path, empty when the user cancelled. Tests answer it.
    std::function<QString(bool load, const QString& title, const QString& folder, const QString& filter)>
        ChooseSettingsFile;
    void Options_submenuClick();
    void Other_submenuClick();
    // The Test menu: the test editor on the operator's tests; refused while the protocol
    // holds tubes (tests are addressed there by index).
    void TestSystem_submenuClick();
    void CreateTest_submenuClick();
    // The Test menu's entries enabled when tests can be edited, else disabled with the reason.
    void UpdateTestMenu();
    // The test file manager (also the /ImportTests job) and the import of a test group.
    void ManagerTest_submenuClick();
    void AddGrouptest_submenuClick();
    void Timer_DateTimer();
    void Timer_ReadUsbStatusTimer();
    void Timer_ShowMessageTimer();
    void Timer_CloseErrorTimer();
    void Timer_RunTimer();
    void Timer_OffDeviceTimer();
    void StatusBarDrawPanel();
    // Status panel 6 (instrument serial and optics version): at least its designed width, and
    // as wide as its text needs.
    void SetDevicePanelText(const QString& text);

    // The run on the instrument: its arrays, its result file, the polling thread
    // (TBackGround_OnLine) and the camera-frame thread (TManualMeasure), made waiting with the
    // window; the run start sets them up and resumes the polling thread.
    RunningRun& Run() { return *run_; }
    RunningResultFile& RunResultFile() { return *runResultFile_; }
    RunPolling* OnLineThread() const { return onLineThread_.get(); }
    ManualMeasure* ManualMeasureThread() const { return manualMeasureThread_.get(); }
    // Folder of the run's camera-frame files (made by the run start).
    std::filesystem::path RunVideoDir;
    // TMainForm::StartProgram on this thread: the progress in the status bar, the boxes shown;
    // false when the start failed.
    bool StartProgram();
    // The run messages of the message map.
    void SaveLastMeasure(const platform::WindowMessage& message);
    void ShowExposureWarning(const platform::WindowMessage& message);
    // The frames of the measurement whose first line is `firstLine`, into RunVideoDir.
    void SaveVideoFrames(int firstLine);
    // The channel-saturation warning (modal); tests answer it.
    std::function<void(const QString& text)> ShowExposureWarningBox;
    // The shutter sound of a camera shot (message 1027): CAMERA.wav of the program folder,
    // played without waiting (main_form_sound.cpp). The player is a seam: the window's own
    // plays through the sound system, tests take the file instead.
    void PlayCameraSound();
    std::function<void(const std::filesystem::path& wave)> PlaySound;

    // The on-line page (main_form_online.cpp): its frame's host, the windows it opens, the
    // program picture of the run, the instrument's run screen and the stop's main-window steps.
    THistogramma_Form* Histogramma_Form = nullptr;
    TForm_Information* Form_Information = nullptr;
    TVideoOnline_Form* VideoOnline_Form = nullptr;
    // The optics tools (main_form_optics.cpp): the digitised-signal window they fill, the
    // exposure settings (the optics read again after them), the frame archive of a run, the
    // frames stored in the instrument. Each tool is modal; tests run it through RunOpticsTool.
    TForm_Digitize* Form_Digitize = nullptr;
    TForm_StatisticMeasure* Form_StatisticMeasure = nullptr;
    TForm_ZoomVideo* Form_ZoomVideo = nullptr;
    void Expo_submenuClick();
    void Video_submenuClick();
    void VideoArchive_submenuClick();
    void ReadVideoDevice_submenuClick();
    std::function<int(QDialog&)> RunOpticsTool;
    // The service tools of the instrument diagnostics menu (main_form_diagnostics.cpp): the
    // console (not modal), the memory-card block viewer and the tube-height measurement, each
    // made for one use and modal; tests run these two through RunServiceTool.
    void DialogClick();
    void ReadSD_submenuClick();
    void MeasTube_submenuClick();
    std::function<int(QDialog&)> RunServiceTool;
    void View_OnLineClick();
    // TMainForm::DrawProgramText: target 0 the Program page, 1 the on-line frame.
    void DrawProgramText(int target, int levelNumber);
    // The instrument display's text and run screen (only for displays below version 1.3).
    void DisplayText(const std::string& text, int font, int color, bool box, bool clear, int y, int x, int color2);
    void ShowRunScreen();
    // The last run read from the instrument into "Last_RUN" and opened for analysis
    // (main_form_last_run.cpp; the menu items LastRun_submenu and ReadLastRun_submenu).
    void ReadLastRunFromDevice();
    // The stop's wait for the polling pass under way, then the last fetch.
    void EndPollingForStop();
    // What each polling pass hands to the on-line page (queued to this thread), and the
    // news of a fetch there.
    void AddOnLineHooks(PollingHooks& hooks);
    void ShowNewMeasures(const NewMeasuresShow& show);
    // The run start (RunProgram_Button, RunProgram_submenu, Timer_RunProgram, the barcode start
    // with `autoRun`); the comments memo of the run panel it keeps.
    QPlainTextEdit* Comments = nullptr;
    void RunProgram_ButtonClick(bool autoRun = false);
    void Timer_RunProgramTimer();
    // The volume field: a key that is no digit, backspace or Enter is dropped, Enter goes on to
    // the comments; a changed value above 100 becomes 100 before the program takes it; leaving
    // the field checks its range.
    bool Edit_VolumeKeyPress(QKeyEvent& key);
    void Edit_VolumeChange();
    void Edit_VolumeExit();
    RunStartOutcome LastRunStartOutcome = RunStartOutcome::Refused;
    // TOn_Line::StopOnLine.
    void StopOnLine();
    // The tube-block buttons and the drive thread (TMotor_InOut); the drive's error boxes and
    // the open-block question during a run, which tests answer.
    void IN_ButtonClick();
    void OUT_ButtonClick();
    void UP_ButtonClick();
    void DOWN_ButtonClick();
    void Open_BlockClick();
    void Close_BlockClick();
    TMotor_InOut* Motor() const { return MotorThread.get(); }
    // The service engineer's form (tube block by hand, the compensation tables), made with the
    // window; Motor_submenu shows it, Service_submenu shows it with the monitoring panel.
    TForm_Motor* Form_Motor = nullptr;
    void Motor_submenuClick();
    void Service_submenuClick();
    std::function<void(const QString& caption, const QString& text)> ShowMotorError;
    // The status timer's pause, phase and block/cycle display of a followed run.
    void FollowPause(int deviceState);
    void ShowRunState(const RunStateShow& show);
    void ShowRunTimes(bool programEnded);
    bool FinishRunResultFile(bool ask);
    void LisNotify(int kind, const std::string& error);
    void StartCheckFailed();
    // The plate-barcode autorun: the import folder's plate file of the plate's barcode imported
    // as the protocol, and the run started without a dialog.
    bool LoadProtocolByBarcode();
    void BarcodeStart();
    // The protocol page's buttons: a new protocol (after the questions of the work step), the
    // protocol and program of a result file or template, and the edited protocol saved as a
    // template (".t96").
    void NewProtocolClick();
    void Open_ProtocolClick();
    void Save_ProtocolClick();
    // Their boxes and the template's save dialog; tests answer them.
    std::function<QMessageBox::StandardButton(QMessageBox::Icon, const QString& caption, const QString& text,
                                              QMessageBox::StandardButtons buttons)>
        AskProtocolQuestion;
    std::function<QString(const QString& name, const QString& filter, const QString& title, const QString& folder)>
        ChooseProtocolTemplateFile;
    // The run start's boxes and save dialog; tests answer them. The hooks of the run start as
    // the window gives them, changed by tests before the start.
    std::function<RunAnswer(RunIcon, const QString& caption, const QString& text, bool withCancel)> AskRunQuestion;
    std::function<void(RunIcon, const QString& caption, const QString& text)> ShowRunMessage;
    std::function<QString(const QString& name, const QString& filter, const QString& title, const QString& folder)>
        ChooseRunResultFile;
    std::function<void(RunStartHooks&)> RunStartHooksOverride;

    // The window's handle on the message bus.
    platform::WindowHandle Handle() const { return messageWindow_ ? messageWindow_->Handle() : 0; }
    const InstanceRegistration* Registration() const { return registration_.get(); }

    // The Options dialog made by the options command; tests answer it.
    std::function<int(TOptions_Form&)> RunOptionsDialog;
    // The test editor made by the Test menu, and the menu's refusals; tests answer them.
    std::function<int(ui::TTestSystem_Form&)> RunTestEditorDialog;
    std::function<void(const QString& text)> ShowTestMenuWarning;
    // The test list, the test file manager, the group import's file dialog and questions.
    std::function<int(ui::TEditTest_Form&)> RunEditTestDialog;
    std::function<int(ui::TForm_ManagerTests&)> RunManagerTestsDialog;
    std::function<QString(const ui::FileDialogComponent& dialog)> ChooseTestGroupFile;
    // The file dialog of the group import ("Test_template (*.ini)").
    ui::FileDialogComponent* Open_AddTest = nullptr;
    std::function<QMessageBox::StandardButton(const QString& text, QMessageBox::Icon icon,
                                              QMessageBox::StandardButtons buttons)>
        AskTestMenu;
    // The start-up form made by the first show; tests answer it.
    std::function<int(TAbout_Form&)> RunStartupForm;
    // Boxes of the close; tests answer them.
    std::function<CloseAnswer(const QString& key)> AskCloseQuestion;
    // The question before a page change with unapplied protocol changes; tests answer it.
    std::function<CloseAnswer()> AskProtocolChange;
    // Starts the program in the other mode with these arguments (the suite's Zentrivo when not
    // set); tests start a stand-in instance.
    std::function<platform::ProcessStart(const std::vector<std::string>& arguments)> StartOtherMode;

    // Makes the power service the window keeps the computer awake with (the desktop's, when
    // not set); tests put a fake in before the window is made.
    static std::function<std::unique_ptr<PowerInhibitor>()> MakePowerInhibitor;
    const KeepAwake* Awake() const { return keepAwake_.get(); }

signals:
    void FirstShowDone();
    // The window has closed and let everything go: the program ends with ExitCode(). The
    // program's main ends the application on it; the window never ends it itself, so that a
    // process may make and close several windows.
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The hover highlight of the program page's group boxes.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPages();
    void BuildMenus();
    void BuildStatusBar();
    void PlaceStatusOverlays();
    void BuildTimers();
    void MakePictures();
    void BuildDeviceLink();
    void BuildRunThreads();
    void BuildOnLine();
    void BuildLastRun();
    void EndRunThreads();
    void BuildRunStart();
    void BuildMotorThread();
    void BuildDiagnostics();
    RunStartHooks RunStartWindowHooks();
    // The load splash (TForm_LoadProgram) around the instrument's set-up, in its self-check form.
    void LoadSplash(bool shown, bool selfCheck);
    RunAnswer AskRun(RunIcon icon, const std::string& caption, const std::string& text, bool withCancel, bool defaultNo);
    void RunMessage(RunIcon icon, const std::string& caption, const std::string& text);
    // RunMessage for what comes during a run: a box that does not wait for its answer.
    void RunNotice(RunIcon icon, const std::string& caption, const std::string& text);
    std::string CommentsText() const;
    // A window captioned with the error text is open (the delayed box is not armed again).
    bool ErrorBoxOpen() const;
    void LocalizeMessages();
    std::int64_t Dispatch(const platform::WindowMessage& message);
    void FormShow();
    void FormShowRest();
    void FormShowMode();
    bool DecideInstanceAndRegister(InstanceMode mode);
    void StartInstrumentMode();
    void RunJobs();
    void FailJob(const QString& text, int exitCode);
    // One step of EndBySignal: the topmost dialog closed, else the window.
    void EndStep();
    // The analysis frame's load: the protocol frame, plate, titles and hand-off it asks for, and
    // the command-line jobs after a load.
    void ConnectAnalysisFrame();
    // The protocol frame's hooks into the window; the pending "/Import" job.
    void ConnectProtocolFrame();
    void ConnectProtocolButtons();
    QMessageBox::StandardButton ProtocolBox(QMessageBox::Icon icon, const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton);
    bool ImportPending() const;
    void RunPendingImport();
    void AnalysisLoadEnded(bool loadOk, const std::string& problem);
    void ShowError(const QString& text);
    bool CopyExternalTests();
    void ReadExternalTests();
    CloseState CurrentCloseState() const;
    // A user event that may change the page: handled here, the change made only once
    // PageControl1Changing allows it. False: the event goes on as ever.
    bool GuardPageChange(QObject* watched, QEvent* event, const QPoint& pointer);
    bool FormClose();
    void ReleaseAll();
    // The further-preferences form, made once with the window (it reads its settings then).
    void BuildOtherForm();
    // The report forms of the program folder's "Forms" into ReportForms, ReportFormNames and
    // the analysis-type choices.
    void ListFormsFolder();
    // The compensation tables of the construction: neutral until an instrument connects.
    void ResetCompensationTables();
    // The test editor on test `test` of the laboratory's tests (`read`, else read from the file
    // here); `create`: the create command's editor.
    // read and readContext: the tests and the context of a read the caller made (ReadLaboratoryTests).
    void RunTestEditor(int test, bool create, const TestTable* read = nullptr, int readCount = 0,
                       const TestsFileContext* readContext = nullptr);
    bool ProtocolHoldsTubes() const;
    // Why the Test menu's entries cannot run now (empty when they can), and the entries enabled
    // or disabled with it as their tip.
    QString TestMenuRefusal() const;
    // The test table holds the opened run's tests while the analysis step shows that run, the
    // laboratory's on every other step; the other set waits aside (testdefs/held_tests.h).
    void HoldTestsOfStep();
    // The laboratory's test file as it is on disk, for what the Test menu opens; false after
    // the reason was shown.
    // The laboratory's file as it is now, into `tests`, through `context`, a copy of the protocol
    // frame's: the frame's context keeps describing the read its own table holds until a dialog
    // saves the file (TakeLaboratoryRead).
    bool ReadLaboratoryTests(TestTable& tests, int32_t& count, TestsFileContext& context);
    void TakeLaboratoryRead(const TestsFileContext& context);
    void RefuseTestMenu(const QString& text);
    QMessageBox::StandardButton TestMenuBox(const QString& text, QMessageBox::Icon icon,
                                            QMessageBox::StandardButtons buttons);
    // /ImportTests with /NoMessages: every user's file takes the import file's tests, no window.
    void ImportTestsHeadless();
    // The program's own test file read again (written when it was missing), without boxes when
    // nobody can answer them.
    void ReadOwnTests();
    // A message of the start (construction and first show): a box, or with "/NoMessages" a line
    // on the error output, kept so that the first show ends the unattended start with it.
    void ShowStartMessage(QMessageBox::Icon icon, const QString& caption, const QString& text);
    // With "/NoMessages" and a start message kept: the start ends with the failure code before
    // its job (true); nobody would answer what it met.
    bool EndUnattendedStart();
    void ApplyGroupEnabled(const QString& group, bool enabled);
    QString Msg(const std::string& text) const { return QString::fromStdString(text); }

    std::vector<std::string> args_;
    bool constructed_ = false;
    bool shown_ = false;
    bool released_ = false;
    bool closing_ = false;
    bool endRequested_ = false;
    // The close comes from the confirmed switch-off at the end of a run.
    bool switchOffClose_ = false;
    QTimer* endTimer_ = nullptr;
    int exitCode_ = 0;
    QStringList startMessages_;
    // The last results as this window last read LastRes.ini or wrote it.
    std::vector<std::string> lastResultsBase_;
    std::unique_ptr<platform::Registry> MainRegistry;
    std::unique_ptr<platform::GuiMessageWindow> messageWindow_;
    std::unique_ptr<InstanceRegistration> registration_;
    std::unique_ptr<InstrumentLink> link_;
    std::unique_ptr<UsbStatusPoll> statusPoll_;
    std::unique_ptr<TMotor_InOut> MotorThread;
    std::unique_ptr<RunningRun> run_;
    std::unique_ptr<RunningResultFile> runResultFile_;
    std::unique_ptr<ManualMeasure> manualMeasureThread_;
    std::unique_ptr<RunPolling> onLineThread_;
    std::string exposureChannels_;
    // What a start deferred to the polling thread uses: taken on this thread at every start.
    std::mutex threadStartMutex_;
    std::shared_ptr<const std::pair<int, ProgramStartTexts>> threadStart_;
    bool varnoketReported_ = false;
    bool runStartBusy_ = false;
    // The applied protocol's program could not be opened: why, as the Program page said it, and
    // the program that stayed current; a start refuses while that one is still current.
    std::string unopenedProgramReason_;
    std::vector<std::string> programLeftCurrent_;
    bool splashShown_ = false;
    bool progressShown_ = false;
    int runPicture_ = 0;
    // The pauses of the close (after the running-program question) and of the external test
    // file (between its copy and its read), single-shot on the event loop.
    QTimer* closePause_ = nullptr;
    QTimer* testInfoPause_ = nullptr;
    std::optional<RunningProgramStep> pausedClose_;
    ExternalTestsFileResult externalTests_;
    std::unique_ptr<PowerInhibitor> powerInhibitor_;
    std::unique_ptr<KeepAwake> keepAwake_;
    // The load that Timer_OpenFile starts for the command line's result file is under way.
    bool commandLineLoad_ = false;
};

}  // namespace lumora
