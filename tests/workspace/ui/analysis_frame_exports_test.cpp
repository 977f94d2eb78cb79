// The analysis frame's export commands on a loaded and analysed run: the XML protocol form, the
// short result XML and the export text through the LIS export form, the batch LIS export, the
// grid copies, the data files and the e-mail hand-off.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>

#include <regex>

#include "analysis_frame_fixture.h"
#include "export/export_text.h"
#include "export/export_texts.h"
#include "export/lis_batch.h"
#include "export/ui/form_xml.h"
#include "export/xml_protocol_file.h"
#include "platform/codepage.h"
#include "platform/condition_wait.h"
#include "platform/paths.h"
#include "platform/temp_folder.h"
#include "protocol/run_arrays.h"
#include "shell/other_preferences_model.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"
#include "workspace/ui/result_grid_view.h"

namespace lumora::test {
namespace {

class FrameExports : public AnalysisFrameTest {
protected:
    void SetUp() override {
        AnalysisFrameTest::SetUp();
        // The runs of these tests carry no report data of the outside library.
        file_ = Load();
        LoadedRun().Content.ReportData.clear();
        LoadedRun().Content.ReportHash.clear();
        frame_->ChooseSaveFile = [this](const ui::FileDialogComponent& dialog, const QString& proposed) {
            dialogs_.push_back(dialog.Title().toStdString() + " | " + proposed.toStdString());
            return saveAs_;
        };
        frame_->PutOnClipboard = [this](const std::string& text) { clipboard_ = text; };
    }
    std::string file_;
    QString saveAs_;
    std::vector<std::string> dialogs_;
    std::string clipboard_;
};

TEST_F(FrameExports, TheXmlProtocolFormShowsTheProtocolOfTheLoadedRun) {
    MakeTempXmlFileName();
    bool shown = false;
    frame_->RunXmlProtocolForm = [&](TForm_XMLResult& form) {
        form.show();
        ASSERT_TRUE(PollUntil([&] {
            QApplication::processEvents();
            return !form.XmlFileName.empty() && form.ProgressBar->isHidden();
        }));
        shown = true;
    };
    EXPECT_FALSE(frame_->xml_protocolClick()) << "nothing to convert";
    EXPECT_TRUE(shown);
    const std::string protocol = ReadFileBytes(XmlProtocolFileName());
    EXPECT_NE(protocol.find("<measurements>"), std::string::npos);
    EXPECT_NE(protocol.find("<nameTest>" + std::string(kAnalysableTestName) + "</nameTest>"), std::string::npos);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(FrameExports, ResultXmlAndExportTextGoThroughTheExportForm) {
    saveAs_ = QString::fromStdString((dir_ / "mine").string());
    frame_->RunLisForm = [](TForm_XML& form) {
        form.show();
        form.Button_Ok->click();
    };
    frame_->SaveAs_ToolButtonClick();
    const std::string xml = ReadFileBytes(dir_ / "mine.xml");
    EXPECT_NE(xml.find("<Tubes number=\"A1\">"), std::string::npos);
    // The work files lie in the program's own temporary folder, not in the program folder.
    EXPECT_EQ(ReadFileBytes(platform::ProcessTempDir() / "result.xml"), xml);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Application_Dir) / "result.xml"));

    frame_->ExportAs_ToolButtonClick();
    const std::string text = ReadFileBytes(dir_ / "mine.txt");
    std::string expected;
    for (const std::string& line : ExportTextLines(frame_->ExportRunOfFrame(), false)) expected += line + "\r\n";
    EXPECT_EQ(text, platform::ToCp1251(expected));
    EXPECT_NE(text.find("\r\nA1\tS1\t" + std::string(kAnalysableTestName) + "\t2\t"), std::string::npos) << text;
}

