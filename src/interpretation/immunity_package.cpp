// Analysis type 18, the immunity package page, kind 0x6000: per tube its channel names, cycles
// and quantities; per sample the evaluation of its eight markers (ratios of their cycles, the
// immune-status score, the reference and missing-marker checks) in its ImmunityParams record
// and on its label row.
#include "interpretation/immunity_package.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/standard_curve.h"
#include "interpretation/family_rows.h"
#include "interpretation/name_lookup.h"
#include "interpretation/print_format.h"
#include "interpretation/text_lists.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

constexpr std::size_t kMarkers = 8;
// Border 0 is the least B2M quantity, 1 and 2 part the three states of the percentage, and 3 to 14
// are three borders for each of the four marked ratios.
constexpr std::size_t kBorders = 15;
// Colours 0 and 1 mark a low and a valid B2M, 2 to 4 the three states.
constexpr std::size_t kBorderColors = 5;
constexpr std::size_t kStateLine = 12;  // the 13th line of the marks: the state

// The border marks of BorderPosition 0 to 3.
constexpr const char* kBorderMarks[] = {"<-x-]", "<--x]", "<--]x-", "<--]-x"};

std::string WithUnderscores(std::string text) {
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

// Turns a difference of cycles into a ratio of amounts, one cycle being a doubling: a difference
// of 3 gives 8.
double Power2(double exponent) { return std::pow(2.0, exponent); }

}  // namespace

std::string ImmunityQuantityText(const TEST_INFO& test, int entry, double ct) {
    const Immunity_Package& p = test.Immunity;
    return LineQuantityText(p.ImmunityPackage_Ni_Param, p.ImmunityPackage_Ei_Param, p.ImmunityPackage_Min_Param, entry, ct);
}

int BorderPosition(const std::vector<double>& borders, int ratio, double value) {
    int position = 0;
    for (int k = 0; k < 3; ++k) {
        // Ratio 1 reads borders 6, 7 and 8. With 0.1, 0.5 and 2 there, a value of 0.5 gives
        // position 2, since a value equal to a border reaches it.
        const auto i = static_cast<std::size_t>(3 * ratio + 3 + k);
        if (i >= borders.size() || borders[i] > value) break;
        ++position;
    }
    return position;
}

