// The optics made ready for a picture and the picture exchange, over a scripted instrument:
// every set-up command goes out whatever became of the one before, the drive is asked whether
// it is idle at most fifteen times, each time after a pause, and a caller hears of a late
// drive before any picture is taken (the self-check then takes none).
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "device/scripted_usb.h"
#include "optics/frame_image.h"
#include "optics/self_check.h"

namespace lumora {
namespace {

struct PictureExchange : ::testing::Test {
    test::ScriptedUsbDriver driver;
    std::shared_ptr<test::ScriptedUsbDevice> unit = driver.Add(platform::kCyDevInterfaceClass);
    TMainFormState form;
    InstrumentState state;
    // Commands, the link's pauses of 100 ms and more, and what the callers are told, in order.
    std::vector<std::string> timeline;
    InstrumentLink link{{}, driver,
                        [this](std::chrono::milliseconds ms) {
                            if (ms.count() >= 100) timeline.push_back("pause " + std::to_string(ms.count()));
                        },
                        form, state};
    std::deque<std::string> busy;  // the drive's answers to MBUSY in turn, "1" once used up
    std::string silent;            // a command line the drive never answers
    std::string memory = "0";      // the optics' memory cell of the memory test

    void SetUp() override {
        unit->controllers[kTargetOptics].reply = [this](const std::string& command) -> std::string {
            if (command.rfind("FMWR 100 ", 0) == 0) {
                memory = command.substr(9);
                return "mem write OK";
            }
            if (command == "FMRD 100") return "mem read " + memory;
            return "Ok";
        };
        unit->controllers[kTargetMotor].reply = [this](const std::string& command) -> std::string {
            if (command != "MBUSY") return "0";
            if (busy.empty()) return "1";
            const std::string answer = busy.front();
            busy.pop_front();
            return answer;
        };
        unit->controllers[kTargetMotor].silentTo = [this](const std::string& command) { return command == silent; };
        unit->onCommand = [this](const std::string& command) { timeline.push_back(command); };
        ASSERT_TRUE(link.Device.Open(0));
        timeline.clear();
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(PictureExchange, EverySetUpCommandGoesOutAndTheDriveIsAskedFifteenTimesAtMost) {
    const auto times = [](int n, const char* answer) { return std::deque<std::string>(static_cast<std::size_t>(n), answer); };
    const auto then = [](std::deque<std::string> first, const char* last) {
        first.push_back(last);
        return first;
    };
    struct Case {
        const char* name;
        std::deque<std::string> busy;
        std::string silent;
        bool skipMove;
        bool ready;
        int polls;
    } cases[] = {
        {"idle at the third poll", {"1", "1", "0"}, "", false, true, 3},
        {"idle at once", {"0"}, "", false, true, 1},
        {"idle at the fourteenth poll", then(times(13, "1"), "0"), "", false, true, 14},
        {"idle only at the fifteenth poll", then(times(14, "1"), "0"), "", false, false, 15},
        {"never idle", {}, "", false, false, 15},
        {"answers that are no number count as busy", {"*", "-1", "0"}, "", false, true, 3},
        {"the move is not answered", {"0"}, "MP 3", false, true, 1},
        {"the drive never answers MBUSY", {}, "MBUSY", false, false, 15},
        {"no move asked", {"0"}, "", true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        busy = c.busy;
        silent = c.silent;
        timeline.clear();
        EXPECT_EQ(PrepareOpticsForFrame(link, 3, 324, 200, c.skipMove, 1), c.ready);
        // A line the drive leaves unanswered is tried twice, with a pause after each try.
        std::vector<std::string> expected;
        const auto send = [&](const std::string& line) {
            const int tries = line == c.silent ? 2 : 1;
            for (int t = 0; t < tries; ++t) {
                expected.push_back(line);
                if (line == c.silent) expected.push_back("pause 100");
            }
        };
        if (!c.skipMove) send("MP 3");
        send("FEXP 324");
        send("FLT 200");
        send("FLED 2");
        for (int poll = 0; poll < c.polls; ++poll) {
            expected.push_back("pause 100");
            send("MBUSY");
        }
        EXPECT_EQ(timeline, expected);
    }
}

TEST_F(PictureExchange, ALateDriveIsToldBeforeThePictureWhichGoesOnOnlyWhenTheCallerSaysSo) {
    OpticalChannels channels;
    channels.PhotoPosition[1] = 3;
    channels.Brightness[1] = 200;
    channels.Projector[1] = 1;
    unit->statusByte = 0x04;  // the frame is ready at the first poll
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn ? "the caller goes on" : "the caller stops");
        timeline.clear();
        PictureHooks hooks;
        hooks.DriveNotReady = [&] {
            timeline.push_back("warning");
            return goOn;
        };
        hooks.CameraSound = [&] { timeline.push_back("sound"); };
        hooks.ReadyPoll = [&] { timeline.push_back("ready poll"); };
        const PictureResult picture = TakePicture(link, channels, 1, 324, hooks);
        EXPECT_FALSE(picture.DriveReady);
        EXPECT_FALSE(picture.Ok);
        const auto warning = std::find(timeline.begin(), timeline.end(), "warning");
        ASSERT_NE(warning, timeline.end());
        const std::vector<std::string> before(timeline.begin(), warning);
        EXPECT_EQ(std::count(before.begin(), before.end(), "MBUSY"), kDriveBusyPolls);
        EXPECT_FALSE(Has(before, "FPIC"));
        const std::vector<std::string> after(warning + 1, timeline.end());
        if (goOn) {
            EXPECT_EQ(after, (std::vector<std::string>{"sound", "FPIC", "pause 200", "ready poll", "FLED 0", "FPIC"}));
        } else {
            // No picture, and the light the preparation switched on is off again.
            EXPECT_EQ(after, (std::vector<std::string>{"FLED 0"}));
        }
    }
}

TEST_F(PictureExchange, TheSelfCheckTakesNoPictureWhenTheDriveIsLate) {
    std::vector<std::string> boxes;
    int sounds = 0;
    SelfCheckHooks hooks;
    hooks.Message = [&](bool, const std::string& caption, const std::string& text) { boxes.push_back(caption + ": " + text); };
    hooks.CameraSound = [&] { ++sounds; };
    std::vector<int> values;
    EXPECT_FALSE(TakeSelfCheckPicture(link, OpticsTables{}, 0, SelfCheckExposure(false), values, hooks));
    EXPECT_EQ(boxes, std::vector<std::string>{"Checking Start...: Error when preparing the measurement"});
    ASSERT_TRUE(Has(timeline, "FMRD 100")) << "the memory test passed";
    EXPECT_FALSE(Has(timeline, "FPIC"));
    EXPECT_EQ(sounds, 0);
}

}  // namespace
}  // namespace lumora
