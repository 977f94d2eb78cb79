// The files of runs on the simulated instrument where a laboratory's folders are shared or fill:
// two windows whose runs are named without asking in one results folder, each of whose runs
// ends whole in a file of its own although one start waits at a box between naming its file
// and writing it (the other window is a second process of this test program sharing the
// settings root, each window with an instrument of its own); a results folder, a program folder
// or both that fill during a run (small tmpfs folders filled for real), each file taking every
// measurement it can, the whole run kept and named at the end and the next start leaving it;
// a "/SaveAs" file that exists, which the run leaves as it is, saying where it went on the
// error output of its process; a window killed while its end writes the fallback copy.
#include <QMessageBox>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "e2e/run_start_window.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "resultfile/checksum.h"
#include "resultfile/result_file_reader.h"
#include "run/run_start.h"
#include "run/ui/information_form.h"
#include "run/ui/on_line.h"
#include "shell/language_file.h"
#include "shell/other_preferences_model.h"
#include "shell/preferences_registry.h"
#include "support/simulated_instrument.h"
#include "support/small_folder.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {
namespace {

constexpr const char* kFirstSerial = "L5000045";   // the other process's window
constexpr const char* kSecondSerial = "L5000046";  // this process's window, held at the box
constexpr const char* kSharedFolderChild = "LUMORA_SHARED_FOLDER_CHILD";

std::filesystem::path SharedRoot() { return std::getenv("LUMORA_ROOT"); }
std::filesystem::path SharedResults() { return SharedRoot() / "shared-results"; }
std::filesystem::path Marker(const char* name) { return SharedRoot() / name; }

// Written whole under another name and then renamed: the other process reads it as soon as it
// is there.
void WriteMarker(const char* name, const std::string& text) {
    const std::filesystem::path partial = Marker(name).string() + ".partial";
    {
        std::ofstream out(partial);
        out << text;
    }
    std::filesystem::rename(partial, Marker(name));
}

// A window whose run is named without asking (a save-as start without a file, as the plate
// instrument's own start names it) by a name without the time, so that two windows' runs get
// the same one whenever they start.
void NameRunsWithoutAsking() {
    std::filesystem::create_directories(SharedResults());
    MainForm().ResultDir = SharedResults().string();
    MainForm().Params.SaveAs = true;
    MainForm().Params.SaveAsFile.clear();
    OtherStoredSettings& other = OtherPreferences().Members;
    other.TemplateOn = true;
    other.TemplateCaption = "Shared";
    other.TemplateNumber = false;
    other.TemplateFormatted = "";
}

// The other window: starts its run while this process's start waits at its box, lets it take
// two measurements, then ends as a window closed during a run ends (its file finished).
TEST(SharedResultsFolder, OtherWindowStartsWhileTheFirstStartWaits) {
    if (!std::getenv(kSharedFolderChild)) GTEST_SKIP() << "started by TwoWindowsRunsEndInFilesOfTheirOwn only";
    test::RunWindow window;
    ASSERT_TRUE(window.StartAndConnect(kFirstSerial));
    ASSERT_TRUE(window.BuildProtocol(2));
    NameRunsWithoutAsking();
    ASSERT_TRUE(test::WaitUntil([] { return std::filesystem::exists(Marker("held")); }, 300000));
    ASSERT_EQ(window.PressRun(), RunStartOutcome::Started) << (window.boxes.empty() ? std::string() : window.boxes.back());
    WriteMarker("started", RunResultPath.string());
    ASSERT_TRUE(test::WaitUntil([&] { return window.form->RunResultFile().LinesWritten() >= 10; }, 180000));
    window.form->EndBySignal();
    ASSERT_TRUE(test::WaitUntil([&] { return window.form->Released(); }, 60000));
    WriteMarker("ended", window.form->RunResultFile().WorkingFile().string());
    window.form.reset();
}

TEST(SharedResultsFolder, TwoWindowsRunsEndInFilesOfTheirOwn) {
    if (std::getenv(kSharedFolderChild)) GTEST_SKIP();
    test::SimulatedInstrument sim({"--clock", std::to_string(test::kRunClock), "--scenario",
                                   LUMORA_FIXTURE("run_plate.txt").string(), "--instrument",
                                   std::string("96:") + kFirstSerial, "--instrument", std::string("96:") + kSecondSerial});
    ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
    ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));

    // This window connects its instrument first: a window without one would take the other
    // process's start over as a second instance of its mode.
    test::RunWindow window;
    ASSERT_TRUE(window.StartAndConnect(kSecondSerial));
    ASSERT_TRUE(window.BuildProtocol(3));
    NameRunsWithoutAsking();
    setenv(test::kSharedRootVariable, SharedRoot().c_str(), 1);
    setenv(kSharedFolderChild, "1", 1);
    const platform::ProcessStart child = platform::StartProgram(
        std::filesystem::read_symlink("/proc/self/exe"), {"--gtest_filter=SharedResultsFolder.OtherWindowStartsWhileTheFirstStartWaits"});
    unsetenv(test::kSharedRootVariable);
    unsetenv(kSharedFolderChild);
    ASSERT_TRUE(child.Ok()) << child.error;
    struct EndChild {
        pid_t pid;
        ~EndChild() {
            if (!platform::WaitForProgram(pid, std::chrono::seconds(1))) {
                ::kill(pid, SIGKILL);
                platform::WaitForProgram(pid, std::chrono::seconds(20));
            }
        }
    } endChild{child.pid};

    // A sample name whose characters the file cannot keep: the start warns after it has named
    // the run's file and before it writes it; the operator reads the box while the other window
    // starts its run.
    Run_InfoPump[0][0] = "Проба ✓";
    const std::string lostLead = MainForm().Messages.LostCharacters_str;
    bool held = false;
    window.form->ShowRunMessage = [&](RunIcon, const QString&, const QString& text) {
        window.boxes.push_back(text.toStdString());
        if (held || text.toStdString().find(lostLead) == std::string::npos) return;
        held = true;
        WriteMarker("held", RunResultPath.string());
        EXPECT_TRUE(test::WaitUntil([] { return std::filesystem::exists(Marker("started")); }, 300000))
            << "the other window did not start its run";
    };
    ASSERT_EQ(window.PressRun(), RunStartOutcome::Started) << (window.boxes.empty() ? std::string() : window.boxes.back());
    ASSERT_TRUE(held) << "the start showed no box between naming its file and writing it";
    const std::filesystem::path mine = RunResultPath;
    ASSERT_TRUE(test::WaitUntil([&] { return window.form->RunResultFile().LinesWritten() >= 10; }, 180000));
    ASSERT_TRUE(test::WaitUntil([] { return std::filesystem::exists(Marker("ended")); }, 240000))
        << "the other window did not end its run";
    window.form->EndBySignal();
    ASSERT_TRUE(test::WaitUntil([&] { return window.form->Released(); }, 60000));
    const auto code = platform::WaitForProgram(child.pid, std::chrono::seconds(60));
    ASSERT_TRUE(code) << "the other window did not end";
    EXPECT_EQ(*code, 0) << "the other window's test failed";

    std::string otherPath, otherWorking;
    std::getline(std::ifstream(Marker("started")), otherPath);
    std::getline(std::ifstream(Marker("ended")), otherWorking);
    const std::filesystem::path other = otherPath;
    EXPECT_NE(other, mine) << "both runs were given one file";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(SharedResults())) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::filesystem::path>{SharedResults() / "Shared.r96", SharedResults() / "Shared_2.r96"}));

    // Each file holds its own run whole: its instrument, and every line its working file holds.
    const struct {
        std::filesystem::path file, working;
        const char* serial;
    } runs[] = {{mine, window.form->RunResultFile().WorkingFile(), kSecondSerial}, {other, otherWorking, kFirstSerial}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.file.string());
        ResultReadOptions options;
        options.DeviceType = 0;
        const std::string bytes = test::ReadFileBytes(run.file);
        const LoadedResultFile loaded = ReadResultFileBytes(bytes, options);
        EXPECT_EQ(loaded.Content.Device.Serial, run.serial);
        const std::string working = test::ReadFileBytes(run.working);
        EXPECT_GE(loaded.Counts.LinesCount, 10);
        EXPECT_TRUE(bytes == working) << "the file is not its run's working file: " << loaded.Counts.LinesCount
                                      << " measurement lines, the working file "
                                      << ReadResultFileBytes(working, options).Counts.LinesCount;
    }
    window.form.reset();
    test::EndDeviceServers();
}

