// The pictures the reports draw themselves and the cell routines their handlers share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "analysis/standard_curve_view.h"
#include "report_fixture.h"
#include "reports/report_chart.h"
#include "reports/report_pictures.h"

namespace lumora {
namespace {

using test::ReportFixture;

std::vector<std::string> Texts(const report::Drawing& d) { return d.Texts(); }

TEST(ReportPictures, ThePlatePictureMarksTheSelectedTubes) {
    EXPECT_EQ(PlatePictureGeometryFor(12).Width, 405);
    // The wider plate gets smaller cells: 24 columns of 20 units take 480 of the 566, the rest
    // going to the row letters and margins.
    const PlatePictureGeometry big = PlatePictureGeometryFor(24);
    EXPECT_EQ(big.Width, 566);
    EXPECT_EQ(big.Height, 349);
    EXPECT_EQ(big.CellWidth, 20);
    EXPECT_EQ(big.CellHeight, 17);

    AnalysisFrameData frame;
    frame.Tube_Selected[0] = 1;
    frame.TubeUsed[0] = 2;
    frame.TubeNumber[0] = 7;
    frame.Tube_Selected[1] = 1;
    frame.TubeUsed[1] = 3;
    // Tube numbers run along the rows, so on a plate 12 wells wide tube 13 is the second well of
    // row B.
    frame.Tube_Selected[13] = 1;
    frame.TubeUsed[13] = 4;
    const std::vector<std::int32_t> colours(96, 0x00FFFF);
    PlatePictureInput in;
    in.Frame = &frame;
    in.TubeColors = colours;
    const auto picture = DrawPlatePicture(in);
    EXPECT_EQ(picture->Width, 405);
    const auto texts = Texts(*picture);
    // 12 column numbers, 8 row letters, three marked tubes.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "12"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "H"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "7"), 2);  // the column number and tube A1's protocol number
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "K+"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "K-"), 1);
    int squares = 0, rounds = 0;
    for (const report::DrawOp& op : picture->Ops) {
        // The markers are found by their fill: yellow, written as 0x00BBGGRR, is the colour given
        // to every tube.
        if (op.Fill != report::FromBgr(0x00FFFF)) continue;
        squares += op.Kind == report::DrawKind::Rectangle;
        rounds += op.Kind == report::DrawKind::Ellipse;
        EXPECT_DOUBLE_EQ(op.Box.Width, 20.0);  // 5 units in from both sides of a 30-unit cell
    }
    EXPECT_EQ(squares, 1);
    EXPECT_EQ(rounds, 2);
}

// A tube's label lies on its marker: it is written white on a dark tube colour and black on a
// light one.
TEST(ReportPictures, ThePlatePictureLabelsStandOutFromTheirMarkers) {
    struct Case {
        std::int32_t Colour;  // 0x00BBGGRR
        report::Color Label;
    };
    // The choice goes by the brightness of the whole colour, not by its strongest part: full red
    // still takes a white label, while yellow, red and green together, takes a black one.
    const Case cases[] = {{0x00FFFF, report::kBlack}, {0xFFFFFF, report::kBlack}, {0x800000, report::kWhite},
                          {0x0000FF, report::kWhite}, {0x008000, report::kWhite}, {0x000000, report::kWhite}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Colour);
        AnalysisFrameData frame;
        frame.Tube_Selected[5] = 1;
        frame.TubeUsed[5] = 2;
        // No column number or row letter reads 42, so the search below can find only the tube's
        // label.
        frame.TubeNumber[5] = 42;
        const std::vector<std::int32_t> colours(96, c.Colour);
        PlatePictureInput in;
        in.Frame = &frame;
        in.TubeColors = colours;
        const auto picture = DrawPlatePicture(in);
        const auto label = std::find_if(picture->Ops.begin(), picture->Ops.end(),
                                        [](const report::DrawOp& op) { return op.Kind == report::DrawKind::Text && op.Text == "42"; });
        // Without this check a missing label would make the next line read past the end of the
        // drawing's operations.
        ASSERT_NE(label, picture->Ops.end());
        EXPECT_EQ(label->TextFont.TextColor, c.Label);
    }
}

