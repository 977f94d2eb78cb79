// The run start over a scripted 96-well instrument: a fresh start's commands in their order up
// to the hand-over, every check that refuses a start before anything is written into the
// instrument, and the answers to a run found executing.
#include "run/run_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <map>
#include <mutex>

#include "device/status_poll.h"
#include "optics/crosstalk_tables.h"
#include "optics/optical_parameters.h"
#include "platform/condition_wait.h"
#include "platform/registry.h"
#include "programs/program_text.h"
#include "protocol/protocol_state.h"
#include "protocol/run_arrays.h"
#include "resultfile/protocol_card.h"
#include "resultfile/result_file_reader.h"
#include "resultfile/run_start_content.h"
#include "run/finish_run_file.h"
#include "run/scripted_link.h"
#include "shell/analysis_items.h"
#include "shell/preferences.h"
#include "shell/sample_info_xml.h"
#include "support/test_support.h"
#include "testdefs/test_info.h"

namespace lumora {
namespace {

// A short program of one measured cycle block and a hold.
std::vector<std::string> Program() {
    return {"XPRG 0 35 0", "XLEV 9500 15 0 0 0 0", "XCYC 1", "XLEV 9500 10 0 0 0 0", "XLEV 6000 20 0 0 0 1",
            "XCYC 5", "XHLD 1000", "XSAV Short"};
}

struct RunStartTest : ::testing::Test, test::ScriptedLink {
    RunStartTest() : ScriptedLink(platform::kCyDevInterfaceClass) {}
    std::map<std::string, std::string> answers = {
        {"4 MPLC", "2"}, {"5 DRBC", "?"}, {"3 TI", "420"}, {"3 TGNS", "0"}, {"2 FN", "0"}, {"3 XGS", "0 0 0 0"}};
    std::vector<std::string> shown;     // messages and questions, in order
    std::map<std::string, RunAnswer> replies;  // by the start of a question's text
    std::vector<std::string> program = Program();
    std::string chosen;  // what the save dialog gives
    int pageShown = -1;
    test::TempDir app;
    platform::Registry registry;
    RunningRun run;
    RunningResultFile file;
    RunStartHooks hooks;
    bool started = false;

    void SetUp() override {
        // The program-wide tables that a test before this one in the process may have changed
        // start as at start-up (a compensation table marked unusable refuses every start).
        CrossTalkData() = CrossTalkTables{};
        Optics().OpticsCheckFlags = 0;
        for (int channel : {2, 3, 4, 5}) {
            unit->controllers[channel].reply = [this, channel](const std::string& line) {
                const auto it = answers.find(std::to_string(channel) + " " + line);
                return it == answers.end() ? std::string("Ok") : it->second;
            };
        }
        ASSERT_TRUE(link.Device.Open(0));
        ASSERT_TRUE(SetPlateGeometry(form, 0));
        form.Messages.DeviceConnect_str = "not connected";
        form.Messages.WarningBlock_1 = "block open";
        form.Messages.VolumePump_str = "volume";
        form.Messages.FluorAbsent_str = "no channel. ";
        form.Messages.ProtocolAbsent_str = "no tube. ";
        form.Messages.ContinueStart_str = "Continue?";
        form.Messages.ProgramDifferent_str = "program differs. ";
        form.Messages.Error_TypeBlockGradient_str = "gradient";
        form.Messages.AttentionRun1_str = "running";
        form.Messages.Attention_BarCode_str_2 = "protocol";
        form.Messages.CreateFileResult_str = "no file";
        form.Messages.LostCharacters_str = "lost characters:";
        form.Messages.NoCopyResult_str = "the run is in:";
        state.DeviceConnected = true;
        state.DeviceSerial = "L5000042";
        state.OpticsVersion = 3.12;
        state.ThermoVersion = 6.12;
        state.MotorVersion = 7.1;
        state.BlockType = 0;
        ActiveChannelMask = 0x1F;
        ExposureCount = 2;
        for (auto& row : Optics().OpticalChannelTable.Exposure) row.fill(600);
        Optics().OpticalChannelTable.Active.fill(2);
        // Two samples measured in Fam (a run taken up leaves the card's protocol behind).
        NextRunArrays = ProtocolArrays();
        NextRunMedicInfo.clear();
        for (int t : {0, 1}) {
            Run_PumpEnable[t] = 1;
            Run_TypePump[t] = ArrayTubeType::Sample;
            Run_TypeFluor[t] = 0x1;
        }
        Run_NumProtocol = "7";
        ImportedPlateCode.clear();
        CrossTalkData().Problem.clear();
        CrossTalkData().OutOfRange.clear();
        form.ResultDir = (app.Path() / "results").string();
        chosen = (app.Path() / "run7").string();

        hooks.Ask = [this](RunIcon, const std::string&, const std::string& text, bool, bool) {
            shown.push_back("? " + text);
            for (const auto& [start, answer] : replies)
                if (text.rfind(start, 0) == 0) return answer;
            return RunAnswer::Yes;
        };
        hooks.Message = [this](RunIcon, const std::string&, const std::string& text) { shown.push_back(text); };
        hooks.ShowPage = [this](int page) { pageShown = page; };
        hooks.VolumeText = [] { return std::string("35"); };
        hooks.CurrentProgram = [this] { return program; };
        hooks.ChooseResultFile = [this](const std::string&, const std::string&, const std::string&,
                                        const std::filesystem::path&) { return chosen; };
        hooks.SelfCheck = [] { return true; };
        hooks.BootCodeProgram = [](std::vector<std::string>&) { return true; };
        hooks.StartProgram = [this] {
            started = true;
            state.RunStarted = true;
            return true;
        };
    }

