// The outside report library on the analysis frame: its result panel on a Cp_All run (a report
// form chosen in the analysis types shows that method's results for the chosen test, the
// library's report settings go into the chosen test), the panel's size and close, the tubes
// left out of its reports, and a plugin folder without the library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <qcustomplot.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "app/plot_checks.h"
#include "app/result_pages_fixture.h"
#include "app/ui_helpers.h"
#include "export/report_link.h"
#include "export/lis_batch.h"
#include "export/xml_protocol_file.h"
#include "resultfile/result_file_reader.h"
#include "shell/text_lines.h"
#include "platform/temp_folder.h"
#include "shell/main_state.h"
#include "shell/other_preferences_model.h"
#include "testdefs/test_kinds.h"
#include "workspace/workspace_texts.h"
#include "workspace/ui/select_form.h"
#include "testdefs/report_library.h"
#include "workspace/ui/analysis_pcr.h"
#include "shell/base64.h"
#include "shell/preferences.h"
#include "support/test_support.h"
#include "testdefs/test_info.h"

namespace lumora {
namespace {

const std::filesystem::path kLibrary = std::filesystem::path(LUMORA_TEST_REPORT_LIBRARY_DIR) / "libQZReport2.so";

// The stand-in library's record of calls and its callbacks (the frame loads the same file).
struct StandIn {
    void* handle = ::dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ~StandIn() {
        if (handle) ::dlclose(handle);
    }
    std::string Log() const {
        char* text = reinterpret_cast<char* (*)()>(::dlsym(handle, "TestReportLog"))();
        std::string out(text);
        reinterpret_cast<void (*)(char*)>(::dlsym(handle, "ReportLibraryFree"))(text);
        return out;
    }
    void Clear() const { reinterpret_cast<void (*)()>(::dlsym(handle, "TestReportLogClear"))(); }
    int Call(const char* what, const char* a = "", const char* b = "", const char* c = "") const {
        return reinterpret_cast<int (*)(const char*, const char*, const char*, const char*)>(::dlsym(handle, "TestReportCall"))(
            what, a, b, c);
    }
};

class CpAllPanel : public test::ResultPagesFixture {
protected:
    void SetUp() override {
        ResultPagesFixture::SetUp();
        ::setenv("LUMORA_PLUGIN_DIR", kLibrary.parent_path().c_str(), 1);
        const std::filesystem::path forms = std::filesystem::path(Application_Dir) / "Forms";
        std::filesystem::create_directories(forms);
        test::WriteFileBytes(forms / "quality.qzr", "form");
    }
    void TearDown() override {
        ResultPagesFixture::TearDown();
        ::unsetenv("LUMORA_PLUGIN_DIR");
    }
    // The Cp_All run whose first test is shown by the report form "quality", on its page.
    TAnalysisPCR& OpenQualityRun() {
        test::FamilyRun run = test::CpAllRun();
        run.Tests[0].CpAll.CpALL_progMethod = "quality";
        TAnalysisPCR& frame = Open(run, 0);
        EXPECT_EQ(frame.Selection.CurrentAnalysis, 19);
        return frame;
    }
    static int ItemWithData(const QComboBox* box, int data) {
        for (int i = 0; i < box->count(); ++i)
            if (box->itemData(i).toInt() == data) return i;
        return -1;
    }
    static int ItemWithText(const QComboBox* box, const QString& text) {
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i).trimmed() == text) return i;
        return -1;
    }
};

// The main window appends the genotype item and the report forms once, after the 32 built-in
// analysis types, and the frame keeps the forms' captions.
TEST_F(CpAllPanel, TheReportFormsFollowTheGenotypeItemOnce) {
    auto form = std::make_unique<TMainForm>(std::vector<std::string>{"archive"});
    const QComboBox* types = form->AnalysisPCR1->TypeANALYSIS;
    ASSERT_EQ(types->count(), 36);
    EXPECT_EQ(types->itemText(32), "----------");
    EXPECT_EQ(types->itemText(33), "   SNP_4");
    EXPECT_EQ(types->itemText(34), "----------");
    EXPECT_EQ(types->itemText(35), "   quality");
    EXPECT_EQ(form->AnalysisPCR1->ReportFormNames, (std::vector<std::string>{"$quality$:Qualitative package (2.14)"}));
    form->close();
}

