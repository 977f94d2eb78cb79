/*
 * Turns melting curves and match values into small genotype codes, with -1 for no call, and the
 * codes into verdict texts. One route correlates a curve with four references, asks for a clear
 * winner and may confirm it by peak areas. The other ranks three standards per channel by a ratio
 * of match values and decides from one channel or from the agreement of two. The routes number
 * their codes differently, so a code must go to the verdict function of its own route.
 */
#include "analysis/melting_genotype.h"

#include "analysis/number_scan.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace lumora {

double BestShiftedCorrelation(const double* curve, int n, const std::vector<double>& reference, bool shiftAllowed,
                              const AnalysisTest& test) {
    const int m = std::min(static_cast<int>(reference.size()), n);
    if (m <= 0) return 0.0;
    const int S = shiftAllowed ? 10 : 0;
    const bool keepNegatives = test.AnalysisVariant == 2;
    std::vector<double> A(static_cast<std::size_t>(m));
    std::vector<double> R(static_cast<std::size_t>(m));
    for (int j = 0; j < m; ++j) {
        const double v = curve[j];
        A[static_cast<std::size_t>(j)] = (!keepNegatives && v < 0) ? -1000.0 : v;
    }
    double best = 0.0;
    double rho = 0.0;
    for (int s = -S; s <= S; ++s) {
        std::fill(R.begin(), R.end(), keepNegatives ? 0.0 : -1000.0);
        for (int j = 0; j < m; ++j) {
            const int p = j + s;
            if (p < 0 || p >= m) continue;
            const double v = reference[static_cast<std::size_t>(j)];
            R[static_cast<std::size_t>(p)] = (!keepNegatives && v < 0) ? -1000.0 : v;
        }
        // The cells the moved reference fills: p = j + s for 0 <= j < m.
        const int w0 = std::max(0, s);
        // With m = 100, s = -10 fills cells 0 to 89 and s = 10 fills cells 10 to 99; correlating
        // beyond them would treat the filler as curve shape.
        const int w1 = m - 1 - std::max(0, -s);
        if (w1 >= w0) {
            double ma = 0.0, mr = 0.0;
            for (int p = w0; p <= w1; ++p) {
                ma += A[static_cast<std::size_t>(p)];
                mr += R[static_cast<std::size_t>(p)];
            }
            const int count = w1 - w0 + 1;
            ma /= count;
            mr /= count;
            double sar = 0.0, saa = 0.0, srr = 0.0;
            for (int p = w0; p <= w1; ++p) {
                const double a = A[static_cast<std::size_t>(p)] - ma;
                const double r = R[static_cast<std::size_t>(p)] - mr;
                sar += a * r;
                saa += a * a;
                srr += r * r;
            }
            // A window without variation would divide by zero; rho then keeps an earlier value,
            // which best already covers.
            if (saa > 0.0 && srr > 0.0) rho = sar / (std::sqrt(saa) * std::sqrt(srr));
        }
        best = std::max(best, rho);
    }
    // Correlation ignores scale, so a very low curve could still match well; a maximum below 10.0
    // voids the match in this mode.
    if (keepNegatives && best > 0.0 && *std::max_element(curve, curve + n) < 10.0) best = 0.0;
    return best;
}

bool PeakAreaCheck(const double* T, const double* curve, int code, const AnalysisTest& test, int n) {
    if (n <= 0) return false;
    std::vector<double> work(curve, curve + n);
    const int peaks = code < 2 ? 1 : 2;
    double area[2] = {0.0, 0.0};
    for (int p = 0; p < peaks; ++p) {
        double v = 0.0;
        int k = -1;
        for (int i = 0; i < n; ++i) {
            if (work[static_cast<std::size_t>(i)] > v) {
                v = work[static_cast<std::size_t>(i)];
                k = i;
            }
        }
        if (k < 0) break;
        int lo = k;
        int hi = k;
        while (lo > 0 && work[static_cast<std::size_t>(lo - 1)] > 0) --lo;
        while (hi < n - 1 && work[static_cast<std::size_t>(hi + 1)] > 0) ++hi;
        // The area is a box, peak height times the temperature span of the positive cells around
        // it: height 12 over 5 degrees counts 60.
        if (T[hi] - T[lo] > 0 && v > 0) area[p] = v * (T[hi] - T[lo]);
        // Clearing the whole lobe makes the next pass find a separate peak instead of this one's
        // shoulder.
        std::fill(work.begin() + lo, work.begin() + hi + 1, 0.0);
    }
    if (!(area[0] > 0) && !(area[1] > 0)) return false;
    const auto& mc = test.MeltCurve_auto;
    switch (code) {
        case 0: return area[0] > mc.b;
        case 1: return area[0] > mc.c;
        // Area 0 belongs to the higher peak, which need not have the larger area; areas 60 and 40
        // give 1.5, to be below mc.a.
        case 3: return area[0] > 0 && area[1] > 0 && area[0] / area[1] < mc.a;
        default: return false;
    }
}