    RunStartOutcome Start(RunPolling* polling = nullptr) {
        RunStartContext context{link, run, file, polling, registry, app.Path()};
        return RunProgram_ButtonClick(context, hooks);
    }
    // The thermal controller executes a program of one measured cycle block of three cycles.
    void ExecutingProgram() {
        answers["3 XGP"] = "0 35 1 1 0";
        answers["3 XGB 0"] = "3 1 1";
        answers["3 XGL 0"] = "6000 20 0 0 0 1";
        answers["3 XGN"] = "Taken";
        answers["3 XGS"] = "1 1 1 0";
        state.DeviceState = 1;
    }
    // Whether anything was written into the instrument: card, exposures, program, run.
    bool InstrumentWritten() {
        return Sent("PWRS") + Sent("FCEXP") + Sent("FPSAVE") + Sent("ST") + Sent("XSP") > 0 || started;
    }
};

TEST_F(RunStartTest, AFreshStartSendsItsCommandsInOrderAndHandsOverWithTheGauge) {
    Medic_Info patient;
    patient.name = "S1";
    patient.patient = "Иванова А. Б.";
    patient.physician = "Dr \"Ray\" & co";
    NextRunMedicInfo = {patient};
    RunPolling polling(link, run, file, {}, {std::chrono::milliseconds(50), std::chrono::milliseconds(50)});
    ASSERT_EQ(Start(&polling), RunStartOutcome::Started) << (shown.empty() ? "" : shown.front());
    EXPECT_TRUE(shown.empty()) << shown.front();
    EXPECT_TRUE(started);
    EXPECT_TRUE(state.RunActive);
    EXPECT_EQ(pageShown, 2);
    EXPECT_EQ(form.WorkStep, 2);
    EXPECT_EQ(polling.GaugeMaximum(), 420) << "the thread takes the gauge's maximum from the start";
    EXPECT_EQ(RunResultPath, app.Path() / "run7.r96");
    EXPECT_EQ(RunStart().ChannelMask, 0x1);
    EXPECT_EQ(run.Arrays.Capacity, 5);
    state.RunActive = false;
    ASSERT_TRUE(polling.Terminate(std::chrono::seconds(20)));

    // The commands of the start, in the order they were sent (the thread's passes follow).
    const auto commands = unit->Commands();
    std::vector<std::string> expected = {"MPLC", "DRBC", "DPIC 0"};
    expected.push_back("FTIM " + std::to_string(static_cast<int>((1000 + 2 * 1100 + 1000) / 1000.0 * 16)));
    for (int b : {0, 1, 8, 9, 10, 11, 12, 13, 26}) expected.push_back("PWRS " + std::to_string(b));
    for (const char* c : {"ST", "XSP 0", "FCEXP 1 0 1948 1948", "FCEXP 2 0 1948 1948", "FCEXP 3 0 1948 1948",
                          "FCEXP 4 0 1948 1948", "FPSAVE", "FMODE 0", "TI", "TGNS", "DSAV 0"})
        expected.push_back(c);
    std::size_t at = 0;
    for (const auto& command : commands)
        if (at < expected.size() && command == expected[at]) ++at;
    EXPECT_EQ(at, expected.size()) << "missing or out of order: " << (at < expected.size() ? expected[at] : "");
    EXPECT_EQ(Sent("FCEXP 0"), 0) << "Fam keeps its two exposures";

    // The working file holds the header; the chosen file is its copy.
    const auto working = WorkingResultFile(app.Path(), "L5000042", 0);
    EXPECT_EQ(test::ReadFileBytes(working), test::ReadFileBytes(app.Path() / "run7.r96"));
    ResultReadOptions options;
    options.DeviceType = 0;
    const LoadedResultFile loaded = ReadResultFileBytes(test::ReadFileBytes(working), options);
    EXPECT_EQ(loaded.Content.Header.Program, program);
    EXPECT_EQ(loaded.Content.Header.NumProtocol, "7");
    EXPECT_EQ(loaded.Content.Tubes.Used[1], ArrayTubeType::Sample);
    EXPECT_EQ(loaded.Content.Device.Serial, "L5000042");
    EXPECT_EQ(loaded.Content.Device.SpectralTable.size(), 7u);
    EXPECT_EQ(loaded.Content.SampleInfo, NextRunMedicInfo) << "the patient records travel with the run";
    platform::Registry check;
    ASSERT_TRUE(check.OpenKey(platform::RegKey("\\Parameters_L5000042"), false));
    EXPECT_EQ(check.ReadInteger("FullTimeProgram"), 420);
}

// A result-file name from the command line ("/SaveAs") is taken without the save dialog, once.
TEST_F(RunStartTest, TheCommandLinesResultFileIsTakenWithoutAskingOnce) {
    const auto named = app.Path() / "lis" / "from-command-line.r96";
    std::filesystem::create_directories(named.parent_path());
    form.Params.SaveAs = true;
    form.Params.SaveAsFile = named.string();
    int dialogs = 0;
    hooks.ChooseResultFile = [&](const std::string&, const std::string&, const std::string&, const std::filesystem::path&) {
        ++dialogs;
        return chosen;
    };
    RunPolling polling(link, run, file, {}, {std::chrono::milliseconds(50), std::chrono::milliseconds(50)});
    ASSERT_EQ(Start(&polling), RunStartOutcome::Started) << (shown.empty() ? "" : shown.front());
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(RunResultPath, named);
    EXPECT_FALSE(form.Params.SaveAs);
    EXPECT_EQ(test::ReadFileBytes(named), test::ReadFileBytes(WorkingResultFile(app.Path(), "L5000042", 0)));
    state.RunActive = false;
    ASSERT_TRUE(polling.Terminate(std::chrono::seconds(20)));
}

// A name nobody was asked for (the command line's, the automatic run's) never replaces an
// earlier result: the run takes the next free name, and the device log and the monitoring
// panel say so; a file the command line named is said where its starter reads it (a box, or
// the error output with "/NoMessages"), the automatic run's name is not worth holding its
// start at a box.
TEST_F(RunStartTest, AnUnaskedNameTakesTheNextFreeNameBesideAnEarlierResult) {
    const AUTORUN autoRunBefore = AutoRunSettings;
    struct Case {
        const char* what;
        std::filesystem::path named;
        std::function<void()> setup;
        bool autoRun;
    } cases[] = {
        {"the command line's name", app.Path() / "lis" / "plate.r96",
         [&] {
             form.Params.SaveAs = true;
             form.Params.SaveAsFile = (app.Path() / "lis" / "plate.r96").string();
         },
         false},
        {"the automatic run's name", app.Path() / "auto" / "Auto_run.r96",
         [&] {
             AutoRunSettings.Enabled = true;
             AutoRunSettings.ChangeName = false;
             AutoRunSettings.DirResult = (app.Path() / "auto").string();
             AutoRunSettings.NameTemplateResult = "Auto_";
             answers["5 DRBC"] = "run";
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setup();
        std::filesystem::create_directories(c.named.parent_path());
        test::WriteFileBytes(c.named, "an earlier run");
        std::filesystem::path second = c.named;
        second.replace_filename(c.named.stem().string() + "_2.r96");
        test::WriteFileBytes(second, "the run before it");
        const std::filesystem::path third = c.named.parent_path() / (c.named.stem().string() + "_3.r96");
        shown.clear();
        link.Monitoring.SetVisible(true);
        RunPolling polling(link, run, file, {}, {std::chrono::milliseconds(50), std::chrono::milliseconds(50)});
        RunStartContext context{link, run, file, &polling, registry, app.Path()};
        context.AutoRunActive = c.autoRun;
        ASSERT_EQ(RunProgram_ButtonClick(context, hooks), RunStartOutcome::Started) << (shown.empty() ? "" : shown.front());
        EXPECT_EQ(RunResultPath, third);
        EXPECT_EQ(test::ReadFileBytes(c.named), "an earlier run");
        EXPECT_EQ(test::ReadFileBytes(second), "the run before it");
        ResultReadOptions options;
        options.DeviceType = 0;
        EXPECT_EQ(ReadResultFileBytes(test::ReadFileBytes(third), options).Content.Header.NumProtocol, "7");
        const std::string said = c.named.string() + " exists: the result is written to " + third.string();
        ASSERT_TRUE(link.DeviceLogFile.IsOpen());
        EXPECT_NE(test::ReadFileBytes(link.DeviceLogFile.FileName()).find(said), std::string::npos);
        const auto lines = link.Monitoring.Lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(said) != std::string::npos; }));
        const std::string box = form.Messages.ResultFileExists_str + " " + c.named.string() + "\r\n" +
                                form.Messages.NewFileResult_str + " " + third.string();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), box), c.autoRun ? 0 : 1);
        state.RunActive = false;
        ASSERT_TRUE(polling.Terminate(std::chrono::seconds(20)));
        AutoRunSettings = autoRunBefore;
    }
}

