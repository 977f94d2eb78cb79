/*
 * Reduces each tube's derivative curve to one melting temperature per channel and turns the
 * temperatures into genotype texts. A peak is located on the measured points and then refined on a
 * spline around it. The genotype functions get their peaks by way of CtValue, which
 * FindMeltingTemperature overwrites together with ConcValue, so cycle values kept there are lost.
 * Control checks read CpValue, which has to be filled beforehand. A temperature of 0 or below
 * means no peak, and the window comparison relies on that.
 */
#include "analysis/melting_peaks.h"

#include "analysis/replicates.h"
#include "shell/text_lines.h"

#include <interpolation.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace lumora {

namespace {

// Null stands for a test index outside the list; the peak search then uses height 5.0, and the
// genotype functions skip the tube or group or fall back to their own defaults.
const AnalysisTest* TestOf(const AnalysisFrameData& frame, const MeltingContext& context, int tube) {
    const int test = frame.TubeTest[static_cast<std::size_t>(tube)];
    const auto& tests = *context.Tests;
    return test >= 0 && test < static_cast<int>(tests.size()) ? &tests[static_cast<std::size_t>(test)] : nullptr;
}

// Height a derivative peak must reach: the test's own for the melting-genotype kinds, 3.0 for
// the SNP4 kind (and for Cp_All where the caller says so), else 5.0.
double PeakThreshold(const AnalysisTest* test, bool cpAllLowered) {
    if (test == nullptr) return 5.0;
    const int kind = test->TestKind;
    if (kind == 1280 || kind == 768 || kind == 1040) return test->MCurve_df;
    // FindMeltingPeaks passes true and FindMeltingTemperature false, so for kind 0x20000 the first
    // accepts a height of 3.0 and the second asks for 5.0.
    if (kind == 0x30000 || (cpAllLowered && kind == 0x20000)) return 3.0;
    return 5.0;
}

std::size_t CellIndex(const AnalysisFrameData& frame, int channel, int tube) {
    return static_cast<std::size_t>(frame.Cell(channel, tube));
}

// The derivative curve of a tube and channel as the peak search reads it.
std::vector<double> PeakCurve(const AnalysisFrameData& frame, const MeltingContext& context, int channel, int tube) {
    const int M = frame.McPointsCount;
    const auto& source = context.View->FilterMC ? context.Run->McDerivativeFiltered : context.Run->McDerivative;
    // Curves lie channel by channel, then tube by tube: with 72 tubes and M = 100, channel 1 and
    // tube 3 start at (72 + 3) * 100 = 7500.
    const double* d = source.data() + (static_cast<std::size_t>(channel) * frame.TubeCount + tube) * M;
    std::vector<double> curve(d, d + M);
    if (context.View->NegativeDerivative) {
        for (double& v : curve) v = -v;
    }
    return curve;
}

// Both derivative buffers must cover five channels, because FilterMC decides which one PeakCurve
// reads, and PeakCurve relies on this size check.
bool HasMeltingData(const AnalysisFrameData& frame, const MeltingContext& context) {
    const int M = frame.McPointsCount;
    return M > 0 && context.Run != nullptr && context.Run->McTemp.size() >= static_cast<std::size_t>(M) &&
           context.Run->McDerivative.size() >= static_cast<std::size_t>(5) * frame.TubeCount * M &&
           context.Run->McDerivativeFiltered.size() >= static_cast<std::size_t>(5) * frame.TubeCount * M;
}

// Peak of one tube's curve: -1.0 when the maximum lies only at an end of the curve.
double TubePeak(const AnalysisFrameData& frame, const MeltingContext& context, int channel, int tube, double threshold,
                double& height) {
    height = -1.0;
    const int M = frame.McPointsCount;
    const auto curve = PeakCurve(frame, context, channel, tube);
    const double maximum = *std::max_element(curve.begin(), curve.end());
    // The ends are left out because a maximum there shows no fall on its far side. Exact
    // comparison works since the maximum is copied from the same curve.
    for (int j = 1; j <= M - 2; ++j) {
        if (curve[static_cast<std::size_t>(j)] == maximum) {
            return RefineMeltingPeak(context.Run->McTemp.data(), curve.data(), M, threshold, height,
                                     context.Run->McTemp[static_cast<std::size_t>(j)]);
        }
    }
    return -1.0;
}

// The control check of a tube: the Cp of its first internal-control channel, rounded to a half
// and taken as a cycle, must lie above 1 and not above the limit.
bool ControlFails(const AnalysisFrameData& frame, const AnalysisTest& test, int tube, double limit) {
    for (int c = 0; c < kChannelCount; ++c) {
        // Each channel has four bits: in 0x120 channel 0 holds 0, channel 1 holds 2 and channel 2
        // holds 1, so channel 1 is checked.
        if (((test.Type_Fluor >> (4 * c)) & 15) != 2) continue;
        // Cp 29.3 becomes 30.3, rounds to 30.5 and fails a limit of 30; Cp 29.2 rounds to 30.0 and
        // passes. A stored -1 becomes 0 and fails.
        const double v = RoundToHalf(frame.CpValue[CellIndex(frame, c, tube)] + 1.0);
        return v > limit || v <= 1.0;
    }
    return false;
}

// These start values remain when the run holds no melting data. Callers pass false for
// clearGenotypes when verdicts already in the frame must survive.
void CommonStart(AnalysisFrameData& frame, bool clearGenotypes) {
    for (int t = 0; t < frame.TubeCount; ++t) {
        const auto tube = static_cast<std::size_t>(t);
        for (auto& pair : frame.McPeaks[tube]) pair = {0.0, 0.0};
        for (auto& pair : frame.McPeakHeight[tube]) pair = {-1.0, -1.0};
        if (clearGenotypes) frame.McGenotype[tube].clear();
    }
}

bool FillPeaksFromTemperatures(AnalysisFrameData& frame, const MeltingContext& context, int channels) {
    if (!HasMeltingData(frame, context)) return false;
    for (int c = 0; c < channels; ++c) {
        FindMeltingTemperature(frame, context, c);
        for (int t = 0; t < frame.TubeCount; ++t) {
            // Only the first slot of the pair is filled; the second keeps the value it had.
            frame.McPeaks[static_cast<std::size_t>(t)][static_cast<std::size_t>(c)][0] = frame.CtValue[CellIndex(frame, c, t)];
        }
    }
    return true;
}

std::string FormatFixed(double value, int decimals) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

}  // namespace