// A folder that fills during a run: which folders fill (the results folder, the program
// folder's working-file folder, the program folder itself), and where the whole run must be at
// the end.
enum class WholeRunIn { Chosen, Fallback, KeptWorkingFile };
struct FullFolderCase {
    const char* name;
    bool resultsFill, workingFill, programFolderFull;
    WholeRunIn whole;
};
void PrintTo(const FullFolderCase& c, std::ostream* out) { *out << c.name; }

constexpr const char* kFullSerial = "L5000047";
constexpr unsigned long long kSmall = 2ull << 20;

struct FullFolderRun : ::testing::TestWithParam<FullFolderCase>, test::RunWindow {
    std::unique_ptr<test::SimulatedInstrument> sim;
    std::filesystem::path results = SharedRoot() / "results";
    std::unique_ptr<test::SmallFolder> programFolder, workingFolder, resultsFolder;
    std::vector<std::string> frameBoxes;
    std::vector<std::string> modals;
    QTimer modalWatch;

    void SetUp() override {
        const FullFolderCase& c = GetParam();
        // The program folder is mounted before it is seeded, its working-file folder inside it.
        const std::filesystem::path app = platform::DefaultApplicationDir();
        if (c.programFolderFull) {
            programFolder = std::make_unique<test::SmallFolder>(app, 32ull << 20);
            if (!programFolder->Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << programFolder->Why();
        }
        if (c.workingFill || c.programFolderFull) {
            workingFolder = std::make_unique<test::SmallFolder>(app / "CURRENT_RESULT", c.workingFill ? kSmall : 32ull << 20);
            if (!workingFolder->Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << workingFolder->Why();
        }
        if (c.resultsFill) {
            resultsFolder = std::make_unique<test::SmallFolder>(results, kSmall);
            if (!resultsFolder->Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << resultsFolder->Why();
        }
        std::filesystem::create_directories(results);
        sim = std::make_unique<test::SimulatedInstrument>(std::vector<std::string>{
            "--clock", std::to_string(test::kRunClock), "--scenario", LUMORA_FIXTURE("run_plate.txt").string(),
            "--instrument", std::string("96:") + kFullSerial});
        ASSERT_TRUE(sim->Start().Ok()) << sim->Start().error;
        ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));
        test::CloseUnansweredBoxes(modalWatch, modals);
        test::PrepareProgramFolder();
        platform::Registry registry;
        ASSERT_TRUE(registry.OpenKey(platform::RegKey(kPreferenceKey), true));
        registry.WriteString("AutoStart_Analysis", "yes");
        ASSERT_TRUE(StartAndConnect(kFullSerial));
        MainForm().ResultDir = results.string();
        chosen = results / "full";
        form->AnalysisPCR1->ShowMessage = [this](QMessageBox::Icon, const QString&, const QString& text) {
            boxes.push_back(text.toStdString());
        };
        TOn_Line::Host& h = form->On_Line1->Hosting;
        h.ShowBox = [this](StopBoxIcon, const QString&, const QString& text) { frameBoxes.push_back(text.toStdString()); };
        test::AnswerStopYes(h, frameBoxes);
    }
    void TearDown() override { EndTest(modals); }

    int LinesPerMeasurement() { return 5 * form->Run().Arrays.Repeats; }
    int Measurements() { return form->Run().MeasureLinesDone / LinesPerMeasurement(); }
    // The box that says that `file` cannot be written, and why.
    bool Said(const std::filesystem::path& file, const std::string& why) {
        return std::any_of(boxes.begin(), boxes.end(), [&](const std::string& b) {
            return b.find(file.string()) != std::string::npos && b.find(why) != std::string::npos;
        });
    }
};

TEST_P(FullFolderRun, EveryFileTakesWhatItCanAndTheWholeRunIsKeptAndNamed) {
    const FullFolderCase& c = GetParam();
    ASSERT_TRUE(BuildProtocol(3));
    ASSERT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
    const std::filesystem::path named = RunResultPath;
    const std::filesystem::path working = form->RunResultFile().WorkingFile();
    ASSERT_TRUE(test::WaitUntil([&] { return Measurements() >= 2; }, 120000));

    // The folders fill while the run goes on: each file that cannot take a line is named with
    // the reason as soon as its write fails.
    const std::string full = std::strerror(ENOSPC);
    if (resultsFolder) {
        ASSERT_TRUE(resultsFolder->Fill());
    }
    if (c.workingFill) {
        ASSERT_TRUE(workingFolder->Fill());
    }
    if (programFolder) {
        ASSERT_TRUE(programFolder->Fill());
    }
    if (c.resultsFill) {
        EXPECT_TRUE(test::WaitUntil([&] { return Said(named, full); }, 60000)) << named;
    }
    if (c.workingFill) {
        EXPECT_TRUE(test::WaitUntil([&] { return Said(working, full); }, 60000)) << working;
    }
    const int atFill = Measurements();
    ASSERT_TRUE(test::WaitUntil([&] { return Measurements() >= atFill + 2; }, 120000)) << "the run goes on";

    boxes.clear();
    if (programFolder) {
        // The operator reads where the run is kept and makes room on the program folder's disk
        // before going on (the analysis that follows keeps its own files there).
        const std::string lead = MainForm().Messages.NoCopyResult_str;
        form->ShowRunMessage = [this, lead](RunIcon, const QString&, const QString& text) {
            boxes.push_back(text.toStdString());
            if (text.toStdString().find(lead) != std::string::npos) programFolder->Empty();
        };
    }
    // The run controls are off while a poll fetches measurements.
    ASSERT_TRUE(test::WaitUntil([&] { return form->On_Line1->Stop_Button->isEnabled(); }, 30000));
    form->On_Line1->Stop_Button->click();

    std::filesystem::path whole = named;
    if (c.whole == WholeRunIn::Fallback) whole = std::filesystem::path(Application_Dir) / "PCR_result.r96";
    if (c.whole == WholeRunIn::KeptWorkingFile) whole = working.parent_path() / named.filename();
    // The stop ends with the analysis of the whole run (the measurements fetched until then
    // are the run's).
    ASSERT_TRUE(test::WaitUntil([&] { return LoadedRun().ResultFileName == whole.string(); }, 120000))
        << LoadedRun().ResultFileName;
    const int measured = Measurements();
    EXPECT_EQ(RunResultPath, whole) << "the run's file is the one that holds it whole";
    // The end names the file that holds the whole run where it is not the chosen one.
    if (c.whole != WholeRunIn::Chosen) {
        EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const std::string& b) {
            return b.find(whole.string()) != std::string::npos && b.find(named.string()) != std::string::npos;
        })) << "no box names " << whole << " and the cut " << named;
    }

    // Read back: the whole run sealed, every measurement in it; each other file a beginning of
    // it, never sealed.
    const std::string wholeBytes = test::ReadFileBytes(whole);
    EXPECT_TRUE(HasValidHashLine(wholeBytes));
    ResultReadOptions options;
    options.DeviceType = 0;
    const LoadedResultFile loaded = ReadResultFileBytes(wholeBytes, options);
    EXPECT_EQ(loaded.Counts.LinesCount, measured * LinesPerMeasurement());
    std::vector<std::filesystem::path> cutFiles;
    if (c.resultsFill) cutFiles.push_back(named);
    if (c.workingFill) cutFiles.push_back(working);
    // The stop warns of the writes that failed: these files still lack lines.
    EXPECT_TRUE(std::any_of(frameBoxes.begin(), frameBoxes.end(),
                            [](const std::string& b) { return b.find(":(0x") != std::string::npos; }));
    for (const std::filesystem::path& cut : cutFiles) {
        SCOPED_TRACE(cut.string());
        // Its header and the first of the run's lines, as the run wrote them, up to a line's end.
        const std::string bytes = test::ReadFileBytes(cut);
        EXPECT_FALSE(HasValidHashLine(bytes)) << "a file that lacks measurements is sealed";
        EXPECT_LT(bytes.size(), wholeBytes.size());
        EXPECT_EQ(wholeBytes.compare(0, bytes.size(), bytes), 0) << "not a beginning of the whole run";
        EXPECT_TRUE(bytes.ends_with("\r\n"));
        EXPECT_LT(ReadResultFileBytes(bytes, options).Counts.LinesCount, loaded.Counts.LinesCount);
    }

    if (c.whole == WholeRunIn::KeptWorkingFile) {
        // The results folder has room again too; the next start leaves the file that holds the
        // last run.
        resultsFolder->Empty();
        ASSERT_TRUE(test::WaitUntil([&] { return Instrument().DeviceState == 0 && !Instrument().RunActive; }, 60000));
        chosen = results / "next";
        ASSERT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
        EXPECT_EQ(test::ReadFileBytes(whole), wholeBytes);
        EXPECT_NE(form->RunResultFile().WorkingFile(), whole);
        form->StopOnLine();
    }
}