// At the run's end a rewritten header whose copy the chosen file cannot take goes to the
// fallback file, and the warning names it; when the fallback cannot be written either, the
// error says so, and the working file, the run's only copy, is moved beside itself under the
// run's name, which the error names and the next start of the instrument leaves alone.
TEST_F(RunStartTest, AtTheEndACopyNeitherFileTakesIsReportedWithTheWorkingFile) {
    struct Case {
        const char* what;
        bool fallbackWritable;
    } cases[] = {{"the fallback takes the copy", true}, {"neither file takes it", false}};
    const std::filesystem::path out = app.Path() / "out";
    // A run started into `name` in the results folder and ended by the instrument.
    const auto runInto = [&](const char* name) {
        std::filesystem::create_directories(out);
        chosen = (out / name).string();
        RunPolling polling(link, run, file, {}, {std::chrono::milliseconds(50), std::chrono::milliseconds(50)});
        ASSERT_EQ(Start(&polling), RunStartOutcome::Started) << (shown.empty() ? "" : shown.front());
        state.RunActive = false;
        ASSERT_TRUE(polling.Terminate(std::chrono::seconds(20)));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(runInto("run7"));
        const std::filesystem::path named = RunResultPath;
        ASSERT_EQ(named, out / "run7.r96");
        const std::filesystem::path workingFile = file.WorkingFile();
        const std::filesystem::path kept = workingFile.parent_path() / "run7.r96";
        // The chosen file's folder is gone by the run's end.
        std::filesystem::remove_all(out);
        const std::filesystem::path appDir = c.fallbackWritable ? app.Path() / "fallback" : app.Path() / "gone";
        if (c.fallbackWritable) std::filesystem::create_directories(appDir);
        std::vector<std::string> warnings, errors;
        FinishRunHooks finish;
        finish.OnLineComments = [] { return std::string("changed during the run"); };
        finish.Warning = [&](const std::string&, const std::string& text) { warnings.push_back(text); };
        finish.Error = [&](const std::string&, const std::string& text) { errors.push_back(text); };
        ASSERT_TRUE(FinishRunResultFile(false, link, file, registry, appDir, finish));
        ResultReadOptions options;
        options.DeviceType = 0;
        const std::string working = test::ReadFileBytes(file.WorkingFile());
        EXPECT_EQ(ReadResultFileBytes(working, options).Content.Header.Comments,
                  std::vector<std::string>{"changed during the run"});
        const std::filesystem::path fallback = appDir / "PCR_result.r96";
        if (c.fallbackWritable) {
            EXPECT_TRUE(errors.empty()) << errors.front();
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find(fallback.string()), std::string::npos) << warnings[0];
            EXPECT_EQ(RunResultPath, fallback);
            EXPECT_EQ(test::ReadFileBytes(fallback), working);
            EXPECT_EQ(file.Errors() & kHeaderCopyFailed, 0u);
        } else {
            EXPECT_TRUE(warnings.empty()) << warnings.front();
            ASSERT_EQ(errors.size(), 1u);
            for (const auto& path : {named, fallback, kept})
                EXPECT_NE(errors[0].find(path.string()), std::string::npos) << path << " in " << errors[0];
            // The language file's text says where the run is kept.
            EXPECT_NE(errors[0].find("\r\nthe run is in:\r\n" + kept.string()), std::string::npos) << errors[0];
            EXPECT_EQ(RunResultPath, kept);
            EXPECT_EQ(file.WorkingFile(), kept);
            EXPECT_FALSE(std::filesystem::exists(workingFile));
            EXPECT_FALSE(std::filesystem::exists(fallback));
            EXPECT_EQ(file.Errors() & kHeaderCopyFailed, unsigned{kHeaderCopyFailed});
            // The next start writes its own working file.
            ASSERT_NO_FATAL_FAILURE(runInto("next"));
            EXPECT_EQ(file.WorkingFile(), workingFile);
            EXPECT_EQ(test::ReadFileBytes(kept), working);
        }
    }
}

