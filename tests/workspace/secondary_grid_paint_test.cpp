// The secondary grids and the plate map of results: captions by analysis type, row colours by
// channel, the cells that the additional standards leave empty, the two halves of a melting
// temperature cell, and the colour of each well by its result.
#include <gtest/gtest.h>

#include <optional>

#include "workspace/secondary_grid_paint.h"

namespace lumora {
namespace {

using Kind = CellPaintStep::Kind;

class SixPixelMeter : public CellTextMeter {
public:
    int Width(const std::string& text, bool, int) const override { return static_cast<int>(text.size()) * 6; }
};

std::optional<CellPaintStep> First(const std::vector<CellPaintStep>& steps, Kind kind) {
    for (const auto& s : steps)
        if (s.kind == kind) return s;
    return std::nullopt;
}

std::vector<std::string> Texts(const std::vector<CellPaintStep>& steps) {
    std::vector<std::string> texts;
    for (const auto& s : steps)
        if (s.kind == Kind::Text) texts.push_back(s.Text);
    return texts;
}

class SecondaryGrids : public ::testing::Test {
protected:
    void SetUp() override {
        grid.Resize(4, 6);
        for (int r = 0; r < 4; ++r) grid.SetRowHeight(r, 20);
        frame.TubeCount = 96;
        for (int t = 0; t < 3; ++t) frame.Tube_Selected[static_cast<std::size_t>(t)] = 1;
        ctx.Grid = &grid;
        ctx.Frame = &frame;
        ctx.Plate = {96, 8, 12};
        ctx.TitulGrid = "Identifier\r\nIden-\r\ntifier\r\n\r\nAbsolute\r\nConcentration";
        ctx.Meter = &meter;
    }
    ResultGrid grid;
    AnalysisFrameData frame;
    SixPixelMeter meter;
    SecondaryGridPaintContext ctx;
    const CellRect cell{0, 0, 100, 20};
};

TEST_F(SecondaryGrids, AStandardWithoutACycleLeavesItsCycleAndConcentrationEmptyAndIsNumberedByItsRow) {
    grid.SetCell(0, 2, "17");
    grid.SetCell(2, 2, "-1.0");
    grid.SetCell(3, 2, "1000");
    grid.SetCell(2, 1, "24.5");
    grid.SetCell(3, 1, "1E5");
    EXPECT_EQ(Texts(Grid_AdditionalDrawCell(ctx, 0, 2, cell, false)), std::vector<std::string>{"2"});
    EXPECT_EQ(Texts(Grid_AdditionalDrawCell(ctx, 2, 2, cell, false)), std::vector<std::string>{""});
    EXPECT_EQ(Texts(Grid_AdditionalDrawCell(ctx, 3, 2, cell, false)), std::vector<std::string>{""});
    EXPECT_EQ(Texts(Grid_AdditionalDrawCell(ctx, 3, 1, cell, false)), std::vector<std::string>{"1E5"});
    // Grey rows by parity; the selection colour with white text.
    EXPECT_EQ(First(Grid_AdditionalDrawCell(ctx, 2, 1, cell, false), Kind::Fill)->Color, kGreyPair[0]);
    EXPECT_EQ(First(Grid_AdditionalDrawCell(ctx, 2, 2, cell, false), Kind::Fill)->Color, kGreyPair[1]);
    const auto selected = Grid_AdditionalDrawCell(ctx, 2, 1, cell, true);
    EXPECT_EQ(First(selected, Kind::Fill)->Color, kSelectedCellColor);
    EXPECT_EQ(First(selected, Kind::Text)->Color, kColorWhite);
    // The concentration caption on two lines.
    EXPECT_EQ(Texts(Grid_AdditionalDrawCell(ctx, 3, 0, cell, false)), std::vector<std::string>{"Absolute\n\rConcentration"});
}

TEST_F(SecondaryGrids, StatisticCaptionsFollowTheAnalysisTypeAndTheMethod) {
    struct Case {
        int Type;
        bool Cp;
        const char* Mean;
        const char* Quantity;
    };
    for (const Case& c : {Case{7, false, "<T_hi>", "<T_lo>"}, Case{1, true, "<Cp>", "<Conc>"}, Case{2, false, "<Ct>", "<Conc>"}}) {
        ctx.CurrentAnalysis = c.Type;
        ctx.CpMethod = c.Cp;
        EXPECT_EQ(Texts(Grid_StatisticDrawCell(ctx, 2, 0, cell, false)), std::vector<std::string>{c.Mean}) << c.Type;
        EXPECT_EQ(Texts(Grid_StatisticDrawCell(ctx, 4, 0, cell, false)), std::vector<std::string>{c.Quantity}) << c.Type;
    }
    // The identifier on two lines where its one-line form does not fit.
    EXPECT_EQ(Texts(Grid_StatisticDrawCell(ctx, 1, 0, {0, 0, 40, 20}, false)), std::vector<std::string>{"Iden-\n\rtifier"});
    // Sample names with their blanks; rows in the chosen channel's colours.
    grid.SetCell(1, 1, "Patient'_'7");
    ctx.FluorType = 2;
    const auto steps = Grid_StatisticDrawCell(ctx, 1, 1, cell, false);
    EXPECT_EQ(Texts(steps), std::vector<std::string>{"Patient 7"});
    EXPECT_EQ(First(steps, Kind::Fill)->Color, ChannelTint[2][0]);
    grid.SetRowHeight(2, 1);
    EXPECT_TRUE(Grid_StatisticDrawCell(ctx, 1, 2, cell, false).empty());
}

TEST_F(SecondaryGrids, MeltingTemperaturesSplitIntoHalvesAndHlaRowsStayGrey) {
    ctx.CurrentAnalysis = 9;
    ctx.FluorType = 1;
    grid.SetCell(3, 1, "71.5 -");
    const auto steps = Grid_MCDrawCell(ctx, 3, 1, cell, false);
    std::vector<CellPaintStep> texts;
    for (const auto& s : steps)
        if (s.kind == Kind::Text) texts.push_back(s);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].Text, "71.5");
    EXPECT_EQ(texts[0].Rect, (CellRect{0, 0, 50, 20}));
    EXPECT_EQ(texts[1].Text, "-");
    EXPECT_EQ(texts[1].Rect, (CellRect{50, 0, 100, 20}));
    EXPECT_EQ(First(steps, Kind::Fill)->Color, ChannelTint[1][0]);
    // A tube that is not selected is written in grey.
    frame.Tube_Selected[0] = 0;
    EXPECT_EQ(First(Grid_MCDrawCell(ctx, 3, 1, cell, false), Kind::Text)->Color, kColorGray);
    ctx.CurrentAnalysis = 13;
    EXPECT_EQ(First(Grid_MCDrawCell(ctx, 3, 1, cell, false), Kind::Fill)->Color, kGreyPair[0]);
    int icons = 0;
    for (const auto& s : Grid_MCDrawCell(ctx, 3, 0, cell, false))
        if (s.kind == Kind::Image) ++icons;
    EXPECT_EQ(icons, 2);
    // The match grid keeps Fam colours for any channel but Hex.
    ctx.FluorType = 2;
    grid.SetCell(2, 1, "50");
    EXPECT_EQ(First(Grid_PRDrawCell(ctx, 2, 1, cell, false), Kind::Fill)->Color, ChannelTint[0][0]);
}

