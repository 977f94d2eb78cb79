/*
 * Runs the socket USB driver against in-process fake devices that share a temporary folder with
 * it. The driver finds devices through their description files, opens one by path or index, and
 * sends transfers over its socket. The tests separate failures that leave a handle usable, such as
 * a stall, a time-out or a refused argument, from those that kill it for good: an overlong, late
 * or mismatched reply, or a lost connection. A killed handle is never revived; a test that goes on
 * opens a new one.
 */
#include "platform/usb_socket.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/file_io.h"
#include "platform/usb_discovery.h"
#include "platform/usb_fake_endpoint.h"
#include "support/test_support.h"

namespace lumora::platform {
namespace {

using test::FakeUsbEndpoint;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// The program's own grace: a shorter one makes every answer of the fake endpoint a race with
// the machine's load (the greeting of an open is refused when it comes late).
constexpr auto kGrace = SocketUsbDriver::kReplyGrace;

// The folder is declared before the driver because the driver is built from its path, and so it
// also outlives the driver. Endpoints are locals of the test bodies and are gone before either.
struct UsbSocketTest : ::testing::Test {
    test::TempDir dir;
    SocketUsbDriver driver{dir.Path(), kGrace};
    std::string cy{kCyDevInterfaceClass};
    std::string bulk{kBulkDevInterfaceClass};
};

TEST(UsbDescription, ParsesAndRefusesDamagedFiles) {
    const auto good = ParseUsbDescription("interface={7F84D80A-1966-43CE-AD65-BDEE69D3C7D7}\r\nsocket=a_1.sock\r\n");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->socketName, "a_1.sock");
    EXPECT_EQ(ParseUsbDescription(FormatUsbDescription(*good))->interfaceClass, good->interfaceClass);
    // Of two socket lines the first wins, and an unknown key is ignored rather than refused.
    const auto first = ParseUsbDescription("interface={A}\nsocket=x.sock\nsocket=y.sock\nother=1\n");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->socketName, "x.sock");
    const char* refused[] = {
        "socket=x.sock\n",                                    // no interface
        "interface={A}\n",                                    // no socket
        "interface={A}\nsocket=../x.sock\n",                  // leaves the folder
        "interface={A}\nsocket=x.sok\n",                      // not a socket name
        "interface={A}\nsocket=.x.sock\n",                    // hidden
        "interface=\nsocket=x.sock\n",                        // empty class
    };
    for (const char* text : refused) EXPECT_FALSE(ParseUsbDescription(text)) << text;
    // The leading lines are valid on their own; the padding pushes the text past the size limit,
    // which alone must refuse it.
    EXPECT_FALSE(ParseUsbDescription("interface={A}\nsocket=x.sock\n" + std::string(kUsbDescriptionMaxBytes, '#')));
    EXPECT_TRUE(IsUsbDescriptionName("0001-cy.dev"));
    EXPECT_FALSE(IsUsbDescriptionName(".0001-cy.dev.Ab12Cd"));
    // The suffix alone is no name.
    EXPECT_FALSE(IsUsbDescriptionName(".dev"));
}

TEST_F(UsbSocketTest, EnumeratesPresentDevicesOfTheClassInNameOrder) {
    // Created out of name order, so the expected order cannot come from creation order.
    FakeUsbEndpoint second(dir.Path(), "0002-cy", cy);
    FakeUsbEndpoint first(dir.Path(), "0001-cy", cy);
    FakeUsbEndpoint other(dir.Path(), "0000-bulk", bulk);
    FakeUsbEndpoint gone(dir.Path(), "0003-cy", cy);
    gone.Crash();  // description left behind, nobody listening
    WriteFileAtomically(dir / "0004-cy.dev", "interface=" + cy + "\n");  // damaged
    // Asked with a lower-case literal instead of the constant: both live devices must be found,
    // without the bulk device, the crashed one or the damaged file.
    const auto paths = driver.EnumerateInterfaces("{7f84d80a-1966-43ce-ad65-bdee69d3c7d7}");
    EXPECT_EQ(paths, (std::vector<std::string>{first.DescriptionPath(), second.DescriptionPath()}));
    EXPECT_EQ(driver.EnumerateInterfaces(bulk), std::vector<std::string>{other.DescriptionPath()});
    // The index counts the present devices of the class in name order. With two of them, 0 and 1
    // are valid and 2 is just past the end.
    EXPECT_EQ(driver.OpenInterface(cy, 2), nullptr);
    EXPECT_EQ(driver.OpenInterface(cy, -1), nullptr);
    auto device = driver.OpenInterface(cy, 1);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Path(), second.DescriptionPath());
}

