/*
 * Builds the main window of the PCR program and connects its pages, status bar, timers, instrument
 * link and message window. The constructor works in a fixed order: controls, link, preferences,
 * language, then the callbacks and data that need them. Afterwards, messages from other windows
 * arrive in Dispatch, and USB notices are queued to the window's own thread. The methods share the
 * program state returned by MainForm(); its NoMessages switch decides whether a text appears in a
 * box or goes to the error output.
 */
#include "app/zentrivo/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTabBar>
#include <QHBoxLayout>
#include <QIcon>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdlib>

#include "device/instrument_link.h"
#include "device/motor_thread.h"
#include "device/status_poll.h"
#include "device/ui/list_device_form.h"
#include "device/ui/monitor_panel_dock.h"
#include "export/report_forms.h"
#include "optics/crosstalk_tables.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/temp_folder.h"
#include "platform/ui/qt_text.h"
#include "programs/ui/program_page.h"
#include "protocol/tube_preferences.h"
#include "protocol/ui/create_protocol.h"
#include "run/manual_measure.h"
#include "run/run_polling.h"
#include "run/ui/on_line.h"
#include "shell/command_line.h"
#include "shell/file_version.h"
#include "shell/language_file.h"
#include "resultfile/device_sections.h"
#include "resultfile/recent_results.h"
#include "shell/last_results.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/preferences_registry.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/mysql_form.h"
#include "testdefs/report_library.h"
#include "shell/text_lines.h"
#include "shell/well_names.h"
#include "testdefs/ui/test_system_form.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {

// Replaces the desktop's power inhibitor when set. The constructor reads it, so it has to be set
// before the window is made.
std::function<std::unique_ptr<PowerInhibitor>()> TMainForm::MakePowerInhibitor;

namespace {

// The scrolling notice of the status bar: its tool tip is the text, its position the tag.
class RunningString : public QWidget {
public:
    explicit RunningString(QWidget* parent) : QWidget(parent) { setObjectName("RunningStringBox"); }
    // Left edge of the text in pixels. The start value 180 lies beyond the 173 pixels
    // BuildStatusBar gives the box, so a new notice begins out of sight on the right.
    int Tag = 180;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(200, 210, 212));
        painter.setPen(QColor(0, 0, 128));
        // drawText takes the baseline, not the top, so the font's ascent is added to put the
        // letters one pixel below the upper edge.
        painter.drawText(Tag, 1 + fontMetrics().ascent(), toolTip());
    }
};

}  // namespace

