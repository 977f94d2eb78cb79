#include "shell/channel_masks.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumora {
namespace {

TEST(ChannelMasks, ActiveChannelsOfTubes) {
    std::vector<int> types(96, 0);
    std::vector<int> words(96, 0x11111);
    bool used = true;
    bool none = false;
    EXPECT_EQ(ActiveChannelsOfTubes(types, words, used, none, 0x1F, 96), 0x1F);
    EXPECT_FALSE(used);
    EXPECT_TRUE(none);

    types[5] = 1;
    words[5] = 0x00101;
    EXPECT_EQ(ActiveChannelsOfTubes(types, words, used, none, 255, 96), 5);
    EXPECT_TRUE(used);
    EXPECT_FALSE(none);
    // The instrument's mask restricts the result.
    EXPECT_EQ(ActiveChannelsOfTubes(types, words, used, none, 0x04, 96), 4);

    // A used tube without channels: the mask comes back and the flag says so.
    words[5] = 0;
    EXPECT_EQ(ActiveChannelsOfTubes(types, words, used, none, 0x07, 96), 7);
    EXPECT_TRUE(used);
    EXPECT_TRUE(none);

    // Only tubes below the tube count count, and any of a channel's four bits marks it.
    types[40] = 2;
    words[40] = 0x80000;
    EXPECT_EQ(ActiveChannelsOfTubes(types, words, used, none, 255, 32), 255);
    EXPECT_TRUE(none);
    EXPECT_EQ(ActiveChannelsOfTubes(types, words, used, none, 255, 96), 0x10);
}

TEST(ChannelMasks, ChannelMaskOfTests) {
    std::vector<int> tests(96, -1);
    const std::vector<int> timed = {0x00011, 0x01000, 0x00100};
    const TimedChannelsOfTest lookup = [&timed](int index) { return timed.at(static_cast<std::size_t>(index)); };
    EXPECT_EQ(ChannelMaskOfTests(tests, lookup, 96), 0x11111);
    tests[3] = 0;
    tests[10] = 1;
    EXPECT_EQ(ChannelMaskOfTests(tests, lookup, 96), 0x01011);
    tests[90] = 2;
    EXPECT_EQ(ChannelMaskOfTests(tests, lookup, 48), 0x01011);
    EXPECT_EQ(ChannelMaskOfTests(tests, lookup, 96), 0x01111);
}

}  // namespace
}  // namespace lumora
