/*
 * Carries text commands and their answers over the USB device's vendor requests. Open obtains a
 * handle byte that Command, Reset and Close pass as the request index, and Close gives it back.
 * Open has to succeed before Command, since the handle starts at -1.
 */
#include "device/can_channels.h"

#include <algorithm>
#include <vector>

namespace lumora {
namespace {

constexpr std::uint8_t kCommandRequest = 0x40;
constexpr std::uint8_t kAnswerRequest = 0x41;
constexpr std::uint8_t kOpenRequest = 0x42;
constexpr std::uint8_t kCloseRequest = 0x43;
constexpr std::uint8_t kResetRequest = 0x44;
constexpr std::uint8_t kRefusedBit = 0x80;

}  // namespace

CANChannels::CANChannels(CyDev& device, int channel, int polls, PauseFunction pause)
    : device_(device), channel_(channel), polls_(polls), pause_(std::move(pause)) {}

CANChannels::~CANChannels() {
    // Close sends nothing when no channel is open. A refused close is tried once more after a
    // reset, so the device must outlive this object.
    if (!Close()) {
        Reset();
        Close();
    }
}

int CANChannels::ByteRequest(std::uint8_t request, std::uint16_t index) {
    std::uint8_t byte = 0;
    return device_.VendorRequestIn({&byte, 1}, request, 0, index) == 1 ? byte : -1;
}

bool CANChannels::Open() {
    const int byte = ByteRequest(kOpenRequest, static_cast<std::uint16_t>(channel_));
    // The refused bit marks failure, so a usable handle lies in 0 to 0x7F: 0x05 is kept, 0x85 is
    // refused.
    if (byte < 0 || (byte & kRefusedBit) != 0) return false;
    channelHandle_ = byte;
    return true;
}

bool CANChannels::Close() {
    if (channelHandle_ < 0) return true;
    const int byte = ByteRequest(kCloseRequest, static_cast<std::uint16_t>(channelHandle_));
    if (byte < 0 || (byte & kRefusedBit) != 0) return false;
    channelHandle_ = -1;
    return true;
}

bool CANChannels::Reset() {
    if (channelHandle_ >= 0) ByteRequest(kResetRequest, static_cast<std::uint16_t>(channelHandle_));
    return true;
}

bool CANChannels::Command(const std::string& text, std::string& answer, std::size_t size) {
    const auto handle = static_cast<std::uint16_t>(channelHandle_);
    std::vector<std::uint8_t> line(text.begin(), text.end());
    line.push_back(0);
    device_.VendorRequestOut(line, kCommandRequest, 0, handle);
    std::vector<std::uint8_t> buffer(std::min(size, kAnswerSize));
    int got = 0;
    // The first poll comes at once: an answer that is ready costs no pause.
    for (int poll = 0; poll <= polls_; ++poll) {
        if (poll > 0) pause_(std::chrono::milliseconds(1));
        got = device_.VendorRequestIn(buffer, kAnswerRequest, 0, handle);
        // Zero bytes means no answer yet and is polled again; -1 is a failed request and ends the
        // loop as well.
        if (got != 0) break;
    }
    if (got <= 0) return false;
    const auto end = std::find(buffer.begin(), buffer.begin() + got, std::uint8_t{0});
    answer.assign(buffer.begin(), end);
    return true;
}

}  // namespace lumora