// Returns early when the preferences cannot be read, and constructed_ is then not set. The caller
// has to ask Constructed() before it uses the window, since the message window, the run threads
// and most callbacks do not exist in that case.
TMainForm::TMainForm(std::vector<std::string> args, QWidget* parent) : QMainWindow(parent), args_(std::move(args)) {
    setObjectName("MainForm");
    auto& state = MainForm();
    // Nobody answers a box in an unattended start, from the construction on: what the start
    // meets goes to the error output (the first show reads the rest of the command line).
    state.Params.NoMessages = ParseCommandLine(args_).Params.NoMessages;
    // The controls come first because later steps reach into them: ApplyAnalysisSwitches sets
    // buttons of AnalysisPCR1, and LocalizeMessages goes through the frames, ListDevice_Form,
    // Panel_Monitoring and RunningStringBox.
    BuildPages();
    MakePictures();
    BuildMenus();
    ConnectAnalysisFrame();
    ConnectProtocolFrame();
    BuildStatusBar();
    BuildTimers();
    ListDevice_Form = new TListDevice_Form(this);
    MySQL_Form = new TMySQL_Form(this);

    std::error_code ec;
    // The link names the running program's own file. When it cannot be read, the usual file name
    // in the program's folder is used.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string programFile = ec ? (platform::ExecutableDir() / "Zentrivo").string() : self.string();
    unsigned flags = 0;
    state.ProgramVersionNumber = GetFileVersionNumber(programFile, flags);
    state.ProgramFileFlags = flags;
    AnalysisPCR1->Label_TestedVer->setVisible((flags & kPreReleaseFlag) != 0);

    // USB notices come on the driver's thread; the window procedure runs on this one. The link
    // is destroyed before this object, and its destruction waits for a notice in progress.
    link_ = std::make_unique<InstrumentLink>([this](const platform::UsbNotice& notice) {
        // The notice is captured by value because the reference ends with the callback, while
        // WndProc runs later from the event loop. With this window as the context object, Qt drops
        // calls still waiting when the window is destroyed.
        QMetaObject::invokeMethod(this, [this, notice] { WndProc(notice); }, Qt::QueuedConnection);
    });
    BuildDeviceLink();
    Panel_Monitoring = new MonitorPanelDock(this);
    addDockWidget(Qt::RightDockWidgetArea, Panel_Monitoring);
    Panel_Monitoring->hide();
    // The panel works on the link, so the link has to be made before it.
    Panel_Monitoring->Attach(*link_);
    BuildDiagnostics();
    MainRegistry = std::make_unique<platform::Registry>();
    const PreferencesResult read = ReadPreferences(*MainRegistry);
    if (!read.ok) {
        if (state.Params.NoMessages) {
            qWarning("%s", read.Text().c_str());
            // An attended start leaves the exit code as it is; main turns a 0 from an unfinished
            // window into 1.
            exitCode_ = kJobFailedExitCode;
        } else {
            QMessageBox::critical(nullptr, QString(), QString::fromStdString(read.Text()));
        }
        MainRegistry.reset();
        return;
    }
    SnapshotPreferences();
    MarkPreferencesSaved();
    SetTubePreferences(-1, Test_Table, Count_Test, kProtocolCapacity, kTargetNextRun, nullptr);
    ApplyAnalysisSwitches();
    // Shown up when the background is subtracted, else disabled and released.
    On_Line1->Base_Button->setEnabled(BackGround_Substructed.load());
    On_Line1->Base_Button->setChecked(false);

    ID_Lang = 1;
    SetLanguage(ID_Lang);
    // Fills state.Messages. The program page's Words and the texts of TestsFile are taken from it
    // further down, so they would be filled with the wrong texts if this came later.
    LocalizeMessages();
    if (const auto damage = CheckLanguageFile(state.LanguageFile))
        ShowStartMessage(QMessageBox::Warning, QString(), QString::fromStdString(damage->Describe()));

    // Set after LocalizeMessages, which goes over this window's controls with the texts of the
    // language file.
    if (Use_DT_Norm) RunProgram_Button->setText(U("Запустить программу (+dT)"));
    PageControl1->setCurrentIndex(0);
    resize(950, 700);
    setMinimumSize(950, 700);
    StatusBar->setFont(QFont("Times New Roman", 8));

    BuildRunThreads();
    BuildOnLine();
    BuildRunStart();
    BuildMotorThread();
    UpdateMeasureCommandPrefix();

    // The program page gets what it needs from the window through these functions. They look the
    // value up at each call, so a later change of the volume, the result folder or the language
    // file is seen without telling the page. Words is the exception: it is filled once, with the
    // language chosen above.
    ProgramPage1->RunVolume = [this] { return Edit_Volume->value(); };
    ProgramPage1->ResultDir = [] { return MainForm().ResultDir; };
    // Index 3 is the analysis page, by the order of the addTab calls in BuildPages.
    ProgramPage1->AnalysisPageActive = [this] { return PageControl1->currentIndex() == 3; };
    ProgramPage1->LanguageFile = [] { return std::filesystem::path(MainForm().LanguageFile); };
    ProgramPage1->Words = {state.Messages.Storage_str, state.Messages.Pause_str, state.Messages.Melting_str};
    ProgramPage1->RunProgramEditor = [this](const ui::ProgramEditorRequest& request) { RunProgramEditor(request); };
    ProgramPage1->GiveProgramToTestEditor = [](const std::string& name, const std::string& recordText) {
        // While no test editor exists, the program handed over is dropped.
        if (ui::TestSystem_Form) ui::TestSystem_Form->TakeProgram(name, recordText);
    };
    // A failed write of the example program is not reported at start.
    ProgramPage1->ShowMessage = [this](const QString& text, const QString& caption, QMessageBox::Icon icon) {
        ShowStartMessage(icon, caption, text);
    };
    // Follows the callbacks, so that they are in place for whatever the page does while loading.
    ProgramPage1->LoadRecentProgramFile(Application_Dir);

    // The window starts with the 96-well plate; the protocol frame can choose another through
    // OnSetDeviceType.
    SetDeviceType(0);
    state.TestInfoFile = "Test_INFO.ini";
    auto& tests = Create_Protocol1->TestsFile;
    tests.ApplicationDir = Application_Dir;
    tests.TestInfoFile = state.TestInfoFile;
    tests.Texts.Variant_1_str = state.Messages.Variant_1_str;
    tests.Texts.Variant_2_str = state.Messages.Variant_2_str;
    tests.Messages.Attention_str = state.Messages.Attention_str;
    ReadOwnTests();
    AnalysisPCR1->Test_Label->setText("...");
    ApplyInterfaceFont();
    state.ExeFileName = "Zentrivo";
    // 96 dots per inch is the normal density, so a screen at 120 gives step 1 and one at 96 gives
    // 0.
    state.LargeFontsStep = screen() && screen()->logicalDotsPerInchX() > 96 ? 1 : 0;
    ProgramPage1->LargeFontsStep = state.LargeFontsStep;
    ProgramPage1->FontName = QString::fromStdString(Font_Name);
    // The relative-concentration panel starts folded; the frame's channels of no chosen test.
    AnalysisPCR1->min_ButtonClick();
    AnalysisPCR1->SetTestChannels();
    LoadLastResults();
    ResetCompensationTables();
    if (ID_Lang != 0) AnalysisPCR1->Label_TestedVer->setText("Testing");
    state.MedicInfoList.clear();
    ListFormsFolder();
    try {
        // Only the name is wanted: the file is removed again and the name kept with the extension
        // .xml. The XML file of an earlier name is deleted before that name is overwritten. The
        // error code overload of remove keeps a missing file from throwing.
        const auto xml = platform::MakeTempFile("XML");
        std::error_code ec;
        std::filesystem::remove(xml, ec);
        if (!state.XmlProtocolFileName.empty()) std::filesystem::remove(state.XmlProtocolFileName, ec);
        state.XmlProtocolFileName = std::filesystem::path(xml).replace_extension(".xml").string();
        const auto base = platform::MakeTempFile("");
        std::filesystem::remove(base, ec);
        // replace_extension without an argument cuts the extension off, which leaves a base name
        // that endings can be added to.
        state.TempFileBase = std::filesystem::path(base).replace_extension().string();
    } catch (const std::exception& error) {
        ShowStartMessage(QMessageBox::Warning, Msg(state.Messages.Error_str), QString::fromStdString(error.what()));
    }
    state.TempResultFiles.clear();
    BuildOtherForm();

    // Made near the end, so that the frames, the link and the menus exist before a message from
    // another program can reach Dispatch.
    messageWindow_ = std::make_unique<platform::GuiMessageWindow>(
        kMainWindowClass, state.WindowCaption, [this](const platform::WindowMessage& m) { return Dispatch(m); }, this);

    // A run or a long analysis must not end in idle sleep or behind the screen saver.
    powerInhibitor_ = MakePowerInhibitor ? MakePowerInhibitor() : MakeDesktopPowerInhibitor();
    // KeepAwake is given the inhibitor but not its ownership, so powerInhibitor_ has to be made
    // first and stay alive as long as it is used.
    keepAwake_ = std::make_unique<KeepAwake>(*powerInhibitor_);
    keepAwake_->Begin("Zentrivo", "A run on the instrument or an analysis may be in progress");
    constructed_ = true;
}

