// The main window opening result files in archive mode: the load with the automatic analysis,
// the titles, the protocol frame, the last-results menu, and the guard that keeps a load away
// from the run buffers while an analysis runs.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWindow>

#include <cmath>

#include <qcustomplot.h>

#include "analysable_run.h"
#include "analysis/ui/analysis_result_form.h"
#include "app/program_state.h"
#include "app/ui_helpers.h"
#include "app/zentrivo/main_form.h"
#include "platform/registry.h"
#include "programs/program_text.h"
#include "protocol/protocol_state.h"
#include "protocol/ui/create_protocol.h"
#include "resultfile/load_messages.h"
#include "resultfile/load_procedure.h"
#include "resultfile/result_file_writer.h"
#include "analysedrun/run_buffers.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/preferences_registry.h"
#include "shell/ui/other_form.h"
#include "support/family_runs.h"
#include "support/test_support.h"
#include "protocol/run_arrays.h"
#include "app/zentrivo/main_form_settings.h"
#include "protocol/tube_preferences.h"
#include "testsettings/ui/parameters_analysis_form.h"
#include "workspace/ui/analysis_pcr.h"
#include "workspace/ui/result_grid_view.h"
#include "workspace/ui/scale_form.h"
#include "workspace/ui/state_pump_form.h"
#include "optics/ui/video_online_form.h"
#include "run/ui/histogram_form.h"
#include "run/ui/information_form.h"
#include "run/ui/on_line.h"

namespace lumora {
namespace {

class MainFormResults : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetProgramState();
        test::PrepareProgramFolder();
        SetAutoStart(true);
        file_ = (dir_ / "run.r96").string();
        test::WriteFileBytes(file_, test::AnalysableResultFileBytes());
    }

    static void SetAutoStart(bool on) {
        platform::Registry registry;
        ASSERT_TRUE(registry.OpenKey(platform::RegKey(kPreferenceKey), true));
        registry.WriteString("AutoStart_Analysis", on ? "yes" : "no");
    }

    std::unique_ptr<TMainForm> Start(std::vector<std::string> args) {
        auto form = std::make_unique<TMainForm>(std::move(args));
        EXPECT_TRUE(form->Constructed());
        bool done = false;
        QObject::connect(form.get(), &TMainForm::FirstShowDone, [&] { done = true; });
        form->show();
        EXPECT_TRUE(test::WaitUntil([&] { return done; }));
        return form;
    }

    test::TempDir dir_;
    std::string file_;
};

TEST_F(MainFormResults, TheCommandLinesFileIsLoadedAndAnalysedWithTheArchiveTitles) {
    auto form = Start({file_});
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    ASSERT_TRUE(test::WaitUntil([&] { return frame.Analysed(); }, 60000));
    const AnalysisFrameData& data = frame.Data;
    ASSERT_EQ(data.TubeCount, 96);
    for (int t = 0; t < test::kAnalysableUsedTubes; ++t) {
        const double ct = data.CtValue[static_cast<std::size_t>(data.Cell(0, t))];
        if (t < test::kAnalysablePositiveTubes) {
            // The midpoint of tube t lies at cycle 22 + t: the curve crosses before it.
            EXPECT_GT(ct, 10.0 + t) << t;
            EXPECT_LT(ct, 24.0 + t) << t;
        } else {
            EXPECT_EQ(ct, -1.0) << t;
        }
    }
    // Later rises give later threshold cycles.
    EXPECT_LT(data.CtValue[0], data.CtValue[static_cast<std::size_t>(data.Cell(0, 5))]);

    const std::string caption = MainForm().Messages.FormArchive_caption;
    ASSERT_FALSE(caption.empty());
    // The title the window system gets names the file once. Qt appends the application's
    // display name to every window title that does not already end with it; a display name
    // the program never set reads as the application's name and is not appended.
    ASSERT_NE(form->windowHandle(), nullptr);
    const QString shown = form->windowHandle()->title();
    EXPECT_EQ(shown.toStdString(), caption + " run.r96");
    const QString displayName = QGuiApplication::applicationDisplayName();
    EXPECT_TRUE(displayName == QCoreApplication::applicationName() || shown.endsWith(displayName))
        << displayName.toStdString();
    // The program's own title still names the file.
    EXPECT_EQ(MainForm().ApplicationTitle, caption + "_run.r96");
    EXPECT_EQ(frame.Test_Type->count(), 3);
    EXPECT_EQ(frame.Test_Type->currentText(), test::kAnalysableTestName);
    EXPECT_EQ(frame.Test_Label->text(), test::kAnalysableTestName);
    EXPECT_EQ(AnalysisProgramInfo.Name, "qualitative");
    EXPECT_EQ(Count_Test, 1);
    EXPECT_EQ(frame.Selection.UsedChannelMask, 1);
    // The protocol frame shows the loaded protocol of the open analysis; nothing to apply.
    EXPECT_EQ(form->Create_Protocol1->State.ProtocolRowCount, test::kAnalysableUsedTubes);
    EXPECT_FALSE(form->Create_Protocol1->Apply_Button->isEnabled());
    EXPECT_FALSE(frame.IsProtocolChanged());
    ASSERT_FALSE(frame.RecentResults().empty());
    EXPECT_EQ(frame.RecentResults().front(), file_);
    EXPECT_TRUE(LoadedRun().Snapshot.Valid);
    form->close();
}

TEST_F(MainFormResults, WithoutAutomaticStartTheRunWaitsForTheAnalysisCommand) {
    SetAutoStart(false);
    auto form = Start({"archive"});
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    frame.ChooseOpenFile = [&](const ui::FileDialogComponent& dialog) {
        EXPECT_FALSE(dialog.Title().isEmpty());
        return QString::fromStdString(file_);
    };
    ASSERT_TRUE(form->Item("LoadArchiv_submenu")->isEnabled());
    form->Item("LoadArchiv_submenu")->trigger();
    ASSERT_TRUE(frame.LastLoadOk());
    EXPECT_FALSE(frame.Analysed());
    EXPECT_EQ(frame.Data.CtValue[0], -1.0);
    // The menu's open takes the sender "Open_Result": no entry in the last-results menu.
    EXPECT_TRUE(frame.RecentResults().empty() || frame.RecentResults().front() != file_);
    frame.Make_Analysis->click();
    EXPECT_TRUE(frame.Analysed());
    EXPECT_GT(frame.Data.CtValue[0], 0.0);
    form->close();
}

