/*
 * Turns the processed curves of one channel into threshold cycles and then into the results of the
 * selected analysis type. CalculateChannelResults builds a ChannelComputation for a single Run,
 * which fills the Ct values first and, for the main run, then dispatches on the type. Results go
 * into the shared AnalysisFrameData, while messages and the standard-curve state are returned. The
 * order of calls matters: absolute quantitation reads the Ct values of the additional run, so the
 * call with addRun set must come before the main one for that channel.
 */
#include "analysis/channel_results.h"

#include "analysis/melting_peaks.h"
#include "analysis/replicates.h"
#include "analysis/standard_curve.h"

#include <algorithm>
#include <cmath>

namespace lumora {

namespace {

constexpr const char* kEfficiencyKey = "EfficiencyRange_str";
constexpr const char* kEfficiencyText =
    "Эффективность ПЦР должна лежать в пределах от 10 до 200 %; относительные количества не рассчитаны.";
constexpr const char* kReferenceKey = "RefTubeInvalid_str";
constexpr const char* kReferenceText =
    "Референсная пробирка лежит вне планшета или не имеет значения Ct; относительные количества не рассчитаны.";
constexpr const char* kIncorrectDataKey = "IncorrectData_str";

// For these types ThresholdCycles stores -1 instead of searching for a crossing. Types 13, 19 and
// 20 also call melting functions but are not listed, so they still get Ct values.
bool IsMeltingType(int type) { return type == 3 || type == 7 || type == 9 || type == 17; }

// Holds references to the frame, the input and its settings, so all of them must outlive the
// object. It is meant for one Run, because collected_ and out_ are not cleared between runs.
class ChannelComputation {
public:
    ChannelComputation(AnalysisFrameData& frame, int channel, bool addRun, const ChannelResultsInput& input)
        : frame_(frame), c_(channel), addRun_(addRun), in_(input), settings_(*input.Settings), view_(*input.View),
          N_(frame.TubeCount) {}

    ChannelResultsOutput Run();

private:
    // Cells are stored channel by channel with N_ tubes each: with 96 tubes, channel 2 and tube 5
    // give 2 * 96 + 5 = 197. TubeConc and AddRunTubeConc use kMaxTubes as the stride instead, so
    // this index does not fit them.
    std::size_t Cell(int t) const { return static_cast<std::size_t>(c_ * N_ + t); }
    // Returns null when the tube's test index is negative or beyond the list, so callers have to
    // check before reading the test.
    const AnalysisTest* TestOf(int t) const {
        const int test = frame_.TubeTest[static_cast<std::size_t>(t)];
        const auto& tests = *in_.Tests;
        return test >= 0 && test < static_cast<int>(tests.size()) ? &tests[static_cast<std::size_t>(test)] : nullptr;
    }
    int TestKindOf(int t) const {
        const AnalysisTest* test = TestOf(t);
        return test != nullptr ? test->TestKind : -1;
    }
    void ThresholdCycles();
    void RelativeQuantitation(int type);
    void AbsoluteQuantitation();
    void Verdicts();
    void PerSampleCt(int kind);
    void HpvLoads();
    void MicrobialQuantities();
    void UpdateConcLogMax();
    MeltingContext Melting() const {
        return MeltingContext{in_.Run, in_.Tests, in_.View, in_.InvalidText};
    }
    // Quantitation starts from -1 in both arrays, so an early return or a skipped tube leaves no
    // result of an earlier calculation behind.
    void SetAllConc(double value) {
        for (int t = 0; t < N_; ++t) {
            frame_.ConcValue[Cell(t)] = value;
            frame_.ConcLogValue[Cell(t)] = value;
        }
    }

