// The instrument link against a running lumora-instrument: every controller target of every
// plate kind, and the 32-position instrument's own target.
#include <gtest/gtest.h>
#include <signal.h>

#include <condition_variable>
#include <mutex>
#include <sstream>

#include "device/instrument_link.h"
#include "platform/process.h"
#include "platform/usb_socket.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;

struct PlateKind {
    int deviceType;
    const char* kindArg;
    const char* serial;
};

// Device type, kind argument and serial belong together in a row: the kind and serial start the
// simulated instrument, the serial finds it again, and the type goes into the form state before it
// is opened. The types run 0, 1, 3, 4.
const PlateKind kPlates[] = {
    {0, "96", "A1000001"}, {1, "384", "A6000001"}, {3, "48", "A7000001"}, {4, "192", "A8000001"}};
const char* const kWrenSerial = "W0000001";

// One simulator with all five instruments for the whole test process, started by the first
// test and waited for until each instrument has arrived.
struct Simulator {
    // Assertions cannot be used in a constructor, so a failure is left in error and SetUp reports
    // it. The notices are registered before the program starts, since an instrument that arrived
    // earlier could be missed by the count.
    Simulator() {
        std::mutex m;
        std::condition_variable cv;
        int arrived = 0;
        // Takes the mutex because notices may come on another thread. It refers to locals of the
        // constructor; they are destroyed in reverse order, so the lock is released first, then
        // the two registrations go, and only then the counter, condition and mutex.
        auto count = [&](const platform::UsbNotice& n) {
            if (n.kind != platform::UsbNoticeKind::Arrival) return;
            std::lock_guard lock(m);
            ++arrived;
            cv.notify_all();
        };
        auto cy = platform::DefaultUsbDriver().RegisterNotices(platform::kCyDevInterfaceClass, count);
        auto bulk = platform::DefaultUsbDriver().RegisterNotices(platform::kBulkDevInterfaceClass, count);
        if (!cy || !bulk) {
            error = "cannot watch the USB folder";
            return;
        }
        // Builds one argument pair for each instrument, such as "--instrument" followed by
        // "96:A1000001".
        std::vector<std::string> args{"--control", "none"};
        for (const PlateKind& p : kPlates) {
            args.push_back("--instrument");
            args.push_back(std::string(p.kindArg) + ":" + p.serial);
        }
        args.push_back("--instrument");
        args.push_back(std::string("32:") + kWrenSerial);
        const platform::ProcessStart start = platform::StartProgram(std::filesystem::path(LUMORA_BIN_DIR) / "lumora-instrument", args);
        if (!start.Ok()) {
            error = start.error;
            return;
        }
        // Stored before the wait, so that the destructor still stops the program when the
        // instruments do not arrive in time.
        pid = start.pid;
        std::unique_lock lock(m);
        // Five is the four rows of kPlates plus the 32-position instrument, so a new row needs a
        // new count here. The predicate is checked before sleeping, which covers arrivals that
        // came before the wait began.
        if (!cv.wait_for(lock, 20s, [&] { return arrived >= 5; })) error = "the simulated instruments did not arrive";
    }
    ~Simulator() {
        // Needed before the kill: a pid of 0 or -1 would signal a whole group of processes instead
        // of one program.
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        platform::WaitForProgram(pid, 20s);
    }
    pid_t pid = -1;
    std::string error;
};

// The simulator is shared by the suite, while each test gets its own form, state and link. The
// link is declared after the form and state it is built from.
struct SimulatorLink : ::testing::Test {
    TMainFormState form;
    InstrumentState state;
    InstrumentLink link{{}, platform::DefaultUsbDriver(), RealPause(), form, state};

