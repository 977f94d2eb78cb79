// Whole runs from the main window's Run button against a simulated 96-well instrument at an
// accelerated clock, followed on the On-line page: curves in every channel of the test, the
// temperature chart following the block, pause, added cycles, skip, the end of the program
// stopping the run, the file finished and sealed and opened for analysis with the Ct values of
// the plate; a stop that comes while a fetch is under way; the instrument unplugged and plugged
// in again in the middle of a run; a whole run on the instrument with the 640 x 480 optics.
#include "e2e/run_start_window.h"

#include <QAction>
#include <QImage>
#include <QMessageBox>
#include <QSpinBox>

#include <algorithm>
#include <sstream>

#include "device/instrument_link.h"
#include "export/export_texts.h"
#include "instrument/transport/control_socket.h"
#include "platform/registry.h"
#include "resultfile/load_messages.h"
#include "shell/other_preferences_model.h"
#include "programs/ui/program_page.h"
#include "protocol/run_arrays.h"
#include "resultfile/checksum.h"
#include "resultfile/result_file_reader.h"
#include "run/run_polling.h"
#include "run/run_state.h"
#include "run/running_arrays.h"
#include "run/ui/histogram_form.h"
#include "optics/ui/video_online_form.h"
#include "run/ui/information_form.h"
#include "run/ui/on_line.h"
#include "shell/preferences.h"
#include "shell/preferences_registry.h"
#include "shell/ui/qt_colour.h"
#include "shell/value_text.h"
#include "support/simulated_instrument.h"
#include "workspace/ui/analysis_pcr.h"
#include "workspace/ui/result_grid_view.h"

namespace lumora {
namespace {

constexpr const char* kOnlineSerial = "L5000043";
// Device seconds per real second: the first measurement of the example program comes about
// four real seconds after the start, the whole program in about a minute.
constexpr int kClock = 30;
constexpr int kSamples = 8;

// The tubes of the run as the plate has them (online_plate.txt): the Fam and Hex threshold
// cycles the analysis must find near, 0 for no product.
struct PlateTube {
    int Tube;
    double FamCt, HexCt;
};
constexpr PlateTube kPlate[] = {
    {0, 17, 24},  {12, 17, 24}, {24, 23, 24}, {36, 23, 24}, {48, 0, 24}, {60, 0, 24},
    {72, 0, 24},  {84, 0, 24},  {1, 20, 24},  {13, 20, 24}, {25, 0, 0},  {37, 0, 0},
};
constexpr int kRunTubes = static_cast<int>(std::size(kPlate));

std::filesystem::path OnlineControlSocket() { return std::filesystem::path(std::getenv("LUMORA_ROOT")) / "instrument-control.sock"; }

// What the control socket's status line says of the instrument.
struct SimStatus {
    std::string State;
    int Block = 0, Cycle = 0, Measurements = 0;
    double Temperature = 0;
};

SimStatus ParseStatus(const std::string& reply) {
    SimStatus s;
    std::istringstream in(reply);
    in >> s.State;
    std::string field;
    while (in >> field) {
        const auto eq = field.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = field.substr(0, eq);
        const std::string value = field.substr(eq + 1);
        if (key == "block") s.Block = std::stoi(value);
        else if (key == "cycle") s.Cycle = std::stoi(value);
        else if (key == "measurements") s.Measurements = std::stoi(value);
        else if (key == "temperature") s.Temperature = std::stod(value);
    }
    return s;
}

// The finished file against the instrument: every measurement it made, each whole and in its
// place, the checksum line at the end.
void ExpectFileHoldsEveryMeasurement(const std::filesystem::path& path, int measurements) {
    const std::string bytes = test::ReadFileBytes(path);
    EXPECT_TRUE(HasValidHashLine(bytes));
    ResultReadOptions options;
    options.DeviceType = 0;
    const LoadedResultFile file = ReadResultFileBytes(bytes, options);
    EXPECT_EQ(file.Counts.PointsCount, measurements);
    EXPECT_EQ(file.Counts.LinesCount, measurements * 5 * file.Counts.RepeatsPerDye);
}

struct OnLineRun : ::testing::Test, test::RunWindow {
    std::unique_ptr<test::SimulatedInstrument> sim;
    test::TempDir results;
    std::vector<std::string> frameBoxes;     // boxes and questions of the on-line frame
    std::vector<std::string> analysisBoxes;  // and of the analysis frame
    std::vector<std::string> modals;         // message boxes nobody answered
    std::vector<std::string> timeLeftAtEnd;  // the time-left label as the end box comes
    QTimer modalWatch;