    AnalysisFrameData& frame_;
    int c_;
    bool addRun_;
    const ChannelResultsInput& in_;
    const AnalysisSettings& settings_;
    const ResultViewState& view_;
    int N_;
    // The Ct values found by ThresholdCycles, from which RelativeQuantitation takes its maximum
    // and minimum. The -1 and 0 markers are not added, as they would distort the minimum.
    std::vector<double> collected_;
    ChannelResultsOutput out_;
};

// Stores -1 for a tube that is not evaluated, 0 for one whose curve gives no crossing, and
// otherwise the cycle counted from 1. The later steps rely on these markers. The references chosen
// at the top let the same loop serve the main and the additional run.
void ChannelComputation::ThresholdCycles() {
    const RunBuffers* run = addRun_ ? in_.AddRun : in_.Run;
    auto& ct = addRun_ ? frame_.AddRunCtValue : frame_.CtValue;
    const auto& valid = addRun_ ? frame_.AddRunChannelValid : frame_.ChannelValid;
    const auto& cp = addRun_ ? frame_.AddRunCpValue : frame_.CpValue;
    const auto& estimate = addRun_ ? frame_.AddRunCtEstimate : frame_.CtEstimate;
    const auto& tubeTest = addRun_ ? frame_.AddRunTubeTest : frame_.TubeTest;
    const int points = addRun_ ? frame_.AddRunPointsCount : frame_.PointsCount;
    const int amp = addRun_ ? frame_.AddRunAmpPointsCount : frame_.AmpPointsCount;
    const auto& table = settings_.Cp_Method ? frame_.MaxFluorAtCp : frame_.DefaultThreshold;
    const bool allChannels = view_.FluorType >= 5;

    for (int t = 0; t < N_; ++t) {
        const std::size_t i = Cell(t);
        if (view_.TestFilter >= 0 && tubeTest[static_cast<std::size_t>(t)] != view_.TestFilter) {
            ct[i] = -1.0;
            continue;
        }
        if (valid[i] == 0 || !settings_.BaseLine_On || IsMeltingType(settings_.Current_Analysis)) {
            ct[i] = -1.0;
            continue;
        }
        // Without amplitude normalisation the Cp value is taken directly and no threshold is
        // searched; the 1 converts a zero-based point position to a cycle number.
        if (settings_.Cp_Method && !settings_.ANorm_On) {
            ct[i] = cp[i] + 1.0;
            collected_.push_back(ct[i]);
            continue;
        }
        ct[i] = 0.0;
        // The buffer must hold five channels of N_ curves with the given number of points,
        // otherwise the pointer below could run past its end. The tube then keeps the 0 set just
        // before.
        if (run == nullptr || run->RunFluorWork.size() < static_cast<std::size_t>(5) * N_ * points) continue;
        const double* y = run->RunFluorWork.data() + i * static_cast<std::size_t>(points);
        // The search begins ten points before the estimate, which passes over earlier crossings,
        // and never before point 0. An estimate of 25.7 gives start 15, so point 16 is the first
        // one tested; the loop begins one later because it also reads the point before.
        const int start = std::max(0, static_cast<int>(std::trunc(estimate[i])) - 10);
        double threshold = table[static_cast<std::size_t>(c_)];
        // With all channels shown, the Cp method applies the threshold of channel 0 to every
        // channel, and otherwise the Ct_FamHex switch selects one common maximum. If neither
        // applies, the channel's own threshold stays.
        if (allChannels) {
            if (settings_.Cp_Method) {
                threshold = frame_.MaxFluorAtCp[0];
            } else if (view_.CtFamHex) {
                threshold = frame_.DefaultThresholdMax;
            }
        }
        // The factor scales the signal and not the threshold, and it stays 1 unless all channels
        // are shown and both view switches are on.
        const double s = (allChannels && view_.ScaleCoef && view_.ThresholdLineActive) ? frame_.ChannelScale[static_cast<std::size_t>(c_)] : 1.0;
        for (int k = start + 1; k < amp && k < points; ++k) {
            if (s * y[k] < threshold) continue;
            const double d = s * (y[k] - y[k - 1]);
            // Linear interpolation between the two points around the threshold. With threshold
            // 100, 80 at point 19 and 120 at point 20, the crossing is 19 + 20 / 40 = 19.5 and the
            // stored Ct is 20.5. Two equal points would divide by zero, so the earlier point is
            // used.
            const double crossing = d == 0.0 ? k - 1 : k - 1 + (threshold - s * y[k - 1]) / d;
            ct[i] = crossing + 1.0;
            collected_.push_back(ct[i]);
            break;
        }
    }
}

void ChannelComputation::UpdateConcLogMax() {
    double maximum = 0.0;
    for (int t = 0; t < N_; ++t) {
        const double v = frame_.ConcLogValue[Cell(t)];
        // Starting from the first tube instead of 0 lets the maximum be negative: a channel
        // holding only -1 ends up with -1.
        if (t == 0 || v > maximum) maximum = v;
    }
    // A maximum of exactly 0 is replaced, so ConcLogMax is never 0 after this call.
    frame_.ConcLogMax[static_cast<std::size_t>(c_)] = maximum == 0.0 ? 1.0 : maximum;
}

// Computes base^(reference - Ct) for each valid tube, where the reference is the highest Ct, the
// lowest Ct or that of a chosen tube. Every exit calls UpdateConcLogMax, so that the maximum
// matches the values just reset or written.
void ChannelComputation::RelativeQuantitation(int type) {
    SetAllConc(-1.0);
    if (settings_.Efficiency_PCR < 10 || settings_.Efficiency_PCR > 200) {
        out_.Messages.push_back({AnalysisMessage::Kind::Warning, kEfficiencyKey, kEfficiencyText, c_});
        UpdateConcLogMax();
        return;
    }
    if (collected_.empty()) {
        UpdateConcLogMax();
        return;
    }
    const double maxCt = *std::max_element(collected_.begin(), collected_.end());
    double reference = maxCt;
    // Type 62 ignores the reference setting and keeps the highest Ct.
    if (type != 62) {
        if (settings_.Reference_ANALYSIS == 1) reference = *std::min_element(collected_.begin(), collected_.end());
        if (settings_.Reference_ANALYSIS == 2) {
            const int tube = frame_.RelativeRefTube[static_cast<std::size_t>(c_)];
            const double refCt = tube >= 0 && tube < N_ ? frame_.CtValue[Cell(tube)] : -1.0;
            // Written as a negated comparison so that a NaN is rejected along with 0 and -1.
            if (!(refCt > 0.0)) {
                out_.Messages.push_back({AnalysisMessage::Kind::Warning, kReferenceKey, kReferenceText, c_});
                UpdateConcLogMax();
                return;
            }
            reference = refCt;
        }
    }
    // An efficiency of 100 % gives base 2, a doubling per cycle. With reference 30 and Ct 27 the
    // quantity is 2^3 = 8.
    const double base = 1.0 + settings_.Efficiency_PCR * 0.01;
    for (int t = 0; t < N_; ++t) {
        const std::size_t i = Cell(t);
        const double ct = frame_.CtValue[i];
        if (frame_.ChannelValid[i] == 0 || ct <= 0.01) continue;
        const double conc = std::pow(base, reference - ct);
        // The logarithm is measured from the highest Ct whatever reference was chosen, so the
        // latest tube gets 1. With a highest Ct of 30, a Ct of 27 gives log10(8) + 1, about 1.9.
        const double log = std::log10(std::pow(base, maxCt - ct)) + 1.0;
        if (std::isfinite(conc) && std::isfinite(log)) {
            frame_.ConcValue[i] = conc;
            frame_.ConcLogValue[i] = log;
        }
    }
    UpdateConcLogMax();
}

// Fits Ct against log10 of the concentration over the standards of both runs, stores the curve in
// the frame and reads the quantities of the tubes from it. Fewer than two standards or a
// degenerate fit leave every quantity at -1, and the curve already in the frame is not
// overwritten.
void ChannelComputation::AbsoluteQuantitation() {
    SetAllConc(-1.0);
    std::vector<double> x;
    std::vector<double> y;
    for (int t = 0; t < N_; ++t) {
        const double conc = frame_.TubeConc[static_cast<std::size_t>(c_ * kMaxTubes + t)];
        const double ct = frame_.CtValue[Cell(t)];
        // Tubes with use 1 are the standards; the test for a positive concentration also keeps
        // log10 defined.
        if (ct > 0 && frame_.TubeUsed[static_cast<std::size_t>(t)] == 1 && conc > 0) {
            x.push_back(std::log10(conc));
            y.push_back(ct);
        }
    }
    if (in_.AddRunLoaded) {
        for (int t = 0; t < N_; ++t) {
            const double conc = frame_.AddRunTubeConc[static_cast<std::size_t>(c_ * kMaxTubes + t)];
            const double ct = frame_.AddRunCtValue[Cell(t)];
            if (ct > 0 && frame_.AddRunTubeUsed[static_cast<std::size_t>(t)] == 1 && conc > 0) {
                x.push_back(std::log10(conc));
                y.push_back(ct);
            }
        }
    }
    out_.StandardPoints = static_cast<int>(x.size());
    if (x.size() < 2) {
        out_.StandardCurve = StandardCurveState::TooFewStandards;
        UpdateConcLogMax();
        return;
    }
    double intercept = 0.0;
    double slope = 0.0;
    double sigma = 0.0;
    LineFitStatus status = LineFitStatus::Ok;
    std::vector<double> logConc = x;
    if (x.size() == 2) {
        // The two fit functions take intercept and slope in opposite order, so the arguments
        // cannot be swapped over unchanged. With two points sigma stays 0.
        FitStandardCurveTwoPoints(x.data(), y.data(), intercept, slope, &status);
    } else {
        sigma = FitStandardCurve(x.data(), y.data(), static_cast<int>(x.size()), slope, intercept, &status);
    }
    if (status == LineFitStatus::Degenerate) {
        out_.StandardCurve = StandardCurveState::Degenerate;
        out_.Messages.push_back({AnalysisMessage::Kind::Warning, kIncorrectDataKey, "", c_});
        UpdateConcLogMax();
        return;
    }
    auto& curve = frame_.StdCurve;
    const auto ch = static_cast<std::size_t>(c_);
    curve.StdCurve_Coef[ch] = {intercept, slope};
    curve.StdCurve_Count[ch] = static_cast<int>(x.size());
    curve.StdCurve_Sigma[ch] = sigma;
    curve.StdCurve_Points[ch] = logConc;
    // One list holds both coordinates, first the logarithms and then the Ct values: with three
    // standards, entries 0 to 2 are logarithms and 3 to 5 the matching cycles.
    curve.StdCurve_Points[ch].insert(curve.StdCurve_Points[ch].end(), y.begin(), y.end());
    out_.StandardCurve = StandardCurveState::Ok;
    // A flat line cannot be inverted. The curve is still stored and reported as Ok, but the
    // quantities stay at -1.
    if (slope == 0.0) {
        UpdateConcLogMax();
        return;
    }
    for (int t = 0; t < N_; ++t) {
        const std::size_t i = Cell(t);
        const double ct = frame_.CtValue[i];
        // A tube without a cycle (another test's, -1, or a curve under the threshold, 0) has no
        // quantity, whatever the method: the line would make one of its intercept.
        if (frame_.ChannelValid[i] == 0 || ct <= 0.01) continue;
        // The line is solved for the logarithm and raised by 1. With intercept 38, slope -3.4 and
        // Ct 31.2 this gives 2 + 1 = 3, and the quantity below is 10^2 = 100.
        double log = (ct - intercept) / slope + 1.0;
        double conc = -1.0;
        const int type = frame_.TubeUsed[static_cast<std::size_t>(t)];
        if (type == 1) {
            // A standard reports its entered concentration, while its logarithm still comes from
            // the curve.
            conc = frame_.TubeConc[static_cast<std::size_t>(c_ * kMaxTubes + t)];
        } else {
            conc = std::pow(10.0, log - 1.0);
            if (!std::isfinite(conc)) conc = -1.0;
        }
        const AnalysisTest* test = TestOf(t);
        if (test != nullptr && test->TestKind == 1 && conc > 0) {
            double factor = test->Coeff_HCV;
            // For tubes of use 3 a factor between 0 and 1 is replaced by 0.02: a quantity of 100
            // becomes 2, and its logarithm is recomputed as log10(2) + 1, about 1.3.
            if (type == 3 && factor > 0 && factor < 1) factor = 0.02;
            conc *= factor;
            log = std::log10(conc) + 1.0;
        }
        frame_.ConcValue[i] = std::isfinite(conc) ? conc : -1.0;
        frame_.ConcLogValue[i] = std::isfinite(log) ? log : -1.0;
    }
    UpdateConcLogMax();
}

void ChannelComputation::Verdicts() {
    for (int t = 0; t < N_; ++t) {
        const std::size_t i = Cell(t);
        const bool positive = frame_.ChannelValid[i] != 0 && settings_.BaseLine_On && frame_.CtValue[i] != 0.0;
        frame_.ConcValue[i] = positive ? 1.0 : -1.0;
        frame_.ConcLogValue[i] = frame_.ConcValue[i];
    }
    // Set directly, because a channel without positives would get -1 from UpdateConcLogMax.
    frame_.ConcLogMax[static_cast<std::size_t>(c_)] = 1.0;
}

void ChannelComputation::PerSampleCt(int kind) {
    const auto& groups = frame_.Replicates;
    for (int g = 0; g < groups.ReplicateGroupCount; ++g) {
        for (int t : GroupTubes(groups.ReplicateGroupWells[static_cast<std::size_t>(g)], settings_.Plate, N_)) {
            // The first tube of another kind ends the work on its group, and the cells not reached
            // keep their previous value. ConcLogValue is not touched here.
            if (TestKindOf(t) != kind) break;
            const std::size_t i = Cell(t);
            frame_.ConcValue[i] = (frame_.ChannelValid[i] != 0 && frame_.CtValue[i] > 0) ? frame_.CtValue[i] : -1.0;
        }
    }
}

void ChannelComputation::HpvLoads() {
    for (int t = 0; t < N_; ++t) frame_.ConcValue[Cell(t)] = -1.0;
    const auto& groups = frame_.Replicates;
    for (int g = 0; g < groups.ReplicateGroupCount; ++g) {
        const auto tubes = GroupTubes(groups.ReplicateGroupWells[static_cast<std::size_t>(g)], settings_.Plate, N_);
        for (std::size_t r = 0; r < tubes.size(); ++r) {
            const int t = tubes[r];
            const std::size_t i = Cell(t);
            const AnalysisTest* test = TestOf(t);
            if (frame_.ChannelValid[i] == 0 || !(frame_.CtValue[i] > 0) || test == nullptr || test->TestKind != 0x4000) continue;
            // The parameters are listed replicate by replicate with four channels each: the second
            // tube (r = 1) in channel 2 uses entry 6. Lists may be shorter, and a missing entry
            // counts as 0, which leads to -1 below.
            const std::size_t position = r * 4 + static_cast<std::size_t>(c_);
            const double ni = position < test->HPV_Ni_Param.size() ? test->HPV_Ni_Param[position] : 0.0;
            const double ei = position < test->HPV_Ei_Param.size() ? test->HPV_Ei_Param[position] : 0.0;
            // With ni 38, ei 3.4 and Ct 31.2 the load is 6.8 / 3.4 = 2.
            frame_.ConcValue[i] = (ni > 0 && ei > 0) ? (ni - frame_.CtValue[i]) / ei : -1.0;
        }
    }
}

// Handles channels 0 to 3 in one call, whatever c_ is, so the values are complete only after
// ThresholdCycles has run for all four. The first pass gives every tube a general estimate, and
// the second replaces it for groups of kind 0x2000 with the parameters of their test.
void ChannelComputation::MicrobialQuantities() {
    for (int c = 0; c < 4; ++c) {
        for (int t = 0; t < N_; ++t) {
            const auto i = static_cast<std::size_t>(c * N_ + t);
            // A Ct of 28 gives 17 / 3.4 = 5.
            frame_.ConcValue[i] = (frame_.ChannelValid[i] != 0 && frame_.CtValue[i] > 0) ? (45.0 - frame_.CtValue[i]) / 3.4 : -1.0;
        }
    }
    const auto& groups = frame_.Replicates;
    for (int g = 0; g < groups.ReplicateGroupCount; ++g) {
        const auto tubes = GroupTubes(groups.ReplicateGroupWells[static_cast<std::size_t>(g)], settings_.Plate, N_);
        // The parameter tables have 24 positions per channel, so r must stay below 24. A larger
        // group ends the whole pass, and the groups after it keep the general estimate.
        if (tubes.size() > 24) return;
        for (std::size_t r = 0; r < tubes.size(); ++r) {
            const int t = tubes[r];
            const AnalysisTest* test = TestOf(t);
            if (test == nullptr || test->TestKind != 0x2000) break;
            for (int c = 0; c < 4; ++c) {
                const auto i = static_cast<std::size_t>(c * N_ + t);
                const double ni = test->Biocenose_Ni_Param[static_cast<std::size_t>(c)][r];
                const double ei = test->Biocenose_Ei_Param[static_cast<std::size_t>(c)][r];
                frame_.ConcValue[i] = (frame_.ChannelValid[i] != 0 && frame_.CtValue[i] > 0 && ei != 0.0)
                                          ? RoundToTenth((ni - frame_.CtValue[i]) / ei)
                                          : -1.0;
            }
        }
    }
}

ChannelResultsOutput ChannelComputation::Run() {
    if (c_ < 0 || c_ > 4) return out_;
    // Device type 2 is evaluated in channels 0 and 1 only.
    if (settings_.DeviceType == 2 && c_ > 1) return out_;
    ThresholdCycles();
    // The additional run contributes nothing but Ct values, which AbsoluteQuantitation uses for
    // its standards.
    if (addRun_) return out_;

    int type = settings_.Current_Analysis;
    // The per-sample methods below loop over the replicate groups and would find nothing to do
    // with a count of 0. Groups that already exist are left as they are.
    if (frame_.Replicates.ReplicateGroupCount == 0) {
        switch (type) {
            case 10: case 11: case 12: case 13: case 15: case 16: case 18: case 19: case 20:
                CalculateInfoCopy(frame_, type, view_, settings_.Plate);
                break;
            default:
                break;
        }
    }
    // Type 6 is split by the selected view item: 3 becomes absolute (61) and 4 relative
    // quantitation (62). With another item it falls to the default case and only the Ct values are
    // updated.
    if (type == 6 && view_.BoxAllChannel == 3) type = 61;
    if (type == 6 && view_.BoxAllChannel == 4) type = 62;
    const MeltingContext melting = Melting();
    switch (type) {
        case 0: case 4: case 62: RelativeQuantitation(type); break;
        case 1: case 61: AbsoluteQuantitation(); break;
        case 2: case 8: Verdicts(); break;
        case 3: FindMeltingTemperature(frame_, melting, c_); break;
        case 7: case 9:
            CallMeltingGenotype(frame_, melting, type);
            ApplyAutoMeltingGenotype(frame_, melting);
            break;
        case 17: CheckStandardMeltingControls(frame_, melting); break;
        case 13:
            for (int c = 0; c < 5; ++c) FindMeltingPeaks(frame_, melting, c);
            break;
        case 20:
            CallSnp4Genotype(frame_, melting, settings_.Plate);
            ApplyAutoMeltingGenotype(frame_, melting);
            break;
        case 19:
            PerSampleCt(0x20000);
            for (int c = 0; c < 5; ++c) FindMeltingPeaks(frame_, melting, c);
            break;
        case 11: PerSampleCt(0x3000); break;
        case 15: PerSampleCt(1536); break;
        case 16: PerSampleCt(1792); break;
        case 18: PerSampleCt(0x6000); break;
        case 12: HpvLoads(); break;
        case 10: MicrobialQuantities(); break;
        default: break;
    }
    return out_;
}

}  // namespace

ChannelResultsOutput CalculateChannelResults(AnalysisFrameData& frame, int channel, bool addRun,
                                             const ChannelResultsInput& input) {
    ChannelComputation computation(frame, channel, addRun, input);
    return computation.Run();
}

}  // namespace lumora
