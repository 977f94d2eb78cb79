// A run followed on line against a simulated 96-well instrument: the example program started,
// the polling thread reading every measurement into the run arrays and appending it to the
// running result file while the test polls the run state beside it, and the finished file
// loaded with the result-file reader and held against what the instrument gives when asked
// again. One block comes short on the way; its measurement is read again, not lost.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>

#include "device/block_transfer.h"
#include "device/instrument_link.h"
#include "instrument/transport/control_socket.h"
#include "optics/optical_parameters.h"
#include "platform/paths.h"
#include "platform/usb.h"
#include "programs/link_command_channel.h"
#include "programs/program_device.h"
#include "programs/program_text.h"
#include "resultfile/result_file_reader.h"
#include "resultfile/result_file_writer.h"
#include "run/run_polling.h"
#include "shell/main_state.h"
#include "support/simulated_instrument.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;

constexpr int kClockFactor = 400;
constexpr const char* kSerial = "L5000042";
constexpr int kMeasurements = 30;  // one per cycle of the example program's measuring block
constexpr int kRepeats = 2;
constexpr int kLines = kMeasurements * 5 * kRepeats;

// The header the run start writes: the program, one unused plate and the instrument's data.
std::string RunStartHeader(const std::vector<std::string>& program) {
    ResultFileContent content;
    content.Header.Program = program;
    content.Header.Operator = "Operator";
    content.Device.HasDeviceSection = true;
    content.Device.Serial = kSerial;
    content.Device.Calibration.assign(5 * 96, 1.0);
    content.Device.FluorDeviceMask = 0x1F;
    content.Device.SpectralTable = DefaultSpectralTable();
    ResultFileSource source;
    source.Kind = ResultWriterKind::RunStart;
    source.Content = &content;
    source.DeviceType = 0;
    source.ProgramVersion = 8.3;
    source.VersionText = "8.3.0.0";
    return BuildResultFileBytes(source).bytes;
}