    static void SetUpTestSuite() { simulator = std::make_unique<Simulator>(); }
    static void TearDownTestSuite() { simulator.reset(); }
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so each test reports the start
        // error instead of failing command by command.
        ASSERT_TRUE(simulator->error.empty()) << simulator->error;
        // A hidden panel takes no lines, and the tests read the lines afterwards.
        link.Monitoring.SetVisible(true);
    }
    static std::unique_ptr<Simulator> simulator;
    // Opens the plate instrument with this serial; false when none has it.
    bool OpenPlate(const PlateKind& plate) {
        form.DeviceType = plate.deviceType;
        // The order of the instruments is not assumed: each index is opened in turn until the
        // serial fits, and the first index that does not open ends the search. A match stays open
        // for the caller to close.
        for (int index = 0; link.Device.Open(index); ++index)
            if (link.Device.Serial() == plate.serial) return true;
        return false;
    }
    std::string Send(const std::string& command, int target) {
        std::string answer;
        // ASSERT cannot be used in a function that returns a value, so a failed command is
        // recorded and the test goes on with whatever answer holds.
        EXPECT_TRUE(link.SendDeviceCommand(command, answer, target)) << command << " to " << target;
        return answer;
    }
};

std::unique_ptr<Simulator> SimulatorLink::simulator;

// Runs of white space separate the words, and blank text gives an empty list, so callers assert
// the size before they index.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

TEST_F(SimulatorLink, EveryControllerOfEveryPlateKindAnswers) {
    for (const PlateKind& plate : kPlates) {
        SCOPED_TRACE(plate.kindArg);
        ASSERT_TRUE(OpenPlate(plate));
        EXPECT_TRUE(link.Device.GetSpeed());
        const auto optics = Words(Send("FVER", kTargetOptics));
        ASSERT_EQ(optics.size(), 2u);
        EXPECT_EQ(optics[0], "OPTICS");
        for (const int target : {kTargetThermal, kTargetMotor}) {
            const std::string version = Send("FVER", target);
            EXPECT_FALSE(version.empty());
            EXPECT_NE(version, "-1");
        }
        const auto state = Words(Send("XGS", kTargetThermal));
        ASSERT_EQ(state.size(), 4u);
        EXPECT_EQ(state[0], "0") << "idle";
        EXPECT_EQ(Send("RDEV", kTargetThermal), "5");
        const bool hasDisplay = plate.deviceType != kDeviceType48 && plate.deviceType != kDeviceType192;
        for (const int target : {kTargetDisplay, kTargetDisplaySave}) {
            // Send also expects success, so on a plate kind without a display the link must report
            // the command as done and supply the fixed answer, not fail.
            const std::string answer = Send("DSAV 1", target);
            if (hasDisplay) {
                EXPECT_TRUE(AnswerHasOk(answer)) << answer;
            } else {
                EXPECT_EQ(answer, InstrumentLink::kDisplayOffAnswer);
            }
        }
        // Searches for the text that the instrument does not answer. The link lives through the
        // whole loop, so lines of earlier plates still held are searched again.
        for (const std::string& line : link.Monitoring.Lines())
            EXPECT_EQ(line.find("прибор не отвечает"), std::string::npos) << line;
        link.Device.Close();
    }
}

TEST_F(SimulatorLink, TheThirtyTwoPositionInstrumentAnswersThroughItsPipes) {
    form.DeviceType = kDeviceType32;
    ASSERT_TRUE(link.BulkDevice.Open(0));
    EXPECT_EQ(Send("FSN", kTargetBulk), kWrenSerial);
    for (const char* word : {"XGS", "RDEV", "TI"}) {
        std::string answer;
        // No target is passed here; the state query below takes only the text of the command and
        // names the target itself.
        EXPECT_TRUE(link.SendDeviceCommand(ThermalCommand(form.DeviceType, word), answer)) << word;
        EXPECT_NE(answer, "-1") << word;
    }
    const auto state = Words(Send(ThermalCommand(form.DeviceType, "XGS").text, kTargetBulk));
    ASSERT_EQ(state.size(), 4u);
    // Must come before the refused command below, because a failed command can write a line of its
    // own.
    EXPECT_EQ(link.Monitoring.Lines().back().find("*** WARNING ***"), std::string::npos);
    std::string answer = "kept";
    // Only the bulk device is open, so a controller target must fail and leave the caller's answer
    // as it was.
    EXPECT_FALSE(link.SendDeviceCommand("XGS", answer, kTargetThermal));
    EXPECT_EQ(answer, "kept");
}

}  // namespace
}  // namespace lumora
