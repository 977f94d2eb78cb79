// The patient records a run's file carries, from the main window's buttons over the simulated
// 96-well instrument: the records of the plate imported for the run go into its file, and none
// of a run opened for analysis before it, whether the run is started afresh after a new protocol
// whose samples have the same names, taken over from the instrument, or read back from it as the
// last run; a take-over that is refused leaves the opened run its records.
#include "e2e/run_start_window.h"

#include <QAction>

#include <algorithm>

#include "instrument/transport/control_socket.h"
#include "resultfile/load_procedure.h"
#include "resultfile/result_file_reader.h"
#include "run/run_start.h"
#include "run/run_state.h"
#include "shell/ui/file_dialog_component.h"
#include "support/simulated_instrument.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {
namespace {

constexpr const char* kPatientsSerial = "L5000049";

std::filesystem::path PatientsRoot() { return std::getenv("LUMORA_ROOT"); }
std::filesystem::path PatientsControl() { return PatientsRoot() / "instrument-control.sock"; }

// The patient records of a run's file, as the reader gives them.
MedicInfoList Patients(const std::filesystem::path& file) {
    ResultReadOptions options;
    options.DeviceType = 0;
    return ReadResultFileBytes(test::ReadFileBytes(file), options).Content.SampleInfo;
}

std::vector<std::string> PatientNames(const MedicInfoList& records) {
    std::vector<std::string> names;
    for (const Medic_Info& record : records) names.push_back(record.patient);
    return names;
}

// The patients of a plate imported for run `run`.
std::vector<std::string> PlatePatients(int run) {
    return {"Run" + std::to_string(run) + " Patient 1", "Run" + std::to_string(run) + " Patient 2"};
}
const std::vector<std::string> kFirstRunsPatients = PlatePatients(1);

struct RunPatients : ::testing::Test, test::RunWindow {
    test::SimulatedInstrument sim{{"--control", PatientsControl().string(), "--clock", std::to_string(test::kRunClock),
                                   "--scenario", LUMORA_FIXTURE("run_plate.txt").string(), "--instrument",
                                   std::string("96:") + kPatientsSerial}};
    test::TempDir results;

    void SetUp() override {
        ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
        ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));
        ASSERT_TRUE(StartAndConnect(kPatientsSerial));
        MainForm().ResultDir = results.Path().string();
    }
    void TearDown() override {
        StopAndClose();
        test::EndDeviceServers();
    }
    std::string Control(const std::string& line) { return instrument::SendControlCommand(PatientsControl(), line); }
    bool InstrumentIdle() {
        const std::string state = Control("command " + std::string(kPatientsSerial) + " 3 XGS");
        return state.rfind("0", 0) == 0 && Instrument().DeviceState == 0 && !Instrument().RunActive;
    }

    // A plate of two samples of the built-in test, named as the add-test dialog names its
    // samples, with a patient record each (those of run `run`), imported through the protocol
    // frame and applied.
    bool ImportPatientsPlate(int run) {
        const std::string test = Test_Table[0].Name_Test;
        const std::filesystem::path file = results.Path() / "patients.xml";
        std::string body = "<create_plate size_x=\"12\" size_y=\"8\" id=\"P-1\">";
        for (int x = 1; x <= 2; ++x)
            body += "<cell x=\"" + std::to_string(x) + "\" y=\"1\" name=\"Sample" + std::to_string(x) + "\"><t id=\"" + test +
                    "\"/></cell>";
        body += "</create_plate>";
        for (int x = 1; x <= 2; ++x)
            body += "<sample name=\"Sample" + std::to_string(x) + "\" patient=\"" + PlatePatients(run)[x - 1] + "\"/>";
        test::WriteFileBytes(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plate>" + body + "</plate>");
        TCreate_Protocol* frame = form->Create_Protocol1;
        form->PageControl1->setCurrentIndex(0);
        frame->AskImportFile = [file](const QString&, const QString&) { return QString::fromStdString(file.string()); };
        QTest::mouseClick(frame->Import_Protocol, Qt::LeftButton);
        if (!frame->Apply_Button->isEnabled()) return false;
        QTest::mouseClick(frame->Apply_Button, Qt::LeftButton);
        return Run_NumProtocol == "P-1";
    }
    // A run's file opened for analysis with the frame's Open button.
    void OpenForAnalysis(const std::filesystem::path& file) {
        TAnalysisPCR& frame = *form->AnalysisPCR1;
        frame.AskSaveChanges = [](const QString&, const QString&) { return QMessageBox::No; };
        frame.ShowMessage = [](QMessageBox::Icon, const QString&, const QString&) {};
        frame.ChooseOpenFile = [file](const ui::FileDialogComponent&) { return QString::fromStdString(file.string()); };
        frame.Open_ResultClick("Open_Result");
        ASSERT_TRUE(frame.LastLoadOk()) << file;
        ASSERT_EQ(PatientNames(MainForm().MedicInfoList), kFirstRunsPatients) << "the opened run's records";
    }
    // New protocol, its question answered OK.
    void NewProtocol() {
        form->AskProtocolQuestion = [](QMessageBox::Icon, const QString&, const QString&, QMessageBox::StandardButtons) {
            return QMessageBox::Ok;
        };
        form->NewProtocol->click();
        ASSERT_TRUE(test::WaitUntil([&] { return InstrumentIdle(); }, 30000));
        ASSERT_EQ(MainForm().WorkStep, 1);
    }
    // The first run: the plate with its patients, started, its file holding their records, and
    // stopped with a new protocol. Its file.
    std::filesystem::path RunThePatientsPlate() {
        chosen = results.Path() / "patients.r96";
        EXPECT_TRUE(ImportPatientsPlate(1));
        boxes.clear();
        EXPECT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
        EXPECT_EQ(PatientNames(Patients(chosen)), kFirstRunsPatients) << "the imported plate's records are its run's";
        NewProtocol();
        return chosen;
    }
};

