/*
 * Checks how tubes are gathered into replicate groups, how mean and variation are computed over a
 * group, and how a content is read from a calibration line. Each test fills a bare frame by hand,
 * with replicate codes, cycles, quantities or melting peaks, and then calls one function that
 * writes its results back into the same frame. CalculateInfoCopy forms the groups itself, so the
 * statistics tests do not call BuildReplicateGroups first. Results lie by channel and then tube
 * with a stride of 96, so cell 96 + t is channel 1 of tube t.
 */
#include "analysis/replicates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace lumora {
namespace {

// Replicate code: sequence number in bits 8-19, parity in bit 0, "repeats the sample before"
// in bit 1.
int Code(int sequence, int parity, bool repeat) { return (sequence << 8) | parity | (repeat ? 2 : 0); }

// Only channel 0 is in use, and each replicate code is 0. Such a tube joins no group, so a test
// sets codes just for the tubes it is about.
std::unique_ptr<AnalysisFrameData> Plate() {
    auto frame = std::make_unique<AnalysisFrameData>();
    frame->TubeCount = 96;
    frame->TubeCopyCode.fill(0);
    for (int t = 0; t < 96; ++t) frame->TubeChannelMask[static_cast<std::size_t>(t)] = 0x1;
    return frame;
}

TEST(ReplicateGroups, TwoSamplesOfThreeTubes) {
    auto f = Plate();
    for (int s = 1; s <= 6; ++s) {
        // Parity changes from one sample to the next, and the first tube of each sample lacks the
        // repeat bit. Tube A2 gets 0x202 (number 2, parity 0, repeat) and A4 gets 0x401 (number 4,
        // parity 1, start of a sample).
        f->TubeCopyCode[static_cast<std::size_t>(s - 1)] = Code(s, s <= 3 ? 0 : 1, s != 1 && s != 4);
        f->TubeName[static_cast<std::size_t>(s - 1)] = s <= 3 ? "alpha" : "beta";
    }
    BuildReplicateGroups(*f, 8, PlateGeometry{});
    const auto& g = f->Replicates;
    ASSERT_EQ(g.ReplicateGroupCount, 2);
    EXPECT_EQ(g.ReplicateGroupWells[0], "A1,A2,A3");
    EXPECT_EQ(g.ReplicateGroupWells[1], "A4,A5,A6");
    EXPECT_EQ(g.ReplicateGroupSample[1], "beta");
    // The first index is the group and the second the tube: A3 belongs to group 0.
    EXPECT_EQ(g.ReplicateGroupMember[0][2], 1);
}

TEST(ReplicateGroups, TubeOfTheRightParityWithoutTheRepeatBitIsLeftOut) {
    auto f = Plate();
    f->TubeCopyCode[0] = Code(1, 0, false);
    // Same parity as A1 but no repeat bit: A2 neither joins A1's group nor opens one, and A3 still
    // joins A1.
    f->TubeCopyCode[1] = Code(2, 0, false);
    f->TubeCopyCode[2] = Code(3, 0, true);
    BuildReplicateGroups(*f, 8, PlateGeometry{});
    ASSERT_EQ(f->Replicates.ReplicateGroupCount, 1);
    EXPECT_EQ(f->Replicates.ReplicateGroupWells[0], "A1,A3");
}

TEST(ReplicateGroups, GroupingContinuesPastAMissingSequenceNumber) {
    auto f = Plate();
    f->TubeCopyCode[0] = Code(1, 0, false);
    f->TubeCopyCode[1] = Code(2, 0, true);
    f->TubeCopyCode[5] = Code(4, 1, false);  // number 3 is missing
    f->TubeCopyCode[6] = Code(5, 1, true);
    BuildReplicateGroups(*f, 8, PlateGeometry{});
    ASSERT_EQ(f->Replicates.ReplicateGroupCount, 2);
    EXPECT_EQ(f->Replicates.ReplicateGroupWells[1], "A6,A7");
}

TEST(ReplicateGroups, OnlySelectedTubesOutsideTheFamilyTypes) {
    auto f = Plate();
    f->TubeCopyCode[0] = Code(1, 0, false);
    f->TubeCopyCode[1] = Code(2, 0, true);
    f->TubeCopyCode[2] = Code(3, 1, false);
    f->TubeCopyCode[3] = Code(4, 1, true);
    f->Tube_Selected[2] = 1;
    f->Tube_Selected[3] = 1;
    // Type 0 groups only selected tubes, so A1 and A2 drop out although their codes form a proper
    // pair; the tests with type 8 need no selection.
    BuildReplicateGroups(*f, 0, PlateGeometry{});
    ASSERT_EQ(f->Replicates.ReplicateGroupCount, 1);
    EXPECT_EQ(f->Replicates.ReplicateGroupWells[0], "A3,A4");
}

TEST(ReplicateStatistics, ASingleTubeHasNoVariation) {
    auto f = Plate();
    // With one value the n - 1 of the standard deviation would be 0; the variation is expected as
    // 0 instead.
    f->TubeCopyCode[0] = Code(1, 0, false);
    f->CtValue[0] = 25.0;
    f->ConcValue[0] = 300.0;
    CalculateInfoCopy(*f, 8, ResultViewState{}, PlateGeometry{});
    EXPECT_DOUBLE_EQ(f->Replicates.ReplicateMeanCt[0], 25.0);
    EXPECT_DOUBLE_EQ(f->Replicates.ReplicateCvCt[0], 0.0);
    EXPECT_DOUBLE_EQ(f->Replicates.ReplicateMeanConc[0], 300.0);
    EXPECT_DOUBLE_EQ(f->Replicates.ReplicateCvConc[0], 0.0);
}

// A tube without a cycle (none, or a curve under the threshold) and so without a quantity counts
// as 0 in its group: the mean falls and the variation rises.
TEST(ReplicateStatistics, AMissingValueCountsAsZero) {
    for (const double missing : {-1.0, 0.0}) {
        SCOPED_TRACE(missing);
        auto f = Plate();
        for (int t = 0; t < 3; ++t) f->TubeCopyCode[static_cast<std::size_t>(t)] = Code(t + 1, 0, t > 0);
        f->CtValue = {20.0, missing, 22.0};
        f->ConcValue = {300.0, -1.0, 500.0};
        CalculateInfoCopy(*f, 8, ResultViewState{}, PlateGeometry{});
        const auto& r = f->Replicates;
        EXPECT_DOUBLE_EQ(r.ReplicateMeanCt[0], 14.0);
        // The variation uses the sample deviation (n - 1) in percent of the mean. For 20, 0 and 22
        // the mean is 14, the squared deviations 36 + 196 + 64 = 296, and 296 / 2 = 148.
        EXPECT_NEAR(r.ReplicateCvCt[0], std::sqrt(148.0) / 14.0 * 100.0, 1e-12);
        EXPECT_DOUBLE_EQ(r.ReplicateMeanConc[0], 800.0 / 3.0);
        EXPECT_NEAR(r.ReplicateCvConc[0], std::sqrt(570000.0 / 9.0) / (800.0 / 3.0) * 100.0, 1e-9);
        // The channel is not used by the group's first tube: nothing is computed for it.
        EXPECT_EQ(r.ReplicateMeanCt[static_cast<std::size_t>(1 * 96 + 0)], 0.0);
    }
}

TEST(ReplicateStatistics, MeltingModesUsePeaksAndRoundTheVariation) {
    auto f = Plate();
    f->TubeCopyCode[0] = Code(1, 0, false);
    f->TubeCopyCode[1] = Code(2, 0, true);
    f->Tube_Selected[0] = 1;  // type 7 groups the selected tubes only
    f->Tube_Selected[1] = 1;
    // Peaks are indexed by tube, then channel. The first peak takes the place of Ct and the second
    // that of the quantity: (78 + 79) / 2 = 78.5 and (70 + 71) / 2 = 70.5.
    f->McPeaks[0][0] = {78.0, 70.0};
    f->McPeaks[1][0] = {79.0, 71.0};
    CalculateInfoCopy(*f, 7, ResultViewState{}, PlateGeometry{});
    EXPECT_DOUBLE_EQ(f->Replicates.ReplicateMeanCt[0], 78.5);
    EXPECT_DOUBLE_EQ(f->Replicates.ReplicateMeanConc[0], 70.5);
    EXPECT_DOUBLE_EQ(f->Replicates.ReplicateCvCt[0], 0.9);  // 0.7071 / 78.5 x 100 = 0.90
}

TEST(GmoContent, CalibrationLineThroughTwoStandards) {
    auto f = Plate();
    auto set = [&](int t, double fam, double hex) {
        f->CtValue[static_cast<std::size_t>(t)] = fam;
        f->CtValue[static_cast<std::size_t>(96 + t)] = hex;
    };
    f->TubeUsed[0] = 1;
    f->TubeConc[0] = 1.0f;
    set(0, 20.0, 26.6);
    f->TubeUsed[1] = 1;
    f->TubeConc[1] = 10.0f;
    set(1, 20.0, 23.3);
    f->TubeUsed[2] = 2;
    set(2, 20.0, 24.95);
    f->TubeUsed[3] = 2;
    set(3, 20.0, -1.0);
    f->TubeUsed[4] = 2;
    set(4, -1.0, 25.0);
    CalculateGmiContent(*f);
    // The line gives log10 of the concentration from the difference of channel 1 minus channel 0.
    // The standards give 6.6 for log10(1) = 0 and 3.3 for log10(10) = 1, hence slope -1 / 3.3 and
    // intercept 2. Tube 2 has 4.95, so 2 - 1.5 = 0.5 and 10^0.5 = 3.162.
    EXPECT_NEAR(f->GmiIntercept, 2.0, 1e-9);
    EXPECT_NEAR(f->GmiSlope, -0.30303, 1e-5);
    EXPECT_NEAR(f->GmiContent[2], 3.162, 0.001);
    EXPECT_EQ(f->GmiMark[2], 1);
    // No cycle on channel 1 gives the fixed content 0.001, while no cycle on channel 0 gives -1,
    // yet with the mark set.
    EXPECT_EQ(f->GmiContent[3], 0.001);
    EXPECT_EQ(f->GmiContent[4], -1.0);
    EXPECT_EQ(f->GmiMark[4], 1);
    // A standard keeps its given concentration.
    EXPECT_EQ(f->GmiContent[1], 10.0);
}

TEST(GmoContent, NoCalibrationLineWithoutTwoDistinctStandards) {
    auto f = Plate();
    for (int t = 0; t < 2; ++t) {
        f->TubeUsed[static_cast<std::size_t>(t)] = 1;
        f->TubeConc[static_cast<std::size_t>(t)] = t == 0 ? 1.0f : 10.0f;
        f->CtValue[static_cast<std::size_t>(t)] = 20.0;
        f->CtValue[static_cast<std::size_t>(96 + t)] = 25.0;  // the same difference twice
    }
    f->CtValue[2] = 20.0;
    f->CtValue[96 + 2] = 24.0;
    std::vector<AnalysisMessage> messages;
    // Both differences are 5, so a line through them has no finite slope. One message reports
    // this; the message list is optional, as the test above leaves it out.
    CalculateGmiContent(*f, &messages);
    EXPECT_EQ(f->GmiContent[2], -1.0);
    EXPECT_EQ(f->GmiMark[2], 0);
    EXPECT_EQ(messages.size(), 1u);
}

}  // namespace
}  // namespace lumora