    // The instrument's kind on the simulator's command line.
    virtual std::string Kind() const { return "96"; }

    void SetUp() override {
        test::CloseUnansweredBoxes(modalWatch, modals);
        sim = test::StartInstrumentForRuns(OnlineControlSocket(), kClock, LUMORA_FIXTURE("online_plate.txt"),
                                           Kind() + ":" + kOnlineSerial);
        ASSERT_TRUE(sim);
        ASSERT_TRUE(StartAndConnect(kOnlineSerial));
        MainForm().ResultDir = results.Path().string();
        chosen = results.Path() / "online.r96";
        form->AnalysisPCR1->ShowMessage = [this](QMessageBox::Icon, const QString&, const QString& text) {
            analysisBoxes.push_back(text.toStdString());
        };
        TOn_Line::Host& h = form->On_Line1->Hosting;
        h.ShowBox = [this](StopBoxIcon, const QString&, const QString& text) {
            frameBoxes.push_back(text.toStdString());
            if (text.toStdString() == Frame().StopMsg_0_str || text.toStdString() == Frame().StopMsg_2_str)
                timeLeftAtEnd.push_back(Frame().TimeForEnd_1->text().toStdString());
        };
        h.AskYesNo = [this](const QString&, const QString& text) {
            frameBoxes.push_back("? " + text.toStdString());
            return true;
        };
        test::AnswerStopYes(h, frameBoxes);
    }
    void TearDown() override { EndTest(modals); }

    std::string Control(const std::string& line) { return instrument::SendControlCommand(OnlineControlSocket(), line); }
    SimStatus Status() { return ParseStatus(Control(std::string("status ") + kOnlineSerial)); }
    std::string Command(int channel, const std::string& line) {
        std::string reply = Control("command " + std::string(kOnlineSerial) + " " + std::to_string(channel) + " " + line);
        return reply.substr(0, reply.find('\n'));
    }

    TOn_Line& Frame() { return *form->On_Line1; }
    RunningRun& Run() { return form->Run(); }
    int LinesPerMeasurement() { return 5 * Run().Arrays.Repeats; }
    int Measurements() { return Run().MeasureLinesDone / LinesPerMeasurement(); }

    void Start() {
        ASSERT_TRUE(BuildProtocol(kSamples));
        boxes.clear();
        ASSERT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
        for (const auto& box : boxes) ADD_FAILURE() << box;
    }

    // Points of the tube's curve in the channel shown.
    int CurvePoints(int tube) { return static_cast<int>(Frame().FluorChart.Series[static_cast<std::size_t>(tube)].Points.size()); }
    double CurveRise(int tube) {
        const auto& p = Frame().FluorChart.Series[static_cast<std::size_t>(tube)].Points;
        return p.empty() ? 0.0 : p.back().Y - p.front().Y;
    }
    void ShowChannel(int channel) {
        Frame().Box_Fluor->setCurrentIndex(channel);
        Frame().Box_FluorSelect();
    }

    // Camera frames of `bytes` each kept in the run's video folder.
    int FrameFiles(std::uintmax_t bytes) {
        int n = 0;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(form->RunVideoDir, ec))
            if (entry.path().extension() == ".dat" && entry.path().filename().string().rfind("video_", 0) == 0 &&
                entry.file_size() == bytes)
                ++n;
        return n;
    }

    // The analysed run's threshold cycles against the plate's: each a little before the
    // plate's cycle of a tenth of the amplitude, none where there is no product.
    void ExpectThePlatesThresholdCycles() {
        const AnalysisFrameData& data = form->AnalysisPCR1->Data;
        auto ct = [&](int channel, int tube) { return data.CtValue[static_cast<std::size_t>(data.Cell(channel, tube))]; };
        for (const PlateTube& p : kPlate) {
            SCOPED_TRACE("tube " + std::to_string(p.Tube));
            for (int channel : {0, 1}) {
                const double expected = channel == 0 ? p.FamCt : p.HexCt;
                if (expected == 0) {
                    EXPECT_EQ(ct(channel, p.Tube), -1.0) << "no product in channel " << channel;
                } else {
                    EXPECT_GT(ct(channel, p.Tube), expected - 4) << "channel " << channel;
                    EXPECT_LT(ct(channel, p.Tube), expected + 1.5) << "channel " << channel;
                }
            }
        }
        EXPECT_LT(ct(0, 0), ct(0, 1)) << "the sample's earlier product crosses before the control's";
        EXPECT_LT(ct(0, 1), ct(0, 24));
    }

