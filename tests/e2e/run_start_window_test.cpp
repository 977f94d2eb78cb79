// The run start from the main window's Run button against a simulated 96-well instrument: the
// commands of a start in their order, the result file's header, the protocol copy on the
// memory card read back as written, the hand-over to the polling thread with the run gauge;
// the starts the instrument refuses, each leaving the instrument as it was; the Run button
// pressed again during a run, which leaves the run its plate bar code.
#include "e2e/run_start_window.h"

#include <QComboBox>
#include <QPlainTextEdit>

#include <algorithm>

#include "device/block_transfer.h"
#include "device/instrument_link.h"
#include "device/motor_thread.h"
#include "instrument/transport/control_socket.h"
#include "optics/crosstalk_tables.h"
#include "platform/paths.h"
#include "programs/ui/program_page.h"
#include "run/ui/on_line.h"
#include "protocol/protocol_state.h"
#include "protocol/run_arrays.h"
#include "resultfile/protocol_card.h"
#include "resultfile/result_file_reader.h"
#include "run/run_start.h"
#include "run/ui/information_form.h"
#include "shell/other_preferences_model.h"
#include "shell/ui/file_dialog_component.h"
#include "support/simulated_instrument.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSerial = "L5000042";

std::filesystem::path ControlSocket() { return std::filesystem::path(std::getenv("LUMORA_ROOT")) / "instrument-control.sock"; }

// The measurement lines of a run's 96-tube result file once it holds at least `lines` of them
// (or what it holds after two minutes). The run counts a line before it reaches each file, so
// a test that reads the file waits for the file itself.
int WaitForMeasurementLines(const std::filesystem::path& file, int lines) {
    ResultReadOptions options;
    options.DeviceType = 0;
    int held = 0;
    test::WaitUntil(
        [&] {
            try {
                held = ReadResultFileBytes(test::ReadFileBytes(file), options).Counts.LinesCount;
            } catch (const ResultFileError&) {
                held = 0;
            }
            return held >= lines;
        },
        120000);
    return held;
}

std::string LatestDeviceLog() {
    const auto folder = std::filesystem::path(Application_Dir) / "LOG";
    std::filesystem::path latest;
    std::filesystem::file_time_type when{};
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(std::string("Log_") + kSerial, 0) != 0) continue;
        if (latest.empty() || entry.last_write_time() > when) {
            latest = entry.path();
            when = entry.last_write_time();
        }
    }
    return latest.empty() ? std::string() : test::ReadFileBytes(latest);
}

struct RunStartWindow : ::testing::Test, test::RunWindow {
    test::SimulatedInstrument sim{{"--control", ControlSocket().string(), "--clock", std::to_string(test::kRunClock),
                                   "--scenario", LUMORA_FIXTURE("run_plate.txt").string(), "--instrument",
                                   std::string("96:") + kSerial}};
    test::TempDir results;

    void SetUp() override {
        ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
        ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));
        ASSERT_TRUE(StartAndConnect(kSerial));
        MainForm().ResultDir = results.Path().string();
        chosen = results.Path() / "first.r96";
    }
    void TearDown() override {
        StopAndClose();
        test::EndDeviceServers();
    }
    // The import folder's plate file for the plate of the bar-code scenario ("PLATE-0002"): the
    // protocol `id`, a sample of the built-in test in each well of the first row, by name.
    void WritePlateFile(const std::string& id, const std::vector<std::string>& names) {
        const std::string test = Test_Table[0].Name_Test;
        std::string cells;
        for (std::size_t x = 0; x < names.size(); ++x)
            cells += "<cell x=\"" + std::to_string(x + 1) + "\" y=\"1\" name=\"" + names[x] + "\"><t id=\"" + test +
                     "\"/></cell>";
        test::WriteFileBytes(results.Path() / "worklist.xml",
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plate><create_plate size_x=\"12\" size_y=\"8\" "
                             "code=\"PLATE-0002\" id=\"" + id + "\">" + cells + "</create_plate></plate>");
        OtherPreferences().Members.ImportDirPath = results.Path().string();
    }
    std::string Command(const std::string& line) {
        return instrument::SendControlCommand(ControlSocket(), "command " + std::string(kSerial) + " " + line);
    }
    // A plate file of two samples of the built-in test meant for the plate `code`, imported by
    // hand through the protocol frame's button and applied.
    bool ImportPlateByHand(const std::string& code) {
        const std::string test = Test_Table[0].Name_Test;
        const std::filesystem::path file = results.Path() / "by-hand.xml";
        test::WriteFileBytes(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plate><create_plate size_x=\"12\" "
                                   "size_y=\"8\" code=\"" + code + "\" id=\"H-3\"><cell x=\"1\" y=\"1\" name=\"Ivanov\"><t id=\"" +
                                       test + "\"/></cell><cell x=\"2\" y=\"1\" name=\"Petrov\"><t id=\"" + test +
                                       "\"/></cell></create_plate></plate>");
        TCreate_Protocol* frame = form->Create_Protocol1;
        form->PageControl1->setCurrentIndex(0);
        frame->AskImportFile = [file](const QString&, const QString&) { return QString::fromStdString(file.string()); };
        QTest::mouseClick(frame->Import_Protocol, Qt::LeftButton);
        if (ImportedPlateCode != code || !frame->Apply_Button->isEnabled()) return false;
        QTest::mouseClick(frame->Apply_Button, Qt::LeftButton);
        return Run_NumProtocol == "H-3";
    }
    // Ends the run with a new protocol (the program on the instrument stopped first), back on
    // the protocol step.
    bool EndRunWithANewProtocol() {
        form->AskProtocolQuestion = [](QMessageBox::Icon, const QString&, const QString&, QMessageBox::StandardButtons) {
            return QMessageBox::Ok;
        };
        form->NewProtocol->click();
        std::string state;
        return test::WaitUntil([&] {
            form->Link()->SendDeviceCommand("XGS", state, kTargetThermal);
            return state.rfind("0", 0) == 0 && Instrument().DeviceState == 0 && !Instrument().RunActive;
        }, 30000) && MainForm().WorkStep == 1;
    }
};

