// The multi-line cells of the results grid: lines of 17 pixels, the sample band of a sample's
// first row, the channel strip and separators of a package tube, the internal-control line in
// grey, the biocenosis bars, the genotype halves of the own SNP analysis and the marks of the
// all-channels view, on small grids written for the case.
#include <gtest/gtest.h>

#include <optional>

#include "interpretation/name_lookup.h"
#include "testdefs/test_kinds.h"
#include "workspace/result_grid_paint.h"

namespace lumora {
namespace {

using Kind = CellPaintStep::Kind;

// A fixed six pixels per byte keeps the layout independent of installed fonts: "25.0" is 24 pixels
// wide whatever the other two arguments are.
class SixPixelMeter : public CellTextMeter {
public:
    int Width(const std::string& text, bool, int) const override { return static_cast<int>(text.size()) * 6; }
};

// One package test of two targets per tube in a 96-well run; the columns are 100 pixels wide
// from x = 40 on.
class FamilyCells : public ::testing::Test {
protected:
    // The context points at the fixture's own grid, frame and tests, so a test can change them
    // after this and the next Paint sees the change.
    void SetUp() override {
        grid.Resize(4, 7);
        for (int r = 1; r < 4; ++r) grid.SetRowHeight(r, 20);
        tests[0].Name_Test = "Package";
        tests[0].Type_Analysis = TestKind::QualityPackage;
        // One line describes one tube code, with five names separated by semicolons; here the
        // first two are in use and "-" fills the rest.
        tests[0].Quality.Tube_Names = "Target;IC;-;-;-\r\n";
        for (int t = 0; t < 3; ++t) {
            frame.TubeTest[static_cast<std::size_t>(t)] = 0;
            frame.TubeCode[static_cast<std::size_t>(t)] = 1;
            frame.Tube_Selected[static_cast<std::size_t>(t)] = 1;
        }
        ctx.Grid = &grid;
        ctx.Frame = &frame;
        ctx.CurrentAnalysis = 11;
        ctx.TypeAnalysisKind = TestKind::QualityPackage;
        ctx.Plate = {96, 8, 12};
        ctx.Tests = &tests;
        ctx.CountTest = 1;
        ctx.Texts.Invalid = "invalid";
        ctx.Texts.Bk = "IC";
        // "IC" stands in the first line of this list as well as in the tube's names; the grey
        // control line in the band test relies on the two agreeing.
        ctx.TargetNameList = "IC,ВК\r\nKBM\r\nMarker\r\n";
        ctx.FindName = [](std::string_view table, std::string_view name, int& index, bool translate, std::string_view list,
                          int line) { return FindNameInList(table, name, index, translate, list, line); };
        ctx.Meter = &meter;
        // The right edge is the last pixel inside the column, 139 for column 1, while the
        // rectangles from Cell end one past it, at 140.
        ctx.ColumnEdges = [](int col) { return std::pair<int, int>{40 + 100 * (col - 1), 40 + 100 * col - 1}; };
    }
    // The top adds up the heights of the rows above, starting from 35 for row 1, so a test has to
    // set its row heights before it asks for a rectangle.
    CellRect Cell(int col, int row) const {
        int top = 35;
        for (int r = 1; r < row; ++r) top += grid.RowHeight(r);
        return {40 + 100 * (col - 1), top, 40 + 100 * col, top + grid.RowHeight(row)};
    }
    std::vector<CellPaintStep> Paint(int col, int row, bool selected = false) const {
        return Grid_ResultDrawCell(ctx, col, row, Cell(col, row), selected);
    }
    static std::vector<CellPaintStep> OfKind(const std::vector<CellPaintStep>& steps, Kind kind) {
        std::vector<CellPaintStep> found;
        for (const auto& s : steps)
            if (s.kind == kind) found.push_back(s);
        return found;
    }
    // Only the whole text matches, and the first such step wins; where the same allele is drawn
    // twice, the later one is not returned.
    static std::optional<CellPaintStep> TextStep(const std::vector<CellPaintStep>& steps, const std::string& text) {
        for (const auto& s : steps)
            if (s.kind == Kind::Text && s.Text == text) return s;
        return std::nullopt;
    }

