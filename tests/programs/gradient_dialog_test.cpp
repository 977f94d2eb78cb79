/*
 * Checks the calculations behind the gradient dialog: block temperatures for swing and zone
 * gradients, limits on typed values, the chart, and the texts handed back to the program. The
 * helpers Swing and Zones build a GradientChartInput, which goes to GradientOk for the zone line,
 * cell text and kind, or to DrawGradientChart for the picture. ReadGradientLine turns a zone line
 * back into values, so several tests go out and back. Zone lines hold offsets from the level's
 * temperature, while the input holds absolute temperatures.
 */
#include <gtest/gtest.h>

#include "programs/gradient_dialog.h"
#include "programs/level_dialog_input.h"
#include "programs/program_device.h"
#include "programs/program_line.h"
#include "programs/program_text.h"
#include "shell/number_format.h"

namespace lumora {
namespace {

class Gradient : public ::testing::Test {
protected:
    // Expected texts such as "4.0" need a point as decimal separator. The setting outlives a test,
    // so it is made again before each one.
    void SetUp() override { SetNumberSeparators({".", ""}); }
};

GradientChartInput Swing(int index, double t0, double t1) {
    GradientChartInput in;
    in.Index = index;
    in.T0 = t0;
    in.T1 = t1;
    return in;
}

// Takes offsets and stores t0 plus the offset, so 1.5 at 60 becomes 61.5. SwingPage has to be
// cleared, or the input would be taken for a swing; the kind follows from the model.
GradientChartInput Zones(double t0, GradientZoneTemps offsets, int model = kGradientModel96) {
    GradientChartInput in;
    in.SwingPage = false;
    in.Model = model;
    in.Index = GradientZoneIndex(model);
    in.T0 = t0;
    for (std::size_t i = 0; i < offsets.size(); ++i) in.ZoneTemps[i] = t0 + offsets[i];
    return in;
}

TEST_F(Gradient, SwingEndsAndProfile) {
    // SwingEnds takes the far end first and the level's temperature second, the reverse of the
    // Swing helper.
    const auto v = SwingEnds(64.0, 60.0, kGradientVertical);
    EXPECT_NEAR(v.X, 60.636, 1e-9);
    EXPECT_NEAR(v.Y, 63.712, 1e-9);
    EXPECT_NEAR(v.Z, 62.174, 1e-9);
    const std::vector<double> rows = {59.999, 60.359, 60.913, 61.617, 62.522, 63.186, 63.755, 63.998};
    const auto p = SwingProfile(v.X, v.Y, kGradientVertical);
    ASSERT_EQ(p.size(), rows.size());
    // The table is rounded to three decimals, hence the tolerance of 0.0015. A vertical swing has
    // one value for each of 8 rows, the strip below one for each of 12 columns.
    for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_NEAR(p[r], rows[r], 0.0015) << r;
    EXPECT_NEAR(SwingEnds(64.0, 60.0, kGradientHorizontal).X, 60.42, 1e-9);
    const auto strip = SwingEnds(64.0, 60.0, kGradientStrip);
    EXPECT_NEAR(strip.X, 59.756, 1e-9);
    EXPECT_NEAR(strip.Y, 64.1, 1e-9);
    EXPECT_EQ(SwingProfile(strip.X, strip.Y, kGradientStrip).size(), 12u);
}

TEST_F(Gradient, OkGivesZoneLineValueAndKind) {
    struct Case {
        const char* name;
        GradientChartInput in;
        const char* line;
        const char* cell;
        int index;
    };
    // A swing's block ends become tenths above the start: 60.636 and 63.712 give 6 and 37, while
    // the cell shows the requested 4.0. For zones the cell shows the largest offset above zero,
    // else the smallest, so 1.5 wins over -3.0. A result of all zeros has an empty cell and kind
    // kGradientNone, whatever page it came from. In the 48-well row the 0.4 given for zone 0 is
    // written as 0.
    const std::vector<Case> cases = {
        {"vertical", Swing(kGradientVertical, 60, 64), "6 6 6 37 37 37", "4.0", kGradientVertical},
        {"horizontal", Swing(kGradientHorizontal, 60, 64), "4 21 37 4 21 37", "4.0", kGradientHorizontal},
        {"swing to T0", Swing(kGradientStrip, 60, 60), "0 0 0 0 0 0", "", kGradientNone},
        {"largest value", Zones(60, {1.5, -3.0, 0, 0, 0, 0}), "15 -30 0 0 0 0", "1.5", kGradientZones},
        {"smallest when none above", Zones(60, {-0.5, -2.0, 0, 0, 0, 0}), "-5 -20 0 0 0 0", "-2.0", kGradientZones},
        {"negative tenths", Zones(60, {0, 0, 0, -0.7, 0, 0}), "0 0 0 -7 0 0", "-0.7", kGradientZones},
        {"all zero", Zones(60, {0, 0, 0, 0, 0, 0}), "0 0 0 0 0 0", "", kGradientNone},
        {"48-well zone 1", Zones(60, {0.4, 1.2, 0, 0, 0, 0}, kGradientModel48), "0 12 0 0 0 0", "1.2", kGradientZones48},
        // Hundredths on the 32-position instrument's line, so the next opening reads 0.2 again.
        {"32-position zone 1", Zones(60, {0, 0.2, 0, 0, 0, 0}, kGradientModel32), "0 20 0 0 0 0", "0.2", kGradientZones32},
    };
    for (const auto& c : cases) {
        const auto r = GradientOk(c.in);
        EXPECT_EQ(r.Line, c.line) << c.name;
        EXPECT_EQ(r.CellText, c.cell) << c.name;
        EXPECT_EQ(r.Index, c.index) << c.name;
    }
    // A loaded 32-position level (25 hundredths, the grid shows 0.3) opens at 0.2 and OK
    // writes 0.2 with zone value 2.
    const auto zones = ReadGradientLine("0 25 0 0 0 0", kGradientZones32);
    // Reading cuts 25 hundredths down to 2 tenths and does not round up to 3.
    EXPECT_EQ(zones[1], 2);
    // Dividing by 10.0 keeps the fraction; integer division would turn the 2 into 0.
    const auto r = GradientOk(Zones(60, {0, zones[1] / 10.0, 0, 0, 0, 0}, kGradientModel32));
    EXPECT_EQ(r.Zones[1], 2);
    EXPECT_EQ(r.CellText, "0.2");
    EXPECT_EQ(ReadGradientLine(r.Line, kGradientZones32), zones);
    // Zones missing from a short line read as 0.
    EXPECT_EQ(ReadGradientLine("5 -7", kGradientZones), (GradientZoneValues{5, -7, 0, 0, 0, 0}));
}

TEST_F(Gradient, ValueLimits) {
    // A swing end stays within 8 degrees of the start and not above 100, so 101 from 95 gives 100
    // although 103 would be within reach. Zero, negative or missing input falls back to the start.
    EXPECT_DOUBLE_EQ(LimitSwingEnd(70, 60), 68);
    EXPECT_DOUBLE_EQ(LimitSwingEnd(50, 60), 52);
    EXPECT_DOUBLE_EQ(LimitSwingEnd(0, 60), 60);
    EXPECT_DOUBLE_EQ(LimitSwingEnd(-3, 60), 60);
    EXPECT_DOUBLE_EQ(LimitSwingEnd(std::nullopt, 60), 60);
    EXPECT_DOUBLE_EQ(LimitSwingEnd(101, 95), 100);
    // An arrow step is 0.1 and is limited afterwards: 99.95 would become 100.05 and is cut to 100.
    EXPECT_NEAR(StepSwingEnd(99.95, 1, 95), 100, 1e-9);
    EXPECT_NEAR(StepSwingEnd(60, -1, 60), 59.9, 1e-9);
    // Offsets stay within 6 degrees and keep the zone between 0 and 100: at 1.0 the lowest is
    // -1.0, at 97 the highest is 3.
    EXPECT_DOUBLE_EQ(LimitZoneOffset(7, 60), 6);
    EXPECT_DOUBLE_EQ(LimitZoneOffset(-2, 1.0), -1.0);
    EXPECT_DOUBLE_EQ(LimitZoneOffset(5, 97), 3);
    EXPECT_DOUBLE_EQ(LimitZoneOffset(std::nullopt, 60), 0);
    EXPECT_NEAR(StepZoneOffset(5.95, 1, 60), 6, 1e-9);
}

TEST_F(Gradient, ModelFollowsTheInstrumentUnlessTheProgramDoesNotFit) {
    EXPECT_EQ(GradientModelForDevice(2), kGradientModel32);
    EXPECT_EQ(GradientModelForDevice(3), kGradientModel48);
    EXPECT_EQ(GradientModelForDevice(4), kGradientModel48);
    EXPECT_EQ(GradientModelForDevice(0), kGradientModel96);
    // The 48-well instrument with a program of six 96-well zones shows the 96-well model.
    EXPECT_FALSE(GradientFitsDevice(3, kGradientZones));
    EXPECT_EQ(GradientModelForIndex(kGradientZones), kGradientModel96);
    EXPECT_TRUE(GradientFitsDevice(3, kGradientZones48));
    EXPECT_FALSE(GradientFitsDevice(0, kGradientZones32));
    EXPECT_TRUE(GradientFitsDevice(0, kGradientZones));
    EXPECT_FALSE(GradientFitsDevice(2, kGradientVertical));
    // On the 96-well model a zone covers four rows by four columns, counted from 0 across and then
    // down: row 4, column 4 gives 1 * 3 + 1 = 4.
    EXPECT_EQ(GradientZoneOfWell(0, 11, kGradientModel96), 2);
    EXPECT_EQ(GradientZoneOfWell(4, 4, kGradientModel96), 4);
    EXPECT_EQ(GradientZoneOfWell(5, 7, kGradientModel48), 1);
    EXPECT_EQ(GradientZoneOfWell(3, 3, kGradientModel32), 0);
}

TEST_F(Gradient, ChartBarsColoursAndStrips) {
    const auto strip = DrawGradientChart(Swing(kGradientStrip, 60, 64));
    ASSERT_EQ(strip.Rows, 8);
    ASSERT_EQ(strip.Columns, 12);
    // These are the strip ends that SwingEnds gives for 64 and 60 in the first test.
    const auto p = SwingProfile(59.756, 64.1, kGradientStrip);
    // The two outer columns on either side are drawn as unused, so the range comes from columns 2
    // to 9. The outer columns still keep their temperature label.
    EXPECT_NEAR(strip.Low, p[2], 1e-9);
    EXPECT_NEAR(strip.High, p[9], 1e-9);
    for (int c : {0, 1, 10, 11}) EXPECT_EQ(strip.Colors[3][static_cast<std::size_t>(c)], kGradientUnusedColumn) << c;
    EXPECT_NE(strip.Colors[3][2], kGradientUnusedColumn);
    EXPECT_NEAR(strip.Heights[5][7], p[7], 1e-9);
    EXPECT_EQ(strip.ColumnStrip[0], "59.2");
    EXPECT_EQ(strip.RowStrip[0], "");
    EXPECT_NEAR(strip.AxisMin, strip.Low - 15, 1e-9);
    EXPECT_FALSE(strip.ZoneLabels);

    const auto vertical = DrawGradientChart(Swing(kGradientVertical, 60, 64));
    EXPECT_EQ(vertical.RowStrip[7], "64.0");
    EXPECT_EQ(vertical.ColumnStrip[0], "60.0");
    EXPECT_EQ(vertical.ColumnStrip[1], "");
    EXPECT_NEAR(vertical.Heights[7][0], vertical.Heights[7][11], 1e-12);

    const auto zones = DrawGradientChart(Zones(60, {1, 2, 3, -1, -2, -3}));
    // Column 5 lies in zone 1, so 60 + 2 = 62; the last well lies in zone 5, so 60 - 3 = 57.
    EXPECT_DOUBLE_EQ(zones.Heights[0][5], 62);
    EXPECT_DOUBLE_EQ(zones.Heights[7][11], 57);
    EXPECT_DOUBLE_EQ(zones.Low, 57);
    EXPECT_DOUBLE_EQ(zones.High, 63);
    EXPECT_TRUE(zones.ZoneLabels);
    EXPECT_EQ(zones.ZoneTemps.size(), 6u);

    const auto small = DrawGradientChart(Zones(60, {0, 0.5, 0, 0, 0, 0}, kGradientModel32));
    EXPECT_EQ(small.Rows, 4);
    EXPECT_EQ(small.Columns, 8);
    EXPECT_DOUBLE_EQ(small.Heights[3][7], 60.5);
    // The input holds six zone temperatures, but the 32-position chart passes on two.
    EXPECT_EQ(small.ZoneTemps.size(), 2u);
}

TEST_F(Gradient, LevelLineRoundTripsThroughTheProgram) {
    // What the editor writes from the dialog's result: the type in XPRG, the zone line as the
    // level's XTCH line, the gradient value (tenths) in its XLEV line.
    const auto r = GradientOk(Swing(kGradientHorizontal, 60, 64));
    // XPRG stores the kind plus one, which is why the parsed GradientType is 2 below. The value is
    // in tenths, so 4.0 degrees is written as 40.
    const std::vector<std::string> program = {"XPRG 0 35 " + std::to_string(r.Index + 1), "XTCH " + r.Line,
                                              "XLEV 6000 30 0 0 " + std::to_string(r.Value) + " 1", "XCYC 40",
                                              "XSAV grad"};
    InfoProgram info;
    ParseProgram(ProgramLinesText(program), info);
    EXPECT_EQ(info.GradientType, 2);
    EXPECT_EQ(info.LevelGradients, std::vector<int>{40});
    // Skips the five characters of "XTCH " to leave the bare zone line.
    EXPECT_EQ(ReadGradientLine(program[1].substr(5), r.Index), r.Zones);
    EXPECT_EQ(CheckGradientType(0, 0, program), 0);
    EXPECT_EQ(CheckGradientType(3, 0, program), 1);
}

TEST_F(Gradient, FieldKeys) {
    EXPECT_EQ(GradientFieldKey("1.5", '.', '.').Action, FieldKey::Refuse);
    EXPECT_EQ(GradientFieldKey("1", ',', '.').Action, FieldKey::Refuse);
    EXPECT_EQ(GradientFieldKey("1", '.', '.').Action, FieldKey::Accept);
    EXPECT_EQ(GradientFieldKey("1", ',', ',').Action, FieldKey::Accept);
    // A minus is accepted behind a digit as long as the text has none yet; MoveMinusToFront puts
    // the text right afterwards.
    EXPECT_EQ(GradientFieldKey("1", '-', '.').Action, FieldKey::Accept);
    EXPECT_EQ(GradientFieldKey("-1", '-', '.').Action, FieldKey::Refuse);
    EXPECT_EQ(GradientFieldKey("1", 'q', '.').Action, FieldKey::Refuse);
    EXPECT_EQ(GradientFieldKey("1", kKeyEnter, '.').Action, FieldKey::Enter);
    // What stood before the minus is dropped, so the result is "-3" and not "-123".
    EXPECT_EQ(MoveMinusToFront("12-3"), "-3");
    EXPECT_EQ(MoveMinusToFront("-3"), "-3");
    // Text after the number is ignored, and a missing number becomes 0 here, which fails the
    // comparison. Words such as "inf" do not count as numbers.
    EXPECT_EQ(ScanLeadingDouble("12.5abc").value_or(0), 12.5);
    EXPECT_FALSE(ScanLeadingDouble("abc"));
    EXPECT_FALSE(ScanLeadingDouble("inf"));
    EXPECT_EQ(ScanLeadingDouble(" -.5").value_or(0), -0.5);
}

}  // namespace
}  // namespace lumora