INSTANTIATE_TEST_SUITE_P(
    AFolderFillsDuringTheRun, FullFolderRun,
    ::testing::Values(FullFolderCase{"TheResultsFolder", true, false, false, WholeRunIn::Fallback},
                      FullFolderCase{"TheWorkingFilesFolder", false, true, false, WholeRunIn::Chosen},
                      FullFolderCase{"TheResultsAndTheProgramFolder", true, false, true, WholeRunIn::KeptWorkingFile}),
    [](const ::testing::TestParamInfo<FullFolderCase>& info) { return std::string(info.param.name); });

// A folder that fills and is freed again while the run goes on: both files catch up, and the
// end says nothing of a failure that is over.
struct FreedFolderRun : FullFolderRun {};

TEST_P(FreedFolderRun, TheEndSaysNothingOfAWriteThatFailedAndCaughtUp) {
    const FullFolderCase& c = GetParam();
    ASSERT_TRUE(BuildProtocol(3));
    ASSERT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
    const std::filesystem::path named = RunResultPath;
    const std::filesystem::path working = form->RunResultFile().WorkingFile();
    const std::filesystem::path failing = c.resultsFill ? named : working;
    test::SmallFolder& folder = c.resultsFill ? *resultsFolder : *workingFolder;
    ASSERT_TRUE(test::WaitUntil([&] { return Measurements() >= 2; }, 120000));
    ASSERT_TRUE(folder.Fill());
    ASSERT_TRUE(test::WaitUntil([&] { return Said(failing, std::strerror(ENOSPC)); }, 60000)) << failing;
    folder.Empty();
    const auto& file = form->RunResultFile();
    const int atFree = Measurements();
    ASSERT_TRUE(test::WaitUntil(
        [&] { return Measurements() > atFree && file.HoldsWholeRun(named) && file.HoldsWholeRun(working); }, 120000))
        << "the files did not catch up";

    boxes.clear();
    frameBoxes.clear();
    ASSERT_TRUE(test::WaitUntil([&] { return form->On_Line1->Stop_Button->isEnabled(); }, 30000));
    form->On_Line1->Stop_Button->click();
    ASSERT_TRUE(test::WaitUntil([&] { return LoadedRun().ResultFileName == named.string(); }, 120000))
        << LoadedRun().ResultFileName;
    for (const std::string& box : frameBoxes) EXPECT_EQ(box.find(":(0x"), std::string::npos) << box;
    for (const std::string& box : boxes) EXPECT_EQ(box.find(failing.string()), std::string::npos) << box;
    const std::string bytes = test::ReadFileBytes(named);
    EXPECT_TRUE(HasValidHashLine(bytes));
    ResultReadOptions options;
    options.DeviceType = 0;
    EXPECT_EQ(ReadResultFileBytes(bytes, options).Counts.LinesCount, Measurements() * LinesPerMeasurement());
}

