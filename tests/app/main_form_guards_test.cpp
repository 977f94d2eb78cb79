// The main window's guards: the question before a page change with unapplied protocol changes,
// the pause after the running-program question of the close and the report of the run file's
// failed writes that follows it, the close during a run with the switch-off box, the close under
// /NoMessages, a missing mode picture, the error-box watch during an analysis, the analysis switches
// and keeping the computer awake.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "analysable_run.h"
#include "analysis/ui/analysis_result_form.h"
#include "app/main_form_fixture.h"
#include "device/instrument_state.h"
#include "device/device_log.h"
#include "device/instrument_link.h"
#include "protocol/ui/create_protocol.h"
#include "protocol/ui/grid_views.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "run/run_state.h"
#include "run/running_result_file.h"
#include "run/ui/on_line.h"
#include "shell/instance_registry.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/preferences_registry.h"
#include "support/test_support.h"
#include "testdefs/test_info.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {
namespace {

void ClickTab(TMainForm& form, int tab) {
    QTabBar* bar = form.PageControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
}

// Lets queued work run for a moment (what a question would have needed to appear).
void Settle() { test::WaitUntil([] { return false; }, 100); }

// The plate-type box on a program folder without the plate kind's picture: a warning on the log,
// and the window takes the plate kind and goes on.
TEST_F(MainFormTest, AMissingPlatePictureIsAWarningAndThePlateKindIsTaken) {
    auto form = Start({"archive"});
    const auto icon = std::filesystem::path(Application_Dir) / "Run384.ico";
    ASSERT_TRUE(std::filesystem::remove(icon));
    static std::vector<std::string> logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { logged.push_back(text.toStdString()); });
    form->Create_Protocol1->TypeProtocol->setCurrentIndex(1);
    qInstallMessageHandler(previous);
    EXPECT_EQ(MainForm().TubeCount, 384);
    EXPECT_EQ(form->Create_Protocol1->Grid_Protocol->DesignRowCount(), 385);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(),
                            [&](const std::string& line) { return line.find(icon.string()) != std::string::npos; }));
}

TEST_F(MainFormTest, LeavingTheProtocolPageWithUnappliedChangesAsksFirst) {
    auto form = Start({"archive"});
    TCreate_Protocol* frame = form->Create_Protocol1;
    std::vector<QString> warnings;
    frame->ShowWarning = [&](const QString&, const QString& text) { warnings.push_back(text); };
    int asked = 0;
    CloseAnswer answer = CloseAnswer::Cancel;
    form->AskProtocolChange = [&] {
        ++asked;
        return answer;
    };
    ASSERT_EQ(form->PageControl1->currentIndex(), 3);

    // Going to the protocol page itself asks nothing.
    frame->Apply_Button->setEnabled(true);
    ClickTab(*form, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return form->PageControl1->currentIndex() == 0; }));
    EXPECT_EQ(asked, 0);

    frame->Apply_Button->setEnabled(true);
    ClickTab(*form, 3);
    ASSERT_TRUE(test::WaitUntil([&] { return asked == 1; }));
    Settle();
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);  // Cancel: the page stays
    // The keyboard's way to the next page asks the same.
    QTest::keyClick(form->PageControl1, Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_TRUE(test::WaitUntil([&] { return asked == 2; }));
    Settle();
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);

    // Yes with a protocol that cannot be stored (a tube row without a place on the plate).
    answer = CloseAnswer::Yes;
    frame->State.Auto_Fill = false;
    frame->State.Grid.Cell(GridCol::TubeType, 1) = "1";
    ClickTab(*form, 3);
    ASSERT_TRUE(test::WaitUntil([&] { return asked == 3; }));
    Settle();
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].toStdString(), MainForm().Messages.AutoFillProtocol_str);
    EXPECT_TRUE(frame->Apply_Button->isEnabled());

    // No: the protocol goes back to what the open analysis holds, and the page changes.
    answer = CloseAnswer::No;
    ClickTab(*form, 3);
    ASSERT_TRUE(test::WaitUntil([&] { return form->PageControl1->currentIndex() == 3; }));
    EXPECT_EQ(asked, 4);
    EXPECT_FALSE(frame->Apply_Button->isEnabled());
    EXPECT_TRUE(frame->State.Grid.Cell(GridCol::TubeType, 1).empty());

    // Yes with a protocol that can be stored: applied, and the page changes.
    ClickTab(*form, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return form->PageControl1->currentIndex() == 0; }));
    frame->Apply_Button->setEnabled(true);
    answer = CloseAnswer::Yes;
    ClickTab(*form, 3);
    ASSERT_TRUE(test::WaitUntil([&] { return form->PageControl1->currentIndex() == 3; }));
    EXPECT_EQ(asked, 5);
    EXPECT_FALSE(frame->Apply_Button->isEnabled());
    EXPECT_EQ(warnings.size(), 1u);

    // Code that changes the page itself is not asked.
    frame->Apply_Button->setEnabled(true);
    form->PageControl1->setCurrentIndex(0);
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);
    EXPECT_EQ(asked, 5);
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