// Works in a fixed order: check the settings, collect cycles and quantities, derive the ratios,
// score them, choose a state, then withdraw the result if B2M is low or a needed cycle is missing.
// record.Values is read by position: 0 to 7 cycles, 8 to 15 quantities, 16 to 23 the ratios R1 to
// R8.
std::string EvaluateImmunity(const ResultTableInput& frame, const TEST_INFO* test, std::string_view cts,
                             std::string_view quantities, ImmunityParams& record, ImmunityProblem* problem) {
    if (problem) *problem = ImmunityProblem::None;
    const std::vector<std::string> ctLines = SplitLines(cts);
    // These cases leave the problem at None, because they mean there is nothing to evaluate and
    // not that a setting is short.
    if (!test || test->Type_Analysis != TestKind::Immunity || ctLines.size() != kMarkers) return {};
    const Immunity_Package& settings = test->Immunity;
    std::vector<double> border;
    for (const std::string& item : SplitListItems(settings.ImmunityPackage_border, ";")) border.push_back(NumberOf(item));
    std::vector<int> colour;
    for (const std::string& item : SplitListItems(settings.ImmunityPackage_borderColor, ";")) colour.push_back(IntegerOf(item));
    const std::vector<std::string> names = SplitLines(settings.Tube_Names);
    // Only the first short setting is reported, in the order borders, colours, names. The checks
    // come before any indexing, as the code below reads these lists without further bounds tests.
    const ImmunityProblem shortOf = border.size() < kBorders        ? ImmunityProblem::Borders
                                    : colour.size() < kBorderColors ? ImmunityProblem::BorderColors
                                    : names.size() < kMarkers       ? ImmunityProblem::Names
                                                                    : ImmunityProblem::None;
    if (shortOf != ImmunityProblem::None) {
        if (problem) *problem = shortOf;
        return {};
    }
    const ImmunityMessages& text = frame.Texts.Immunity;
    record = ImmunityParams{};

    std::array<double, kMarkers> C{};
    for (std::size_t i = 0; i < kMarkers; ++i) {
        // Zero stands for a missing cycle from here on, so negative numbers are raised to it.
        C[i] = std::max(NumberOf(ctLines[i]), 0.0);
        record.Values.push_back(C[i]);
    }
    std::vector<std::string> marks(kStateLine);
    std::vector<std::string> norms(kStateLine);
    // Colour -1 stays on the lines that get no colour of their own, which here are all but the B2M
    // line.
    std::vector<std::int32_t> colors(kStateLine, -1);
    // A tube whose Fam channel is not shown has no quantity line: it reads as none.
    const std::vector<std::string> qtyLines = SplitLines(quantities);
    for (std::size_t i = 0; i < kMarkers; ++i) {
        const double q = i < qtyLines.size() ? NumberOf(qtyLines[i]) : 0.0;
        if (Contains(names[i], "B2M")) {
            const bool low = border[0] > q;
            marks[i] = low ? text.Low : text.Valid;
            colors[i] = colour[low ? 0 : 1];
            norms[i] = ">> " + PrintFixed(border[0], 1, 0);
        }
        record.Values.push_back(q);
    }

    // A ratio whose subtracted cycle is missing becomes 0 instead of a huge power of two. R3 and
    // R4 have no such case and stay positive, so their logarithms below are defined.
    const double R1 = C[1] <= 0.0 ? 0.0 : Power2(C[2] - C[1]);
    const double R2 = C[4] <= 0.0 ? 0.0 : Power2(C[6] - C[4]);
    const double R3 = Power2(C[5] - C[3]);
    const double R4 = Power2(C[2] - C[0]);
    const double R5 = C[4] <= 0.0 ? 0.0 : RoundToThousandth(Power2(C[5] - C[4]));
    const double R6 = C[3] <= 0.0 ? 0.0 : RoundToThousandth(Power2(C[2] - C[3]));
    // The same cycles as R1, scaled by 1000 and rounded for display: cycles 20 and 12 give R1 =
    // 0.00390625 and R7 = 3.906.
    const double R7 = C[1] <= 0.0 ? 0.0 : RoundToThousandth(1000.0 * Power2(C[2] - C[1]));
    const double R8 = C[0] <= 0.0 ? 0.0 : RoundToThousandth(Power2(C[6] - C[0]));
    const std::array<double, 4> marked{R5, R6, R7, R8};
    // The norm shows the middle border of each ratio, the one drawn as the bracket in
    // kBorderMarks.
    const std::array<std::string, 4> ratioNorms{"<< " + PrintFixed(border[4], 5, 3) + "]", "<< " + PrintFixed(border[7], 5, 3) + "]",
                                                "<< " + PrintFixed(border[10], 3, 1) + "]",
                                                "<< " + PrintFixed(border[13], 3, 1) + "]"};
    for (int r = 0; r < 4; ++r) {
        const auto line = static_cast<std::size_t>(kMarkers) + static_cast<std::size_t>(r);
        marks[line] = kBorderMarks[BorderPosition(border, r, marked[static_cast<std::size_t>(r)])];
        norms[line] = ratioNorms[static_cast<std::size_t>(r)];
    }
    for (double R : {R1, R2, R3, R4, R5, R6, R7, R8}) record.Values.push_back(R);

    // A ratio of 0 has no logarithm, so a fixed term takes its place.
    const double t1 = R1 == 0.0 ? -2.4 : 0.3 * std::log(R1);
    const double t2 = R2 == 0.0 ? -3.5 : 0.7 * std::log(R2);
    const double score = t1 + t2 + 1.4 * std::log(R3) + std::log(R4) + 4.9;
    // The logistic curve keeps P between 0 and 100, which leaves -1.0 free to mean undetermined.
    // If all cycles are equal and above zero, the ratios R1 to R4 are 1, their logarithms 0, the
    // score 4.9 and P 99.3.
    const double P = RoundToTenth(100.0 / (1.0 + std::exp(-score)));
    record.Result = P;

    int state = 0;
    const auto addState = [&](int s) {
        marks.push_back(text.State[static_cast<std::size_t>(s)]);
        colors.push_back(colour[static_cast<std::size_t>(2 + s)]);
        state = s;
    };
    // With border 1 not above border 2, one state applies: borders 30 and 60 with P = 45.0 give
    // state 1 and colour 3. A P equal to a border belongs to the higher state.
    if (border[1] > P) addState(0);
    if (P >= border[1] && border[2] > P) addState(1);
    if (P >= border[2]) addState(2);
    norms.push_back("< " + PrintFixed(border[1], 3, 0));

    std::string e = text.Status + " = " + PrintFixed(P, 4, 1);
    // Overwrites the state line and the result already stored, so it has to run after the state
    // was chosen and before the lists are joined into the record.
    const auto undetermined = [&] {
        e = text.Status + "_=_?";
        record.Result = -1.0;
        // If none of the three comparisons held, as for a NaN, the state line does not exist yet
        // and must be made before it is indexed.
        if (marks.size() <= kStateLine) marks.resize(kStateLine + 1);
        if (colors.size() <= kStateLine) colors.resize(kStateLine + 1, -1);
        marks[kStateLine] = "?";
        colors[kStateLine] = colour[3];
    };
    // Values[15] is the quantity of the eighth tube, taken by position and not by name. This check
    // comes first, so a low quantity hides the list of missing markers.
    if (border[0] > record.Values[15]) {
        record.Conclusion = text.ConclusionText[0];
        undetermined();
    } else {
        std::vector<std::string> missing;
        for (std::size_t k = 0; k < kMarkers; ++k) {
            // The marker is the first name of the tube's line, up to the semicolon. TLR4 and IL10
            // may lack a cycle without making the result undetermined.
            const std::string marker = names[k].substr(0, names[k].find(';'));
            if (!Contains(marker, "TLR4") && !Contains(marker, "IL10") && C[k] <= 0.0) missing.push_back(marker);
        }
        if (missing.empty()) {
            record.Conclusion = text.Result[static_cast<std::size_t>(state)];
        } else {
            record.Conclusion = text.ConclusionText[1] + " " + JoinItems(missing, ",") + ". " + text.ConclusionText[2];
            undetermined();
        }
    }
    record.Marks = JoinLinesCrLf(marks);
    record.Norms = JoinLinesCrLf(norms);
    record.Colors = std::move(colors);
    return WithUnderscores(e);
}

