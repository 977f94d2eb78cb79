// Analysis types 7, 9 and 17: the melting-curve genotype of every tube in Grid_Result, its
// melting peaks in Grid_MC, its internal control in Grid_BK and, for tests with melting
// standards (kind 784), its match with the standards in Grid_PR.
#include <cmath>

#include "analysis/melting_peaks.h"
#include "interpretation/melting_genotype.h"
#include "interpretation/print_format.h"
#include "interpretation/result_cases.h"
#include "shell/text_lines.h"

namespace lumora {

namespace {

constexpr const char* kChek2TestName = "CHEK2:1100delC/IVS2+1G>A";
constexpr int kChek2RowHeight = 34;
constexpr double kConfidenceFactor = 0.5235833333333334;

// An empty part counts as not found, because find would report it at position 0 and an empty word
// for invalid results would then match every verdict.
bool Contains(const std::string& text, const std::string& part) {
    return !part.empty() && text.find(part) != std::string::npos;
}

bool WindowsInRange(const TEST_INFO& test) {
    for (double v : test.Temperature_Mutation)
        if (!(v > 0.0 && v <= 100.0)) return false;
    return true;
}

// Three matches, a gap, then the deviations of the same genotypes six places on: dye 1 reads
// places 3 to 5 and 9 to 11.
std::string FitFigures(const McGenotypeFitValues& fit, int dye) {
    std::string text;
    for (int g = 0; g < 3; ++g) text += PrintFixed(RoundToHundredth(fit[static_cast<std::size_t>(3 * dye + g)]), 5, 2);
    text += "    ";
    for (int g = 0; g < 3; ++g) text += PrintFixed(RoundToHundredth(fit[static_cast<std::size_t>(6 + 3 * dye + g)]), 5, 2);
    return text;
}

std::string Chek2Verdict(const std::string& verdict) {
    if (verdict == "+") return "CHEK2: + Ins~G Ins~G";
    if (verdict == "-") return "CHEK2: - Ins~G Del~G";
    if (verdict == "+-") return "CHEK2: +- Ins~G Ins~A";
    return verdict;
}

}  // namespace

bool McGenotypeScoreText(int g, const McGenotypeFitValues& v, const McGenotypeTempValues& r, std::string& text,
                         const TEST_INFO& test) {
    text.clear();
    // An index outside the three genotypes leaves with an empty text before it can reach the
    // arrays.
    if (g < 0 || g > 2) return true;
    const auto at = [](const auto& a, int i) { return a[static_cast<std::size_t>(i)]; };
    // The deviation of the same genotype damps its match: a match of 0.9 with a deviation of 0.5
    // gives 0.9 / 1.5 = 0.6.
    const double s1 = at(v, g) / (at(v, g + 6) + 1.0);
    const double s2 = at(v, g + 3) / (at(v, g + 9) + 1.0);
    double score = 0.0;
    switch (test.MeltCurve.MCauto_ChannelsAnalysis) {
        case 1: score = s1; break;
        case 2: score = s2; break;
        case 3:
            // The dye named here is left out of the score: 1 weighs the second dye alone, 2 the
            // first alone, and other values combine both.
            if (test.MeltCurve.MCauto_QualitativeChannel == 1) {
                score = s2;
            } else if (test.MeltCurve.MCauto_QualitativeChannel == 2) {
                score = s1;
            } else {
                // The geometric mean falls to 0 when either dye has no match; 0.9 and 0.4 give
                // 0.6.
                const double e = std::sqrt(s1 * s2);
                const double f = std::fabs(at(r, 2 * g) - at(r, 2 * g + 8));
                // Places 6 and 14 open the fourth temperature pair of each dye and serve as the
                // reference; h is how far the gap between the dyes differs from the gap there.
                const double gg = std::fabs(at(r, 6) - at(r, 14));
                const double h = std::fabs(gg - f);
                const double l = std::fabs(at(r, 2 * g) - at(r, 6));
                const double m = std::fabs(at(r, 2 * g + 8) - at(r, 14));
                // Each temperature difference lowers the score, and the 1 keeps the divisor above
                // 0: 0.8 with differences of 0.5, 0.3 and 0.2 gives 0.8 / 2 = 0.4.
                score = e / (l + m + h + 1.0);
            }
            break;
        default: return false;
    }
    const double percent = std::nearbyint(score * 100.0);
    // A deviation of -1 or a negative product leaves no score to show.
    if (std::isfinite(percent) && std::fabs(percent) < 1e15) text = PrintInt(static_cast<long long>(percent));
    return true;
}

// Picks the best match, holds it against both limits, then weighs it against its strongest rival.
// The pointer must be the start of a dye's three matches inside the twelve fit values, since a + 6
// reaches for the deviations.
void McGenotypeConfidenceText(const double* a, std::string& text, double R, double P) {
    const double* b = a + 6;
    int i = 0;
    // Only a strictly greater match takes over, so on a tie the earlier genotype stays the best.
    for (int k = 1; k < 3; ++k)
        if (a[k] > a[i]) i = k;
    const double best = a[i];
    if (!(best > 0.0)) {
        text = "-";
        return;
    }
    if (!(best > P) || b[i] > R) {
        text = "0";
        return;
    }
    int j = -1;
    double second = -1.0;
    // The best's own place enters as -1 so that a rival above that replaces it: matches 0.9, 0.3
    // and 0.6 end with j = 2.
    for (int k = 0; k < 3; ++k) {
        const double value = k == i ? -1.0 : a[k];
        if (j < 0 || value > second) {
            second = value;
            j = k;
        }
    }
    const double alone = best / (1.0 + b[i]);
    double confidence = alone * 100.0;
    // A rival within both limits lowers the confidence. With no deviations, a best of 0.9 against
    // 0.8 gives 0.589, shown as 58; against 0.5 the ratio 0.942 exceeds the best, so the best
    // stands alone and 90 is shown.
    if (second >= P && b[j] < R) {
        const double ratio = (1.0 + b[j]) * best * kConfidenceFactor / ((1.0 + b[i]) * second);
        confidence = (!std::isfinite(ratio) || ratio > best ? alone : ratio) * 100.0;
    }
    if (confidence > 100.0) confidence = 100.0;
    // A deviation of -1 or below leaves no percentage that means anything.
    if (!std::isfinite(confidence) || confidence < -1e15) {
        text = "-";
        return;
    }
    text = PrintInt(static_cast<long long>(std::trunc(confidence)));
}

void FillMeltingGenotypePage(ResultFill& f) {
    const int dyeItem = f.In.FluorType;
    // Peaks can be shown for four dye items, but the fit values cover two dyes, so every item
    // except 1 reads the first dye's values.
    const int fitDye = dyeItem == 1 ? 1 : 0;
    const std::string& invalid = f.In.Texts.Invalid;
    for (int i = 0; i < f.TubeCount; ++i) {
        const int t = f.TubeAt(i);
        if (t < 0) continue;
        const int row = i + 1;
        const auto tube = static_cast<std::size_t>(t);
        const TEST_INFO* test = f.TestOf(t);
        const std::string& name = f.Frame.TubeName[tube];
        const std::string testName = test ? test->Name_Test : std::string("...");
        const std::string& verdict = f.Frame.McGenotype[tube];
        f.Result(1, row, name);
        f.Result(2, row, testName);
        f.MC(1, row, name);
        f.MC(2, row, testName);
        f.BK(1, row, name);
        f.BK(2, row, testName);
        f.PR(1, row, name);

        // Melting peaks of the shown dye.
        f.MC(3, row, dyeItem >= 0 && dyeItem < 4 ? f.PeakText(t, dyeItem) : std::string("   "));

        f.PR(2, row, "-");
        const McGenotypeFitValues& fit = f.Frame.McStdMatch[tube];
        f.PR(3, row, FitFigures(fit, fitDye));
        const bool standards = test && test->Type_Analysis == 784;
        if (standards) {
            std::string confidence = "0";
            if (!Contains(verdict, "?"))
                McGenotypeConfidenceText(fit.data() + 3 * fitDye, confidence, test->MeltCurve.MCauto_R,
                                         test->MeltCurve.MCauto_P);
            f.PR(2, row, std::move(confidence));
        }

        // The internal control: the first control channel with a curve point.
        std::string control = "-";
        if (test) {
            for (int c = 0; c < kChannelCount; ++c) {
                // Four bits of the word hold each channel's role: 0x21 makes channel 0 a target
                // and channel 1 the control. A control without a usable Cp is passed over for the
                // next one.
                if (ChannelRole(test->Type_Fluor, c) != 2 || !(f.Cp(c, t) > 1.0)) continue;
                control = f.Fixed1(RoundToHalf(f.Cp(c, t) + 1.0));
                break;
            }
        }
        f.BK(3, row, std::move(control));
        f.Result(3, row, verdict);

        std::string score;
        if (standards && !Contains(verdict, "?") && !Contains(verdict, invalid)) {
            const std::string trimmed = TrimText(verdict);
            const int g = trimmed == "+-" ? 0 : trimmed == "+" ? 1 : trimmed == "-" ? 2 : -1;
            if (g >= 0) McGenotypeScoreText(g, fit, f.Frame.McStdPoints[tube], score, *test);
        }
        if (standards && (test->MeltCurve.MCauto_ChannelsAnalysis < 1 || test->MeltCurve.MCauto_ChannelsAnalysis > 3))
            f.Problem(*test, "MCauto_ChannelsAnalysis = " + std::to_string(test->MeltCurve.MCauto_ChannelsAnalysis));
        f.PR(4, row, std::move(score));
        if (test && test->Type_Analysis == 1280 && !WindowsInRange(*test)) f.Problem(*test, "Temperature_Mutation");

        // This has to follow the general writes above, because it replaces the test name and the
        // verdict already put in columns 2 and 3.
        if (test && test->Type_Analysis == 768 && test->Name_Test == kChek2TestName) {
            if (f.Selected(t)) f.SetRowHeight(row, kChek2RowHeight);
            f.Result(2, row, "CHEK2: 1100delC\tCHEK2: IVS2+1G>A");
            f.Result(3, row, Chek2Verdict(verdict));
        }
    }
}

}  // namespace lumora