// Names that reach a start without the grid's refusal (an imported plate, an older file) and
// hold characters code page 1251 cannot hold: the start names the samples and goes on; the
// file holds "?" in their place. The patient records travel as character references: theirs
// come back whole and are not named.
TEST_F(RunStartTest, AStartNamesTheSamplesWhoseCharactersTheFileCannotHold) {
    Run_InfoPump[0][0] = "Müller";
    Run_InfoPump[0][1] = "S2";
    Medic_Info record;
    record.name = "S2";
    record.patient = "Zoë K.";
    NextRunMedicInfo = {record};
    RunPolling polling(link, run, file, {}, {std::chrono::milliseconds(50), std::chrono::milliseconds(50)});
    ASSERT_EQ(Start(&polling), RunStartOutcome::Started) << (shown.empty() ? "" : shown.front());
    state.RunActive = false;
    ASSERT_TRUE(polling.Terminate(std::chrono::seconds(20)));
    ASSERT_EQ(shown.size(), 1u);
    // The language file's text leads, then the samples.
    EXPECT_EQ(shown[0], "lost characters: Müller");
    ResultReadOptions options;
    options.DeviceType = 0;
    const LoadedResultFile loaded = ReadResultFileBytes(test::ReadFileBytes(RunResultPath), options);
    EXPECT_EQ(loaded.Content.Tubes.Name[0], "M?ller");
    MedicInfoList records;
    ReadSampleInfoXml(loaded.Content.SampleInfoText, records, 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].patient, "Zoë K.");
    NextRunMedicInfo.clear();
}