// A start whose results folder takes no file: a read-only share, a file where the folder should
// be. The start is refused saying which file and why, and nothing of measurements to come.
struct RefusedStartRun : FullFolderRun {};

TEST_P(RefusedStartRun, AStartTheFolderTakesNoFileForSaysWhichFileAndWhy) {
    ASSERT_TRUE(BuildProtocol(3));
    const MainFormMessages& m = MainForm().Messages;
    auto refused = [&](const char* why) {
        boxes.clear();
        EXPECT_EQ(PressRun(), RunStartOutcome::Refused);
        // A notice the writes queued would come now.
        QCoreApplication::processEvents();
        std::string said;
        for (const std::string& box : boxes) said += box + "\n";
        EXPECT_NE(said.find(m.CreateFileResult_str), std::string::npos) << said;
        EXPECT_NE(said.find(chosen.string()), std::string::npos) << said;
        EXPECT_NE(said.find(why), std::string::npos) << said;
        EXPECT_EQ(said.find(m.ResultWriteFailed_str), std::string::npos) << said;
        EXPECT_FALSE(Instrument().RunActive);
    };
    ASSERT_TRUE(resultsFolder->MakeReadOnly());
    {
        SCOPED_TRACE("a read-only folder");
        refused(std::strerror(EROFS));
    }
    std::filesystem::path elsewhere = SharedRoot() / "elsewhere";
    test::WriteFileBytes(elsewhere, "not a folder");
    chosen = elsewhere / "run";
    {
        SCOPED_TRACE("a file where the folder should be");
        refused(std::strerror(ENOTDIR));
    }
}