    // The end of the run: the analysis of the finished file.
    void WaitForAnalysis() {
        ASSERT_TRUE(test::WaitUntil([&] { return form->AnalysisPCR1->Analysed(); }, 120000))
            << "device state " << Instrument().DeviceState << ", boxes: " << frameBoxes.size();
    }
};

TEST_F(OnLineRun, AWholeRunIsFollowedPausedExtendedSkippedAndOpenedForAnalysis) {
    Start();
    ASSERT_TRUE(Instrument().RunActive);
    EXPECT_EQ(form->PageControl1->currentIndex(), 2) << "the run is followed on the On-line page";
    const int usedTubes = static_cast<int>(std::count(Run_PumpEnable.begin(), Run_PumpEnable.begin() + 96, 1));
    ASSERT_EQ(usedTubes, kRunTubes) << "the samples with the test's controls";
    for (const PlateTube& p : kPlate) ASSERT_EQ(Run_PumpEnable[static_cast<std::size_t>(p.Tube)], 1) << p.Tube;

    // Pause as soon as the instrument runs its program: the instrument pauses and the frame
    // shows the phase; Continue takes it on.
    ASSERT_TRUE(test::WaitUntil([&] { return Instrument().DeviceState == 1; }, 60000));
    Frame().PausaContinue_Button->click();
    EXPECT_TRUE(RunPaused);
    ASSERT_TRUE(test::WaitUntil([&] { return Status().State == "paused"; }, 20000));
    ASSERT_TRUE(test::WaitUntil([&] { return Instrument().DeviceState == 2; }, 20000));
    EXPECT_TRUE(Frame().Timer_Regime->isActive());
    EXPECT_NE(Frame().RegimeCaption.toStdString().find(Frame().Pause_str), std::string::npos);
    Frame().PausaContinue_Button->click();
    EXPECT_FALSE(RunPaused);
    ASSERT_TRUE(test::WaitUntil([&] { return Status().State == "running"; }, 20000));

    // Cycles added to the measuring block once the status timer saw it begin. The test waits,
    // as a user does, while a measurement is fetched: the panel is disabled then, and its box
    // takes no click.
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            return Instrument().CurrentBlock == 2 && Instrument().BlockChanged && Instrument().DeviceState == 1 &&
                   Frame().GroupBox2->isEnabled();
        },
        60000));
    Frame().Sts_EditCurrentBlock->click();
    ASSERT_TRUE(Frame().Add_Button->isEnabled());
    Frame().Edit1->setValue(4);
    Frame().Add_Button->click();
    EXPECT_NE(std::find(RunProgramLines.begin(), RunProgramLines.end(), "XCYC 34"), RunProgramLines.end());
    EXPECT_EQ(Command(3, "XGB 1").substr(0, 2), "34") << "the instrument runs the longer block";
    EXPECT_GE(Run().Arrays.Capacity, 34);
    EXPECT_FALSE(Frame().Sts_EditCurrentBlock->isChecked());

    // Curves grow in every channel of the test while the temperature follows the block.
    ASSERT_TRUE(test::WaitUntil([&] { return Measurements() >= 4; }, 60000));
    ASSERT_TRUE(test::WaitUntil([&] { return CurvePoints(0) >= 4; }, 20000));
    ASSERT_TRUE(Frame().Timer_Fluor->isActive() || Measurements() >= 4);
    ShowChannel(1);
    EXPECT_GE(CurvePoints(0), 4) << "Hex";
    ShowChannel(0);
    for (const PlateTube& p : kPlate) EXPECT_GE(CurvePoints(p.Tube), 4) << "every tube of the run has its curve";
    EXPECT_FALSE(Frame().FluorChart.Series[2].Active) << "a tube outside the run has no curve";
    const auto& temperatures = Frame().TempChart.Points;
    ASSERT_FALSE(temperatures.empty());
    const auto [low, high] = std::minmax_element(temperatures.begin(), temperatures.end(),
                                                 [](const auto& a, const auto& b) { return a.Y < b.Y; });
    EXPECT_GT(high->Y, 88.0) << "the denaturation of every cycle";
    EXPECT_LT(low->Y, 66.0) << "the annealing of every cycle";
    EXPECT_FALSE(Frame().NumCycle->text().isEmpty());

    // The histogram and the instrument's display show the run too.
    Frame().Histogramma_Button->click();
    EXPECT_TRUE(form->Histogramma_Form->isVisible());
    const std::string screen = Control(std::string("display ") + kOnlineSerial);
    EXPECT_NE(screen.find("EXAMPLE_1"), std::string::npos) << screen;
    Frame().Additional_Info_Button->click();
    ASSERT_TRUE(form->Form_Information->isVisible());
    EXPECT_EQ(form->Form_Information->Label_Device->text().toStdString(), kOnlineSerial);
    EXPECT_EQ(form->Form_Information->Label_FileName->toolTip().toStdString(), chosen.string());

    // The frame view: with its box ticked the camera frames of the next measurement come.
    // The panel's buttons wait while a measurement is fetched.
    ASSERT_TRUE(test::WaitUntil([&] { return Frame().Video_Button->isEnabled(); }, 60000));
    Frame().Video_Button->click();
    TVideoOnline_Form& video = *form->VideoOnline_Form;
    ASSERT_TRUE(video.isVisible());
    video.Manual_createImage->click();
    ASSERT_TRUE(video.FramesWanted());
    ASSERT_TRUE(test::WaitUntil([&] { return video.Frame(TVideoOnline_Form::FrameSlot(1, 1)).has_value(); }, 60000))
        << "the Hex frame of the second exposure";
    ASSERT_TRUE(test::WaitUntil([&] { return !video.Shown().isNull(); }, 20000));
    // The frames of the measurement are kept in the run's video folder.
    ASSERT_TRUE(test::WaitUntil([&] { return FrameFiles(752u * 292u * 2u) >= 4; }, 20000)) << form->RunVideoDir;
    video.Manual_createImage->click();
    EXPECT_FALSE(video.FramesWanted());

    // Skip the rest of the longer block near its end.
    // The edit is offered only while the instrument runs the block (state 1), not between states.
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            return Instrument().CurrentBlock == 2 && Instrument().CurrentCycle >= 30 && Instrument().DeviceState == 1 &&
                   Frame().GroupBox2->isEnabled();
        },
        120000));
    Frame().Sts_EditCurrentBlock->click();
    ASSERT_TRUE(Frame().Skip_Button->isEnabled())
        << "device state " << Instrument().DeviceState << ", box ticked " << Frame().Sts_EditCurrentBlock->isChecked();
    frameBoxes.clear();
    Frame().Skip_Button->click();
    ASSERT_EQ(frameBoxes.size(), 2u);
    EXPECT_EQ(frameBoxes[1], Frame().OkRemain_str);
    const int skippedAt = Instrument().CurrentCycle;

    // The hold block stops the run by itself once the block has cooled; the file is finished
    // and sealed and opened on the Analysis page.
    WaitForAnalysis();
    EXPECT_FALSE(Instrument().RunActive);
    EXPECT_NE(std::find(frameBoxes.begin(), frameBoxes.end(), Frame().StopMsg_2_str), frameBoxes.end());
    EXPECT_EQ(form->PageControl1->currentIndex(), 3);
    const int measured = Status().Measurements;
    EXPECT_GE(measured, skippedAt + 1);
    EXPECT_LE(measured, skippedAt + 3) << "skipped after cycle " << skippedAt;
    ExpectFileHoldsEveryMeasurement(chosen, measured);

    ASSERT_EQ(form->AnalysisPCR1->Data.PointsCount, measured);
    ExpectThePlatesThresholdCycles();
}