    ResultGrid grid;
    AnalysisFrameData frame;
    TestTable tests;
    SixPixelMeter meter;
    ResultGridPaintContext ctx;
};

TEST_F(FamilyCells, ABandRowCarriesTheSampleAboveItsTargetLines) {
    // 30 pixels of band and two lines of 17; the tabs in the cells below separate the values of
    // these two lines.
    grid.SetRowHeight(1, 30 + 2 * 17);
    grid.SetCell(1, 1, "Target\tIC");
    grid.SetCell(2, 1, "25.0\t30.0");
    // The plain blank parts the sample's name from its conclusion. Blanks inside either part are
    // written as '_' in quotes or as "~" and come out as blanks when drawn.
    grid.SetCell(5, 1, "Patient'_'1 Positive~result");
    const auto steps = Paint(2, 1);
    const CellRect cell = Cell(2, 1);
    // The band: button face with a black frame over columns 1-4 and the row's top 30 pixels.
    const auto frames = OfKind(steps, Kind::Bar);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().Color, 0xF0F0F0u);
    // The frame lies one pixel outside the columns on the left and at the top: 40 - 1 = 39. Its
    // right side is 40 + 400 = 440, one past the last pixel of column 4, although only column 2 is
    // being painted.
    EXPECT_EQ(frames.back().Rect, (CellRect{39, cell.Top - 1, 40 + 4 * 100 - 1 + 1, cell.Top + 30}));
    const auto name = TextStep(steps, "Patient 1");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->Color, 0x800000u);
    EXPECT_EQ(name->Format, CellTextFormat::LeftOneLine);
    const auto right = TextStep(steps, "Positive result");
    ASSERT_TRUE(right);
    EXPECT_EQ(right->Format, CellTextFormat::RightOneLine);
    // The target lines start below the band, one line every 17 pixels; the value of the
    // internal control is drawn apart in grey, one point smaller.
    const auto value = TextStep(steps, "25.0");
    ASSERT_TRUE(value);
    // With the row starting at 35, the band ends at 65, which is where the first line begins; the
    // control line follows at 82.
    EXPECT_EQ(value->Rect.Top, cell.Top + 30);
    EXPECT_EQ(value->Rect.Height(), 17);
    EXPECT_EQ(value->Color, kColorBlack);
    const auto control = TextStep(steps, "30.0");
    ASSERT_TRUE(control);
    EXPECT_EQ(control->Rect.Top, cell.Top + 30 + 17);
    EXPECT_EQ(control->Color, kColorGray);
    EXPECT_EQ(control->FontDelta, -1);
    // Selected: the selection colour below the band only, the control line white.
    const auto selected = Paint(2, 1, true);
    bool below = false;
    // Each fill in the selection colour overwrites the flag, so the last of them decides; it must
    // start under the band for the band to keep its own face.
    for (const auto& s : OfKind(selected, Kind::Fill))
        if (s.Color == kSelectedCellColor) below = s.Rect.Top == cell.Top + 30;
    EXPECT_TRUE(below);
    EXPECT_EQ(TextStep(selected, "30.0")->Color, kColorWhite);
}