// The members and child widgets still exist at this point, so ReleaseAll can use them. It also
// runs for a window whose constructor returned early, where messageWindow_ and keepAwake_ were
// never made.
TMainForm::~TMainForm() { ReleaseAll(); }

void TMainForm::ResetCompensationTables() {
    // Until an instrument gives its own: every well's factor 1.0 and the default spectral table
    // of the dye names. The per-tube matrices and the channel scale factors are made afresh,
    // identity and 1.0, wherever a run or a loaded file builds its set.
    CrossTalkTables& tables = CrossTalkData();
    ResetCrossTalkMatrix(tables.CrossTalkMatrix);
    ClearSpectralTable(tables.SpectralTable);
    // The default table goes through its text form, one call for each line. Lines are added to
    // what is there, hence the clearing before.
    for (const std::string& line : SplitLines(SpectralTableToText())) AddSpectralLine(tables.SpectralTable, line);
    // What was noted about an earlier table does not hold for the default one.
    tables.Problem.clear();
    tables.OutOfRange.clear();
}

// Lists the report forms and gives them both to the shared state and to the analysis frame. The
// shared state keeps the form names as one text, the frame as separate lines. The type list is
// completed last, because it is built from the two lists just set.
void TMainForm::ListFormsFolder() {
    auto& state = MainForm();
    const ReportFormList forms =
        ListReportForms(std::filesystem::path(Application_Dir) / "Forms", ReportLibrary::DefaultFile(),
                        [this](const std::string& text) { ShowStartMessage(QMessageBox::Warning, QString(), Msg(text)); });
    state.ReportForms = forms.Files;
    state.ReportFormNames = forms.FormNames;
    // After the built-in analysis types: the genotype form of four SNPs, then the forms found
    // (the frame appends them again whenever its items are localised).
    AnalysisPCR1->ReportFormsText = forms.Files;
    AnalysisPCR1->ReportFormNames = SplitLines(forms.FormNames);
    AnalysisPCR1->CompleteTypeAnalysisItems();
}

