// The display controller's screen rendered from the host's drawing words.
#include <gtest/gtest.h>

#include "instrument/display_renderer.h"

namespace lumora::instrument {
namespace {

TEST(DisplayRendering, TheWordsAreDrawnInTheirColours) {
    EXPECT_EQ(DisplayColor(65535), 0xFFFFFFu);
    EXPECT_EQ(DisplayColor(0), 0u);
    // Blue takes the low five bits of the 16-bit word, so its full value 31 is stretched to 255.
    EXPECT_EQ(DisplayColor(31), 0x0000FFu);
    // The bar starts one pixel inside its frame, at 21, 436 against 20, 435, so both stay visible.
    // The DTXT without arguments and the unknown word must be passed over without stopping the
    // drawing.
    const DisplayPicture p = RenderDisplayScreen({"DBGR 65535 0", "DFREC 21 436 598 13 31 0 0", "DREC 20 435 600 15 0 1 0",
                                                  "DHLIN 390 240 5 0 1 0", "DVLIN 395 240 30 0 1 0",
                                                  "DTXT 100 30 9 0 0 LUMORA", "DTXT", "UNKNOWN 1 2 3"});
    EXPECT_EQ(p.At(5, 5), 0xFFFFFFu) << "background";
    EXPECT_EQ(p.At(300, 440), 0x0000FFu) << "the filled progress bar";
    EXPECT_EQ(p.At(20, 435), 0u) << "its black frame";
    EXPECT_EQ(p.At(392, 240), 0u);
    EXPECT_EQ(p.At(395, 260), 0u);
    // Counts black pixels over the 144 by 42 area of six letters, so the check does not depend on
    // exact letter shapes.
    int dark = 0;
    for (int y = 30; y < 72; ++y)
        for (int x = 100; x < 100 + 6 * 24; ++x) dark += p.At(x, y) == 0;
    EXPECT_GT(dark, 200) << "the caption's letters";
    const std::string ppm = DisplayPictureToPpm(p);
    EXPECT_EQ(ppm.rfind("P6\n640 480\n255\n", 0), 0u);
    EXPECT_EQ(ppm.size(), std::string("P6\n640 480\n255\n").size() + 640u * 480 * 3);
}

}  // namespace
}  // namespace lumora::instrument
