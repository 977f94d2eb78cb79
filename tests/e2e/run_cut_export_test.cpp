// A run on the simulated instrument stopped by the user after some of its program's
// measurements, its file sealed at the stop; then that file as a power cut, a crash or a copy
// cut at a line end or at any byte leaves it, given to real Zentrivo processes with the
// unattended export jobs: the run ended on purpose goes to the LIS, every cut one is refused with
// the failure code, the file and its last measurement named on the error output, and nothing
// in the export folder; the XML protocol of "/Convert" is refused alike, and a cut run saved by
// "/SaveAs" is still refused.
#include "e2e/run_start_window.h"

#include <algorithm>
#include <cstdlib>

#include "analysable_run.h"
#include "export/export_texts.h"
#include "instrument/transport/control_socket.h"
#include "analysedrun/analysis_view.h"
#include "resultfile/checksum.h"
#include "resultfile/result_file_reader.h"
#include "run/ui/on_line.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {
namespace {

constexpr const char* kCutSerial = "L5000048";
constexpr int kStopAfter = 12;          // measurements before the user stops the run
constexpr int kProgramMeasurements = 30;  // the example program's 30 measuring cycles

std::filesystem::path CutControlSocket() { return std::filesystem::path(std::getenv("LUMORA_ROOT")) / "instrument-control.sock"; }

struct CutRunExport : ::testing::Test, test::RunWindow {
    std::unique_ptr<test::SimulatedInstrument> sim;
    test::TempDir results;
    std::vector<std::string> frameBoxes;
    std::vector<std::string> modals;
    QTimer modalWatch;

    void SetUp() override {
        test::CloseUnansweredBoxes(modalWatch, modals);
        sim = test::StartInstrumentForRuns(CutControlSocket(), test::kRunClock, LUMORA_FIXTURE("online_plate.txt"),
                                           std::string("96:") + kCutSerial);
        ASSERT_TRUE(sim);
        ASSERT_TRUE(StartAndConnect(kCutSerial));
        MainForm().ResultDir = results.Path().string();
        chosen = results.Path() / "stopped.r96";
        form->AnalysisPCR1->ShowMessage = [](QMessageBox::Icon, const QString&, const QString&) {};
        TOn_Line::Host& h = form->On_Line1->Hosting;
        h.ShowBox = [this](StopBoxIcon, const QString&, const QString& text) { frameBoxes.push_back(text.toStdString()); };
        test::AnswerStopYes(h, frameBoxes);
    }
    void TearDown() override { EndTest(modals); }