// The exposure type the load converts with is the applied one: a choice closed with the close
// box and then cancelled is never used.
TEST_F(MainFormResults, TheLoadTakesOnlyTheAppliedExposureType) {
    // Two exposures a dye, each with its own readings, and a program of as many cycles as measurements.
    test::SampleRun run = test::MakeSampleRun(0, 3, 2);
    std::replace(run.Content.Header.Program.begin(), run.Content.Header.Program.end(), std::string("XCYC 40"),
                 std::string("XCYC 3"));
    test::WriteFileBytes(file_, BuildResultFileBytes(test::SavingSource(run)).bytes);
    SetAutoStart(false);
    auto form = Start({"archive"});
    TOther_Form& other = *Other_Form();
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    frame.ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(file_); };
    const auto loadedCurves = [&] {
        form->Item("LoadArchiv_submenu")->trigger();
        EXPECT_TRUE(frame.LastLoadOk());
        return LoadedRunBuffers().RunFluor;
    };
    const auto normal = loadedCurves();

    form->Item("Other_submenu")->trigger();
    other.Type_Expo->SetItemIndex(2);
    other.close();
    form->Item("Other_submenu")->trigger();
    other.Button_Cancel->click();
    EXPECT_EQ(loadedCurves(), normal) << "the second exposure was never applied";

    form->Item("Other_submenu")->trigger();
    other.Type_Expo->SetItemIndex(2);
    other.Button_Ok->click();
    EXPECT_NE(loadedCurves(), normal) << "applied, the second exposure is read";
    form->Item("Other_submenu")->trigger();
    other.Type_Expo->SetItemIndex(0);
    other.Button_Ok->click();
}

// A crosstalk-matrix file and a spectral file chosen and applied in the further preferences
// reach the main window and are read by the next load while their boxes are ticked.
TEST_F(MainFormResults, TheCompensationFileOfTheFurtherPreferencesIsReadByTheLoad) {
    const std::filesystem::path crs = dir_ / "plate.crs";
    test::WriteFileBytes(crs, "0.5 0.6 0.7 0.8 0.9\r\n");
    auto form = Start({"archive"});
    TOther_Form& other = *Other_Form();
    form->Item("Other_submenu")->trigger();
    ASSERT_TRUE(other.Use_CrossTalk->isChecked());
    other.PickFile = [&](const QString&) { return crs.string(); };
    other.FromCrossTalkFile->click();
    other.nameFile_Button->click();
    other.Button_Ok->click();
    EXPECT_EQ(MainForm().CrossTalkMatrixFileName, crs.string());

    TAnalysisPCR& frame = *form->AnalysisPCR1;
    frame.ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(file_); };
    form->Item("LoadArchiv_submenu")->trigger();
    ASSERT_TRUE(frame.LastLoadOk());
    EXPECT_DOUBLE_EQ(LoadedRun().Content.Device.CrossTalkMatrix[0][0], 0.5);
    EXPECT_DOUBLE_EQ(LoadedRun().Content.Device.CrossTalkMatrix[0][4], 0.9);

    // With the box cleared the file's own matrix stands again.
    form->Item("Other_submenu")->trigger();
    other.FromCrossTalkFile->click();
    other.Button_Ok->click();
    form->Item("LoadArchiv_submenu")->trigger();
    ASSERT_TRUE(frame.LastLoadOk());
    EXPECT_NE(LoadedRun().Content.Device.CrossTalkMatrix[0][0], 0.5);

    // A spectral file the same way replaces the run's dye table.
    const std::filesystem::path cor = dir_ / "plate.cor";
    test::WriteFileBytes(cor, "Fam 0 1 0.25 0 0 0\r\nHex 1 0.1 1 0 0 0\r\n");
    form->Item("Other_submenu")->trigger();
    other.PickFile = [&](const QString&) { return cor.string(); };
    other.FromCrossTalk_spectr_File->click();
    other.nameSpectr_Button->click();
    other.Button_Ok->click();
    form->Item("LoadArchiv_submenu")->trigger();
    ASSERT_TRUE(frame.LastLoadOk());
    const SpectralTableList& table = LoadedRun().Content.Device.SpectralTable;
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].Name, "Fam");
    EXPECT_DOUBLE_EQ(table[0].Coefficients[1], 0.25);
    EXPECT_EQ(table[1].Channel, 1);
    form->Item("Other_submenu")->trigger();
    other.FromCrossTalk_spectr_File->click();
    other.Button_Ok->click();
    form->Item("LoadArchiv_submenu")->trigger();
    ASSERT_TRUE(frame.LastLoadOk());
    EXPECT_GT(LoadedRun().Content.Device.SpectralTable.size(), 2u);
    form->close();
}

TEST_F(MainFormResults, NoLoadWhileAnAnalysisHoldsTheRunBuffers) {
    SetAutoStart(false);
    auto form = Start({"archive"});
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    frame.ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(file_); };
    bool loaded = false;
    QObject::connect(&frame, &TAnalysisPCR::LoadFinished, [&](bool ok) { loaded = ok; });
    {
        ui::TAnalysisResult_Form running(form.get(), {}, {});
        ASSERT_TRUE(ui::AnalysisFormOpen.load());
        frame.Tool_Open->click();
        frame.Make_Analysis->click();
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(LoadedRunBuffers().Allocated);
    }
    frame.Tool_Open->click();
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(LoadedRunBuffers().Allocated);
    // The tool button's open joins the last-results menu.
    EXPECT_EQ(frame.RecentResults().front(), file_);
    form->close();
}

TEST_F(MainFormResults, ADamagedFileChangesNothingAndSaysWhy) {
    SetAutoStart(false);
    auto form = Start({"archive"});
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    std::vector<std::string> boxes;
    frame.ShowMessage = [&](QMessageBox::Icon, const QString& caption, const QString& text) {
        boxes.push_back((caption + "|" + text).toStdString());
    };
    frame.ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(file_); };
    frame.Open_Result->click();
    ASSERT_TRUE(frame.LastLoadOk());
    const std::string bytes = test::AnalysableResultFileBytes();
    const std::string damaged = (dir_ / "damaged.r96").string();
    test::WriteFileBytes(damaged, test::DamagedResultFileBytes(bytes));
    frame.ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(damaged); };
    frame.Open_Result->click();
    EXPECT_FALSE(frame.LastLoadOk());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Attention!|Error when open file!"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("damaged.r96, line"), std::string::npos) << boxes[0];
    EXPECT_EQ(frame.Data.ResultFileName, file_);
    EXPECT_EQ(form->Create_Protocol1->State.ProtocolRowCount, test::kAnalysableUsedTubes);

    const std::string newer = (dir_ / "newer.r96").string();
    test::WriteFileBytes(newer, "$Version:$ 99.5 99.5.0.0\r\n");
    frame.ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(newer); };
    frame.Open_Result->click();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].find("99.50"), std::string::npos) << boxes[1];
    EXPECT_EQ(frame.Data.ResultFileName, file_);
    form->close();
}