TEST_F(CpAllPanel, AChosenTestShowsItsReportFormsResultsAndTheSettingsGoIntoIt) {
    const StandIn standIn;
    ASSERT_TRUE(standIn.handle) << ::dlerror();
    test::FamilyRun run = test::CpAllRun();
    run.Tests[0].CpAll.CpALL_progMethod = "quality";
    TAnalysisPCR& frame = Open(run, 0);
    ASSERT_TRUE(frame.ReportLib && frame.ReportLib->Library) << "the frame did not load the library";
    const int test = ItemWithData(frame.Test_Type, 0);
    ASSERT_GE(test, 0);
    frame.Location_Num->setChecked(true);

    // The test chosen in the test list: its report form is chosen in the analysis types, and
    // the library shows that form's results for the test.
    standIn.Clear();
    frame.Test_Type->setCurrentIndex(test);
    frame.Test_TypeCloseUp();
    EXPECT_EQ(frame.TypeANALYSIS->currentIndex(), ItemWithText(frame.TypeANALYSIS, "quality"));
    const std::string log = standIn.Log();
    EXPECT_NE(log.find("CloseResults\nShowResults .xml [quality] [0]\nChangePositionColInResults 0\n"), std::string::npos) << log;
    ASSERT_NE(frame.CpALL_Page, nullptr);
    EXPECT_EQ(frame.Page_Result->currentWidget(), frame.CpALL_Page);
    EXPECT_EQ(frame.Page_Result->tabText(frame.Page_Result->indexOf(frame.CpALL_Page)), "Qualitative package (2.14)");

    // The library's settings of the report form are stored in the chosen test (the test list
    // shows its name; its number is the item's).
    ASSERT_FALSE(frame.IsProtocolChanged());
    standIn.Call("settings", "<cfg a=\"1\"/>");
    EXPECT_EQ(Test_Table[0].reportSettings, EncodeBase64(std::string_view("<cfg a=\"1\"/>")));
    EXPECT_TRUE(Test_Table[1].reportSettings.empty());
    // Only the temporary copy holds them yet: the run counts as changed until it is saved.
    EXPECT_TRUE(frame.IsProtocolChanged());
    form_->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
}

// The report data the library hands over is written only into the file the run on screen was
// saved into: a run saved before another one is opened keeps its bytes.
TEST_F(CpAllPanel, TheLibrarysReportDataGoesOnlyIntoTheFileOfTheRunOnScreen) {
    const StandIn standIn;
    TAnalysisPCR& frame = OpenQualityRun();
    ASSERT_TRUE(frame.ReportLib && frame.ReportLib->Library) << "the frame did not load the library";
    const std::string first = (dir_.Path() / "first.r96").string();
    std::string saveAs = first;
    frame.ChooseSaveFile = [&](const ui::FileDialogComponent&, const QString&) { return QString::fromStdString(saveAs); };
    ASSERT_TRUE(frame.SaveResult_ButtonClick("Tool_Save"));
    const std::string firstBytes = test::ReadFileBytes(first);

    // Another run opened: it was not saved yet, so nothing is written and it counts as changed.
    const std::string second = (dir_.Path() / "second.r96").string();
    test::WriteFileBytes(second, test::ReadFileBytes(file_));
    const std::string secondBytes = test::ReadFileBytes(second);
    frame.ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(second); };
    frame.Open_Result->click();
    ASSERT_TRUE(frame.LastLoadOk());
    ASSERT_EQ(frame.Data.ResultFileName, second);
    ASSERT_FALSE(frame.IsProtocolChanged());
    ASSERT_EQ(standIn.Call("data", "<report of=\"second\"/>"), 1);
    EXPECT_EQ(test::ReadFileBytes(first), firstBytes);
    EXPECT_EQ(test::ReadFileBytes(second), secondBytes);
    EXPECT_TRUE(frame.IsProtocolChanged());

    // Saved by the user, the run's own file takes the data the library hands over next.
    saveAs = second;
    frame.ConfirmOverwrite = [](const QString&) { return true; };
    ASSERT_TRUE(frame.SaveResult_ButtonClick("Tool_Save"));
    EXPECT_NE(test::ReadFileBytes(second).find("<report of=\"second\"/>"), std::string::npos);
    ASSERT_EQ(standIn.Call("data", "<report again=\"1\"/>"), 1);
    EXPECT_NE(test::ReadFileBytes(second).find("<report again=\"1\"/>"), std::string::npos);
    EXPECT_EQ(test::ReadFileBytes(first), firstBytes);
    EXPECT_FALSE(frame.IsProtocolChanged());
    form_->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
}

