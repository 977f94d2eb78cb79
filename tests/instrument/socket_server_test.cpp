// The device end of the USB socket: bounded connections, frames with a deadline, and an
// accept loop that outlives every misbehaving client.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "instrument/transport/usb_socket_server.h"
#include "instrument_fixture.h"
#include "platform/usb_wire.h"

namespace lumora::instrument::test {
namespace {

namespace w = platform::usbwire;
using namespace std::chrono_literals;

int Connect(const std::filesystem::path& socket) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// HELLO on a fresh connection: true when the device greets back.
bool Greets(int fd) {
    if (!w::WriteFrame(fd, w::Frame{w::Op::Hello, w::Status::Ok, 1, w::EncodeHelloRequest({})})) return false;
    w::Frame reply;
    return w::ReadFrame(fd, reply, std::chrono::steady_clock::now() + 30s) == w::ReadResult::Ok &&
           reply.status == w::Status::Ok;
}

// True when the device closed the connection (end of file within the wait).
bool ClosedByDevice(int fd) {
    w::Frame reply;
    return w::ReadFrame(fd, reply, std::chrono::steady_clock::now() + 30s) == w::ReadResult::Eof;
}

struct SocketServerTest : ::testing::Test {
    Bench bench;
    lumora::test::TempDir usb;
    UsbSocketServer server{*bench.device, usb.Path(), "0001-cy-L8000001"};
    std::vector<int> fds;

    void SetUp() override {
        server.SetFrameDeadline(200ms);
        server.Plug();
    }
    void TearDown() override {
        for (int fd : fds) ::close(fd);
    }
};

// Clients past the bound are closed at once, the accept loop goes on, and a slot freed by a
// client that leaves is taken by the next one.
TEST_F(SocketServerTest, ConnectionsPastTheBoundAreClosedAndTheDeviceKeepsServing) {
    for (std::size_t i = 0; i < UsbSocketServer::kMaxConnections; ++i) {
        const int fd = Connect(server.SocketPath());
        ASSERT_GE(fd, 0);
        fds.push_back(fd);
    }
    ASSERT_TRUE(Greets(fds.front()));
    for (int extra = 0; extra < 200; ++extra) {
        const int fd = Connect(server.SocketPath());
        ASSERT_GE(fd, 0) << "the device stopped listening";
        ASSERT_TRUE(ClosedByDevice(fd));
        ::close(fd);
    }
    EXPECT_TRUE(Greets(fds.back())) << "idle connections within the bound stay open";
    ::close(fds.back());
    fds.pop_back();
    int next = -1;
    for (int attempt = 0; attempt < 1000 && next < 0; ++attempt) {
        const int fd = Connect(server.SocketPath());
        ASSERT_GE(fd, 0);
        if (Greets(fd)) {
            next = fd;
        } else {
            ::close(fd);  // the freed slot was not reaped yet
            std::this_thread::sleep_for(10ms);
        }
    }
    ASSERT_GE(next, 0);
    fds.push_back(next);
}

// A frame begun and never finished, or a size out of bounds, ends the connection; a silent
// connection (a presence watch) is kept.
TEST_F(SocketServerTest, AnUnfinishedOrBadFrameEndsTheConnectionASilentOneIsKept) {
    const int silent = Connect(server.SocketPath());
    const int stalled = Connect(server.SocketPath());
    const int oversized = Connect(server.SocketPath());
    fds = {silent, stalled, oversized};
    const auto frame = w::EncodeFrame(w::Frame{w::Op::Hello, w::Status::Ok, 1, w::EncodeHelloRequest({})});
    ASSERT_EQ(::send(stalled, frame.data(), 6, MSG_NOSIGNAL), 6);
    const std::uint8_t huge[4] = {0xFF, 0xFF, 0xFF, 0x7F};
    ASSERT_EQ(::send(oversized, huge, 4, MSG_NOSIGNAL), 4);
    EXPECT_TRUE(ClosedByDevice(stalled));
    EXPECT_TRUE(ClosedByDevice(oversized));
    EXPECT_TRUE(Greets(silent));
}

}  // namespace
}  // namespace lumora::instrument::test