TEST_F(SecondaryGrids, PlateMapColoursEachWellByItsResultInTheChosenChannel) {
    PlateMapContext plate;
    plate.Frame = &frame;
    plate.Plate = {96, 8, 12};
    plate.FluorType = 0;
    plate.CpCtMethodItem = 3;
    for (int t = 0; t < 3; ++t) frame.TubeChannelMask[static_cast<std::size_t>(t)] = 0x1;
    frame.ChannelValid[0] = 1;
    frame.CtValue[0] = 23.456;
    frame.CurveValidity[0] = 0;
    frame.ChannelValid[1] = 1;
    frame.CtValue[1] = 30.0;
    frame.CurveValidity[1] = 1;
    const auto fillOf = [&](int tube) { return First(Plate_ResultDrawCell(plate, tube + 1, 1, cell), Kind::Bar)->Color; };
    EXPECT_EQ(fillOf(0), 0x6060FFu);
    EXPECT_EQ(First(Plate_ResultDrawCell(plate, 1, 1, cell), Kind::Text)->Text, "23.5");
    EXPECT_EQ(First(Plate_ResultDrawCell(plate, 1, 1, cell), Kind::Text)->Color, kColorWhite);
    EXPECT_EQ(fillOf(1), 0x51FFFFu);
    EXPECT_EQ(fillOf(2), 0x6CFF3Cu);
    EXPECT_EQ(First(Plate_ResultDrawCell(plate, 3, 1, cell), Kind::Text)->Text, "");
    // Wells without a role in the channel, and every well on the source data, show no result.
    EXPECT_EQ(fillOf(3), kColorInfoBk);
    plate.CpCtMethodItem = 0;
    EXPECT_EQ(fillOf(0), kColorInfoBk);
    EXPECT_FALSE(First(Plate_ResultDrawCell(plate, 1, 1, cell), Kind::Text));
    // Row letters as far as the plate has rows.
    EXPECT_EQ(Texts(Plate_ResultDrawCell(plate, 0, 16, cell)), std::vector<std::string>{"P"});
    EXPECT_TRUE(Texts(Plate_ResultDrawCell(plate, 0, 17, cell)).empty());
    EXPECT_EQ(Texts(Plate_ResultDrawCell(plate, 24, 0, cell)), std::vector<std::string>{"24"});
}

}  // namespace
}  // namespace lumora