// The report data handed over after a save goes into the saved file and nothing else does: a
// sample renamed and a patient field set since the save stay out of it, and the run stays
// changed until the user saves it.
TEST_F(CpAllPanel, TheLibrarysReportDataGoesIntoTheFileAsItWasSaved) {
    const StandIn standIn;
    TAnalysisPCR& frame = OpenQualityRun();
    ASSERT_TRUE(frame.ReportLib && frame.ReportLib->Library) << "the frame did not load the library";
    const std::string saved = (dir_.Path() / "saved.r96").string();
    frame.ChooseSaveFile = [&](const ui::FileDialogComponent&, const QString&) { return QString::fromStdString(saved); };
    ASSERT_TRUE(frame.SaveResult_ButtonClick("Tool_Save"));
    const std::string savedBytes = test::ReadFileBytes(saved);
    ASSERT_FALSE(MainForm().MedicInfoList.empty());
    const std::string sample = MainForm().MedicInfoList[0].name;
    frame.Data.TubeName[0] = "Renamed after the save";
    ASSERT_EQ(standIn.Call("field", sample.c_str(), "physician", "Dr. Unsaved"), 1);
    ASSERT_TRUE(frame.IsProtocolChanged());

    ASSERT_EQ(standIn.Call("data", "<report of=\"saved\"/>", "H1"), 1);
    const std::string bytes = test::ReadFileBytes(saved);
    // Everything before and after the library's sections is the file as it was saved.
    const std::size_t from = savedBytes.find("$Information about QZReportData:$");
    const std::size_t to = savedBytes.find("$MultiChannel:$");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    const std::size_t tail = savedBytes.size() - to;
    ASSERT_GT(bytes.size(), from + tail);
    EXPECT_EQ(bytes.substr(0, from), savedBytes.substr(0, from));
    EXPECT_EQ(bytes.substr(bytes.size() - tail), savedBytes.substr(to));
    ResultReadOptions options;
    options.DeviceType = 0;
    const LoadedResultFile kept = ReadResultFileBytes(bytes, options);
    EXPECT_EQ(TrimText(kept.Content.ReportData), "<report of=\"saved\"/>");
    EXPECT_EQ(TrimText(kept.Content.ReportHash), "H1");
    EXPECT_NE(kept.Content.Tubes.Name[0], "Renamed after the save");
    EXPECT_EQ(bytes.find("Dr. Unsaved"), std::string::npos);
    EXPECT_TRUE(frame.IsProtocolChanged());

    // "No" at the close keeps the file as the user saved it, with the library's data.
    form_->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form_->close();
    EXPECT_EQ(test::ReadFileBytes(saved), bytes);
}

// A patient field the library sets is a change of the run: the close asks, and the save keeps
// it. A field of no sample of the run changes nothing.
TEST_F(CpAllPanel, APatientFieldTheLibrarySetsIsAChangeOfTheRun) {
    const StandIn standIn;
    TAnalysisPCR& frame = OpenQualityRun();
    ASSERT_TRUE(frame.ReportLib && frame.ReportLib->Library) << "the frame did not load the library";
    ASSERT_FALSE(frame.IsProtocolChanged());
    ASSERT_FALSE(MainForm().MedicInfoList.empty());
    const std::string sample = MainForm().MedicInfoList[0].name;
    ASSERT_EQ(standIn.Call("field", "No such sample", "patient", "Nobody"), 1);
    EXPECT_FALSE(frame.IsProtocolChanged());
    ASSERT_EQ(standIn.Call("field", sample.c_str(), "patient", "Ivanova Anna"), 1);
    EXPECT_TRUE(frame.IsProtocolChanged());
    std::vector<QString> asked;
    form_->AskCloseQuestion = [&](const QString& key) {
        asked.push_back(key);
        return CloseAnswer::Yes;
    };
    const std::string saved = (dir_.Path() / "with patient.r96").string();
    frame.ChooseSaveFile = [&](const ui::FileDialogComponent&, const QString&) { return QString::fromStdString(saved); };
    EXPECT_TRUE(form_->close());
    EXPECT_EQ(asked, std::vector<QString>{"ChangePreRes_str"});
    EXPECT_NE(test::ReadFileBytes(saved).find("Ivanova Anna"), std::string::npos);
}

