/*
 * Pins what a freshly constructed AnalysisFrameData holds before anything is loaded: position
 * tables filled in, result and window fields at -1, counters at zero.
 */
#include "analysedrun/analysis_frame_data.h"

#include <gtest/gtest.h>

#include <memory>

namespace lumora {
namespace {

TEST(AnalysisFrameData, ConstructionValues) {
    const auto f = std::make_unique<AnalysisFrameData>();
    EXPECT_EQ(f->TubeNumber[0], 1);
    EXPECT_EQ(f->TubeNumber[383], 384);
    // The position sits above the low byte: index 9 is tube 10, so the code is 10 x 256 = 2560.
    EXPECT_EQ(f->TubeCopyCode[9], 10 << 8);
    for (double v : f->CtValue) ASSERT_EQ(v, -1.0);
    for (double v : f->ConcLogValue) ASSERT_EQ(v, -1.0);
    EXPECT_EQ(f->GmiContent[100], -1.0);
    EXPECT_EQ(f->GmiDeltaCt[100], 0.0);
    EXPECT_EQ(f->ConcLogMax[4], -1.0);
    EXPECT_EQ(f->MutationName[2], "Var_3");
    EXPECT_EQ(f->McTempWindow[11], -1.0);
    EXPECT_EQ(f->MutationLimitLow, 2.0);
    EXPECT_EQ(f->MutationLimitHigh, 5.0);
    EXPECT_EQ(f->FileVersion, 1.0);
    EXPECT_EQ(f->PointsCount, 0);
    EXPECT_EQ(f->ChannelMaxFluorAtCp[0], 0.0);
}

}  // namespace
}  // namespace lumora
