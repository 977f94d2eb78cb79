/*
 * Drives the instrument link against two scripted devices, one for the controllers behind control
 * requests and one for the bulk instrument. A test sets the scripted answers or failures, sends a
 * command and compares up to three traces of it: the answer string, the line on the monitoring
 * panel and the requests the device logged. Pauses are recorded instead of slept, so retry and
 * poll counts can be checked exactly and at once.
 */
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "device/instrument_link.h"
#include "device/scripted_usb.h"
#include "platform/codepage.h"
#include "shell/preferences.h"
#include "support/test_support.h"

namespace lumora {
namespace {

using test::PacketReply;

// Declaration order matters: plate and wren are made by driver, and link is built from the driver,
// pauses, form and state above it, so it is also destroyed before them.
struct LinkTest : ::testing::Test {
    test::ScriptedUsbDriver driver;
    std::shared_ptr<test::ScriptedUsbDevice> plate = driver.Add(platform::kCyDevInterfaceClass);
    std::shared_ptr<test::ScriptedUsbDevice> wren = driver.Add(platform::kBulkDevInterfaceClass);
    test::PauseRecorder pauses;
    TMainFormState form;
    InstrumentState state;
    InstrumentLink link{{}, driver, pauses.Function(), form, state};
    test::TempDir dir;

    void SetUp() override { link.Monitoring.SetVisible(true); }
    // ID_Lang is global, so a language set by one test would carry over into the next.
    void TearDown() override { ID_Lang = 0; }
    std::vector<std::string> Shown() {
        std::vector<std::string> texts;
        // Cuts everything up to the first blank, so tests can compare without the varying front
        // part. Without a blank, npos + 1 wraps to 0 and the line stays whole.
        for (const std::string& line : link.Monitoring.Lines()) texts.push_back(line.substr(line.find(' ') + 1));
        return texts;
    }
};

TEST_F(LinkTest, TheControllerPromptIsStripped) {
    ASSERT_TRUE(link.Device.Open(0));
    struct Case {
        std::string raw;
        std::string answer;
    };
    // The cases pin the prompt down to three characters with '>' as the third: "A3>" goes, "3>"
    // stays, and "AB>C>D" loses only its first three.
    const Case cases[] = {{"A3>0 1 2 3", "0 1 2 3"}, {"3>", "3>"}, {"A3>", ""}, {"Ok", "Ok"}, {"AB>C>D", "C>D"}};
    for (const Case& c : cases) {
        plate->controllers[3].reply = [&](const std::string&) { return c.raw; };
        std::string answer;
        EXPECT_TRUE(link.SendDeviceCommand("XGS", answer, kTargetThermal)) << c.raw;
        EXPECT_EQ(answer, c.answer) << c.raw;
    }
}

TEST_F(LinkTest, AnExchangeOpensCommandsAndClosesItsChannel) {
    ASSERT_TRUE(link.Device.Open(0));
    plate->controllers[4].reply = [](const std::string&) { return std::string("0\r\n"); };
    std::string answer;
    ASSERT_TRUE(link.SendDeviceCommand("HS\rTS", answer, kTargetMotor));
    EXPECT_EQ(answer, "0\r\n") << "the answer keeps its own line ends";
    const auto log = plate->Log();
    // Only the last three entries count, so requests made while opening the device do not matter.
    // The carriage return in "HS\rTS" is gone by the time the command is sent.
    const std::vector<std::string> tail(log.end() - 3, log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"open 4", "cmd 4 HSTS", "close 4"}));
    EXPECT_EQ(Shown().back(), ">HSTS      0");
}