// The wells of the last list of tubes left out that the library was given.
std::set<std::string> LeftOutWells(const std::string& log) {
    const std::string key = "ChangeStatusTubes [";
    const std::size_t at = log.rfind(key);
    std::set<std::string> wells;
    if (at == std::string::npos) return wells;
    const std::size_t begin = at + key.size();
    std::stringstream list(log.substr(begin, log.find(']', begin) - begin));
    for (std::string well; std::getline(list, well, ',');)
        if (well != " ") wells.insert(well);
    return wells;
}

TEST_F(CpAllPanel, TheSelectionWindowTellsTheLibraryWhichTubesAreLeftOut) {
    const StandIn standIn;
    TAnalysisPCR& frame = Open(test::QualitativePackageRun(), 0);
    standIn.Clear();
    frame.Select_ToolButton->click();
    TSelect_Form& w = *frame.Select_Form;
    ASSERT_TRUE(test::WaitUntil([&] { return w.isVisible(); }));
    ASSERT_NE(standIn.Log().find("ChangeStatusTubes"), std::string::npos) << standIn.Log();
    std::set<std::string> left = LeftOutWells(standIn.Log());
    EXPECT_FALSE(left.count("A1") || left.count("A2") || left.count("A3"));
    EXPECT_TRUE(left.count("A4")) << "a well without a tube is no part of the reports";
    // The first sample (tubes A1 and A2) off.
    ASSERT_EQ(w.Sample_ListBox->count(), 2);
    w.Sample_ListBox->item(0)->setCheckState(Qt::Unchecked);
    left = LeftOutWells(standIn.Log());
    EXPECT_TRUE(left.count("A1") && left.count("A2"));
    EXPECT_FALSE(left.count("A3"));
    // Every test off, then every test on again.
    w.Clear_AllTest->click();
    EXPECT_TRUE(LeftOutWells(standIn.Log()).count("A3"));
    w.Select_AllTest->click();
    EXPECT_FALSE(LeftOutWells(standIn.Log()).count("A3"));

    // Another run loaded while the window shows: the window starts again with everything
    // checked, and the selection and the library follow it.
    frame.Open_Result->click();
    ASSERT_TRUE(frame.LastLoadOk());
    ASSERT_EQ(w.Sample_ListBox->count(), 2);
    EXPECT_EQ(w.Sample_ListBox->item(0)->checkState(), Qt::Checked);
    for (int t = 0; t < 3; ++t) EXPECT_EQ(frame.Data.Tube_Selected[static_cast<std::size_t>(t)], 1) << t;
    left = LeftOutWells(standIn.Log());
    EXPECT_FALSE(left.count("A1") || left.count("A2") || left.count("A3"));
}