INSTANTIATE_TEST_SUITE_P(AStartIsRefused, RefusedStartRun,
                         ::testing::Values(FullFolderCase{"TheResultsFolder", true, false, false, WholeRunIn::Chosen}),
                         [](const ::testing::TestParamInfo<FullFolderCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    AFolderFillsAndIsFreed, FreedFolderRun,
    ::testing::Values(FullFolderCase{"TheResultsFolder", true, false, false, WholeRunIn::Chosen},
                      FullFolderCase{"TheWorkingFilesFolder", false, true, false, WholeRunIn::Chosen}),
    [](const ::testing::TestParamInfo<FullFolderCase>& info) { return std::string(info.param.name); });

constexpr const char* kKilledCopySerial = "L5000049";
constexpr const char* kKilledCopyChild = "LUMORA_KILLED_COPY_CHILD";
std::filesystem::path KilledCopyResults() { return SharedRoot() / "results"; }

// The window killed at its end: its results folder fills during the run (the other process
// fills it), and the operator stops the run, whose end writes the whole run to the program
// folder's fallback copy.
TEST(KilledFallbackCopy, WindowStopsARunWhoseFolderFilled) {
    if (!std::getenv(kKilledCopyChild)) GTEST_SKIP() << "started by AWindowKilledWhileItWritesTheCopyLeavesNoneOrTheWholeRun only";
    test::RunWindow window;
    ASSERT_TRUE(window.StartAndConnect(kKilledCopySerial));
    ASSERT_TRUE(window.BuildProtocol(3));
    MainForm().ResultDir = KilledCopyResults().string();
    window.chosen = KilledCopyResults() / "full";
    std::vector<std::string> frameBoxes;
    TOn_Line::Host& h = window.form->On_Line1->Hosting;
    h.ShowBox = [&](StopBoxIcon, const QString&, const QString& text) { frameBoxes.push_back(text.toStdString()); };
    test::AnswerStopYes(h, frameBoxes);
    ASSERT_EQ(window.PressRun(), RunStartOutcome::Started) << (window.boxes.empty() ? std::string() : window.boxes.back());
    const auto& file = window.form->RunResultFile();
    ASSERT_TRUE(test::WaitUntil([&] { return file.LinesWritten() > 0; }, 120000));
    WriteMarker("measuring", file.WorkingFile().string());
    ASSERT_TRUE(test::WaitUntil([&] { return !file.HoldsWholeRun(RunResultPath); }, 180000)) << "the folder did not fill";
    ASSERT_TRUE(test::WaitUntil([&] { return window.form->On_Line1->Stop_Button->isEnabled(); }, 60000));
    window.form->On_Line1->Stop_Button->click();
    // The other process ends this one as soon as the copy shows in the program folder.
    test::WaitUntil([] { return false; }, 120000);
}

TEST(KilledFallbackCopy, AWindowKilledWhileItWritesTheCopyLeavesNoneOrTheWholeRun) {
    if (std::getenv(kKilledCopyChild)) GTEST_SKIP();
    test::SmallFolder results(KilledCopyResults(), kSmall);
    if (!results.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << results.Why();
    test::SimulatedInstrument sim({"--clock", std::to_string(test::kRunClock), "--scenario",
                                   LUMORA_FIXTURE("run_plate.txt").string(), "--instrument",
                                   std::string("96:") + kKilledCopySerial});
    ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
    ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));
    const std::filesystem::path appDir = platform::DefaultApplicationDir();
    std::filesystem::create_directories(appDir);
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, appDir.c_str(), IN_CREATE | IN_MOVED_TO), 0);
    struct CloseWatch {
        int fd;
        ~CloseWatch() { ::close(fd); }
    } closeWatch{watch};

    setenv(test::kSharedRootVariable, SharedRoot().c_str(), 1);
    setenv(kKilledCopyChild, "1", 1);
    const platform::ProcessStart child = platform::StartProgram(
        std::filesystem::read_symlink("/proc/self/exe"), {"--gtest_filter=KilledFallbackCopy.WindowStopsARunWhoseFolderFilled"});
    unsetenv(test::kSharedRootVariable);
    unsetenv(kKilledCopyChild);
    ASSERT_TRUE(child.Ok()) << child.error;
    struct EndChild {
        pid_t pid;
        ~EndChild() {
            ::kill(pid, SIGKILL);
            platform::WaitForProgram(pid, std::chrono::seconds(20));
        }
    } endChild{child.pid};
    ASSERT_TRUE(test::WaitUntil([] { return std::filesystem::exists(Marker("measuring")); }, 240000))
        << "the window did not get its run going";
    std::string workingPath;
    std::getline(std::ifstream(Marker("measuring")), workingPath);
    ASSERT_TRUE(results.Fill());

    // The first trace of the copy in the program folder ends the window at once, as a power
    // cut would.
    bool killed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!killed && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, 200) <= 0) continue;
        alignas(inotify_event) char buffer[4096];
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; n > 0 && at < n && !killed;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            const std::string name = event->len ? event->name : "";
            if (name.find("PCR_result") != std::string::npos) killed = ::kill(child.pid, SIGKILL) == 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ASSERT_TRUE(killed) << "the end wrote no copy to the program folder";
    platform::WaitForProgram(child.pid, std::chrono::seconds(20));

    // No file or the whole run under its name. A hidden file is left only beside the whole copy:
    // the kill can land once the copy is whole, while its seal is written over it by the usual
    // replace through a hidden temporary; the copy itself is never hidden.
    const std::string working = test::ReadFileBytes(workingPath);
    ASSERT_FALSE(working.empty());
    bool hidden = false, whole = false;
    for (const auto& entry : std::filesystem::directory_iterator(appDir)) {
        const std::string name = entry.path().filename().string();
        if (name.find("PCR_result") == std::string::npos) continue;
        SCOPED_TRACE(name);
        if (name.starts_with(".")) {
            hidden = true;
            continue;
        }
        const std::string bytes = test::ReadFileBytes(entry.path());
        EXPECT_TRUE(bytes.starts_with(working)) << bytes.size() << " bytes, the run " << working.size();
        whole = whole || bytes.starts_with(working);
    }
    EXPECT_TRUE(!hidden || whole) << "a hidden part of the copy is left without the whole copy under its name";
    test::EndDeviceServers();
}