TEST_F(LinkTest, DisplayTargetsFollowTheInstrumentKind) {
    ASSERT_TRUE(link.Device.Open(0));
    std::string answer;
    ASSERT_TRUE(link.SendDeviceCommand("DSAV 1", answer, kTargetDisplaySave));
    EXPECT_EQ(plate->Log().back(), "close 5") << "6 is the display controller, 5";
    for (const int type : {kDeviceType48, kDeviceType192}) {
        form.DeviceType = type;
        // On these two kinds the link answers by itself and reports success, so neither log may
        // grow.
        const auto before = plate->Log().size();
        const auto lines = link.Monitoring.Lines().size();
        for (const int target : {kTargetDisplay, kTargetDisplaySave}) {
            answer.clear();
            EXPECT_TRUE(link.SendDeviceCommand("DREF", answer, target));
            EXPECT_EQ(answer, "flow data on Display_uC is off!");
        }
        EXPECT_EQ(plate->Log().size(), before);
        EXPECT_EQ(link.Monitoring.Lines().size(), lines) << "nothing shown";
    }
}

TEST_F(LinkTest, TheThirtyTwoPositionInstrumentTakesOnlyItsOwnTarget) {
    form.DeviceType = kDeviceType32;
    ASSERT_TRUE(link.Device.Open(0));
    std::string answer = "untouched";
    // The wrong target is refused before the answer is touched or a panel line is written, unlike
    // an exchange that was tried and failed.
    EXPECT_FALSE(link.SendDeviceCommand("XGS", answer, kTargetThermal));
    EXPECT_EQ(answer, "untouched");
    EXPECT_TRUE(link.Monitoring.Lines().empty());

    ASSERT_TRUE(link.BulkDevice.Open(0));
    // The scripted device knows only "+XGS\r", so the good answer also proves that the link adds
    // the carriage return to the text "+XGS".
    wren->packetReply = [](const std::string& c) { return PacketReply{c == "+XGS\r" ? "1 2 3 4\r\n" : "?"}; };
    const DeviceCommand xgs = ThermalCommand(form.DeviceType, "XGS");
    EXPECT_EQ(xgs.text, "+XGS");
    EXPECT_EQ(xgs.target, kTargetBulk);
    ASSERT_TRUE(link.SendDeviceCommand(xgs, answer));
    EXPECT_EQ(answer, "1 2 3 4") << "carriage return and line feed removed";
    EXPECT_EQ(Shown().back(), ">+XGS      1 2 3 4");
    EXPECT_EQ(ThermalCommand(0, "XGS").text, "XGS");
    EXPECT_EQ(ThermalCommand(0, "XGS").target, kTargetThermal);
}

TEST_F(LinkTest, AFailedBulkExchangeAnswersMinusOneWithTheRussianText) {
    form.DeviceType = kDeviceType32;
    // Language 1 gives English for the controllers' failures (see the silent controller below),
    // but the bulk text stays Russian. No packetReply is set, so the reads find nothing and time
    // out.
    ID_Lang = 1;
    ASSERT_TRUE(link.BulkDevice.Open(0));
    std::string answer;
    EXPECT_FALSE(link.SendBulkCommand("FSN", answer));
    EXPECT_EQ(answer, "-1");
    EXPECT_EQ(Shown().back(), ">FSN      прибор не отвечает на команду...");
}

TEST_F(LinkTest, AClosedInstrumentAnswersEmptyAndNamesTheReason) {
    // A preset value shows that the answer is really cleared. Empty means the instrument was not
    // open, "-1" that an exchange failed.
    std::string answer = "old";
    EXPECT_FALSE(link.SendDeviceCommand("XGS", answer, kTargetThermal));
    EXPECT_EQ(answer, "");
    EXPECT_EQ(Shown().back(), ">XGS      прибор не отвечает на команду... Cydev->Open()");
}

TEST_F(LinkTest, ASilentControllerCostsTwoCommandTriesAndAnswersMinusOne) {
    ASSERT_TRUE(link.Device.Open(0));
    plate->controllers[3].answerAtPoll = 0;
    struct Case {
        int language;
        std::string shown;
    };
    const Case cases[] = {{0, "прибор не отвечает на команду... uC->Cmd()"},
                          {1, "device does not answer command... uC->Cmd()"},
                          {2, "device does not answer command... uC->Cmd()"}};
    for (const Case& c : cases) {
        ID_Lang = c.language;
        // Cleared so that the counts below belong to this case alone; Commands() is not, hence 3
        // cases x 2 tries = 6 at the end.
        pauses.pauses.clear();
        std::string answer;
        EXPECT_FALSE(link.SendDeviceCommand("XGS", answer, kTargetThermal));
        EXPECT_EQ(answer, "-1");
        EXPECT_EQ(Shown().back(), ">XGS      " + c.shown);
        EXPECT_EQ(pauses.CountOf(100), 2);
        EXPECT_EQ(pauses.CountOf(1), 2 * InstrumentLink::kPollCount) << "1001 polls a try, a pause between";
    }
    const auto commands = plate->Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "XGS"), 6);
}