TEST_F(FamilyCells, ControlTargetsTakeAStripBlockOnlyWhileTheyAreShown) {
    grid.SetRowHeight(1, 2 * 17);
    grid.SetCell(1, 1, "Target\tIC");
    const CellRect cell = Cell(1, 1);
    const auto strip = [&](bool shown) {
        // The setting stays in the context after the call, so the last check of this test still
        // runs with the controls shown.
        ctx.ShowControlChannel = shown;
        const auto steps = Paint(1, 1);
        std::vector<CellPaintStep> blocks;
        // The strip's blocks are told from the other fills of the cell by their width of 8 pixels.
        for (const auto& s : OfKind(steps, Kind::Fill))
            if (s.Rect.Width() == 8) blocks.push_back(s);
        return std::make_pair(blocks, OfKind(steps, Kind::Line));
    };
    const auto [hiddenBlocks, hiddenLines] = strip(false);
    // With the control hidden only "Target" is left, so the strip has one block and there is
    // nothing to separate.
    ASSERT_EQ(hiddenBlocks.size(), 1u);
    EXPECT_EQ(hiddenBlocks[0].Color, 0xE9D0C0u);            // Fam
    EXPECT_EQ(hiddenBlocks[0].Rect.Bottom, cell.Bottom);    // a single block runs down the cell
    EXPECT_TRUE(hiddenLines.empty());
    const auto [shownBlocks, shownLines] = strip(true);
    ASSERT_EQ(shownBlocks.size(), 2u);
    EXPECT_EQ(shownBlocks[1].Color, 0xC1DDC1u);             // Hex
    EXPECT_EQ(shownBlocks[1].Rect.Top, cell.Top + 17);
    ASSERT_EQ(shownLines.size(), 1u);
    // The separator starts to the right of the 8-pixel strip and lies on the boundary of the two
    // lines, 17 pixels down.
    EXPECT_EQ(shownLines[0].Rect, (CellRect{cell.Left + 8, cell.Top + 17, cell.Right, cell.Top + 17}));
    // The line is the row's grey with each colour component lowered by 0x0C.
    EXPECT_EQ(shownLines[0].Color, kGreyPair[0] - 0x0C0C0Cu);
    // A tube of another kind than the chosen one gets neither.
    ctx.TypeAnalysisKind = TestKind::Hpv;
    // The tube's test is still a quality package and only the chosen kind has changed, so the
    // missing separator is due to the kind alone.
    EXPECT_TRUE(OfKind(Paint(1, 1), Kind::Line).empty());
}

TEST_F(FamilyCells, OneLineRowsDrawTheirTextOnceAndHpvLinesRunTogether) {
    grid.SetCell(2, 1, "1.5\t2.5");
    auto steps = Paint(2, 1);
    ASSERT_TRUE(TextStep(steps, "1.5\r\n2.5"));
    // The row has the 20 pixels from SetUp, too few for two lines of 17, so both values go out as
    // a single text over the whole cell, the tab turned into a line break.
    EXPECT_EQ(TextStep(steps, "1.5\r\n2.5")->Rect, Cell(2, 1));
    ctx.CurrentAnalysis = 12;
    tests[0].Type_Analysis = TestKind::Hpv;
    tests[0].Hpv.Tube_Names = "16;18;-;-;-\r\n";
    steps = Paint(2, 1);
    // For this kind the tab is dropped without a replacement: "1.5" and "2.5" become "1.52.5".
    EXPECT_TRUE(TextStep(steps, "1.52.5"));
}

TEST_F(FamilyCells, BiocenosisBarsAndMarkersFollowTheirFractions) {
    ctx.CurrentAnalysis = 10;
    ctx.TypeAnalysisKind = TestKind::Biocenose;
    tests[0].Type_Analysis = TestKind::Biocenose;
    // Each line holds the bar's fraction, the marker's fraction and the colour. In a cell 100
    // pixels wide, 0.5 ends the bar at 50 - 1 = 49 and 0.7 puts the marker at 70 - 1 = 69. The
    // three lines of zeros draw neither, hence exactly one bar and one line.
    grid.SetCell(3, 1, "0.5 0.7 255\t0 0 0\t0 0 0\t0 0 0");
    const CellRect cell = Cell(3, 1);
    const auto steps = Paint(3, 1);
    const auto bars = OfKind(steps, Kind::Bar);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].Color, 255u);
    EXPECT_EQ(bars[0].Rect, (CellRect{cell.Left + 1, cell.Top + 4, cell.Left + 50 - 1, cell.Top + 14}));
    const auto lines = OfKind(steps, Kind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Color, 0x4080FFu);
    EXPECT_EQ(lines[0].Rect, (CellRect{cell.Left + 69, cell.Top - 1, cell.Left + 69, cell.Bottom}));
    // The numbers are never drawn as text; the invalid word is.
    EXPECT_FALSE(TextStep(steps, "0.5 0.7 255\r\n0 0 0\r\n0 0 0\r\n0 0 0"));
    // The word is compared with the context's own text for an invalid result, which SetUp sets to
    // "invalid".
    grid.SetCell(3, 1, "invalid");
    EXPECT_TRUE(TextStep(Paint(3, 1), "invalid"));
}