// The histogram opened at a later cycle of the run shows the latest measurement under its
// number: the bar of a sample whose product came early stands at its plateau, as painted, not at
// its first reading; it follows the run as measurements come, and closed and opened again it
// shows the latest one again.
TEST_F(OnLineRun, TheHistogramOpenedDuringTheRunShowsTheLatestMeasurementAndFollowsIt) {
    Start();
    ASSERT_TRUE(test::WaitUntil([&] { return Measurements() >= 24 && Frame().Histogramma_Button->isEnabled(); }, 120000));
    THistogramma_Form& h = *form->Histogramma_Form;
    const QColor colour = ToQColor(static_cast<ColorRef>(Run_ColorPump[0]));
    // The window against the run's arrays: its number, and tube A1's bar at that measurement,
    // well above the tube's first reading, its front face painted up to that height.
    auto expectShowsItsMeasurement = [&](const char* when) {
        SCOPED_TRACE(when);
        const int shown = h.Label_NumMeas->text().toInt();
        EXPECT_EQ(h.Number_Measure->value(), shown);
        ASSERT_GE(shown, 24);
        ASSERT_FALSE(h.Histogramma->Series().empty());
        const double bar = h.Histogramma->Series()[0][0].Value;
        double first = 0, latest = 0;
        {
            const auto lock = LockRunArrays(&Run());
            const std::vector<std::int32_t>& values = View_CalibrationData ? Run().Arrays.FluorCalibrated : Run().Arrays.FluorSignal;
            first = values[RunningArrays::ValueIndex(0, 0, 0, 96)];
            latest = values[RunningArrays::ValueIndex(shown - 1, 0, 0, 96)];
        }
        EXPECT_EQ(bar, latest);
        EXPECT_GT(bar, 2 * first) << "the first reading " << first;
        const QImage painted = h.Histogramma->grab().toImage();
        const QPoint face = h.Histogramma->ScenePoint(0.5, 0.15, 0.85 * bar).toPoint();
        EXPECT_EQ(QColor(painted.pixel(face)).rgb(), colour.rgb()) << "the bar's face at " << face.x() << "," << face.y();
    };
    Frame().Histogramma_Button->click();
    ASSERT_TRUE(test::WaitUntil([&] { return h.isVisible(); }));
    expectShowsItsMeasurement("opened");
    const int opened = h.Label_NumMeas->text().toInt();
    ASSERT_TRUE(test::WaitUntil([&] { return h.Label_NumMeas->text().toInt() > opened; }, 60000)) << "the window did not follow";
    expectShowsItsMeasurement("followed");
    h.close();
    const int closedAt = Measurements();
    ASSERT_TRUE(test::WaitUntil([&] { return Measurements() > closedAt && Frame().Histogramma_Button->isEnabled(); }, 60000));
    Frame().Histogramma_Button->click();
    ASSERT_TRUE(test::WaitUntil([&] { return h.isVisible(); }));
    EXPECT_GT(h.Label_NumMeas->text().toInt(), closedAt);
    expectShowsItsMeasurement("opened again");
    h.close();
}

