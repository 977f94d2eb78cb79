// The GMO page, the two-dye mutation page and the per-channel page.
#include <gtest/gtest.h>

#include "page_fixture.h"
#include "shell/value_text.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

using test::kDot;

class TwoDyePages : public test::PageFixture {};

TEST_F(TwoDyePages, GmoContentFromTheStandardsLineWithItsDeltaAboveOneHundredth) {
    // Standards: Hex - Fam of 0 at 1 %, of 1 at 10 %: the content is 10 to the power of the delta.
    frame->TubeUsed.fill(2);
    frame->TubeUsed[0] = frame->TubeUsed[1] = 1;
    frame->TubeConc[0] = 1.0f;
    frame->TubeConc[1] = 10.0f;
    SetCt(0, 0, 20.0);
    SetCt(1, 0, 20.0);
    SetCt(0, 1, 20.0);
    SetCt(1, 1, 21.0);
    SetCt(0, 2, 22.0);  // delta -2: exactly 0.01
    SetCt(1, 2, 20.0);
    SetCt(0, 6, 22.000001);  // just below 0.01
    SetCt(1, 6, 20.0);
    SetCt(0, 7, 21.999999);  // just above
    SetCt(1, 7, 20.0);
    SetCt(0, 3, 25.0);  // no Hex: content 0.001
    SetCt(1, 4, 25.0);  // no Fam: no content
    Fill(4);
    EXPECT_EQ(result.Cell(1, 3), "S3");
    EXPECT_EQ(result.Cell(2, 3), "22.0");
    EXPECT_EQ(result.Cell(3, 3), "20.0");
    EXPECT_EQ(result.Cell(4, 3), "-2.0");
    EXPECT_EQ(result.Cell(5, 3), "0.0");
    EXPECT_EQ(result.Cell(4, 7), "");
    EXPECT_EQ(result.Cell(4, 8), "-2.0");
    EXPECT_EQ(result.Cell(4, 2), "1.0");  // a standard shows its own content
    EXPECT_EQ(result.Cell(5, 2), "10.0");
    EXPECT_EQ(result.Cell(4, 4), "");
    EXPECT_EQ(result.Cell(5, 4), "0.0");
    EXPECT_EQ(result.Cell(4, 5), "");
    EXPECT_EQ(result.Cell(5, 5), "-1.0");
    EXPECT_EQ(result.Cell(5, 6), "-1.0");  // neither dye

    // With one usable standard there is no line: no content anywhere.
    frame->TubeConc[1] = 0.0f;
    Fill(4);
    for (int row = 1; row <= 8; ++row) {
        EXPECT_EQ(result.Cell(4, row), "") << row;
        EXPECT_EQ(result.Cell(5, row), "-1.0") << row;
    }
}

TEST_F(TwoDyePages, TwoDyeVerdictsAtTheBordersOfTheLevels) {
    frame->AmpPointsCount = 40;
    struct Case {
        double fam, hex, low, high;
        int method;
        const char* verdict;
        const char* delta;
    };
    const Case cases[] = {
        {25.0, 25.0, 1.0, 5.0, 3, "+-", "0.0"},   // equal cycles
        {25.0, 26.9, 2.0, 5.0, 3, "+-", "1.9"},   // below the heterozygote level
        {25.0, 27.0, 2.0, 5.0, 3, "?", "2.0"},    // at it
        {25.0, 30.0, 2.9, 5.0, 3, "?", "5.0"},    // at the homozygote level
        {30.5, 25.0, 2.9, 5.0, 3, "--", "5.5"},   // above it, Fam later
        {25.0, 30.5, 2.9, 5.9, 3, "++", "5.5"},   // the levels are cut to whole numbers
        {25.3, -1.0, 2.0, 5.0, 3, "++", ">14"},   // only Fam: 40 - 25.3 cut
        {25.3, -1.0, 2.0, 15.0, 3, "+?", ">14"},  // below the homozygote level
        {25.3, -1.0, 2.0, 14.0, 3, "++", ">14"},  // at it
        {-1.0, 30.0, 2.0, 5.0, 3, "--", ">10"},   // only Hex
        {-1.0, 30.0, 2.0, 11.0, 3, "?-", ">10"},
        {-1.0, -1.0, 2.0, 5.0, 3, "??", ""},      // neither, a curve method
        {-1.0, -1.0, 2.0, 5.0, 0, "", ""},        // neither, raw data
    };
    for (const Case& c : cases) {
        SetCt(0, 0, c.fam);
        SetCt(1, 0, c.hex);
        frame->MutationLimitLow = c.low;
        frame->MutationLimitHigh = c.high;
        input.CpCtMethodItem = c.method;
        Fill(5);
        EXPECT_EQ(result.Cell(2, 1), c.verdict) << c.fam << " " << c.hex << " " << c.low << " " << c.high;
        EXPECT_EQ(result.Cell(3, 1), c.delta) << c.fam << " " << c.hex;
        EXPECT_EQ(result.Cell(4, 1), CycleText(c.fam, kDot));
        EXPECT_EQ(result.Cell(5, 1), CycleText(c.hex, kDot));
    }
}

