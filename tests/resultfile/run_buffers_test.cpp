/*
 * Allocates the run's buffers and checks their sizes against the request, then frees them twice
 * and has a repeat count of zero refused.
 */
#include "analysedrun/run_buffers.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(RunBuffers, AllocatesEveryBufferForFiveChannels) {
    RunBuffers b;
    ASSERT_TRUE(AllocRunBuffers(b, 96, 40 * 5 * 2, 2, 30));
    EXPECT_TRUE(b.Allocated);
    EXPECT_EQ(b.RunRaw.size(), 400u * 96);
    EXPECT_EQ(b.RunHeader.size(), 400u * 5);
    // The 400 lines hold two repeats each, so 200 rows of 96 values remain; 400 / (5 x 2) gives
    // the 40 points checked below.
    EXPECT_EQ(b.RunFluor.size(), 400u * 96 / 2);
    EXPECT_EQ(b.RunStageNormCp.size(), b.RunFluor.size());
    EXPECT_EQ(b.CurvePointCapacity(), 40);
    EXPECT_EQ(b.McTemp.size(), 30u);
    EXPECT_EQ(b.McDerivativeFiltered.size(), 5u * 96 * 30);
    EXPECT_EQ(b.RepeatsPerDye, 2);
    b.Raw(3, 5) = 77;
    EXPECT_EQ(b.RunRaw[3 * 96 + 5], 77);
}

TEST(RunBuffers, FreeLeavesEmptyBuffersAndCanRepeat) {
    RunBuffers b;
    ASSERT_TRUE(AllocRunBuffers(b, 8, 10, 1, 0));
    EXPECT_TRUE(FreeRunBuffers(b));
    EXPECT_FALSE(b.Allocated);
    EXPECT_TRUE(b.RunFluor.empty());
    EXPECT_TRUE(FreeRunBuffers(b));
    EXPECT_FALSE(AllocRunBuffers(b, 8, 10, 0, 0));
    EXPECT_FALSE(b.Allocated);
}

}  // namespace
}  // namespace lumora