double RefineMeltingPeak(const double* temperatures, const double* derivative, int n, double threshold,
                         double& height, double T0) {
    height = -1.0;
    if (n < 2) return -1.0;
    std::vector<double> t(temperatures, temperatures + n);
    std::vector<double> y(derivative, derivative + n);
    // The window loop below stops at the first temperature above T0 + 3.0, so the points must
    // ascend; both arrays turn together to keep their pairs.
    if (t.front() > t.back()) {
        std::reverse(t.begin(), t.end());
        std::reverse(y.begin(), y.end());
    }
    std::vector<double> keptT;
    std::vector<double> keptY;
    for (int i = 0; i < n; ++i) {
        if (t[static_cast<std::size_t>(i)] > T0 + 3.0) break;
        if (t[static_cast<std::size_t>(i)] >= T0 - 3.0) {
            keptT.push_back(t[static_cast<std::size_t>(i)]);
            keptY.push_back(y[static_cast<std::size_t>(i)]);
        }
    }
    if (keptT.size() < 2) return -1.0;
    const auto [lo, hi] = std::minmax_element(keptY.begin(), keptY.end());
    // The spread comes from the measured points of the window: with threshold 5, points between 6
    // and 9 are refused for a spread of 3 although they are high enough.
    const double spread = *hi - *lo;

    alglib::spline1dinterpolant spline;
    try {
        alglib::real_1d_array xs, ys;
        xs.setcontent(static_cast<alglib::ae_int_t>(keptT.size()), keptT.data());
        ys.setcontent(static_cast<alglib::ae_int_t>(keptY.size()), keptY.data());
        // Boundary type 0 ends the spline parabolically on both sides, so no slope has to be
        // supplied. The library throws on unusable points such as repeated temperatures, which
        // then counts as no peak.
        alglib::spline1dbuildcubic(xs, ys, static_cast<alglib::ae_int_t>(keptT.size()), 0, 0.0, 0, 0.0, spline);
    } catch (const alglib::ap_error&) {
        return -1.0;
    }
    const double x0 = keptT.front();
    // The spline is walked in steps of 0.1: a window from 62.0 to 68.0 gives 60 steps and k runs
    // from 1 to 59, which stays inside the fitted range.
    const int steps = static_cast<int>((keptT.back() - x0) * 10.0);
    double previous = alglib::spline1dcalc(spline, x0);
    bool risen = false;
    for (int k = 1; k < steps; ++k) {
        const double value = alglib::spline1dcalc(spline, x0 + k * 0.1);
        if (value > previous) {
            risen = true;
        } else {
            // Point k - 1 is a maximum when the value stops rising after a rise, and an equal
            // value ends the rise too. A maximum more than 1.0 away from T0 is passed over and the
            // walk goes on.
            if (risen && std::fabs(x0 + (k - 1) * 0.1 - T0) <= 1.0) {
                // The height is handed out before the threshold test, so a refused peak returns
                // -1.0 while the caller still receives its height. The first maximum near T0
                // decides, and no later one is tried.
                height = previous;
                if (spread < threshold || height < threshold) return -1.0;
                return x0 + k * 0.1;
            }
            risen = false;
        }
        previous = value;
    }
    return -1.0;
}

