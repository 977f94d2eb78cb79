/*
 * Passes its arguments on to ActiveChannelsOfTubes and drops both flag results, so callers get
 * only the returned int.
 */
#include "resultfile/used_channels.h"

#include "shell/channel_masks.h"

namespace lumora {

int UsedChannelMaskOfTubes(std::span<const int> tubeTypes, std::span<const int> channelWords, int tubeCount) {
    bool used = false;
    bool none = false;
    return ActiveChannelsOfTubes(tubeTypes, channelWords, used, none, 255, tubeCount);
}

}  // namespace lumora