TEST(ReportPictures, ChannelCurvesFollowTheFramesSeriesAndColours) {
    ReportFixture f;
    f.SetTube(0, "a", 0, 1, 20);
    f.SetTube(3, "b", 0, 1, 21);
    const GeneralReportSource s = f.Source();
    // The input keeps a pointer to its source, so the source has to live as long as the input is
    // drawn from.
    CurveChartInput in;
    in.Source = &s;
    in.CycleText = "Цикл";
    ReportChart chart = MakeChannelChart(s.Plate);
    DrawChannelChart(chart, in, 1);
    EXPECT_EQ(chart.BottomTitle, "Цикл");
    EXPECT_TRUE(chart.Series[0].Active);
    EXPECT_FALSE(chart.Series[1].Active);
    ASSERT_EQ(chart.Series[3].Y.size(), 40u);
    // The curves are indexed by channel, tube and point: 96 + 3 is tube 3 of channel 1, and 39 is
    // the last of its 40 points.
    EXPECT_DOUBLE_EQ(chart.Series[3].Y[39], f.Curves[static_cast<std::size_t>((96 + 3) * 40 + 39)]);
    EXPECT_EQ(chart.Series[0].Color, 0x0000FFu);
    const double hi = *std::max_element(chart.Series[0].Y.begin(), chart.Series[0].Y.end());
    // The axis has to end above the highest value, or the curve would touch the frame of the
    // chart.
    EXPECT_GT(chart.Left.Max, hi);
    in.BlackWhite = true;
    // The same chart is drawn again, so a draw has to replace what the one before left in it.
    DrawChannelChart(chart, in, 1);
    EXPECT_EQ(chart.Series[0].Color, kColorBlack);

    // The melting methods: a third of the frame's points over the temperatures, negated with
    // the negative-derivative box.
    GeneralReportSource melting = f.Source();
    melting.NegativeDerivative = true;
    in.Source = &melting;
    in.Method = 3;
    in.TemperatureText = "Температура";
    DrawChannelChart(chart, in, 0);
    EXPECT_EQ(chart.BottomTitle, "Температура °C");
    // 40 points divided by 3 in whole numbers give 13. The 40 points of the earlier draw must be
    // gone, not just partly overwritten.
    ASSERT_EQ(chart.Series[0].X.size(), 13u);
    EXPECT_DOUBLE_EQ(chart.Series[0].X[2], 62.0);
    EXPECT_DOUBLE_EQ(chart.Series[0].Y[2], -f.Curves[2]);  // stride 10: tube 0, point 2
}

TEST(ReportPictures, AllChannelCurvesReachAThousandUnlessRawValuesAreAsked) {
    ReportFixture f;
    f.SetTube(0, "a", 0, 1, 20);
    // One bit stands for each channel's button, Fam lowest: bits 0, 1 and 4 are down, bits 2 and 3
    // are up.
    f.Base.ChannelButtons = 0b10011;
    GeneralReportSource s = f.Source();
    CurveChartInput in;
    in.Source = &s;
    ReportChart chart = MakeAllChannelsChart(s.Plate);
    DrawAllChannelsChart(chart, in);
    // All channels share one chart, 96 series each, so series 96 is tube 0 of Hex and 4 * 96 is
    // tube 0 of the last channel.
    const ReportSeries& hex = chart.Series[96];
    ASSERT_TRUE(hex.Active);
    // Tube 0 holds the channel's largest value.
    EXPECT_NEAR(*std::max_element(hex.Y.begin(), hex.Y.end()), 1000.0, 1e-9);
    EXPECT_EQ(hex.Color, kReportChannelColors[1]);
    EXPECT_FALSE(chart.Series[2 * 96].Active);  // the Rox button is up
    EXPECT_TRUE(chart.Series[4 * 96].Active);
    s.FamPressedForReport = true;  // the report command pressed Fam itself: Fam stays out
    // With this mode on the curves keep their own values, so the last point must equal the
    // fixture's curve exactly.
    s.Modes.ScaleCoef = true;
    DrawAllChannelsChart(chart, in);
    EXPECT_FALSE(chart.Series[0].Active);
    EXPECT_DOUBLE_EQ(chart.Series[96].Y[39], f.Curves[96 * 40 + 39]);
}