TEST_F(RunStartTest, RefusalsBeforeTheInstrumentIsAsked) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"no instrument", [this] { state.DeviceConnected = false; }, {"not connected"}},
        {"geometry and channels unread",
         [this] {
             Optics().OpticsCheckFlags = kOpticsGeometryFailed | kOpticsChannelConfigFailed;
             form.Messages.Error_ReadGeometry_str = "geometry";
             form.Messages.Error_ReadFluorDeviceMask_str = "channels";
         },
         {"geometry", "channels"}},
        {"parameters unread",
         [this] {
             Optics().OpticsCheckFlags = kOpticsParametersFailed | kOpticsExposureFailed;
             form.Messages.Error_ReadParameters_str = "parameters";
         },
         {"parameters"}},
        {"damaged crosstalk file",
         [this] {
             CrossTalkData().Problem = "/lab/L5000042/CrossTalk_matrix_L5000042.crs";
             form.Messages.IncorrectCrossTalkCoef_str = "tables";
         },
         {"tables\n/lab/L5000042/CrossTalk_matrix_L5000042.crs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state.DeviceConnected = true;
        Optics().OpticsCheckFlags = 0;
        CrossTalkData().Problem.clear();
        shown.clear();
        c.setup();
        EXPECT_EQ(Start(), RunStartOutcome::Refused);
        EXPECT_EQ(shown, c.messages);
        EXPECT_TRUE(unit->Commands().empty());
    }
}

// One refusing check of a fresh start: what the test changes, and the last box it shows.
struct RefusedCheck {
    const char* name;
    std::function<void(RunStartTest&)> setup;
    std::string last;  // empty: the refusing routine shows its own box
};

struct RefusingCheck : RunStartTest, ::testing::WithParamInterface<RefusedCheck> {};

TEST_P(RefusingCheck, RefusesWithItsBoxAndWritesNothingIntoTheInstrument) {
    GetParam().setup(*this);
    EXPECT_EQ(Start(), RunStartOutcome::Refused);
    if (!GetParam().last.empty()) {
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), GetParam().last);
    }
    EXPECT_FALSE(InstrumentWritten()) << "nothing is written into the instrument";
    EXPECT_FALSE(std::filesystem::exists(app.Path() / "run7.r96"));
}

INSTANTIATE_TEST_SUITE_P(
    RunStart, RefusingCheck,
    ::testing::Values(
        RefusedCheck{"BlockOpenOldDriveNoPressing",
                     [](RunStartTest& t) {
                         t.answers["4 MPLC"] = "0";
                         t.state.MotorVersion = 5.9;
                     },
                     "block open"},
        RefusedCheck{"BlockNotPressedInTime",
                     [](RunStartTest& t) {
                         t.answers["4 MPLC"] = "1";
                         t.answers["4 HPRESS"] = "0";
                     },
                     "block open"},
        RefusedCheck{"SelfCheckFails", [](RunStartTest& t) { t.hooks.SelfCheck = [] { return false; }; }, ""},
        RefusedCheck{"PlateBarcodeDiffers",
                     [](RunStartTest& t) {
                         t.answers["5 DRBC"] = "PLATE-2";
                         ImportedPlateCode = "PLATE-1";
                         t.form.Messages.Attention_BarCode_str_3 = "plate";
                         t.form.Messages.Attention_BarCode_str_4 = "go on?";
                         t.replies["protocol"] = RunAnswer::No;
                     },
                     "? protocol (PLATE-1) plate (PLATE-2) go on?"},
        RefusedCheck{"Volume", [](RunStartTest& t) { t.hooks.VolumeText = [] { return std::string("9"); }; }, "volume"},
        RefusedCheck{"NoChannel",
                     [](RunStartTest& t) {
                         Run_TypeFluor[0] = Run_TypeFluor[1] = 0;
                         t.replies["no channel"] = RunAnswer::No;
                     },
                     "? no channel. Continue?"},
        RefusedCheck{"NoTube",
                     [](RunStartTest& t) {
                         Run_TypePump[0] = Run_TypePump[1] = 0;
                         t.replies["no tube"] = RunAnswer::No;
                     },
                     "? no tube. Continue?"},
        RefusedCheck{"ProgramDiffersFromTheTests",
                     [](RunStartTest& t) {
                         Count_Test = 1;
                         Test_Table[0].Text_Program = "XPRG 0 35 0;XLEV 9400 15 0 0 0 0;XCYC 1;XSAV Other;";
                         Run_TypeTest[0] = 0;
                         t.replies["program differs"] = RunAnswer::No;
                     },
                     "? program differs. Continue?"},
        RefusedCheck{"ProgramTotalsBeyondRange",
                     [](RunStartTest& t) {
                         // Each block within the instrument's count, the two together beyond it.
                         t.program = {"XPRG 0 35 0", "XLEV 9500 10 0 0 0 1", "XCYC 20000", "XLEV 6000 10 0 0 0 1",
                                      "XCYC 20000", "XSAV Huge"};
                     },
                     "Программа не может быть выполнена: число уровней в блоке, число измерений, циклов или её "
                     "длительность слишком велики.\nСтрока 5: XCYC 20000"},
        RefusedCheck{"GradientTypeOfAnotherBlock", [](RunStartTest& t) { t.program[0] = "XPRG 0 35 4"; }, "gradient"},
        RefusedCheck{"NoResultFileAndNoGoingOn",
                     [](RunStartTest& t) {
                         t.chosen.clear();
                         t.replies["Continue?"] = RunAnswer::No;
                     },
                     "? Continue?"}),
    [](const ::testing::TestParamInfo<RefusedCheck>& info) { return std::string(info.param.name); });

