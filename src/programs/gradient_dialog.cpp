/*
 * Turns a level's gradient, entered as a swing from T0 to T1 or as six zone offsets, into the
 * chart's bars and into the program line. The Limit and Step functions hold the field values in
 * range; DrawGradientChart and GradientOk apply no limits of their own, so they need values
 * already limited. Both take the same input and choose between swing and zones by the same test of
 * page, model and index, which must stay alike for the chart to match the result. For a swing,
 * SwingEnds feeds SwingProfile for the bars and, rounded to tenths, the stored zones. Nothing is
 * kept between calls.
 */
#include "programs/gradient_dialog.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "programs/level_dialog_input.h"
#include "programs/program_editor.h"
#include "programs/program_line.h"

namespace lumora {

namespace {

constexpr double kSwingReach = 8.0;    // °C either side of T0
constexpr double kZoneReach = 6.0;     // °C either side of T0
constexpr double kArrowStep = 0.1;
constexpr double kAxisMargin = 15.0;

// Fraction of the way from the corrected cool end to the corrected warm end, by row (8) or
// by column (12), measured on the block.
constexpr std::array<double, 8> kVerticalProfile{-0.207, -0.09, 0.09, 0.319, 0.613, 0.829, 1.014, 1.093};
// Fractions below 0 and above 1 are intended: the outer columns lie beyond the corrected ends X
// and Y, so SwingProfile extrapolates there.
constexpr std::array<double, 12> kHorizontalProfile{-0.128, -0.062, 0.056, 0.185, 0.345, 0.505,
                                                    0.645,  0.763,  0.875, 0.977, 1.059, 1.087};

// Shares of the swing T1 - T0 by which the ends move: K0 shifts X from T0 towards T1, K1 shifts Y
// from T1 towards T0. Negative shares, as for the strip, move the ends outwards.
struct EndFactors {
    double K0, K1;
};
EndFactors FactorsOf(int kind) {
    switch (kind) {
        case kGradientVertical: return {0.159, 0.072};
        case kGradientStrip: return {-0.061, -0.025};
        default: return {0.105, 0.072};
    }
}

// Offset v - T0 rounded to the nearest tenth, in tenths.
int Tenths(double v, double t0) { return static_cast<int>(std::lround((v - t0) * 10.0)); }

// Leaves columns 2 to 9 in use. DrawGradientChart takes its colour range from the same eight
// columns, so the two places must change together.
bool UnusedStripColumn(int column) { return column < 2 || column > 9; }

}  // namespace

// Vertical example with T0 = 60 and T1 = 70: d = 10, X = 60 + 1.59 = 61.59, Y = 70 - 0.72 = 69.28,
// Z = 65.435. A T1 below T0 makes d negative and the same formulas then give a falling swing.
SwingEndTemps SwingEnds(double t1, double t0, int kind) {
    const auto [k0, k1] = FactorsOf(kind);
    const double d = t1 - t0;
    SwingEndTemps ends;
    ends.X = t0 + d * k0;
    ends.Y = t1 - d * k1;
    ends.Z = (ends.X + ends.Y) / 2;
    return ends;
}

// The profiles and the end factors belong together: with X = 61.59 and Y = 69.28 the first row
// comes to about 60.0 and the last to about 70.0, the T0 and T1 entered. For a strip it is columns
// 2 and 9 that land on them. Changing one table without the other shifts the bars away from the
// entered temperatures.
std::vector<double> SwingProfile(double x, double y, int kind) {
    std::vector<double> p;
    if (kind == kGradientVertical) {
        for (double f : kVerticalProfile) p.push_back(x + (y - x) * f);
    } else {
        for (double f : kHorizontalProfile) p.push_back(x + (y - x) * f);
    }
    return p;
}

GradientZoneValues ReadGradientLine(std::string_view line, int index) {
    GradientZoneValues zones{};
    const std::string text = "XTCH " + std::string(line);
    const auto numbers = ProgramLineNumbers(text, kGradientZoneCount);
    // The division brings hundredths to the tenths used everywhere else and drops the remainder:
    // 250 becomes 25, 255 also 25.
    for (std::size_t i = 0; i < numbers.size() && i < zones.size(); ++i)
        zones[i] = index == kGradientZones32 ? numbers[i] / 10 : numbers[i];
    return zones;
}

double LimitSwingEnd(std::optional<double> value, double t0) {
    // Written as a negated comparison so that NaN gives T0 as well.
    if (!value || !(*value > 0)) return t0;
    // With T0 = 95, an entry of 110 is first cut to 103 and then to 100; the block's upper limit
    // has to come last because T0 + 8 may exceed it.
    double v = std::clamp(*value, t0 - kSwingReach, t0 + kSwingReach);
    return std::min(v, kHighestTemperature);
}

// A direction of 0 counts as down. Stepping down from 0.1 reaches 0, which LimitSwingEnd answers
// with T0 rather than with 0.
double StepSwingEnd(double value, int direction, double t0) {
    const double v = std::clamp(value + (direction > 0 ? kArrowStep : -kArrowStep), kLowestTemperature, kHighestTemperature);
    return LimitSwingEnd(v, t0);
}

double LimitZoneOffset(std::optional<double> offset, double t0) {
    double v = std::clamp(offset.value_or(0.0), -kZoneReach, kZoneReach);
    // The absolute limits follow the ±6 clamp and only shrink the offset while T0 itself is within
    // 0 to 100: at T0 = 97 an offset of 6 becomes 3, at T0 = 2 an offset of -6 becomes -2.
    if (t0 + v > kHighestTemperature) v = kHighestTemperature - t0;
    if (t0 + v < kLowestTemperature) v = kLowestTemperature - t0;
    return v;
}

double StepZoneOffset(double offset, int direction, double t0) {
    return LimitZoneOffset(offset + (direction > 0 ? kArrowStep : -kArrowStep), t0);
}

int GradientModelForDevice(int deviceType) {
    if (deviceType == 2) return kGradientModel32;
    if (deviceType == 3 || deviceType == 4) return kGradientModel48;
    return kGradientModel96;
}

bool GradientFitsDevice(int deviceType, int index) {
    if (deviceType == 0) return index <= kGradientZones;
    if (deviceType == 2) return index == kGradientZones32;
    if (deviceType == 3) return index == kGradientZones48;
    return true;
}

int GradientModelForIndex(int index) {
    if (index == kGradientZones32) return kGradientModel32;
    if (index == kGradientZones48) return kGradientModel48;
    return kGradientModel96;
}

int GradientModelRows(int model) { return model == kGradientModel32 ? 4 : model == kGradientModel48 ? 6 : 8; }
int GradientModelColumns(int model) { return model == kGradientModel96 ? 12 : 8; }

// Zones are numbered left to right in blocks of four columns, then by row band: on the 96-well
// model row 5, column 9 gives 2 + 3 * 1 = 5. The 48-well model divides by all its 6 rows, since a
// divisor of 4 would put rows 4 and 5 into zones 3 and 4. Both smaller models thus use zones 0 and
// 1 only.
int GradientZoneOfWell(int row, int column, int model) {
    return column / 4 + 3 * (row / (model == kGradientModel48 ? 6 : 4));
}

bool GradientModelEditable(int model) { return model == kGradientModel96; }

int GradientZoneIndex(int model) {
    if (model == kGradientModel32) return kGradientZones32;
    if (model == kGradientModel48) return kGradientZones48;
    return kGradientZones;
}

GradientChart DrawGradientChart(const GradientChartInput& in) {
    GradientChart chart;
    chart.Rows = GradientModelRows(in.Model);
    chart.Columns = GradientModelColumns(in.Model);
    chart.ColumnStrip.assign(12, "");
    chart.RowStrip.assign(8, "");
    chart.Heights.assign(static_cast<std::size_t>(chart.Rows), std::vector<double>(static_cast<std::size_t>(chart.Columns)));
    chart.Colors.assign(static_cast<std::size_t>(chart.Rows), std::vector<ColorRef>(static_cast<std::size_t>(chart.Columns)));
    // kGradientNone (-1) passes this test too and is then drawn like a horizontal swing.
    const bool swing = in.SwingPage && in.Model == kGradientModel96 && in.Index <= kGradientStrip;
    std::vector<double> p;
    if (swing) {
        const auto ends = SwingEnds(in.T1, in.T0, in.Index);
        p = SwingProfile(ends.X, ends.Y, in.Index);
        // The strip's range runs over columns 2 to 9, with begin() + 10 as the exclusive end, so
        // that the extrapolated values of the grey columns don't stretch the colour scale.
        const auto first = p.begin() + (in.Index == kGradientStrip ? 2 : 0);
        const auto last = in.Index == kGradientStrip ? p.begin() + 10 : p.end();
        chart.Low = *std::min_element(first, last);
        chart.High = *std::max_element(first, last);
    } else {
        chart.Low = *std::min_element(in.ZoneTemps.begin(), in.ZoneTemps.end());
        chart.High = *std::max_element(in.ZoneTemps.begin(), in.ZoneTemps.end());
    }
    for (int r = 0; r < chart.Rows; ++r) {
        for (int c = 0; c < chart.Columns; ++c) {
            double h = 0;
            if (!swing) h = in.ZoneTemps[static_cast<std::size_t>(GradientZoneOfWell(r, c, in.Model))];
            else h = in.Index == kGradientVertical ? p[static_cast<std::size_t>(r)] : p[static_cast<std::size_t>(c)];
            const auto ri = static_cast<std::size_t>(r);
            const auto ci = static_cast<std::size_t>(c);
            chart.Heights[ri][ci] = h;
            chart.Colors[ri][ci] = swing && in.Index == kGradientStrip && UnusedStripColumn(c)
                                       ? kGradientUnusedColumn
                                       : GradientColor(h, chart.Low, chart.High);
        }
    }
    if (swing && in.Index == kGradientVertical) {
        chart.ColumnStrip[0] = FixedText(p[0], 1);
        for (std::size_t r = 0; r < p.size(); ++r) chart.RowStrip[r] = FixedText(p[r], 1);
    } else if (swing) {
        for (std::size_t c = 0; c < p.size(); ++c) chart.ColumnStrip[c] = FixedText(p[c], 1);
    }
    if (!in.SwingPage || !swing) {
        chart.ZoneLabels = true;
        // Two labels are enough for the smaller models, whose wells all fall into zones 0 and 1.
        const std::size_t zones = in.Model == kGradientModel96 ? kGradientZoneCount : 2;
        chart.ZoneTemps.assign(in.ZoneTemps.begin(), in.ZoneTemps.begin() + static_cast<std::ptrdiff_t>(zones));
    }
    // The margin keeps the axis 30 degrees high even when all bars are equal and Low matches High.
    chart.AxisMin = chart.Low - kAxisMargin;
    chart.AxisMax = chart.High + kAxisMargin;
    return chart;
}

GradientResult GradientOk(const GradientChartInput& in) {
    GradientResult result;
    int q = 0;
    if (in.SwingPage && in.Model == kGradientModel96 && in.Index <= kGradientStrip) {
        const auto ends = SwingEnds(in.T1, in.T0, in.Index);
        // With T0 = 60 and T1 = 70 on a vertical swing, x = 16 and y = 93, so the line reads "16
        // 16 16 93 93 93" while q is 100 and the cell shows "10.0". The order of the zones follows
        // GradientZoneOfWell: a vertical swing differs between the two row bands, the others from
        // left to right.
        const int x = Tenths(ends.X, in.T0), y = Tenths(ends.Y, in.T0), z = Tenths(ends.Z, in.T0);
        result.Zones = in.Index == kGradientVertical ? GradientZoneValues{x, x, x, y, y, y} : GradientZoneValues{x, z, y, x, z, y};
        q = Tenths(in.T1, in.T0);
        result.Index = in.Index;
    } else {
        for (std::size_t i = 0; i < result.Zones.size(); ++i) result.Zones[i] = Tenths(in.ZoneTemps[i], in.T0);
        // The largest offset stands for the level. When it is 0 the smallest is taken, so offsets
        // of 0 and -5 give -5 and a purely cooling gradient isn't mistaken for none.
        q = *std::max_element(result.Zones.begin(), result.Zones.end());
        if (q == 0) q = *std::min_element(result.Zones.begin(), result.Zones.end());
        result.Index = GradientZoneIndex(in.Model);
        if (in.Model != kGradientModel96) q = result.Zones[1];
        if (in.Model == kGradientModel48) result.Zones = {0, q, 0, 0, 0, 0};
    }
    // The 32-position instrument's line carries hundredths, as a loaded program fills it, so
    // that the next opening reads the same offsets back.
    const int scale = result.Index == kGradientZones32 ? 10 : 1;
    for (std::size_t i = 0; i < result.Zones.size(); ++i) {
        if (i) result.Line += ' ';
        result.Line += std::to_string(result.Zones[i] * scale);
    }
    result.Value = q;
    // A zero value means no gradient: the kind is reset and CellText stays empty, but Line still
    // holds its six numbers.
    if (q == 0) {
        result.Index = kGradientNone;
    } else {
        result.CellText = FixedText(q / 10.0, 1);
    }
    return result;
}

}  // namespace lumora