TEST_F(MainFormTest, TheCloseGoesOnHalfASecondAfterTheRunningProgramQuestion) {
    auto form = Start({"archive"});
    InstrumentState& device = Instrument();
    device.DeviceState = 1;
    device.RunActive = true;
    CurrentPreferences.Font_Size = SavedPreferences.Font_Size + 1;
    std::vector<QString> asked;
    CloseAnswer preferences = CloseAnswer::Cancel;
    form->AskCloseQuestion = [&](const QString& key) {
        asked.push_back(key);
        if (key == "FormClose_str") return asked.size() == 1 ? CloseAnswer::Cancel : CloseAnswer::No;
        return preferences;
    };
    QTimer* pause = form->findChild<QTimer*>("closePause");
    ASSERT_TRUE(pause);

    EXPECT_FALSE(form->close());  // Cancel: nothing waits
    EXPECT_FALSE(pause->isActive());

    EXPECT_FALSE(form->close());  // No: the rest follows after the pause
    EXPECT_TRUE(pause->isActive());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->close());  // a request meanwhile asks nothing
    EXPECT_EQ(asked, (std::vector<QString>{"FormClose_str", "FormClose_str"}));
    ASSERT_TRUE(test::WaitUntil([&] { return asked.size() == 3; }));
    EXPECT_EQ(asked[2], "ChangePre_str");
    EXPECT_TRUE(form->isVisible());  // cancelled at the preferences

    preferences = CloseAnswer::No;
    device.DeviceState = 0;
    device.RunActive = false;
    EXPECT_TRUE(form->close());
    EXPECT_EQ(FindOpenInstances().Archive, 0);
}

TEST_F(MainFormTest, ClosingDuringARunShowsAndLogsTheFailedWritesOfItsResultFile) {
    auto form = Start({"archive"});
    InstrumentState& device = Instrument();
    device.DeviceState = 1;
    device.RunActive = true;
    device.DeviceSerial = "L5000004";
    ASSERT_TRUE(form->OpenDeviceLog());
    const auto logFile = form->Link()->DeviceLogFile.FileName();
    // The run's file could not be made: its folder is a file.
    test::TempDir dir;
    test::WriteFileBytes(dir / "file", "x");
    RunningResultFile& runFile = form->RunResultFile();
    runFile.SetWorkingFile(dir / "file" / "run.r96");
    ASSERT_FALSE(runFile.WriteRunFileHeader("header\r\n", {}));
    ASSERT_EQ(runFile.Errors(), static_cast<unsigned>(kHeaderCreateFailed));
    std::vector<std::string> boxes;
    form->On_Line1->Hosting.ShowBox = [&](StopBoxIcon, const QString&, const QString& text) { boxes.push_back(text.toStdString()); };
    form->ShowRunMessage = [&](RunIcon, const QString&, const QString& text) { boxes.push_back(text.toStdString()); };
    // The finishing step's question whether to write the protocol changed during the run.
    form->AskRunQuestion = [](RunIcon, const QString&, const QString&, bool) { return RunAnswer::No; };
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    EXPECT_FALSE(form->close());  // the pause after the question
    ASSERT_TRUE(test::WaitUntil([&] { return !form->isVisible(); }));
    const auto said = [&](const std::string& text) {
        return std::any_of(boxes.begin(), boxes.end(), [&](const std::string& b) { return b.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(said(":(0x8)"));
    // What the run has goes to the program folder's fallback file, which the end names.
    const std::filesystem::path fallback = std::filesystem::path(Application_Dir) / "PCR_result.r96";
    EXPECT_TRUE(said(fallback.string()));
    EXPECT_EQ(test::ReadFileBytes(fallback), "header\r\n");
    const std::string log = test::ReadFileBytes(logFile);
    EXPECT_NE(log.find("> error_code:(0x8)"), std::string::npos) << log;
}

std::vector<std::string>& Logged() {
    static std::vector<std::string> lines;
    return lines;
}

bool LoggedLine(const std::string& part, const std::string& also = {}) {
    return std::any_of(Logged().begin(), Logged().end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos && line.find(also) != std::string::npos;
    });
}

// The log of the test's window, kept from now until it goes out of scope.
struct KeepLog {
    KeepLog() {
        Logged().clear();
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            Logged().push_back(text.toStdString());
        });
    }
    ~KeepLog() { qInstallMessageHandler(previous); }
    QtMessageHandler previous;
};