// A compensation value out of range, as the connection's load finds it in the instrument's
// files: the start names the table, the well and the value, and the run starts all the same.
TEST_F(RunStartTest, ACompensationValueOutOfRangeIsNamedAndTheRunStartsAllTheSame) {
    form.Messages.IncorrectCrossTalkCoef_str = "tables";
    const CrossTalkFiles files = CrossTalkFilesOf(app.Path(), "L5000042");
    std::filesystem::create_directories(files.Folder);
    CrossTalkMatrixTable matrix;
    ResetCrossTalkMatrix(matrix);
    matrix[5][2] = 0.05;
    test::WriteFileBytes(files.Matrix, CrossTalkMatrixText(matrix, 96, 5));
    // Optics firmware that keeps no tables: the files are the tables.
    state.OpticsVersion = 2.05;
    std::vector<std::string> warned;
    LoadAndCheckCrossTalkData(link, app.Path(), "L5000042", 96, CrossTalkData(), {},
                              [&](const std::string& text) { warned.push_back(text); });
    state.OpticsVersion = 3.12;
    const std::string named = "crosstalk matrix (" + files.Matrix.string() + "): well A6, channel 2: 0.050 (0.1 to 2 allowed)";
    EXPECT_EQ(warned, std::vector<std::string>{named}) << "the connection warns as the start does";
    EXPECT_TRUE(CrossTalkData().Problem.empty()) << "every table could be read";

    RunPolling polling(link, run, file, {}, {std::chrono::milliseconds(50), std::chrono::milliseconds(50)});
    ASSERT_EQ(Start(&polling), RunStartOutcome::Started) << (shown.empty() ? "" : shown.back());
    EXPECT_EQ(shown, std::vector<std::string>{"tables\n" + named});
    EXPECT_TRUE(started);
    EXPECT_TRUE(state.RunActive);
    state.RunActive = false;
    ASSERT_TRUE(polling.Terminate(std::chrono::seconds(20)));
}

// A pass of the polling thread still under way (it holds here in its first step, which
// exchanges nothing): the start is refused before anything reaches the instrument, so no
// program is left running unfollowed; once the thread is idle the start goes on and the
// thread follows the run.
TEST_F(RunStartTest, APollingPassUnderWayRefusesTheStartBeforeTheInstrumentIsAsked) {
    std::mutex m;
    std::condition_variable cv;
    bool inside = false, release = false;
    PollingHooks passHooks;
    passHooks.FluorNotStarted = [&] {
        std::unique_lock lock(m);
        inside = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
    };
    RunPolling polling(link, run, file, passHooks, {std::chrono::milliseconds(1), std::chrono::milliseconds(1)});
    state.RunStarted = false;
    state.DeviceReady = false;
    polling.Resume();
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return inside; });
    }
    form.Messages.DeviceNotAnswer_str = "no answer";
    RunStartContext context{link, run, file, &polling, registry, app.Path()};
    context.PollingIdleWait = std::chrono::milliseconds(50);
    const RunStartOutcome outcome = RunProgram_ButtonClick(context, hooks);
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    EXPECT_EQ(outcome, RunStartOutcome::Refused);
    EXPECT_EQ(shown, std::vector<std::string>{"no answer"});
    EXPECT_FALSE(InstrumentWritten()) << "no program was started to run unfollowed";
    EXPECT_EQ(Sent("MPLC"), 0);
    EXPECT_FALSE(state.RunActive);
    EXPECT_FALSE(std::filesystem::exists(app.Path() / "run7.r96"));

    ASSERT_TRUE(test::PollUntil([&] { return polling.Waiting(); }));
    shown.clear();
    ASSERT_EQ(Start(&polling), RunStartOutcome::Started) << (shown.empty() ? "" : shown.back());
    EXPECT_TRUE(started);
    EXPECT_FALSE(polling.Waiting()) << "the thread follows the run";
    state.RunActive = false;
    ASSERT_TRUE(polling.Terminate(std::chrono::seconds(20)));
}