// Codes and Column1 go into the grid; the rest is what the upper half must show. An empty Across
// means no text across the cell is checked.
struct SnpCase {
    const char* Codes;
    const char* Column1;
    ColorRef Upper;
    const char* UpperLeft;
    const char* UpperRight;
    const char* Across;
};

class OwnSnpGenotypes : public FamilyCells, public ::testing::WithParamInterface<SnpCase> {};

TEST_P(OwnSnpGenotypes, TheCodeChoosesTheHalvesAndTheirAlleles) {
    const SnpCase& c = GetParam();
    ctx.CurrentAnalysis = 20;
    ctx.TypeAnalysisKind = TestKind::CpAllMy;
    grid.SetRowHeight(1, 40);
    grid.SetCell(1, 1, c.Column1);
    grid.SetCell(2, 1, c.Codes);
    // The alleles come in pairs, A and G for the first polymorphism, C and T for the second.
    grid.SetCell(3, 1, "A\tG\tC\tT");
    const auto steps = Paint(2, 1, true);  // the genotype column keeps its colours when selected
    // For the invalid codes this looks for a step whose text is empty, so the halves must be drawn
    // even when they have no allele to show.
    const auto left = TextStep(steps, c.UpperLeft);
    ASSERT_TRUE(left) << c.Codes;
    const auto fills = OfKind(steps, Kind::Fill);
    bool found = false;
    // The colour counts only in a fill that starts at the cell's top left corner, that is, in the
    // upper left half.
    for (const auto& f : fills)
        if (f.Color == c.Upper && f.Rect.Left == Cell(2, 1).Left && f.Rect.Top == Cell(2, 1).Top) found = true;
    EXPECT_TRUE(found) << c.Codes;
    EXPECT_TRUE(TextStep(steps, c.UpperRight));
    if (*c.Across) {
        EXPECT_TRUE(TextStep(steps, c.Across)) << c.Codes;
    }
    for (const auto& f : fills) EXPECT_NE(f.Color, kSelectedCellColor);
}

// Code 2 shows both alleles and code 0 the first one twice. Codes 5 and -2 share the word but not
// the fill, while the unreadable "x" shares the fill of -2 and shows "?" instead.
INSTANTIATE_TEST_SUITE_P(Codes, OwnSnpGenotypes,
                         ::testing::Values(SnpCase{"2", "rs1", 0x0080FF, "A", "G", ""},
                                           SnpCase{"0\t1", "rs1\trs2", 0xE9D0C0, "A", "A", ""},
                                           SnpCase{"5", "rs1", 0xF5F5F5, "", "", "invalid"},
                                           SnpCase{"-2", "rs1", 0x66FFFF, "", "", "invalid"},
                                           SnpCase{"x", "rs1", 0x66FFFF, "", "", "?"}));

TEST_F(FamilyCells, TheTwoPolymorphismsShareTheRowInHalves) {
    ctx.CurrentAnalysis = 20;
    ctx.TypeAnalysisKind = TestKind::CpAllMy;
    grid.SetRowHeight(1, 40);
    grid.SetCell(1, 1, "rs1\trs2");
    grid.SetCell(2, 1, "0\t1");
    grid.SetCell(3, 1, "A\tG\tC\tT");
    const CellRect cell = Cell(2, 1);
    const auto steps = Paint(2, 1);
    // "T" belongs to the second polymorphism only, so finding it proves that code 1 took the
    // second allele of C and T; it has to sit in the lower half, 40 / 2 = 20 pixels down.
    const auto lower = TextStep(steps, "T");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->Rect.Top, cell.Top + 20);
    const auto lines = OfKind(steps, Kind::Line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().Rect.Top, cell.Top + 20);  // silver line between the polymorphisms
    EXPECT_EQ(lines.back().Color, 0xC0C0C0u);
}