// Any box that opens is noted and closed, until the watch goes.
struct BoxWatch {
    BoxWatch() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            auto* box = qobject_cast<QMessageBox*>(modal);
            texts.push_back(box ? box->text().toStdString() : modal->objectName().toStdString());
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        });
        timer.start(10);
    }
    QTimer timer;
    std::vector<std::string> texts;
};

// Closing while a run is followed asks, the "switch off the instrument" box checked or not, and
// the question names the run's file; the switch-off the operator confirmed at the end of the
// run closes without a question and the log names the file.
TEST_F(MainFormTest, ClosingDuringARunAsksWithTheSwitchOffBoxCheckedAndNamesTheRunsFile) {
    auto form = Start({"archive"});
    InstrumentState& device = Instrument();
    device.DeviceState = 1;
    device.RunActive = true;
    form->On_Line1->Off_Device->setChecked(true);
    test::TempDir dir;
    RunResultPath = dir / "run of today.r96";
    {
        BoxWatch boxes;
        EXPECT_FALSE(form->close());  // the box, closed: Cancel
        ASSERT_EQ(boxes.texts.size(), 1u);
        const std::string question = GetMessageText(std::string_view("MainForm"), "FormClose_str", MainForm().LanguageFile);
        EXPECT_NE(boxes.texts[0].find(question), std::string::npos) << boxes.texts[0];
        EXPECT_NE(boxes.texts[0].find(RunResultPath.string()), std::string::npos) << boxes.texts[0];
        EXPECT_TRUE(form->isVisible());
    }

    std::vector<QString> asked;
    form->AskCloseQuestion = [&](const QString& key) {
        asked.push_back(key);
        return CloseAnswer::No;
    };
    KeepLog log;
    form->On_Line1->Hosting.CloseMainWindow();
    ASSERT_TRUE(test::WaitUntil([&] { return !form->isVisible(); }));
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(LoggedLine(RunResultPath.string())) << ::testing::PrintToString(Logged());
    RunResultPath.clear();
}

// Under /NoMessages the close's questions wait for nobody: the running program goes on with its
// file finished, the unsaved analysis is kept in a recovery copy, the changed preferences are
// written; the error output says each.
TEST_F(MainFormTest, UnderNoMessagesTheCloseTakesTheAnswersThatLoseNothing) {
    test::TempDir dir;
    const std::filesystem::path file = dir / "run.r96";
    const std::string bytes = test::AnalysableResultFileBytes();
    test::WriteFileBytes(file, bytes);
    auto form = Start({"archive", "/NoMessages"});
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    frame.ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(file.string()); };
    frame.Open_Result->click();
    ASSERT_TRUE(frame.LastLoadOk());
    frame.Data.TubeName[0] = "Renamed";
    ASSERT_TRUE(frame.IsProtocolChanged());
    InstrumentState& device = Instrument();
    device.DeviceState = 1;
    device.RunActive = true;
    RunResultPath = dir / "followed.r96";
    // A preference changed in this session, as the options dialog changes one.
    Criteria_PCR = SavedPreferences.Criteria_PCR + 1;
    SnapshotPreferences();
    ASSERT_TRUE(PreferencesChanged());
    const int criteria = Criteria_PCR;

    BoxWatch boxes;
    KeepLog log;
    form->close();
    ASSERT_TRUE(test::WaitUntil([&] { return !form->isVisible(); }));
    EXPECT_TRUE(boxes.texts.empty()) << ::testing::PrintToString(boxes.texts);
    for (const auto& [key, answer] : std::vector<std::pair<const char*, const char*>>{
             {"FormClose_str", "No"}, {"ChangePreRes_str", "No"}, {"ChangePre_str", "Yes"}}) {
        const std::string text = GetMessageText(std::string_view("MainForm"), key, MainForm().LanguageFile);
        EXPECT_TRUE(LoggedLine("\"" + text, std::string("\" answered ") + answer)) << key << ::testing::PrintToString(Logged());
    }
    EXPECT_TRUE(LoggedLine(RunResultPath.string()));
    EXPECT_TRUE(LoggedLine("the unsaved analysis is kept in " + (platform::SettingsRoot() / "recovery").string()))
        << ::testing::PrintToString(Logged());
    EXPECT_EQ(test::ReadFileBytes(file), bytes);
    platform::Registry registry;
    ASSERT_TRUE(registry.OpenKey(platform::RegKey(kPreferenceKey), false));
    EXPECT_EQ(registry.ReadInteger("Criteria_PCR"), criteria);
    RunResultPath.clear();
}