TEST_F(UsbSocketTest, ControlTransfersCarrySetupAndData) {
    FakeUsbEndpoint fake(dir.Path(), "cy", cy);
    UsbSetup seen;
    Bytes seenData;
    fake.control = [&](const UsbSetup& setup, const Bytes& data) -> std::optional<Bytes> {
        seen = setup;
        seenData = data;
        // Request 0x99 is this test's way to provoke a stall; other requests get three bytes.
        if (setup.request == 0x99) return std::nullopt;
        return Bytes{'O', 'k', 0};
    };
    auto device = driver.Open(fake.DescriptionPath());
    ASSERT_NE(device, nullptr);
    const Bytes command = {'X', 'G', 'S', 0};
    UsbTransfer out = device->ControlOut({kUsbVendorOut, 0x40, 0, 5, 4}, command, 5000ms);
    ASSERT_TRUE(out.Ok());
    // The count is the 4 bytes sent, not the 3 the handler returned, which the endpoint drops for
    // an OUT transfer.
    EXPECT_EQ(out.count, 4u);
    EXPECT_EQ(seen.request, 0x40);
    EXPECT_EQ(seen.index, 5);
    EXPECT_EQ(seenData, command);
    UsbTransfer in = device->ControlIn({kUsbVendorIn, 0x41, 0, 5, 64}, 5000ms);
    ASSERT_TRUE(in.Ok());
    EXPECT_EQ(in.data, (Bytes{'O', 'k', 0}));
    EXPECT_EQ(device->ControlIn({kUsbVendorIn, 0x99, 0, 0, 1}, 5000ms).status, UsbStatus::Stall);
    EXPECT_TRUE(device->IsAlive());
    // Bounds are checked before anything is sent.
    EXPECT_EQ(device->ControlIn({kUsbVendorOut, 0x41, 0, 0, 1}, 5000ms).status, UsbStatus::Invalid);
    // The setup announces 3 bytes but the command has 4.
    EXPECT_EQ(device->ControlOut({kUsbVendorOut, 0x40, 0, 0, 3}, command, 5000ms).status, UsbStatus::Invalid);
    EXPECT_EQ(device->BulkIn(0x86, kUsbMaxBulkLength + 1, 5000ms).status, UsbStatus::Invalid);
    EXPECT_EQ(device->BulkIn(0x86, 1, 61000ms).status, UsbStatus::Invalid);
    // The OUT, the IN and the stalled request reached the device; the refused ones did not.
    EXPECT_EQ(fake.Count(usbwire::Op::Control), 3);
}

TEST_F(UsbSocketTest, AnAnswerLongerThanAskedKillsTheHandle) {
    FakeUsbEndpoint fake(dir.Path(), "cy", cy);
    // One byte more than the 64 asked for.
    fake.control = [](const UsbSetup&, const Bytes&) -> std::optional<Bytes> { return Bytes(65, 'A'); };
    auto device = driver.Open(fake.DescriptionPath());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->ControlIn({kUsbVendorIn, 0x41, 0, 1, 64}, 5000ms).status, UsbStatus::Disconnected);
    EXPECT_FALSE(device->IsAlive());
    // The second call must fail the same way, without a reconnect behind the caller's back.
    EXPECT_EQ(device->ControlIn({kUsbVendorIn, 0x41, 0, 1, 64}, 5000ms).status, UsbStatus::Disconnected);
}

TEST_F(UsbSocketTest, BulkInTakesQueuedMessagesAndTimesOutEmpty) {
    FakeUsbEndpoint fake(dir.Path(), "cy", cy);
    auto device = driver.Open(fake.DescriptionPath());
    ASSERT_NE(device, nullptr);
    // One message, read in two parts: 512 bytes, then the remaining 188.
    fake.QueueIn(0x86, Bytes(700, 7));
    UsbTransfer first = device->BulkIn(0x86, 512, 5000ms);
    ASSERT_TRUE(first.Ok());
    EXPECT_EQ(first.count, 512u);
    UsbTransfer rest = device->BulkIn(0x86, 512, 5000ms);
    ASSERT_TRUE(rest.Ok());
    EXPECT_EQ(rest.count, 188u);
    // A time-out is an ordinary result, so the handle stays alive.
    EXPECT_EQ(device->BulkIn(0x86, 512, 0ms).status, UsbStatus::Timeout);
    EXPECT_TRUE(device->IsAlive());

    const Bytes block(512, 3);
    UsbTransfer written = device->BulkOut(0x02, block, 5000ms);
    ASSERT_TRUE(written.Ok());
    EXPECT_EQ(written.count, 512u);
    EXPECT_EQ(fake.BulkOutData(), std::vector<Bytes>{block});

    // With a time-out of 0 a surviving message would be returned at once, so the time-out below
    // proves that it was dropped.
    fake.QueueIn(0x86, Bytes(64, 1));
    EXPECT_TRUE(device->AbortPipe(0x86));
    EXPECT_TRUE(device->ResetPipe(0x86));
    EXPECT_EQ(device->BulkIn(0x86, 64, 0ms).status, UsbStatus::Timeout) << "reset drops the queue";
    UsbSpeed speed = UsbSpeed::Low;
    EXPECT_TRUE(device->GetSpeed(speed));
    // The fake's default speed value, 2, reads as High.
    EXPECT_EQ(speed, UsbSpeed::High);
}