constexpr const char* kSaveAsSerial = "L5000048";
constexpr const char* kSaveAsChild = "LUMORA_SAVE_AS_CHILD";
std::filesystem::path SaveAsFile() { return SharedRoot() / "lis" / "plate.r96"; }

// The window of a start with "/TestInfo", "/SaveAs" and "/NoMessages", as a script starts it:
// nobody answers a box, so what the start says goes to the error output.
TEST(SaveAsStart, WindowStartedWithSaveAs) {
    if (!std::getenv(kSaveAsChild)) GTEST_SKIP() << "started by AnExistingSaveAsFileIsLeftAndTheRunsFileIsSaid only";
    test::RunWindow window;
    const std::filesystem::path tests = platform::DefaultApplicationDir() / "Test_INFO.ini";
    window.commandLine = {"/TestInfo", tests.string(), "/SaveAs", SaveAsFile().string(), "/NoMessages"};
    window.beforeConnect = [&] { window.form->ShowRunMessage = nullptr; };
    ASSERT_TRUE(window.StartAndConnect(kSaveAsSerial));
    ASSERT_TRUE(window.BuildProtocol(2));
    ASSERT_EQ(window.PressRun(), RunStartOutcome::Started);
    // The run information names the file the run went to.
    window.form->Form_Information->show();
    EXPECT_EQ(window.form->Form_Information->Label_FileName->toolTip().toStdString(), RunResultPath.string());
    window.form->Form_Information->hide();
    ASSERT_TRUE(test::WaitUntil([&] { return window.form->RunResultFile().LinesWritten() >= 5; }, 180000));
    window.form->EndBySignal();
    ASSERT_TRUE(test::WaitUntil([&] { return window.form->Released(); }, 60000));
    window.form.reset();
}