// What a run leaves that ended before its first measurement, inside a measurement line or inside
// the dye name of its last line, and a file with a reading that is no number: each opens as far
// as it is whole, its protocol shown, and says why, naming the file, the line and how many of the
// file's measurement lines were not used; nothing the file does not hold is analysed.
TEST_F(MainFormResults, AMeasurementSectionOpensAsFarAsItIsWhole) {
    auto form = Start({"archive"});
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    std::vector<std::string> boxes;
    frame.ShowMessage = [&](QMessageBox::Icon, const QString&, const QString& text) { boxes.push_back(text.toStdString()); };
    const std::string bytes = test::AnalysableResultFileBytes();
    const int last = 40 * 5 - 1;
    const int damaged = 20 * 5 + 2;
    const auto text = [](const char* key) {
        std::string t = AnalysisFrameText(key, MainForm().LanguageFile);
        EXPECT_FALSE(t.empty()) << key;
        return t;
    };
    const std::string cut = text("CutMeasurementLine_str");
    const std::string word = text("DamagedMeasurementLine_str");
    // That text says damaged lines were skipped: here the run ends before the line instead.
    const std::string skipped = text("InValid_Data_str");
    const auto unused = [&](int lines) {
        std::string t = text("UnusedMeasurementLines_str");
        t.replace(t.find("%1"), 2, std::to_string(lines));
        t.replace(t.find("%2"), 2, "200");
        return " " + t;
    };
    const auto line = [&](int measurementLine) {
        return ", line " + std::to_string(test::FileLineOfMeasurementLine(bytes, measurementLine)) + ": ";
    };
    struct Case {
        std::string name;
        std::string bytes;
        int points;
        std::string said;  // the path goes in front
        bool analysed;
    } cases[] = {
        {"ended.r96", test::WithoutMeasurementsBytes(bytes), 0, "", false},
        {"cut.r96", test::CutInsideMeasurementLine(bytes, last, 40), 39, line(last) + cut + unused(5), true},
        {"dye.r96", bytes.substr(0, bytes.rfind("Cy5.5_") + 2), 39, line(last) + cut + unused(5), true},
        {"word.r96", test::WithReadingNotANumber(bytes, damaged, 7), 20, line(damaged) + word + unused(100), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir_ / c.name).string();
        test::WriteFileBytes(path, c.bytes);
        boxes.clear();
        frame.ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(path); };
        frame.Open_Result->click();
        ASSERT_TRUE(frame.LastLoadOk());
        EXPECT_EQ(frame.Data.ResultFileName, path);
        EXPECT_EQ(frame.Data.PointsCount, c.points);
        EXPECT_EQ(LoadedRun().Counts.PointsCount, c.points);
        EXPECT_EQ(form->Create_Protocol1->State.ProtocolRowCount, test::kAnalysableUsedTubes);
        EXPECT_EQ(frame.Analysed(), c.analysed);
        const std::string said = c.points == 0 ? std::string(kMeasurementsAbsentText) + "\n" + path : path + c.said;
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), said), boxes.end()) << said << "\n" << ::testing::PrintToString(boxes);
        for (const std::string& box : boxes) EXPECT_EQ(box.find(skipped), std::string::npos) << box;
        // The analysis button has nothing to work on in a run without measurements.
        if (c.points == 0) {
            frame.Make_AnalysisClick();
            EXPECT_FALSE(frame.Analysed());
        }
    }
    form->close();
}

TEST_F(MainFormResults, LastResultsEntriesAndTheSaveQuestion) {
    SetAutoStart(false);
    auto form = Start({"archive"});
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    std::vector<std::string> boxes;
    frame.ShowMessage = [&](QMessageBox::Icon, const QString&, const QString& text) { boxes.push_back(text.toStdString()); };
    int loads = 0;
    QObject::connect(&frame, &TAnalysisPCR::LoadFinished, [&](bool ok) { loads += ok ? 1 : 0; });
    const std::string second = (dir_ / "second.r96").string();
    test::WriteFileBytes(second, test::AnalysableResultFileBytes());
    frame.AddRecentResult(file_);
    frame.AddRecentResult((dir_ / "gone.r96").string());
    frame.AddRecentResult(second);

    frame.PopupItem_Click(2);  // file_
    ASSERT_EQ(loads, 1);
    EXPECT_EQ(frame.Data.ResultFileName, file_);
    EXPECT_EQ(frame.RecentResults().front(), file_);
    // An entry whose file is gone: the box, and the open file is not read again in its place.
    frame.PopupItem_Click(2);
    EXPECT_EQ(loads, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "File is absent!");

    // A changed protocol: Cancel keeps everything, Yes saves it first.
    frame.Data.TubeName[0] = "Renamed";
    ASSERT_TRUE(frame.IsProtocolChanged());
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    int asked = 0;
    frame.AskSaveChanges = [&](const QString&, const QString& text) {
        ++asked;
        EXPECT_FALSE(text.isEmpty());
        return answer;
    };
    const std::vector<std::string> entries = frame.RecentResults();
    const int secondIndex = static_cast<int>(std::find(entries.begin(), entries.end(), second) - entries.begin());
    ASSERT_LT(secondIndex, static_cast<int>(entries.size()));
    frame.PopupItem_Click(secondIndex);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(frame.Data.ResultFileName, file_);
    // Yes opens the save dialog on the open file; cancelling it keeps everything too.
    answer = QMessageBox::Yes;
    QString proposed;
    frame.ChooseSaveFile = [&](const ui::FileDialogComponent&, const QString& name) {
        proposed = name;
        return QString();
    };
    frame.PopupItem_Click(secondIndex);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(proposed.toStdString(), file_);
    int replaced = 0;
    frame.ChooseSaveFile = [&](const ui::FileDialogComponent&, const QString& name) { return name; };
    frame.ConfirmOverwrite = [&](const QString& path) {
        ++replaced;
        EXPECT_EQ(path.toStdString(), file_);
        return true;
    };
    frame.PopupItem_Click(secondIndex);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(frame.Data.ResultFileName, second);
    EXPECT_NE(test::ReadFileBytes(file_).find("Renamed"), std::string::npos);
    form->close();
}