// The example program with its storage block turned into a last one-cycle block: the instrument
// ends the program by itself, and the frame's time labels show the end as its box comes.
struct OnLineRunToItsEnd : OnLineRun {
    OnLineRunToItsEnd() { std::replace(program.begin(), program.end(), std::string("XHLD"), std::string("XCYC 1")); }
};

TEST_F(OnLineRunToItsEnd, TheTimeLeftIsNoneWhenTheProgramsEndIsShown) {
    ASSERT_EQ(std::count(program.begin(), program.end(), "XHLD"), 0);
    Start();
    WaitForAnalysis();
    EXPECT_NE(std::find(frameBoxes.begin(), frameBoxes.end(), Frame().StopMsg_0_str), frameBoxes.end());
    EXPECT_EQ(timeLeftAtEnd, std::vector<std::string>{SecondsToTimeText(0)});
}

// A run stopped during its first step, an hour before its first measurement: its file holds
// the header the start wrote and no measurement. Opened at the run's end, it is no run with
// results: neither the frame's LIS button nor an unattended export of the file sends it to a
// LIS, and the unattended start ends with the failure code and the reason.
struct OnLineRunStoppedEarly : OnLineRun {
    OnLineRunStoppedEarly() { program[1] = "XLEV 9400 3600 0 0 0 0"; }
};