TEST(SaveAsStart, AnExistingSaveAsFileIsLeftAndTheRunsFileIsSaid) {
    if (std::getenv(kSaveAsChild)) GTEST_SKIP();
    test::SimulatedInstrument sim({"--clock", std::to_string(test::kRunClock), "--scenario",
                                   LUMORA_FIXTURE("run_plate.txt").string(), "--instrument", std::string("96:") + kSaveAsSerial});
    ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
    ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));
    test::WriteFileBytes(SaveAsFile(), "an earlier run");
    const std::filesystem::path said = SharedRoot() / "save-as-stderr.txt";
    setenv(test::kSharedRootVariable, SharedRoot().c_str(), 1);
    setenv(kSaveAsChild, "1", 1);
    std::optional<int> code;
    {
        // The process's error output is a file of the test's.
        const int capture = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(capture, 0);
        const int saved = ::dup(STDERR_FILENO);
        ::dup2(capture, STDERR_FILENO);
        const platform::ProcessStart child = platform::StartProgram(std::filesystem::read_symlink("/proc/self/exe"),
                                                                    {"--gtest_filter=SaveAsStart.WindowStartedWithSaveAs"});
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        ::close(capture);
        unsetenv(test::kSharedRootVariable);
        unsetenv(kSaveAsChild);
        ASSERT_TRUE(child.Ok()) << child.error;
        code = platform::WaitForProgram(child.pid, std::chrono::seconds(300));
        if (!code) {
            ::kill(child.pid, SIGKILL);
            platform::WaitForProgram(child.pid, std::chrono::seconds(20));
        }
    }
    const std::string errors = test::ReadFileBytes(said);
    ASSERT_TRUE(code) << "the window did not end\n" << errors;
    EXPECT_EQ(*code, 0) << errors;
    const std::filesystem::path taken = SharedRoot() / "lis" / "plate_2.r96";
    EXPECT_EQ(test::ReadFileBytes(SaveAsFile()), "an earlier run");
    EXPECT_NE(errors.find(SaveAsFile().string()), std::string::npos) << errors;
    EXPECT_NE(errors.find(taken.string()), std::string::npos) << "the error output does not say where the run went\n" << errors;
    ResultReadOptions options;
    options.DeviceType = 0;
    const LoadedResultFile run = ReadResultFileBytes(test::ReadFileBytes(taken), options);
    EXPECT_EQ(run.Content.Device.Serial, kSaveAsSerial);
    EXPECT_GE(run.Counts.LinesCount, 5);
    test::EndDeviceServers();
}

}  // namespace
}  // namespace lumora