void FindMeltingPeaks(AnalysisFrameData& frame, const MeltingContext& context, int channel) {
    if (channel < 0 || channel > 4) return;
    // The reset precedes the data check, so without melting data both slots read -1.0.
    for (int t = 0; t < frame.TubeCount; ++t) frame.McPeaks[static_cast<std::size_t>(t)][static_cast<std::size_t>(channel)] = {-1.0, -1.0};
    if (!HasMeltingData(frame, context)) return;
    for (int t = 0; t < frame.TubeCount; ++t) {
        const double threshold = PeakThreshold(TestOf(frame, context, t), true);
        double height = -1.0;
        frame.McPeaks[static_cast<std::size_t>(t)][static_cast<std::size_t>(channel)][0] =
            TubePeak(frame, context, channel, t, threshold, height);
    }
}

void FindMeltingTemperature(AnalysisFrameData& frame, const MeltingContext& context, int channel) {
    if (channel < 0 || channel > 4) return;
    for (int t = 0; t < frame.TubeCount; ++t) {
        frame.ConcValue[CellIndex(frame, channel, t)] = -1.0;
        frame.CtValue[CellIndex(frame, channel, t)] = -1.0;
    }
    if (!HasMeltingData(frame, context)) return;
    for (int t = 0; t < frame.TubeCount; ++t) {
        const double threshold = PeakThreshold(TestOf(frame, context, t), false);
        double height = -1.0;
        frame.CtValue[CellIndex(frame, channel, t)] = TubePeak(frame, context, channel, t, threshold, height);
        frame.McPeakHeight[static_cast<std::size_t>(t)][static_cast<std::size_t>(channel)][0] = height;
    }
}