TEST_F(LinkTest, ARefusedChannelIsOpenedTwiceAndPutsTheDisplayButtonDown) {
    ASSERT_TRUE(link.Device.Open(0));
    int told = 0;
    link.SetDisplayButtonCallback([&] { ++told; });
    plate->controllers[2].refuseOpen = true;
    std::string answer;
    EXPECT_FALSE(link.SendDeviceCommand("FVER", answer, kTargetOptics));
    EXPECT_EQ(answer, "-1");
    EXPECT_FALSE(link.DisplayButtonDown());
    EXPECT_EQ(Shown().back(), ">FVER      прибор не отвечает на команду... uC->Open()");
    EXPECT_EQ(pauses.CountOf(100), 2);
    plate->controllers[5].refuseOpen = true;
    EXPECT_FALSE(link.SendDeviceCommand("FVER", answer, kTargetDisplay));
    EXPECT_TRUE(link.DisplayButtonDown());
    // The second refusal finds the button already down, so the callback is not called again and
    // told stays at 1.
    EXPECT_FALSE(link.SendDeviceCommand("FVER", answer, kTargetDisplay));
    EXPECT_EQ(told, 1);
    const auto log = plate->Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "open 2"), 2);
}

TEST_F(LinkTest, ARefusedCloseIsResetAndClosedAgain) {
    ASSERT_TRUE(link.Device.Open(0));
    // The script refuses the second close as well, and the exchange still succeeds: once the
    // answer is there, a refused close does not spoil it.
    plate->controllers[3].refuseClose = true;
    std::string answer;
    EXPECT_TRUE(link.SendDeviceCommand("TI", answer, kTargetThermal));
    const auto log = plate->Log();
    const std::vector<std::string> tail(log.end() - 3, log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"close 3", "reset 3", "close 3"}));
}

TEST_F(LinkTest, AnUnexpectedErrorWhileClosingFailsAsUnknown) {
    ASSERT_TRUE(link.Device.Open(0));
    // In contrast to a refused close, an exception here discards the answer already received and
    // turns it into "-1".
    plate->controllers[3].throwOnClose = true;
    std::string answer;
    EXPECT_FALSE(link.SendDeviceCommand("TI", answer, kTargetThermal));
    EXPECT_EQ(answer, "-1");
    EXPECT_EQ(Shown().back(), ">TI      прибор не отвечает на команду... unknown");
    plate->controllers[3].throwOnClose = false;
    ASSERT_TRUE(link.CommandMutex.try_lock()) << "the command mutex is released";
    link.CommandMutex.unlock();
}

TEST_F(LinkTest, AnUnexpectedErrorFailsAsUnknownAndReleasesEverything) {
    ASSERT_TRUE(link.Device.Open(0));
    plate->ThrowOnCommand(true);
    std::string answer;
    EXPECT_FALSE(link.SendDeviceCommand("RSTS", answer, kTargetThermal));
    EXPECT_EQ(answer, "-1");
    EXPECT_EQ(Shown().back(), ">RSTS      прибор не отвечает на команду... unknown");
    // The throwing command never reaches the log, so "close 3" as the last entry shows that the
    // channel was closed after the failure.
    EXPECT_EQ(plate->Log().back(), "close 3");
    plate->ThrowOnCommand(false);
    bool free = false;
    // A second thread can take the mutex only if this one has let go of it.
    std::thread other([&] {
        free = link.CommandMutex.try_lock();
        if (free) link.CommandMutex.unlock();
    });
    other.join();
    EXPECT_TRUE(free);
    EXPECT_TRUE(link.SendDeviceCommand("RSTS", answer, kTargetThermal));
}

