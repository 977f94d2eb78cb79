// The texts and parameters of the window messages between a main program and the device
// server: the device lines the server sends, the owner reply a main program sends back, the
// window names by which each finds the other, and the rescan request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// The device server's window, found by both exactly.
inline constexpr const char* kServerWindowClass = "TServerForm";
inline constexpr const char* kServerWindowCaption = "VarnoketDevice";
// The server offers an instrument back only to a main window captioned this plus its serial.
inline constexpr const char* kOfferCaptionPrefix = "Lumora_PCR_";
// MSG_DEVICE_ASSIGN with these parameters asks the server for a rescan.
inline constexpr std::int64_t kRescanWParam = 11;
inline constexpr std::int64_t kRescanLParam = 2;
// The main program keeps at most this many characters of a serial from a device line.
inline constexpr std::size_t kDeviceLineSerialChars = 31;
// Receivers take at most this much text; the line formats stay as they are. The original's
// 255 characters held about seven instruments, so the bound is lifted well above that.
inline constexpr std::size_t kMaxServerTextBytes = 64 * 1024;

// One instrument as the server reports it.
struct DeviceLine {
    std::string Serial;
    unsigned Wells = 0;          // 96, 384, 48, 192 or 32
    unsigned ProductId = 0;
    unsigned VendorId = 0;
    std::int64_t OwnerWindow = 0;  // 0: nobody holds it
    bool operator==(const DeviceLine&) const = default;
};

// Serial, blank, wells, blank, product id, blank, vendor id, blank, owner, CR LF per line.
std::string BuildDeviceLines(const std::vector<DeviceLine>& lines);
// One entry per text line; a line whose numbers cannot be read gives an entry with what was
// read before (the rest 0), as the original's scan did. Serials are cut to 31 characters.
std::vector<DeviceLine> ParseDeviceLines(std::string_view text);

struct OwnerReply {
    std::string Serial;
    std::int64_t Window = 0;
    int State = 0;
};
// Three lines ended by CR LF: serial, window handle, instrument state.
std::string BuildOwnerReply(const OwnerReply& reply);
// Nothing when the text has no first line; numbers that cannot be read are 0.
std::optional<OwnerReply> ParseOwnerReply(std::string_view text);

// What a receiver keeps of a WM_COPYDATA text: up to its first zero byte, at most
// kMaxServerTextBytes.
std::string ReceivedText(std::string_view data);
// The block a sender passes: the text and its terminating zero.
std::string TextBlock(std::string_view text);

}  // namespace lumora