TEST(ReportPictures, GenotypeCells) {
    TestTable tests;
    tests[0].Names_Mutation[0] = "C";
    tests[0].Names_Mutation[1] = "T";
    // One test is counted and the names X and Y are the defaults. Case "+-" with test 5 lies
    // beyond the count and gets these instead of C and T.
    GenotypeCellInput in{&tests, 1, {"X", "Y"}, "недостоверно"};
    // The name of the memo decides which allele it shows: the Fam memo takes the first, the Hex
    // memo the second.
    report::Memo fam;
    fam.Name = "Memo_Concentration_Fam";
    report::Memo hex;
    hex.Name = "Memo_Concentration_Hex";
    struct Case {
        const char* genotype;
        int test;
        const char* first;
        const char* second;
        ColorRef fill1, fill2;
    };
    // A plus stands for the first allele and a minus for the second, and a lone sign fills both
    // cells. Other letters are skipped, so "a+?b" reads as plus and question mark. Without any
    // sign, as in "zz", the cells are empty and keep the two allele colours.
    const Case cases[] = {{"+", 0, "C", "C", 0xF1E2D8, 0xF1E2D8},   {"++", 0, "C", "C", 0xF1E2D8, 0xF1E2D8},
                          {"-", 0, "T", "T", 0xD8E9D8, 0xD8E9D8},   {"+-", 0, "C", "T", 0xF1E2D8, 0xD8E9D8},
                          {"??", 0, "-", "-", 0xAEAEFF, 0xAEAEFF},  {"?", 0, "?", "?", 0x66FFFF, 0x66FFFF},
                          {"a+?b", 0, "C", "?", 0xF1E2D8, 0x66FFFF}, {"x?-", 0, "?", "T", 0x66FFFF, 0xD8E9D8},
                          {"zz", 0, "", "", 0xF1E2D8, 0xD8E9D8},    {"+-", 5, "X", "Y", 0xF1E2D8, 0xD8E9D8},
                          {"недостоверно", 0, "недостоверно", "недостоверно", 0x66FFFF, 0x66FFFF}};
    // The two memos are reused from case to case, so each call has to write both text and fill.
    // "zz" would otherwise still show the question mark and the T of the case before.
    for (const Case& c : cases) {
        FillGenotypeCells(fam, c.genotype, c.test, in);
        FillGenotypeCells(hex, c.genotype, c.test, in);
        EXPECT_EQ(fam.Text, c.first) << c.genotype;
        EXPECT_EQ(hex.Text, c.second) << c.genotype;
        EXPECT_EQ(fam.Fill, report::FromBgr(c.fill1)) << c.genotype;
        EXPECT_EQ(hex.Fill, report::FromBgr(c.fill2)) << c.genotype;
    }
}

TEST(ReportPictures, ChannelNamesOfResultLines) {
    // Hex carries 2 in the mask 0x21, the control's value, and is named only when the flag asks
    // for it. It is then added without a line break, while the targets each end with one.
    EXPECT_EQ(ChannelNamesText("1\t2", 0x21, false), "fam\r\n");
    EXPECT_EQ(ChannelNamesText("1\t2", 0x21, true), "fam\r\nhex");
    EXPECT_EQ(ChannelNamesText("1\t2\t3", 0x10001, false), "fam\r\ncy5.5\r\n");
}

TEST(ReportPictures, TheStandardCurveWindowsLineFormulaAndEfficiency) {
    AnalysisFrameData f;
    f.TubeCount = 96;
    StandardCurveTables& sc = f.StdCurve;
    sc.StdCurve_Count[0] = 2;
    sc.StdCurve_Coef[0] = {40.0, -3.32};
    // The list holds the X values first and then the Ct values. Both points are taken from the
    // line itself, 40 - 3.32 * 2 and 40 - 3.32 * 4, so the fit is exact and R2 is 1.
    sc.StdCurve_Points[0] = {2.0, 4.0, 40.0 - 6.64, 40.0 - 13.28};
    for (int t = 0; t < 3; ++t) {
        f.ChannelValid[static_cast<std::size_t>(t)] = 1;
        f.CtValue[static_cast<std::size_t>(t)] = 20.0 + t;
    }
    // A 1 marks a standard and a 2 a sample. Tube 2 is a sample too, but the filter passed to the
    // refresh hides it.
    f.TubeUsed[0] = 1;
    f.TubeUsed[1] = 2;
    f.TubeUsed[2] = 2;
    const StandardCurveView view = RefreshStandardCurve(f, 0, [](int t) { return t != 2; }, {".", ""});
    ASSERT_TRUE(view.Drawn);
    // The slope gives 10^(1/3.32) - 1, about 1.0, which is a doubling in each cycle and shows as
    // 100 percent.
    EXPECT_EQ(view.Efficiency, 100);
    EXPECT_EQ(view.Formula, "Y = 40.000 - 3.320*X");
    EXPECT_DOUBLE_EQ(view.R2, 1.0);
    EXPECT_EQ(view.Series[1].X, (std::vector<double>{2.0, 4.0}));
    // The shown sample sits on the line; the standard and the hidden tube do not appear.
    ASSERT_EQ(view.Series[2].Y, std::vector<double>{21.0});
    // A sample has a Ct but no concentration yet, so its place comes from solving the line for X:
    // Ct 21 gives about 5.72.
    EXPECT_NEAR(view.Series[2].X[0], (21.0 - 40.0) / -3.32, 1e-12);
    // The line spans the plate's Ct range and a fifth of it at either end.
    EXPECT_DOUBLE_EQ(view.Series[0].Y[0], 20.0 - 0.4);
    // Channel 1 has no curve in the tables, and the refresh reports that it drew nothing.
    EXPECT_FALSE(RefreshStandardCurve(f, 1, {}, {".", ""}).Drawn);
}