// The short result XML, the export text and the LIS package propose the run's own name in the
// results folder, or in the export folder once one is set; the spreadsheet copy stays with the
// results.
TEST_F(FrameExports, TheExportDialogsOpenWithTheRunsNameInTheResultsOrExportFolder) {
    frame_->RunLisForm = [](TForm_XML& form) {
        form.show();
        form.Button_Ok->click();
    };
    const std::string run = std::filesystem::path(file_).stem().string();
    ASSERT_FALSE(run.empty());
    MainForm().ResultDir = (dir_ / "results").string();
    std::filesystem::create_directories(MainForm().ResultDir);
    auto proposed = [&] { return dialogs_.back().substr(dialogs_.back().find("| ") + 2); };
    const std::string results = (std::filesystem::path(MainForm().ResultDir) / run).string();
    frame_->SaveAs_ToolButtonClick();
    EXPECT_EQ(proposed(), results);
    frame_->ExportAs_ToolButtonClick();
    EXPECT_EQ(proposed(), results);
    EXPECT_FALSE(frame_->ExportQuorvexLIS_ButtonClick());
    EXPECT_EQ(proposed(), results);
    const OtherPreferenceState saved = ExportIntoLisFolder("77");
    frame_->SaveAs_ToolButtonClick();
    EXPECT_EQ(proposed(), (dir_ / "lis" / run).string());
    frame_->ExportAs_ToolButtonClick();
    EXPECT_EQ(proposed(), (dir_ / "lis" / run).string());
    OtherPreferences().Members.ForbidName = false;
    EXPECT_FALSE(frame_->ExportQuorvexLIS_ButtonClick());
    EXPECT_EQ(proposed(), (dir_ / "lis" / run).string());
    frame_->CopyToExcelClick();
    EXPECT_EQ(proposed(), results);
    OtherPreferences() = saved;
    EXPECT_EQ(dialogs_.size(), 7u);
}

// From the moment its file is fixed until its closing box, the LIS export shows in the status bar
// what it does, its steps going up to the last.
TEST_F(FrameExports, TheLisExportShowsItsProgressUntilItsClosingBox) {
    const OtherPreferenceState saved = ExportIntoLisFolder("77");
    std::vector<std::string> seen;
    std::vector<int> steps;
    frame_->Hooks.BeginProgress = [&](int maximum, const std::string& text) {
        seen.push_back("begin " + std::to_string(maximum) + " " + text);
    };
    frame_->Hooks.StepProgress = [&](int position) {
        seen.push_back("step");
        steps.push_back(position);
    };
    frame_->Hooks.EndProgress = [&] { seen.push_back("end"); };
    frame_->ShowMessage = [&](QMessageBox::Icon, const QString&, const QString&) { seen.push_back("box"); };
    EXPECT_TRUE(frame_->ExportQuorvexLIS_ButtonClick());
    OtherPreferences() = saved;
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen.front(), "begin 3 " + frame_->ExportQuorvexLIS_Button->toolTip().toStdString());
    EXPECT_EQ(seen[1], "step");
    EXPECT_EQ(seen[seen.size() - 2], "end");
    EXPECT_EQ(seen.back(), "box");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "end"), 1);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_EQ(steps.back(), 3);
}

TEST_F(FrameExports, TheBatchExportWritesThePackageIntoTheExportFolder) {
    const OtherPreferenceState saved = ExportIntoLisFolder("77");
    OtherPreferenceState& other = OtherPreferences();
    other.Members.InfoChannelOn = true;
    bool closed = false;
    frame_->CloseMainWindow = [&] { closed = true; };
    EXPECT_TRUE(frame_->ExportQuorvexLIS_ButtonClick());
    other = saved;
    const std::string package = ReadFileBytes(dir_ / "lis" / "77.xml");
    EXPECT_NE(package.find("<plate id=\"77\">"), std::string::npos);
    EXPECT_NE(package.find("<channel name=\"Fam\">"), std::string::npos);
    EXPECT_TRUE(dialogs_.empty()) << "the name is not asked";
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find((dir_ / "lis" / "77.xml").string()), std::string::npos) << boxes_[0];
    EXPECT_FALSE(closed) << "only /ExitAfterExport closes the program";
}