    // The measurements the instrument has taken, whether or not the window has read them yet.
    int InstrumentMeasurements() {
        const std::string status = instrument::SendControlCommand(CutControlSocket(), std::string("status ") + kCutSerial);
        const std::size_t at = status.find("measurements=");
        return at == std::string::npos ? -1 : std::atoi(status.c_str() + at + 13);
    }
};

TEST_F(CutRunExport, ARunCutShortIsNeverExportedAsFinishedUnattended) {
    ASSERT_TRUE(BuildProtocol(8));
    ASSERT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
    ASSERT_TRUE(test::WaitUntil([&] { return InstrumentMeasurements() >= kStopAfter; }, 120000));
    form->On_Line1->Stop_Button->click();
    const int takenAtTheStop = InstrumentMeasurements();
    ASSERT_TRUE(test::WaitUntil([&] { return form->AnalysisPCR1->Analysed(); }, 120000)) << "the stopped run is opened";
    const std::string stopped = test::ReadFileBytes(chosen);
    ASSERT_TRUE(HasValidHashLine(stopped)) << "the stop seals the file";
    ResultReadOptions options;
    options.DeviceType = 0;
    const LoadedResultFile read = ReadResultFileBytes(stopped, options);
    const int points = read.Counts.PointsCount;
    const int perMeasurement = 5 * read.Counts.RepeatsPerDye;
    ASSERT_GE(points, kStopAfter);
    ASSERT_LT(points, kProgramMeasurements) << takenAtTheStop << " measurements taken when the stop was pressed";
    const auto text = [](const char* key) { return ExportText(kAnalysisViewFormName, key, MainForm().LanguageFile); };
    const std::string refused = text("ExportCutRunRefused_str");
    const std::string shortRun = text("ExportShortRun_str");
    const std::string cutMeasurement = text("ExportCutMeasurement_str");
    StopAndClose();

    const std::filesystem::path lis = results.Path() / "lis";
    ASSERT_TRUE(test::ExportLisPackagesInto(lis));
    const auto exportUnattended = [&](const std::filesystem::path& file, std::string& errors) {
        const auto code = test::RunZentrivo({file.string(), "/ExportAfterOpen", "/ExitAfterExport", "/NoMessages"}, &errors);
        return code.value_or(-1);
    };

    // The run the user stopped: its results go out.
    {
        std::string errors;
        EXPECT_EQ(exportUnattended(chosen, errors), 0) << errors;
        EXPECT_FALSE(std::filesystem::is_empty(lis));
        std::filesystem::remove_all(lis);
        std::filesystem::create_directories(lis);
    }

    // The file without its seal: it ends between two measurements, before its program's end.
    const std::string unsealed = stopped.substr(0, stopped.rfind("$HASH: $"));
    const int lastLine = test::FileLineOfMeasurementLine(stopped, points * perMeasurement - 1);
    const std::filesystem::path cut = results.Path() / "cut.r96";
    struct Case {
        const char* what;
        std::string bytes;
        std::string said;  // on the error output, besides the refusal
    } cases[] = {
        {"cut between two measurements", unsealed,
         shortRun + " " + std::to_string(points) + " / " + std::to_string(kProgramMeasurements) + "\r\n" + cut.string() +
             ", line " + std::to_string(lastLine)},
        {"cut at a line end inside the last measurement", test::CutAfterMeasurementLine(stopped, points * perMeasurement - 3),
         cutMeasurement + " " + std::to_string(points - 1) + "\r\n" + cut.string() + ", line " +
             std::to_string(test::FileLineOfMeasurementLine(stopped, (points - 1) * perMeasurement))},
        {"cut inside a reading", unsealed.substr(0, unsealed.size() - 9), cut.string()},
        {"cut inside a header", test::CutInsideMeasurementLine(stopped, points * perMeasurement - 2, -3), cut.string()},
        {"cut after a line end's CR", unsealed.substr(0, unsealed.size() - 1), cut.string()},
        {"cut in the middle of the run", unsealed.substr(0, unsealed.size() / 2 + 777), cut.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFileBytes(cut, c.bytes);
        std::string errors;
        EXPECT_EQ(exportUnattended(cut, errors), 4) << errors;
        EXPECT_NE(errors.find(c.said), std::string::npos) << c.said << "\n" << errors;
        EXPECT_NE(errors.find(refused), std::string::npos) << errors;
        EXPECT_TRUE(std::filesystem::is_empty(lis));
    }

    // "/Convert" of the cut file writes no XML protocol.
    test::WriteFileBytes(cut, unsealed);
    const std::filesystem::path protocol = results.Path() / "protocol.xml";
    std::string errors;
    const auto converted = test::RunZentrivo({cut.string(), "/Convert", protocol.string(), "/Exit", "/NoMessages"}, &errors);
    ASSERT_TRUE(converted) << "the program did not end";
    EXPECT_EQ(*converted, 4) << errors;
    EXPECT_NE(errors.find(shortRun), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(protocol));

    // The cut run saved by "/SaveAs" is a cut run still.
    const std::filesystem::path saved = results.Path() / "saved.r96";
    errors.clear();
    const auto savedCode = test::RunZentrivo({cut.string(), "/SaveAs", saved.string(), "/Exit", "/NoMessages"}, &errors);
    ASSERT_TRUE(savedCode) << "the program did not end";
    EXPECT_EQ(*savedCode, 0) << errors;
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_FALSE(HasValidHashLine(test::ReadFileBytes(saved)));
    errors.clear();
    EXPECT_EQ(exportUnattended(saved, errors), 4) << errors;
    EXPECT_NE(errors.find(shortRun + " " + std::to_string(points) + " / " + std::to_string(kProgramMeasurements) + "\r\n" +
                          saved.string()),
              std::string::npos)
        << errors;
    EXPECT_TRUE(std::filesystem::is_empty(lis));
}

}  // namespace
}  // namespace lumora
