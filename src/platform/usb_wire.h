// The length-prefixed binary protocol between the socket USB backend and a virtual instrument
// (docs/usb-backend.md): frames, operation payloads and their bounds, for both ends.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/usb.h"

namespace lumora::platform::usbwire {

inline constexpr std::uint32_t kMagic = 0x4253554C;  // "LUSB" little-endian
inline constexpr std::uint32_t kVersion = 1;
// Bytes of a frame before its payload: size (4), op (2), status (2), id (4).
inline constexpr std::size_t kHeaderSize = 12;
// Largest payload: a bulk OUT head (8 bytes) and the largest bulk transfer.
inline constexpr std::size_t kMaxPayload = kUsbMaxBulkLength + 16;

enum class Op : std::uint16_t {
    Hello = 1,
    Control = 2,
    BulkOut = 3,
    BulkIn = 4,
    AbortPipe = 5,
    ResetPipe = 6,
    ResetDevice = 7,
    GetSpeed = 8,
    // The first request of a presence watch and its renewals: empty payload, empty reply.
    Presence = 9,
};

// A connection that has sent nothing for kSilentLimit is closed by the device, and so is a
// presence watch that has not renewed itself for kPresenceLimit, so that idle peers cannot hold
// the device's connections for good. A watch renews every kPresenceRenewal.
inline constexpr std::chrono::milliseconds kSilentLimit{5000};
inline constexpr std::chrono::milliseconds kPresenceLimit{10000};
inline constexpr std::chrono::milliseconds kPresenceRenewal{1000};

enum class Status : std::uint16_t { Ok = 0, Timeout = 1, Stall = 2, Invalid = 3 };

struct Frame {
    Op op = Op::Hello;
    Status status = Status::Ok;
    std::uint32_t id = 0;
    std::vector<std::uint8_t> payload;
};

// The whole frame as bytes (size field first).
std::vector<std::uint8_t> EncodeFrame(const Frame& frame);

enum class ReadResult { Ok, Eof, Timeout, Malformed, IoError };

// Reads one whole frame from a socket. A size field outside [8, 8 + kMaxPayload] gives
// Malformed without reading the payload. `deadline` bounds the whole read; none = wait.
ReadResult ReadFrame(int fd, Frame& frame,
                     std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);
// Writes one whole frame (never raises SIGPIPE); false on any error.
bool WriteFrame(int fd, const Frame& frame);

// Payloads of the requests. Each Decode refuses a payload that breaks its bounds.
struct HelloBody {
    std::uint32_t magic = kMagic;
    std::uint32_t version = kVersion;
    std::uint32_t maxTransfer = static_cast<std::uint32_t>(kUsbMaxBulkLength);  // replies only
};
std::vector<std::uint8_t> EncodeHelloRequest(const HelloBody& body);
std::vector<std::uint8_t> EncodeHelloReply(const HelloBody& body);
std::optional<HelloBody> DecodeHelloRequest(std::span<const std::uint8_t> payload);
std::optional<HelloBody> DecodeHelloReply(std::span<const std::uint8_t> payload);

struct ControlBody {
    UsbSetup setup;
    std::uint32_t timeoutMs = 0;
    std::vector<std::uint8_t> data;  // OUT transfers: exactly setup.length bytes
};
std::vector<std::uint8_t> EncodeControl(const ControlBody& body);
std::optional<ControlBody> DecodeControl(std::span<const std::uint8_t> payload);

struct BulkOutBody {
    std::uint8_t endpoint = 0;
    std::uint32_t timeoutMs = 0;
    std::vector<std::uint8_t> data;
};
std::vector<std::uint8_t> EncodeBulkOut(std::uint8_t endpoint, std::uint32_t timeoutMs,
                                        std::span<const std::uint8_t> data);
std::optional<BulkOutBody> DecodeBulkOut(std::span<const std::uint8_t> payload);

struct BulkInBody {
    std::uint8_t endpoint = 0;
    std::uint32_t timeoutMs = 0;
    std::uint32_t length = 0;
};
std::vector<std::uint8_t> EncodeBulkIn(const BulkInBody& body);
std::optional<BulkInBody> DecodeBulkIn(std::span<const std::uint8_t> payload);

// Abort pipe and reset pipe carry one endpoint byte.
std::vector<std::uint8_t> EncodeEndpoint(std::uint8_t endpoint);
std::optional<std::uint8_t> DecodeEndpoint(std::span<const std::uint8_t> payload);

// Little-endian 32-bit value (bulk OUT and speed replies).
std::vector<std::uint8_t> EncodeU32(std::uint32_t value);
std::optional<std::uint32_t> DecodeU32(std::span<const std::uint8_t> payload);

}  // namespace lumora::platform::usbwire