TEST_F(FrameExports, APackageThatWasNotWrittenIsAFailureAndTheOlderOneStays) {
    const OtherPreferenceState saved = ExportIntoLisFolder("77");
    OtherPreferenceState& other = OtherPreferences();
    const std::filesystem::path target = dir_ / "lis" / "77.xml";
    ASSERT_TRUE(frame_->ExportQuorvexLIS_ButtonClick());
    const std::string older = ReadFileBytes(target);
    // The laboratory's stylesheet fails: this run's package is never made.
    WriteFileBytes(dir_ / "bad.xsl", "<xsl:stylesheet");
    other.Members.UseXslt = true;
    other.Members.XsltFileName = (dir_ / "bad.xsl").string();
    boxes_.clear();
    const bool written = frame_->ExportQuorvexLIS_ButtonClick();
    other = saved;
    EXPECT_FALSE(written) << "the package of an earlier export is not this run's";
    EXPECT_EQ(ReadFileBytes(target), older);
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0], kXslErrorText);
    EXPECT_NE(boxes_[1].find(target.string() + "\r\n"), std::string::npos) << "the failure box names the file: " << boxes_[1];
}

// Protocol numbers that differ only after their last "." name two packages, and the LIS
// button replaces a package of another run only when the user says so; the same run's package
// goes again without a question.
TEST_F(AnalysisFrameTest, TheLisButtonReplacesAnotherRunsPackageOnlyWhenTheUserSaysSo) {
    std::vector<std::string> asked;
    bool answer = false;
    frame_->ConfirmExport = [&](const QString&, const QString& text) {
        asked.push_back(text.toStdString());
        return answer;
    };
    const auto text = [](const char* key) { return ExportText(kAnalysisViewFormName, key, MainForm().LanguageFile); };
    const std::string first = Load({}, "first");
    const OtherPreferenceState saved = ExportIntoLisFolder("12.5");
    frame_->Tool_ExportLIS->click();
    const std::filesystem::path target = dir_ / "lis" / "12.5.xml";
    const std::string package = ReadFileBytes(target);
    ASSERT_NE(package.find("<plate id=\"12.5\">"), std::string::npos) << package.substr(0, 300);

    const std::string second = Load({}, "second");
    frame_->Data.ProtocolNumber = "12.6";
    frame_->Tool_ExportLIS->click();
    EXPECT_NE(ReadFileBytes(dir_ / "lis" / "12.6.xml").find("<plate id=\"12.6\">"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(target), package) << "12.6 is another package than 12.5";
    EXPECT_TRUE(asked.empty());

    // The second run under the first one's number: the user is asked, and a no keeps the first
    // run's package byte for byte.
    frame_->Data.ProtocolNumber = "12.5";
    boxes_.clear();
    frame_->Tool_ExportLIS->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], text("ExportOtherRunPackage_str") + " " + target.string() + "\r\n" + text("ExportOtherRunFile_str") + " " +
                            first + " (12.5)\r\n" + text("ExportReplaceAsk_str"));
    EXPECT_EQ(ReadFileBytes(target), package);
    EXPECT_TRUE(boxes_.empty()) << "a no ends the export quietly";
    answer = true;
    frame_->Tool_ExportLIS->click();
    EXPECT_NE(ReadFileBytes(target).find("ProtocolPath=\"" + second + "\""), std::string::npos);
    // Now it is this run's package: exported again without a question.
    asked.clear();
    answer = false;
    boxes_.clear();
    frame_->Tool_ExportLIS->click();
    EXPECT_TRUE(asked.empty());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find(target.string()), std::string::npos) << boxes_[0];
    OtherPreferences() = saved;
}

TEST_F(FrameExports, CopiesOfTheResultsGrid) {
    ASSERT_NE(ID_Lang, 0) << "the English interface";
    frame_->CopyToClipBoardClick();
    // The numbers leave with the point the English grid shows, never with a decimal comma.
    EXPECT_TRUE(std::regex_search(clipboard_, std::regex("\\t[0-9]+\\.[0-9]"))) << clipboard_;
    EXPECT_FALSE(std::regex_search(clipboard_, std::regex("[0-9],[0-9]"))) << clipboard_;
    EXPECT_NE(clipboard_.find("\r\n"), std::string::npos);
    EXPECT_EQ(clipboard_.find("\t-1,0"), std::string::npos) << "no Ct reads as a blank";
    EXPECT_EQ(ReadFileBytes(platform::ProcessTempDir() / "CB_copy.txt"), platform::ToCp1251(clipboard_ + "\r\n"));
    saveAs_ = QString::fromStdString((dir_ / "table.txt").string());
    frame_->CopyToExcelClick();
    const std::string sheet = ReadFileBytes(dir_ / "table.txt.csv");
    EXPECT_EQ(sheet.find('\t'), std::string::npos);
    std::string expected = platform::ToCp1251(clipboard_ + "\r\n");
    std::replace(expected.begin(), expected.end(), '\t', ';');
    EXPECT_EQ(sheet, expected);
    ASSERT_FALSE(dialogs_.empty());
    const std::string run = std::filesystem::path(file_).stem().string();
    // No results folder was chosen: the guest's.
    ASSERT_TRUE(MainForm().ResultDir.empty());
    EXPECT_EQ(dialogs_.back().substr(dialogs_.back().find("| ") + 2), (platform::ResultsDir() / run).string())
        << "the run's name in the results folder";
}