TEST_F(OnLineRunStoppedEarly, ARunEndedBeforeItsFirstMeasurementIsNeverExportedAsResults) {
    Start();
    Frame().Stop_Button->click();
    const std::string absent = std::string(kMeasurementsAbsentText) + "\n" + chosen.string();
    ASSERT_TRUE(test::WaitUntil([&] { return std::find(analysisBoxes.begin(), analysisBoxes.end(), absent) != analysisBoxes.end(); },
                                60000))
        << "the finished run is opened";
    EXPECT_FALSE(Instrument().RunActive.load());
    EXPECT_EQ(Status().Measurements, 0);
    ResultReadOptions options;
    options.DeviceType = 0;
    const LoadedResultFile file = ReadResultFileBytes(test::ReadFileBytes(chosen), options);
    ASSERT_EQ(file.Counts.PointsCount, 0);
    ASSERT_EQ(file.Content.Tubes.Used[0], 2) << "the protocol is in the file";

    // The export folder with a name fixed by the protocol number, for the window and the program.
    const std::filesystem::path lis = results.Path() / "lis";
    ASSERT_TRUE(test::ExportLisPackagesInto(lis));
    OtherPreferenceState& other = OtherPreferences();
    const OtherPreferenceState saved = other;
    other.Members.ExportDirPath = lis.string();
    other.Members.ForbidName = true;
    analysisBoxes.clear();
    TAnalysisPCR& analysis = *form->AnalysisPCR1;
    ASSERT_TRUE(analysis.Tool_ExportLIS);
    analysis.Tool_ExportLIS->click();
    other = saved;
    const std::string refused = ExportText(kAnalysisViewFormName, "ExportNoMeasurements_str", MainForm().LanguageFile) + "\r\n" +
                                chosen.string();
    EXPECT_EQ(analysisBoxes, std::vector<std::string>{refused});
    EXPECT_TRUE(std::filesystem::is_empty(lis));

    StopAndClose();
    std::string errors;
    const auto code = test::RunZentrivo({chosen.string(), "/ExportAfterOpen", "/ExitAfterExport", "/NoMessages"}, &errors);
    ASSERT_TRUE(code) << "the program did not end";
    EXPECT_EQ(*code, 4) << errors;
    EXPECT_NE(errors.find("The run has no measurements: its results are not exported.\r\n" + chosen.string()), std::string::npos)
        << errors;
    EXPECT_TRUE(std::filesystem::is_empty(lis));
}

// The instrument with the 640 x 480 optics: the connection finds them, reads the exposures in
// units of 0.154 ms and the geometry of the whole picture; the run start's self-check passes at
// its two seconds in those units; the frames of a measurement come as 640 x 480 pictures; the
// finished run has the plate's threshold cycles as on the other optics.
struct OnLineRunV4 : OnLineRun {
    std::string Kind() const override { return "96v4"; }
};

TEST_F(OnLineRunV4, AWholeRunMeasuresThePlate) {
    EXPECT_TRUE(Instrument().OpticsV4);
    EXPECT_EQ(Optics().OpticalChannelTable.Exposure[0][0], 600);
    EXPECT_EQ(Optics().OpticsCheckFlags, 0);
    Start();
    const std::vector<std::string> commands =
        test::LoggedCommands(test::ReadFileBytes(form->Link()->DeviceLogFile.FileName()));
    EXPECT_NE(std::find(commands.begin(), commands.end(), "FEXP 12987"), commands.end()) << "the self-check's 2,000 ms";

    ASSERT_TRUE(test::WaitUntil([&] { return Measurements() >= 2; }, 60000));
    // The panel's buttons wait while a measurement is fetched.
    ASSERT_TRUE(test::WaitUntil([&] { return Frame().Video_Button->isEnabled(); }, 60000));
    Frame().Video_Button->click();
    TVideoOnline_Form& video = *form->VideoOnline_Form;
    ASSERT_TRUE(video.isVisible());
    video.Manual_createImage->click();
    ASSERT_TRUE(test::WaitUntil([&] { return video.Frame(TVideoOnline_Form::FrameSlot(1, 1)).has_value(); }, 60000));
    ASSERT_TRUE(test::WaitUntil([&] { return FrameFiles(640u * 480u * 2u) >= 4; }, 20000)) << form->RunVideoDir;
    video.Manual_createImage->click();

    WaitForAnalysis();
    EXPECT_FALSE(Instrument().RunActive);
    ExpectFileHoldsEveryMeasurement(chosen, Status().Measurements);
    ExpectThePlatesThresholdCycles();
}