// "No" to saving a changed run before another open (or a new protocol) drops its edits only once
// another run has taken its place: a cancelled open dialog, a file that cannot be read or a
// cancelled new protocol leaves the run on screen changed, and the close asks about it. The
// run's file is never written.
TEST_F(MainFormResults, NoBeforeAnOpenDropsTheEditsOnlyWhenAnotherRunIsOpened) {
    SetAutoStart(false);
    auto form = Start({file_});
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    ASSERT_TRUE(test::WaitUntil([&] { return frame.LastLoadOk(); }));
    const std::string bytes = test::ReadFileBytes(file_);
    std::vector<std::string> boxes;
    frame.ShowMessage = [&](QMessageBox::Icon, const QString&, const QString& text) { boxes.push_back(text.toStdString()); };
    frame.AskSaveChanges = [](const QString&, const QString&) { return QMessageBox::No; };
    frame.Data.TubeName[0] = "Renamed";
    ASSERT_TRUE(frame.IsProtocolChanged());
    const std::string damaged = (dir_ / "damaged.r96").string();
    test::WriteFileBytes(damaged, "not a result file\r\n");
    for (const std::string& chosen : {std::string(), damaged}) {
        SCOPED_TRACE(chosen.empty() ? "dialog cancelled" : "file that cannot be read");
        frame.ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(chosen); };
        frame.Open_Result->click();
        EXPECT_EQ(frame.Data.ResultFileName, file_);
        EXPECT_EQ(frame.Data.TubeName[0], "Renamed");
        EXPECT_TRUE(frame.IsProtocolChanged());
    }
    EXPECT_EQ(boxes.size(), 1u) << "the unreadable file is named";
    // The same for a new protocol: "No" to saving, then the new protocol cancelled.
    std::vector<QString> protocolQuestions;
    form->AskProtocolQuestion = [&](QMessageBox::Icon, const QString&, const QString& text, QMessageBox::StandardButtons) {
        protocolQuestions.push_back(text);
        return protocolQuestions.size() == 1 ? QMessageBox::No : QMessageBox::Cancel;
    };
    form->NewProtocolClick();
    ASSERT_EQ(protocolQuestions.size(), 2u);
    EXPECT_EQ(protocolQuestions[1].toStdString(), MainForm().Messages.NewProtocol_str);
    EXPECT_EQ(MainForm().WorkStep, 3);
    EXPECT_TRUE(frame.IsProtocolChanged());
    std::vector<QString> asked;
    form->AskCloseQuestion = [&](const QString& key) {
        asked.push_back(key);
        return CloseAnswer::Cancel;
    };
    EXPECT_FALSE(form->close());
    EXPECT_EQ(asked, std::vector<QString>{"ChangePreRes_str"});

    const std::string second = (dir_ / "second.r96").string();
    test::WriteFileBytes(second, test::AnalysableResultFileBytes());
    frame.ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(second); };
    frame.Open_Result->click();
    ASSERT_TRUE(frame.LastLoadOk());
    EXPECT_EQ(frame.Data.ResultFileName, second);
    EXPECT_FALSE(frame.IsProtocolChanged());
    EXPECT_EQ(test::ReadFileBytes(file_), bytes);
    asked.clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(asked.empty());
}

// A save of a name that code page 1251 cannot hold names the sample before the file is
// written, the user's save and the temporary copy a re-analysis reads back alike; the file
// holds "?" in place of the character.
TEST_F(MainFormResults, ASaveNamesTheSamplesWhoseCharactersTheFileCannotHoldBeforeItWrites) {
    SetAutoStart(false);
    auto form = Start({file_});
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    ASSERT_TRUE(test::WaitUntil([&] { return frame.LastLoadOk(); }));
    const std::filesystem::path saved = dir_ / "saved.r96";
    frame.ChooseSaveFile = [&](const ui::FileDialogComponent&, const QString&) { return QString::fromStdString(saved.string()); };
    const auto bytesOf = [](const std::filesystem::path& file) {
        return std::filesystem::exists(file) ? test::ReadFileBytes(file) : std::string();
    };
    struct Case {
        const char* sender;
        std::filesystem::path file;
    } cases[] = {{"SaveResult_Button", saved}, {"", TempResultPath(MainForm().TempFileBase, MainForm().DeviceType)}};
    for (const Case& c : cases) {
        const std::string before = bytesOf(c.file);
        std::vector<std::string> boxes, onDisk;
        frame.ShowMessage = [&](QMessageBox::Icon, const QString&, const QString& text) {
            boxes.push_back(text.toStdString());
            onDisk.push_back(bytesOf(c.file));
        };
        frame.Data.TubeName[0] = "Müller";
        ASSERT_TRUE(frame.SaveResult_ButtonClick(c.sender)) << c.file;
        ASSERT_EQ(boxes.size(), 1u) << c.file;
        EXPECT_NE(boxes[0].find("Müller"), std::string::npos) << boxes[0];
        EXPECT_TRUE(onDisk[0] == before) << c.file << ": the file was written before the warning";
        EXPECT_NE(test::ReadFileBytes(c.file).find("M?ller"), std::string::npos) << c.file;
    }
    form->close();
}

TEST_F(MainFormResults, AChangedResultThatTheCloseCouldNotSaveKeepsTheWindowOpen) {
    SetAutoStart(false);
    auto form = Start({file_});
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    ASSERT_TRUE(test::WaitUntil([&] { return frame.LastLoadOk(); }));
    // Saved once before the change: the close asks about what came after the save.
    frame.ChooseSaveFile = [](const ui::FileDialogComponent&, const QString& name) { return name; };
    frame.ConfirmOverwrite = [](const QString&) { return true; };
    ASSERT_TRUE(frame.SaveResult_ButtonClick("Tool_Save"));
    ASSERT_FALSE(frame.IsProtocolChanged());
    const std::string bytes = test::ReadFileBytes(file_);
    std::vector<std::string> boxes;
    frame.ShowMessage = [&](QMessageBox::Icon, const QString&, const QString& text) { boxes.push_back(text.toStdString()); };
    frame.Data.TubeName[0] = "Renamed";
    ASSERT_TRUE(frame.IsProtocolChanged());
    std::vector<QString> asked;
    form->AskCloseQuestion = [&](const QString& key) {
        asked.push_back(key);
        return CloseAnswer::Yes;
    };
    frame.ConfirmOverwrite = [](const QString&) { return true; };
    // Yes, and the save dialog cancelled.
    frame.ChooseSaveFile = [](const ui::FileDialogComponent&, const QString&) { return QString(); };
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(frame.IsProtocolChanged());
    EXPECT_TRUE(boxes.empty());
    // Yes, and the chosen file cannot be written (a folder stands in its place): the box says
    // so and the window stays with the change.
    const std::filesystem::path blocked = dir_ / "blocked.r96";
    std::filesystem::create_directories(blocked);
    frame.ChooseSaveFile = [&](const ui::FileDialogComponent&, const QString&) { return QString::fromStdString(blocked.string()); };
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(frame.IsProtocolChanged());
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(test::ReadFileBytes(file_), bytes);
    // Yes, saved over the open file: the window closes.
    frame.ChooseSaveFile = [](const ui::FileDialogComponent&, const QString& name) { return name; };
    EXPECT_TRUE(form->close());
    EXPECT_EQ(asked, (std::vector<QString>(3, "ChangePreRes_str")));
    EXPECT_NE(test::ReadFileBytes(file_).find("Renamed"), std::string::npos);
}

TEST_F(MainFormResults, ALastResultUnderAFolderWithAnAmpersandOpensAgainAfterARestart) {
    SetAutoStart(false);
    std::filesystem::create_directories(dir_ / "R&D");
    const std::string file = (dir_ / "R&D" / "run.r96").string();
    test::WriteFileBytes(file, test::AnalysableResultFileBytes());
    {
        auto form = Start({"archive"});
        TAnalysisPCR& frame = *form->AnalysisPCR1;
        std::vector<std::string> boxes;
        frame.ShowMessage = [&](QMessageBox::Icon, const QString&, const QString& text) { boxes.push_back(text.toStdString()); };
        frame.ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(file); };
        frame.Tool_Open->click();
        ASSERT_TRUE(frame.LastLoadOk()) << (boxes.empty() ? std::string() : boxes.front());
        form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
        ASSERT_TRUE(form->close());
    }
    // The first window's run stays in the program-wide state of this test process; the new
    // window holds no run of its own.
    LoadedRun().Snapshot.Valid = false;
    auto form = Start({"archive"});
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    ASSERT_FALSE(frame.RecentResults().empty());
    EXPECT_EQ(frame.RecentResults().front(), file);
    std::vector<std::string> boxes;
    frame.ShowMessage = [&](QMessageBox::Icon, const QString&, const QString& text) { boxes.push_back(text.toStdString()); };
    frame.PopupItem_Click(0);
    EXPECT_TRUE(frame.LastLoadOk());
    EXPECT_EQ(frame.Data.ResultFileName, file);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