// A new installation's guest keeps runs in a folder of the settings root, not in the program
// folder: the run's save dialog opens there and no warning about the program folder comes.
TEST_F(RunStartWindow, TheGuestsRunIsOfferedItsOwnFolderWithoutTheProgramFolderWarning) {
    ASSERT_TRUE(BuildProtocol(1));
    QComboBox* box = form->Create_Protocol1->Box_NameOperator;
    ASSERT_GT(box->count(), 0);
    box->setCurrentIndex(box->count() - 1);  // the guest
    form->Create_Protocol1->Box_NameOperatorCloseUp();
    QString offered;
    form->ChooseRunResultFile = [&](const QString&, const QString&, const QString&, const QString& folder) {
        offered = folder;
        return QString::fromStdString(chosen.string());
    };
    boxes.clear();
    ASSERT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
    for (const auto& shown : boxes) ADD_FAILURE() << shown;
    const std::filesystem::path folder = offered.toStdString();
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    EXPECT_FALSE(std::filesystem::equivalent(folder, Application_Dir));
    EXPECT_EQ(std::filesystem::weakly_canonical(folder).parent_path(), std::filesystem::weakly_canonical(platform::SettingsRoot()));
}

TEST_F(RunStartWindow, TheRunButtonStartsTheRunWritesItsFilesAndHandsItToThePollingThread) {
    ASSERT_TRUE(BuildProtocol(3));
    form->Comments->setPlainText("first run");
    boxes.clear();
    ASSERT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
    for (const auto& box : boxes) ADD_FAILURE() << box;
    EXPECT_EQ(form->PageControl1->currentIndex(), 2);
    EXPECT_EQ(MainForm().WorkStep, 2);
    EXPECT_TRUE(Instrument().RunActive);
    EXPECT_EQ(RunResultPath, chosen);
    EXPECT_EQ(RunStart().ChannelMask, 0x3) << "the built-in test measures Fam with Hex as its control";

    // The header: the protocol as applied, the instrument's data.
    ResultReadOptions options;
    options.DeviceType = 0;
    const LoadedResultFile header = ReadResultFileBytes(test::ReadFileBytes(chosen), options);
    EXPECT_EQ(header.Content.Device.Serial, kSerial);
    EXPECT_EQ(header.Content.Header.Comments, std::vector<std::string>{"first run"});
    EXPECT_EQ(header.Content.Tubes.Name[0], Run_InfoPump[0][0]);
    EXPECT_EQ(header.Content.Header.Program, form->ProgramPage1->CurrentProgram());

    // The protocol copy on the memory card reads back as the next run's arrays.
    ProtocolArrays back;
    CardReadBack texts;
    ProtocolCopyMirror mirror;
    ASSERT_TRUE(ReadProtocolFromDevice(*form->Link(), kCardReadAll, back, texts, mirror, "", {}));
    EXPECT_EQ(texts.RunResultPath, chosen.string());
    EXPECT_EQ(texts.Comments, "first run");
    for (int t = 0; t < 96; ++t) {
        SCOPED_TRACE("tube " + std::to_string(t));
        EXPECT_EQ(back.TypePump[t], Run_TypePump[t]);
        EXPECT_EQ(back.TypeFluor[t], Run_TypeFluor[t]);
        EXPECT_EQ(back.TypeTest[t], Run_TypeTest[t]);
        EXPECT_EQ(back.InfoPump[0][t], CardSampleName(Run_InfoPump[0][t]));
    }
    EXPECT_EQ(back.NumProtocol, Run_NumProtocol);

    // The polling thread follows the run: measurements come into the file, the gauge moves.
    ASSERT_TRUE(test::WaitUntil([&] { return form->Run().MeasureLinesDone >= 10; }, 120000));
    ASSERT_TRUE(test::WaitUntil([&] { return form->StatusGauge->value() > 0; }, 30000));
    EXPECT_TRUE(form->StatusGauge->isVisible());
    // The status timer follows the run on the frame: the cycle counted over the program, the
    // cycles left, the time left.
    ASSERT_TRUE(test::WaitUntil([&] { return form->On_Line1->NumCycle->text().toInt() >= 1; }, 30000));
    EXPECT_EQ(form->On_Line1->NumCycle->text().toInt() + form->On_Line1->Remained_Cycles->text().toInt(), 30);
    EXPECT_TRUE(test::WaitUntil([&] {
        const QString left = form->On_Line1->TimeForEnd_1->text();
        return !left.isEmpty() && left != "0:00:00";
    }, 30000)) << form->On_Line1->TimeForEnd_1->text().toStdString();
    EXPECT_GT(form->StatusGauge->maximum(), 1000) << "the program's duration in device seconds";
    ASSERT_TRUE(test::WaitUntil([&] { return form->RunResultFile().LinesWritten() >= 10; }, 30000));
    EXPECT_TRUE(test::WaitUntil(
        [&] { return test::ReadFileBytes(chosen) == test::ReadFileBytes(form->RunResultFile().WorkingFile()); }, 30000));

    // The commands of the start in the order they went to the instrument.
    const std::vector<std::string> logged = test::LoggedCommands(LatestDeviceLog());
    const std::vector<std::string> expected = {"MPLC", "FMWR 100 9001", "DRBC", "DPIC 0", "FTIM 104", "PWRS 0",
                                               "PWRS 1", "PWRS 8", "PWRS 13", "PWRS 26", "ST", "XSP 0", "FPSAVE",
                                               "XSAV EXAMPLE_1", "RN", "XGS", "FN", "FMODE 0", "TI", "TGNS", "DSAV 0"};
    std::size_t at = 0;
    for (const auto& command : logged)
        if (at < expected.size() && command == expected[at]) ++at;
    EXPECT_EQ(at, expected.size()) << "missing or out of order: " << (at < expected.size() ? expected[at] : "");
}


