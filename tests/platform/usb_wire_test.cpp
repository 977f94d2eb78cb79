/*
 * Fixes the byte layout of the USB socket protocol and the limits its decoders enforce. Frames are
 * checked first, as raw bytes and through a connected socket pair, where a reader must tell a
 * clean end, a time-out and a damaged frame apart. The request bodies follow: each is encoded and
 * decoded again, and since the encoders accept values out of range, the refusals come from the
 * decoders.
 */
#include "platform/usb_wire.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace lumora::platform::usbwire {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A connected pair for one test: the tests write to fd[0] and read from fd[1]. The destructor
// closes both ends even when an ASSERT leaves the test early.
struct SocketPair {
    int fd[2] = {-1, -1};
    SocketPair() { ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd); }
    ~SocketPair() {
        ::close(fd[0]);
        ::close(fd[1]);
    }
};

TEST(UsbWire, FrameLayoutIsLittleEndianWithSizeFirst) {
    const Bytes bytes = EncodeFrame({Op::BulkIn, Status::Timeout, 0x01020304, {0xAA, 0xBB}});
    // The size counts what follows it: 8 bytes of operation, status and id plus 2 of payload make
    // 10.
    const Bytes expected = {10, 0, 0, 0, 4, 0, 1, 0, 4, 3, 2, 1, 0xAA, 0xBB};
    EXPECT_EQ(bytes, expected);
}

TEST(UsbWire, FramesSurviveASocket) {
    SocketPair s;
    Bytes big(kUsbMaxBulkLength, 0x5A);
    // Written from a second thread because a frame this large may not fit the socket's buffers,
    // and the write would then block until someone reads.
    std::thread writer([&] { EXPECT_TRUE(WriteFrame(s.fd[0], {Op::BulkOut, Status::Ok, 9, EncodeBulkOut(2, 5000, big)})); });
    Frame got;
    EXPECT_EQ(ReadFrame(s.fd[1], got), ReadResult::Ok);
    writer.join();
    EXPECT_EQ(got.op, Op::BulkOut);
    EXPECT_EQ(got.id, 9u);
    const auto body = DecodeBulkOut(got.payload);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->endpoint, 2);
    EXPECT_EQ(body->timeoutMs, 5000u);
    EXPECT_EQ(body->data, big);
}

TEST(UsbWire, OversizedFrameIsRefusedBeforeItsPayload) {
    SocketPair s;
    // The 8 header bytes after the size field plus one payload byte too many. Only the size is
    // sent, so the reader must refuse on that alone instead of waiting for the rest.
    const std::uint32_t size = 8 + kMaxPayload + 1;
    const Bytes head = {static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                        static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 24)};
    ASSERT_EQ(::write(s.fd[0], head.data(), head.size()), 4);
    Frame got;
    EXPECT_EQ(ReadFrame(s.fd[1], got), ReadResult::Malformed);
    // One less than the 8 header bytes every frame has.
    const Bytes tiny = {7, 0, 0, 0};
    ASSERT_EQ(::write(s.fd[0], tiny.data(), tiny.size()), 4);
    EXPECT_EQ(ReadFrame(s.fd[1], got), ReadResult::Malformed);
}

TEST(UsbWire, ReadTellsEndTimeoutAndCutFrames) {
    SocketPair s;
    Frame got;
    const auto soon = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    EXPECT_EQ(ReadFrame(s.fd[1], got, soon), ReadResult::Timeout);
    // Announces 20 bytes but delivers 2. An end inside a frame is damage, while an end before its
    // first byte, as on the second pair, is a normal close.
    const Bytes cut = {20, 0, 0, 0, 1, 0};
    ASSERT_EQ(::write(s.fd[0], cut.data(), cut.size()), 6);
    ::shutdown(s.fd[0], SHUT_WR);
    EXPECT_EQ(ReadFrame(s.fd[1], got), ReadResult::Malformed);
    SocketPair e;
    ::shutdown(e.fd[0], SHUT_WR);
    EXPECT_EQ(ReadFrame(e.fd[1], got), ReadResult::Eof);
}

TEST(UsbWire, ControlBodiesKeepTheirBounds) {
    ControlBody in{{0xC0, 0x41, 0, 3, 64}, 5000, {}};
    auto decoded = DecodeControl(EncodeControl(in));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->setup.request, 0x41);
    EXPECT_EQ(decoded->setup.index, 3);
    EXPECT_EQ(decoded->setup.length, 64);
    ControlBody out{{0x40, 0x40, 0, 3, 4}, 5000, {'X', 'G', 'S', 0}};
    decoded = DecodeControl(EncodeControl(out));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->data, out.data);

    struct Case {
        const char* what;
        ControlBody body;
    };
    // Each entry breaks one rule only, so a refusal points to that rule.
    const Case refused[] = {
        {"IN with data", {{0xC0, 0x41, 0, 0, 1}, 0, {1}}},
        {"OUT data shorter than its length", {{0x40, 0x40, 0, 0, 4}, 0, {1, 2}}},
        {"length above the bound", {{0xC0, 0x41, 0, 0, 4097}, 0, {}}},
        {"time-out above the bound", {{0xC0, 0x41, 0, 0, 1}, 60001, {}}},
    };
    for (const Case& c : refused) EXPECT_FALSE(DecodeControl(EncodeControl(c.body))) << c.what;
    EXPECT_FALSE(DecodeControl(Bytes(11, 0))) << "short head";
}

TEST(UsbWire, BulkBodiesKeepTheirBounds) {
    EXPECT_TRUE(DecodeBulkIn(EncodeBulkIn({0x86, 5000, 512})));
    // Bit 0x80 of the address gives the direction: 0x86 can be read from, 0x02 cannot.
    EXPECT_FALSE(DecodeBulkIn(EncodeBulkIn({0x02, 5000, 512}))) << "OUT endpoint";
    EXPECT_FALSE(DecodeBulkIn(EncodeBulkIn({0x86, 5000, 0}))) << "empty read";
    EXPECT_FALSE(DecodeBulkIn(EncodeBulkIn({0x86, 5000, static_cast<std::uint32_t>(kUsbMaxBulkLength + 1)})));
    const Bytes data(64, 1);
    EXPECT_TRUE(DecodeBulkOut(EncodeBulkOut(0x01, 5000, data)));
    EXPECT_FALSE(DecodeBulkOut(EncodeBulkOut(0x81, 5000, data))) << "IN endpoint";
    EXPECT_FALSE(DecodeBulkOut(EncodeBulkOut(0x01, 70000, data))) << "time-out";
    EXPECT_FALSE(DecodeBulkOut(Bytes(7, 0)));
    EXPECT_FALSE(DecodeEndpoint(Bytes{}));
    EXPECT_FALSE(DecodeU32(Bytes{1, 2, 3}));
    // Magic and version are the right ones, so only the oversized bulk limit can cause the
    // refusal.
    EXPECT_FALSE(DecodeHelloReply(EncodeHelloReply({kMagic, kVersion, static_cast<std::uint32_t>(kUsbMaxBulkLength + 1)})));
}

}  // namespace
}  // namespace lumora::platform::usbwire
