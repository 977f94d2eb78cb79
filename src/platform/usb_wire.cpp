/*
 * Turns USB requests and replies into length-prefixed little-endian bytes and back, and moves them
 * over a stream socket. A payload built by an Encode function travels in a Frame through
 * WriteFrame and ReadFrame, and the matching Decode function takes it apart again. Framing checks
 * only sizes; limits on the fields inside a payload are checked by the decoders. Calls share no
 * state but the position in the socket's stream, which is sure to lie on a frame boundary only
 * after a successful read or write.
 */
#include "platform/usb_wire.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace lumora::platform::usbwire {
namespace {

// Low byte first: 0x1234 is appended as 34 12, whatever the byte order of the host.
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Neither this nor GetU32 checks bounds, so a caller must first make sure that the bytes from `at`
// on exist.
std::uint16_t GetU16(std::span<const std::uint8_t> p, std::size_t at) {
    return static_cast<std::uint16_t>(p[at] | (p[at + 1] << 8));
}

std::uint32_t GetU32(std::span<const std::uint8_t> p, std::size_t at) {
    // Each byte is widened before its shift, because a plain uint8_t would be promoted to signed
    // int and a top byte of 0x80 or more would reach the sign bit.
    return static_cast<std::uint32_t>(p[at]) | (static_cast<std::uint32_t>(p[at + 1]) << 8) |
           (static_cast<std::uint32_t>(p[at + 2]) << 16) | (static_cast<std::uint32_t>(p[at + 3]) << 24);
}

// The limit itself passes, and so does zero.
bool TimeoutInBounds(std::uint32_t ms) { return ms <= static_cast<std::uint32_t>(kUsbMaxTimeout.count()); }

// Waits until the socket is readable; false at the deadline or on error.
ReadResult WaitReadable(int fd, const std::optional<std::chrono::steady_clock::time_point>& deadline) {
    for (;;) {
        int waitMs = -1;
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                *deadline - std::chrono::steady_clock::now());
            // The cast above drops fractions, so less than one whole millisecond left already
            // counts as the deadline.
            if (left.count() <= 0) return ReadResult::Timeout;
            // One is added to make up for the dropped fraction: with 7.6 ms left the count is 7
            // and poll waits 8, so it does not wake just before the deadline and spin.
            waitMs = static_cast<int>(left.count()) + 1;
        }
        pollfd p{fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, waitMs);
        // poll also returns a positive count for a hang-up or a socket error; the recv that
        // follows in ReadExactly tells these apart.
        if (rc > 0) return ReadResult::Ok;
        // Going round again lets the check at the top of the loop decide whether the deadline has
        // really passed.
        if (rc == 0) continue;
        if (errno != EINTR) return ReadResult::IoError;
    }
}

// Tries recv first and waits only when nothing is there, so bytes that have already arrived are
// taken even after the deadline. On any result but Ok, part of the data may already have been
// consumed.
ReadResult ReadExactly(int fd, std::uint8_t* out, std::size_t length,
                       const std::optional<std::chrono::steady_clock::time_point>& deadline, bool atFrameStart) {
    std::size_t done = 0;
    while (done < length) {
        // MSG_DONTWAIT keeps a blocking socket from stalling here, where the deadline would not
        // apply; all waiting is done in WaitReadable.
        const ssize_t n = ::recv(fd, out + done, length - done, MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // A peer that closes between frames ended normally; one that closes after part of a frame
        // left it cut short.
        if (n == 0) return (atFrameStart && done == 0) ? ReadResult::Eof : ReadResult::Malformed;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return ReadResult::IoError;
        const ReadResult w = WaitReadable(fd, deadline);
        if (w != ReadResult::Ok) return w;
    }
    return ReadResult::Ok;
}

}  // namespace

std::vector<std::uint8_t> EncodeFrame(const Frame& frame) {
    std::vector<std::uint8_t> out;
    out.reserve(kHeaderSize + frame.payload.size());
    // The size field does not count its own four bytes, only op, status, id and payload: a 12-byte
    // payload gives size 20 and 24 bytes in all.
    PutU32(out, static_cast<std::uint32_t>(8 + frame.payload.size()));
    PutU16(out, static_cast<std::uint16_t>(frame.op));
    PutU16(out, static_cast<std::uint16_t>(frame.status));
    PutU32(out, frame.id);
    out.insert(out.end(), frame.payload.begin(), frame.payload.end());
    return out;
}