// The column copy takes the four channels' Cts of the all-channels view, one number a line, each
// as the grid shows it; the grids of the other kinds and views, whose columns are no such four
// numbers, do not offer it.
TEST_F(FrameExports, TheColumnCopyIsOfferedForTheAllChannelsCtsOnly) {
    EXPECT_FALSE(frame_->CopyToColumn->isEnabled()) << "a qualitative run";
    AnalysableRun run;
    run.TestKind = TestKind::RelativeNorm;
    Load(run, "channels");
    ASSERT_EQ(frame_->Box_AllChannel->currentIndex(), 0);
    ASSERT_TRUE(frame_->CopyToColumn->isEnabled());
    frame_->CopyToColumn->trigger();
    const std::vector<std::string> lines = SplitLines(clipboard_);
    ASSERT_EQ(lines.size(), 4u * kAnalysableUsedTubes) << clipboard_;
    for (int row = 1; row <= kAnalysableUsedTubes; ++row)
        for (int col = 2; col <= 5; ++col) {
            const std::string cell = frame_->ResultTable.Cell(col, row);
            const std::string& copied = lines[static_cast<std::size_t>(4 * (row - 1) + col - 2)];
            EXPECT_EQ(copied, std::atof(cell.c_str()) > 0 ? cell : "0") << "row " << row << " column " << col;
        }
    EXPECT_NE(std::count(lines.begin(), lines.end(), "0"), static_cast<long>(lines.size())) << "the rising tubes' Cts";
    frame_->Box_AllChannel->setCurrentIndex(2);
    frame_->Box_AllChannelCloseUp();
    EXPECT_FALSE(frame_->CopyToColumn->isEnabled());
    frame_->Box_AllChannel->setCurrentIndex(0);
    frame_->Box_AllChannelCloseUp();
    EXPECT_TRUE(frame_->CopyToColumn->isEnabled());
}

TEST_F(FrameExports, DataFilesOfTheChart) {
    saveAs_ = QString::fromStdString((dir_ / "chart.dat").string());
    frame_->SaveDataChartClick();
    const std::string chart = ReadFileBytes(dir_ / "chart.txt");
    EXPECT_EQ(chart.rfind("\r\n", 0), 0u);
    EXPECT_EQ(std::count(chart.begin(), chart.end(), '\n'), 40) << "one line per cycle";

    frame_->FastSaveDataClick();
    const std::filesystem::path app = Application_Dir;
    const std::string temperature = ReadFileBytes(app / "Temperature.dat");
    EXPECT_EQ(temperature.rfind(" 1.0\r\n 2.0\r\n", 0), 0u) << temperature.substr(0, 20);
    EXPECT_TRUE(std::filesystem::exists(app / "Fam.dat"));
    EXPECT_TRUE(std::filesystem::exists(app / "Hex.dat"));
    EXPECT_EQ(frame_->Fluor_Type->currentIndex(), 1);

    WriteFileBytes(app / "Import_color.dat", "2\r\n0\r\n");
    frame_->Import_colorClick();
    EXPECT_EQ(Ana_ColorPump[0], 0xFF0000);
    EXPECT_EQ(Ana_ColorPump[1], 0x0000FF);
    EXPECT_EQ(Ana_ColorPump[2], 0x00FFFF);
    frame_->Export_colorClick();
    EXPECT_TRUE(std::filesystem::exists(app / "Export_color.dat"));

    frame_->ChooseFolder = [this](const std::string&, const std::string&) { return (dir_ / "calibration").string(); };
    std::filesystem::create_directories(dir_ / "calibration");
    frame_->OpticCalibration_ToolButtonClick();
    for (const char* dye : {"fam", "hex", "rox", "cy5", "cy5.5"})
        EXPECT_TRUE(std::filesystem::exists(dir_ / "calibration" / ("optic_" + std::string(dye) + ".dat"))) << dye;
    EXPECT_EQ(frame_->CalibrationDir, (dir_ / "calibration").string());
    frame_->UnequalCalibration_ToolButtonClick();
    EXPECT_EQ(ReadFileBytes(dir_ / "calibration" / "unequal.une").rfind("Fam 0\t", 0), 0u);

    // "mc.dat" lands in the working folder.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir_.Path());
    frame_->Info_MCClick();
    std::filesystem::current_path(before);
    EXPECT_EQ(std::count(boxes_.begin(), boxes_.end(), "File saved!"), 1);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "mc.dat"));
}