void FillImmunityPage(ResultFill& f) {
    ClearImmunityList(f.Records);
    HideFamilyRows(f);
    const std::string& table = f.In.Texts.MultiLangValue;
    int row = 0;
    for (int s = 0; s < f.SampleCount(); ++s) {
        BIOCENOSE_INFO& info = f.SampleInfo(s);
        info.Values[1] = 0.0;
        info.Values[3] = 0.0;
        const std::vector<int> tubes = f.SampleTubes(s);
        // Each sample gets an entry, evaluated or not, so that the list runs in sample order.
        f.Records.ImmunityList.emplace_back();
        std::string ctLines;
        std::string qtyLines;
        bool headingShown = false;
        int labelRow = -1;
        const TEST_INFO* test = nullptr;
        std::string label;
        for (std::size_t p = 0; p < tubes.size(); ++p) {
            // Tubes beyond the table add no line, so a sample cut off here cannot reach eight
            // lines and is not evaluated.
            if (++row > f.TubeCount) continue;
            const int t = tubes[p];
            if (t >= 0) ResetTubeResult(f.Records.TubeResults[static_cast<std::size_t>(t)], static_cast<int>(p));
            // Every tube position after the first starts its lines, whatever its test.
            if (p > 0) {
                ctLines += kLineBreak;
                qtyLines += kLineBreak;
            }
            if (t < 0) continue;
            // The first tube decides the test for the whole sample; without it the sample's other
            // tubes are not filled in.
            if (p == 0) {
                test = f.TestOf(t);
                label = f.Frame.TubeName[static_cast<std::size_t>(t)] + " " + (test ? test->Name_Test : std::string());
            }
            if (!test || test->Type_Analysis != TestKind::Immunity) continue;
            std::string names;
            std::string cts;
            std::string qty;
            int height = 0;
            const std::vector<std::string> items = TubeTargets(test->Immunity.Tube_Names, static_cast<int>(p));
            for (int c = 0; c < static_cast<int>(items.size()); ++c) {
                const std::string item = TrimText(items[static_cast<std::size_t>(c)]);
                if (NoTarget(item)) continue;
                const double x = RoundToTenth(f.Conc(c, t));
                // Written before the control filter, so the evaluation gets the first channel's
                // cycle even when that channel is hidden from the page.
                if (c == 0) ctLines += PrintFixed(x, 4, 1);
                if (!f.In.ShowControlChannel && IsNameInList(table, item, kInternalControlNames)) continue;
                // Checking for an empty text avoids a leading tab when the channels in front were
                // skipped.
                if (c != 0)
                    for (std::string* text : {&names, &cts, &qty})
                        if (!text->empty()) *text += '\t';
                height += kTargetLineHeight;
                names += item;
                const bool marker = Contains(item, "Marker") || Contains(item, "Маркер");
                cts += marker ? std::string("...") : x > 0.0 ? TrimText(PrintFixed(x, 4, 1)) : std::string("-");
                // Entries count four channels per tube, so tube 2, channel 1 reads entry 9.
                const std::string q = ImmunityQuantityText(*test, 4 * static_cast<int>(p) + c, x);
                qty += q;
                if (c == 0) qtyLines += q;
            }
            BIOCENOSE_ANALYSIS& record = f.Records.TubeResults[static_cast<std::size_t>(t)];
            record.Text1 = cts;
            record.Text2 = names;
            record.Text3 = qty;
            f.Result(1, row, names);
            f.Result(2, row, cts);
            f.Result(3, row, qty);
            f.Result(4, row, {});
            f.Result(5, row, {});
            // Remembers the row that takes the label, because the evaluation text is known only
            // after all tubes are read.
            if (SizeSampleRow(f, row, t, height, headingShown, 5, label)) labelRow = row;
        }
        ImmunityParams& params = f.Records.ImmunityList.back();
        ImmunityProblem problem = ImmunityProblem::None;
        const std::string e = EvaluateImmunity(f.In, test, ctLines, qtyLines, params, &problem);
        // A problem is set only after the test passed its null check, so dereferencing it here is
        // valid.
        if (problem == ImmunityProblem::Borders) f.Problem(*test, "ImmunityPackage_border");
        if (problem == ImmunityProblem::BorderColors) f.Problem(*test, "ImmunityPackage_borderColor");
        // Names the first absent line: six name lines give Tube_7_Names.
        if (problem == ImmunityProblem::Names)
            f.Problem(*test, "Tube_" + std::to_string(SplitLines(test->Immunity.Tube_Names).size() + 1) + "_Names");
        info.Conclusion = (params.Result >= 0.0 ? PrintFixed(params.Result, 4, 1) : std::string("?")) + " " + params.Conclusion;
        if (labelRow >= 0) f.Result(5, labelRow, label + " " + e);
    }
}

}  // namespace lumora
