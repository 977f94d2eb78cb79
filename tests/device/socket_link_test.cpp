// The instrument link over the real socket backend, against the backend's own fake device.
#include <gtest/gtest.h>

#include "device/cy_dev.h"
#include "platform/usb_fake_endpoint.h"
#include "platform/usb_socket.h"
#include "support/test_support.h"

namespace lumora {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// The reply comes after 400 ms, well beyond both the driver's 100 ms and the read's 0 ms. Three
// fill values tell the outcomes apart: 0x55 is the untouched buffer, 0xEE the late block and 0x11
// the block queued after the reopen.
TEST(SocketLink, ALateBlockNeverLandsInTheCallersBuffer) {
    test::TempDir dir;
    platform::SocketUsbDriver driver(dir.Path(), 100ms);
    test::FakeUsbEndpoint fake(dir.Path(), "0001-cy", std::string(platform::kCyDevInterfaceClass));
    fake.control = [](const platform::UsbSetup& s, const Bytes&) -> std::optional<Bytes> {
        // Request 6 gets zeros of the length asked for and other requests get no data, which is
        // enough for Open to succeed.
        if (s.request == 6) return Bytes(s.length, 0);
        return std::nullopt;
    };
    CyDev device({}, std::string(platform::kCyDevInterfaceClass), driver);
    ASSERT_TRUE(device.Open(0));
    Bytes buffer(512, 0x55);
    fake.QueueIn(0x86, Bytes(512, 0xEE));
    fake.replyDelayMs = 400;
    EXPECT_FALSE(device.BulkRead(buffer, 0ms));
    EXPECT_EQ(buffer, Bytes(512, 0x55));
    EXPECT_FALSE(device.IsOpen()) << "a device that answers out of time is dropped";
    fake.replyDelayMs = 0;
    ASSERT_TRUE(device.Open(0));
    fake.QueueIn(0x86, Bytes(512, 0x11));
    // Reading 0x11 shows that the late 0xEE block did not survive the reopen to be delivered
    // first.
    ASSERT_TRUE(device.BulkRead(buffer, 5000ms));
    EXPECT_EQ(buffer, Bytes(512, 0x11));
}

}  // namespace
}  // namespace lumora
