// The channels the loaded tubes use (UsedChannelMask): a unit of its own because the shell's
// channel helpers and the frame's data name their channel count alike.
#pragma once

#include <span>

namespace lumora {

// ActiveChannelsOfTubes of the tube types and channel-role words with mask 255.
int UsedChannelMaskOfTubes(std::span<const int> tubeTypes, std::span<const int> channelWords, int tubeCount);

}  // namespace lumora