TEST_F(FrameExports, TheMailProgramGetsTheResultFile) {
    const char* before = std::getenv("LUMORA_BIN_DIR");
    const std::string saved = before ? before : "";
    setenv("LUMORA_BIN_DIR", dir_.Path().c_str(), 1);
    frame_->Email_ToolButtonClick();
    ASSERT_EQ(boxes_.size(), 1u) << "a missing mail program is told";
    const auto out = dir_ / "mail.txt";
    WriteFileBytes(dir_ / "LM_Email", "#!/bin/sh\necho \"$1\" > \"" + out.string() + ".part\" && mv \"" + out.string() + ".part\" \"" +
                                          out.string() + "\"\n");
    ::chmod((dir_ / "LM_Email").c_str(), 0700);
    frame_->Email_ToolButtonClick();
    EXPECT_TRUE(PollUntil([&] { return std::filesystem::exists(out); }));
    EXPECT_EQ(ReadFileBytes(out), frame_->Data.ResultFileName + "\n");
    if (before) setenv("LUMORA_BIN_DIR", saved.c_str(), 1);
    else unsetenv("LUMORA_BIN_DIR");
}

// A quantitative tube whose target and internal control both failed is invalid, not negative:
// the LIS package and the short result XML carry the grid's invalid word, not "0".
TEST_F(AnalysisFrameTest, AnInvalidQuantitativeTubeIsExportedAsInvalid) {
    AnalysableRun run;
    run.TestKind = TestKind::Quantitative;
    run.TypeFluor = 0x21;  // Fam target, Hex internal control
    Load(run);
    LoadedRun().Content.ReportData.clear();
    LoadedRun().Content.ReportHash.clear();
    const std::string invalid = frame_->ViewTexts.Grid.Invalid;
    ASSERT_FALSE(invalid.empty());
    // Tube 7 (S7) stays flat in both channels.
    ASSERT_EQ(frame_->ResultTable.Cell(4, 7), invalid);
    ASSERT_NE(frame_->ResultTable.Cell(4, 1), invalid);
    const std::string word = platform::ToCp1251(invalid);

    const OtherPreferenceState saved = ExportIntoLisFolder("80");
    EXPECT_TRUE(frame_->ExportQuorvexLIS_ButtonClick());
    OtherPreferences() = saved;
    const std::string package = ReadFileBytes(dir_ / "lis" / "80.xml");
    const std::size_t cell = package.find("name=\"S7\"");
    ASSERT_NE(cell, std::string::npos) << package.substr(0, 2000);
    const std::string element = package.substr(cell, package.find("</cell>", cell) - cell);
    EXPECT_NE(element.find("value=\"" + word + "\""), std::string::npos) << element;

    frame_->ChooseSaveFile = [this](const ui::FileDialogComponent&, const QString&) {
        return QString::fromStdString((dir_ / "short").string());
    };
    frame_->RunLisForm = [](TForm_XML& form) {
        form.show();
        form.Button_Ok->click();
    };
    frame_->SaveAs_ToolButtonClick();
    const std::string xml = ReadFileBytes(dir_ / "short.xml");
    const std::size_t tube = xml.find("<id>S7</id>");
    ASSERT_NE(tube, std::string::npos) << xml.substr(0, 2000);
    const std::string tubes = xml.substr(tube, xml.find("</Tubes>", tube) - tube);
    EXPECT_NE(tubes.find("<result>" + word + "</result>"), std::string::npos) << tubes;
}