// An end asked by the system during a run (what SIGTERM and SIGHUP run): nobody is asked whether
// to stop the program, so it goes on on the instrument; the result file is finished as the close
// finishes it (the comments changed during the run go into its header), every line measured so
// far kept.
TEST_F(RunStartWindow, AnEndAskedByTheSystemLeavesTheRunGoingAndFinishesItsFile) {
    ASSERT_TRUE(BuildProtocol(3));
    form->Comments->setPlainText("first run");
    ASSERT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
    const int linesBefore = WaitForMeasurementLines(chosen, 2);
    ASSERT_GE(linesBefore, 2);
    ResultReadOptions options;
    options.DeviceType = 0;
    form->Comments->setPlainText("changed during the run");
    form->EndBySignal();
    ASSERT_TRUE(test::WaitUntil([&] { return form->Released(); }, 60000));
    const LoadedResultFile file = ReadResultFileBytes(test::ReadFileBytes(chosen), options);
    EXPECT_EQ(file.Content.Header.Comments, std::vector<std::string>{"changed during the run"});
    EXPECT_GE(file.Counts.LinesCount, linesBefore);
    const std::string state = Command("3 XGS");
    EXPECT_EQ(state.rfind("1 ", 0), 0u) << "the instrument's program goes on: " << state;
    // A level-bar tick left queued from the run sends nothing once the link is gone.
    form->On_Line1->Timer_LevelTimer();
    Command("3 ST");
    form.reset();
}

// A quantitative test's block whose standards come from another run's file: the run's file
// names that file from its start, and still after the header is written again at the run's
// end; opened for analysis, the additional-standards label shows it.
struct RunStartWindowWithStandards : RunStartWindow {
    RunStartWindowWithStandards() { standards = 3; }
};

TEST_F(RunStartWindowWithStandards, TheRunsFileNamesTheAdditionalStandardsFile) {
    standardsFile = results.Path() / "standards.r96";
    test::WriteFileBytes(standardsFile, "the standards' run");
    ASSERT_TRUE(BuildProtocol(2));
    ASSERT_EQ(form->Create_Protocol1->State.ProtocolFileName, standardsFile.string());
    ASSERT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
    ResultReadOptions options;
    options.DeviceType = 0;
    EXPECT_EQ(ReadResultFileBytes(test::ReadFileBytes(chosen), options).Content.AdditionalStandards, standardsFile.string());

    // Opened for analysis while the run goes on (the protocol frame's name emptied first, so
    // that the label can only come from the file).
    ASSERT_GE(WaitForMeasurementLines(chosen, 2), 2);
    form->Create_Protocol1->State.ProtocolFileName.clear();
    form->AnalysisPCR1->AskSaveChanges = [](const QString&, const QString&) { return QMessageBox::No; };
    form->AnalysisPCR1->ShowMessage = [this](QMessageBox::Icon, const QString&, const QString& text) {
        boxes.push_back(text.toStdString());
    };
    form->AnalysisPCR1->ChooseOpenFile = [this](const ui::FileDialogComponent&) { return QString::fromStdString(chosen.string()); };
    form->AnalysisPCR1->Open_ResultClick("Open_Result");
    EXPECT_EQ(form->AnalysisPCR1->Label_FileName_add->toolTip().toStdString(), standardsFile.string());
    EXPECT_EQ(form->Create_Protocol1->State.ProtocolFileName, standardsFile.string());

    // The comments changed during the run: its end writes the header again.
    form->Comments->setPlainText("changed during the run");
    form->EndBySignal();
    ASSERT_TRUE(test::WaitUntil([&] { return form->Released(); }, 60000));
    const LoadedResultFile file = ReadResultFileBytes(test::ReadFileBytes(chosen), options);
    EXPECT_EQ(file.Content.Header.Comments, std::vector<std::string>{"changed during the run"});
    EXPECT_EQ(file.Content.AdditionalStandards, standardsFile.string());
    Command("3 ST");
    form.reset();
}

