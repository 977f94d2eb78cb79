// Melting runs on the simulated instrument from the main window's Run button, as a laboratory
// runs them: the installed example melting test, and a melting genotype test made from it,
// run to the end of their 60 melting steps, opened for analysis by themselves; the window shows
// every tube's melting temperature of the plate, the melting chart spans the melting steps, and
// the genotype test paints each tube's genotype.
#include "e2e/run_start_window.h"

#include <QMessageBox>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

#include "analysis/measure_kinds.h"
#include "resultfile/result_file_reader.h"
#include "qcustomplot.h"
#include "reports/ui/medic_info_form.h"
#include "reports/ui/patient_report_form.h"
#include "protocol/ui/create_protocol.h"
#include "run/ui/on_line.h"
#include "shell/preferences.h"
#include "testdefs/test_kinds.h"
#include "testdefs/tests_file_context.h"
#include "testdefs/tests_file_reader.h"
#include "testdefs/tests_file_writer.h"
#include "workspace/ui/analysis_pcr.h"
#include "workspace/ui/result_grid_view.h"

namespace lumora {
namespace {

constexpr const char* kMeltingSerial = "L5000047";
// Device seconds per real second: the example melting program (40 cycles, then 60 melting
// steps of 15 s from 65 °C) lasts about 4,700 device seconds.
constexpr int kMeltingClock = 60;
constexpr int kMeltingSamples = 8;
constexpr const char* kMeltingTest = "Example_Melting";
constexpr const char* kGenotypeTest = "Melting_CT";

std::filesystem::path MeltingControlSocket() { return std::filesystem::path(std::getenv("LUMORA_ROOT")) / "instrument-control.sock"; }

// What the grid's painter writes into a cell.
std::string PaintedCell(const ui::ResultGridView& view, int col, int row) {
    std::string text;
    for (const CellPaintStep& step : view.CellSteps(col, row, QRect(0, 0, 300, 35), false))
        if (step.kind == CellPaintStep::Kind::Text) text += step.Text;
    return text;
}

// A genotype test made from the example test as the program writes tests: Fam and Hex
// measured, the genotypes by the windows (84.5, 77), (80.5, 77) and (88, 77) of alleles C and T,
// added to the program folder's tests.
void AddTheGenotypeTest() {
    test::PrepareProgramFolder();
    TestsFileContext context;
    context.ApplicationDir = Application_Dir;
    TestTable table;
    int32_t count = 0;
    const TestsFileReadResult read = ReadTestsFile(context, table, count);
    ASSERT_FALSE(read.Failed) << read.Error;
    int melting = -1;
    for (int k = 0; k < count; ++k)
        if (table[k].Name_Test == kMeltingTest) melting = k;
    ASSERT_GE(melting, 0) << "the installed melting test";
    TEST_INFO genotype = table[melting];
    genotype.Name_Test = kGenotypeTest;
    genotype.Type_Analysis = TestKind::SnpMeltingEarly;
    genotype.Type_Fluor = 0x11;
    genotype.Type_Pump = 0x01;  // samples only
    genotype.Names_Mutation[0] = "C";
    genotype.Names_Mutation[1] = "T";
    genotype.Temperature_Mutation = {84.5, 77.0, 80.5, 77.0, 88.0, 77.0};
    genotype.Use_Abs = true;
    genotype.Use_Difference = false;
    genotype.MCurve_dt = 1.5;
    genotype.Diff_dt = 1.5;
    genotype.MCurve_df = 5.0;
    table[count] = genotype;
    bool lossy = false;
    test::WriteFileBytes(std::filesystem::path(Application_Dir) / "Test_INFO.ini",
                         BuildTestsFileBytes(table, count + 1, context.ReportFormList, context, lossy));
}

struct MeltingRun : ::testing::Test, test::RunWindow {
    std::unique_ptr<test::SimulatedInstrument> sim;
    test::TempDir results;
    std::vector<std::string> frameBoxes;
    std::vector<std::string> analysisBoxes;
    std::vector<std::string> modals;
    QTimer modalWatch;

    // Starts the instrument with the plate and the window with the program folder's tests.
    void StartWith(const char* plate) {
        test::CloseUnansweredBoxes(modalWatch, modals);
        sim = test::StartInstrumentForRuns(MeltingControlSocket(), kMeltingClock, LUMORA_FIXTURE(plate),
                                           std::string("96:") + kMeltingSerial);
        ASSERT_TRUE(sim);
        keepTestsFile = true;
        ASSERT_TRUE(StartAndConnect(kMeltingSerial));
        MainForm().ResultDir = results.Path().string();
        chosen = results.Path() / "melting.r96";
        form->AnalysisPCR1->ShowMessage = [this](QMessageBox::Icon, const QString&, const QString& text) {
            analysisBoxes.push_back(text.toStdString());
        };
        TOn_Line::Host& h = form->On_Line1->Hosting;
        h.ShowBox = [this](StopBoxIcon, const QString&, const QString& text) { frameBoxes.push_back(text.toStdString()); };
        h.AskYesNo = [this](const QString&, const QString& text) {
            frameBoxes.push_back("? " + text.toStdString());
            return true;
        };
        test::AnswerStopYes(h, frameBoxes);
    }
    void TearDown() override { EndTest(modals); }