TEST_F(MainFormResults, ShowingTheAnalysisPageAppliesTheFramesOptionsAndClosesTheRunsWindows) {
    SetAutoStart(false);
    auto form = Start({file_});
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    ASSERT_TRUE(test::WaitUntil([&] { return frame.LastLoadOk(); }));
    ASSERT_EQ(form->PageControl1->currentIndex(), 3);
    const auto hiddenRows = [&] {
        int hidden = 0;
        for (int row = 1; row < frame.ResultTable.RowCount(); ++row) hidden += frame.ResultTable.RowHidden(row) ? 1 : 0;
        return hidden;
    };
    // Only the rows of the selected tubes show: those of the tubes the run does not use are hidden.
    ASSERT_TRUE(frame.Modes.OnlySelectPump);
    ASSERT_EQ(hiddenRows(), 96 - test::kAnalysableUsedTubes);
    // The options as other code left them, without their handlers: every row, and the first
    // result method.
    {
        const QSignalBlocker rows(frame.OnlySelectPump);
        frame.OnlySelectPump->setChecked(false);
        const QSignalBlocker method(frame.Cp_Ct_Method);
        frame.Cp_Ct_Method->setCurrentIndex(0);
    }
    ASSERT_NE(frame.Selection.CpCtMethodItem, 0);
    const std::vector<QWidget*> runWindows{form->Form_Information, form->VideoOnline_Form, form->Histogramma_Form};
    for (QWidget* w : runWindows) w->show();
    form->PageControl1->setCurrentIndex(0);
    for (QWidget* w : runWindows) EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
    form->PageControl1->setCurrentIndex(3);
    EXPECT_FALSE(frame.Modes.OnlySelectPump);
    EXPECT_EQ(hiddenRows(), 0);
    EXPECT_EQ(frame.Selection.CpCtMethodItem, 0);
    EXPECT_FALSE(frame.BaseLine_Button->isChecked());
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

TEST_F(MainFormResults, ApplyingTheProtocolOnTheAnalysisStepReadsTheRunAgainAndAnalysesIt) {
    auto form = Start({file_});
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    ASSERT_TRUE(test::WaitUntil([&] { return frame.Analysed(); }, 60000));
    int loads = 0, analyses = 0;
    QObject::connect(&frame, &TAnalysisPCR::LoadFinished, [&](bool ok) { loads += ok ? 1 : 0; });
    QObject::connect(&frame, &TAnalysisPCR::AnalysisFinished, [&] { ++analyses; });
    const std::string original = test::ReadFileBytes(file_);

    TCreate_Protocol* protocol = form->Create_Protocol1;
    protocol->State.Grid.Cell(GridCol::Name, 1) = "Renamed";
    protocol->UpdateApplyButton();
    ASSERT_TRUE(protocol->Apply_Button->isEnabled());
    protocol->Apply_Button->click();

    // The run went through its temporary copy, which holds the applied protocol, and was
    // analysed again; the open file and its name stay as they were.
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(analyses, 1);
    EXPECT_TRUE(frame.Analysed());
    const std::string copy = TempResultPath(MainForm().TempFileBase, MainForm().DeviceType);
    EXPECT_EQ(MainForm().TempResultFiles, std::vector<std::string>{copy});
    EXPECT_NE(test::ReadFileBytes(copy).find("Renamed"), std::string::npos);
    EXPECT_EQ(test::ReadFileBytes(file_), original);
    EXPECT_EQ(frame.Data.ResultFileName, file_);
    EXPECT_NE(std::find(frame.Data.TubeName.begin(), frame.Data.TubeName.end(), "Renamed"), frame.Data.TubeName.end());
    EXPECT_EQ(protocol->State.Grid.Cell(GridCol::Name, 1), "Renamed");
    EXPECT_FALSE(protocol->Apply_Button->isEnabled());
    EXPECT_GT(frame.Data.CtValue[0], 0.0);
    // The open file does not hold the change yet: the close asks to save it.
    EXPECT_TRUE(frame.IsProtocolChanged());

    // Applying again writes the same copy, listed once.
    protocol->State.Grid.Cell(GridCol::Name, 1) = "RenamedAgain";
    protocol->UpdateApplyButton();
    protocol->Apply_Button->click();
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(MainForm().TempResultFiles.size(), 1u);
    EXPECT_NE(test::ReadFileBytes(copy).find("RenamedAgain"), std::string::npos);
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
    EXPECT_FALSE(std::filesystem::exists(copy));  // temporary files go with the window
}

// The first row's test has a program that cannot be opened: Apply on the analysis step refuses
// before the protocol reaches the open run, says why, and stays on the protocol page.
TEST_F(MainFormResults, ApplyOnTheAnalysisStepRefusesAProgramThatCannotBeOpened) {
    auto form = Start({file_});
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    ASSERT_TRUE(test::WaitUntil([&] { return frame.Analysed(); }, 60000));
    ASSERT_EQ(MainForm().WorkStep, 3);
    ASSERT_GT(Count_Test, 0);
    const TestTable tests = Test_Table;
    for (int t = 0; t < Count_Test; ++t) Test_Table[t].Text_Program = "XPRG 0 25 0;not a program line";
    std::vector<std::string> boxes;
    form->ProgramPage1->ShowMessage = [&](const QString& text, const QString& caption, QMessageBox::Icon) {
        boxes.push_back((caption + "|" + text).toStdString());
    };
    int loads = 0;
    QObject::connect(&frame, &TAnalysisPCR::LoadFinished, [&](bool) { ++loads; });
    const std::string copy = TempResultPath(MainForm().TempFileBase, MainForm().DeviceType);
    const bool copyBefore = std::filesystem::exists(copy);
    const std::vector<std::string> names(frame.Data.TubeName.begin(), frame.Data.TubeName.end());

    form->PageControl1->setCurrentIndex(0);
    TCreate_Protocol* protocol = form->Create_Protocol1;
    protocol->State.Grid.Cell(GridCol::Name, 1) = "Renamed";
    protocol->UpdateApplyButton();
    ASSERT_TRUE(protocol->Apply_Button->isEnabled());
    protocol->Apply_Button->click();
    Test_Table = tests;

    ASSERT_EQ(boxes.size(), 1u) << "the refusal says why";
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(std::filesystem::exists(copy), copyBefore) << "no temporary copy was written";
    EXPECT_EQ(std::vector<std::string>(frame.Data.TubeName.begin(), frame.Data.TubeName.end()), names)
        << "the open run keeps its protocol";
    EXPECT_EQ(std::find(frame.Data.TubeName.begin(), frame.Data.TubeName.end(), "Renamed"), frame.Data.TubeName.end());
    EXPECT_TRUE(protocol->Apply_Button->isEnabled());
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);
    EXPECT_EQ(MainForm().WorkStep, 3);
    EXPECT_EQ(protocol->State.Grid.Cell(GridCol::Name, 1), "Renamed") << "the edit is kept for another try";
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

// On the analysis step the protocol frame edits the open run: Cancel takes its protocol back
// (not the next run's), and Cancel and Apply both end on the analysis page.
TEST_F(MainFormResults, CancelAndApplyOnTheAnalysisStepKeepToTheOpenRun) {
    auto form = Start({file_});
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    ASSERT_TRUE(test::WaitUntil([&] { return frame.Analysed(); }, 60000));
    ASSERT_EQ(MainForm().WorkStep, 3);
    TCreate_Protocol* protocol = form->Create_Protocol1;
    ASSERT_GT(protocol->State.ProtocolRowCount, 0);
    const StringGrid loaded = protocol->State.Grid;
    const int rows = protocol->State.ProtocolRowCount;

    form->PageControl1->setCurrentIndex(0);
    protocol->State.Grid.Cell(GridCol::Name, 1) = "Renamed";
    protocol->UpdateApplyButton();
    ASSERT_TRUE(protocol->Apply_Button->isEnabled());
    protocol->Cancel_Button->click();
    EXPECT_EQ(protocol->State.ProtocolRowCount, rows);
    EXPECT_EQ(protocol->State.Grid, loaded) << "the open run's protocol came back";
    EXPECT_FALSE(protocol->Apply_Button->isEnabled());
    EXPECT_EQ(form->PageControl1->currentIndex(), 3);

    int loads = 0;
    QObject::connect(&frame, &TAnalysisPCR::LoadFinished, [&](bool ok) { loads += ok ? 1 : 0; });
    form->PageControl1->setCurrentIndex(0);
    protocol->State.Grid.Cell(GridCol::Name, 1) = "Renamed";
    protocol->UpdateApplyButton();
    protocol->Apply_Button->click();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(form->PageControl1->currentIndex(), 3);
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

TEST_F(MainFormResults, AnalysisParametersAppliedToALoadedRunGoThroughTheTemporaryCopy) {
    auto form = Start({file_});
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    ASSERT_TRUE(test::WaitUntil([&] { return frame.Analysed(); }, 60000));
    ASSERT_TRUE(frame.Preference_Button->isEnabled());
    int loads = 0;
    QObject::connect(&frame, &TAnalysisPCR::LoadFinished, [&](bool ok) { loads += ok ? 1 : 0; });
    const std::string original = test::ReadFileBytes(file_);
    int opened = 0;
    bool apply = false;
    RunSettingsDialog = [&](QDialog& d) {
        auto& dialog = dynamic_cast<TParametersAnalysis_Form&>(d);
        dialog.show();
        ++opened;
        dialog.Edit_tv->setValue(17);
        (apply ? dialog.Ok_Button : dialog.Cancel_Button)->click();
        return dialog.result();
    };
    frame.Preference_Button->click();  // cancelled: nothing saved, nothing loaded
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(loads, 0);
    apply = true;
    frame.Preference_Button->click();
    RunSettingsDialog = nullptr;
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(loads, 1);
    const std::string copy = TempResultPath(MainForm().TempFileBase, MainForm().DeviceType);
    EXPECT_EQ(MainForm().TempResultFiles, std::vector<std::string>{copy});
    EXPECT_EQ(test::ReadFileBytes(file_), original);
    EXPECT_EQ(frame.Data.ResultFileName, file_);
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

TEST_F(MainFormResults, ProtocolAndAnalysisMenuItemsRunTheFramesHandlers) {
    SetAutoStart(false);
    auto form = Start({file_});
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    ASSERT_TRUE(test::WaitUntil([&] { return frame.LastLoadOk(); }, 60000));
    ASSERT_EQ(form->PageControl1->currentIndex(), 3);
    EXPECT_FALSE(form->Item("ClearProtocol_submenu")->isEnabled());  // on the protocol page only
    ASSERT_TRUE(form->Item("AnalysisData_submenu")->isEnabled());
    form->Item("AnalysisData_submenu")->trigger();
    EXPECT_TRUE(frame.Analysed());
    // The source-data switch and the tube layout window of the frame.
    const bool processed = frame.Source_Data->isChecked();
    ASSERT_TRUE(form->Item("TypeData_submenu")->isEnabled());
    form->Item("TypeData_submenu")->trigger();
    EXPECT_NE(frame.Source_Data->isChecked(), processed);
    form->Item("TypeData_submenu")->trigger();
    EXPECT_EQ(frame.Source_Data->isChecked(), processed);
    form->Item("Change_LocationColor_Analysis_submenu")->trigger();
    ASSERT_TRUE(test::WaitUntil([&] { return frame.StatePump_Form && frame.StatePump_Form->isVisible(); }));
    frame.StatePump_Form->close();

    form->PageControl1->setCurrentIndex(0);
    EXPECT_FALSE(form->Item("AnalysisData_submenu")->isEnabled());
    TCreate_Protocol* protocol = form->Create_Protocol1;
    const int rows = protocol->State.ProtocolRowCount;
    ASSERT_GT(rows, 1);
    protocol->State.ChangeTestMode = 0;
    protocol->State.CurRow[0] = 1;
    ASSERT_TRUE(form->Item("DeleteString_submenu")->isEnabled());
    form->Item("DeleteString_submenu")->trigger();
    EXPECT_EQ(protocol->State.ProtocolRowCount, rows - 1);
    form->Item("ClearProtocol_submenu")->trigger();
    EXPECT_EQ(protocol->State.ProtocolRowCount, 0);
    EXPECT_TRUE(protocol->Apply_Button->isEnabled());
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

TEST_F(MainFormResults, CommandLineJobsFollowTheLoad) {
    // "/SaveAs" writes the loaded run to its file, which becomes the open one; "/Exit" ends.
    const std::string copy = (dir_ / "copy.r96").string();
    {
        ResetMainForm();
        SetLanguage(1);
        auto form = Start({file_, "/SaveAs", copy, "/Exit", "/NoMessages"});
        EXPECT_TRUE(test::WaitUntil([&] { return !form->isVisible(); }, 60000));
        EXPECT_EQ(form->ExitCode(), 0);
        EXPECT_EQ(form->AnalysisPCR1->Data.ResultFileName, copy);
        EXPECT_FALSE(LoadedRun().Snapshot.Valid);
    }
    EXPECT_NE(test::ReadFileBytes(copy).find("$Results of optical measurements:$"), std::string::npos);
    // A job that fails after a sound load ends the start with the failure code of a job, as it
    // does without "/Exit": the run's report data is no XML, so no XML protocol can be written.
    ResetMainForm();
    SetLanguage(1);
    auto form = Start({file_, "/Convert", (dir_ / "out.xml").string(), "/Exit", "/NoMessages"});
    EXPECT_TRUE(test::WaitUntil([&] { return !form->isVisible(); }, 60000));
    EXPECT_EQ(form->ExitCode(), kJobFailedExitCode);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.xml"));
}

TEST_F(MainFormResults, TheAnalysedRunShowsItsCurvesInTheChartAndItsCyclesInTheGrid) {
    auto form = Start({file_});
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    ASSERT_TRUE(test::WaitUntil([&] { return frame.Analysed(); }, 60000));
    frame.FlushChart();
    const AnalysisFrameData& data = frame.Data;
    // The run's target channel, the processed curves.
    EXPECT_EQ(frame.Fluor_Type->currentIndex(), 0);
    EXPECT_TRUE(frame.Source_Data->isChecked());
    QCustomPlot& plot = *frame.Fluor_Chart;
    ASSERT_GE(plot.graphCount(), FluorChart::SeriesBase + data.TubeCount);
    const auto peak = [&](int tube) {
        const QCPGraph* g = plot.graph(FluorChart::SeriesBase + tube);
        double top = 0.0;
        for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it) top = std::max(top, it->value);
        return top;
    };
    for (int t = 0; t < test::kAnalysableUsedTubes; ++t) {
        const QCPGraph* g = plot.graph(FluorChart::SeriesBase + t);
        ASSERT_TRUE(g->visible()) << t;
        EXPECT_EQ(g->data()->size(), data.AmpPointsCount) << t;
        const ColorRef colour = static_cast<ColorRef>(Ana_ColorPump[static_cast<std::size_t>(t)]);
        EXPECT_EQ(g->pen().color(), QColor(RedOf(colour), GreenOf(colour), BlueOf(colour))) << t;
    }
    // After the baseline the rising tubes reach far above the flat ones.
    EXPECT_GT(peak(0), 10.0 * std::max(peak(test::kAnalysableUsedTubes - 1), 1.0));
    // The threshold line lies on the chart's overlay layer: black across the plot at its level.
    const ChartSeries& threshold = frame.Chart.Series[FluorChart::kThreshold];
    ASSERT_TRUE(threshold.Active);
    const double level = frame.Selection.CpMethod ? data.MaxFluorAtCp[0] : data.DefaultThreshold[0];
    EXPECT_DOUBLE_EQ(threshold.Y.front(), level);
    {
        const QImage image = plot.toPixmap(plot.width(), plot.height(), 1.0).toImage();
        const QRect area = plot.axisRect()->rect();
        const int y = static_cast<int>(std::lround(plot.yAxis->coordToPixel(level)));
        int black = 0;
        for (int x = area.left(); x < area.right(); ++x)
            for (int dy = -1; dy <= 1; ++dy)
                if (image.pixelColor(x, y + dy) == Qt::black) {
                    ++black;
                    break;
                }
        EXPECT_GT(black, area.width() / 2);
    }
    EXPECT_LT(plot.yAxis->range().lower, 0.0);
    EXPECT_GT(plot.yAxis->range().upper, peak(0));

    ui::ResultGridView& grid = *frame.Grid_Result;
    ASSERT_EQ(frame.ResultTable.RowCount(), data.TubeCount + 1);
    // The tubes of the test are selected; the rows of the others are hidden.
    for (int row = 1; row <= data.TubeCount; ++row)
        EXPECT_EQ(grid.isRowHidden(row - 1), row > test::kAnalysableUsedTubes) << row;
    const auto shown = [&](int col, int row) {
        std::string text;
        for (const CellPaintStep& step : grid.CellSteps(col, row, QRect(0, 0, 120, 20), false))
            if (step.kind == CellPaintStep::Kind::Text) text = step.Text;
        return text;
    };
    // Captions in the language of the program (English here).
    EXPECT_EQ(frame.Page_Result->tabText(0), "Results");
    EXPECT_EQ(shown(2, 0), std::string("Fam\n\r") + (frame.Selection.CpMethod ? "Cp" : "Ct"));
    EXPECT_EQ(shown(4, 0), "Qualitative\n\ranalysis");
    for (int t = 0; t < test::kAnalysableUsedTubes; ++t) {
        const int row = t + 1;
        EXPECT_EQ(shown(0, row), WellName(t, CurrentPlateGeometry())) << t;
        // The qualitative page names the tube's test after the sample.
        EXPECT_EQ(shown(1, row), "S" + std::to_string(t + 1) + "(Qu...)") << t;
        const double ct = data.CtValue[static_cast<std::size_t>(data.Cell(0, t))];
        if (t < test::kAnalysablePositiveTubes) {
            ASSERT_GT(ct, 0.0) << t;
            std::string text = shown(2, row);
            std::replace(text.begin(), text.end(), ',', '.');
            EXPECT_NEAR(std::stod(text), ct, 0.051) << t;
            EXPECT_EQ(shown(4, row), "+") << t;
        } else {
            EXPECT_EQ(shown(2, row), "") << t;
            EXPECT_EQ(shown(4, row), "-") << t;
        }
    }
    // A row of the grid made current widens the curve of its tube.
    grid.SetCurrentRow(3);
    EXPECT_EQ(frame.SelectedRow, 3);
    frame.FlushChart();
    EXPECT_EQ(plot.graph(FluorChart::SeriesBase + 2)->pen().width(), frame.LineWidth + 2);
    EXPECT_EQ(plot.graph(FluorChart::SeriesBase + 1)->pen().width(), frame.LineWidth);
    // Another channel of the selector: the chart turns to it, the grid stays on the run's target.
    const std::string firstCycle = shown(2, 1);
    frame.Fluor_Type->setCurrentIndex(1);
    frame.Fluor_TypeCloseUp();
    frame.Fluor_TypeSelect();
    EXPECT_EQ(frame.LastSingleChannel, 1);
    EXPECT_EQ(shown(2, 1), firstCycle);
    frame.FlushChart();
    const QColor hexWall(0xD9, 0xEC, 0xD9);
    EXPECT_EQ(plot.axisRect()->backgroundBrush().color(), hexWall);
    form->close();
}

// The frame's commands that the main window serves: the protocol page, the information window,
// and the axis-scale dialog of the on-line charts.
TEST_F(MainFormResults, TheFramesProtocolInformationAndOnLineScaleCommandsReachTheMainWindow) {
    SetAutoStart(false);
    auto form = Start({"archive"});
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    form->PageControl1->setCurrentWidget(form->Analysis);
    // The analysis menu's program information runs the frame's button.
    ASSERT_TRUE(form->Item("InfoProgram_Analysis_submenu")->isEnabled());
    form->Item("InfoProgram_Analysis_submenu")->trigger();
    EXPECT_TRUE(test::WaitUntil([&] { return form->Form_Information->isVisible(); }));
    form->Form_Information->hide();
    frame.View_Program->click();
    EXPECT_EQ(form->PageControl1->currentIndex(), 1);
    EXPECT_EQ(MainForm().WorkStep, 1);
    ASSERT_TRUE(frame.Info_ToolButton->isEnabled());
    frame.Info_ToolButton->click();
    EXPECT_TRUE(test::WaitUntil([&] { return form->Form_Information->isVisible(); }));
    form->Form_Information->hide();

    // On the on-line page the dialog edits the fluorescence chart's record; its Log_Y is off.
    MainForm().WorkStep = 2;
    form->PageControl1->setCurrentIndex(2);
    ASSERT_EQ(form->PageControl1->currentIndex(), 2);
    bool logEnabled = true;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TScale_Form*>(QApplication::activeModalWidget());
        if (!dialog) return;
        answer.stop();
        logEnabled = dialog->Log_Y->isEnabled();
        dialog->AutoScale_Ymax->click();
        dialog->Edit_Ymax->setText("4321");
        dialog->Ok_Button->click();
    });
    answer.start();
    form->On_Line1->Scale_Button->click();
    EXPECT_FALSE(logEnabled);
    EXPECT_FALSE(form->On_Line1->FluorScale.AutoYMax);
    EXPECT_EQ(form->On_Line1->FluorScale.YMax, 4321);
    form->close();
}

// The status bar names the read of the file and follows its lines while it is read.
TEST_F(MainFormResults, TheStatusBarFollowsTheReadOfTheFile) {
    SetAutoStart(false);
    auto form = Start({"archive"});
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    std::vector<std::string> boxes;
    frame.ShowMessage = [&](QMessageBox::Icon, const QString&, const QString& text) { boxes.push_back(text.toStdString()); };
    frame.ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(file_); };
    const auto step = frame.Hooks.StepProgress;
    ASSERT_TRUE(step);
    std::vector<int> positions;
    std::vector<std::string> texts;
    int maximum = 0;
    frame.Hooks.StepProgress = [&](int position) {
        step(position);
        positions.push_back(form->StatusProgressBar->value());
        texts.push_back(form->StatusPanels[4]->text().toStdString());
        maximum = form->StatusProgressBar->maximum();
        EXPECT_TRUE(form->StatusProgressBar->isVisible());
    };
    form->Item("LoadArchiv_submenu")->trigger();
    ASSERT_TRUE(frame.LastLoadOk());
    const std::string bytes = test::ReadFileBytes(file_);
    const auto lines = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
    EXPECT_NEAR(maximum, lines, 1);
    ASSERT_GT(positions.size(), 20u);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_GT(positions.back(), lines * 9 / 10);
    for (const std::string& text : texts) EXPECT_EQ(text, "Данные о запуске...");
    EXPECT_FALSE(form->StatusProgressBar->isVisible());
    EXPECT_TRUE(form->StatusPanels[4]->text().isEmpty());
    form->close();
}