TEST_F(UsbSocketTest, ALateCompletionNeverReachesALaterTransfer) {
    FakeUsbEndpoint fake(dir.Path(), "cy", cy);
    auto device = driver.Open(fake.DescriptionPath());
    ASSERT_NE(device, nullptr);
    // The read below has a time-out of 0, so the driver waits about the grace alone and the answer
    // comes some 200 ms after that. The delay is set after the open, whose greeting would
    // otherwise be late too.
    fake.replyDelayMs = static_cast<int>((kGrace + 200ms).count());
    fake.QueueIn(0x86, Bytes(512, 0xEE));  // answered, but too late
    EXPECT_EQ(device->BulkIn(0x86, 512, 0ms).status, UsbStatus::Disconnected);
    EXPECT_FALSE(device->IsAlive());
    fake.replyDelayMs = 0;
    // The fake took the 0xEE message off its queue before delaying the reply, so this is the only
    // one left. If the new handle read 0xEE, the late reply would have leaked into it.
    fake.QueueIn(0x86, Bytes(512, 0x11));
    auto fresh = driver.Open(fake.DescriptionPath());
    ASSERT_NE(fresh, nullptr);
    UsbTransfer next = fresh->BulkIn(0x86, 512, 5000ms);
    ASSERT_TRUE(next.Ok());
    EXPECT_EQ(next.data, Bytes(512, 0x11));
    EXPECT_EQ(device->BulkIn(0x86, 512, 5000ms).status, UsbStatus::Disconnected) << "the dead handle stays dead";
}

TEST_F(UsbSocketTest, AReplyOutOfStepKillsTheHandle) {
    FakeUsbEndpoint fake(dir.Path(), "cy", cy);
    auto device = driver.Open(fake.DescriptionPath());
    ASSERT_NE(device, nullptr);
    // Set only after the open, because the greeting's reply would carry a wrong id as well.
    fake.wrongReplyId = true;
    UsbSpeed speed;
    EXPECT_FALSE(device->GetSpeed(speed));
    EXPECT_FALSE(device->IsAlive());
}

TEST_F(UsbSocketTest, AnUnpluggedDeviceFailsItsTransfers) {
    auto fake = std::make_unique<FakeUsbEndpoint>(dir.Path(), "cy", cy);
    auto device = driver.Open(fake->DescriptionPath());
    ASSERT_NE(device, nullptr);
    // Kept because the endpoint is destroyed before the path is tried again.
    const std::string path = fake->DescriptionPath();
    fake.reset();
    EXPECT_EQ(device->BulkIn(0x86, 512, 1000ms).status, UsbStatus::Disconnected);
    EXPECT_EQ(driver.Open(path), nullptr);
    EXPECT_TRUE(driver.EnumerateInterfaces(cy).empty());
}

// Collects notices under a lock, so they may arrive on another thread than the test's. WaitFor
// succeeds once at least the given number has come and gives up after 10 seconds.
struct NoticeLog {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<UsbNotice> notices;
    void Add(const UsbNotice& n) {
        std::lock_guard lock(mutex);
        notices.push_back(n);
        cv.notify_all();
    }
    bool WaitFor(std::size_t count) {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, 10s, [&] { return notices.size() >= count; });
    }
};

TEST_F(UsbSocketTest, NoticesTellArrivalAndRemovalOfTheClass) {
    FakeUsbEndpoint before(dir.Path(), "0001-cy", cy);
    NoticeLog log;
    auto registration = driver.RegisterNotices(cy, [&](const UsbNotice& n) { log.Add(n); });
    ASSERT_NE(registration, nullptr);
    {
        // Created before the device of the watched class, so an unfiltered arrival would show up
        // in the log.
        FakeUsbEndpoint otherClass(dir.Path(), "0002-bulk", bulk);
        FakeUsbEndpoint arrived(dir.Path(), "0003-cy", cy);
        ASSERT_TRUE(log.WaitFor(1));
        EXPECT_EQ(log.notices[0].kind, UsbNoticeKind::Arrival);
        EXPECT_EQ(log.notices[0].path, arrived.DescriptionPath());
        EXPECT_EQ(log.notices[0].interfaceClass, cy);
    }
    // Leaving the block unplugged both devices, yet only the one of the watched class may be
    // reported.
    ASSERT_TRUE(log.WaitFor(2));
    EXPECT_EQ(log.notices[1].kind, UsbNoticeKind::Removal);
    EXPECT_EQ(log.notices[1].path, (dir / "0003-cy.dev").string());
    before.Crash();  // its description stays, its connections close
    ASSERT_TRUE(log.WaitFor(3));
    EXPECT_EQ(log.notices[2].kind, UsbNoticeKind::Removal);
    EXPECT_EQ(log.notices[2].path, before.DescriptionPath());
    registration.reset();
    std::lock_guard lock(log.mutex);
    // Two removals and one arrival: the device present before registration gave no arrival, and
    // the bulk device gave nothing.
    EXPECT_EQ(log.notices.size(), 3u);
}

}  // namespace
}  // namespace lumora::platform