// Run 1 with patients opened for analysis; New protocol, the add-test dialog (whose samples are
// named as run 1's were), Apply, Run: the second run's file names none of run 1's patients.
TEST_F(RunPatients, AFreshStartAfterARunOpenedForAnalysisRecordsNoneOfItsPatients) {
    const std::filesystem::path first = RunThePatientsPlate();
    OpenForAnalysis(first);
    NewProtocol();
    ASSERT_TRUE(BuildProtocol(2));
    ASSERT_EQ(Run_InfoPump[0][0], "Sample1");
    chosen = results.Path() / "second.r96";
    boxes.clear();
    ASSERT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
    EXPECT_EQ(PatientNames(Patients(chosen)), std::vector<std::string>{});
    EXPECT_EQ(test::ReadFileBytes(chosen).find("Run1 Patient"), std::string::npos);
}

// The second run, of a plate with patients of its own, taken over by a window in which run 1 is
// open for analysis: a take-over refused (the program not read back) after the run's own file
// was found leaves the opened run its records; taken over without the run's own file, the run's
// file names none of them; and the last run read back without its own file names none either.
TEST_F(RunPatients, ATakeOverAndTheLastRunRecordNoneOfTheOpenedRunsPatients) {
    const std::filesystem::path first = RunThePatientsPlate();
    ASSERT_TRUE(ImportPatientsPlate(2));
    chosen = results.Path() / "second.r96";
    boxes.clear();
    ASSERT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
    ASSERT_EQ(PatientNames(Patients(chosen)), PlatePatients(2));
    const std::filesystem::path second = chosen;
    const std::filesystem::path working = WorkingResultFile(Application_Dir, kPatientsSerial, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return form->RunResultFile().LinesWritten() >= 1; }, 120000));
    // The window ends as during a run: the instrument's program goes on.
    form->EndBySignal();
    ASSERT_TRUE(test::WaitUntil([&] { return form->Released(); }, 60000));
    form.reset();

    ASSERT_EQ(Control("fault " + std::string(kPatientsSerial) + " garbled:channel=3,word=XGP"), "ok\n");
    beforeConnect = [&] { OpenForAnalysis(first); };
    ASSERT_TRUE(StartAndConnect(kPatientsSerial));
    ASSERT_TRUE(test::WaitUntil(
        [&] { return std::find(boxes.begin(), boxes.end(), "Ошибка при чтении программы из прибора!") != boxes.end(); },
        120000))
        << (boxes.empty() ? std::string() : boxes.back());
    EXPECT_EQ(form->LastRunStartOutcome, RunStartOutcome::Refused);
    EXPECT_EQ(PatientNames(MainForm().MedicInfoList), kFirstRunsPatients) << "the opened run keeps its records";
    EXPECT_EQ(LoadedRun().ResultFileName, first.string());

    // Without the run's own file on this computer.
    ASSERT_EQ(Control("clear-faults " + std::string(kPatientsSerial)), "ok\n");
    std::filesystem::remove(second);
    std::filesystem::remove(working);
    OpenForAnalysis(first);
    boxes.clear();
    ASSERT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
    const std::filesystem::path taken = RunResultPath;
    EXPECT_NE(taken, second);
    EXPECT_EQ(PatientNames(Patients(taken)), std::vector<std::string>{});

    form->StopOnLine();
    ASSERT_TRUE(test::WaitUntil([&] { return InstrumentIdle(); }, 30000));
    std::filesystem::remove(taken);
    std::filesystem::remove(form->RunResultFile().WorkingFile());
    OpenForAnalysis(first);
    QAction* item = form->findChild<QAction*>("ReadLastRun_submenu");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(test::WaitUntil([&] { return item->isEnabled(); }, 20000));
    boxes.clear();
    item->trigger();
    ASSERT_TRUE(form->AnalysisPCR1->LastLoadOk()) << (boxes.empty() ? std::string() : boxes.back());
    const std::filesystem::path lastRun = std::filesystem::path(Application_Dir) / "Last_RUN.r96";
    EXPECT_EQ(PatientNames(Patients(lastRun)), std::vector<std::string>{});
}

}  // namespace
}  // namespace lumora