// The results exports of the frame, each through its tool: the LIS package, the short result
// XML and the export text.
struct ResultsExport {
    const char* Name;
    QToolButton* TAnalysisPCR::*Tool;
};
constexpr ResultsExport kResultsExports[] = {{"LIS", &TAnalysisPCR::Tool_ExportLIS},
                                             {"short XML", &TAnalysisPCR::SaveAs_ToolButton},
                                             {"export text", &TAnalysisPCR::ExportAs_ToolButton}};

// A run that ended before its first measurement, and one that was opened without its analysis,
// have no results: every results export says so and writes nothing.
TEST_F(AnalysisFrameTest, ARunWithoutResultsIsExportedByNoResultsExport) {
    const std::string bytes = AnalysableResultFileBytes();
    struct Case {
        const char* Name;
        std::string Bytes;
        bool AutoAnalysis;
        const char* Key;
    } cases[] = {
        {"no measurements", WithoutMeasurementsBytes(bytes), true, "ExportNoMeasurements_str"},
        {"not analysed", bytes, false, "ExportNotAnalysed_str"},
    };
    int forms = 0;
    frame_->RunLisForm = [&](TForm_XML&) { ++forms; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = (dir_ / (std::string(c.Name) + ".r96")).string();
        WriteFileBytes(file, c.Bytes);
        AutoStart_Analysis = c.AutoAnalysis;
        frame_->ChooseOpenFile = [file](const ui::FileDialogComponent&) { return QString::fromStdString(file); };
        frame_->Open_ResultClick("Open_Result");
        ASSERT_EQ(frame_->Data.ResultFileName, file);
        ASSERT_FALSE(frame_->Analysed());
        const OtherPreferenceState saved = ExportIntoLisFolder("90");
        std::filesystem::remove(platform::ProcessTempDir() / "Export.txt");
        for (const ResultsExport& e : kResultsExports) {
            SCOPED_TRACE(e.Name);
            boxes_.clear();
            (frame_.get()->*e.Tool)->click();
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_EQ(boxes_[0], ExportText(kAnalysisViewFormName, c.Key, MainForm().LanguageFile) + "\r\n" + file);
        }
        OtherPreferences() = saved;
        EXPECT_TRUE(std::filesystem::is_empty(dir_ / "lis"));
        EXPECT_FALSE(std::filesystem::exists(platform::ProcessTempDir() / "Export.txt"));
    }
    AutoStart_Analysis = true;
    EXPECT_EQ(forms, 0) << "no export form was shown";
}

// Chooses an item of the frame's method list as the user does: the list opened, the item
// clicked.
void ChooseMethod(TAnalysisPCR& frame, int item) {
    QComboBox* box = frame.Cp_Ct_Method;
    box->showPopup();
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(WaitUntil([&] { return list->isVisible(); }));
    const QPoint at = list->visualRect(list->model()->index(item, 0)).center();
    QTest::mouseMove(list->viewport(), at);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(WaitUntil([&] { return !list->isVisible(); }));
    ASSERT_EQ(box->currentIndex(), item);
}