// The run buttons wait while a fetch is under way; the stop that comes then is the status
// timer's, when the instrument ends its program. A fault stops the program while a slow
// measurement is being fetched: the stop waits for the pass, and the measurement is in the file.
TEST_F(OnLineRun, AProgramEndingWhileAMeasurementIsFetchedKeepsEveryMeasurement) {
    Start();
    ASSERT_TRUE(test::WaitUntil([&] { return Measurements() >= 3; }, 60000));
    // The next blocks the instrument sends come late: the fetch of the next measurement takes
    // a few seconds, the status timer's exchanges coming between its blocks.
    ASSERT_EQ(Control(std::string("fault ") + kOnlineSerial + " late-bulk:ms=1500,count=4"), "ok\n");
    const std::filesystem::path log = form->Link()->DeviceLogFile.FileName();
    const auto loggedCommands = [&] { return test::LoggedCommands(test::ReadFileBytes(log)); };
    // The fault comes once a measurement that the file does not hold yet has been made and a
    // block of it has been asked for: only then is its fetch under way, however busy the
    // machine (a block asked for before it was made belongs to an earlier, finished fetch).
    int before = -1;
    std::size_t loggedBefore = 0;
    ASSERT_TRUE(test::WaitUntil([&] {
        const int done = Measurements();
        if (done != before) {
            if (Status().Measurements <= done) return false;
            before = done;
            loggedBefore = loggedCommands().size();
            return false;
        }
        const std::vector<std::string> commands = loggedCommands();
        return std::any_of(commands.begin() + static_cast<std::ptrdiff_t>(std::min(loggedBefore, commands.size())),
                           commands.end(), [](const std::string& c) { return c.rfind("FDB ", 0) == 0; });
    }, 60000));
    ASSERT_EQ(Control(std::string("fault ") + kOnlineSerial + " run-fault:status=0xC000,code=0x21"), "ok\n");

    WaitForAnalysis();
    EXPECT_FALSE(Instrument().RunActive.load());
    ASSERT_GE(frameBoxes.size(), 2u);
    EXPECT_EQ(frameBoxes[0], Frame().EmergencyMsg_Error_str + " (0xc000):0x21");
    EXPECT_EQ(frameBoxes[1], Frame().StopMsg_Error_str);
    const int measured = Status().Measurements;
    EXPECT_GT(measured, before);
    EXPECT_EQ(Measurements(), measured);
    ExpectFileHoldsEveryMeasurement(chosen, measured);
    EXPECT_EQ(form->AnalysisPCR1->Data.PointsCount, measured);
}

TEST_F(OnLineRun, AnInstrumentUnpluggedAndPluggedInAgainMidRunLosesNoMeasurement) {
    Start();
    ASSERT_TRUE(test::WaitUntil([&] { return Measurements() >= 3; }, 60000));
    ASSERT_EQ(Control(std::string("remove ") + kOnlineSerial), "ok\n");
    ASSERT_TRUE(test::WaitUntil([&] { return !Instrument().DeviceConnected; }, 30000));
    const int lost = Measurements();
    // The instrument goes on measuring while the program cannot reach it.
    ASSERT_TRUE(test::WaitUntil([&] { return Status().Measurements >= lost + 2; }, 60000));
    ASSERT_EQ(Control(std::string("arrive ") + kOnlineSerial), "ok\n");
    ASSERT_TRUE(test::WaitUntil([&] { return Instrument().DeviceConnected.load(); }, 60000));
    EXPECT_TRUE(Instrument().RunActive.load()) << "the run is still followed";
    ASSERT_TRUE(test::WaitUntil([&] { return Measurements() >= lost + 3; }, 60000))
        << "the measurements made meanwhile are fetched";

    Frame().Stop_Button->click();
    WaitForAnalysis();
    const int measured = Status().Measurements;
    EXPECT_EQ(Measurements(), measured);
    ExpectFileHoldsEveryMeasurement(chosen, measured);
}

// The measurement lines of a result file: those that begin with a dye's prefix.
std::vector<std::string> DyeMeasurementLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (const char* prefix : {"Fam_ ", "Hex_ ", "Rox_ ", "Cy5_ ", "Cy5.5_ "})
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
}

// What the results grid paints, row by row: each cell's text, tab-separated.
std::vector<std::string> ResultGridTexts(TAnalysisPCR& frame) {
    std::vector<std::string> rows;
    for (int row = 0; row < frame.ResultTable.RowCount(); ++row) {
        if (row > 0 && frame.Grid_Result->isRowHidden(row - 1)) continue;
        std::string line;
        for (int col = 0; col < frame.ResultTable.ColCount(); ++col) {
            for (const CellPaintStep& step : frame.Grid_Result->CellSteps(col, row, QRect(0, 0, 120, 20), false))
                if (step.kind == CellPaintStep::Kind::Text) line += step.Text;
            line += "\t";
        }
        rows.push_back(line);
    }
    return rows;
}

