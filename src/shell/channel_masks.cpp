/*
 * Reduces the channel words of tubes or tests to what a run needs. ActiveChannelsOfTubes returns a
 * mask with one bit per channel, while ChannelMaskOfTests, despite its name, returns a word with
 * four bits per channel. The overloads without a tube count take it from the main window.
 */
#include "shell/channel_masks.h"

#include <algorithm>

#include "shell/main_state.h"

namespace lumora {

int ChannelMaskOfWord(int channelWord) {
    int mask = 0;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        // Any non-zero digit counts as one channel: 0x01011 gives bits 0, 1 and 3, so 0x0B.
        if (((static_cast<unsigned>(channelWord) >> (4 * channel)) & 0xFU) != 0) mask |= 1 << channel;
    }
    return mask;
}

int ActiveChannelsOfTubes(std::span<const int> tubeTypes, std::span<const int> channelWords, bool& tubeUsed,
                          bool& noChannel, int mask, int tubeCount) {
    tubeUsed = false;
    noChannel = false;
    int found = 0;
    // A negative tube count becomes 0, and the shorter span limits the loop.
    const auto count = std::min({static_cast<std::size_t>(std::max(tubeCount, 0)), tubeTypes.size(), channelWords.size()});
    for (std::size_t tube = 0; tube < count; ++tube) {
        if (tubeTypes[tube] == 0) continue;
        tubeUsed = true;
        found |= ChannelMaskOfWord(channelWords[tube]);
    }
    // The result can be 0 with noChannel still false, when the tubes need only channels outside
    // the mask.
    if (found != 0) return found & mask;
    noChannel = true;
    return mask;
}

int ActiveChannelsOfTubes(std::span<const int> tubeTypes, std::span<const int> channelWords, bool& tubeUsed,
                          bool& noChannel, int mask) {
    return ActiveChannelsOfTubes(tubeTypes, channelWords, tubeUsed, noChannel, mask, MainForm().TubeCount);
}

int ChannelMaskOfTests(std::span<const int> testIndexes, const TimedChannelsOfTest& timedChannels, int tubeCount) {
    int word = 0;
    const auto count = std::min(static_cast<std::size_t>(std::max(tubeCount, 0)), testIndexes.size());
    for (std::size_t tube = 0; tube < count; ++tube) {
        if (testIndexes[tube] >= 0 && timedChannels) word |= timedChannels(testIndexes[tube]);
    }
    // An empty callback or no tube with a test also ends here with all channels.
    return word == 0 ? kAllChannelsWord : word;
}

int ChannelMaskOfTests(std::span<const int> testIndexes, const TimedChannelsOfTest& timedChannels) {
    return ChannelMaskOfTests(testIndexes, timedChannels, MainForm().TubeCount);
}

}  // namespace lumora
