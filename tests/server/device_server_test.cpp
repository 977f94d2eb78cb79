/*
 * Drives a device server with scripted USB instruments and recorder windows, and checks what it
 * lists, what it shows in its grid and which windows it messages. A scan fills the list and
 * messages the main windows; posted queries and copy-data replies then come back through the
 * server's own window, whose handler passes them to the server. The window handler and the
 * fixture's helpers share the server under one mutex. Each fixture test calls Make before it scans
 * or posts, because the server and its window do not exist until then.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "device/scripted_usb.h"
#include "server/device_server.h"
#include "server/message_recorder.h"
#include "shell/instance_registry.h"

namespace lumora {
namespace {

using platform::MSG_DEVICE_ASSIGN;
using platform::MSG_DEVICE_QUERY;
using platform::WM_COPYDATA;

// The cases differ in the character after the L: 6, 7 and 8 expect 384, 48 and 192 wells, while 9
// and 5 expect 96. A serial too short to have that character, even an empty one, also expects 96
// rather than an error.
TEST(DeviceServer, PositionsBySerial) {
    struct Case {
        const char* serial;
        int wells;
    };
    for (const Case& c : {Case{"L6000001", 384}, {"L7000001", 48}, {"L8000001", 192}, {"L9000001", 96},
                          {"L5000001", 96}, {"L", 96}, {"", 96}})
        EXPECT_EQ(WellsFromSerial(c.serial), c.wells) << c.serial;
}

struct ServerTest : ::testing::Test {
    test::ScriptedUsbDriver driver;
    std::recursive_mutex mutex;  // the server runs on its window's thread and on the test's
    std::unique_ptr<DeviceServer> server;
    std::unique_ptr<platform::MessageWindow> window;
    int listChanges = 0;

    // The order matters: the window's handler dereferences the server, so the server must exist
    // before a message can arrive, and the handle can be passed on only once the window is made.
    void Make() {
        server = std::make_unique<DeviceServer>(platform::UsbNoticeSink{}, driver);
        server->ListChanged = [this](bool) { ++listChanges; };
        window = std::make_unique<platform::MessageWindow>(
            kServerWindowClass, kServerWindowCaption, [this](const platform::WindowMessage& m) {
                std::lock_guard lock(mutex);
                return server->Dispatch(m);
            });
        server->SetWindow(window->Handle());
    }
    // The window goes while the server and the mutex its handler uses still exist.
    void TearDown() override { window.reset(); }
    void Scan() {
        std::lock_guard lock(mutex);
        server->Scan();
    }
    // Returns the list by value, taken under the lock, so a test can read it while the window's
    // thread goes on using the server.
    std::vector<USB_Info> List() {
        std::lock_guard lock(mutex);
        return server->DeviceList();
    }
    // The returned pointer refers to the device the driver holds, so a test can still change its
    // fields before the scan reads them.
    std::shared_ptr<test::ScriptedUsbDevice> Plate(const std::string& serial) {
        auto device = driver.Add(platform::kCyDevInterfaceClass);
        device->serial = serial;
        return device;
    }
};

TEST_F(ServerTest, ScanListsPlateInstrumentsFirstThenTheThirtyTwoPositionOnes) {
    // Added before both plates yet expected last in the list, so the order is by kind of
    // instrument and not by the order of adding.
    auto wren = driver.Add(platform::kBulkDevInterfaceClass);
    // This instrument gives its serial in reply to a packet; packets with another beginning get no
    // reply.
    wren->packetReply = [](const std::string& packet) -> std::optional<test::PacketReply> {
        if (packet.rfind("FSN\r", 0) == 0) return test::PacketReply{"W2000001\r\n"};
        return std::nullopt;
    };
    auto first = Plate("L6000001");
    auto second = Plate("L5000002");
    second->productId = 0x1005;
    Make();
    Scan();
    const auto list = List();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(first->speedReads + second->speedReads, 0) << "the server makes no bulk transfers";
    EXPECT_EQ(list[0].Serial, "L6000001");
    EXPECT_EQ(list[0].Wells, 384);
    EXPECT_EQ(list[1].ProductId, 0x1005);
    EXPECT_EQ(list[1].VendorId, 0x04B4);
    EXPECT_EQ(list[2].Serial, "W2000001");
    EXPECT_EQ(list[2].Wells, 32);
    EXPECT_EQ(list[2].ProductId, kBulkProductId);
    EXPECT_EQ(list[2].VendorId, kBulkVendorId);
    for (const auto& info : list) EXPECT_EQ(info.OwnerWindow, 0);
    EXPECT_EQ(listChanges, 1);

    // Row 0 stays blank, so the instrument at list index i is in row i + 1: index 1 is in row 2.
    // Rows past the last instrument are blank too.
    const auto rows = ServerGridTexts(list);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0], ServerGridRow{});
    EXPECT_EQ(rows[2], (ServerGridRow{"2", "L5000002", "96", "0x1005", "0x04B4", "0x00000000"}));
    EXPECT_EQ(rows[3][2], "32");
    EXPECT_EQ(rows[4], ServerGridRow{});
    // The lines carry in decimal what the grid shows in hex: 0x1005 becomes 4101 and 0x04B4
    // becomes 1204. The last number is the owner window, 0 while nobody holds the instrument.
    EXPECT_EQ(BuildDeviceLines(DeviceLinesOf(list)),
              "L6000001 384 4100 1204 0\r\nL5000002 96 4101 1204 0\r\nW2000001 32 4898 61525 0\r\n");
}

TEST_F(ServerTest, MoreThanNineInstrumentsAreAllListedAndTheGridShowsNine) {
    for (int i = 0; i < 11; ++i) Plate("L50000" + std::to_string(10 + i));
    Make();
    Scan();
    EXPECT_EQ(List().size(), 11u);
    // The serials run from L5000010 to L5000020, so row 9 holds the ninth, 10 + 8 = 18.
    EXPECT_EQ(ServerGridTexts(List())[9][1], "L5000018");
}

TEST_F(ServerTest, AScanOffersEachInstrumentToItsWindowAndAsksEveryMainWindow) {
    Plate("L5000001");
    Plate("L5000002");
    test::MessageRecorder plain(kMainWindowClass, "Lumora_PCR");
    test::MessageRecorder holder(kMainWindowClass, "Lumora_PCR_L5000002");
    test::MessageRecorder other("TOtherForm", "Lumora_PCR_L5000001");
    Make();
    Scan();
    ASSERT_TRUE(plain.WaitFor(MSG_DEVICE_QUERY, 1));
    ASSERT_TRUE(holder.WaitFor(MSG_DEVICE_QUERY, 1));
    EXPECT_EQ(plain.Of(MSG_DEVICE_QUERY)[0].wParam, window->Handle());
    // Read without a wait of its own, so the offer must have reached the window by the time the
    // query did.
    ASSERT_EQ(holder.Count(MSG_DEVICE_ASSIGN), 1u);
    EXPECT_EQ(holder.Of(MSG_DEVICE_ASSIGN)[0].wParam, 0);
    EXPECT_EQ(holder.Of(MSG_DEVICE_ASSIGN)[0].lParam, 1) << "its interface index in this scan";
    EXPECT_EQ(plain.Count(MSG_DEVICE_ASSIGN), 0u);
    EXPECT_EQ(other.Count(MSG_DEVICE_ASSIGN) + other.Count(MSG_DEVICE_QUERY), 0u) << "not a main window";
}

TEST_F(ServerTest, WithoutInstrumentsNobodyIsAskedAndAQueryGetsNoAnswer) {
    test::MessageRecorder main(kMainWindowClass, "Lumora_PCR");
    Make();
    Scan();
    ASSERT_EQ(platform::PostMessage(window->Handle(), MSG_DEVICE_QUERY, main.Handle(), 0), platform::SendStatus::Ok);
    // A message sent after the query is handled after it: the query was answered or not by then.
    ASSERT_TRUE(platform::SendMessage(window->Handle(), 0x500, 0, 0).Ok());
    EXPECT_EQ(main.Count(WM_COPYDATA), 0u);
    EXPECT_EQ(main.Count(MSG_DEVICE_QUERY), 0u);
}

TEST_F(ServerTest, DeviceLinesGoToTheMainWindowThatAsks) {
    Plate("L5000001");
    test::MessageRecorder main(kMainWindowClass, "Lumora_PCR");
    test::MessageRecorder other("TOtherForm", "x");
    Make();
    Scan();
    ASSERT_EQ(platform::PostMessage(window->Handle(), MSG_DEVICE_QUERY, other.Handle(), 0), platform::SendStatus::Ok);
    // Posted after the other window's query, so once this one is answered the earlier one has been
    // handled too, and the zero count below means it was refused.
    ASSERT_EQ(platform::PostMessage(window->Handle(), MSG_DEVICE_QUERY, main.Handle(), 0), platform::SendStatus::Ok);
    ASSERT_TRUE(main.WaitFor(WM_COPYDATA, 1));
    const auto lines = main.Of(WM_COPYDATA)[0];
    EXPECT_EQ(lines.wParam, window->Handle());
    EXPECT_EQ(lines.dwData, 0u);
    // The terminating zero is part of the data sent.
    EXPECT_EQ(lines.data, std::string("L5000001 96 4100 1204 0\r\n") + '\0');
    EXPECT_EQ(other.Count(WM_COPYDATA), 0u) << "only a main window is answered";
}

TEST_F(ServerTest, OwnerRepliesMarkTheInstrumentOfTheWindowThatReplies) {
    Plate("L5000001");
    Plate("L5000002");
    test::MessageRecorder main(kMainWindowClass, "Lumora_PCR_L5000001");
    test::MessageRecorder second(kMainWindowClass, "Lumora_PCR");
    Make();
    Scan();
    // The scan itself raised the count, so the reply's own change is measured from here.
    const int changesAfterScan = listChanges;
    // The sender and the window named in the text are separate arguments, so a test can make them
    // disagree. The parameter hides the fixture's window, hence the explicit this.
    auto reply = [&](std::int64_t wParam, const std::string& serial, std::int64_t window) {
        return platform::SendCopyData(this->window->Handle(), wParam, 0, TextBlock(BuildOwnerReply({serial, window, 1})));
    };
    ASSERT_TRUE(reply(main.Handle(), "L5000001", main.Handle()).Ok());
    EXPECT_EQ(List()[0].OwnerWindow, main.Handle());
    EXPECT_EQ(ServerGridTexts(List())[1][5], OwnerWindowText(main.Handle()));
    EXPECT_EQ(listChanges, changesAfterScan + 1);
    // A reply naming another window, a serial nobody lists, a sender that is no main window:
    // nothing changes.
    ASSERT_TRUE(reply(main.Handle(), "L5000002", second.Handle()).Ok());
    ASSERT_TRUE(reply(main.Handle(), "L9999999", main.Handle()).Ok());
    test::MessageRecorder other("TOtherForm", "x");
    ASSERT_TRUE(reply(other.Handle(), "L5000002", other.Handle()).Ok());
    EXPECT_EQ(List()[1].OwnerWindow, 0);
    EXPECT_EQ(List()[0].OwnerWindow, main.Handle());
    // Every scan starts with nobody holding anything.
    ASSERT_EQ(platform::PostMessage(window->Handle(), MSG_DEVICE_ASSIGN, 11, 3), platform::SendStatus::Ok);
    ASSERT_TRUE(platform::SendMessage(window->Handle(), 0x500, 0, 0).Ok());
    EXPECT_EQ(List()[0].OwnerWindow, main.Handle()) << "not a rescan request";
    const int scans = server->ScanCount();
    ASSERT_EQ(platform::PostMessage(window->Handle(), MSG_DEVICE_ASSIGN, 11, 2), platform::SendStatus::Ok);
    // The rescan request is posted, so its effect has to be awaited. Each probe releases the lock
    // again, which lets the handler take it and scan.
    ASSERT_TRUE(test::PollUntil([&] {
        std::lock_guard lock(mutex);
        return server->ScanCount() == scans + 1;
    }));
    EXPECT_EQ(List()[0].OwnerWindow, 0);
}

TEST_F(ServerTest, AnArrivalIsScannedOnTheNextDeviceChangeAndARemovalAtOnce) {
    Make();
    // Held to the end of the test, so the window's thread cannot dispatch anything in between and
    // the exact scan counts come from these calls alone.
    std::lock_guard lock(mutex);
    server->DeviceChange(DeviceChangeEvent::Arrival);
    EXPECT_EQ(server->ScanCount(), 0);
    EXPECT_TRUE(server->ArrivalPending());
    server->DeviceChange(DeviceChangeEvent::NodesChanged);
    EXPECT_EQ(server->ScanCount(), 1);
    EXPECT_FALSE(server->ArrivalPending());
    server->DeviceChange(DeviceChangeEvent::RemoveComplete);
    EXPECT_EQ(server->ScanCount(), 2);
}

}  // namespace
}  // namespace lumora