// A new protocol's load starts on fitted curves without the calibration file, on the results
// page, in the tube order of the protocol frame; the re-read of a changed setting keeps the
// operator's order.
TEST_F(MainFormResults, ALoadResetsTheSwitchesAndTheTubeOrderOfANewProtocol) {
    SetAutoStart(false);
    auto form = Start({"archive"});
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    std::vector<std::string> boxes;
    frame.ShowMessage = [&](QMessageBox::Icon, const QString&, const QString& text) { boxes.push_back(text.toStdString()); };
    frame.ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(file_); };
    frame.Open_Result->click();
    ASSERT_TRUE(frame.LastLoadOk());
    // The run's protocol is filled by rows.
    ASSERT_FALSE(form->Create_Protocol1->Order_Pump->isChecked());
    EXPECT_TRUE(frame.LocateRow->isChecked());

    EXPECT_TRUE(frame.Fit_Button->isChecked());
    frame.Fit_Button->setChecked(false);
    frame.Fit_Click();
    ASSERT_FALSE(Fitting_Data);
    CalCoef_FromFile = true;
    frame.LocateProtocol->trigger();
    ASSERT_TRUE(frame.LocateProtocol->isChecked());
    frame.Page_Result->setCurrentWidget(frame.Statistic);
    ASSERT_NE(frame.Page_Result->currentIndex(), 0);

    // The re-read of the temporary copy keeps the order.
    ASSERT_TRUE(frame.SaveResult_ButtonClick());
    frame.Open_ResultClick("Tool_Preference");
    ASSERT_TRUE(frame.LastLoadOk());
    EXPECT_TRUE(frame.LocateProtocol->isChecked());
    EXPECT_TRUE(CalCoef_FromFile);

    frame.Open_Result->click();
    ASSERT_TRUE(frame.LastLoadOk());
    EXPECT_TRUE(frame.Fit_Button->isChecked());
    EXPECT_TRUE(frame.Tool_Fit->isChecked());
    EXPECT_TRUE(Fitting_Data);
    EXPECT_FALSE(CalCoef_FromFile);
    EXPECT_TRUE(frame.LocateRow->isChecked());
    EXPECT_EQ(frame.Page_Result->currentIndex(), 0);
    form->close();
}