TEST_F(CpAllPanel, AThresholdDragShowsTheLibraryTheResultsOfTheNewThreshold) {
    const StandIn standIn;
    TAnalysisPCR& frame = OpenQualityRun();
    ASSERT_TRUE(frame.Selection.CpMethod);
    // One channel and the amplitude normalisation, where the Cp method draws its threshold.
    frame.Fluor_Type->setCurrentIndex(0);
    frame.Fluor_TypeSelect();
    ASSERT_FALSE(frame.Selection.ANormOn);
    frame.ANorm_Button->click();
    ASSERT_TRUE(frame.Selection.ANormOn);
    frame.FlushChart();
    const std::string before = XmlProtocolFileName();
    const std::string protocol = test::ReadFileBytes(before);
    ASSERT_NE(protocol.find("<protocol"), std::string::npos);
    const ChartSeries& line = frame.Chart.Series[FluorChart::kThreshold];
    ASSERT_TRUE(line.Active);
    QCustomPlot* plot = frame.Fluor_Chart;
    const auto mouse = [&](QEvent::Type type, double y, bool held) { test::SendPlotMouse(plot, type, 20.0, y, held); };
    const double level = line.Y.front();
    const double ct = frame.Data.CtValue[0];
    mouse(QEvent::MouseMove, level, false);
    mouse(QEvent::MouseButtonPress, level, true);
    ASSERT_TRUE(frame.ThresholdDrag);
    mouse(QEvent::MouseMove, plot->yAxis->range().upper * 0.6, true);
    ASSERT_NE(frame.Data.CtValue[0], ct) << "the grid's cycles follow the threshold";
    standIn.Clear();
    mouse(QEvent::MouseButtonRelease, plot->yAxis->range().upper * 0.6, false);
    // A new protocol of the new cycles, and the library shows it.
    const std::string log = standIn.Log();
    EXPECT_NE(log.find("CloseResults\nShowResults .xml [quality] []\n"), std::string::npos) << log;
    EXPECT_NE(XmlProtocolFileName(), before);
    const std::string rebuilt = test::ReadFileBytes(XmlProtocolFileName());
    EXPECT_NE(rebuilt.find("<protocol"), std::string::npos);
    EXPECT_TRUE(rebuilt != protocol) << "the protocol holds the new cycles";
    EXPECT_EQ(frame.Selection.CurrentAnalysis, 19);

    // A protocol that cannot be built (no temporary file can be made) is told: the panel keeps
    // the results of the cycles before the drag.
    const std::filesystem::path temp = platform::ProcessTempDir();
    const std::filesystem::path away = temp.string() + ".away";
    std::filesystem::rename(temp, away);
    test::WriteFileBytes(temp, "no folder");
    boxes_.clear();
    standIn.Clear();
    mouse(QEvent::MouseMove, plot->yAxis->range().upper * 0.6, false);
    mouse(QEvent::MouseButtonPress, plot->yAxis->range().upper * 0.6, true);
    const bool dragging = frame.ThresholdDrag;
    mouse(QEvent::MouseMove, plot->yAxis->range().upper * 0.4, true);
    mouse(QEvent::MouseButtonRelease, plot->yAxis->range().upper * 0.4, false);
    std::filesystem::remove(temp);
    std::filesystem::rename(away, temp);
    ASSERT_TRUE(dragging);
    EXPECT_EQ(standIn.Log().find("ShowResults"), std::string::npos) << standIn.Log();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].rfind(kProtocolError, 0), 0u) << boxes_[0];
    EXPECT_NE(boxes_[0].find(temp.string()), std::string::npos) << boxes_[0];
}

// Another method chosen in the method list is applied before the library is asked: the panel
// shows the protocol of the cycles the grid shows.
TEST_F(CpAllPanel, AMethodChosenInTheListIsAppliedBeforeTheLibraryShowsItsResults) {
    const StandIn standIn;
    TAnalysisPCR& frame = OpenQualityRun();
    ASSERT_TRUE(frame.Selection.CpMethod);
    const int ct = 2;
    ASSERT_GT(frame.Cp_Ct_Method->count(), ct);
    const std::vector<double> cycles(frame.Data.CtValue.begin(), frame.Data.CtValue.begin() + 3);
    standIn.Clear();
    frame.Cp_Ct_Method->setCurrentIndex(ct);
    emit frame.Cp_Ct_Method->activated(ct);
    EXPECT_FALSE(frame.Selection.CpMethod);
    ASSERT_NE(std::vector<double>(frame.Data.CtValue.begin(), frame.Data.CtValue.begin() + 3), cycles)
        << "the grid shows the threshold cycles";
    const std::string log = standIn.Log();
    EXPECT_NE(log.find("CloseResults\nShowResults .xml"), std::string::npos) << log;
    const std::string shown = test::ReadFileBytes(XmlProtocolFileName());
    // The protocol the panel was given is the one of the method now in force.
    std::string problem;
    const std::string again = test::ReadFileBytes(frame.BuildCpAllProtocol(problem));
    ASSERT_TRUE(problem.empty()) << problem;
    ASSERT_NE(shown.find("<protocol"), std::string::npos);
    EXPECT_TRUE(shown == again) << "the panel was given the cycles of the method chosen before";

    // On a mutation run the threshold method is applied and comes with its warning.
    TAnalysisPCR& mutation = Open(test::MutationRun(), 0);
    ASSERT_EQ(mutation.Selection.CurrentAnalysis, 5);
    boxes_.clear();
    mutation.Cp_Ct_Method->setCurrentIndex(ct);
    emit mutation.Cp_Ct_Method->activated(ct);
    EXPECT_EQ(mutation.Selection.CpCtMethodItem, ct);
    EXPECT_FALSE(mutation.Selection.CpMethod);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], AnalysisViewText("MutationMsg_str", MainForm().LanguageFile));
}

