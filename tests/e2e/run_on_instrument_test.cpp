// A whole run on a simulated 96-well instrument through the main program's own pieces: the
// instrument link opened as the main window opens it, the example program uploaded and
// started, followed to its end, and every measurement read back and held against the plate
// the instrument was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <regex>
#include <set>
#include <span>
#include <sstream>

#include "device/block_transfer.h"
#include "device/instrument_link.h"
#include "platform/paths.h"
#include "platform/usb.h"
#include "programs/link_command_channel.h"
#include "programs/program_device.h"
#include "programs/program_text.h"
#include "shell/main_state.h"
#include "shell/well_names.h"
#include "support/simulated_instrument.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;

// Device seconds per real second. The example program takes about 1,750 device seconds, so
// the run lasts about four real seconds; its first measurement comes about 126 device seconds
// (0.3 real seconds) after the start, well after the start's check for old measurements.
constexpr int kClockFactor = 400;
constexpr const char* kSerial = "L5000042";

std::vector<int> Numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<int> values;
    for (int v; in >> v;) values.push_back(v);
    return values;
}

int U16(const DeviceBlock& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
int S16(const DeviceBlock& b, std::size_t at) { return static_cast<std::int16_t>(U16(b, at)); }

// What the plate says a well shows in one channel at the nth amplification measurement
// (counted from 1), at the reference exposure of 600 ms: a logistic curve that reaches a tenth
// of its amplitude at cycle Ct.
struct Curve {
    double baseline = 0;
    double amplitude = 0;
    double ct = 0;
    double efficiency = 1;
    double At(int n) const {
        if (amplitude == 0) return baseline;
        const double s = 1 / std::log(1 + efficiency);
        const double h = ct + s * std::log(9.0);
        return baseline + amplitude / (1 + std::exp(-(n - h) / s));
    }
};

constexpr double kNoise = 2.0;               // the fixture's noise on every tube
constexpr double kUnitsPerReference = 1948;  // exposure units of the 600 ms reference exposure
constexpr int kChannels = 5;
constexpr double kBaselines[kChannels] = {450, 380, 300, 250, 220};

// The fixture run_plate.txt, well by well.
Curve ExpectedCurve(const std::string& well, int channel) {
    if (well == "H12") return {20};
    Curve c{kBaselines[channel]};
    const bool positive = well == "A1" || well == "A2" || well == "A3";
    if (positive && channel == 0) c = {450, 2500, 18, 0.95};
    if (positive && channel == 1) c = {380, 1200, 24, 0.90};
    if (well == "C5" && channel == 2) c = {300, 900, 27, 1.0};
    return c;
}

struct Run : ::testing::Test {
    TMainFormState& form = MainForm();
    InstrumentState& device = Instrument();
    std::optional<InstrumentLink> link;

    std::string Send(const std::string& command, int target) {
        std::string answer;
        EXPECT_TRUE(link->SendDeviceCommand(command, answer, target)) << command;
        return answer;
    }
    // The run state "state block cycle level"; nothing while the controller is not ready.
    std::optional<std::vector<int>> RunState() {
        const std::string answer = Send("XGS", kTargetThermal);
        if (AnswerNotReady(answer)) return std::nullopt;
        const auto values = Numbers(answer);
        EXPECT_EQ(values.size(), 4u) << answer;
        if (values.size() != 4) return std::nullopt;
        return values;
    }
    // One part-0 block of measurement m and channel c, under one hold of the command mutex
    // so that nothing comes between the command and its bulk phase.
    bool ReadMeasurementBlock(int m, int c, DeviceBlock& block) {
        std::lock_guard lock(link->CommandMutex);
        const std::string answer = Send("FDB " + std::to_string(m) + " " + std::to_string(c) + " 0", kTargetOptics);
        if (!AnswerHasOk(answer)) return false;
        return link->Device.BulkRead(block, BlockTransfers::kBulkTimeout);
    }
};

TEST_F(Run, TheExampleProgramRunsAndEveryMeasurementFollowsThePlate) {
    test::SimulatedInstrument process({"--control", "none", "--clock", std::to_string(kClockFactor), "--scenario",
                                       LUMORA_FIXTURE("run_plate.txt").string(), "--instrument",
                                       std::string("96:") + kSerial});
    ASSERT_TRUE(process.Start().Ok()) << process.Start().error;
    ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));

    // The link the main window makes, on the program-wide state; the instrument identified as
    // the status timer identifies it, with its device log in the program folder.
    link.emplace();
    ASSERT_TRUE(link->Device.Open(0));
    ASSERT_EQ(link->Device.Serial(), kSerial);
    ASSERT_TRUE(SetPlateGeometry(form, 0));
    device.DeviceSerial = link->Device.Serial();
    device.DeviceConnected = true;
    const auto logFolder = DeviceLogFolder(platform::DefaultApplicationDir().string());
    ASSERT_TRUE(link->OpenDeviceLog(logFolder));
    const auto ready = Numbers(Send("RDEV", kTargetThermal));
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_TRUE(ready[0] == 5 || ready[0] == 7) << ready[0];

    LinkCommandChannel channel(*link);
    auto program = ExampleProgramLines();
    const UploadResult upload = BootCodeProgram(channel, 0, program, 1, "", {});
    ASSERT_TRUE(upload.Ok) << upload.Message;

    // The start: "RN" accepted, a run state reported, and no measurement of an earlier run.
    ASSERT_EQ(Send("RN", kTargetThermal).substr(0, 1), "0");
    std::set<int> states;
    ASSERT_TRUE(test::PollUntil(
        [&] {
            const auto s = RunState();
            if (s) states.insert((*s)[0]);
            return s && (*s)[0] >= 1 && (*s)[0] <= 4;
        },
        10s));
    EXPECT_EQ(Numbers(Send("FN", kTargetOptics)), std::vector<int>{0});

    // Followed to the storage block (state 3) at the end of the program.
    int lastCycle = -1;
    bool cyclesInOrder = true;
    ASSERT_TRUE(test::PollUntil(
        [&] {
            const auto s = RunState();
            if (!s) return false;
            states.insert((*s)[0]);
            if ((*s)[0] == 1 && (*s)[1] == 2) {
                cyclesInOrder = cyclesInOrder && (*s)[2] >= lastCycle;
                lastCycle = (*s)[2];
            }
            return (*s)[0] == 3 || (*s)[0] == 0;
        },
        120s));
    EXPECT_EQ(RunState().value_or(std::vector<int>{}), (std::vector<int>{3, 3, 0, 0})) << "storage in the hold block";
    EXPECT_TRUE(states.count(4) && states.count(1)) << "lid warm-up, then the run";
    EXPECT_TRUE(cyclesInOrder);
    EXPECT_GE(lastCycle, 20) << "the cycles of the measuring block were followed";

    // One measurement per cycle of the measuring level.
    const auto count = Numbers(Send("FN", kTargetOptics));
    ASSERT_EQ(count, std::vector<int>{30});

    const std::vector<std::string> wells = {"A1", "A3", "B1", "C5", "H12"};
    // readings[well][channel][exposure][measurement]
    std::vector<std::vector<std::vector<std::vector<int>>>> readings(
        wells.size(), std::vector<std::vector<std::vector<int>>>(kChannels, std::vector<std::vector<int>>(2)));
    for (int m = 0; m < 30; ++m) {
        for (int c = 0; c < kChannels; ++c) {
            SCOPED_TRACE("measurement " + std::to_string(m) + ", channel " + std::to_string(c));
            DeviceBlock block{};
            ASSERT_TRUE(ReadMeasurementBlock(m, c, block));
            ASSERT_EQ(U16(block, 0) | (U16(block, 2) << 16), 0x56780000);
            EXPECT_EQ(U16(block, 4), m);
            EXPECT_EQ(S16(block, 10), 1) << "amplification";
            EXPECT_EQ(S16(block, 12), 2) << "the cycle block is the program's second";
            EXPECT_EQ(S16(block, 14), m) << "one measurement per cycle";
            ASSERT_EQ(S16(block, 16), c);
            ASSERT_EQ(U16(block, 18), 2) << "two exposures";
            EXPECT_EQ(S16(block, 28), 6200) << "measured at the 62 degree level";
            for (std::size_t w = 0; w < wells.size(); ++w) {
                const int well = WellIndex(wells[w], PlateGeometry{});
                for (int e = 0; e < 2; ++e) {
                    const int dark = S16(block, e == 0 ? 20 : 24);
                    const int reading = U16(block, static_cast<std::size_t>(128 + 2 * (e * 96 + well)));
                    ASSERT_EQ(reading & 0x8000, 0) << "no well saturates on this plate";
                    readings[w][c][e].push_back(reading - dark);
                }
                if (c == 0 && w == 0) {
                    EXPECT_GT(U16(block, 22), U16(block, 26)) << "exposure 0 is the long one";
                }
            }
            // The exposure ratio the readings scale with, from the block's exposure units.
            const double ratio[2] = {U16(block, 22) / kUnitsPerReference, U16(block, 26) / kUnitsPerReference};
            for (std::size_t w = 0; w < wells.size(); ++w) {
                const Curve curve = ExpectedCurve(wells[w], c);
                for (int e = 0; e < 2; ++e) {
                    const double expected = curve.At(m + 1) * ratio[e];
                    const double tolerance = 5 * kNoise * std::sqrt(ratio[e]) + 1;
                    EXPECT_NEAR(readings[w][c][e].back(), expected, tolerance) << wells[w] << " exposure " << e;
                }
            }
        }
    }

    // The shapes, without the formula: the positive's Fam curve is flat for its first ten
    // cycles, then rises by nearly its amplitude and levels off; the negative stays flat.
    const auto& positive = readings[0][0][0];
    const auto& negative = readings[2][0][0];
    for (int m = 1; m < 10; ++m) EXPECT_NEAR(positive[m], positive[0], 6 * kNoise) << m;
    EXPECT_GT(positive[29] - positive[0], 2400);
    EXPECT_LT(positive[29] - positive[26], (positive[22] - positive[19]) / 10) << "levels off after the steep part";
    int half = -1;
    for (int m = 0; m < 30 && half < 0; ++m) {
        if (positive[m] - positive[0] > 1250) half = m + 1;
    }
    EXPECT_GE(half, 20);
    EXPECT_LE(half, 22);
    const auto [low, high] = std::minmax_element(negative.begin(), negative.end());
    EXPECT_LT(*high - *low, 8 * kNoise);
    EXPECT_NEAR(negative[0], 450, 5 * kNoise + 1);

    // Stopped, the instrument is idle again.
    Send("ST", kTargetThermal);
    EXPECT_EQ(RunState().value_or(std::vector<int>{}), (std::vector<int>{0, 0, 0, 0}));

    // Every exchange of the run went into the device log, CR LF lines with the time.
    const auto logFile = link->DeviceLogFile.FileName();
    EXPECT_EQ(logFile, logFolder / (std::string("Log_") + kSerial + "_0.log"));
    link->CloseDeviceLog();
    const std::string log = test::ReadFileBytes(logFile);
    const std::regex line("\r\n[0-9]{1,2}:[0-9]{2}:[0-9]{2}>([^\r\n]*)");
    std::set<std::string> logged;
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) logged.insert((*it)[1]);
    for (const char* exchange : {"XSAV EXAMPLE_1      0", "RN      0", "FN      30", "FDB 29 4 0      Ok", "ST      0"})
        EXPECT_TRUE(logged.count(exchange)) << exchange;
    device.DeviceConnected = false;
    link->Device.Close();
}

}  // namespace
}  // namespace lumora