// Reads in three steps: the size, the other eight header bytes, then the payload, all under the
// same deadline. After a failure the frame may be partly filled and must not be used.
ReadResult ReadFrame(int fd, Frame& frame, std::optional<std::chrono::steady_clock::time_point> deadline) {
    std::uint8_t head[kHeaderSize];
    ReadResult r = ReadExactly(fd, head, 4, deadline, true);
    if (r != ReadResult::Ok) return r;
    const std::uint32_t size = GetU32(head, 0);
    // Must come before the subtraction and resize below: a size under 8 would wrap round, and the
    // upper bound caps what a peer can make this end allocate.
    if (size < 8 || size > 8 + kMaxPayload) return ReadResult::Malformed;
    r = ReadExactly(fd, head + 4, 8, deadline, false);
    if (r != ReadResult::Ok) return r;
    // The casts accept any 16-bit number, so op and status may hold values that no enumerator
    // names.
    frame.op = static_cast<Op>(GetU16(head, 4));
    frame.status = static_cast<Status>(GetU16(head, 6));
    frame.id = GetU32(head, 8);
    frame.payload.resize(size - 8);
    if (frame.payload.empty()) return ReadResult::Ok;
    return ReadExactly(fd, frame.payload.data(), frame.payload.size(), deadline, false);
}

// Sends until the last byte is out, since send may take only part of the buffer. After false, a
// piece of the frame may already be on its way, so another frame cannot follow on the same
// connection.
bool WriteFrame(int fd, const Frame& frame) {
    // The same bound ReadFrame applies, so a frame the other end would reject is never started.
    if (frame.payload.size() > kMaxPayload) return false;
    const std::vector<std::uint8_t> bytes = EncodeFrame(frame);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            // The five seconds apply to each wait, not to the whole frame, so a slow peer that
            // keeps reading is not cut off.
            if (::poll(&p, 1, 5000) <= 0) return false;
            continue;
        }
        return false;
    }
    return true;
}

std::vector<std::uint8_t> EncodeHelloRequest(const HelloBody& body) {
    std::vector<std::uint8_t> out;
    PutU32(out, body.magic);
    PutU32(out, body.version);
    return out;
}

// A reply is the request's eight bytes followed by maxTransfer, 12 in all; the two decoders tell
// the forms apart by exact length.
std::vector<std::uint8_t> EncodeHelloReply(const HelloBody& body) {
    std::vector<std::uint8_t> out = EncodeHelloRequest(body);
    PutU32(out, body.maxTransfer);
    return out;
}

// Only the length is checked; magic and version are handed back as received for the caller to
// compare.
std::optional<HelloBody> DecodeHelloRequest(std::span<const std::uint8_t> payload) {
    if (payload.size() != 8) return std::nullopt;
    HelloBody body;
    body.magic = GetU32(payload, 0);
    body.version = GetU32(payload, 4);
    return body;
}

std::optional<HelloBody> DecodeHelloReply(std::span<const std::uint8_t> payload) {
    if (payload.size() != 12) return std::nullopt;
    HelloBody body;
    body.magic = GetU32(payload, 0);
    body.version = GetU32(payload, 4);
    body.maxTransfer = GetU32(payload, 8);
    if (body.maxTransfer > kUsbMaxBulkLength) return std::nullopt;
    return body;
}

// Twelve fixed bytes come first: request type, request, value, index, length and time-out. The
// data follows as given; its agreement with setup.length is checked only by DecodeControl.
std::vector<std::uint8_t> EncodeControl(const ControlBody& body) {
    std::vector<std::uint8_t> out;
    out.push_back(body.setup.requestType);
    out.push_back(body.setup.request);
    PutU16(out, body.setup.value);
    PutU16(out, body.setup.index);
    PutU16(out, body.setup.length);
    PutU32(out, body.timeoutMs);
    out.insert(out.end(), body.data.begin(), body.data.end());
    return out;
}

