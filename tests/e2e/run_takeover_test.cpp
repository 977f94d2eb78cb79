// A main window killed in the middle of a run, and the one started after it: the second finds
// the run executing on the simulated instrument, asks, takes it over from the instrument's
// memory card and stored measurements, and its result file keeps every measurement line the
// killed window had written, then goes on growing; what the stored protocol does not give
// comes from the run's own file, and a file the card names that is not the run's stays as it
// is. The last run read back from the instrument takes from the run's own file too. The killed
// window is a second process of this test program sharing the settings root.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <QAction>

#include "e2e/run_start_window.h"
#include "device/instrument_state.h"
#include "platform/process.h"
#include "programs/program_text.h"
#include "shell/text_lines.h"
#include "protocol/run_arrays.h"
#include "resultfile/result_file_reader.h"
#include "resultfile/result_file_text.h"
#include "shell/language_file.h"
#include "instrument/transport/control_socket.h"
#include "platform/registry.h"
#include "resultfile/load_messages.h"
#include "resultfile/protocol_card.h"
#include "run/device_run_parameters.h"
#include "run/run_start.h"
#include "run/ui/on_line.h"
#include "support/simulated_instrument.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {
namespace {

constexpr const char* kTakeOverSerial = "L5000043";
constexpr const char* kChildVariable = "LUMORA_TAKEOVER_CHILD";
constexpr const char* kSerialVariable = "LUMORA_TAKEOVER_SERIAL";  // the first window's instrument

std::filesystem::path Root() { return std::getenv("LUMORA_ROOT"); }
std::filesystem::path ReadyMarker() { return Root() / "first-window-ready"; }

// The measurement lines of a result file, in order.
std::vector<std::string> MeasurementLines(const std::string& bytes) {
    std::vector<std::string> lines;
    bool inside = false;
    for (const auto line : SplitResultLines(bytes)) {
        if (inside && !line.empty()) lines.emplace_back(line);
        if (line.find("$Results of optical measurements:$") != std::string_view::npos) inside = true;
    }
    return lines;
}

// The text of a result file above its measurement lines.
std::string HeaderText(const std::string& bytes) {
    return bytes.substr(0, std::min(bytes.size(), bytes.find("$Results of optical measurements:$")));
}

// The lines of a result file above its measurement lines: the protocol its header holds.
std::vector<std::string> HeaderLines(const std::string& bytes) {
    const std::string header = HeaderText(bytes);
    std::vector<std::string> lines;
    for (const auto line : SplitResultLines(header)) lines.emplace_back(line);
    return lines;
}

// Each line of a header against the one the run's start wrote (the first few that differ
// named).
void ExpectHeaderOfTheRun(const std::vector<std::string>& header, const std::vector<std::string>& started) {
    EXPECT_EQ(header.size(), started.size());
    int named = 0;
    for (std::size_t i = 0; i < std::max(header.size(), started.size()) && named < 12; ++i) {
        const std::string a = i < header.size() ? header[i] : "(none)", b = i < started.size() ? started[i] : "(none)";
        if (a == b) continue;
        ADD_FAILURE() << "line " << i + 1 << ": " << a << "\n  the run's start wrote: " << b;
        ++named;
    }
}

// The cycles of the program the runs here carry, as the program reader counts them.
int ExampleProgramCycles() {
    InfoProgram info;
    ParseProgram(JoinLinesCrLf(ExampleProgramLines()), info);
    return info.TotalCycles;
}

// The first window: started by the test below in a process of its own; it starts the run,
// waits for two measurements in its file, says where the file is, and waits to be killed.
TEST(RunTakeOver, FirstWindowStartsARunAndWaitsToBeKilled) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "started by AKilledWindowsRunIsTakenOver only";
    test::RunWindow first;
    first.standards = 3;
    ASSERT_TRUE(first.StartAndConnect(std::getenv(kSerialVariable)));
    ASSERT_TRUE(first.BuildProtocol(4));
    MainForm().ResultDir = (Root() / "results").string();
    first.chosen = Root() / "results" / "killed";
    first.form->Comments->setPlainText("killed run");
    ASSERT_EQ(first.PressRun(), RunStartOutcome::Started);
    const std::filesystem::path chosen = RunResultPath;  // with the instrument's extension
    // Two measurements in the chosen file (it is copied from the working file after each append).
    ASSERT_TRUE(test::WaitUntil([&] { return MeasurementLines(test::ReadFileBytes(chosen)).size() >= 8; }, 180000));
    {
        // Written whole under another name and then renamed: the test below reads the marker as
        // soon as it appears.
        const std::filesystem::path partial = ReadyMarker().string() + ".partial";
        {
            std::ofstream marker(partial);
            marker << chosen.string() << "\n" << Run_InfoPump[0][0] << "\n" << Run_TypePump[3];
        }
        std::filesystem::rename(partial, ReadyMarker());
    }
    test::WaitUntil([] { return false; }, 600000);
}

