// The device end of the USB socket: bounded connections, frames with a deadline, and an
// accept loop that outlives every misbehaving client.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "instrument/transport/usb_socket_server.h"
#include "instrument_fixture.h"
#include "platform/usb_socket.h"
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

// A presence watch's frame on the connection: true when the device answers it.
bool RenewsPresence(int fd) {
    if (!w::WriteFrame(fd, w::Frame{w::Op::Presence, w::Status::Ok, 1, {}})) return false;
    w::Frame reply;
    return w::ReadFrame(fd, reply, std::chrono::steady_clock::now() + 30s) == w::ReadResult::Ok &&
           reply.status == w::Status::Ok;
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
    // Plugged in again with other limits for idle connections.
    void Replug(std::chrono::milliseconds silent, std::chrono::milliseconds presence) {
        server.Unplug();
        server.SetIdleLimits(silent, presence);
        server.Plug();
    }
};

// Clients past the bound are closed at once, the accept loop goes on, and a slot freed by a
// client that leaves is taken by the next one.
TEST_F(SocketServerTest, ConnectionsPastTheBoundAreClosedAndTheDeviceKeepsServing) {
    Replug(60s, 60s);  // the idle connections below stay within their limit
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
// connection is kept within its limit.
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

// Connections that never send a byte hold every slot: they are closed after their limit, so a
// client gets in then; a presence watch that is not renewed goes the same way, one that is
// renewed stays.
TEST_F(SocketServerTest, IdlePeersAreClosedAfterTheirLimitAndKeepNoClientOut) {
    // The watch's limit leaves the renewed watch room for a test process that a busy machine
    // holds back between two renewals.
    Replug(1s, 3s);
    const int renewed = Connect(server.SocketPath());
    const int forgotten = Connect(server.SocketPath());
    fds = {renewed, forgotten};
    ASSERT_TRUE(RenewsPresence(renewed));
    ASSERT_TRUE(RenewsPresence(forgotten));
    while (fds.size() < UsbSocketServer::kMaxConnections) {
        const int fd = Connect(server.SocketPath());
        ASSERT_GE(fd, 0);
        fds.push_back(fd);
    }
    int client = -1;
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    while (client < 0 && std::chrono::steady_clock::now() < giveUp) {
        ASSERT_TRUE(RenewsPresence(renewed));
        const int fd = Connect(server.SocketPath());
        ASSERT_GE(fd, 0);
        if (Greets(fd)) {
            client = fd;
        } else {
            ::close(fd);
            std::this_thread::sleep_for(10ms);
        }
    }
    ASSERT_GE(client, 0) << "the idle connections kept the client out";
    fds.push_back(client);
    for (std::size_t i = 2; i + 1 < fds.size(); ++i) {
        ASSERT_TRUE(RenewsPresence(renewed));
        EXPECT_TRUE(ClosedByDevice(fds[i])) << "silent connection " << i;
    }
    // The forgotten watch goes at its limit while the renewed one, renewed as the test waits,
    // stays.
    bool forgottenClosed = false;
    while (!forgottenClosed && std::chrono::steady_clock::now() < giveUp + 30s) {
        ASSERT_TRUE(RenewsPresence(renewed));
        w::Frame reply;
        const w::ReadResult read = w::ReadFrame(forgotten, reply, std::chrono::steady_clock::now() + 100ms);
        ASSERT_TRUE(read == w::ReadResult::Eof || read == w::ReadResult::Timeout) << "the forgotten watch got a frame";
        forgottenClosed = read == w::ReadResult::Eof;
    }
    EXPECT_TRUE(forgottenClosed);
    EXPECT_TRUE(RenewsPresence(renewed));
}

// The backend's own presence watch renews itself: it outlives the device's limit, while a
// silent connection made after the watch's last look is closed.
TEST_F(SocketServerTest, TheBackendsPresenceWatchOutlivesTheDevicesLimit) {
    Replug(3s, 3s);
    std::atomic<int> removals{0};
    auto watch = platform::WatchUsbFolder(usb.Path(), bench.device->InterfaceClass(),
                                          [&](const platform::UsbNotice& notice) {
                                              if (notice.kind == platform::UsbNoticeKind::Removal) ++removals;
                                          });
    ASSERT_NE(watch, nullptr);
    // Two silent connections in turn, each closed after the limit: by then a watch that did not
    // renew itself would have been closed too.
    for (int round = 0; round < 2; ++round) {
        const int silent = Connect(server.SocketPath());
        ASSERT_GE(silent, 0);
        fds.push_back(silent);
        ASSERT_TRUE(ClosedByDevice(silent));
    }
    EXPECT_EQ(removals.load(), 0);
    watch.reset();
}

}  // namespace
}  // namespace lumora::instrument::test
