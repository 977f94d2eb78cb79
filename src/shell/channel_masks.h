// Channel words (4 bits per optical channel j = 0 Fam .. 4 Cy5.5 in bits 4j to 4j+3; 0x11111
// all five) and channel masks (bit j for channel j) of the tubes and tests of a run.
#pragma once

#include <functional>
#include <span>

namespace lumora {

inline constexpr int kChannelCount = 5;
// The item of a channel box that stands for all channels, after the five channels.
inline constexpr int kAllChannelsItem = 5;
inline constexpr int kAllChannelsWord = 0x11111;

// Mask of the channels whose 4 bits in the word are not all zero.
int ChannelMaskOfWord(int channelWord);

// Channels that the used tubes (type not 0) among the first `tubeCount` need, restricted
// to `mask`. `tubeUsed` tells whether any tube is used; when no used tube needs a channel,
// `noChannel` is set and the mask comes back unchanged.
int ActiveChannelsOfTubes(std::span<const int> tubeTypes, std::span<const int> channelWords, bool& tubeUsed,
                          bool& noChannel, int mask, int tubeCount);
// The same over the main window's tube count.
int ActiveChannelsOfTubes(std::span<const int> tubeTypes, std::span<const int> channelWords, bool& tubeUsed,
                          bool& noChannel, int mask);

// The `Timed_Channels` word of a test of the test table, by test index.
using TimedChannelsOfTest = std::function<int(int testIndex)>;

// OR of the tests' channel words over the tubes that have a test (index not negative);
// 0x11111 when that OR is 0.
int ChannelMaskOfTests(std::span<const int> testIndexes, const TimedChannelsOfTest& timedChannels, int tubeCount);
int ChannelMaskOfTests(std::span<const int> testIndexes, const TimedChannelsOfTest& timedChannels);

}  // namespace lumora