// The raw-data view empties every result (no threshold cycle, no verdict): no results export
// takes them. The raw-data method and the raised baseline button both give it; each export says
// why and writes nothing, and the analysed package in the export folder stays byte for byte.
// Back on an analysis method the same results go out again.
TEST_F(AnalysisFrameTest, TheRawDataViewIsExportedByNoResultsExport) {
    const std::string file = Load();
    LoadedRun().Content.ReportData.clear();
    LoadedRun().Content.ReportHash.clear();
    const OtherPreferenceState saved = ExportIntoLisFolder("92");
    const std::filesystem::path target = dir_ / "lis" / "92.xml";
    ASSERT_TRUE(frame_->ExportQuorvexLIS_ButtonClick());
    const std::string analysed = ReadFileBytes(target);
    const std::string positive = frame_->ResultTable.Cell(4, 1);
    ASSERT_NE(analysed.find("name=\"S1\""), std::string::npos);
    int forms = 0;
    frame_->RunLisForm = [&](TForm_XML&) { ++forms; };
    const std::string refused = ExportText(kAnalysisViewFormName, "ExportRawDataView_str", MainForm().LanguageFile) + "\r\n" + file;
    // Each export from the raw-data view; `raw` makes it (the channel selector that the LIS
    // export runs at its end applies the chosen method again, which presses the baseline).
    const auto everyExportRefuses = [&](const char* view, const std::function<void()>& raw) {
        SCOPED_TRACE(view);
        std::filesystem::remove(platform::ProcessTempDir() / "Export.txt");
        for (const ResultsExport& e : kResultsExports) {
            SCOPED_TRACE(e.Name);
            raw();
            ASSERT_EQ(frame_->ResultTable.Cell(4, 1), "-1") << "the view's results are emptied";
            boxes_.clear();
            (frame_.get()->*e.Tool)->click();
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_EQ(boxes_[0], refused);
        }
        EXPECT_EQ(forms, 0) << "no export form was shown";
        EXPECT_FALSE(std::filesystem::exists(platform::ProcessTempDir() / "Export.txt"));
        EXPECT_EQ(ReadFileBytes(target), analysed);
    };

    everyExportRefuses("raw-data method", [&] {
        if (frame_->Cp_Ct_Method->currentIndex() != 0) ChooseMethod(*frame_, 0);
        EXPECT_FALSE(frame_->BaseLine_Button->isChecked());
    });
    // The result file saved from the raw-data view is the one saved from the analysed view: a
    // save takes nothing of the view.
    std::string saveAs;
    frame_->ChooseSaveFile = [&](const ui::FileDialogComponent&, const QString&) { return QString::fromStdString(saveAs); };
    saveAs = (dir_ / "raw.r96").string();
    ASSERT_TRUE(frame_->SaveResult_ButtonClick("Tool_Save"));
    ChooseMethod(*frame_, 3);
    saveAs = (dir_ / "analysed.r96").string();
    ASSERT_TRUE(frame_->SaveResult_ButtonClick("Tool_Save"));
    EXPECT_EQ(ReadFileBytes(dir_ / "raw.r96"), ReadFileBytes(dir_ / "analysed.r96"));
    ASSERT_TRUE(frame_->BaseLine_Button->isChecked());
    EXPECT_EQ(frame_->ResultTable.Cell(4, 1), positive);
    boxes_.clear();
    EXPECT_TRUE(frame_->ExportQuorvexLIS_ButtonClick());
    EXPECT_EQ(ReadFileBytes(target), analysed) << "the analysed results as before";

    everyExportRefuses("baseline raised", [&] {
        if (frame_->BaseLine_Button->isChecked()) QTest::mouseClick(frame_->BaseLine_Button, Qt::LeftButton);
        EXPECT_FALSE(frame_->BaseLine_Button->isChecked());
    });
    if (!frame_->BaseLine_Button->isChecked()) QTest::mouseClick(frame_->BaseLine_Button, Qt::LeftButton);
    EXPECT_EQ(frame_->ResultTable.Cell(4, 1), positive);
    EXPECT_TRUE(frame_->ExportQuorvexLIS_ButtonClick());
    EXPECT_EQ(ReadFileBytes(target), analysed);
    OtherPreferences() = saved;
}