// The standard-curve picture of a run whose samples lie on the line among the standards, one of
// them on a standard itself (as a sample of a standard's dilution does): every standard's disc
// keeps a ring in sight around the samples' discs painted after it.
TEST(ReportPictures, TheSamplesOfTheStandardCurveLeaveEveryStandardInSight) {
    ReportChart chart = MakeStandardCurveChart("line", "standards", "samples");
    const CurvePoints line{{2, 7}, {21.6, 5.1}};
    const CurvePoints standards{{3, 4, 5, 6, 7}, {18.3, 15.0, 11.7, 8.4, 5.1}};
    CurvePoints samples;
    // A step of 0.25 is exact in binary, so the samples fall precisely on the standards at 3, 4,
    // 5, 6 and 7 and the loop does reach 7.0.
    for (double x = 2.5; x <= 7.0; x += 0.25) {
        samples.X.push_back(x);
        samples.Y.push_back(21.6 - 3.3 * (x - 2));
    }
    CopyStandardCurve(chart, StandardCurveSeries{line, standards, samples});
    const auto picture = DrawChartPicture(chart, 300, 200);
    const report::Color standardFill = report::FromBgr(chart.Series[1].Color);
    // The standards are picked out below by their fill alone, which works only while the two
    // series differ in colour.
    ASSERT_NE(standardFill, report::FromBgr(chart.Series[2].Color));
    const auto& ops = picture->Ops;
    int standardsSeen = 0;
    // The operations stand in painting order, so only those behind a standard's disc can cover it.
    for (std::size_t i = 0; i < ops.size(); ++i) {
        if (ops[i].Kind != report::DrawKind::Ellipse || ops[i].Fill != standardFill) continue;
        ++standardsSeen;
        const report::Rect& own = ops[i].Box;
        const double cx = own.Left + own.Width / 2, cy = own.Top + own.Height / 2, r = own.Width / 2;
        // Points on the disc's ring, each either left free or painted over by a later disc.
        int free = 0;
        // Eight points, 45 degrees apart at 0.8 of the radius, stand for the ring. A sample disc
        // of full size on the same centre would cover all of them.
        for (int k = 0; k < 8; ++k) {
            const double a = k * 3.14159265358979 / 4;
            const double x = cx + 0.8 * r * std::cos(a), y = cy + 0.8 * r * std::sin(a);
            const bool covered = std::any_of(ops.begin() + static_cast<std::ptrdiff_t>(i) + 1, ops.end(), [&](const report::DrawOp& o) {
                if (o.Kind != report::DrawKind::Ellipse) return false;
                const double ox = o.Box.Left + o.Box.Width / 2, oy = o.Box.Top + o.Box.Height / 2, or_ = o.Box.Width / 2;
                return std::hypot(x - ox, y - oy) <= or_;
            });
            if (!covered) ++free;
        }
        // Two of the eight may be lost, which leaves room for neighbouring samples that reach in
        // from either side along the line.
        EXPECT_GE(free, 6) << "standard at " << cx << ", " << cy;
    }
    // Without this count the test would pass even if no standard had been drawn.
    EXPECT_EQ(standardsSeen, 5);
}

}  // namespace
}  // namespace lumora