// Builds the tool row and the four pages. The object names given here are more than labels:
// ApplyInterfaceFont finds its controls by them, so a renamed control silently loses its font.
void TMainForm::BuildPages() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    Panel3 = new QWidget(central);
    Panel3->setObjectName("Panel3");
    auto* top = new QHBoxLayout(Panel3);
    top->setContentsMargins(0, 0, 0, 0);
    // Takes the member pointer by reference, so one call makes the button, stores it in the member
    // and adds it to the row.
    auto button = [&](QPushButton*& b, const char* name, const char* text) {
        b = new QPushButton(U(text), Panel3);
        b->setObjectName(name);
        top->addWidget(b);
    };
    button(NewProtocol, "NewProtocol", "Новый протокол");
    button(Open_Protocol, "Open_Protocol", "Открыть протокол");
    button(Save_Protocol, "Save_Protocol", "Сохранить протокол");
    // Opening and saving a protocol wait for the protocol page with an idle instrument.
    for (QPushButton* b : {Open_Protocol, Save_Protocol}) b->setEnabled(false);
    top->addStretch();
    Label_Operator = new QLabel(Panel3);
    Label_Operator->setObjectName("Label_Operator");
    Label_Date = new QLabel(Panel3);
    Label_Date->setObjectName("Label_Date");
    top->addWidget(Label_Operator);
    top->addWidget(Label_Date);
    Open_RunArchive = new QPushButton(central);
    Open_RunArchive->setObjectName("Open_RunArchive");
    auto* head = new QHBoxLayout;
    head->addWidget(Panel3, 1);
    head->addWidget(Open_RunArchive);
    layout->addLayout(head);

    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName("PageControl1");
    // The four pages are made without a parent; addTab below hands them over to PageControl1,
    // which then owns them.
    Samples = new QWidget;
    Samples->setObjectName("Samples");
    Program = new QWidget;
    Program->setObjectName("Program");
    OnLine = new QWidget;
    OnLine->setObjectName("OnLine");
    Analysis = new QWidget;
    Analysis->setObjectName("Analysis");
    Create_Protocol1 = new TCreate_Protocol(Samples);
    (new QVBoxLayout(Samples))->addWidget(Create_Protocol1);
    // The frame does not know this window. It reports a chosen plate kind, a changed volume and an
    // applied protocol through these three callbacks.
    Create_Protocol1->OnSetDeviceType = [this](int kind) { SetDeviceType(kind); };
    Create_Protocol1->OnVolumeChanged = [this](int volume) { Edit_Volume->setValue(volume); };
    Create_Protocol1->OnApplyProtocol = [this] { return Apply_ProtocolClick(); };
    On_Line1 = new TOn_Line(OnLine);
    (new QVBoxLayout(OnLine))->addWidget(On_Line1);
    AnalysisPCR1 = new TAnalysisPCR(Analysis);
    (new QVBoxLayout(Analysis))->addWidget(AnalysisPCR1);
    // On the analysis step the protocol frame edits the open analysis' protocol.
    Create_Protocol1->AnalysisFrame = &AnalysisPCR1->Data;

    auto* programLayout = new QGridLayout(Program);
    auto box = [&](QGroupBox*& b, const char* name, const char* title) {
        b = new QGroupBox(U(title), Program);
        b->setObjectName(name);
    };
    ProgramPage1 = new ui::ProgramPage(Program);
    // These members point at controls that the program page made and owns, so other code of the
    // window can reach them directly.
    ProgramPanel = ProgramPage1->ProgramPanel;
    ProgramPanel->setTitle(U("Программа амплификации"));
    List_Program = ProgramPage1->List_Program;
    FileName_Program = ProgramPage1->FileName_Program;
    Description = ProgramPage1->Description;
    box(PumpPanel, "PumpPanel", "Пробирки");
    box(RunPanel, "RunPanel", "Запуск");
    box(Tools_Panel, "Tools_Panel", "Инструменты");
    auto* runBox = new QVBoxLayout(RunPanel);
    RunProgram_Button = new QPushButton(U("Запустить программу"), RunPanel);
    RunProgram_Button->setObjectName("RunProgram_Button");
    RunProgram_Button->setEnabled(false);
    Edit_Volume = new QSpinBox(RunPanel);
    Edit_Volume->setObjectName("Edit_Volume");
    // Three digits can be typed; a value above 100 is taken back to 100 (Edit_VolumeChange).
    Edit_Volume->setRange(0, 999);
    Edit_Volume->setValue(35);
    runBox->addWidget(Edit_Volume);
    runBox->addWidget(RunProgram_Button);
    View_OnLine = new QPushButton(U("Выполнение"), RunPanel);
    View_OnLine->setObjectName("View_OnLine");
    runBox->addWidget(View_OnLine);
    auto* pumpBox = new QGridLayout(PumpPanel);
    auto deviceButton = [&](QPushButton*& b, const char* name, const char* text, int row, int column) {
        b = new QPushButton(U(text), PumpPanel);
        b->setObjectName(name);
        // Starts disabled, since no instrument is open while the window is being built.
        b->setEnabled(false);
        pumpBox->addWidget(b, row, column);
    };
    deviceButton(Open_Block, "Open_Block", "Открыть блок", 0, 0);
    deviceButton(Close_Block, "Close_Block", "Закрыть блок", 0, 1);
    deviceButton(IN_Button, "IN_Button", "IN", 1, 0);
    deviceButton(OUT_Button, "OUT_Button", "OUT", 1, 1);
    deviceButton(UP_Button, "UP_Button", "UP", 2, 0);
    deviceButton(DOWN_Button, "DOWN_Button", "DOWN", 2, 1);
    // The language file's hints replace these built-in ones.
    IN_Button->setToolTip(U("Закрыть блок пробирок"));
    OUT_Button->setToolTip(U("Открыть  блок пробирок"));
    UP_Button->setToolTip(U("Поднять блок пробирок"));
    DOWN_Button->setToolTip(U("Опустить блок пробирок"));
    programLayout->addWidget(ProgramPage1, 0, 0, 1, 2);
    programLayout->addWidget(PumpPanel, 1, 0);
    programLayout->addWidget(RunPanel, 1, 1);
    programLayout->addWidget(Tools_Panel, 2, 0, 1, 2);
    programLayout->setRowStretch(0, 1);

    // The order of these calls fixes the page numbers 0 to 3. AnalysisPageActive compares with 3,
    // and the constructor opens page 0, so a page added in between would shift them.
    PageControl1->addTab(Samples, U("Протокол"));
    PageControl1->addTab(Program, U("Программа"));
    PageControl1->addTab(OnLine, U("Выполнение"));
    PageControl1->addTab(Analysis, U("Анализ"));
    layout->addWidget(PageControl1, 1);
    setCentralWidget(central);
    // Connected after the pages are added: the first addTab changes the current page from none to
    // 0 and would otherwise call PageControl1Change in the middle of the building.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) { PageControl1Change(); });
    // The user's ways of changing the page pass the unapplied-protocol question first.
    PageControl1->tabBar()->installEventFilter(this);
    PageControl1->installEventFilter(this);
}

namespace {
// The run gauge lies over status panel 5, which is its bed: 110 pixels would leave the
// 126-pixel gauge reaching over panel 6, where the instrument's serial number stands, so the
// panel is as wide as the gauge with its inset on either side.
constexpr int kGaugeInset = 4;
constexpr int kGaugeWidth = 126;
}  // namespace