int ClassifyByTempWindows(const double (&w)[6], const double (&p)[2], bool absolute, bool difference,
                          double differenceTolerance, double absoluteTolerance) {
    for (double v : w) {
        // One unset or out-of-range window voids the whole set, whatever the flags; the negated
        // test also refuses NaN.
        if (!(v > 0.0 && v <= 100.0)) return -1;
    }
    bool absMatch[3][2] = {};
    bool diffMatch[3] = {};
    for (int k = 0; k < 3; ++k) {
        for (int c = 0; c < 2; ++c) {
            absMatch[k][c] = absolute && w[2 * k + c] > 0 && p[c] > 0 && std::fabs(w[2 * k + c] - p[c]) <= absoluteTolerance;
        }
        // A shift common to both channels cancels out: windows 60 and 65 with peaks 62 and 67 both
        // differ by -5 and match, while the distances of 2 would fail an absolute tolerance of
        // 1.5. This bound is exclusive, the absolute one inclusive.
        diffMatch[k] = difference && p[0] > 0 && p[1] > 0 &&
                       std::fabs((w[2 * k] - w[2 * k + 1]) - (p[0] - p[1])) < differenceTolerance;
    }
    // Walking down lets the highest index win where windows overlap; with both flags off nothing
    // matches.
    for (int k = 2; k >= 0; --k) {
        const bool both = absMatch[k][0] && absMatch[k][1];
        bool found = false;
        if (absolute && !difference) found = both;
        if (!absolute && difference) found = diffMatch[k];
        if (absolute && difference) found = both && diffMatch[k];
        if (found) return k;
    }
    return -1;
}

std::string ClassifyTwoSetsByTempWindows(const double (&w)[12], const double (&p)[4], bool absolute, bool difference,
                                         double differenceTolerance, double absoluteTolerance) {
    std::vector<std::string> lines;
    for (int s = 0; s < 2; ++s) {
        double windows[6];
        for (int k = 0; k < 3; ++k) {
            // Each genotype has four entries, two per set: k = 2, s = 1, c = 1 reads w[11].
            for (int c = 0; c < 2; ++c) windows[2 * k + c] = w[k * 4 + s * 2 + c];
        }
        const double peaks[2] = {p[s * 2], p[s * 2 + 1]};
        lines.push_back(std::to_string(ClassifyByTempWindows(windows, peaks, absolute, difference, differenceTolerance, absoluteTolerance)));
    }
    return JoinLinesCrLf(lines);
}

void CallMeltingGenotype(AnalysisFrameData& frame, const MeltingContext& context, int analysisType) {
    CommonStart(frame, true);
    // The peaks are filled before the type is tested, so type 13 gets its temperatures but leaves
    // the genotypes empty.
    if (!FillPeaksFromTemperatures(frame, context, 5) || analysisType == 13) return;
    for (int t = 0; t < frame.TubeCount; ++t) {
        const auto tube = static_cast<std::size_t>(t);
        const AnalysisTest* test = TestOf(frame, context, t);
        bool absolute = true, difference = false;
        double absTolerance = 1.5, diffTolerance = 1.5, cpLimit = 0.0;
        if (test != nullptr) {
            // The test's windows overwrite the first six frame entries, which after the loop
            // belong to the last tube that has a test. Tubes without one read entries 6 to 11, so
            // those must stay untouched here.
            for (int i = 0; i < 6; ++i) frame.McTempWindow[static_cast<std::size_t>(i)] = test->Temperature_Mutation[static_cast<std::size_t>(i)];
            absolute = test->Use_Abs;
            difference = test->Use_Difference;
            absTolerance = test->MCurve_dt;
            diffTolerance = test->Diff_dt;
            cpLimit = test->Cp_melting;
        }
        double windows[6];
        for (int i = 0; i < 6; ++i) windows[i] = frame.McTempWindow[static_cast<std::size_t>(test != nullptr ? i : 6 + i)];
        const double peaks[2] = {frame.McPeaks[tube][0][0], frame.McPeaks[tube][1][0]};
        const int code = ClassifyByTempWindows(windows, peaks, absolute, difference, diffTolerance, absTolerance);
        std::string verdict = code == 0 ? "+" : code == 1 ? "-" : code == 2 ? "+-" : "?";
        // A limit of 1.0 or less switches the control check off; a failed control replaces the
        // verdict but leaves the peaks.
        if ((analysisType == 7 || analysisType == 9) && cpLimit > 1.0 && test != nullptr && ControlFails(frame, *test, t, cpLimit)) {
            verdict = context.InvalidText;
        }
        frame.McGenotype[tube] = verdict;
    }
}