// The new window's next-run protocol before it connects: another plate's samples in the first
// `tubes` tubes, none of which the run taken over may record.
void SetAnotherPlatesSamples(int tubes) {
    for (int t = 0; t < tubes; ++t) {
        Run_InfoPump[0][t] = "other" + std::to_string(t);
        Run_TypePump[t] = ArrayTubeType::Sample;
        Run_TypeTest[t] = 0;
    }
}

// What the killed window said about its run.
struct KilledRun {
    std::string chosen, firstName;
    int fourthType = -1;
};

// Starts the first window in a process of its own, waits until its run has two measurements
// in its file, and kills it.
void StartAndKillFirstWindow(KilledRun& run, const std::string& serial = kTakeOverSerial) {
    setenv(test::kSharedRootVariable, Root().c_str(), 1);
    setenv(kChildVariable, "1", 1);
    setenv(kSerialVariable, serial.c_str(), 1);
    const platform::ProcessStart child = platform::StartProgram(
        std::filesystem::read_symlink("/proc/self/exe"), {"--gtest_filter=RunTakeOver.FirstWindowStartsARunAndWaitsToBeKilled"});
    unsetenv(test::kSharedRootVariable);
    unsetenv(kChildVariable);
    unsetenv(kSerialVariable);
    ASSERT_TRUE(child.Ok()) << child.error;
    const bool ready = test::WaitUntil([] { return std::filesystem::exists(ReadyMarker()); }, 240000);
    if (!ready) {
        ::kill(child.pid, SIGKILL);
        platform::WaitForProgram(child.pid, std::chrono::seconds(20));
        FAIL() << "the first window did not get its run going";
    }
    ASSERT_EQ(::kill(child.pid, SIGKILL), 0);
    ASSERT_TRUE(platform::WaitForProgram(child.pid, std::chrono::seconds(20)).has_value());
    std::ifstream marker(ReadyMarker());
    std::getline(marker, run.chosen);
    std::getline(marker, run.firstName);
    marker >> run.fourthType;
}

// The simulated 96-well instrument of the runs here (`options` before its own, at `clock`), the
// run a first window started on it, and that window killed.
std::unique_ptr<test::SimulatedInstrument> StartPlateRunAndKillItsWindow(KilledRun& killed, std::vector<std::string> options = {},
                                                                         int clock = test::kRunClock) {
    for (const std::string& option : {std::string("--clock"), std::to_string(clock), std::string("--scenario"),
                                       LUMORA_FIXTURE("run_plate.txt").string(), std::string("--instrument"),
                                       std::string("96:") + kTakeOverSerial})
        options.push_back(option);
    auto sim = std::make_unique<test::SimulatedInstrument>(options);
    if (!sim->Start().Ok()) {
        ADD_FAILURE() << sim->Start().error;
        return nullptr;
    }
    if (!test::WaitForInterface(platform::kCyDevInterfaceClass)) {
        ADD_FAILURE() << "the instrument did not come";
        return nullptr;
    }
    StartAndKillFirstWindow(killed);
    return sim;
}