// A plate imported by hand after a run with additional standards was opened for analysis: the
// plate's run names no additional standards, they were the other run's.
TEST_F(RunStartWindowWithStandards, APlateImportedAfterARunOpenedForAnalysisNamesNoneOfItsStandards) {
    standardsFile = results.Path() / "standards.r96";
    test::WriteFileBytes(standardsFile, "the standards' run");
    ASSERT_TRUE(BuildProtocol(2));
    ASSERT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
    ASSERT_TRUE(EndRunWithANewProtocol());
    const std::filesystem::path first = chosen;
    form->AnalysisPCR1->AskSaveChanges = [](const QString&, const QString&) { return QMessageBox::No; };
    form->AnalysisPCR1->ShowMessage = [](QMessageBox::Icon, const QString&, const QString&) {};
    form->AnalysisPCR1->ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(first.string()); };
    form->AnalysisPCR1->Open_ResultClick("Open_Result");
    ASSERT_EQ(form->Create_Protocol1->State.ProtocolFileName, standardsFile.string());

    form->AnalysisPCR1->ShowProtocolPage();
    ASSERT_EQ(MainForm().WorkStep, 1);
    ASSERT_TRUE(ImportPlateByHand("PLATE-0002"));
    // The operator gives the reaction volume.
    form->Edit_Volume->setValue(35);
    chosen = results.Path() / "plate.r96";
    boxes.clear();
    ASSERT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
    ResultReadOptions options;
    options.DeviceType = 0;
    const LoadedResultFile file = ReadResultFileBytes(test::ReadFileBytes(chosen), options);
    EXPECT_EQ(file.Content.Header.NumProtocol, "H-3");
    EXPECT_EQ(file.Content.AdditionalStandards, "");
    EXPECT_EQ(form->Create_Protocol1->State.ProtocolFileName, "");
}

// A protocol opened from a run's file (Open protocol, the file of a run, Apply, Run) keeps the
// protocol number the file holds, in the number field, the proposed name and the new run's
// header; and it replaces the plate imported before it, whose code the start no longer checks
// against the plate in the instrument.
TEST_F(RunStartWindow, AProtocolOpenedFromARunsFileKeepsItsNumberAndNoImportedPlateCode) {
    TCreate_Protocol* frame = form->Create_Protocol1;
    frame->Edit_NumProtocol->setText("R-12");
    ASSERT_TRUE(BuildProtocol(2));
    ASSERT_EQ(Run_NumProtocol, "R-12");
    ASSERT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
    ASSERT_TRUE(EndRunWithANewProtocol());
    const std::filesystem::path first = chosen;
    ASSERT_TRUE(ImportPlateByHand("PLATE-0001"));

    form->PageControl1->setCurrentIndex(0);
    form->AnalysisPCR1->AskSaveChanges = [](const QString&, const QString&) { return QMessageBox::No; };
    form->AnalysisPCR1->ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(first.string()); };
    form->Open_Protocol->click();
    EXPECT_EQ(frame->Edit_NumProtocol->text().toStdString(), "R-12");
    EXPECT_EQ(ImportedPlateCode, "");
    form->PageControl1->setCurrentIndex(0);
    ASSERT_TRUE(frame->Apply_Button->isEnabled());
    QTest::mouseClick(frame->Apply_Button, Qt::LeftButton);
    EXPECT_EQ(Run_NumProtocol, "R-12");

    QString proposed;
    chosen = results.Path() / "again.r96";
    form->ChooseRunResultFile = [&](const QString& name, const QString&, const QString&, const QString&) {
        proposed = name;
        return QString::fromStdString(chosen.string());
    };
    boxes.clear();
    ASSERT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
    for (const auto& box : boxes) ADD_FAILURE() << box;
    EXPECT_TRUE(proposed.contains("_R-12_")) << proposed.toStdString();
    ResultReadOptions options;
    options.DeviceType = 0;
    EXPECT_EQ(ReadResultFileBytes(test::ReadFileBytes(chosen), options).Content.Header.NumProtocol, "R-12");
}