TEST_F(FamilyCells, FetalControlsShowNoConclusionInTheirBand) {
    ctx.CurrentAnalysis = 15;
    ctx.TypeAnalysisKind = TestKind::Rhd;
    grid.SetRowHeight(1, 30 + 17);
    for (const char* name : {"K+", "Sample"}) {
        // The "@" is drawn as a blank, giving "RHD +". The same conclusion is stored for both
        // names, so only the name "K+" can keep it out of the band.
        grid.SetCell(5, 1, std::string(name) + " x RHD@+");
        EXPECT_EQ(TextStep(Paint(1, 1), "RHD +").has_value(), std::string(name) == "Sample") << name;
    }
}

TEST_F(FamilyCells, HlaVerdictsKeepTheirColourInTheSelectedRow) {
    ctx.CurrentAnalysis = 8;
    ctx.TypeAnalysisKind = TestKind::Hla;
    for (const auto& [verdict, color] : {std::pair{"+", 0x6060FFu}, {"-", 0x80FF80u}, {"invalid", 0x66FFFFu}}) {
        grid.SetCell(4, 1, verdict);
        const auto steps = Paint(4, 1, true);
        // The first fill is the verdict's background; in a selected row it must still be the
        // verdict's colour, with the text black and one point larger.
        EXPECT_EQ(OfKind(steps, Kind::Fill)[0].Color, color) << verdict;
        EXPECT_EQ(TextStep(steps, verdict)->FontDelta, 1);
        EXPECT_EQ(TextStep(steps, verdict)->Color, kColorBlack);
    }
}

TEST_F(FamilyCells, TheAllChannelsViewMarksPositiveChannelsAndScalesQuantities) {
    ctx.CurrentAnalysis = 6;
    ctx.TypeAnalysisKind = TestKind::RelativeNorm;
    ctx.BoxAllChannel = 2;
    grid.SetRowHeight(1, 5 * 17);
    grid.SetCell(3, 1, "+\t-\t+");
    const CellRect cell = Cell(3, 1);
    auto boxes = OfKind(Paint(3, 1), Kind::Bar);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].Rect, (CellRect{cell.Left + 5, cell.Top + 1, cell.Right - 5, cell.Top + 13}));
    // The "-" in the second line draws no box, so the next one is two lines lower: 2 x 17 = 34.
    EXPECT_EQ(boxes[1].Rect.Top, cell.Top + 1 + 34);
    // Quantities: the bar of each channel against the largest log quantity of all channels.
    ctx.BoxAllChannel = 3;
    frame.ConcLogMax = {2.0, 4.0, 1.0, 1.0, 1.0};
    // The bar's length comes from this log value and not from the "1,5" in the cell; the "-1" in
    // the second line gives no bar.
    frame.ConcLogValue[static_cast<std::size_t>(frame.Cell(0, 0))] = 2.0;
    grid.SetCell(3, 1, "1,5\t-1");
    boxes = OfKind(Paint(3, 1), Kind::Bar);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Rect.Right, cell.Left + 5 + 45);  // inset width 90 x 2 / 4
    // The five channel blocks of the strip in column 2.
    std::size_t blocks = 0;
    // The comparison adds 1 for each fill that is 8 pixels wide, the width of a strip block.
    for (const auto& s : OfKind(Paint(2, 1), Kind::Fill)) blocks += s.Rect.Width() == 8;
    EXPECT_EQ(blocks, 5u);
}

}  // namespace
}  // namespace lumora
