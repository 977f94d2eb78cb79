// The host of the virtual instruments: plug-in files, its control commands, removals.
#include <gtest/gtest.h>

#include "instrument/transport/instrument_host.h"
#include "instrument_fixture.h"

namespace lumora::instrument {
namespace {

struct HostTest : ::testing::Test {
    // Declared before the host, so the folder exists when the host is made and outlives it on
    // destruction.
    lumora::test::TempDir usb;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    InstrumentHost host{clock, usb.Path()};

    // The kind goes into both the configuration and the scenario, which have to describe the same
    // plate.
    void Add(PlateKind kind, const std::string& serial) {
        InstrumentConfig c;
        c.kind = kind;
        c.serial = serial;
        host.Add(c, std::make_shared<PlateScenario>(PlateScenario::Default(kind, 1)));
    }
    int Descriptions() const {
        int n = 0;
        // Adds one for each .dev file; other files in the folder do not count.
        for (const auto& e : std::filesystem::directory_iterator(usb.Path())) n += e.path().extension() == ".dev";
        return n;
    }
};

TEST_F(HostTest, ControlCommandsReachTheInstruments) {
    Add(PlateKind::Wells96, "L5000021");
    Add(PlateKind::Positions32, "W2000021");
    EXPECT_TRUE(std::filesystem::exists(usb / "0001-cy-L5000021.dev"));
    EXPECT_TRUE(std::filesystem::exists(usb / "0002-bulk-W2000021.dev"));
    EXPECT_EQ(host.Command("list"), "L5000021 96 plugged idle\nW2000021 32 plugged idle\nok\n");
    // The text after the channel number is passed on with its blanks. The answer comes back
    // without the prompt, followed by the line "ok".
    EXPECT_EQ(host.Command("command L5000021 3 XSAV NAME WITH BLANKS"), "1\nok\n");
    EXPECT_EQ(host.Command("command W2000021 bulk FSN"), "W2000021\nok\n");
    EXPECT_EQ(host.Command("fault L5000021 star"), "ok\n");
    EXPECT_EQ(host.Command("command L5000021 3 XGS"), "*\nok\n");
    // The star fault was given without a count, so it lasts until it is cleared.
    EXPECT_EQ(host.Command("clear-faults L5000021"), "ok\n");
    EXPECT_EQ(host.Command("status L5000021"), "idle block=0 cycle=0 level=0 temperature=25 left=0 measurements=0\nok\n");
    EXPECT_EQ(host.Command("fault L5000021 sparks"), "error: unknown fault \"sparks\"\n");
    EXPECT_EQ(host.Command("status X1"), "error: no instrument with the serial X1\n");
    EXPECT_EQ(host.Command("lid W2000021 ajar"), "error: lid takes open or closed\n");
    EXPECT_EQ(host.Command("frobnicate L5000021"), "error: unknown command \"frobnicate\"\n");
    const auto plate = usb / "plate.txt";
    // A 96-well plate has 12 columns, so A13 does not exist and the error has to name the second
    // line.
    lumora::test::WriteFileBytes(plate, "barcode NEW-7\nwell A13 fam ct=3\n");
    EXPECT_NE(host.Command("scenario L5000021 " + plate.string()).find("line 2"), std::string::npos);
    lumora::test::WriteFileBytes(plate, "barcode NEW-7\n");
    EXPECT_EQ(host.Command("scenario L5000021 " + plate.string()), "ok\n");
    EXPECT_EQ(host.Command("command L5000021 5 DRBC"), "NEW-7\nok\n");
}

TEST_F(HostTest, RemovalAndArrivalRenameTheDevice) {
    Add(PlateKind::Wells384, "L6000021");
    EXPECT_THROW(Add(PlateKind::Wells384, "L6000021"), std::invalid_argument);
    // The serial is new, but it begins like those of the 96-well instruments (L5), while the
    // 384-well ones here begin with L6.
    EXPECT_THROW(Add(PlateKind::Wells384, "L5000022"), std::invalid_argument);
    EXPECT_EQ(host.Command("remove L6000021"), "ok\n");
    EXPECT_EQ(Descriptions(), 0);
    EXPECT_EQ(host.Command("list"), "L6000021 384 removed idle\nok\n");
    EXPECT_EQ(host.Command("arrive L6000021"), "ok\n");
    // The arrival takes the next number, 0002, which also shows that the two refused additions
    // used none.
    EXPECT_TRUE(std::filesystem::exists(usb / "0002-cy-L6000021.dev"));
    // Zero delay makes the removal due at the next Tick, and the hour keeps the instrument from
    // returning during the test.
    host.ScheduleRemoval("L6000021", std::chrono::milliseconds(0), std::chrono::hours(1));
    host.Tick();
    EXPECT_EQ(Descriptions(), 0);
}

TEST_F(HostTest, StaleFilesOfADeadProcessAreCleared) {
    lumora::test::WriteFileBytes(usb / "0007-cy-L5000023.dev", "interface={7F84D80A-1966-43CE-AD65-BDEE69D3C7D7}\nsocket=0007-cy-L5000023.sock\n");
    // The fixture's own host was made before the stale file was written, so a second one on the
    // same folder stands for the next start.
    InstrumentHost later{clock, usb.Path()};
    InstrumentConfig c;
    c.serial = "L5000023";
    later.Add(c, std::make_shared<PlateScenario>(PlateScenario::Default(PlateKind::Wells96, 1)));
    EXPECT_FALSE(std::filesystem::exists(usb / "0007-cy-L5000023.dev"));
    EXPECT_TRUE(std::filesystem::exists(usb / "0008-cy-L5000023.dev"));  // numbering goes on
}

}  // namespace
}  // namespace lumora::instrument