// The run taken over ended with the on-line page's Stop, Yes to its question, the boxes of the
// frames noted in `noted`: the end asks nothing else of a protocol nobody changed, and the run's
// file keeps the header written at the take-over (the start's, its date included).
void EndUnchangedRunAtTheOnLinePage(test::RunWindow& window, std::vector<std::string>& noted) {
    const std::filesystem::path file = RunResultPath;
    const std::vector<std::string> header = HeaderLines(test::ReadFileBytes(file));
    TOn_Line::Host& h = window.form->On_Line1->Hosting;
    h.ShowBox = [&noted](StopBoxIcon, const QString&, const QString& text) { noted.push_back(text.toStdString()); };
    test::AnswerStopYes(h, noted);
    window.form->AnalysisPCR1->ShowMessage = [&noted](QMessageBox::Icon, const QString&, const QString& text) {
        noted.push_back(text.toStdString());
    };
    window.boxes.clear();
    ASSERT_TRUE(test::WaitUntil([&] { return window.form->On_Line1->Stop_Button->isEnabled(); }, 60000));
    window.form->On_Line1->Stop_Button->click();
    ASSERT_TRUE(test::WaitUntil([&] { return !Instrument().RunActive; }, 60000));
    for (const std::string& box : window.boxes)
        EXPECT_FALSE(box.starts_with("? ")) << "asked at the end: " << box;
    EXPECT_EQ(RunResultPath, file);
    ExpectHeaderOfTheRun(HeaderLines(test::ReadFileBytes(file)), header);
}

// The second window, connected: true once it has taken the run over.
bool TakeOver(test::RunWindow& second, const std::string& serial = kTakeOverSerial, int wait = 120000) {
    if (!second.StartAndConnect(serial)) return false;
    const bool started =
        test::WaitUntil([&] { return second.form->LastRunStartOutcome == RunStartOutcome::Started; }, wait);
    if (!started) ADD_FAILURE() << (second.boxes.empty() ? std::string() : second.boxes.back());
    return started;
}

TEST(RunTakeOver, AKilledWindowsRunIsTakenOverWithEveryLine) {
    if (std::getenv(kChildVariable)) GTEST_SKIP();
    KilledRun killedRun;
    std::unique_ptr<test::SimulatedInstrument> sim;
    ASSERT_NO_FATAL_FAILURE(sim = StartPlateRunAndKillItsWindow(killedRun));
    const std::string& chosenText = killedRun.chosen;
    const std::string& firstName = killedRun.firstName;
    const int fourthType = killedRun.fourthType;
    const std::filesystem::path chosen = chosenText;
    const std::string killed = test::ReadFileBytes(chosen);
    const std::vector<std::string> before = MeasurementLines(killed);
    ASSERT_GE(before.size(), 8u);
    ASSERT_NE(killed.find("10000000"), std::string::npos) << "the run's standards are in its file";

    // The second window: the instrument still runs the program.
    test::RunWindow second;
    second.standards = 3;
    ASSERT_TRUE(TakeOver(second));
    ASSERT_FALSE(second.boxes.empty());
    EXPECT_EQ(second.boxes.front(), "? " + MainForm().Messages.AttentionRun1_str) << "asked before the take-over";
    EXPECT_EQ(RunResultPath, chosen) << "the run's own file, named on the memory card";
    EXPECT_EQ(second.form->Comments->toPlainText(), "killed run");
    EXPECT_EQ(Run_InfoPump[0][0], firstName) << "the protocol came back from the memory card";
    EXPECT_EQ(Run_TypePump[3], fourthType);
    EXPECT_EQ(Run_TypeTest[0], 0);
    EXPECT_EQ(second.form->PageControl1->currentIndex(), 2);
    // The header the take-over wrote again is the one the run's start wrote: its date, the
    // analysis kind and the standards' concentrations included, which the card does not keep.
    ExpectHeaderOfTheRun(HeaderLines(test::ReadFileBytes(chosen)), HeaderLines(killed));

    // The on-line frame counts the taken-over program's cycles as the instrument runs them.
    TOn_Line& frame = *second.form->On_Line1;
    ASSERT_TRUE(test::WaitUntil([&] { return frame.NumCycle->text().toInt() > 0; }, 120000))
        << "cycle " << frame.NumCycle->text().toStdString() << ", left " << frame.Remained_Cycles->text().toStdString();
    const int total = ExampleProgramCycles();
    ASSERT_TRUE(test::WaitUntil(
        [&] { return frame.NumCycle->text().toInt() + frame.Remained_Cycles->text().toInt() == total; }, 20000))
        << "cycle " << frame.NumCycle->text().toStdString() << ", left " << frame.Remained_Cycles->text().toStdString();

    // Every line written before the kill is in the file as it was, and the file grows on.
    const std::vector<std::string> after = MeasurementLines(test::ReadFileBytes(chosen));
    ASSERT_GE(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) ASSERT_EQ(after[i], before[i]) << "line " << i;
    const int taken = second.form->RunResultFile().LinesWritten();
    ASSERT_TRUE(test::WaitUntil([&] { return second.form->RunResultFile().LinesWritten() > taken; }, 120000));
    // The chosen file follows the working file (each append copies it over).
    EXPECT_TRUE(test::WaitUntil(
        [&] { return test::ReadFileBytes(chosen) == test::ReadFileBytes(second.form->RunResultFile().WorkingFile()); },
        30000));
    second.StopAndClose();
    test::EndDeviceServers();
}