// The late rise of curves without a threshold cycle is named after the load when the final-rise
// check of the further preferences is on, and not when it is off.
TEST_F(MainFormResults, TheNegativeResultWarningFollowsTheFinalRiseCheck) {
    // A validity threshold that only the strongest curve passes: the other rising curves have no
    // valid cycle, and their fluorescence grows to the end of the program.
    test::FamilyRun run = test::QualitativeRun();
    run.Tests[0].Preference.Threshold_PositiveResult = 99;
    run.Tests[0].Preference.Threshold_ValidityResult = 99;
    test::WriteFileBytes(file_, test::FamilyResultFileBytes(run));
    auto form = Start({"archive"});
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    std::vector<std::string> boxes;
    frame.ShowMessage = [&](QMessageBox::Icon, const QString&, const QString& text) { boxes.push_back(text.toStdString()); };
    frame.ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(file_); };
    frame.AskSaveChanges = [](const QString&, const QString&) { return QMessageBox::No; };
    const std::string first = AnalysisFrameText("InValid_NegativeResult_0_str", MainForm().LanguageFile);
    const std::string second = AnalysisFrameText("InValid_NegativeResult_1_str", MainForm().LanguageFile);
    ASSERT_FALSE(first.empty());
    // The box names the tube without a valid cycle whose curve rises, with both texts.
    const auto warned = [&] {
        return std::any_of(boxes.begin(), boxes.end(), [&](const std::string& b) {
            return b.rfind(first, 0) == 0 && b.find("A4") != std::string::npos &&
                   b.find("\r\n" + second) != std::string::npos;
        });
    };
    ASSERT_TRUE(OtherPreferences().Loaded);
    OtherPreferences().use_DSignal = true;
    OtherPreferences().Members.DeltaPercent = 20;
    frame.Open_Result->click();
    ASSERT_TRUE(frame.LastLoadOk());
    ASSERT_TRUE(frame.Analysed());
    ASSERT_FALSE(frame.Data.LateRiseReport.empty());
    EXPECT_TRUE(warned());

    boxes.clear();
    OtherPreferences().use_DSignal = false;
    frame.Open_Result->click();
    ASSERT_TRUE(frame.LastLoadOk());
    EXPECT_FALSE(warned());
    form->close();
}

}  // namespace
}  // namespace lumora