TEST_F(LinkTest, TheLogTakesExchangesOfAConnectedInstrumentOrThatWereAnswered) {
    ASSERT_TRUE(link.DeviceLogFile.Open(dir / "Log_A1_0.log"));
    std::string answer;
    link.SendDeviceCommand("XGS", answer, kTargetThermal);  // not open, not connected: no line
    state.DeviceConnected = true;
    link.SendDeviceCommand("XGS", answer, kTargetThermal);  // not open, connected: a line
    ASSERT_TRUE(link.Device.Open(0));
    state.DeviceConnected = false;
    plate->controllers[3].reply = [](const std::string&) { return std::string("A3>7\r"); };
    link.SendDeviceCommand("RDEV", answer, kTargetThermal);  // answered: a line
    link.DeviceLogFile.Close();
    const std::string text = test::ReadFileBytes(dir / "Log_A1_0.log");
    // The log file holds CP1251 text, so the expected Russian text is converted before the
    // comparison.
    const std::string failure = platform::ToCp1251("прибор не отвечает на команду... Cydev->Open()");
    const std::regex line("\r\n[0-9]{1,2}:[0-9]{2}:[0-9]{2}>([A-Z]+)      ([^\r\n]*)");
    std::vector<std::pair<std::string, std::string>> got;
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
        got.emplace_back((*it)[1], (*it)[2]);
    ASSERT_EQ(got.size(), 2u) << text;
    EXPECT_EQ(got[0], (std::pair<std::string, std::string>{"XGS", failure}));
    EXPECT_EQ(got[1], (std::pair<std::string, std::string>{"RDEV", "7"}));
}

TEST_F(LinkTest, TheDeviceLogOpensOnceInTheProgramFoldersLogFolderAndRotates) {
    state.DeviceSerial = "L5000009";
    const auto folder = DeviceLogFolder((dir / "app").string());
    EXPECT_EQ(folder, dir / "app" / "LOG");
    ASSERT_TRUE(link.OpenDeviceLog(folder));
    const auto first = link.DeviceLogFile.FileName();
    EXPECT_EQ(first, folder / "Log_L5000009_0.log");
    ASSERT_TRUE(link.OpenDeviceLog(folder));
    EXPECT_EQ(link.DeviceLogFile.FileName(), first) << "an open log stays the log";
    link.CloseDeviceLog();
    // Logs 0 and 2 exist now, leaving 1 as the free number. Opening takes 1 and deletes 2, so that
    // there is again a free number after the newest log.
    test::WriteFileBytes(folder / "Log_L5000009_2.log", "oldest");
    ASSERT_TRUE(link.OpenDeviceLog(folder));
    EXPECT_EQ(link.DeviceLogFile.FileName(), folder / "Log_L5000009_1.log");
    EXPECT_FALSE(std::filesystem::exists(folder / "Log_L5000009_2.log")) << "the gap moves on";
    link.CloseDeviceLog();
    EXPECT_FALSE(link.DeviceLogFile.IsOpen());
}

TEST_F(LinkTest, BulkExchangesAreLoggedOnlyDuringARun) {
    ASSERT_TRUE(link.DeviceLogFile.Open(dir / "Log_W_0.log"));
    ASSERT_TRUE(link.BulkDevice.Open(0));
    wren->packetReply = [](const std::string&) { return PacketReply{"5"}; };
    std::string answer;
    link.SendBulkCommand("+RDEV", answer);
    // RunActive alone is not enough: this second exchange must not be logged either, and only with
    // DeviceState 1 as well does "+TI" reach the file.
    state.RunActive = true;
    link.SendBulkCommand("+RDEV", answer);
    state.DeviceState = 1;
    link.SendBulkCommand("+TI", answer);
    link.DeviceLogFile.Close();
    const std::string text = test::ReadFileBytes(dir / "Log_W_0.log");
    EXPECT_EQ(text.find("+RDEV"), std::string::npos) << text;
    EXPECT_NE(text.find(">+TI      5"), std::string::npos) << text;
}

}  // namespace
}  // namespace lumora