// The last run read back from the instrument after the run's end opens as the run's own file
// opened: analysed with the run's method, the results grid painting the same results.
TEST_F(OnLineRun, TheLastRunOnTheInstrumentOpensAnalysedAsItsOwnFileDoes) {
    Start();
    WaitForAnalysis();
    ExpectThePlatesThresholdCycles();
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    const std::vector<std::string> opened = ResultGridTexts(frame);
    ASSERT_GT(opened.size(), static_cast<std::size_t>(kRunTubes));
    // The instrument holds the block at the program's end until it is stopped.
    form->StopOnLine();
    ASSERT_TRUE(test::WaitUntil([&] { return Status().State == "idle" && Instrument().DeviceState == 0; }, 30000));

    const std::filesystem::path lastRun = std::filesystem::path(Application_Dir) / "Last_RUN.r96";
    // The analysis page's own button, open once the status timer has seen the instrument idle.
    ASSERT_TRUE(test::WaitUntil([&] { return frame.ReadDevice_Button->isEnabled(); }, 20000));
    boxes.clear();
    frame.ReadDevice_Button->click();
    ASSERT_TRUE(frame.LastLoadOk()) << (boxes.empty() ? std::string() : boxes.back());
    ASSERT_EQ(frame.Data.ResultFileName, lastRun.string());
    ASSERT_TRUE(test::WaitUntil([&] { return frame.Analysed(); }, 120000));
    ExpectThePlatesThresholdCycles();
    EXPECT_EQ(ResultGridTexts(frame), opened);
}

TEST_F(OnLineRun, TheLastRunIsReadBackFromTheInstrumentIntoItsOwnFileAndOpened) {
    QAction* item = form->findChild<QAction*>("LastRun_submenu");
    ASSERT_NE(item, nullptr);
    const std::filesystem::path lastRun = std::filesystem::path(Application_Dir) / "Last_RUN.r96";
    // An instrument that has run nothing yet holds no program to read. The item and the
    // analysis frame's button open once the status timer has seen the instrument connected and
    // idle.
    QPushButton* button = form->AnalysisPCR1->ReadDevice_Button;
    ASSERT_TRUE(test::WaitUntil([&] { return item->isEnabled() && button->isEnabled(); }, 20000));
    boxes.clear();
    item->trigger();
    EXPECT_EQ(form->PageControl1->currentIndex(), 3);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error during read program from device!");
    EXPECT_FALSE(std::filesystem::exists(lastRun));
    // The analysis frame's own button reads it the same way.
    ASSERT_TRUE(button->isVisible());
    ASSERT_TRUE(button->isEnabled());
    button->click();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "Error during read program from device!");
    MainForm().WorkStep = 1;
    form->PageControl1->setTabVisible(1, true);
    form->PageControl1->setCurrentIndex(1);
    form->PageControl1Change();

    // A run stopped on the instrument after a few measurements, as if its window had gone.
    Start();
    ASSERT_TRUE(test::WaitUntil([&] { return Measurements() >= 4; }, 60000));
    form->StopOnLine();
    ASSERT_TRUE(test::WaitUntil([&] { return Status().State == "idle"; }, 20000));
    const int measured = Status().Measurements;
    const std::vector<std::string> program = form->ProgramPage1->CurrentProgram();
    const auto names = Run_InfoPump[0];
    form->ProgramPage1->SetCurrentProgram({});

    boxes.clear();
    analysisBoxes.clear();
    form->findChild<QAction*>("ReadLastRun_submenu")->trigger();
    EXPECT_EQ(form->PageControl1->currentIndex(), 3);
    ASSERT_TRUE(form->AnalysisPCR1->LastLoadOk()) << (boxes.empty() ? std::string() : boxes.back());
    for (const auto& box : boxes) ADD_FAILURE() << box;
    EXPECT_EQ(form->AnalysisPCR1->Data.ResultFileName, lastRun.string());
    EXPECT_EQ(form->ProgramPage1->CurrentProgram(), program) << "the program read from the thermal controller";
    ExpectFileHoldsEveryMeasurement(lastRun, measured);

    ResultReadOptions options;
    options.DeviceType = 0;
    const LoadedResultFile file = ReadResultFile(lastRun, options);
    EXPECT_EQ(file.Content.Header.Program, program);
    for (const PlateTube& p : kPlate) {
        const auto t = static_cast<std::size_t>(p.Tube);
        EXPECT_EQ(file.Content.Tubes.Name[t], names[t]) << "the protocol of the card copy";
    }
    // The readings are those the followed run wrote into its own file.
    const std::vector<std::string> followed = DyeMeasurementLines(test::ReadFileBytes(chosen));
    const std::vector<std::string> read = DyeMeasurementLines(test::ReadFileBytes(lastRun));
    ASSERT_EQ(read.size(), static_cast<std::size_t>(measured * LinesPerMeasurement()));
    ASSERT_FALSE(followed.empty());
    ASSERT_LE(followed.size(), read.size());
    for (std::size_t i = 0; i < followed.size(); ++i) EXPECT_EQ(read[i], followed[i]) << "line " << i;
}

}  // namespace
}  // namespace lumora

