// The frame of the results table and its shared page of the types 0 to 3: tube order, row
// heights, the dispatch, the invalid-tube rule, the additional-standards grid.
#include <gtest/gtest.h>

#include "interpretation/result_table.h"
#include "page_fixture.h"
#include "shell/value_text.h"

namespace lumora {
namespace {

using test::kDot;

class QuantityPage : public test::PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        for (int t = 0; t < 8; ++t) frame->TubeChannelMask[static_cast<std::size_t>(t)] = 0x21;  // Fam target, Hex control
        SetCt(0, 0, 23.46);
        SetCt(1, 0, 28.04);
        frame->ConcValue[Cell(0, 0)] = 1234.5;
        SetCt(1, 1, 27.0);  // negative with a working control
        // Tube 2: neither target nor control.
        frame->TubeChannelMask[3] = 0x1;  // no control: a missing target is negative
    }
};

TEST(ResultTableTexts, CyclesAreFixedWithOneDecimal) {
    EXPECT_EQ(CycleText(23.46, kDot), "23.5");
    EXPECT_EQ(CycleText(-1.0, kDot), "-1.0");
    EXPECT_EQ(CycleText(-1.0, NumberSeparators{",", " "}), "-1,0");
    EXPECT_EQ(CycleText(0.0, kDot), "0.0");
}

TEST(ResultTableTexts, ATubeIsInvalidOnlyWhenNoTargetAndNoControlCarryAResult) {
    auto frame = std::make_unique<AnalysisFrameData>();
    frame->TubeCount = 4;
    frame->TubeChannelMask[0] = 0x21;   // Fam target, Hex control
    frame->TubeChannelMask[1] = 0x1;    // no control
    frame->TubeChannelMask[2] = 0x21;
    frame->TubeChannelMask[3] = 0x221;  // two controls: the last one counts
    frame->ChannelValid[static_cast<std::size_t>(frame->Cell(1, 2))] = 1;
    frame->ChannelValid[static_cast<std::size_t>(frame->Cell(1, 3))] = 1;
    EXPECT_TRUE(IsTubeInvalid(*frame, 0));
    EXPECT_FALSE(IsTubeInvalid(*frame, 1));
    EXPECT_FALSE(IsTubeInvalid(*frame, 2));
    EXPECT_TRUE(IsTubeInvalid(*frame, 3));
    frame->ChannelValid[static_cast<std::size_t>(frame->Cell(0, 3))] = 1;
    EXPECT_FALSE(IsTubeInvalid(*frame, 3));
}

TEST_F(QuantityPage, NameCyclesAndQuantityOrTheInvalidWord) {
    for (int type : {0, 1, 2}) {
        Fill(type);
        EXPECT_EQ(result.Cell(1, 1), "S1");
        EXPECT_EQ(result.Cell(2, 1), "23.5");
        EXPECT_EQ(result.Cell(3, 1), "28.0");
        EXPECT_EQ(result.Cell(4, 1), ValueToText4(1234.5, kDot));
        EXPECT_EQ(result.Cell(4, 2), ValueToText4(-1.0, kDot)) << type;  // negative, control worked
        EXPECT_EQ(result.Cell(2, 3), "-1.0");
        EXPECT_EQ(result.Cell(4, 3), "INVALID") << type;  // target and control both failed
        EXPECT_EQ(result.Cell(4, 4), ValueToText4(-1.0, kDot)) << type;  // no control to fail
    }
    // The melting-curve page has no invalid tube.
    Fill(3);
    EXPECT_EQ(result.Cell(4, 3), ValueToText4(-1.0, kDot));
}

TEST_F(QuantityPage, TheChosenTubeOrderDecidesTheRows) {
    // Column order on a 2 x 4 plate: position 1 shows well B1 (tube 4).
    input.Modes.LocateRow = false;
    input.Modes.LocateColumn = true;
    Fill(2);
    EXPECT_EQ(result.Cell(1, 2), "S5");
    // Protocol order: position 0 names tube 3, the other positions no tube and keep their texts.
    input.Modes.LocateColumn = false;
    input.Modes.LocateProtocol = true;
    input.ProtocolRowWell = [](int row) { return row == 0 ? 3 : -1; };
    result.SetCell(1, 2, "kept");
    Fill(2);
    EXPECT_EQ(result.Cell(1, 1), "S4");
    EXPECT_EQ(result.Cell(1, 2), "kept");
    ClearResultGrid(result, 8);
    EXPECT_EQ(result.Cell(1, 1), "");
}

TEST_F(QuantityPage, ATypeWithoutAPageKeepsItsTextsButNotItsTallRows) {
    for (int type = 0; type <= 20; ++type) EXPECT_TRUE(ResultTableFills(type)) << type;
    result.SetCell(2, 1, "old");
    result.SetRowHeight(1, 60);
    EXPECT_FALSE(ResultTableFills(21));
    Fill(21);
    EXPECT_EQ(result.Cell(2, 1), "old");
    EXPECT_EQ(result.RowHeight(1), kResultRowHeight);  // rows taller than one line return to 20
}

TEST_F(QuantityPage, TheAdditionalStandardsGridListsOnlyTheStandardsOfALoadedRun) {
    additional.SetCell(1, 5, "old");
    Fill(21);  // no file loaded: every row is emptied, whatever the type
    EXPECT_EQ(additional.Cell(1, 5), "");

    input.AddRunLoaded = true;
    frame->AddRunTubeUsed[2] = 1;
    frame->AddRunTubeUsed[3] = 2;  // a sample takes no row
    frame->AddRunTubeUsed[6] = 1;
    frame->AddRunTubeName[2] = "St1";
    frame->AddRunTubeName[6] = "St2";
    frame->AddRunCtValue.fill(-1.0);
    frame->AddRunCtValue[Cell(0, 2)] = 18.04;
    frame->AddRunCtValue[Cell(2, 6)] = 30.0;
    frame->AddRunTubeConc[0 * kMaxTubes + 2] = 1000.0f;
    frame->AddRunTubeConc[2 * kMaxTubes + 6] = 10.0f;
    additional.SetCell(1, 5, "below the last row");
    Fill(1);
    EXPECT_EQ(additional.Cell(0, 1), "2");
    EXPECT_EQ(additional.Cell(1, 1), "St1");
    EXPECT_EQ(additional.Cell(2, 1), "18.0");
    EXPECT_EQ(additional.Cell(3, 1), ValueToText(1000.0, kDot));
    EXPECT_EQ(additional.Cell(0, 2), "6");
    EXPECT_EQ(additional.Cell(2, 2), "-1.0");  // the target channel (Fam) of tube 6 has no Ct
    EXPECT_EQ(additional.Cell(1, 5), "below the last row");
    // The per-channel page in concentration mode 3 takes the shown channel (all dyes: Fam).
    input.BoxAllChannel = 3;
    input.FluorType = 2;
    Fill(6);
    EXPECT_EQ(additional.Cell(2, 2), "30.0");
    EXPECT_EQ(additional.Cell(3, 2), ValueToText(10.0, kDot));
    input.FluorType = 5;
    Fill(6);
    EXPECT_EQ(additional.Cell(2, 1), "18.0");
}

}  // namespace
}  // namespace lumora