// A file cut inside a measurement line, with a damaged one, cut at a line end inside a
// measurement, or between two before its program's last one (and not sealed), is analysed on
// the whole measurements before it; their results go out only when the user says so after being
// told the file, its line and the last whole measurement.
TEST_F(AnalysisFrameTest, TheResultsOfACutFileAreExportedOnlyWhenTheUserAgrees) {
    const std::string bytes = AnalysableResultFileBytes();
    struct Case {
        const char* Name;
        std::string Bytes;
        const char* Reason;
        int Points;
        std::string Last;  // the last measurement as the reason names it
        int Line;          // the measurement line named
    };
    const Case cases[] = {
        {"cut inside the line", CutInsideMeasurementLine(bytes, 199, 40), "ExportCutRun_str", 39, "39", 199},
        {"a word for a reading", WithReadingNotANumber(bytes, 199, 40), "ExportDamagedRun_str", 39, "39", 199},
        {"cut at a line end inside a measurement", CutAfterMeasurementLine(bytes, 197), "ExportCutMeasurement_str", 39, "39",
         195},
        {"cut between two measurements", CutAfterMeasurementLine(bytes, 184), "ExportShortRun_str", 37, "37 / 40", 184},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = (dir_ / "cut.r96").string();
        WriteFileBytes(file, c.Bytes);
        frame_->ChooseOpenFile = [file](const ui::FileDialogComponent&) { return QString::fromStdString(file); };
        frame_->Open_ResultClick("Open_Result");
        ASSERT_TRUE(frame_->Analysed());
        ASSERT_EQ(frame_->Data.PointsCount, c.Points);
        std::vector<std::string> asked;
        bool answer = false;
        frame_->ConfirmExport = [&](const QString&, const QString& text) {
            asked.push_back(text.toStdString());
            return answer;
        };
        int forms = 0;
        frame_->RunLisForm = [&](TForm_XML&) { ++forms; };
        const OtherPreferenceState saved = ExportIntoLisFolder("91");
        for (const ResultsExport& e : kResultsExports) {
            SCOPED_TRACE(e.Name);
            asked.clear();
            (frame_.get()->*e.Tool)->click();
            ASSERT_EQ(asked.size(), 1u);
            const auto text = [](const char* key) { return ExportText(kAnalysisViewFormName, key, MainForm().LanguageFile); };
            EXPECT_EQ(asked[0], text(c.Reason) + " " + c.Last + "\r\n" + file + ", line " +
                                    std::to_string(FileLineOfMeasurementLine(bytes, c.Line)) + "\r\n" + text("ExportCutRunAsk_str"));
        }
        EXPECT_EQ(forms, 0);
        EXPECT_TRUE(std::filesystem::is_empty(dir_ / "lis"));
        answer = true;
        EXPECT_TRUE(frame_->ExportQuorvexLIS_ButtonClick());
        OtherPreferences() = saved;
        const std::filesystem::path package = dir_ / "lis" / "91.xml";
        EXPECT_NE(ReadFileBytes(package).find("<plate id=\"91\">"), std::string::npos);
        std::filesystem::remove(package);
    }
}

// The cycles the outside report library reads: in a channel the tubes use but the run's
// instrument does not have, a curve without a cycle is marked "not measured" (-2.0).
TEST_F(AnalysisFrameTest, ChannelsTheInstrumentDoesNotHaveAreMarkedNotMeasured) {
    struct Case {
        const char* Name;
        int DeviceMask;
        int Unexposed;
        bool HexMarked;
    };
    const Case cases[] = {
        {"an instrument without Hex", 0x1, -1, true},
        // The load warns of the Hex line without exposure, but the instrument has the channel.
        {"Hex without exposure", 0x1F, 1, false},
        {"every channel measured", 0x1F, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        AnalysableRun run;
        run.TypeFluor = 0x11;  // Fam and Hex targets
        run.FluorDeviceMask = c.DeviceMask;
        run.UnexposedChannel = c.Unexposed;
        boxes_.clear();
        Load(run, c.Name);
        if (c.DeviceMask != 0x1F || c.Unexposed >= 0) {
            EXPECT_FALSE(boxes_.empty()) << "the load warned";
        }
        int marked = 0;
        int notRisen = 0;
        for (int t = 0; t < kAnalysableUsedTubes; ++t) {
            const double hex = frame_->Data.CtValue[static_cast<std::size_t>(frame_->Data.Cell(1, t))];
            const double fam = frame_->Data.CtValue[static_cast<std::size_t>(frame_->Data.Cell(0, t))];
            EXPECT_NE(fam, -2.0) << t;
            if (!(hex > 0.0)) ++notRisen;
            if (hex == -2.0) ++marked;
        }
        ASSERT_GT(notRisen, 0);
        EXPECT_EQ(marked, c.HexMarked ? notRisen : 0);
    }
}

}  // namespace
}  // namespace lumora::test