// Each refused start shows its box and leaves the instrument as it was: no protocol copy on
// the card, no program stored, no run.
TEST_F(RunStartWindow, RefusedStartsLeaveTheInstrumentAsItWas) {
    InstrumentLink& link = *form->Link();
    auto untouched = [&] {
        DeviceBlock header{};
        const bool read = BlockTransfers(link).ReadBlock("PRDS 0", header);
        std::string program;
        link.SendDeviceCommand("XGP", program, kTargetThermal);
        return read && header == DeviceBlock{} && program.find('?') != std::string::npos &&
               !std::filesystem::exists(chosen);
    };
    auto refusedWith = [&](const std::string& expected) {
        boxes.clear();
        const RunStartOutcome outcome = PressRun();
        EXPECT_EQ(outcome, RunStartOutcome::Refused);
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), expected), boxes.end())
            << expected << " not among " << boxes.size() << " boxes" << (boxes.empty() ? "" : ": " + boxes.back());
        EXPECT_TRUE(untouched());
    };
    const MainFormMessages& m = MainForm().Messages;
    ASSERT_TRUE(untouched());

    // No protocol: the question, answered No.
    form->AskRunQuestion = [this](RunIcon, const QString&, const QString& text, bool) {
        boxes.push_back("? " + text.toStdString());
        return RunAnswer::No;
    };
    refusedWith("? " + m.FluorAbsent_str + m.ContinueStart_str);
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);

    // The plate is not the one the protocol imported by hand is meant for.
    ASSERT_TRUE(ImportPlateByHand("PLATE-0001"));
    ASSERT_EQ(instrument::SendControlCommand(ControlSocket(), std::string("scenario ") + kSerial + " " +
                                                                  LUMORA_FIXTURE("barcode_plate.txt").string()),
              "ok\n");
    refusedWith("? " + m.Attention_BarCode_str_2 + " (PLATE-0001) " + m.Attention_BarCode_str_3 + " (PLATE-0002) " +
                m.Attention_BarCode_str_4);
    ImportedPlateCode.clear();

    // The tube block is out: it cannot be pressed.
    std::string answer;
    ASSERT_TRUE(link.SendDeviceCommand("MFORW", answer, kTargetMotor));
    ASSERT_TRUE(test::WaitUntil([&] {
        link.SendDeviceCommand("HSTS", answer, kTargetMotor);
        return answer.rfind("0", 0) == 0;
    }, 30000));
    refusedWith(m.WarningBlock_1);
    ASSERT_TRUE(link.SendDeviceCommand("MBACK", answer, kTargetMotor));
    ASSERT_TRUE(test::WaitUntil([&] {
        link.SendDeviceCommand("HSTS", answer, kTargetMotor);
        return answer.rfind("0", 0) == 0;
    }, 30000));

    // The instrument runs a program of its own: answered No, it is stopped.
    for (const char* line : {"XPRG 0 35 0", "XLEV 9400 600 0 0 0 0", "XCYC 1", "XSAV OWN"})
        ASSERT_TRUE(link.SendDeviceCommand(line, answer, kTargetThermal));
    ASSERT_TRUE(link.SendDeviceCommand("RN", answer, kTargetThermal));
    ASSERT_EQ(answer.substr(0, 1), "0");
    ASSERT_TRUE(test::WaitUntil([&] { return Instrument().DeviceState != 0; }, 30000));
    boxes.clear();
    EXPECT_EQ(PressRun(), RunStartOutcome::Refused);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front(), "? " + m.AttentionRun1_str);
    link.SendDeviceCommand("XGS", answer, kTargetThermal);
    EXPECT_EQ(answer.substr(0, 1), "0") << "the instrument's program was stopped";
    EXPECT_FALSE(std::filesystem::exists(chosen));
}


// A plate file imported by hand for another plate than the one in the instrument: the start
// asks; answered Yes the run starts, and the run information names the plate the instrument
// read, not the one the file was meant for. The protocol keeps its plate code: when the
// instrument's start check fails and the work step goes back, the next start asks again.
TEST_F(RunStartWindow, AHandImportedPlateIsCheckedAgainstThePlateInTheInstrument) {
    ASSERT_TRUE(ImportPlateByHand("PLATE-0001"));
    ASSERT_EQ(instrument::SendControlCommand(ControlSocket(), std::string("scenario ") + kSerial + " " +
                                                                  LUMORA_FIXTURE("barcode_plate.txt").string()),
              "ok\n");
    boxes.clear();
    ASSERT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
    const MainFormMessages& m = MainForm().Messages;
    EXPECT_EQ(boxes, std::vector<std::string>{"? " + m.Attention_BarCode_str_2 + " (PLATE-0001) " +
                                              m.Attention_BarCode_str_3 + " (PLATE-0002) " + m.Attention_BarCode_str_4});
    form->On_Line1->Additional_Info_Button->click();
    ASSERT_TRUE(form->Form_Information->isVisible());
    EXPECT_EQ(form->Form_Information->Label_BarCode->text().toStdString(), "PLATE-0002");
    form->Form_Information->hide();
    ResultReadOptions options;
    options.DeviceType = 0;
    EXPECT_EQ(ReadResultFileBytes(test::ReadFileBytes(chosen), options).Content.Header.Barcode, "PLATE-0002");

    form->StartCheckFailed();
    EXPECT_EQ(MainForm().WorkStep, 1);
    ASSERT_TRUE(test::WaitUntil([&] { return Instrument().DeviceState == 0 && !Instrument().RunActive; }, 30000));
    chosen = results.Path() / "second.r96";
    boxes.clear();
    EXPECT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
    EXPECT_EQ(boxes, std::vector<std::string>{"? " + m.Attention_BarCode_str_2 + " (PLATE-0001) " +
                                              m.Attention_BarCode_str_3 + " (PLATE-0002) " + m.Attention_BarCode_str_4})
        << "the protocol started again is checked against the plate again";
}