// Makes seven panels in a row and three further widgets that lie over them. The three are children
// of the bar but are not added with addWidget, so the bar's layout leaves them alone and
// PlaceStatusOverlays gives them their places.
void TMainForm::BuildStatusBar() {
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setStyleSheet("QStatusBar { background: rgb(200, 210, 212); }");
    setStatusBar(StatusBar);
    // Panel 5 comes to 4 + 126 + 4 = 134 pixels.
    static constexpr int kWidths[7] = {150, 120, 10, 150, 180, kGaugeInset + kGaugeWidth + kGaugeInset, 70};
    for (int i = 0; i < 7; ++i) {
        auto* panel = new QLabel(StatusBar);
        panel->setObjectName(QString("StatusPanel%1").arg(i));
        panel->setFixedWidth(kWidths[i]);
        // The | belongs to the last branch only: panels 0, 4 and 6 are centred, the others are
        // left-aligned and centred in height.
        panel->setAlignment(i == 0 || i == 4 || i == 6 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        if (i != 0 && i != 2) panel->setFrameShape(QFrame::Panel);
        StatusBar->addWidget(panel);
        StatusPanels.push_back(panel);
    }
    StatusProgressBar = new QProgressBar(StatusBar);
    StatusProgressBar->setObjectName("StatusProgressBar");
    // A range of 0 to 0 makes Qt show a moving busy bar; BeginProgress sets a real range.
    StatusProgressBar->setRange(0, 0);
    StatusProgressBar->setFixedWidth(146);
    StatusProgressBar->setStyleSheet("QProgressBar::chunk { background-color: rgb(128, 128, 255); }");
    StatusProgressBar->hide();
    StatusGauge = new QProgressBar(StatusBar);
    StatusGauge->setObjectName("StatusGauge");
    StatusGauge->setRange(0, 100);
    StatusGauge->setFixedWidth(kGaugeWidth);
    StatusGauge->setToolTip(U("Ход выполнения программы в приборе"));
    StatusGauge->setValue(0);
    StatusGauge->hide();
    RunningStringBox = new RunningString(StatusBar);
    RunningStringBox->setFixedWidth(173);
    RunningStringBox->hide();
    // The progress bar, the run gauge and the running notice lie over panels 3, 4 and 5 rather
    // than beside them, so that the status bar is no wider with them shown.
    StatusBar->installEventFilter(this);
}

// Places the overlays from the panels' present positions, so it has to run again after the bar's
// layout changes. With a height of 22 the progress bar is 13 high and starts at 6, the notice is
// 17 high and the gauge 16.
void TMainForm::PlaceStatusOverlays() {
    const int h = StatusBar->height();
    const int bar = static_cast<int>(h * 0.6);
    StatusProgressBar->setGeometry(StatusPanels[3]->x() + 3, static_cast<int>((h - bar) * 0.7), 146, bar);
    // A bar not yet laid out can be so low that the height would become zero or negative; it is
    // then held at 1.
    RunningStringBox->setGeometry(StatusPanels[4]->x() + 3, 3, 173, std::max(1, static_cast<int>(h * 0.95) - 3));
    StatusGauge->setGeometry(StatusPanels[5]->x() + kGaugeInset, 3, kGaugeWidth, static_cast<int>(h * 0.75));
    // The panels are siblings of the overlays, so raising keeps the overlays in front of them.
    for (QWidget* w : std::initializer_list<QWidget*>{StatusProgressBar, RunningStringBox, StatusGauge}) w->raise();
}

// Sets names, intervals and connections; of these timers only the clock of the date display is
// started here, and the others wait for a start elsewhere, as changeEvent does for Timer_Run.
void TMainForm::BuildTimers() {
    auto timer = [this](QTimer*& t, const char* name, int interval) {
        t = new QTimer(this);
        t->setObjectName(name);
        t->setInterval(interval);
    };
    timer(Timer_Date, "Timer_Date", 1000);
    timer(Timer_ReadUsbStatus, "Timer_ReadUsbStatus", 2000);
    timer(Timer_ShowMessage, "Timer_ShowMessage", 5000);
    timer(Timer_CloseError, "Timer_CloseError", 100);
    timer(Timer_Run, "Timer_Run", 200);
    timer(Timer_AUTORUN, "Timer_AUTORUN", 1000);
    timer(Timer_OffDevice, "Timer_OffDevice", 10000);
    timer(Timer_RunProgram, "Timer_RunProgram", 500);
    timer(closePause_, "closePause", kCloseQuestionPauseMs);
    timer(testInfoPause_, "testInfoPause", 100);
    // Both fire once for each start. Repeating, closePause_ would call close() again and again,
    // and testInfoPause_ would repeat the rest of the first show.
    closePause_->setSingleShot(true);
    testInfoPause_->setSingleShot(true);
    connect(closePause_, &QTimer::timeout, this, [this] { close(); });
    connect(testInfoPause_, &QTimer::timeout, this, [this] {
        // The external tests are read before the rest of the first show goes on. Both run from the
        // event loop, which can handle waiting events during the pause.
        ReadExternalTests();
        FormShowRest();
    });
    connect(Timer_CloseError, &QTimer::timeout, this, &TMainForm::Timer_CloseErrorTimer);
    connect(Timer_Date, &QTimer::timeout, this, &TMainForm::Timer_DateTimer);
    connect(Timer_ReadUsbStatus, &QTimer::timeout, this, &TMainForm::Timer_ReadUsbStatusTimer);
    connect(Timer_ShowMessage, &QTimer::timeout, this, &TMainForm::Timer_ShowMessageTimer);
    connect(Timer_Run, &QTimer::timeout, this, &TMainForm::Timer_RunTimer);
    connect(Timer_OffDevice, &QTimer::timeout, this, &TMainForm::Timer_OffDeviceTimer);
    Timer_Date->start();
}

// Applies the language file to the window, its frames and its panels. The messages are loaded
// first, as the notice at the end takes its text from them.
void TMainForm::LocalizeMessages() {
    auto& state = MainForm();
    state.Messages = LocalizeMainMessages(state.LanguageFile);
    ui::LocalizeForm(this, state.LanguageFile);
    for (QWidget* frame : std::initializer_list<QWidget*>{On_Line1, AnalysisPCR1})
        ui::LocalizeForm(frame, state.LanguageFile);
    // The protocol frame sets its built-in lists before its section of the file is applied.
    Create_Protocol1->LocalizeMessages(state.LanguageFile);
    On_Line1->LocalizeMessages(state.LanguageFile);
    AnalysisPCR1->LocalizeMessages(state.LanguageFile);
    Panel_Monitoring->Localize(state.LanguageFile);
    ListDevice_Form->Localize(state.LanguageFile);
    // The suffix is appended to whatever text the label has after the passes above, so it has to
    // follow them.
    On_Line1->Label11->setText(On_Line1->Label11->text() + U(" №:"));
    AnalysisPCR1->CompleteTypeAnalysisItems();
    // RunningString paints its tool tip, so this sets the scrolling text as well.
    RunningStringBox->setToolTip(Msg(state.Messages.Running_str));
}

// Sorts the messages that reach the message window; the result is the answer to the message.
// Restoring and placing answer 1, even when PlaceWindow ignores the values it was given. An
// unknown message does nothing and answers 0.
std::int64_t TMainForm::Dispatch(const platform::WindowMessage& message) {
    switch (message.message) {
        case platform::WM_COPYDATA:
            return ReceiveCopyData(message);
        case platform::MSG_DEVICE_QUERY:
            AnswerServerQuery(message);
            return 0;
        case platform::MSG_DEVICE_ASSIGN:
            OpenOfferedDevice(message);
            return 0;
        case platform::MSG_RESTORE_WINDOW:
            RestoreWindow();
            return 1;
        case platform::WM_WINDOWPOSCHANGING:
            PlaceWindow(message);
            return 1;
        case platform::MSG_LAST_SAVED_MEASURE:
            SaveLastMeasure(message);
            return 0;
        case platform::MSG_EXPOSURE_WARNING:
            ShowExposureWarning(message);
            return 0;
        case platform::MSG_FRAMES_READY:
            SaveVideoFrames(static_cast<int>(message.lParam));
            return 0;
        case platform::MSG_CAMERA_SOUND:
            PlayCameraSound();
            return 0;
        default:
            return 0;
    }
}

void TMainForm::RestoreWindow() {
    // Only the minimized bit is cleared, so a window that was maximized before comes back
    // maximized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// wParam carries the position and lParam the size, two numbers in each. A position of 100, 50 with
// a size of 1200, 800 is taken as it is; a size of 0, 800 leaves the window untouched.
void TMainForm::PlaceWindow(const platform::WindowMessage& message) {
    const platform::WindowPairValues position = platform::WindowPairOf(message.wParam);
    const platform::WindowPairValues size = platform::WindowPairOf(message.lParam);
    // A size no screen holds is no placement.
    constexpr int kLargest = 100000;
    if (size.First <= 0 || size.Second <= 0 || size.First > kLargest || size.Second > kLargest) return;
    // Negative positions are accepted, since a screen can lie to the left of or above the main
    // one.
    if (std::abs(position.First) > kLargest || std::abs(position.Second) > kLargest) return;
    move(position.First, position.Second);
    // The minimum of 950 by 700 set in the constructor still holds, so a smaller size ends there.
    resize(size.First, size.Second);
}

// Keeps the visible title, the caption of the message window and the registration in step. The
// last two may not exist yet when a caption is set, hence the tests.
void TMainForm::SetWindowCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
    if (messageWindow_) messageWindow_->SetCaption(caption);
    if (registration_) registration_->CaptionChanged(caption);
}

// Switches the window to a plate kind: 0 is 96 wells, 1 is 384, 2 is 32, 3 is 48 and 4 is 192. Any
// other number counts as 0, which also keeps the index into kIcons within its five entries.
void TMainForm::SetDeviceType(int kind) {
    auto& state = MainForm();
    if (kind < 0 || kind > 4) kind = 0;
    SetPlateGeometry(state, kind);
    UpdateExposureCount();
    static constexpr const char* kIcons[5] = {"\\Run96.ico", "\\Run384.ico", "\\Run32.ico", "\\Run48.ico", "\\Run192.ico"};
    const auto icon = platform::JoinAppPath(Application_Dir, kIcons[kind]);
    // A missing picture is no reason to stop: the window keeps the icon it has, and says why.
    if (platform::TryReadFileBytes(icon))
        QApplication::setWindowIcon(QIcon(QString::fromStdString(icon.string())));
    else
        qWarning("Cannot open file \"%s\": the window keeps its icon", icon.string().c_str());
    std::vector<std::string> names;
    // Follows SetPlateGeometry above, so that TubeCount and the well names belong to the new
    // plate.
    for (int i = 0; i < state.TubeCount; ++i) names.push_back(WellName(i));
    Create_Protocol1->SetWellNames(names);
    for (const char* name : {"MeasTube_submenu", "ReadSD_submenu", "ReadVideoDevice_submenu"}) {
        // These commands are off for kind 2. An item marked as unavailable keeps its state for
        // every kind, and a name without a menu item is passed over.
        if (QAction* item = Item(name); item && !item->property("lumora_unavailable").toBool()) item->setEnabled(kind != 2);
    }
}

// Needs a matching EndProgress before it is called again: Qt stacks override cursors, while
// progressShown_ remembers just one, so a second call in a row would leave a wait cursor behind. A
// maximum of 0 gives the moving busy bar.
void TMainForm::BeginProgress(int maximum, const QString& text) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    progressShown_ = true;
    StatusProgressBar->setRange(0, maximum);
    StatusProgressBar->setValue(0);
    StatusProgressBar->show();
    StatusPanels[4]->setText(text);
    // Draws at once, since the work that follows may keep the event loop from painting.
    StatusBar->repaint();
}