// A run taken over whose memory-card copy comes without its first blocks (header, preferences,
// tubes 1-16: each block takes about a dozen refused commands, the block command's tries over
// the channel's own, before it is given up): the box names them in the language file's words,
// the card does not say where the run's file is, and the run goes to the fallback file. The
// working file of the run, started on this computer, agrees with every block that came: the
// tubes and the protocol number of the blocks not read come from it, and the new window's
// next-run protocol leaves nothing in the run's file. The instrument's clock runs at half the
// speed of the other runs here, so that the run outlasts the refused reads.
TEST(RunTakeOver, ATakeOverWithoutTheCardsFirstBlocksTakesThemFromTheRunsOwnFile) {
    if (std::getenv(kChildVariable)) GTEST_SKIP();
    const std::filesystem::path control = Root() / "instrument-control.sock";
    KilledRun killed;
    std::unique_ptr<test::SimulatedInstrument> sim;
    ASSERT_NO_FATAL_FAILURE(sim = StartPlateRunAndKillItsWindow(killed, {"--control", control.string()}, test::kRunClock / 2));
    const std::string started = HeaderText(test::ReadFileBytes(killed.chosen));
    ASSERT_EQ(ReadResultFileBytes(started, ResultReadOptions{}).Content.Tubes.Name[0], "Sample1") << "the killed run's first tube";
    ASSERT_EQ(instrument::SendControlCommand(control, std::string("fault ") + kTakeOverSerial + " no-answer:channel=2,word=PRDS,count=36"),
              "ok\n");

    test::RunWindow second;
    second.standards = 3;
    // The new window's next-run protocol: another plate's.
    second.beforeConnect = [] {
        SetAnotherPlatesSamples(96);
        for (int t = 0; t < 96; ++t) Run_PumpEnable[t] = 1;
        Run_NumProtocol = "OTHER";
    };
    ASSERT_TRUE(TakeOver(second, kTakeOverSerial, 240000));

    const std::string& file = MainForm().LanguageFile;
    const std::string notRead = GetMessageText(std::string_view("MainForm"), "NotRead_str", file);
    const std::string tubes = GetMessageText(std::string_view("MainForm"), "NotReadTubes_str", file);
    EXPECT_FALSE(notRead.empty());
    std::string box;
    for (const std::string& shown : second.boxes)
        if (shown.starts_with(MainForm().Messages.Error_ReadProtocol_str)) box = shown;
    EXPECT_NE(box.find("\n" + notRead + " "), std::string::npos) << box;
    EXPECT_NE(box.find(tubes + " 1-16"), std::string::npos) << box;

    // The run's file (the fallback file: the card's preferences did not come) read back.
    EXPECT_NE(RunResultPath, std::filesystem::path(killed.chosen));
    const std::string bytes = test::ReadFileBytes(RunResultPath);
    ExpectHeaderOfTheRun(HeaderLines(bytes), HeaderLines(started));
    EXPECT_FALSE(MeasurementLines(bytes).empty()) << "the run is followed into its file";
    // What the card did not give came from the run's file: no change of the protocol.
    std::vector<std::string> frameBoxes;
    EndUnchangedRunAtTheOnLinePage(second, frameBoxes);
    second.StopAndClose();
    test::EndDeviceServers();
}