// The Run button pressed again while the run is followed, "Go on with it?" answered Yes: the
// run's page comes forward and the run keeps the plate's bar code, in the run information and
// in the header its end writes again after the comments were changed.
TEST_F(RunStartWindow, TheRunButtonDuringTheRunKeepsThePlatesBarCode) {
    ASSERT_EQ(instrument::SendControlCommand(ControlSocket(), std::string("scenario ") + kSerial + " " +
                                                                  LUMORA_FIXTURE("barcode_plate.txt").string()),
              "ok\n");
    ASSERT_TRUE(BuildProtocol(2));
    form->Comments->setPlainText("first run");
    boxes.clear();
    ASSERT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
    ResultReadOptions options;
    options.DeviceType = 0;
    ASSERT_EQ(ReadResultFileBytes(test::ReadFileBytes(chosen), options).Content.Header.Barcode, "PLATE-0002");
    ASSERT_TRUE(test::WaitUntil([&] { return form->RunResultFile().LinesWritten() >= 2; }, 120000));

    boxes.clear();
    ASSERT_EQ(PressRun(), RunStartOutcome::BroughtForward) << (boxes.empty() ? std::string() : boxes.back());
    EXPECT_EQ(boxes, std::vector<std::string>{"? " + MainForm().Messages.AttentionRun1_str});
    EXPECT_EQ(form->PageControl1->currentIndex(), 2);
    EXPECT_TRUE(Instrument().RunActive);
    form->On_Line1->Additional_Info_Button->click();
    ASSERT_TRUE(form->Form_Information->isVisible());
    EXPECT_EQ(form->Form_Information->Label_BarCode->text().toStdString(), "PLATE-0002");
    form->Form_Information->hide();

    // The comments changed during the run: its end writes the header again, with the bar code.
    form->Comments->setPlainText("changed during the run");
    form->EndBySignal();
    ASSERT_TRUE(test::WaitUntil([&] { return form->Released(); }, 60000));
    const LoadedResultFile file = ReadResultFileBytes(test::ReadFileBytes(chosen), options);
    EXPECT_EQ(file.Content.Header.Comments, std::vector<std::string>{"changed during the run"});
    EXPECT_EQ(file.Content.Header.Barcode, "PLATE-0002");
    Command("3 ST");
    form.reset();
}

// A new protocol asked for during the run: Cancel leaves the run alone; OK stops the program in
// the instrument before the protocol is cleared, and the run's file stays.
TEST_F(RunStartWindow, ANewProtocolDuringTheRunStopsTheInstrumentsProgramFirst) {
    ASSERT_TRUE(BuildProtocol(2));
    ASSERT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
    ASSERT_TRUE(Instrument().RunActive);
    const int rows = form->Create_Protocol1->State.ProtocolRowCount;
    ASSERT_GT(rows, 0);
    std::vector<std::string> asked;
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    form->AskProtocolQuestion = [&](QMessageBox::Icon, const QString&, const QString& text, QMessageBox::StandardButtons) {
        asked.push_back(text.toStdString());
        return answer;
    };
    form->NewProtocol->click();
    ASSERT_EQ(asked, std::vector<std::string>{MainForm().Messages.NewRunProtocol_str});
    EXPECT_TRUE(Instrument().RunActive);
    EXPECT_EQ(form->Create_Protocol1->State.ProtocolRowCount, rows);

    answer = QMessageBox::Ok;
    form->NewProtocol->click();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_FALSE(Instrument().RunActive);
    std::string state;
    EXPECT_TRUE(test::WaitUntil([&] {
        form->Link()->SendDeviceCommand("XGS", state, kTargetThermal);
        return state.rfind("0", 0) == 0;
    }, 30000)) << "the instrument's program was stopped: " << state;
    EXPECT_EQ(form->Create_Protocol1->State.ProtocolRowCount, 0);
    EXPECT_EQ(Run_TypePump[0], 0);
    EXPECT_EQ(MainForm().WorkStep, 1);
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);
    EXPECT_TRUE(RunResultPath.empty());
    EXPECT_TRUE(std::filesystem::exists(chosen)) << "the run's file stays";
}