void TMainForm::EndProgress() {
    // May be called without a BeginProgress before it; the flag then keeps it from taking away a
    // cursor that other code has set.
    if (progressShown_) QApplication::restoreOverrideCursor();
    progressShown_ = false;
    StatusPanels[4]->clear();
    StatusProgressBar->setValue(0);
    StatusProgressBar->hide();
    StatusProgressBar->setRange(0, 100);
    StatusBar->repaint();
}

// Carries the stored preferences to the buttons of the analysis frame and then lets the frame read
// its switches back from them. That last call has to stay at the end, or the frame would work with
// the old button states.
void TMainForm::ApplyAnalysisSwitches() {
    TAnalysisPCR* f = AnalysisPCR1;
    // One preference is shown by several buttons on different panels; setting them in one call
    // keeps them alike.
    auto set = [](std::initializer_list<QToolButton*> buttons, bool down) {
        for (QToolButton* b : buttons) b->setChecked(down);
    };
    set({f->Filter_o, f->Filter_c, f->Filter_q}, Sts_FFT);
    set({f->BaseLine_o, f->BaseLine_c, f->BaseLine_q, f->BaseLine_GMI, f->BaseLine_Button}, Sts_BL);
    set({f->Fit_o, f->Fit_c, f->Fit_q, f->Fit_GMI, f->Fit_Button}, Fitting_Data);
    f->Tool_Fit->setChecked(f->Fit_Button->isChecked());
    set({f->ANorm_o, f->ANorm_c, f->ANorm_GMI, f->ANorm_Button}, Sts_AmplNorm);
    // A radio group keeps its index among its items: a stored criterion beyond them takes
    // the last one, a negative one none.
    const int last = static_cast<int>(f->Type_relativeC->Items().size()) - 1;
    // With three items the last index is 2, so a stored 5 becomes 2 and a stored -4 becomes -1. An
    // empty list gives a last index of -1, and the result is then -1 too.
    f->Type_relativeC->SetItemIndex(std::clamp(Reference_ANALYSIS, -1, last));
    f->Type_relativeCClick();
    f->TakeSwitchesFromButtons();
}