// A run of the 32-position instrument taken over whose stored protocol is damaged (a list of
// the instrument's registry key shorter than its 32 tubes): the take-over names the value and
// takes the protocol from the run's own file, which the key names, and the run is followed: its
// file keeps growing with the header its start wrote, and it records no tube of the new
// window's next-run protocol.
TEST(RunTakeOver, AThirtyTwoPositionRunWithADamagedStoredProtocolIsFollowedAllTheSame) {
    if (std::getenv(kChildVariable)) GTEST_SKIP();
    constexpr const char* kSerial = "W2000043";
    test::SimulatedInstrument sim({"--clock", std::to_string(test::kRunClock), "--instrument", std::string("32:") + kSerial});
    ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
    ASSERT_TRUE(test::WaitForInterface(platform::kBulkDevInterfaceClass));
    KilledRun killed;
    ASSERT_NO_FATAL_FAILURE(StartAndKillFirstWindow(killed, kSerial));
    const std::filesystem::path chosen = killed.chosen;
    const std::string killedBytes = test::ReadFileBytes(chosen);
    const std::size_t linesBefore = MeasurementLines(killedBytes).size();
    {
        platform::Registry registry(Root() / "registry.txt");
        ASSERT_TRUE(registry.OpenKey(DeviceParametersKey(kSerial), false));
        registry.WriteString("Type_Pump", "2\r\n2\r\n");
        registry.CloseKey();
    }

    test::RunWindow second;
    second.standards = 3;
    second.beforeConnect = [] { SetAnotherPlatesSamples(32); };
    ASSERT_TRUE(TakeOver(second, kSerial));
    std::string box;
    for (const std::string& shown : second.boxes)
        if (shown.find("Type_Pump") != std::string::npos) box = shown;
    EXPECT_TRUE(box.starts_with(NotReadText(MainForm().LanguageFile) + " ")) << box;
    EXPECT_EQ(RunResultPath, chosen) << "the run's own file, named in the key";

    const int taken = second.form->RunResultFile().LinesWritten();
    ASSERT_TRUE(test::WaitUntil([&] { return second.form->RunResultFile().LinesWritten() > taken; }, 120000))
        << "the run is followed";
    // The count goes up as the lines are handed to the file's writer, which then writes the
    // working file and after it this copy.
    std::string bytes;
    EXPECT_TRUE(test::WaitUntil([&] {
        bytes = test::ReadFileBytes(chosen);
        return MeasurementLines(bytes).size() > linesBefore;
    }, 30000)) << MeasurementLines(bytes).size() << " lines, " << linesBefore << " before the take-over";
    ExpectHeaderOfTheRun(HeaderLines(bytes), HeaderLines(killedBytes));
    // The protocol the key could not give came from the run's file: no change of it.
    std::vector<std::string> frameBoxes;
    EndUnchangedRunAtTheOnLinePage(second, frameBoxes);
    second.StopAndClose();
    test::EndDeviceServers();
}

// The file the memory card names for the run holds something else now: the take-over leaves
// it as it is, says so, and writes the run under a free name beside it, with the header the
// run's start wrote (from the run's working file on this computer).
TEST(RunTakeOver, AFileTheCardNamesThatIsNotTheRunsIsLeftAsItIs) {
    if (std::getenv(kChildVariable)) GTEST_SKIP();
    KilledRun killed;
    std::unique_ptr<test::SimulatedInstrument> sim;
    ASSERT_NO_FATAL_FAILURE(sim = StartPlateRunAndKillItsWindow(killed));
    const std::filesystem::path chosen = killed.chosen;
    const std::string started = test::ReadFileBytes(chosen);
    const std::string other = "The laboratory's notes, kept under the run's name.\r\n";
    test::WriteFileBytes(chosen, other);

    test::RunWindow second;
    second.standards = 3;
    ASSERT_TRUE(TakeOver(second));
    const std::filesystem::path free = chosen.parent_path() / (chosen.stem().string() + "_2" + chosen.extension().string());
    EXPECT_EQ(RunResultPath, free);
    const MainFormMessages& m = MainForm().Messages;
    EXPECT_NE(std::find(second.boxes.begin(), second.boxes.end(),
                        m.NotRunFile_str + " " + chosen.string() + "\r\n" + m.NewFileResult_str + " " + free.string()),
              second.boxes.end())
        << (second.boxes.empty() ? std::string() : second.boxes.back());
    const int taken = second.form->RunResultFile().LinesWritten();
    ASSERT_TRUE(test::WaitUntil([&] { return second.form->RunResultFile().LinesWritten() > taken; }, 120000))
        << "the run is followed";
    EXPECT_EQ(test::ReadFileBytes(chosen), other);
    const std::string bytes = test::ReadFileBytes(free);
    ExpectHeaderOfTheRun(HeaderLines(bytes), HeaderLines(started));
    EXPECT_GE(MeasurementLines(bytes).size(), MeasurementLines(started).size());
    second.StopAndClose();
    test::EndDeviceServers();
}