class AllChannelsPage : public test::PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        Test().Type_Analysis = TestKind::RelativeNorm;
        for (int t = 0; t < 8; ++t) frame->TubeChannelMask[static_cast<std::size_t>(t)] = 0x11111;
        SetCt(0, 0, 35.0);
        SetCt(1, 0, 22.26);
        frame->ConcValue[Cell(1, 0)] = 12345.0;
        SetCt(2, 0, 30.0);  // a Ct without a quantity
    }
};

TEST_F(AllChannelsPage, ModeZeroShowsTheFiveCyclesInTheirColumns) {
    Fill(6);
    EXPECT_EQ(result.Cell(2, 1), "35.0");
    EXPECT_EQ(result.Cell(3, 1), "22.3");
    EXPECT_EQ(result.Cell(4, 1), "30.0");
    EXPECT_EQ(result.Cell(5, 1), "-1.0");
    EXPECT_EQ(result.Cell(6, 1), "-1.0");
    EXPECT_EQ(result.RowHeight(1), kResultRowHeight);
}

TEST_F(AllChannelsPage, TheVerdictOfAChannelWhoseCtPassesTheTestsLimit) {
    input.BoxAllChannel = 2;
    struct Case {
        double limit;
        const char* verdicts;
    };
    for (const Case& c : {Case{33.0, "-\t+\t+\t-\t-"}, Case{0.0, "+\t+\t+\t-\t-"}, Case{35.0, "+\t+\t+\t-\t-"},
                          Case{34.9, "-\t+\t+\t-\t-"}, Case{-5.0, "+\t+\t+\t-\t-"}}) {
        Test().Coeff_CpBorder[0] = c.limit;
        Fill(6);
        EXPECT_EQ(result.Cell(2, 1), "35.0\t22.3\t30.0\t \t ") << c.limit;
        EXPECT_EQ(result.Cell(3, 1), c.verdicts) << c.limit;
    }
    // The limit belongs to the normalising-reaction kind only.
    Test().Type_Analysis = TestKind::Qualitative;
    Test().Coeff_CpBorder[0] = 33.0;
    Fill(6);
    EXPECT_EQ(result.Cell(3, 1), "+\t+\t+\t-\t-");
}

TEST_F(AllChannelsPage, QuantityModesAndTheInvalidTubeAndTheRows) {
    for (int mode : {3, 4}) {
        input.BoxAllChannel = mode;
        Fill(6);
        EXPECT_EQ(result.Cell(3, 1), "-\t" + ValueToTextNumber(12345.0, kDot) + "\t-\t-\t-") << mode;
    }
    // A target channel without a result and a failed control: only the invalid word.
    frame->TubeChannelMask[1] = 0x21;
    SetCt(1, 1, 31.0, false);
    input.BoxAllChannel = 2;
    frame->Tube_Selected[2] = 0;
    Fill(6);
    EXPECT_EQ(result.Cell(3, 2), "INVALID");
    EXPECT_EQ(result.Cell(2, 2), " \t31.0\t \t \t ");
    EXPECT_EQ(result.RowHeight(1), 85);
    EXPECT_EQ(result.RowHeight(3), kHiddenRowHeight);  // not selected, only selected tubes shown
    input.Modes.OnlySelectPump = false;
    Fill(6);
    EXPECT_EQ(result.RowHeight(3), 85);
    // Back to mode 0: rows return to one line; a row hidden before stays hidden.
    input.Modes.OnlySelectPump = true;
    Fill(6);
    input.BoxAllChannel = 0;
    Fill(6);
    EXPECT_EQ(result.RowHeight(1), kResultRowHeight);
    EXPECT_EQ(result.RowHeight(3), kHiddenRowHeight);
}

}  // namespace
}  // namespace lumora
