// The results grid: its sizes and shown rows, and what the cell painter makes of the texts the
// results table stores for an analysed run: captions, normalised numbers, verdicts, tints,
// bars, markers, GMO contents and split verdict cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "analysis/analysis_driver.h"
#include "analysis/support/synthetic_run.h"
#include "shell/value_text.h"
#include "workspace/result_grid_paint.h"
#include "interpretation/result_table.h"
#include "workspace/workspace_texts.h"

namespace lumora {
namespace {

// Checks the results grid at two levels. The sizing helpers run on frames made by hand, while the
// painter tests start from a synthetic run that is analysed, written into the grid as texts by
// FillResultTable and read back by Grid_ResultDrawCell. The painter returns a list of paint steps,
// so a test compares texts, colours and rectangles without a screen. The fixtures share one grid,
// one frame and one paint context: a test overwrites a cell, a frame value or a mode and paints
// again. Sizing must come before tubes are selected, because it clears the selection.
const NumberSeparators kDot{".", ""};

TEST(ResultGridSizes, ThePlateSetsTheRowsAndClearsEverySelection) {
    ResultGrid grid;
    AnalysisFrameData frame;
    frame.Tube_Selected.fill(1);
    // Written before the sizing call, so the check below proves that resizing keeps texts already
    // in the grid.
    grid.SetCell(1, 5, "kept");
    SetResultGridSizes(grid, frame, 32);
    // Row 0 is the header, so 32 wells need 33 rows and tube t sits in row t + 1.
    EXPECT_EQ(grid.RowCount(), 33);
    EXPECT_EQ(grid.RowHeight(0), kResultHeaderHeight);
    EXPECT_EQ(grid.RowHeight(32), kResultRowHeight);
    EXPECT_TRUE(std::all_of(frame.Tube_Selected.begin(), frame.Tube_Selected.end(), [](auto v) { return v == 0; }));
    EXPECT_EQ(grid.Cell(1, 5), "kept");
    EXPECT_EQ(grid.Cell(1, 40), "");
}

TEST(ResultGridSizes, OnlySelectedTubesKeepTheirRowsInTheChosenOrder) {
    ResultGrid grid;
    AnalysisFrameData frame;
    SetResultGridSizes(grid, frame, 96);
    // Set after the sizing call, which would have cleared it. Tube 1 belongs to row 2 in the
    // default order, so row 1 must disappear.
    frame.Tube_Selected[1] = 1;
    ViewModes modes;
    const PlateGeometry plate{96, 8, 12};
    ShowSelectedTubeRows(grid, frame, modes, plate, {});
    EXPECT_TRUE(grid.RowHidden(1));
    EXPECT_FALSE(grid.RowHidden(2));
    // Column order: well 1 (A2) is shown at position 8.
    modes.LocateColumn = true;
    ShowSelectedTubeRows(grid, frame, modes, plate, {});
    EXPECT_TRUE(grid.RowHidden(2));
    // On 8 rows by 12 columns, A2 is column 1, row 0, counted from zero: 1 x 8 + 0 = position 8,
    // and the header moves it to grid row 9.
    EXPECT_FALSE(grid.RowHidden(9));
    // Protocol order without a protocol grid: no row names a well.
    modes.LocateColumn = false;
    modes.LocateProtocol = true;
    ShowSelectedTubeRows(grid, frame, modes, plate, {});
    EXPECT_TRUE(grid.RowHidden(9));
    // Switching off the selected-only mode must also restore the rows that earlier calls hid,
    // whatever order is still set.
    modes.OnlySelectPump = false;
    ShowSelectedTubeRows(grid, frame, modes, plate, {});
    for (int r = 1; r <= 96; ++r) EXPECT_EQ(grid.RowHeight(r), kResultRowHeight);
}

TEST(ResultGridSizes, TheColumnsOfTheQuantityTypesFillTheWidth) {
    const std::vector<int> w = ResultGridColumnWidths(0, 0, 400, 1, {40, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(w[0], 40);
    // Truncated twice: 400 - 5 - 40 = 355, a third of it is 118, and 118 x 1.2 = 141.6 gives 141.
    // Computing it in one step could differ by a pixel.
    EXPECT_EQ(w[1], static_cast<int>(static_cast<int>((400 - 5 - 40) / 3.0) * 1.2));
    EXPECT_EQ(w[2], w[3]);
    // The sum is exact, so the pixels lost to truncation have to turn up in one of the columns.
    EXPECT_EQ(w[1] + w[2] + w[3] + w[4], 400 - 5 - 40);
    EXPECT_EQ(ResultGridColumnCount(0, 0), 5);
    EXPECT_EQ(ResultGridColumnCount(6, 0), 7);
    EXPECT_EQ(ResultGridColumnCount(6, 2), 4);
}

// Eight tubes with a Fam target and a Hex internal control; tubes 0-5 rise in Fam, tubes 0-3
// in Hex; tube 7 rises in neither.
class AnalysedGrid : public ::testing::Test {
protected:
    // Runs the real analysis rather than writing results by hand, so the grid tests depend on what
    // Make_Analysis leaves in the frame.
    void SetUp() override {
        test::SyntheticRunSpec spec;
        spec.Tubes = 8;
        spec.Cycles = 40;
        spec.ChannelRoles = 0x21;
        spec.Curve = [](int channel, int tube) {
            test::SyntheticCurve c;
            c.Positive = (channel == 0 && tube < 6) || (channel == 1 && tube < 4);
            // Each tube's midpoint lies one cycle after the one before, 20 for tube 0 and 25 for
            // tube 5, so rising tubes differ from each other.
            c.Midpoint = 20.0 + tube;
            return c;
        };
        run = test::MakeSyntheticRun(spec);
        test::ConvertSyntheticRun(run);
        // The three characters '_' are the stored form of a blank; the painter turns them back, so
        // tube 0 is shown as "Sample 1".
        for (int t = 0; t < 8; ++t) run.Frame->TubeName[static_cast<std::size_t>(t)] = "Sample'_'" + std::to_string(t + 1);
        AnalysisRequest request;
        request.Tests.resize(1);
        request.Settings.Current_Analysis = 2;
        ASSERT_TRUE(Make_Analysis(*run.Frame, run.Buffers, nullptr, request).Ran);
        SetResultGridSizes(grid, *run.Frame, 8);
        // Must follow SetResultGridSizes, which resets the selection; deselected tubes would be
        // written in grey.
        for (int t = 0; t < 8; ++t) run.Frame->Tube_Selected[static_cast<std::size_t>(t)] = 1;
        // A borrowed pointer: run owns the frame and must outlive every use of input.
        input.Frame = run.Frame.get();
        input.CurrentAnalysis = 2;
        input.Channels = {0, 1};
        input.Plate = {8, 2, 4};
        input.Texts.Invalid = "Invalid";
        input.Separators = kDot;
    }
    double Ct(int channel, int tube) const { return run.Frame->CtValue[static_cast<std::size_t>(run.Frame->Cell(channel, tube))]; }

    test::SyntheticRun run;
    ResultGrid grid;
    ResultTableInput input;
    ResultRecords records;
    // SetUp does not call this, so a derived fixture can still change input before the texts are
    // written.
    void Fill() { FillResultTable(ResultGrids{&grid}, records, input); }
};

// A text meter of six pixels per byte, bold one pixel more.
class FixedMeter : public CellTextMeter {
public:
    // Counts bytes, not letters, so a Cyrillic letter in UTF-8 is twice as wide as a Latin one. A
    // delta of -1 takes one pixel off each byte.
    int Width(const std::string& text, bool bold, int delta) const override {
        return static_cast<int>(text.size()) * (6 + (bold ? 1 : 0) + delta);
    }
};

// Fills the grid first, then points the context at the fixture's own grid, frame, tests and meter.
// Since the context holds pointers to grid and frame, later changes to either show in the next
// Paint without another set-up.
class GridPaint : public AnalysedGrid {
protected:
    void SetUp() override {
        AnalysedGrid::SetUp();
        Fill();
        // A Cyrillic name makes the two-letter abbreviation a test of whole letters: "Ге" is four
        // bytes.
        tests[0].Name_Test = "Гепатит B";
        tests[0].Names_Mutation[0] = "A";
        tests[0].Names_Mutation[1] = "G";
        ctx.Grid = &grid;
        ctx.Frame = run.Frame.get();
        ctx.CurrentAnalysis = 2;
        ctx.Channels = {0, 1};
        ctx.Plate = {8, 2, 4};
        ctx.Tests = &tests;
        ctx.CountTest = 1;
        ctx.Texts = LocalizeAnalysisViewTexts({}).Grid;
        // The same word as in input.Texts, so the verdict stored by the fill and the one the
        // painter knows agree.
        ctx.Texts.Invalid = "Invalid";
        ctx.Meter = &meter;
    }
    // The selected flag is the grid's own row selection and is independent of Tube_Selected in the
    // frame; the two affect the colours in different ways.
    std::vector<CellPaintStep> Paint(int col, int row, bool selected = false, CellRect rect = {0, 0, 100, 20}) const {
        return Grid_ResultDrawCell(ctx, col, row, rect, selected);
    }
    // A copy of the nth step of a kind (the step lists are temporaries).
    static std::optional<CellPaintStep> Find(const std::vector<CellPaintStep>& steps, CellPaintStep::Kind kind, int nth = 0) {
        // The && reaches nth-- just for steps of the wanted kind, so other kinds do not use up the
        // count: with nth 1, the list Fill, Text, Text gives the second Text.
        for (const auto& s : steps)
            if (s.kind == kind && nth-- == 0) return s;
        return std::nullopt;
    }
    static std::string TextOf(const std::vector<CellPaintStep>& steps, int nth = 0) {
        const auto s = Find(steps, CellPaintStep::Kind::Text, nth);
        return s ? s->Text : "<none>";
    }
    static ColorRef FillOf(const std::vector<CellPaintStep>& steps, int nth = 0) {
        const auto s = Find(steps, CellPaintStep::Kind::Fill, nth);
        return s ? s->Color : 0xDEADBEEF;
    }
    TestTable tests;
    FixedMeter meter;
    ResultGridPaintContext ctx;
};

TEST_F(GridPaint, TheHeaderNamesTheChannelsTheMethodAndTheType) {
    ctx.CpMethod = false;
    EXPECT_EQ(TextOf(Paint(0, 0)), "N");
    EXPECT_EQ(TextOf(Paint(2, 0)), "Fam\n\rCt");
    EXPECT_EQ(Paint(2, 0)[0].Format, CellTextFormat::CentredMultiLine);
    EXPECT_EQ(Paint(2, 0)[0].Rect.Top, 2);
    EXPECT_TRUE(Paint(2, 0)[0].Bold);
    EXPECT_EQ(TextOf(Paint(3, 0)), "Hex\n\rCt");
    EXPECT_EQ(TextOf(Paint(4, 0)), "Качественный\n\rанализ");
    // The identifier caption breaks in two when it does not fit its column.
    EXPECT_EQ(TextOf(Paint(1, 0, false, {0, 0, 400, 35})), "Идентификатор");
    // The caption is 26 bytes, 156 pixels in plain type and 182 in bold, so it fits 400 but not
    // 60.
    EXPECT_EQ(TextOf(Paint(1, 0, false, {0, 0, 60, 35})), "Иден-\n\rтификатор");
    ctx.CpMethod = true;
    ctx.CurrentAnalysis = 0;
    EXPECT_EQ(TextOf(Paint(2, 0)), "Fam\n\rCp");
    EXPECT_EQ(TextOf(Paint(4, 0)), "Относительная\n\rКонцентрация");
    ctx.CurrentAnalysis = 4;
    EXPECT_EQ(TextOf(Paint(5, 0)), "% ГМИ");
    ctx.CurrentAnalysis = 12;
    ctx.Texts.TypeHpvAnalysis = "HPV 1\r\nHPV 2\r\nHPV 3";
    grid.SetCell(3, 0, "3");
    // The number stored in the header cell comes out as a factor: "3" becomes (x1000) under the
    // type's name.
    EXPECT_EQ(TextOf(Paint(3, 0)), "HPV 1\r\n(x1000)");
    ctx.CurrentAnalysis = 21;
    EXPECT_TRUE(Paint(2, 0).empty());
}

TEST_F(GridPaint, CyclesAreNormalisedAndTintedByTheirChannel) {
    ctx.CurrentAnalysis = 0;
    // Blanks and a decimal comma must not hide the value: this is still -1, which is shown as an
    // empty cell, while 0 is shown as dots.
    grid.SetCell(2, 1, " -1,0 ");
    grid.SetCell(3, 1, "0");
    grid.SetCell(2, 2, "21.5");
    EXPECT_EQ(TextOf(Paint(2, 1)), "");
    EXPECT_EQ(TextOf(Paint(3, 1)), "...");
    EXPECT_EQ(TextOf(Paint(2, 2)), "21.5");
    EXPECT_EQ(FillOf(Paint(2, 1)), ChannelTint[0][0]);  // odd row: light
    EXPECT_EQ(FillOf(Paint(2, 2)), ChannelTint[0][1]);  // even row: dark
    EXPECT_EQ(FillOf(Paint(3, 1)), ChannelTint[1][0]);
    EXPECT_EQ(FillOf(Paint(1, 1)), kGreyPair[0]);
    EXPECT_EQ(Find(Paint(3, 1), CellPaintStep::Kind::Text)->FontDelta, -1);
    // Selected rows: the selection colour with white text; deselected tubes grey.
    EXPECT_EQ(FillOf(Paint(2, 2, true)), kSelectedCellColor);
    EXPECT_EQ(Find(Paint(2, 2, true), CellPaintStep::Kind::Text)->Color, kColorWhite);
    // Tube 1 is row 2. The grey text is checked with the row itself unselected, as a selected row
    // has white text.
    run.Frame->Tube_Selected[1] = 0;
    EXPECT_EQ(Find(Paint(2, 2), CellPaintStep::Kind::Text)->Color, kColorGray);
}

TEST_F(GridPaint, TheQualitativeVerdictIsPlusOnlyForAValidPositiveTarget) {
    EXPECT_EQ(TextOf(Paint(4, 1)), "+");  // tube 0 rose
    // Tube 7 rises in neither channel, so its internal control is missing too and a plain minus
    // would be wrong.
    EXPECT_EQ(TextOf(Paint(4, 8)), "Invalid");
    grid.SetCell(4, 2, "0");
    EXPECT_EQ(TextOf(Paint(4, 2)), "-");
    grid.SetCell(4, 2, "");
    EXPECT_EQ(TextOf(Paint(4, 2)), "-");
    grid.SetCell(4, 2, "1");
    // Index 1 is tube 1 in channel 0. The stored "1" is not enough for a plus; the target's
    // channel must be valid as well.
    run.Frame->ChannelValid[1] = 0;
    EXPECT_EQ(TextOf(Paint(4, 2)), "-");
    // The sample name shows blanks for "'_'" and the first two letters of its test.
    EXPECT_EQ(TextOf(Paint(1, 1, false, {0, 0, 400, 20})), "Sample 1(Ге...)");
    // The name with its test letters is 17 bytes, 102 pixels in plain type, far over 40, so it is
    // set to the left and one size smaller.
    const auto narrow = Paint(1, 1, false, {0, 0, 40, 20});
    EXPECT_EQ(Find(narrow, CellPaintStep::Kind::Text)->Format, CellTextFormat::LeftOneLine);
    EXPECT_EQ(Find(narrow, CellPaintStep::Kind::Text)->FontDelta, -1);
}

TEST_F(GridPaint, TheQuantityBarGrowsWithTheLogQuantityWhileTheBaselineIsOn) {
    AnalysisFrameData& f = *run.Frame;
    ctx.CurrentAnalysis = 0;
    grid.SetCell(4, 1, "12.5");
    f.ConcLogMax[0] = 4.0;
    f.ConcLogValue[0] = 2.0;
    f.ChannelValid[0] = 1;
    const CellRect rect{10, 0, 110, 20};
    const auto steps = Paint(4, 1, false, rect);
    const auto bar = Find(steps, CellPaintStep::Kind::Bar);
    ASSERT_NE(bar, std::nullopt);
    // The bar starts 3 pixels inside the cell on the left, top and bottom; its right end carries
    // the value.
    EXPECT_EQ(bar->Rect, (CellRect{13, 3, 57, 17}));  // 100 x 2 / 4 + 10 - 3
    EXPECT_EQ(bar->Color, kBarRed);
    // Bar after the fill, before the text.
    EXPECT_EQ(steps[0].kind, CellPaintStep::Kind::Fill);
    EXPECT_EQ(steps[1].kind, CellPaintStep::Kind::Bar);
    EXPECT_NE(Find(Paint(4, 1, true, rect), CellPaintStep::Kind::Bar), std::nullopt);
    ctx.BaseLineOn = false;
    EXPECT_EQ(Find(Paint(4, 1, false, rect), CellPaintStep::Kind::Bar), std::nullopt);
    ctx.BaseLineOn = true;
    f.ConcLogValue[0] = 4.0;  // the whole width, 3 pixels from the edge
    EXPECT_EQ(Find(Paint(4, 1, false, {10, 0, 110, 20}), CellPaintStep::Kind::Bar)->Rect.Right, 107);
    // A value over the maximum gives no bar at all instead of a clipped one: 100 x 4.5 / 4 + 10 -
    // 3 = 119.5 would pass the cell's edge at 110.
    f.ConcLogValue[0] = 4.5;
    EXPECT_EQ(Find(Paint(4, 1, false, rect), CellPaintStep::Kind::Bar), std::nullopt);
}

TEST_F(GridPaint, TheQuestionableMarkerNeedsTheCurvePointMethodTheBaselineAndTheBlinkPhase) {
    AnalysisFrameData& f = *run.Frame;
    f.ChannelValid[0] = 1;
    f.CurveValidity[0] = 2;
    // Cell(1, 0) is tube 0 in the second channel, which is painted in column 3; the first
    // channel's cell for that tube is index 0.
    f.CurveValidity[static_cast<std::size_t>(f.Cell(1, 0))] = 1;
    f.ChannelValid[static_cast<std::size_t>(f.Cell(1, 0))] = 1;
    ctx.CpCtMethodItem = 3;
    ctx.ValidityBlinkOn = true;
    const CellRect rect{0, 0, 100, 20};
    const auto marker = Find(Paint(2, 1, false, rect), CellPaintStep::Kind::Marker);
    ASSERT_NE(marker, std::nullopt);
    // The marker number follows the curve validity, 2 here and 1 in the next column; 0 gives no
    // marker.
    EXPECT_EQ(marker->Marker, 2);
    EXPECT_EQ(marker->Rect.Left, 100 - ctx.MarkerImageWidth);
    EXPECT_EQ(Find(Paint(3, 1, false, rect), CellPaintStep::Kind::Marker)->Marker, 1);
    // From here one condition at a time is switched off and then restored, so each missing marker
    // has a single cause.
    ctx.ValidityBlinkOn = false;
    EXPECT_EQ(Find(Paint(2, 1), CellPaintStep::Kind::Marker), std::nullopt);
    ctx.ValidityBlinkOn = true;
    ctx.CpCtMethodItem = 2;
    EXPECT_EQ(Find(Paint(2, 1), CellPaintStep::Kind::Marker), std::nullopt);
    ctx.CpCtMethodItem = 3;
    ctx.CurrentAnalysis = 3;  // never on the melting page
    EXPECT_EQ(Find(Paint(2, 1), CellPaintStep::Kind::Marker), std::nullopt);
    ctx.CurrentAnalysis = 2;
    f.CurveValidity[0] = 0;
    EXPECT_EQ(Find(Paint(2, 1), CellPaintStep::Kind::Marker), std::nullopt);
}

TEST_F(GridPaint, RowLabelsShowTheWellOrTheProtocolNumberAndTheTubeColour) {
    std::array<std::int32_t, kMaxTubes> colors{};
    colors[5] = 0x123456;
    ctx.TubeColors = colors;
    ctx.Plate = {96, 8, 12};
    // Row 6 is tube 5, the sixth well of a first row of twelve.
    EXPECT_EQ(TextOf(Paint(0, 6)), "A6");
    ctx.Modes.LocationNum = false;
    ctx.Modes.ProtocolNum = true;
    run.Frame->TubeNumber[5] = 17;
    EXPECT_EQ(TextOf(Paint(0, 6)), "17");
    // A protocol number of 0 means no number, so the label stays blank and "0" is not printed.
    run.Frame->TubeNumber[5] = 0;
    EXPECT_EQ(TextOf(Paint(0, 6)), "");
    EXPECT_EQ(Find(Paint(0, 6), CellPaintStep::Kind::Fill), std::nullopt);
    ctx.Modes.ColorIndicate = true;
    EXPECT_EQ(FillOf(Paint(0, 6)), 0x123456u);
    // A hidden row is not painted at all.
    grid.SetRowHeight(6, kHiddenRowHeight);
    EXPECT_TRUE(Paint(0, 6).empty());
    EXPECT_TRUE(Paint(2, 6).empty());
}

TEST_F(GridPaint, GmoContentIsRoundedAndColouredByItsSize) {
    ctx.CurrentAnalysis = 4;
    AnalysisFrameData& f = *run.Frame;
    struct Case {
        double v;
        std::uint8_t mark;
        std::string text;
        ColorRef fill;
    };
    // From 15.7 the fraction is cut, not rounded. The larger values go to the nearest five with a
    // tilde: 37 / 5 = 7.4 gives 35, 38 / 5 = 7.6 gives 40 and 98 / 5 = 19.6 gives 100. For a
    // negative content the mark decides between a question mark and a blank cell.
    const Case cases[] = {
        {0.005, 0, "-", kLightGreen},
        {0.05, 0, FixedText(0.05, 4, 2, CurrentNumberSeparators()), kLightGreen},
        {5.2, 0, FixedText(5.2, 4, 1, CurrentNumberSeparators()), MakeColor(255, 96, 96) | kPaletteRelative},
        {15.7, 0, "15", MakeColor(255, 0, 0) | kPaletteRelative},
        {37.0, 0, "~ 35", MakeColor(255, 0, 0) | kPaletteRelative},
        {38.0, 0, "~ 40", MakeColor(255, 0, 0) | kPaletteRelative},
        {98.0, 0, "~ 100", MakeColor(255, 0, 0) | kPaletteRelative},
        {-1.0, 1, "?", kQuestionYellow},
        {-1.0, 0, "", kGreyPair[0]},
    };
    for (const Case& c : cases) {
        f.GmiContent[0] = c.v;
        f.GmiMark[0] = c.mark;
        const auto steps = Paint(5, 1, true);
        EXPECT_EQ(TextOf(steps), c.text) << c.v;
        EXPECT_EQ(FillOf(steps), c.fill) << c.v;  // kept in a selected row
    }
    // Cycle cells on this page follow the usual rule for 0 and -1, and unlike the content column
    // they do take the selection colour.
    grid.SetCell(2, 1, "0.0");
    grid.SetCell(3, 1, "-1.0");
    EXPECT_EQ(TextOf(Paint(2, 1)), "...");
    EXPECT_EQ(TextOf(Paint(3, 1)), "");
    EXPECT_EQ(FillOf(Paint(3, 1)), ChannelTint[1][0]);
    EXPECT_EQ(FillOf(Paint(3, 1, true)), kSelectedCellColor);
}

TEST_F(GridPaint, TwoDyeVerdictsSplitTheirCell) {
    ctx.CurrentAnalysis = 5;
    run.Frame->MutationName[0] = "V1";
    run.Frame->MutationName[1] = "V2";
    grid.SetCell(2, 1, "+?");
    auto steps = Paint(2, 1, false, {0, 0, 101, 20});
    EXPECT_EQ(TextOf(steps, 0), "V1");
    EXPECT_EQ(TextOf(steps, 1), "?");
    // Fill 0 is the background of the whole cell, so the halves are fills 1 and 2.
    EXPECT_EQ(FillOf(steps, 1), kFamAllele);
    // The middle is a whole-number division: 101 / 2 = 50.
    EXPECT_EQ(Find(steps, CellPaintStep::Kind::Fill, 1)->Rect, (CellRect{0, 0, 50, 20}));
    EXPECT_EQ(FillOf(steps, 2), kQuestionYellow);
    // Left and right are equal, so the rectangle describes a vertical line from top to bottom at x
    // = 50.
    EXPECT_EQ(Find(steps, CellPaintStep::Kind::Line)->Rect, (CellRect{50, 0, 50, 20}));
    grid.SetCell(2, 1, "??");
    steps = Paint(2, 1);
    // Two question marks together count as a negative result: a minus on light red, not the yellow
    // of a single doubtful half.
    EXPECT_EQ(TextOf(steps, 0), "-");
    EXPECT_EQ(FillOf(steps, 2), kLightRed);
    // A selected row keeps the verdict colours unless the raw data are shown.
    ctx.CpCtMethodItem = 2;
    EXPECT_EQ(FillOf(Paint(2, 1, true), 1), kLightRed);
    ctx.CpCtMethodItem = 0;
    EXPECT_EQ(FillOf(Paint(2, 1, true), 1), kSelectedCellColor);
}

TEST_F(GridPaint, MeltingGenotypesUseTheTestsVariantNamesAndTheChek2Lines) {
    ctx.CurrentAnalysis = 7;
    grid.SetCell(3, 1, "+-");
    auto steps = Paint(3, 1);
    // On this page "+-" puts both variant names of the tube's test in the cell, A on the left and
    // G on the right.
    EXPECT_EQ(TextOf(steps, 0), "A");
    EXPECT_EQ(TextOf(steps, 1), "G");
    EXPECT_EQ(FillOf(steps, 2), kHexAllele);
    grid.SetCell(3, 1, "Invalid");
    EXPECT_EQ(FillOf(Paint(3, 1), 1), kQuestionYellow);
    // CHEK2: verdict "+-", a left text of two lines, a right text of two lines.
    grid.SetCell(3, 1, "CHEK2del +- wt~1100 del~5395");
    steps = Paint(3, 1, false, {0, 0, 100, 40});
    std::vector<std::string> texts;
    for (const auto& s : steps)
        if (s.kind == CellPaintStep::Kind::Text) texts.push_back(s.Text);
    // The two halves come first as whole texts, then their four lines one by one. Blanks separate
    // the parts of the stored text and a tilde breaks a line, so "wt~1100" gives "wt" above
    // "1100".
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0], "wt\r\n1100");
    EXPECT_EQ(Find(steps, CellPaintStep::Kind::Text, 0)->Format, CellTextFormat::CentredMultiLine);
    EXPECT_EQ(texts[2], "wt");
    EXPECT_EQ(texts[3], "1100");
    // The line bands: left lines blue, right first line blue and the next green.
    std::vector<ColorRef> fills;
    for (const auto& s : steps)
        if (s.kind == CellPaintStep::Kind::Fill) fills.push_back(s.Color);
    ASSERT_EQ(fills.size(), 7u);  // background, two halves, four bands
    EXPECT_EQ(fills[3], kFamAllele);
    EXPECT_EQ(fills[4], kFamAllele);
    EXPECT_EQ(fills[5], kFamAllele);
    EXPECT_EQ(fills[6], kHexAllele);
    const auto between = Find(steps, CellPaintStep::Kind::Line, 1);
    ASSERT_NE(between, std::nullopt);
    // Top and bottom are equal, so this is a horizontal line across the cell at half of its height
    // of 40.
    EXPECT_EQ(between->Rect, (CellRect{0, 20, 100, 20}));
    // Column 2: tab-separated lines in bands.
    grid.SetCell(2, 1, "one\ttwo");
    steps = Paint(2, 1, false, {0, 0, 100, 40});
    // Counting starts at 1 because another text step precedes those of the bands.
    EXPECT_EQ(TextOf(steps, 1), "one");
    EXPECT_EQ(TextOf(steps, 2), "two");
}

}  // namespace
}  // namespace lumora