void CallSnp4Genotype(AnalysisFrameData& frame, const MeltingContext& context, const PlateGeometry& plate) {
    CommonStart(frame, true);
    if (!FillPeaksFromTemperatures(frame, context, 5)) return;
    const auto& groups = frame.Replicates;
    for (int g = 0; g < groups.ReplicateGroupCount; ++g) {
        const auto tubes = GroupTubes(groups.ReplicateGroupWells[static_cast<std::size_t>(g)], plate, frame.TubeCount);
        if (tubes.empty()) continue;
        const AnalysisTest* test = TestOf(frame, context, tubes.front());
        if (test == nullptr || test->TestKind != 0x30000) continue;
        const Snp4Settings& snp = test->Snp4;
        if (snp.Temperatures.empty()) return;
        bool failed = false;
        for (std::size_t r = 0; r < tubes.size(); ++r) {
            const auto tube = static_cast<std::size_t>(tubes[r]);
            double windows[12];
            for (int i = 0; i < 12; ++i) {
                const std::size_t line = r * 12 + static_cast<std::size_t>(i);
                windows[i] = line < snp.Temperatures.size() ? snp.Temperatures[line] : 0.0;
            }
            const double peaks[4] = {frame.McPeaks[tube][0][0], frame.McPeaks[tube][1][0], frame.McPeaks[tube][2][0],
                                     frame.McPeaks[tube][3][0]};
            frame.McGenotype[tube] = ClassifyTwoSetsByTempWindows(windows, peaks, snp.AbsoluteMatch, snp.DifferenceMatch,
                                                                  snp.DifferenceTolerance, snp.AbsoluteTolerance);
            if (!snp.ControlCheck || r >= snp.ControlNames.size()) continue;
            std::vector<std::string> items;
            std::string_view list = snp.ControlNames[r];
            for (std::size_t start = 0;;) {
                const std::size_t end = list.find(';', start);
                // Empty pieces must keep their place because the item's index is its channel: in
                // "A;;B" the B belongs to channel 2.
                items.emplace_back(list.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
                if (end == std::string_view::npos) break;
                start = end + 1;
            }
            auto lines = SplitLines(frame.McGenotype[tube]);
            for (std::size_t i = 0; i < items.size() && i < 5; ++i) {
                const auto& names = context.View->ControlNames;
                if (std::find(names.begin(), names.end(), items[i]) == names.end()) continue;
                // Channels 0 and 1 mark the first code line, 2 and 3 the second; channel 4 has no
                // line and only its Cp is checked.
                if (i / 2 < lines.size()) lines[i / 2] = "-777";
                const double v = frame.CpValue[CellIndex(frame, static_cast<int>(i), tubes[r])] + 1.0;
                // Unlike in ControlFails the value is not rounded, and reaching the limit already
                // fails.
                if (v >= snp.CpLimit || v <= 1.0) failed = true;
            }
            frame.McGenotype[tube] = JoinLinesCrLf(lines);
        }
        // This waits until all tubes of the group are classified, since a failed control in a
        // later tube also changes the earlier ones.
        if (!failed) continue;
        for (int t : tubes) {
            auto lines = SplitLines(frame.McGenotype[static_cast<std::size_t>(t)]);
            const bool hasControl = std::find(lines.begin(), lines.end(), "-777") != lines.end();
            if (hasControl && !lines.empty()) {
                lines[0] = "-2";
            } else {
                lines = {"-2", "-2"};
            }
            frame.McGenotype[static_cast<std::size_t>(t)] = JoinLinesCrLf(lines);
        }
    }
}

void ApplyAutoMeltingGenotype(AnalysisFrameData& frame, const MeltingContext& context) {
    for (int t = 0; t < frame.TubeCount; ++t) {
        const auto tube = static_cast<std::size_t>(t);
        const AnalysisTest* test = TestOf(frame, context, t);
        if (test == nullptr || test->TestKind != 768) continue;
        // The control check comes before the copy so that the invalid text reaches both fields.
        if (test->Cp_melting > 1.0 && ControlFails(frame, *test, t, test->Cp_melting)) frame.McAutoGenotype[tube] = context.InvalidText;
        frame.McGenotype[tube] = frame.McAutoGenotype[tube];
        for (auto& pair : frame.McPeaks[tube]) pair = {0.0, 0.0};
        for (auto& pair : frame.McPeakHeight[tube]) pair = {-1.0, -1.0};
    }
    // This covers tubes of other kinds as well, so their CtValue and ConcValue in channels 0 to 3
    // are overwritten too.
    FillPeaksFromTemperatures(frame, context, 4);
}

void CheckStandardMeltingControls(AnalysisFrameData& frame, const MeltingContext& context) {
    // Passing false keeps the genotypes already in the frame; only a failed control replaces them
    // below.
    CommonStart(frame, false);
    if (!FillPeaksFromTemperatures(frame, context, 5)) return;
    for (int t = 0; t < frame.TubeCount; ++t) {
        const auto tube = static_cast<std::size_t>(t);
        const AnalysisTest* test = TestOf(frame, context, t);
        if (test == nullptr || test->TestKind != 784 || !(test->Cp_melting > 1.0)) continue;
        if (ControlFails(frame, *test, t, test->Cp_melting)) {
            frame.McAutoGenotype[tube] = context.InvalidText;
            frame.McGenotype[tube] = context.InvalidText;
        }
    }
}

void CombineMeltingVerdicts(AnalysisFrameData& frame, int cpCtMethodItem) {
    const double low = std::trunc(frame.MutationLimitLow);
    const double high = std::trunc(frame.MutationLimitHigh);
    for (int t = 0; t < frame.TubeCount; ++t) {
        const auto tube = static_cast<std::size_t>(t);
        const double F = frame.CtValue[CellIndex(frame, 0, t)];
        const double H = frame.CtValue[CellIndex(frame, 1, t)];
        std::string& verdict = frame.McGenotype[tube];
        std::string& note = frame.McGenotypeNote[tube];
        if (F > 0 && H > 0) {
            const double d = std::fabs(F - H);
            note = FormatFixed(d, 1);
            // With limits 2 and 4, F = 27 and H = 24 differ by 3 and give "?", while H = 22
            // differs by 5 and gives "--". A difference equal to either limit also gives "?".
            verdict = d < low ? "+-" : d <= high ? "?" : F > H ? "--" : "++";
        } else if (F > 0 || H > 0) {
            const double ct = F > 0 ? F : H;
            // With one value only, the points left after it stand in for the difference: 45 points
            // and 30.4 leave 14.6, cut to 14 and noted as ">14". Reaching the high limit gives a
            // definite verdict.
            const double e = std::trunc(frame.AmpPointsCount - ct);
            note = ">";
            note += std::to_string(static_cast<long long>(e));
            if (F > 0) {
                verdict = e < high ? "+?" : "++";
            } else {
                verdict = e < high ? "?-" : "--";
            }
        } else {
            note.clear();
            verdict = cpCtMethodItem != 0 ? "??" : "";
        }
    }
}

// In the default rounding mode ties go to the even count of halves: 30.25 doubles to 60.5, rounds
// to 60 and gives 30.0, while 30.75 gives 31.0.
double RoundToHalf(double x) {
    const double half = std::nearbyint(x * 2.0) / 2.0;
    return std::nearbyint(half * 10.0) / 10.0;
}

}  // namespace lumora