// The start pressed right after a run was stopped, while the polling thread's last pass of
// that run is still to come (the thread is in its pause) and the status timer ticks while the
// start waits for it: that pass starts none of the programs the instrument still holds, and
// the start checks the plate as a fresh start does.
TEST_F(RunStartTest, AStartRightAfterAStopLetsTheLastPassStartNothingAndChecksThePlate) {
    std::atomic<bool> running = false;
    unit->controllers[3].reply = [this, &running](const std::string& line) {
        if (line == "RN") running = true;
        if (line == "ST") running = false;
        if (line == "XGS") return std::string(running ? "1 1 0 0" : "0 0 0 0");
        if (line == "RDEV") return std::string("5");
        const auto it = answers.find("3 " + line);
        return it == answers.end() ? std::string("Ok") : it->second;
    };
    // The pass ends only after the next tick of the status timer, so the tick sees what the
    // pass left on the instrument.
    std::mutex m;
    std::condition_variable cv;
    bool passEnding = false, tickedAfter = false;
    PollingHooks passHooks;
    passHooks.StartProgram = [this] {
        std::string answer;
        link.SendDeviceCommand("RN", answer, kTargetThermal);
        state.RunStarted = true;
    };
    passHooks.RunNotFollowed = [&] {
        std::unique_lock lock(m);
        passEnding = true;
        cv.wait(lock, [&] { return tickedAfter; });
    };
    UsbStatusPoll status(link, {});
    hooks.ProcessEvents = [&] {
        status.Tick();
        std::lock_guard lock(m);
        if (passEnding) tickedAfter = true;
        cv.notify_all();
    };
    answers["5 DRBC"] = "PLATE-2";
    ImportedPlateCode = "PLATE-1";
    form.Messages.Attention_BarCode_str_3 = "plate";
    form.Messages.Attention_BarCode_str_4 = "go on?";

    // The run stopped: it had been started, is no longer followed, and the thread is pausing.
    state.RunStarted = true;
    state.RunActive = false;
    state.DeviceReady = true;
    state.DeviceState = 0;
    RunPolling polling(link, run, file, passHooks, {std::chrono::milliseconds(1000), std::chrono::milliseconds(1000)});
    polling.Resume();
    ASSERT_EQ(Start(&polling), RunStartOutcome::Started) << (shown.empty() ? "" : shown.back());
    EXPECT_TRUE(tickedAfter) << "the thread's last pass came while the start waited";
    EXPECT_EQ(Sent("RN"), 0) << "the last pass started the program the instrument held";
    EXPECT_EQ(shown, std::vector<std::string>{"? protocol (PLATE-1) plate (PLATE-2) go on?"});
    EXPECT_TRUE(started);
    state.RunActive = false;
    ASSERT_TRUE(polling.Terminate(std::chrono::seconds(20)));
}

// A run found executing whose memory-card copy does not come whole (the block of tubes 17 to
// 32 is refused): what came is applied, the box names what did not come, the tubes of the
// block not read come from the run's own file (which agrees with every block that came), and
// the run is taken up and followed, its stored measurements and the later ones in its file.
TEST_F(RunStartTest, AContinuedRunWhoseCardReadIsCutShortIsFollowedWithEveryMeasurement) {
    // The copy the run's start wrote, from the program's own card writer.
    ProtocolArrays written;
    for (int t = 0; t < 96; ++t) {
        written.InfoPump[0][t] = "S" + std::to_string(t + 1);
        written.TypePump[t] = ArrayTubeType::Sample;
        written.PumpEnable[t] = 1;
        written.TypeFluor[t] = 0x1;
        written.TypeTest[t] = -1;
    }
    written.NumProtocol = "P-12";
    CardRunInfo info;
    info.Comments = "card comments";
    info.ChannelMask = 0x1;
    info.RunResultPath = (app.Path() / "run12.r96").string();
    info.PlateBarcode = "PLATE-12";
    {
        // The header the run's start wrote, from the program's own writer.
        ProtocolArrays arrays = written;
        RunStartHeaderInput in;
        in.Date = " 3.02.2025, 9:15:00";
        in.PlateBarcode = info.PlateBarcode;
        in.Comments = {info.Comments};
        in.Program = program;
        in.Serial = "L5000042";
        test::WriteFileBytes(app.Path() / "run12.r96", RunStartHeaderBytes(RunStartContent(in, arrays, 0), 0));
    }
    std::map<int, DeviceBlock> card = {{0, BuildCardHeaderBlock(info, written)}, {1, BuildCardPreferencesBlock(info)},
                                       {26, BuildCardCodeBlock(written, 0)}};
    for (int k = 0; k < 6; ++k) card[8 + k] = BuildCardSampleBlock(written, k);
    for (const auto& [number, block] : card) answers["2 PRDS " + std::to_string(number)] = number == 9 ? "-1" : "0";
    std::atomic<int> measured{2};
    unit->onCommand = [&](const std::string& line) {
        int number = 0, m = 0, c = 0, part = 0;
        if (std::sscanf(line.c_str(), "PRDS %d", &number) == 1 && number != 9 && card.count(number)) {
            const DeviceBlock& block = card.at(number);
            unit->QueueIn(test::Bytes(block.begin(), block.end()));
        } else if (std::sscanf(line.c_str(), "FDB %d %d %d", &m, &c, &part) == 3) {
            unit->QueueIn(test::MeasureBlock(1, c, [m](int n, int w) { return 400 + 10 * m + w + 50 * n; }));
        }
    };
    unit->controllers[2].reply = [&](const std::string& line) {
        if (line == "FN") return std::to_string(measured.load());
        const auto it = answers.find("2 " + line);
        return it == answers.end() ? std::string("Ok") : it->second;
    };
    ExecutingProgram();
    Run_InfoPump[0][20] = "next run's";
    Run_TypePump[20] = ArrayTubeType::Sample;
    Run_TypeTest[20] = 0;
    form.Messages.Error_ReadProtocol_str = "card";

    RunPolling polling(link, run, file, {}, {std::chrono::milliseconds(20), std::chrono::milliseconds(20)});
    ASSERT_EQ(Start(&polling), RunStartOutcome::Started) << (shown.empty() ? "" : shown.back());
    EXPECT_EQ(shown, (std::vector<std::string>{"? running", "card\nNot read: tubes 17-32"}));
    EXPECT_FALSE(started) << "the program already runs: it is not started again";
    EXPECT_TRUE(state.RunActive);
    EXPECT_EQ(RunResultPath, app.Path() / "run12.r96");
    EXPECT_EQ(RunStart().Comments, "card comments");
    EXPECT_EQ(RunStart().PlateBarcode, "PLATE-12");
    EXPECT_EQ(Run_NumProtocol, "P-12");
    EXPECT_EQ(Run_InfoPump[0][0], "S1");
    EXPECT_EQ(Run_InfoPump[0][40], "S41");
    // A tube of the block not read is the run's own, not what the arrays held before.
    EXPECT_EQ(Run_InfoPump[0][20], "S21");
    EXPECT_EQ(Run_TypePump[20], ArrayTubeType::Sample);
    EXPECT_EQ(Run_TypeTest[20], -1);

    // The two measurements the instrument held are in the file; the third is fetched by the
    // polling thread, which follows the run.
    const int perMeasure = run.Arrays.LinesPerMeasure();
    EXPECT_EQ(run.MeasureLinesDone.load(), 2 * perMeasure);
    measured = 3;
    ASSERT_TRUE(test::PollUntil([&] { return file.LinesWritten() == 3 * perMeasure; }));
    state.RunActive = false;
    ASSERT_TRUE(polling.Terminate(std::chrono::seconds(20)));
    ResultReadOptions options;
    options.DeviceType = 0;
    const LoadedResultFile loaded = ReadResultFileBytes(test::ReadFileBytes(app.Path() / "run12.r96"), options);
    EXPECT_EQ(loaded.Content.Header.NumProtocol, "P-12");
    EXPECT_EQ(loaded.Content.Tubes.Name[0], "S1");
    EXPECT_EQ(loaded.Content.Tubes.Name[20], "S21") << "no name of the next run's protocol in this run's file";
    EXPECT_EQ(loaded.Content.Tubes.Used[20], ArrayTubeType::Sample);
    EXPECT_EQ(loaded.Content.Tubes.Test[20], -1);
    EXPECT_EQ(loaded.Content.Header.Barcode, "PLATE-12");
    EXPECT_EQ(loaded.Content.Header.Date, "3.02.2025, 9:15:00") << "the date of the run's start";
    EXPECT_EQ(loaded.Counts.LinesCount, 3 * perMeasure);
}