void TMainForm::ApplyInterfaceFont() {
    // Without a font name from the preferences all controls keep the fonts they have.
    if (Font_Name.empty()) return;
    const QString family = QString::fromStdString(Font_Name);
    QFont font = this->font();
    font.setFamily(family);
    font.setPointSize(8);
    setFont(font);
    // Controls with a font of their own take the name and keep their size; the others follow
    // the window's font. A name with no control of it finds nothing.
    const auto apply = [&family](QWidget* owner, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            // The search goes down through all levels, so a name such as "Label1" looked up from
            // this window also matches controls inside the frames. The frames' own lists add the
            // names missing from the first one.
            for (QWidget* control : owner->findChildren<QWidget*>(QString::fromLatin1(name))) {
                QFont own = control->font();
                own.setFamily(family);
                control->setFont(own);
            }
        }
    };
    apply(this, {"Panel3", "Open_RunArchive", "NewProtocol", "Save_Protocol", "Open_Protocol", "PageControl1",
                 "Pausa_Monitoring", "Label_Operator", "Label_Date", "Panel5", "OpenProgram_Button_double", "Label7",
                 "Label1", "Description", "List_Program", "FileName_Program", "ProgramPanel", "PumpPanel", "RunPanel",
                 "Label6", "Label_VolumeRunProgram", "Label3", "Label2", "RunProgram_Button", "Open_Block",
                 "Close_Block"});
    apply(On_Line1, {"Panel3", "Fluor_Panel", "Panel2", "GroupBox1", "GroupBox2", "ScaleTemp_Button",
                     "Temperature_Panel", "Protocol_Num", "Operator_Label", "Date_Label"});
    apply(AnalysisPCR1, {"Page_Result", "Grid_Result", "Grid_Additional", "RejimeData_Button", "Fluor_Type",
                         "Cp_Ct_Method", "TypeANALYSIS", "DateCurrentResult", "OperatorCurrentResult",
                         "FileNameResult_online", "StandartCurve_Button", "Label1", "Label2", "Label3", "Label4",
                         "Label5", "Label6", "Label7", "Log_Y", "Method_Analysis", "Panel_Eff",
                         "Panel_AdditionAnalysis", "Protocol_Number_Analysis", "Panel_ResultPlate"});
    apply(Create_Protocol1, {"Type_Protocol", "Page_Protocol", "Protocol_Table", "Protocol_Tools", "Pump_Position",
                             "MultiTest_Protocol", "Import_Protocol", "Add_Button", "AddRow_Button",
                             "DeleteAll_Button", "UnDo_Button", "DeleteRow_Button", "Auto_Fill", "Label1",
                             "Delete_GridPlate", "Grid_Protocol", "Test_Type", "Fluor_Type", "Pump_Type", "Add_style",
                             "Format_style", "Label_Date", "LocateColor_GridPlate"});
    // The family is already set by the calls above; this takes off the bold, italic, underlined
    // and struck-out styles without changing it.
    for (QWidget* button : AnalysisPCR1->findChildren<QWidget*>("RejimeData_Button")) {
        QFont plain = button->font();
        plain.setBold(false);
        plain.setItalic(false);
        plain.setUnderline(false);
        plain.setStrikeOut(false);
        button->setFont(plain);
    }
}

