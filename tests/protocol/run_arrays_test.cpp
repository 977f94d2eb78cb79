/*
 * Checks the per-well arrays that describe a run: their empty state, the global set for the next
 * run with its short names, and the copies into another set or into an analysis frame. Copies are
 * limited by a tube count and by options for colours and analysis type, so the cases look at both
 * sides of each limit.
 */
#include "protocol/run_arrays.h"

#include <gtest/gtest.h>

#include "analysedrun/analysis_frame_data.h"

namespace lumora {
namespace {

// Most values depend on the well index, so a copy that shifts wells or mixes channels shows. A
// concentration is well * 10 + channel, for example 72 for well 7 in channel 2.
ProtocolArrays FilledArrays() {
    ProtocolArrays a;
    for (int w = 0; w < kProtocolCapacity; ++w) {
        a.PumpEnable[w] = 1;
        a.NumPump[w] = w + 10;
        a.TypePump[w] = 1 + w % 4;
        a.TypeFluor[w] = 0x21;
        for (int c = 0; c < kProtocolChannels; ++c) a.Concentration[c][w] = static_cast<float>(w * 10 + c);
        a.InfoPump[0][w] = a.InfoPump[1][w] = "S_" + std::to_string(w);
        a.PumpCopy[w] = ((w + 1) << RowWord::RowShift) | RowWord::ColumnOrder;
        a.ColorPump[w] = 0x112233;
        a.TypeTest[w] = w % 3;
        a.TubeCode[w] = w;
    }
    a.TypeAnalysis = 0x2000;
    a.NumProtocol = "P_7";
    return a;
}

TEST(RunArrays, EmptySetHasNoTubesAndPaletteColours) {
    const ProtocolArrays a;
    EXPECT_EQ(a.PumpEnable[0], 0);
    EXPECT_EQ(a.TypeTest[383], -1);
    EXPECT_EQ(a.InfoPump[1][5], "-");
    EXPECT_NE(a.ColorPump[0], a.ColorPump[1]);
    // The palette's second shade of the first colour is 8 brighter in its non-zero parts.
    EXPECT_NE(a.ColorPump[0], a.ColorPump[24]);
}

TEST(RunArrays, NamesAddressTheNextRunSet) {
    // Run_NumPump is another name for the array inside NextRunArrays, not a copy, so writes are
    // visible both ways.
    Run_NumPump[3] = 42;
    EXPECT_EQ(NextRunArrays.NumPump[3], 42);
    NextRunArrays.NumProtocol = "x";
    EXPECT_EQ(Run_NumProtocol, "x");
    // The set is global, so it is put back to its defaults for the cases that follow.
    NextRunArrays = ProtocolArrays();
}

TEST(RunArrays, StoreWritesOnlyWellsBelowTheTubeCountAndTheAskedParts) {
    const ProtocolArrays from = FilledArrays();
    ProtocolArrays to;
    const ProtocolArrays before = to;
    // With no options the number still goes along, while colours and analysis type stay behind. A
    // count of 96 writes indexes 0 to 95 only.
    StoreProtocolArrays(from, to, 96, {});
    EXPECT_EQ(to.NumPump[95], from.NumPump[95]);
    EXPECT_EQ(to.NumPump[96], before.NumPump[96]);
    EXPECT_EQ(to.InfoPump[1][0], "S_0");
    EXPECT_EQ(to.ColorPump[0], before.ColorPump[0]);
    EXPECT_EQ(to.TypeAnalysis, before.TypeAnalysis);
    EXPECT_EQ(to.NumProtocol, "P_7");
    StoreProtocolArrays(from, to, 96, {.Colors = true, .TypeAnalysis = true});
    EXPECT_EQ(to.ColorPump[0], 0x112233);
    EXPECT_EQ(to.ColorPump[96], before.ColorPump[96]);
    EXPECT_EQ(to.TypeAnalysis, 0x2000);
}

TEST(RunArrays, AnalysisSetRoundTripsThroughTheFrame) {
    AnalysisFrameData frame;
    const ProtocolArrays from = FilledArrays();
    StoreAnalysisArrays(from, frame, 384, {.Colors = true, .TypeAnalysis = true});
    EXPECT_EQ(frame.TestKind, 0) << "a save to the open analysis never writes its kind";
    // The frame keeps concentrations in one flat array, channel after channel, so channel 2, well
    // 7 lies at 2 * kMaxTubes + 7.
    EXPECT_EQ(frame.TubeConc[2 * kMaxTubes + 7], 72.0f);
    ProtocolArrays back = ReadAnalysisArrays(frame);
    // The frame did not take the analysis type, so it is filled in by hand before the whole sets
    // are compared.
    back.TypeAnalysis = from.TypeAnalysis;
    EXPECT_EQ(back, from);
}

}  // namespace
}  // namespace lumora