    // The protocol of the test's samples, the Run button, and the run to its analysis.
    void RunToTheAnalysis(const char* test) {
        testName = test;
        ASSERT_TRUE(BuildProtocol(kMeltingSamples));
        RunTheProtocol();
    }
    // The Run button, and the run of the protocol applied to its analysis.
    void RunTheProtocol() {
        boxes.clear();
        ASSERT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
        for (const auto& box : boxes) ADD_FAILURE() << box;
        ASSERT_TRUE(test::WaitUntil([&] { return form->AnalysisPCR1->Analysed(); }, 240000))
            << "device state " << Instrument().DeviceState << ", boxes: " << frameBoxes.size();
        for (const auto& box : analysisBoxes) ADD_FAILURE() << "the analysis said: " << box;
    }

    // The grid's shown rows that name a sample, each with the well its label paints.
    std::vector<std::pair<int, std::string>> TubeRows() {
        TAnalysisPCR& frame = *form->AnalysisPCR1;
        std::vector<std::pair<int, std::string>> rows;
        for (int row = 1; row < frame.ResultTable.RowCount(); ++row) {
            if (frame.ResultTable.RowHidden(row) || PaintedCell(*frame.Grid_Result, 1, row).empty()) continue;
            rows.emplace_back(row, PaintedCell(*frame.Grid_Result, 0, row));
        }
        return rows;
    }

    // The melting chart's painted temperature axis spans the 60 steps from 65 to 94.5 °C.
    void ExpectTheChartSpansTheMelting() {
        const QCPRange range = form->AnalysisPCR1->Fluor_Chart->xAxis->range();
        EXPECT_LE(range.lower, 65.0) << range.upper;
        EXPECT_GE(range.upper, 94.5) << range.lower;
        EXPECT_LT(range.upper - range.lower, 40.0);
    }
};

TEST_F(MeltingRun, TheInstalledMeltingTestFindsEveryTubesMeltingTemperature) {
    StartWith("melting_plate.txt");
    RunToTheAnalysis(kMeltingTest);
    // The file holds the 40 amplification measurements and the 60 melting ones, each of whose
    // lines reads as melting, those of the channels the test leaves out too.
    ResultReadOptions options;
    options.DeviceType = 0;
    const LoadedResultFile file = ReadResultFileBytes(test::ReadFileBytes(chosen), options);
    ASSERT_EQ(file.Counts.PointsCount, 100);
    const int perMeasurement = 5 * file.Counts.RepeatsPerDye;
    for (int line = 0; line < 100 * perMeasurement; ++line)
        EXPECT_EQ(MeasurementKind(file.Run.Header(line, 0)), line < 40 * perMeasurement ? 1 : 3) << "line " << line;
    EXPECT_EQ(file.Counts.McPointsCount, 60);

    TAnalysisPCR& frame = *form->AnalysisPCR1;
    ASSERT_EQ(frame.Selection.CurrentAnalysis, 3) << "the melting-curve page";
    ExpectTheChartSpansTheMelting();
    const auto rows = TubeRows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kMeltingSamples + 1)) << "the samples and the negative control";
    for (const auto& [row, well] : rows) {
        SCOPED_TRACE(well);
        const std::string tm = PaintedCell(*frame.Grid_Result, 2, row);
        std::string number = tm;
        std::replace(number.begin(), number.end(), ',', '.');
        char* end = nullptr;
        const double value = std::strtod(number.c_str(), &end);
        if (number.empty() || *end != '\0') {
            ADD_FAILURE() << "painted \"" << tm << "\"";
            continue;
        }
        EXPECT_NEAR(value, 84.5, 0.5);
    }
}

TEST_F(MeltingRun, AMeltingGenotypeTestCallsEachTubesGenotype) {
    ASSERT_NO_FATAL_FAILURE(AddTheGenotypeTest());
    StartWith("melting_genotype_plate.txt");
    RunToTheAnalysis(kGenotypeTest);
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    ASSERT_EQ(frame.Selection.CurrentAnalysis, 9) << "the melting genotype page";
    ExpectTheChartSpansTheMelting();
    const auto rows = TubeRows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kMeltingSamples));
    for (const auto& [row, well] : rows) {
        SCOPED_TRACE(well);
        const bool high = well[0] <= 'D';
        EXPECT_EQ(PaintedCell(*frame.Grid_Result, 3, row), high ? "CC" : "TT");
    }
}