void TMainForm::AddMonitorLine(const std::string& text) {
    // Without a link the line is dropped, so this can be called before the link is made.
    if (link_) link_->AddMonitorLine(text);
}

// Gives false when there is no link or when the link cannot open the log.
bool TMainForm::OpenDeviceLog() { return link_ && link_->OpenDeviceLog(DeviceLogFolder(Application_Dir)); }

void TMainForm::LoadLastResults() {
    // The prefix is needed: inside the class the plain name means this method. The list as read is
    // kept as the base that SaveLastResults passes along with the changed one.
    lastResultsBase_ = lumora::LoadLastResults(Application_Dir);
    for (const auto& path : lastResultsBase_) AnalysisPCR1->AppendRecentResult(path);
}

void TMainForm::SaveLastResults() {
    try {
        // Joined with what another window (the other mode, another instrument) put there.
        const std::vector<std::string> items = AnalysisPCR1->RecentResults();
        lumora::SaveLastResults(Application_Dir, items, lastResultsBase_);
        // Reached only after a successful save. When the save throws, the old base stays, and the
        // next save still compares with the last list known to be stored.
        lastResultsBase_ = items;
    } catch (const std::exception& error) {
        ShowError(QString::fromStdString(error.what()));
    }
}

void TMainForm::ShowError(const QString& text) {
    if (MainForm().Params.NoMessages) {
        // The text goes in as an argument of "%s", so a percent sign in it is not taken for a
        // format.
        qWarning("%s", text.toUtf8().constData());
        return;
    }
    QMessageBox::critical(this, Msg(MainForm().Messages.Error_str), text);
}

// The box holds up the caller until it is answered. Unattended, the caption is put in front of the
// text as "caption: text", or left out when it is empty.
void TMainForm::TellMessage(QMessageBox::Icon icon, const QString& caption, const QString& text) {
    if (MainForm().Params.NoMessages) {
        qWarning("%s", (caption.isEmpty() ? text : caption + ": " + text).toUtf8().constData());
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Ok, this);
    box.exec();
}

void TMainForm::ShowStartMessage(QMessageBox::Icon icon, const QString& caption, const QString& text) {
    TellMessage(icon, caption, text);
    // Remembered so that EndUnattendedStart can end the job with a failure code once the start has
    // got that far.
    if (MainForm().Params.NoMessages) startMessages_ << text;
}

// Returns true when an unattended start met a message and is being ended; the caller then has to
// stop its further work. An attended start, or one without messages, goes on with false.
bool TMainForm::EndUnattendedStart() {
    if (!MainForm().Params.NoMessages || startMessages_.isEmpty()) return false;
    // The texts are on the error output already.
    exitCode_ = kJobFailedExitCode;
    closing_ = true;
    // The zero timer puts the close off until control is back in the event loop, so the window
    // does not close inside the code that is still showing it. closing_ is set before that, so it
    // already holds in between.
    QTimer::singleShot(0, this, [this] { close(); });
    return true;
}

// Ends the program with the given code after a failed job. The text goes to the error output in
// both modes and also into a box when somebody is there. The code is stored before the close is
// queued, because main asks for it after the window has closed.
void TMainForm::FailJob(const QString& text, int exitCode) {
    qWarning("%s", text.toUtf8().constData());
    if (!MainForm().Params.NoMessages) QMessageBox::critical(this, Msg(MainForm().Messages.Error_str), text);
    exitCode_ = exitCode;
    QTimer::singleShot(0, this, [this] { close(); });
}

void TMainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The event also comes when the window loses the focus; only becoming active counts here.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // contains() is true for an empty text, so without the second test a missing caption would
        // make every window look like the archive one.
        const bool archive = windowTitle().contains(Msg(MainForm().Messages.FormArchive_caption)) &&
                             !MainForm().Messages.FormArchive_caption.empty();
        // Each mode offers the way into the other: the device item is on in the archive window,
        // the archive item in the device window. An unavailable device item stays as it is.
        if (!Item("Device_rejime")->property("lumora_unavailable").toBool()) Item("Device_rejime")->setEnabled(archive);
        Item("Archive_rejime")->setEnabled(!archive);
        // Brings the open instrument list back to the front, which the main window has just taken.
        if (ListDevice_Form->isVisible()) ListDevice_Form->activateWindow();
        // Starting a timer that already runs begins its 200 ms anew.
        Timer_Run->start();
    }
}

}  // namespace lumora
