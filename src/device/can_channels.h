// The text channel to one controller of a plate instrument (2 optics, 3 thermal, 4 drive and
// lid, 5 display), carried by vendor requests of its CyDev: open, command and answer, close.
#pragma once

#include <cstddef>
#include <string>

#include "device/cy_dev.h"
#include "device/pause.h"

namespace lumora {

class CANChannels {
public:
    // Longest answer a controller gives.
    static constexpr std::size_t kAnswerSize = 64;

    CANChannels(CyDev& device, int channel, int polls, PauseFunction pause = RealPause());
    ~CANChannels();
    CANChannels(const CANChannels&) = delete;
    CANChannels& operator=(const CANChannels&) = delete;

    bool Open();
    // True at once when the channel is not open; false (channel left open) when refused.
    bool Close();
    bool Reset();
    // Sends the line and polls for its answer up to Polls() + 1 times, about a millisecond
    // apart. The answer is the text the controller gave, up to its first zero byte and never
    // longer than `size` (at most kAnswerSize) bytes.
    bool Command(const std::string& text, std::string& answer, std::size_t size = kAnswerSize);

    int Channel() const { return channel_; }
    int Polls() const { return polls_; }
    int ChannelHandle() const { return channelHandle_; }

private:
    // One-byte IN request on the channel; the byte, or -1.
    int ByteRequest(std::uint8_t request, std::uint16_t index);

    CyDev& device_;
    int channel_;
    int polls_;
    int channelHandle_ = -1;
    PauseFunction pause_;
};

}  // namespace lumora