// A mode picture missing from the program folder is a warning on the log, as a plate kind's is:
// no box waits for an answer.
TEST_F(MainFormTest, AMissingModePictureIsAWarningOnTheLog) {
    ASSERT_TRUE(std::filesystem::remove(std::filesystem::path(Application_Dir) / "Chart5a.ico"));
    BoxWatch boxes;
    KeepLog log;
    auto form = Start({"archive"});
    EXPECT_TRUE(boxes.texts.empty()) << ::testing::PrintToString(boxes.texts);
    EXPECT_TRUE(LoggedLine("Chart5a.ico")) << ::testing::PrintToString(Logged());
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

TEST_F(MainFormTest, ErrorBoxesCaptionedWithTheProgramNameCloseWhileAnAnalysisRuns) {
    auto form = Start({"archive"});
    std::atomic<bool> release{false};
    ui::TAnalysisResult_Form analysis(form.get(), {}, {});
    analysis.SetWork([&](const AnalysisProgress&) {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return AnalysisReport{};
    });
    EXPECT_FALSE(form->Timer_CloseError->isActive());
    analysis.open();
    ASSERT_TRUE(test::WaitUntil([&] { return form->Timer_CloseError->isActive(); }));

    QMessageBox kept(QMessageBox::Warning, "Attention!", "stays", QMessageBox::Ok, form.get());
    QMessageBox stray(QMessageBox::Critical, QString::fromStdString(MainForm().ExeFileName), "Invalid floating point",
                      QMessageBox::Ok, form.get());
    kept.show();
    stray.show();
    ASSERT_TRUE(test::WaitUntil([&] { return !stray.isVisible(); }));
    EXPECT_TRUE(ErrorBoxClosed.load());
    EXPECT_TRUE(kept.isVisible());
    // The next look finds none and clears the mark.
    EXPECT_TRUE(test::WaitUntil([] { return !ErrorBoxClosed.load(); }));
    EXPECT_TRUE(form->Timer_CloseError->isActive());

    release = true;
    ASSERT_TRUE(test::WaitUntil([&] { return !analysis.isVisible(); }));
    EXPECT_TRUE(test::WaitUntil([&] { return !form->Timer_CloseError->isActive(); }));
    kept.close();
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

TEST_F(MainFormTest, AnalysisSwitchesFollowThePreferences) {
    auto form = Start({"archive"});
    TAnalysisPCR* f = form->AnalysisPCR1;
    EXPECT_EQ(f->BaseLine_Button->isChecked(), Sts_BL);  // set at construction from the registry
    EXPECT_EQ(f->Method_Analysis->currentIndex(), 2);     // the first show's method page
    struct Case {
        bool fft, baseline, fit, norm;
        int reference, shown;
    };
    for (const Case& c : {Case{true, false, true, false, 1, 1}, Case{false, true, false, true, 7, 2},
                          Case{true, true, false, false, -3, -1}}) {
        Sts_FFT = c.fft;
        Sts_BL = c.baseline;
        Fitting_Data = c.fit;
        Sts_AmplNorm = c.norm;
        Reference_ANALYSIS = c.reference;
        form->ApplyAnalysisSwitches();
        for (QToolButton* b : {f->Filter_o, f->Filter_c, f->Filter_q}) EXPECT_EQ(b->isChecked(), c.fft) << c.reference;
        for (QToolButton* b : {f->BaseLine_o, f->BaseLine_c, f->BaseLine_q, f->BaseLine_GMI, f->BaseLine_Button})
            EXPECT_EQ(b->isChecked(), c.baseline) << c.reference;
        for (QToolButton* b : {f->Fit_o, f->Fit_c, f->Fit_q, f->Fit_GMI, f->Fit_Button, f->Tool_Fit})
            EXPECT_EQ(b->isChecked(), c.fit) << c.reference;
        for (QToolButton* b : {f->ANorm_o, f->ANorm_c, f->ANorm_GMI, f->ANorm_Button})
            EXPECT_EQ(b->isChecked(), c.norm) << c.reference;
        EXPECT_EQ(f->Type_relativeC->ItemIndex(), c.shown);
        EXPECT_EQ(Reference_ANALYSIS, c.shown);  // the group's click takes its item
    }
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

TEST_F(MainFormTest, TheExternalTestFileIsReadAMomentAfterItsCopy) {
    test::TempDir dir;
    const std::string tests = (dir / "tests.ini").string();
    test::WriteFileBytes(tests, "[Ext v1]\r\nName_Test=Ext\r\n");
    auto form = Start({"/TestInfo", tests});
    EXPECT_EQ(MainForm().TestInfoFile, "TestINFO__EXTERNAL.ini");
    EXPECT_EQ(test::ReadFileBytes(std::filesystem::path(Application_Dir) / "TestINFO__EXTERNAL.ini"),
              "[Ext v1]\r\nName_Test=Ext\r\n");
    ASSERT_EQ(Count_Test, 1);
    EXPECT_EQ(Test_Table[0].Name_Test, "Ext");
    QComboBox* box = form->Create_Protocol1->Box_NameOperator;
    ASSERT_EQ(box->count(), 1);
    EXPECT_EQ(box->itemText(0), "_EXTERNAL");
    EXPECT_TRUE(MainForm().InstrumentMode);
    EXPECT_TRUE(form->Timer_ReadUsbStatus->isActive());  // the rest of the first show ran after the read
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

// Records the requests; the display request is refused when asked to.
class FakePowerService : public PowerInhibitor {
public:
    FakePowerService(std::vector<std::string>& calls, bool refuseDisplay) : calls_(calls), refuse_(refuseDisplay) {}
    std::optional<std::uint64_t> Inhibit(InhibitKind kind, const std::string& who, const std::string&) override {
        calls_.push_back(std::string(kind == InhibitKind::Display ? "display" : "sleep") + " by " + who);
        if (kind == InhibitKind::Display && refuse_) return std::nullopt;
        return kind == InhibitKind::Display ? 7 : 9;
    }
    void Release(InhibitKind, std::uint64_t token) override { calls_.push_back("release " + std::to_string(token)); }

private:
    std::vector<std::string>& calls_;
    bool refuse_;
};

TEST_F(MainFormTest, TheComputerStaysAwakeFromConstructionToClose) {
    for (const bool refuseDisplay : {false, true}) {
        std::vector<std::string> calls;
        TMainForm::MakePowerInhibitor = [&] { return std::make_unique<FakePowerService>(calls, refuseDisplay); };
        {
            auto form = Start({"archive"});
            EXPECT_EQ(calls, (std::vector<std::string>{"display by Zentrivo", "sleep by Zentrivo"}));
            ASSERT_TRUE(form->Awake());
            EXPECT_EQ(form->Awake()->Holds(InhibitKind::Display), !refuseDisplay);
            EXPECT_TRUE(form->Awake()->Holds(InhibitKind::IdleSleep));
            // A cancelled close keeps the computer awake.
            CurrentPreferences.Font_Size = SavedPreferences.Font_Size + 1;
            form->AskCloseQuestion = [](const QString&) { return CloseAnswer::Cancel; };
            EXPECT_FALSE(form->close());
            EXPECT_EQ(calls.size(), 2u);
            form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
            EXPECT_TRUE(form->close());
        }
        std::vector<std::string> expected{"display by Zentrivo", "sleep by Zentrivo", "release 9"};
        if (!refuseDisplay) expected.push_back("release 7");
        EXPECT_EQ(calls, expected);  // given back once, at the close
        TMainForm::MakePowerInhibitor = nullptr;
    }
}

}  // namespace
}  // namespace lumora