// The tube-block buttons move the instrument's drive through the drive thread, with the busy
// progress in the status bar while the drive moves.
TEST_F(RunStartWindow, TheTubeBlockButtonsMoveTheDrive) {
    auto position = [&] {
        std::string answer;
        form->Link()->SendDeviceCommand("MPLC", answer, kTargetMotor);
        return answer.substr(0, 1);
    };
    ASSERT_EQ(position(), "2") << "the block starts in and pressed";
    auto press = [&](QPushButton* button) {
        ASSERT_TRUE(test::WaitUntil([&] { return button->isEnabled(); }, 10000));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(form->Motor()->Idle());
        EXPECT_TRUE(test::WaitUntil([&] { return form->StatusProgressBar->isVisible(); }, 20000));
        EXPECT_TRUE(test::WaitUntil([&] { return form->Motor()->Idle() && !form->StatusProgressBar->isVisible(); }, 60000));
    };
    press(form->OUT_Button);
    EXPECT_EQ(position(), "0");
    press(form->Close_Block);
    EXPECT_EQ(position(), "1") << "in, not pressed";

    // Opening the block while a program runs asks first; No leaves the drive alone.
    std::vector<std::string> asked;
    form->AskRunQuestion = [&](RunIcon, const QString&, const QString& text, bool) {
        asked.push_back(text.toStdString());
        return RunAnswer::No;
    };
    Instrument().DeviceState = 1;
    QTest::mouseClick(form->Open_Block, Qt::LeftButton);
    Instrument().DeviceState = 0;
    EXPECT_EQ(asked, std::vector<std::string>{MainForm().Messages.WarningOpenBlock_str});
    EXPECT_TRUE(form->Motor()->Idle());
    EXPECT_EQ(position(), "1");
    EXPECT_TRUE(boxes.empty());
}


// The start button at the instrument: the status timer sees the request and looks for the
// plate's file; without one the run is not started and the window says why.
TEST_F(RunStartWindow, AStartRequestAtTheInstrumentWithoutItsPlateFileIsRefused) {
    ASSERT_EQ(instrument::SendControlCommand(ControlSocket(), std::string("scenario ") + kSerial + " " +
                                                                  LUMORA_FIXTURE("barcode_plate.txt").string()),
              "ok\n");
    OtherPreferences().Members.ImportDirPath = results.Path().string();
    boxes.clear();
    ASSERT_EQ(instrument::SendControlCommand(ControlSocket(), std::string("start-button ") + kSerial), "ok\n");
    ASSERT_TRUE(test::WaitUntil([&] { return !boxes.empty(); }, 30000));
    EXPECT_EQ(boxes.back(), "It is impossible to run the Protocol on the bar code of the Plate!");
    EXPECT_FALSE(Instrument().RunActive);
    EXPECT_EQ(form->LastRunStartOutcome, RunStartOutcome::Refused);
}

// A plate file the protocol frame imports but refuses to apply (one sample twice in the same
// test of a kind that allows no such repeat): the start request stops with the frame's reason
// and the run start's own box, and nothing is started with the next-run protocol that another
// plate left.
struct RunStartWindowCpAll : RunStartWindow {
    RunStartWindowCpAll() { testKind = TestKind::CpAll; }
};

TEST_F(RunStartWindowCpAll, AStartRequestWhosePlateFileIsNotAppliedIsRefused) {
    ASSERT_TRUE(BuildProtocol(3));
    const std::string before = Run_InfoPump[0][0];
    ASSERT_EQ(instrument::SendControlCommand(ControlSocket(), std::string("scenario ") + kSerial + " " +
                                                                  LUMORA_FIXTURE("barcode_plate.txt").string()),
              "ok\n");
    WritePlateFile("W-18", {"Ivanov", "Petrov", "Ivanov"});
    std::vector<std::string> warnings;
    form->Create_Protocol1->ShowWarning = [&](const QString&, const QString& text) { warnings.push_back(text.toStdString()); };
    boxes.clear();
    ASSERT_EQ(instrument::SendControlCommand(ControlSocket(), std::string("start-button ") + kSerial), "ok\n");
    ASSERT_TRUE(test::WaitUntil([&] { return Instrument().RunActive || !boxes.empty(); }, 60000));
    ASSERT_FALSE(warnings.empty()) << "the frame refused the protocol";
    EXPECT_EQ(warnings.front().rfind(MainForm().Messages.DublicateIdentificator_str, 0), 0u) << warnings.front();
    EXPECT_EQ(boxes.back(), "It is impossible to run the Protocol on the bar code of the Plate!");
    EXPECT_FALSE(Instrument().RunActive);
    EXPECT_NE(form->LastRunStartOutcome, RunStartOutcome::Started);
    EXPECT_EQ(Run_InfoPump[0][0], before) << "the next-run protocol stays the one applied before";
}

// The built-in test with a program the Program page cannot open (a cycle line without its
// count): its protocol is applied, and the program current before stays on the Program page.
struct RunStartWindowUnopenedProgram : RunStartWindow {
    RunStartWindowUnopenedProgram() { program = {"XPRG 0 35 0", "XLEV 9500 30 0 0 0 1", "XCYC", "XSAV Cut"}; }
    std::vector<std::string> told;  // the Program page's boxes
    void SetUp() override {
        RunStartWindow::SetUp();
        form->ProgramPage1->ShowMessage = [this](const QString& text, const QString&, QMessageBox::Icon) {
            told.push_back(text.toStdString());
        };
    }
};