// A plate of the genotype test imported with a patient for each of its two samples, run; in the
// SNP report's patient information the first sample's patient is typed and the report closed;
// the analysis page's Save writes over the run's file. The run's file carries the seal of its
// end, and the seal stays while the edit is unsaved (the file is as the run left it) and goes
// with the save, which writes no checksum line; the saved file holds one record per sample, of
// the run's test, the typed patient in the first and the plate's in the second.
TEST_F(MeltingRun, APatientTypedInTheSnpReportIsSavedInTheRunsOwnRecordsAndTheSaveEndsTheSeal) {
    ASSERT_NO_FATAL_FAILURE(AddTheGenotypeTest());
    StartWith("melting_genotype_plate.txt");
    const std::filesystem::path plate = results.Path() / "patients.xml";
    std::string body = "<create_plate size_x=\"12\" size_y=\"8\" id=\"P-7\">";
    for (const char* x : {"1", "2"})
        body += std::string("<cell x=\"") + x + "\" y=\"1\" name=\"Sample" + x + "\"><t id=\"" + kGenotypeTest + "\"/></cell>";
    body += "</create_plate>";
    for (const char* x : {"1", "2"}) body += std::string("<sample name=\"Sample") + x + "\" patient=\"Plate patient " + x + "\"/>";
    test::WriteFileBytes(plate, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plate>" + body + "</plate>");
    TCreate_Protocol* protocol = form->Create_Protocol1;
    form->PageControl1->setCurrentIndex(0);
    protocol->AskImportFile = [plate](const QString&, const QString&) { return QString::fromStdString(plate.string()); };
    QTest::mouseClick(protocol->Import_Protocol, Qt::LeftButton);
    ASSERT_TRUE(protocol->Apply_Button->isEnabled());
    QTest::mouseClick(protocol->Apply_Button, Qt::LeftButton);
    RunTheProtocol();
    ASSERT_FALSE(HasFatalFailure());

    TAnalysisPCR& frame = *form->AnalysisPCR1;
    ASSERT_EQ(frame.Selection.CurrentAnalysis, 9) << "the melting genotype page";
    int runsTest = -1;
    for (int k = 0; k < Count_Test; ++k)
        if (Test_Table[k].Name_Test == kGenotypeTest) runsTest = k;
    ASSERT_GE(runsTest, 0);
    const std::string ended = test::ReadFileBytes(chosen);
    ASSERT_NE(ended.find("$HASH: $"), std::string::npos) << "the run's end seals its file";
    EXPECT_TRUE(frame.Image_Safety->isVisible());

    int reports = 0;
    frame.RunAssayReportForm = [&reports](PatientReportForm& report) {
        ++reports;
        report.RunMedicInfo = [](TForm_MedicInfo& dialog) {
            dialog.show();
            QLineEdit* patient = dialog.Edits[2];
            patient->setFocus();
            patient->selectAll();
            QTest::keyClicks(patient, "Ivanova Anna");
            QTest::mouseClick(dialog.Ok, Qt::LeftButton);
            return dialog.result();
        };
        report.show();
        ASSERT_TRUE(test::WaitUntil([&] {
            QApplication::processEvents();
            return report.Preparations() >= 1 && report.Panel3->isEnabled();
        }));
        QTest::mouseClick(report.Edit_InfoLab, Qt::LeftButton);
        ASSERT_TRUE(test::WaitUntil([&] {
            QApplication::processEvents();
            return report.Panel3->isEnabled();
        }));
        QTest::mouseClick(report.CloseReport, Qt::LeftButton);
    };
    auto* snpReport = frame.findChild<QToolButton*>("SnpReport_ToolButton");
    ASSERT_NE(snpReport, nullptr);
    snpReport->click();
    ASSERT_EQ(reports, 1);
    EXPECT_TRUE(frame.IsProtocolChanged()) << "the close asks to save the edit";
    EXPECT_EQ(test::ReadFileBytes(chosen), ended);
    EXPECT_TRUE(frame.Image_Safety->isVisible()) << "the file beside the seal is the run's, unchanged";

    frame.ChooseSaveFile = [this](const ui::FileDialogComponent&, const QString&) { return QString::fromStdString(chosen.string()); };
    frame.ConfirmOverwrite = [](const QString&) { return true; };
    QTest::mouseClick(frame.Tool_Save, Qt::LeftButton);
    const std::string saved = test::ReadFileBytes(chosen);
    ASSERT_NE(saved, ended);
    EXPECT_FALSE(frame.IsProtocolChanged());
    EXPECT_EQ(saved.find("$HASH: $"), std::string::npos);
    EXPECT_FALSE(frame.Image_Safety->isVisible()) << "the saved file carries no seal";

    ResultReadOptions options;
    options.DeviceType = 0;
    const MedicInfoList records = ReadResultFileBytes(saved, options).Content.SampleInfo;
    ASSERT_EQ(records.size(), 2u);
    const std::pair<const char*, const char*> expected[] = {{"Sample1", "Ivanova Anna"}, {"Sample2", "Plate patient 2"}};
    for (std::size_t r = 0; r < 2; ++r) {
        EXPECT_EQ(records[r].name, expected[r].first);
        EXPECT_EQ(records[r].patient, expected[r].second) << expected[r].first;
        EXPECT_EQ(records[r].id_Test, runsTest) << expected[r].first;
    }
}

}  // namespace
}  // namespace lumora