TEST(RunFollowing, EveryMeasurementIsReadAppendedAndLoadsBackAsTheInstrumentGaveIt) {
    const auto control = std::filesystem::path(std::getenv("LUMORA_ROOT")) / "instrument-control.sock";
    test::SimulatedInstrument process({"--control", control.string(), "--clock", std::to_string(kClockFactor),
                                       "--scenario", LUMORA_FIXTURE("run_plate.txt").string(), "--instrument",
                                       std::string("96:") + kSerial});
    ASSERT_TRUE(process.Start().Ok()) << process.Start().error;
    ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));

    TMainFormState& form = MainForm();
    InstrumentState& device = Instrument();
    InstrumentLink link;
    ASSERT_TRUE(link.Device.Open(0));
    ASSERT_EQ(link.Device.Serial(), kSerial);
    ASSERT_TRUE(SetPlateGeometry(form, 0));
    device.DeviceSerial = kSerial;
    device.DeviceConnected = true;
    device.OpticsVersion = 3.12;
    std::vector<std::string> boxes;
    ASSERT_TRUE(ReadOpticalParameters(link, Optics(), [&](bool, const std::string&, const std::string& text) {
        boxes.push_back(text);
    }));
    const auto logFolder = DeviceLogFolder(platform::DefaultApplicationDir().string());
    ASSERT_TRUE(link.OpenDeviceLog(logFolder));

    // The run start's part: arrays, the working file with its header copied over the chosen file.
    RunningRun run;
    ASSERT_TRUE(AllocateRunningArrays(run.Arrays, 96, kRepeats, kMeasurements + 5, 0x1F));
    RunningResultFile resultFile;
    const auto appDir = platform::DefaultApplicationDir();
    std::filesystem::create_directories(appDir / "CURRENT_RESULT");
    resultFile.SetWorkingFile(appDir / "CURRENT_RESULT" / (std::string(kSerial) + "_result.r96"));
    const auto chosen = appDir / "PCR_result.r96";
    const auto program = ExampleProgramLines();
    ASSERT_TRUE(resultFile.WriteRunFileHeader(RunStartHeader(program), chosen));

    LinkCommandChannel channel(link);
    auto upload = program;
    ASSERT_TRUE(BootCodeProgram(channel, 0, upload, 1, "", {}).Ok);

    std::mutex mutex;
    std::vector<NewMeasuresShow> shown;
    std::vector<bool> warnings;
    PollingHooks hooks;
    hooks.ShowNewMeasures = [&](const NewMeasuresShow& s) {
        std::lock_guard lock(mutex);
        shown.push_back(s);
    };
    hooks.ShowLidWarning = [&](bool on) {
        std::lock_guard lock(mutex);
        warnings.push_back(on);
    };
    RunPolling polling(link, run, resultFile, hooks);
    PollingRunSetup setup;
    setup.DeviceType = 0;
    setup.Exposures = Optics().OpticalChannelTable.Exposure;
    setup.Calibration = Optics().CalibrationCoefficients;
    setup.RunResultPath = chosen;
    polling.Setup(setup);

    // The first measurement block the polling thread asks for comes cut short.
    ASSERT_EQ(instrument::SendControlCommand(control, std::string("fault ") + kSerial + " short-bulk:bytes=100,count=1"),
              "ok\n");
    std::string answer;
    ASSERT_TRUE(link.SendDeviceCommand("RN", answer, kTargetThermal));
    ASSERT_EQ(answer.substr(0, 1), "0");
    device.RunStarted = true;
    device.RunActive = true;
    polling.Resume();

    // The status timer's poll beside the thread, until the program reaches its storage block
    // and every measurement has been read.
    std::optional<int> lastState;
    ASSERT_TRUE(test::PollUntil(
        [&] {
            std::string state;
            if (link.SendDeviceCommand("XGS", state, kTargetThermal) && !AnswerNotReady(state)) {
                std::istringstream in(state);
                int s = -1;
                if (in >> s) lastState = s;
            }
            return lastState == 3 && run.MeasureLinesDone == kLines;
        },
        180s))
        << "state " << lastState.value_or(-1) << ", lines " << run.MeasureLinesDone;
    device.RunActive = false;
    ASSERT_TRUE(test::PollUntil([&] { return polling.Waiting(); }, 60s));
    ASSERT_TRUE(polling.Terminate(60s));
    link.SendDeviceCommand("ST", answer, kTargetThermal);

    EXPECT_EQ(resultFile.Errors(), 0u);
    EXPECT_EQ(resultFile.LinesWritten(), kLines);
    EXPECT_EQ(test::ReadFileBytes(chosen), test::ReadFileBytes(resultFile.WorkingFile()));
    EXPECT_TRUE(boxes.empty());
    {
        std::lock_guard lock(mutex);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().AmplificationNow, kLines);
        EXPECT_TRUE(warnings.empty()) << "no line is marked and no tube repeats its reading";
    }

    // The file as the reader sees it: every line as the arrays hold it.
    ResultReadOptions options;
    options.DeviceType = 0;
    options.FileName = chosen.string();
    const LoadedResultFile loaded = ReadResultFileBytes(test::ReadFileBytes(chosen), options);
    ASSERT_TRUE(loaded.Counts.Read);
    ASSERT_EQ(loaded.Counts.LinesCount, kLines);
    EXPECT_EQ(loaded.Counts.RepeatsPerDye, kRepeats);
    EXPECT_EQ(loaded.Content.Header.Program, program);
    for (int l = 0; l < kLines; ++l) {
        SCOPED_TRACE("line " + std::to_string(l));
        for (int f = 0; f < 5; ++f) ASSERT_EQ(loaded.Run.Header(l, f), run.Arrays.Header(l)[f]);
        ASSERT_EQ(run.Arrays.Header(l)[0] & kLineFaultBit, 0);
        for (int t = 0; t < 96; ++t) ASSERT_EQ(loaded.Run.Raw(l, t), run.Arrays.Line(l)[t]) << "tube " << t;
    }

    // ...and as the instrument gives it when asked again, block by block.
    for (int m = 0; m < kMeasurements; ++m) {
        for (int c = 0; c < 5; ++c) {
            SCOPED_TRACE("measurement " + std::to_string(m) + ", channel " + std::to_string(c));
            DeviceBlock block{};
            {
                std::lock_guard lock(link.CommandMutex);
                ASSERT_TRUE(link.SendDeviceCommand("FDB " + std::to_string(m) + " " + std::to_string(c) + " 0",
                                                   answer, kTargetOptics));
                ASSERT_TRUE(AnswerHasOk(answer));
                ASSERT_TRUE(link.Device.BulkRead(block, BlockTransfers::kBulkTimeout));
            }
            for (int e = 0; e < kRepeats; ++e) {
                const int line = m * 5 * kRepeats + c * kRepeats + e;
                EXPECT_EQ(loaded.Run.Header(line, 3), setup.Exposures[e][c]);
                EXPECT_EQ(loaded.Run.Header(line, 2), m) << "the cycle";
                for (int w = 0; w < 96; ++w) {
                    const int reading = block[128 + 2 * (e * 96 + w)] | (block[129 + 2 * (e * 96 + w)] << 8);
                    ASSERT_EQ(loaded.Run.Raw(line, w), reading) << "well " << w << ", exposure " << e;
                }
            }
        }
    }

    // The positive's on-line Fam curve rises by most of its amplitude; the empty well stays flat.
    const auto signal = [&](int m, int well) { return run.Arrays.FluorSignal[RunningArrays::ValueIndex(m, 0, well, 96)]; };
    EXPECT_GT(signal(kMeasurements - 1, 0) - signal(0, 0), 2000);
    EXPECT_LT(std::abs(signal(kMeasurements - 1, 95) - signal(0, 95)), 30);

    // The short block was read again: the optics was reset once before the retry.
    link.CloseDeviceLog();
    const std::string log = test::ReadFileBytes(logFolder / (std::string("Log_") + kSerial + "_0.log"));
    EXPECT_NE(log.find(">CEV 2"), std::string::npos);
    device.DeviceConnected = false;
    link.Device.Close();
}

}  // namespace
}  // namespace lumora