// Started by hand or by the plate's bar code, a protocol whose program could not be opened is
// not run with the program that was current before: the start stops with the reason and
// nothing reaches the instrument.
TEST_F(RunStartWindowUnopenedProgram, AStartWhoseProgramCouldNotBeOpenedStopsWithTheReason) {
    const std::vector<std::string> before = form->ProgramPage1->CurrentProgram();
    InstrumentLink& link = *form->Link();
    auto nothingRan = [&] {
        std::string program;
        link.SendDeviceCommand("XGP", program, kTargetThermal);
        return program.find('?') != std::string::npos && !Instrument().RunActive && !std::filesystem::exists(chosen);
    };

    // By hand: the protocol applied, the Run button pressed.
    ASSERT_TRUE(BuildProtocol(2)) << "the protocol is applied all the same";
    ASSERT_EQ(told.size(), 1u);
    ASSERT_EQ(form->ProgramPage1->CurrentProgram(), before);
    boxes.clear();
    EXPECT_EQ(PressRun(), RunStartOutcome::Refused);
    ASSERT_EQ(boxes.size(), 1u) << boxes.back();
    EXPECT_NE(boxes[0].find(told[0]), std::string::npos) << boxes[0];
    EXPECT_TRUE(nothingRan());

    // By the plate's bar code: the plate file of the same test in the import folder.
    ASSERT_EQ(instrument::SendControlCommand(ControlSocket(), std::string("scenario ") + kSerial + " " +
                                                                  LUMORA_FIXTURE("barcode_plate.txt").string()),
              "ok\n");
    WritePlateFile("W-19", {"Ivanov"});
    told.clear();
    boxes.clear();
    ASSERT_EQ(instrument::SendControlCommand(ControlSocket(), std::string("start-button ") + kSerial), "ok\n");
    ASSERT_TRUE(test::WaitUntil([&] { return Instrument().RunActive || !boxes.empty(); }, 60000));
    EXPECT_EQ(told.size(), 1u) << "the Program page said why the program was not opened";
    EXPECT_EQ(boxes, std::vector<std::string>{"It is impossible to run the Protocol on the bar code of the Plate!"});
    EXPECT_NE(form->LastRunStartOutcome, RunStartOutcome::Started);
    EXPECT_EQ(Run_NumProtocol, "W-19");
    EXPECT_TRUE(nothingRan());
}

// With the plate's file in the import folder the start request imports it and starts the run
// without a dialog; the patients of the file reach the run's result file. A name template
// without a time part names the run as the plate's last one: that result stays, and the run
// takes the next free name, which the device log gives.
TEST_F(RunStartWindow, AStartRequestAtTheInstrumentImportsItsPlateFileAndStartsTheRun) {
    ASSERT_EQ(instrument::SendControlCommand(ControlSocket(), std::string("scenario ") + kSerial + " " +
                                                                  LUMORA_FIXTURE("barcode_plate.txt").string()),
              "ok\n");
    ASSERT_GE(Count_Test, 1);
    const std::string test = Test_Table[0].Name_Test;
    test::WriteFileBytes(results.Path() / "worklist.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plate><create_plate size_x=\"12\" size_y=\"8\" "
                         "code=\"PLATE-0002\" id=\"W-17\"><cell x=\"1\" y=\"1\" name=\"Ivanov\"><t id=\"" + test +
                             "\"/></cell><cell x=\"2\" y=\"1\" name=\"Petrov\"><t id=\"" + test +
                             "\"/></cell></create_plate><sample name=\"Ivanov\" patient=\"Ivanov I.\"/>"
                             "<sample name=\"Petrov\" patient=\"Petrov P.\"/></plate>");
    OtherPreferences().Members.ImportDirPath = results.Path().string();
    OtherStoredSettings& naming = OtherPreferences().Members;
    naming.TemplateOn = true;
    naming.TemplateNumber = true;
    naming.TemplateCaption = "Plate";
    naming.TemplateFormatted = "";
    const std::filesystem::path earlier = results.Path() / "PlateW-17.r96";
    test::WriteFileBytes(earlier, "the plate's earlier run");
    boxes.clear();
    ASSERT_EQ(instrument::SendControlCommand(ControlSocket(), std::string("start-button ") + kSerial), "ok\n");
    ASSERT_TRUE(test::WaitUntil([&] { return Instrument().RunActive || !boxes.empty(); }, 60000));
    for (const auto& box : boxes) ADD_FAILURE() << box;
    EXPECT_EQ(form->LastRunStartOutcome, RunStartOutcome::Started);
    EXPECT_EQ(Run_NumProtocol, "W-17");
    EXPECT_EQ(Run_InfoPump[0][0], "Ivanov");
    EXPECT_EQ(Run_TypeTest[0], 0);
    EXPECT_EQ(RunResultPath, results.Path() / "PlateW-17_2.r96") << "named without a dialog in the result folder";
    EXPECT_EQ(test::ReadFileBytes(earlier), "the plate's earlier run");
    EXPECT_NE(LatestDeviceLog().find(earlier.string() + " exists: the result is written to " + RunResultPath.string()),
              std::string::npos);
    ResultReadOptions options;
    options.DeviceType = 0;
    const LoadedResultFile header = ReadResultFileBytes(test::ReadFileBytes(RunResultPath), options);
    EXPECT_EQ(header.Content.Header.Barcode, "PLATE-0002");
    EXPECT_EQ(header.Content.Tubes.Name[1], "Petrov");
    ASSERT_EQ(header.Content.SampleInfo.size(), 2u);
    EXPECT_EQ(header.Content.SampleInfo[0].patient, "Ivanov I.");
}

}  // namespace
}  // namespace lumora