// A run taken up fetches the measurements the instrument already made with a progress that
// runs the event loop: while it runs, the arrays' lock is free for the views that the loop
// redraws (a view in the window's thread would otherwise wait on it for ever).
TEST_F(RunStartTest, ATakenUpRunsMeasurementsAreFetchedWithTheArraysLockFreeForTheViews) {
    unit->onCommand = [&](const std::string& line) {
        int m = 0, c = 0, part = 0;
        if (std::sscanf(line.c_str(), "FDB %d %d %d", &m, &c, &part) == 3)
            unit->QueueIn(test::MeasureBlock(1, c, [](int, int w) { return 400 + w; }));
    };
    unit->controllers[2].reply = [&](const std::string& line) {
        if (line == "FN") return std::string("2");
        if (line.rfind("PRDS", 0) == 0) return std::string("-1");
        return std::string("Ok");
    };
    ExecutingProgram();
    std::vector<bool> lockFree;
    hooks.StepProgress = [&] {
        lockFree.push_back(std::async(std::launch::async, [&] {
                               return std::unique_lock(run.RunArraysLock, std::try_to_lock).owns_lock();
                           }).get());
    };
    RunPolling polling(link, run, file, {}, {std::chrono::milliseconds(20), std::chrono::milliseconds(20)});
    ASSERT_EQ(Start(&polling), RunStartOutcome::Started) << (shown.empty() ? "" : shown.back());
    // The card's read steps and the two measurements'.
    EXPECT_GE(lockFree.size(), 2u);
    EXPECT_EQ(std::count(lockFree.begin(), lockFree.end(), false), 0);
    EXPECT_EQ(run.MeasureLinesDone.load(), 2 * run.Arrays.LinesPerMeasure());
    state.RunActive = false;
    ASSERT_TRUE(polling.Terminate(std::chrono::seconds(20)));
}

TEST_F(RunStartTest, ARunFoundExecutingIsBroughtForwardStoppedOrLeft) {
    answers["3 XGS"] = "1 2 3 0";
    state.DeviceState = 1;
    state.RunActive = true;
    RunStart().PlateBarcode = "PLATE-9";
    EXPECT_EQ(Start(), RunStartOutcome::BroughtForward);
    EXPECT_EQ(pageShown, 2);
    EXPECT_TRUE(unit->Commands().empty()) << "a run already followed only brings its page forward";
    EXPECT_EQ(RunStart().PlateBarcode, "PLATE-9") << "the followed run keeps its bar code";

    replies["running"] = RunAnswer::Cancel;
    state.RunActive = false;
    EXPECT_EQ(Start(), RunStartOutcome::Refused);
    EXPECT_TRUE(unit->Commands().empty());

    int stops = 0;
    hooks.StopOnLine = [&] { ++stops; };
    replies["running"] = RunAnswer::No;
    EXPECT_EQ(Start(), RunStartOutcome::Refused);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(RunStart().PlateBarcode, "PLATE-9") << "the stopped run's end still writes its bar code";
    EXPECT_TRUE(state.RunStarted);
}

}  // namespace
}  // namespace lumora