// The last run read back from the instrument by a window that did not follow it (the run taken
// over is refused, which stops it). With the run's file the card names on this computer, the
// written "Last_RUN" file has the header the run's start wrote: its date, analysis kind and
// standards' concentrations included; without it the user is told that the standards'
// concentrations are not known.
TEST(RunTakeOver, TheLastRunOnTheInstrumentTakesWhatTheCardLacksFromTheRunsOwnFile) {
    if (std::getenv(kChildVariable)) GTEST_SKIP();
    KilledRun killed;
    std::unique_ptr<test::SimulatedInstrument> sim;
    ASSERT_NO_FATAL_FAILURE(sim = StartPlateRunAndKillItsWindow(killed));
    const std::filesystem::path chosen = killed.chosen;

    test::RunWindow second;
    second.standards = 3;
    std::vector<std::string> analysisBoxes;
    second.beforeConnect = [&] {
        second.form->AskRunQuestion = [&](RunIcon, const QString&, const QString& text, bool) {
            second.boxes.push_back("? " + text.toStdString());
            return RunAnswer::No;
        };
        second.form->AnalysisPCR1->ShowMessage = [&](QMessageBox::Icon, const QString&, const QString& text) {
            analysisBoxes.push_back(text.toStdString());
        };
    };
    ASSERT_TRUE(second.StartAndConnect(kTakeOverSerial));
    // Asked whether to take the run over, and answered No: the instrument's program is stopped.
    ASSERT_TRUE(test::WaitUntil([&] { return !second.boxes.empty() && Instrument().DeviceState == 0; }, 120000))
        << "the run taken over is refused and stopped";
    EXPECT_EQ(second.boxes.front(), "? " + MainForm().Messages.AttentionRun1_str);
    const std::string started = test::ReadFileBytes(chosen);
    // The run's file is the one the card names: the working file is not there.
    std::filesystem::remove(WorkingResultFile(Application_Dir, kTakeOverSerial, 0));
    const std::filesystem::path lastRun = std::filesystem::path(Application_Dir) / "Last_RUN.r96";
    const std::string notKnown = AnalysisFrameText("StandardsNotKnown_str", MainForm().LanguageFile);
    ASSERT_FALSE(notKnown.empty());
    QAction* item = second.form->findChild<QAction*>("ReadLastRun_submenu");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(test::WaitUntil([&] { return item->isEnabled(); }, 20000));
    auto readLastRun = [&] {
        second.boxes.clear();
        item->trigger();
        return second.form->AnalysisPCR1->LastLoadOk();
    };

    const std::filesystem::path away = chosen.string() + ".away";
    std::filesystem::rename(chosen, away);
    ASSERT_TRUE(readLastRun()) << (second.boxes.empty() ? std::string() : second.boxes.back());
    EXPECT_EQ(second.boxes, std::vector<std::string>{notKnown}) << "the run's file is not on this computer";

    std::filesystem::rename(away, chosen);
    ASSERT_TRUE(readLastRun()) << (second.boxes.empty() ? std::string() : second.boxes.back());
    for (const std::string& box : second.boxes) ADD_FAILURE() << box;
    const std::vector<std::string> header = HeaderLines(test::ReadFileBytes(lastRun));
    ExpectHeaderOfTheRun(header, HeaderLines(started));
    const LoadedResultFile read = ReadResultFileBytes(HeaderText(test::ReadFileBytes(lastRun)), ResultReadOptions{});
    const LoadedResultFile run = ReadResultFileBytes(HeaderText(started), ResultReadOptions{});
    EXPECT_EQ(read.Content.Header.Date, run.Content.Header.Date);
    EXPECT_EQ(read.Content.Tubes.TestKind, run.Content.Tubes.TestKind);
    EXPECT_EQ(read.Content.Tubes.Concentration, run.Content.Tubes.Concentration);
    EXPECT_EQ(test::ReadFileBytes(chosen), started) << "the run's own file is only read";
    second.StopAndClose();
    test::EndDeviceServers();
}

}  // namespace
}  // namespace lumora