AutoGenotypeResult AutoGenotype(const double* curve, const double* fineTemp, int n, const AnalysisTest& test) {
    AutoGenotypeResult result;
    if (curve == nullptr || n <= 0) return result;
    double corr[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const std::string& text = test.MeltCurve_auto.Texts[static_cast<std::size_t>(k)];
        // One blank reference cancels the call, since the margin test below needs all four
        // correlations.
        if (text.find_first_not_of(" \t\r\n") == std::string::npos) return result;
        corr[k] = BestShiftedCorrelation(curve, n, NumberListValues(text), k != 2, test);
    }
    int best = -1;
    for (int k = 0; k < 4; ++k) {
        if (corr[k] > 0 && (best < 0 || corr[k] > corr[best])) best = k;
    }
    if (best < 0) return result;
    const double value = corr[best];
    if (value < test.MeltCurve_auto.P) return result;
    for (int k = 0; k < 4; ++k) {
        // The winner must lead each other reference by at least Q: with Q = 0.05, correlations
        // 0.97 and 0.94 are too close and give no call.
        if (k != best && value - corr[k] < test.MeltCurve_auto.Q) return result;
    }
    // Code 2 bypasses the area check, which has no rule for it and would refuse it.
    if ((best == 0 || best == 1 || best == 3) && test.MeltCurve_auto.ValidityII &&
        !PeakAreaCheck(fineTemp, curve, best, test, n)) {
        return result;
    }
    result.value = value;
    result.code = best;
    return result;
}

const char* AutoGenotypeVerdict(int code) {
    switch (code) {
        case 0: return "+";
        case 1: return "-";
        case 3: return "+-";
        default: return "?";
    }
}

std::array<std::vector<double>, 3> LoadStandardCurves(int channel, const AnalysisTest& test) {
    std::array<std::vector<double>, 3> curves;
    if (test.TestKind != 784 || channel < 0 || channel > 1) return curves;
    for (int k = 0; k < 3; ++k) {
        // Channel 0 reads texts 0 to 2 and channel 1 texts 3 to 5.
        curves[static_cast<std::size_t>(k)] = ReadNumberSequence(test.MeltCurve_auto.Texts[static_cast<std::size_t>(channel * 3 + k)]);
    }
    return curves;
}

namespace {

struct ChannelRanking {
    int k1 = -1;
    int k2 = -1;
    double r1 = 0.0;
    double r2 = 0.0;
};

// Adding 1.0 keeps a zero in resB from dividing by zero: 0.8 against 0 gives 0.8, against 1 it
// gives 0.4.
double Ratio(const double (&resA)[6], const double (&resB)[6], int index) { return resA[index] / (resB[index] + 1.0); }

int FirstLargest(const double (&ratios)[3]) {
    int best = 0;
    for (int k = 1; k < 3; ++k) {
        if (ratios[k] > ratios[best]) best = k;
    }
    return best;
}

bool Qualifies(const double (&resA)[6], const double (&resB)[6], int index, const AnalysisTest& test) {
    return resA[index] >= test.MeltCurve_auto.P && resB[index] < test.MeltCurve_auto.R;
}

}  // namespace

int GenotypeOneChannel(const double (&resA)[6], const double (&resB)[6], const AnalysisTest& test) {
    const int mask = test.MeltCurve_auto.ChannelMask;
    const int ch = mask == 1 ? 0 : mask == 2 ? 1 : -1;
    if (ch < 0) return -1;
    double ratios[3];
    for (int k = 0; k < 3; ++k) ratios[k] = Ratio(resA, resB, 3 * ch + k);
    const int k = FirstLargest(ratios);
    return ratios[k] > 0 && Qualifies(resA, resB, 3 * ch + k, test) ? k : -1;
}

int GenotypeTwoChannels(const double (&resA)[6], const double (&resB)[6], const AnalysisTest& test) {
    ChannelRanking rank[2];
    for (int ch = 0; ch < 2; ++ch) {
        double ratios[3];
        for (int k = 0; k < 3; ++k) ratios[k] = Ratio(resA, resB, 3 * ch + k);
        ChannelRanking& r = rank[ch];
        r.k1 = FirstLargest(ratios);
        r.r1 = ratios[r.k1];
        ratios[r.k1] = -1.0;
        r.k2 = FirstLargest(ratios);
        r.r2 = ratios[r.k2];
        // QualitativeChannel counts from 1; that channel keeps its two leading standards even when
        // they miss the limits, so it can still confirm the other channel.
        const bool keepInvalid = test.MeltCurve_auto.QualitativeChannel == ch + 1;
        if (!Qualifies(resA, resB, 3 * ch + r.k1, test) && !keepInvalid) r.k1 = -1;
        if (!Qualifies(resA, resB, 3 * ch + r.k2, test) && !keepInvalid) r.k2 = -1;
    }
    int collected[2] = {-1, -1};
    int count = 0;
    for (int candidate : {rank[0].k1, rank[0].k2}) {
        if (candidate < 0) continue;
        if (candidate == rank[1].k1 || candidate == rank[1].k2) collected[count++] = candidate;
    }
    if (count == 0) return -1;
    if (count == 1) return collected[0];
    // Both channels share the same two standards here. If their leaders differ, the wider gap
    // between first and second ratio decides: gaps 5 - 4 = 1 and 6 - 3 = 3 take channel 1's
    // leader, which is collected[1].
    if (rank[0].k1 == rank[1].k1) return collected[0];
    return (rank[0].r1 - rank[0].r2) > (rank[1].r1 - rank[1].r2) ? collected[0] : collected[1];
}

const char* StandardGenotypeVerdict(int code) {
    switch (code) {
        case 0: return "+-";
        case 1: return "+";
        case 2: return "-";
        default: return "?";
    }
}

std::string FormatStandardText(const double* curve, int n) {
    std::string text;
    char buffer[64];
    for (int i = 0; i < n; ++i) {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, curve[i], std::chars_format::fixed, 1);
        const std::string_view number(buffer, static_cast<std::size_t>(result.ptr - buffer));
        // A number wider than six characters is kept whole, and the space after it still separates
        // the values.
        if (number.size() < 6) text.append(6 - number.size(), ' ');
        text += number;
        text += ' ';
    }
    return text;
}

}  // namespace lumora