std::optional<ControlBody> DecodeControl(std::span<const std::uint8_t> payload) {
    if (payload.size() < 12) return std::nullopt;
    ControlBody body;
    body.setup.requestType = payload[0];
    body.setup.request = payload[1];
    body.setup.value = GetU16(payload, 2);
    body.setup.index = GetU16(payload, 4);
    body.setup.length = GetU16(payload, 6);
    body.timeoutMs = GetU32(payload, 8);
    if (body.setup.length > kUsbMaxControlLength || !TimeoutInBounds(body.timeoutMs)) return std::nullopt;
    // Bit 7 of the request type is the USB direction flag, set for transfers from device to host.
    const bool in = (body.setup.requestType & 0x80) != 0;
    const std::size_t dataBytes = payload.size() - 12;
    // An IN request carries no data, its length being the amount asked for, while an OUT request
    // must bring exactly that many bytes. With type 0x21 and length 3, a 15-byte payload passes
    // and a 14-byte one is refused.
    if (in ? dataBytes != 0 : dataBytes != body.setup.length) return std::nullopt;
    body.data.assign(payload.begin() + 12, payload.end());
    return body;
}

std::vector<std::uint8_t> EncodeBulkOut(std::uint8_t endpoint, std::uint32_t timeoutMs,
                                        std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> out;
    out.reserve(8 + data.size());
    out.push_back(endpoint);
    // Three filler bytes place the time-out at offset 4, where DecodeBulkOut reads it; the decoder
    // does not look at them.
    out.insert(out.end(), 3, 0);
    PutU32(out, timeoutMs);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::optional<BulkOutBody> DecodeBulkOut(std::span<const std::uint8_t> payload) {
    // The first test protects the second, whose unsigned subtraction would wrap for a payload
    // under 8 bytes. Exactly 8 is accepted as a transfer without data.
    if (payload.size() < 8 || payload.size() - 8 > kUsbMaxBulkLength) return std::nullopt;
    BulkOutBody body;
    body.endpoint = payload[0];
    body.timeoutMs = GetU32(payload, 4);
    // The direction bit must be clear here and set in DecodeBulkIn, so endpoint 0x81 is refused by
    // this one and accepted by the other.
    if ((body.endpoint & 0x80) != 0 || !TimeoutInBounds(body.timeoutMs)) return std::nullopt;
    body.data.assign(payload.begin() + 8, payload.end());
    return body;
}

std::vector<std::uint8_t> EncodeBulkIn(const BulkInBody& body) {
    std::vector<std::uint8_t> out;
    out.push_back(body.endpoint);
    out.insert(out.end(), 3, 0);
    PutU32(out, body.timeoutMs);
    PutU32(out, body.length);
    return out;
}

std::optional<BulkInBody> DecodeBulkIn(std::span<const std::uint8_t> payload) {
    if (payload.size() != 12) return std::nullopt;
    BulkInBody body;
    body.endpoint = payload[0];
    body.timeoutMs = GetU32(payload, 4);
    body.length = GetU32(payload, 8);
    if ((body.endpoint & 0x80) == 0 || !TimeoutInBounds(body.timeoutMs)) return std::nullopt;
    // Unlike a bulk OUT, a read of zero bytes is refused.
    if (body.length == 0 || body.length > kUsbMaxBulkLength) return std::nullopt;
    return body;
}

// The braces make a vector holding this one byte; parentheses would make one of `endpoint` zero
// bytes.
std::vector<std::uint8_t> EncodeEndpoint(std::uint8_t endpoint) { return {endpoint}; }

// Both directions pass, as the direction bit is not checked.
std::optional<std::uint8_t> DecodeEndpoint(std::span<const std::uint8_t> payload) {
    if (payload.size() != 1) return std::nullopt;
    return payload[0];
}

std::vector<std::uint8_t> EncodeU32(std::uint32_t value) {
    std::vector<std::uint8_t> out;
    PutU32(out, value);
    return out;
}

std::optional<std::uint32_t> DecodeU32(std::span<const std::uint8_t> payload) {
    if (payload.size() != 4) return std::nullopt;
    return GetU32(payload, 0);
}

}  // namespace lumora::platform::usbwire
