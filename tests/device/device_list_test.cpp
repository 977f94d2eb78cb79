/*
 * Follows the device list from the server's text to an open instrument. Device lines are built and
 * parsed, FillDeviceRows puts them into a grid and picks the row to select, CheckDeviceSelection
 * decides which buttons that row allows, and PlanConnect turns the row into an interface kind and
 * index. ConnectPlannedDevice and DisconnectRowDevice then act on the link and keep the serial and
 * index in InstrumentState in step with it. The owner window stored in a row runs through all of
 * this: zero means the instrument is free.
 */
#include <gtest/gtest.h>

#include "device/device_list.h"
#include "device/scripted_usb.h"
#include "device/server_protocol.h"

namespace lumora {
namespace {

TEST(ServerProtocol, DeviceLinesRoundTripInTheirLineFormat) {
    const std::vector<DeviceLine> lines = {{"L5000001", 96, 4100, 1204, 0}, {"W2000001", 32, 0x1322, 0xF055, 77777}};
    const std::string text = BuildDeviceLines(lines);
    // Numbers travel in decimal: 0x1322 is sent as 4898 and 0xF055 as 61525.
    EXPECT_EQ(text, "L5000001 96 4100 1204 0\r\nW2000001 32 4898 61525 77777\r\n");
    EXPECT_EQ(ParseDeviceLines(text), lines);
    // The serial field holds 31 characters; a broken line keeps its place (its row is its index).
    const auto parsed = ParseDeviceLines(std::string(40, 'S') + " 96 1 2 3\r\nbroken x\r\nL6000001 384 1 2 -5\r\n");
    ASSERT_EQ(parsed.size(), 3u);
    EXPECT_EQ(parsed[0].Serial, std::string(31, 'S'));
    // The first word is still taken as the serial and the numbers become zero, so the line after
    // it remains at index 2.
    EXPECT_EQ(parsed[1], (DeviceLine{"broken", 0, 0, 0, 0}));
    EXPECT_EQ(parsed[2].OwnerWindow, -5);
}

TEST(ServerProtocol, OwnerReplyAndReceivedText) {
    EXPECT_EQ(BuildOwnerReply({"L5000001", 123456, 1}), "L5000001\r\n123456\r\n1\r\n");
    const auto reply = ParseOwnerReply("L5000001\r\n123456\r\n1\r\n");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Serial, "L5000001");
    EXPECT_EQ(reply->Window, 123456);
    EXPECT_EQ(reply->State, 1);
    // An unreadable window number gives 0 and still yields a reply; only the empty text gives
    // none.
    EXPECT_EQ(ParseOwnerReply("L5000001\r\nnot a number\r\n")->Window, 0);
    EXPECT_FALSE(ParseOwnerReply(""));
    // The receiver's copy ends at the sender's terminating zero.
    EXPECT_EQ(ReceivedText(TextBlock("abc") + "garbage"), "abc");
    // Text without a terminating zero is cut at kMaxServerTextBytes, so the ten extra characters
    // are lost.
    EXPECT_EQ(ReceivedText(std::string(kMaxServerTextBytes + 10, 'x')).size(), kMaxServerTextBytes);
}

// Builds a grid for the tests below. The selected row is handed out through select only when the
// caller passes a pointer.
DeviceListGrid GridOf(const std::vector<DeviceLine>& lines, const std::string& own = {}, int* select = nullptr) {
    DeviceListGrid grid;
    const int row = FillDeviceRows(grid, lines, own);
    if (select) *select = row;
    return grid;
}

TEST(DeviceList, RowsShowTheServersLinesAndTheOwnRowIsSelected) {
    int select = 0;
    const DeviceListGrid grid =
        GridOf({{"L5000001", 96, 4100, 1204, 0}, {"L5000002", 96, 4100, 1204, 0x1234567}}, "L5000002", &select);
    // The lines begin at row 1, so the second line, whose serial matches, is row 2.
    EXPECT_EQ(select, 2);
    // The two ids are shown as at least four hex digits: 4100 is 0x1004 and 1204 is 0x04B4. The
    // owner column uses the same form but grows when needed, as the seven digits below show.
    EXPECT_EQ(grid.Cells[1], (std::array<std::string, 6>{"1", "L5000001", "96", "0x1004", "0x04B4", "0x0000"}));
    EXPECT_EQ(grid.Cells[2][5], "0x1234567");
    EXPECT_EQ(RowOwner(grid, 2), 0x1234567);
    // An unfilled row reads as having no owner, so a caller must check for an empty row separately
    // from a free one.
    EXPECT_EQ(RowOwner(grid, 3), 0);
    GridOf({{"L5000001", 96, 1, 2, 0}}, "nothing", &select);
    // A serial that is not in the list falls back to the first row.
    EXPECT_EQ(select, 1);
    // Ten instruments: the grid holds nine.
    EXPECT_NO_THROW(GridOf(std::vector<DeviceLine>(10, {"A", 96, 1, 2, 0})));
}

TEST(DeviceList, SelectionRules) {
    constexpr std::int64_t self = 0x100, other = 0x200;
    const DeviceListGrid grid = GridOf({{"L5000001", 96, 1, 2, 0}, {"L5000002", 96, 1, 2, other}});
    // Both grids have a free row 1; they differ in whether row 2 belongs to another window or to
    // this one.
    const DeviceListGrid mine = GridOf({{"L5000001", 96, 1, 2, 0}, {"L5000002", 96, 1, 2, self}});
    const auto none = [](const std::string&) { return false; };
    struct Case {
        const DeviceListGrid* grid;
        int row, workStep;
        DeviceSelection expected;
    };
    const Case cases[] = {
        {&grid, 1, 1, {true, true, false}},    // free, and this window holds nothing
        {&grid, 2, 1, {false, false, false}},  // another window's
        {&grid, 3, 1, {false, false, false}},  // empty row
        {&mine, 1, 1, {true, false, false}},   // free, but this window holds one already
        {&mine, 2, 1, {true, false, true}},    // its own
        {&mine, 2, 2, {true, false, false}},   // its own, on the run page
    };
    for (const Case& c : cases) {
        const DeviceSelection s = CheckDeviceSelection(*c.grid, c.row, self, c.workStep, none);
        EXPECT_EQ(s.Allowed, c.expected.Allowed) << c.row << " " << c.workStep;
        EXPECT_EQ(s.OkEnabled, c.expected.OkEnabled) << c.row << " " << c.workStep;
        EXPECT_EQ(s.DisconnectEnabled, c.expected.DisconnectEnabled) << c.row << " " << c.workStep;
    }
    // Another program's window titled with the serial.
    const DeviceSelection s =
        CheckDeviceSelection(grid, 1, self, 1, [](const std::string& caption) { return caption == "Tavrin L5000001"; });
    EXPECT_FALSE(s.Allowed);
    EXPECT_FALSE(s.OkEnabled);
}

TEST(DeviceList, ConnectPlanFindsTheInterfaceIndexOfEitherKind) {
    const DeviceListGrid grid =
        GridOf({{"L5000001", 96, 1, 2, 0}, {"L6000001", 384, 1, 2, 0}, {"W2000001", 32, 1, 2, 0}, {"W2000002", 32, 1, 2, 0}});
    // The index counts only rows of the same kind. Row 2 is the second L instrument, hence 1,
    // while row 3 is the first W instrument and starts again at 0.
    const ConnectPlan second = PlanConnect(grid, 2);
    EXPECT_EQ(second.Kind, 0);
    EXPECT_EQ(second.Index, 1);
    const ConnectPlan bulk = PlanConnect(grid, 3);
    EXPECT_EQ(bulk.Kind, 2);
    EXPECT_EQ(bulk.Index, 0);
    EXPECT_EQ(PlanConnect(grid, 4).Index, 1);
}

TEST(DeviceList, ConnectOpensTheRowsInstrumentAndDisconnectClosesIt) {
    test::ScriptedUsbDriver driver;
    auto first = driver.Add(platform::kCyDevInterfaceClass);
    auto second = driver.Add(platform::kCyDevInterfaceClass);
    first->serial = "L5000001";
    second->serial = "L5000002";
    test::PauseRecorder pauses;
    TMainFormState form;
    InstrumentState state;
    InstrumentLink link{{}, driver, pauses.Function(), form, state};
    DeviceListGrid grid = GridOf({{"L5000001", 96, 1, 2, 0}, {"L5000002", 96, 1, 2, 0}});
    ASSERT_TRUE(ConnectPlannedDevice(link, PlanConnect(grid, 2)));
    EXPECT_EQ(state.DeviceSerial, "L5000002");
    EXPECT_EQ(state.DeviceIndex, 1);
    EXPECT_EQ(ThisInstanceSerial(link), "L5000002");
    // A row no longer there: the open fails, the serial and index are forgotten.
    second->Unplug();
    // Row 2 still plans index 1, but one device is left, so the open fails. State from the earlier
    // connection must go too, or the program would still claim L5000002.
    grid = GridOf({{"L5000001", 96, 1, 2, 0}, {"L5000003", 96, 1, 2, 0}});
    EXPECT_FALSE(ConnectPlannedDevice(link, PlanConnect(grid, 2)));
    EXPECT_EQ(state.DeviceSerial, "");
    EXPECT_EQ(state.DeviceIndex, -1);

    ASSERT_TRUE(ConnectPlannedDevice(link, PlanConnect(grid, 1)));
    grid = GridOf({{"L5000001", 96, 1, 2, 0x300}});
    // The last argument is the asking window. It has to equal the row's owner, 0x300, before the
    // link is closed.
    EXPECT_FALSE(DisconnectRowDevice(link, grid, 1, 0x400)) << "another window's row closes nothing";
    EXPECT_TRUE(link.Device.IsOpen());
    EXPECT_TRUE(DisconnectRowDevice(link, grid, 1, 0x300));
    EXPECT_FALSE(link.Device.IsOpen());
    EXPECT_EQ(state.DeviceSerial, "");
    // Disconnecting sends this command as the last one before the device is closed.
    EXPECT_EQ(first->Commands().back(), "DSAV 0");
}

}  // namespace
}  // namespace lumora