TEST_F(CpAllPanel, ThePanelFollowsItsPageAndIsClosedBeforeTheLibraryGoes) {
    const StandIn standIn;
    TAnalysisPCR& frame = OpenQualityRun();
    ASSERT_TRUE(frame.CpALL_Page && frame.CpALL_Page->isVisible());
    standIn.Clear();
    form_->resize(form_->width() + 120, form_->height() + 80);
    EXPECT_TRUE(test::WaitUntil([&] { return standIn.Log().find("ResizeResultsForm") != std::string::npos; })) << standIn.Log();
    standIn.Clear();
    form_->close();
    form_.reset();
    const std::string log = standIn.Log();
    EXPECT_EQ(log.substr(log.rfind('\n', log.size() - 2) + 1), "CloseResults\n") << log;
}

// The LIS export of a Cp_All run is written by the library: an older file of the name counts only
// when the library wrote a new one, and comes back as it was when the library failed.
TEST_F(CpAllPanel, TheLisExportOfACpAllRunCountsOnlyTheLibrarysNewFile) {
    TAnalysisPCR& frame = OpenQualityRun();
    ASSERT_TRUE(frame.ReportLib && frame.ReportLib->Library) << "the frame did not load the library";
    ASSERT_EQ(frame.Data.TestKind, TestKind::CpAll);
    OtherPreferenceState& other = OtherPreferences();
    const OtherPreferenceState saved = other;
    const std::filesystem::path lis = dir_.Path() / "lis";
    std::filesystem::create_directories(lis);
    other.Members.ExportDirPath = lis.string();
    other.Members.ForbidName = true;
    frame.Data.ProtocolNumber = "81";
    const std::filesystem::path target = lis / "81.xml";
    test::WriteFileBytes(target, "older export");
    // The library's file cannot be told to be this run's: the user lets it be replaced.
    int asked = 0;
    frame.ConfirmExport = [&](const QString&, const QString& text) {
        ++asked;
        EXPECT_TRUE(text.contains(QString::fromStdString(target.string()))) << text.toStdString();
        return true;
    };
    ::setenv("LUMORA_TEST_REPORT_ERROR", "ExportResults", 1);
    const bool failed = frame.ExportQuorvexLIS_ButtonClick();
    ::unsetenv("LUMORA_TEST_REPORT_ERROR");
    EXPECT_FALSE(failed);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(test::ReadFileBytes(target), "older export");
    EXPECT_FALSE(std::filesystem::exists(lis / "81.xml.previous"));
    // Without the failure the library's file replaces the older one.
    EXPECT_TRUE(frame.ExportQuorvexLIS_ButtonClick());
    EXPECT_EQ(test::ReadFileBytes(target).rfind("<results", 0), 0u);
    other = saved;
    form_->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
}

TEST_F(CpAllPanel, APluginFolderWithoutTheLibraryIsToldAtTheStart) {
    const std::filesystem::path empty = dir_.Path() / "plugins";
    std::filesystem::create_directories(empty);
    ::setenv("LUMORA_PLUGIN_DIR", empty.c_str(), 1);
    TAnalysisPCR frame;
    EXPECT_FALSE(frame.ReportLib);
    std::vector<std::string> told;
    frame.ShowMessage = [&](QMessageBox::Icon, const QString&, const QString& text) { told.push_back(text.toStdString()); };
    EXPECT_TRUE(test::WaitUntil([&] { return !told.empty(); }));
    EXPECT_EQ(told, std::vector<std::string>{"Impossible load library!"});
}

}  // namespace
}  // namespace lumora
