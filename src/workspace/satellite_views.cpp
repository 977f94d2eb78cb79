/*
 * Prepares curve data, plate cells and tube selection from the analysed frame without drawing
 * anything itself. ShowTubeDerivatives stands alone and fills its view in stages, returning early
 * with the flags telling how far it got. The other two functions meet in Tube_Selected:
 * ApplyResultPlateFilter rewrites it inside the frame, and ResultPlateDrawCell reads it to decide
 * which wells show a result. A filter therefore has to run before the plate is painted for its
 * choice to appear.
 */
#include "workspace/satellite_views.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shell/array_index.h"
#include "shell/text_lines.h"
#include "workspace/grid_paint_parts.h"
#include "workspace/secondary_grid_paint.h"

namespace lumora {

namespace {

using namespace grid_paint;

constexpr ColorRef kPositiveFill = 0x6060FF;
constexpr ColorRef kQuestionFill = 0x51FFFF;
constexpr ColorRef kNegativeFill = 0x6CFF3C;

// Any non-zero role counts: mask 0x20 gives true for channel 1 and false for channel 0.
bool HasRole(const AnalysisFrameData& f, int tube, int channel) {
    return ((f.TubeChannelMask[Index(tube)] >> (4 * channel)) & 0xF) != 0;
}

}  // namespace

DerivativeView ShowTubeDerivatives(const AnalysisFrameData& f, const RunBuffers& run, int row, int fluorType,
                                   const PlateGeometry& plate, const NumberSeparators& separators) {
    DerivativeView view;
    const int tube = row - 1;
    const int n = f.TubeCount;
    const int points = f.PointsCount;
    // Only the amplification points are plotted, although the X axis and the search for the
    // maximum span all the points.
    const int kept = std::min(f.AmpPointsCount, points);
    if (points == 0) return view;
    view.Changed = true;
    static constexpr std::array<const char*, kChannelCount> prefixes{"Fam ", "Hex ", "Rox ", "Cy5 ", "Cy5.5 "};
    const bool channel = fluorType >= 0 && fluorType < kChannelCount;
    view.Caption = std::string(channel ? prefixes[Index(fluorType)] : "   ") + WellName(tube, plate);
    // The caption is already set here, so a choice without a channel still changes the window's
    // title but leaves the axes and series unset.
    if (!channel || tube < 0 || tube >= n) return view;
    view.Drawn = true;
    view.XMin = 0;
    view.XMax = points + 1;
    // Curves lie channel by channel, then tube by tube. With 96 tubes and 40 points, channel 1 and
    // tube 2 start at (96 + 2) * 40 = 3920.
    const std::size_t curve = Index((fluorType * n + tube) * points);
    const auto value = [&](const std::vector<double>& buffer, int j) {
        const std::size_t i = curve + Index(j);
        // A buffer that is too short or empty reads as zeros instead of running past its end.
        return i < buffer.size() ? buffer[i] : 0.0;
    };
    double ymax = -1e300;
    for (int j = 0; j < points; ++j) ymax = std::max(ymax, value(run.RunStageBaseline, j));
    // Keeps a flat or negative curve from collapsing the Y axis. A maximum of 200 gives a margin
    // of 20 and an axis from -10 to 220.
    ymax = std::max(ymax, 1.0);
    if (!(ymax > 0.0)) ymax = 100.0;
    const double margin = 0.1 * ymax;
    view.YMin = -0.5 * margin;
    view.YMax = ymax + margin;
    const std::size_t cell = Index(f.Cell(fluorType, tube));
    const bool valid = f.ChannelValid[cell] != 0;
    // A channel without a valid result still gets its points, all at zero, so the series keep
    // their length while the figures stay hidden.
    for (int j = 0; j < kept; ++j) {
        view.X.push_back(j + 1);
        view.Fit.push_back(valid ? value(run.RunStageFit, j) : 0.0);
        view.Measured.push_back(valid ? value(run.RunStageBaseline, j) : 0.0);
    }
    if (!valid) return view;
    view.FiguresShown = true;
    const FitParameterBlock& p = f.RunFitParameters;
    // Fit positions count from 0 and the plotted X from 1, hence the added 1.0 in the first three
    // figures. An x0 of 24 with b of 2 gives 25 for the second figure and 24 - 2.634 + 1 = 22.366
    // for the third, before formatting.
    view.Figures[0] = FormatNumber(p.s[cell] + 1.0, 6, 0, separators);
    view.Figures[1] = FormatNumber(p.x0[cell] + 1.0, 6, 1, separators);
    view.Figures[2] = FormatNumber(p.x0[cell] - 1.317 * p.b[cell] + 1.0, 6, 1, separators);
    view.Figures[3] = FormatNumber(p.chi2[cell], 6, 1, separators);
    view.Figures[4] = FormatNumber(p.E[cell], 6, 3, separators);
    view.Figures[5] = FormatExponent(p.F0[cell], 6, 3, separators.Decimal);
    view.Figures[6] = FormatNumber(p.relErr[cell], 6, 3, separators);
    return view;
}

// The text is settled in layers, each able to replace the one before: the cycle value, the
// genotype, then the button's label. The fill goes out before the text so that it does not cover
// it.
std::vector<CellPaintStep> ResultPlateDrawCell(const ResultPlateContext& ctx, int col, int row, const CellRect& rect) {
    if (row == 0 || col == 0) return PlateHeaderCell(col, row, rect);
    Steps steps;
    if (!ctx.Frame) return steps;
    const AnalysisFrameData& f = *ctx.Frame;
    // Wells count along the rows: with 12 columns, row 2 and column 3 give tube 14.
    const int tube = (row - 1) * ctx.Plate.PlateColumns + col - 1;
    if (tube < 0 || tube >= std::min(f.TubeCount, kMaxTubes)) return steps;
    const int channel = ctx.FluorType > 4 ? 0 : ctx.FluorType;
    // Deselected tubes, tubes without a role in the channel and the all-channels choice get the
    // plain background and no text.
    if (!f.Tube_Selected[Index(tube)] || ctx.FluorType >= kChannelCount || !HasRole(f, tube, channel)) {
        steps.push_back(Fill(rect, kColorInfoBk));
        return steps;
    }
    const std::size_t cell = Index(f.Cell(channel, tube));
    std::string text;
    ColorRef fill = kNegativeFill;
    ColorRef textColor = kColorBlack;
    if (f.ChannelValid[cell]) {
        const bool questionable = f.CurveValidity[cell] > 0;
        fill = questionable ? kQuestionFill : kPositiveFill;
        textColor = questionable ? kColorBlack : kColorWhite;
        if (ctx.Buttons.label == ResultPlateButtons::Label::Cycle && ctx.CpCtMethodItem != 0)
            text = FixedText(f.CtValue[cell], 4, 1, CurrentNumberSeparators());
    }
    const int test = f.TubeTest[Index(tube)];
    const bool validTest = test >= 0 && test < ctx.CountTest && ctx.Tests && test < kMaxTubes;
    // The genotype replaces the cycle text and remains under the labels None and Cycle. With the
    // names A and G, "+" becomes AA, "-" becomes GG and "+-" becomes AG; other texts pass
    // unchanged, and a tube without a known test stays blank.
    if (ctx.AnalysisType == 7 || ctx.AnalysisType == 9) {
        text.clear();
        if (validTest) {
            const std::string& a = (*ctx.Tests)[test].Names_Mutation[0];
            const std::string& b = (*ctx.Tests)[test].Names_Mutation[1];
            text = f.McGenotype[Index(tube)];
            if (text == "+") text = a + a;
            else if (text == "-") text = b + b;
            else if (text == "+-") text = a + b;
        }
    }
    if (!ctx.Buttons.ColourByResult) {
        fill = Index(tube) < ctx.TubeColors.size() ? static_cast<ColorRef>(ctx.TubeColors[Index(tube)]) : kColorWhite;
        textColor = kColorWhite;
    }
    switch (ctx.Buttons.label) {
        case ResultPlateButtons::Label::Number: text = std::to_string(f.TubeNumber[Index(tube)]); break;
        case ResultPlateButtons::Label::Identifier: text = f.TubeName[Index(tube)]; break;
        case ResultPlateButtons::Label::Test:
            text = validTest ? (*ctx.Tests)[test].Name_Test : std::string();
            // Overrides the white text of a positive well; in tube colours the text stays white.
            if (ctx.Buttons.ColourByResult) textColor = kColorBlack;
            break;
        default: break;
    }
    steps.push_back(Fill(rect, fill));
    Step t = Text(rect, text, textColor, CellTextFormat::CentredOneLine);
    t.Font = ctx.FontName;
    steps.push_back(t);
    return steps;
}

bool ApplyResultPlateFilter(AnalysisFrameData& f, int tag, int fluorType, int analysisType, const std::string& testText,
                            bool testTypeEnabled) {
    // Refused choices return before the loop, so the earlier selection survives.
    if (fluorType < 0 || fluorType >= kChannelCount || analysisType == 3 || analysisType == 7 || analysisType == 9 ||
        f.ShowMelting)
        return false;
    if (tag != 2 && tag != 3 && tag != 4) tag = 1;
    // Only the leading number of the text counts: "12 abc" selects test 12. Without a usable
    // number, or with the test box disabled, tubes of every test are considered.
    int test = 0;
    // The separator and the all-tests entry ("-2", "-3") name no test.
    const bool oneTest = std::sscanf(testText.c_str(), "%d", &test) == 1 && test >= 0 && testTypeEnabled;
    const int n = std::min(f.TubeCount, kMaxTubes);
    for (int t = 0; t < n; ++t) {
        std::uint8_t& selected = f.Tube_Selected[Index(t)];
        // Cleared first, so that tubes of other tests end up deselected when the loop skips them.
        selected = 0;
        if (oneTest && f.TubeTest[Index(t)] != test) continue;
        const std::size_t cell = Index(f.Cell(fluorType, t));
        const bool result = f.ChannelValid[cell] != 0;
        // Looks at all channels, so a tube used only in another channel can be selected as
        // negative; ResultPlateDrawCell still shows it as plain background.
        const bool anyRole = f.TubeChannelMask[Index(t)] != 0;
        switch (tag) {
            case 1: selected = !result && anyRole; break;
            case 2: selected = result && f.CurveValidity[cell] <= 0; break;
            case 3: selected = result && f.CurveValidity[cell] > 0; break;
            default: selected = anyRole; break;
        }
    }
    return true;
}

}  // namespace lumora
