/*
 * Turns one raw curve into a list of fitted sigmoid candidates, picks one by score and writes two
 * display curves for it. FindStartCandidates sets s, sigma, intercept and slope from a baseline
 * window. FitCandidate needs those four fields, subtracts the extrapolated line and fills in the
 * rest of the record. ChooseBestCandidate then ranks the fitted records, and WriteStageCurves
 * draws the winner. Point indices serve as x values throughout, so baseline, sigmoid, SDM and Cp
 * share one axis.
 */
#include "analysis/exponential_phase.h"

#include "analysis/fit_choice_bound.h"
#include "analysis/pcr_fit.h"
#include "analysis/spline_smooth.h"

#include <gsl/gsl_fit.h>

#include <algorithm>
#include <cmath>

namespace lumora {

namespace {

bool AllFinite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

// The fourth value sets the growth per point: criteriaPcr 10 gives 9, a factor of 1.9, while 5 is
// lifted to 6, a factor of 1.6.
FitParams RunFitParams(int criteriaPcr) { return {10, 6, 9, std::max(6, criteriaPcr - 1), 5}; }

double SigmoidValue(const CandidateRecord& record, double x) {
    return record.a / (1.0 + std::exp((record.x0 - x) / record.b));
}

// Weight of the point k places before the window's last: 1 / exp(0.1 k).
double BaselineWeight(int k) {
    static const std::array<double, 64> weights = [] {
        std::array<double, 64> w{};
        for (int i = 0; i < 64; ++i) w[static_cast<std::size_t>(i)] = 1.0 / std::exp(0.1 * i);
        return w;
    }();
    return k < 64 ? weights[static_cast<std::size_t>(k)] : 1.0 / std::exp(0.1 * k);
}

double WeightedBaseline(const double* window, int start, int len, double& mean, double& slope, double& intercept) {
    std::array<double, 64> xs;
    std::array<double, 64> ws;
    std::vector<double> xLong;
    std::vector<double> wLong;
    double* px = xs.data();
    double* pw = ws.data();
    // Windows of up to 64 points stay on the stack; longer ones move to the heap.
    if (len > 64) {
        xLong.resize(static_cast<std::size_t>(len));
        wLong.resize(static_cast<std::size_t>(len));
        px = xLong.data();
        pw = wLong.data();
    }
    double sum = 0.0;
    for (int j = 0; j < len; ++j) {
        // Absolute indices make the intercept refer to index 0, so callers can evaluate i * slope
        // + intercept at points beyond the window.
        px[j] = start + j;
        pw[j] = BaselineWeight(len - 1 - j);
        sum += window[j];
    }
    mean = len > 0 ? sum / len : 0.0;
    double c0 = 0.0, c1 = 0.0, cov00 = 0.0, cov01 = 0.0, cov11 = 0.0, chisq = 0.0;
    gsl_fit_wlinear(px, 1, pw, 1, window, 1, static_cast<std::size_t>(len), &c0, &c1, &cov00, &cov01, &cov11, &chisq);
    intercept = c0;
    slope = c1;
    return std::sqrt(std::fabs(chisq / len));
}

double CpByBisection(double k, double SDM, double b, double x0, double a) {
    // Cp is where the curve has fallen to 1/k of its SDM value. With x0 = 20, b = 1.4 and k = 2,
    // SDM is about 18.16, the value there 0.211 a, the target 0.106 a, and Cp comes out near
    // 17.01.
    const double target = a / (1.0 + std::exp((x0 - SDM) / b)) / k;
    double e1 = SDM;
    double e2 = 1.0;
    double mid = e1;
    for (int iter = 0; iter < 100; ++iter) {
        mid = std::min(e1, e2) + std::fabs(e1 - e2) * 0.5;
        const double v = a / (1.0 + std::exp((x0 - mid) / b));
        if (std::fabs(v - target) < 0.001 * target) break;
        // For a rising curve, e1 holds the end at or above the target and e2 the end below it. If
        // the curve is still above the target at 1, e2 stays put and the result closes in on 1.
        if (v >= target) {
            e1 = mid;
        } else {
            e2 = mid;
        }
    }
    return mid;
}

bool FitCandidate(const double* data, int n, const FitParams& params, CandidateRecord& record,
                  const ExponentialPhaseOptions& options, CandidateUse use) {
    // A coefficient below 1 asks for a point above the curve's value at SDM: no Cp exists.
    const double k = options.CoefReduceCp;
    if (k < 1.0) return false;
    const int s0 = static_cast<int>(record.s);
    // The window is cut at the end of the curve; three parameters need at least three points.
    int m = std::min(params[2], n - s0);
    if (s0 < 0 || m < 3) return false;
    std::vector<double> y(static_cast<std::size_t>(m));
    for (int j = 0; j < m; ++j) y[static_cast<std::size_t>(j)] = data[s0 + j] - ((s0 + j) * record.slope + record.intercept);

    // Starting values: the last raw reading as amplitude, and as midpoint the first window point
    // above half of it, or the window's last point when none gets there.
    double a = data[n - 1];
    double x0 = s0 + m - 1;
    for (int j = 0; j < m; ++j) {
        if (y[static_cast<std::size_t>(j)] > a * 0.5) {
            x0 = s0 + j;
            break;
        }
    }
    double b = 1.4;

    // Only a record whose SDM lies at or before the last point of its window (m + s - SDM >= 1)
    // can be chosen. A fit of m points ends as the record, or its end starts the refit of m - 1
    // points, down to 8; each of those starts where the one before ended, on the same points less
    // the last, so its residual norm never exceeds the norm reached now. When no curve with its
    // SDM in the window of any of those point counts fits with a norm that low, no outcome of this
    // candidate can be chosen, and the rest of the fit (a drift along the valley where amplitude
    // and midpoint trade off, which can run to the iteration limit twice) is not needed for the
    // choice. The points share one sigma up to 13 points.
    double failedNorm = 0.0;
    PcrFit::GiveUpTest giveUp = [&](double norm) {
        // After a failed proof the costly test waits until the norm has dropped by at least 3 %: a
        // failure at 10 is retried from 9.7 downwards.
        if (failedNorm > 0.0 && norm > 0.97 * failedNorm) return false;
        if (m > 13) return false;
        const int fewest = m > 8 ? 8 : m;
        for (int points = fewest; points <= m; ++points) {
            if (!ResidualRulesOutChoice(y.data(), points, record.sigma, norm)) {
                failedNorm = norm;
                return false;
            }
        }
        return true;
    };

    double chi2 = 0.0;
    double relErr = 0.0;
    double e = 0.0;
    // Each pass starts from the previous a, x0 and b, and m is shared with giveUp by reference, so
    // the test follows the shrinking window.
    for (;;) {
        record.F0 = -1.0;
        PcrFit fit;
        if (fit.SetData(m, y.data(), record.sigma, s0) != 0) return false;
        if (fit.Fit(chi2, a, x0, b, use == CandidateUse::ChoiceOnly ? &giveUp : nullptr) != 0) return false;
        // No usable residual: the fit cannot be judged, so it is not taken.
        if (chi2 < 0.0) return false;
        a = fit.Param(0);
        x0 = fit.Param(1);
        b = fit.Param(2);
        if (!AllFinite({a, x0, b, chi2}) || x0 <= 0.0 || b == 0.0) return false;
        // A large x0 / b overflows the exponential, which would spoil F0 and E, so the candidate
        // is dropped.
        e = std::exp(x0 / b);
        if (!std::isfinite(e)) return false;
        record.F0 = a / (1.0 + e);
        // This equals y(0) / y(-1) - 1, the relative growth over one point at the curve's foot.
        // Far below the midpoint it approaches exp(1/b) - 1, about 1.04 for b = 1.4.
        record.E = (std::exp((1.0 + x0) / b) + 1.0) / (e + 1.0) - 1.0;
        const double errB = fit.ParamError(2) / b;
        const double errX0 = fit.ParamError(1) / x0;
        relErr = std::sqrt(errB * errB + errX0 * errX0);
        if (!std::isfinite(relErr)) return false;
        // A poor fit loses its last point and is repeated, but at 8 points or fewer the result is
        // kept whatever its error. Starting from 9 points, there is at most one refit.
        if ((relErr > 0.01 || chi2 > 2.0) && m > 8) {
            --m;
            continue;
        }
        break;
    }

    record.a = a;
    record.x0 = x0;
    record.chi2 = chi2;
    record.relErr = relErr;
    record.m = m;
    const double cappedB = std::min(b, 1000.0);
    record.b = cappedB;
    // 1.317 is ln(2 + sqrt 3), the distance in units of b from a logistic's midpoint to its
    // second-derivative maximum.
    record.SDM = x0 - 1.317 * cappedB;
    record.FSDM = a / (1.0 + std::exp((x0 - record.SDM) / cappedB));
    record.Cp = CpByBisection(k, record.SDM, b, x0, a);
    record.FCp = a / (1.0 + std::exp((x0 - record.Cp) / cappedB));
    return AllFinite({record.F0, record.E, record.SDM, record.FSDM, record.Cp, record.FCp});
}

// Lower scores win, and on a tie the later record does. chi2 below 1 earns no bonus: chi2 4 with
// relErr 0.008 scores 1.6, chi2 0.5 with the same error 0.8. Records with SDM beyond n keep score
// 0 and do not compete; those failing only the margin still get their score.
int ChooseCandidate(std::vector<CandidateRecord>& candidates, int n, double margin) {
    int best = -1;
    double bestScore = 0.0;
    for (std::size_t idx = 0; idx < candidates.size(); ++idx) {
        auto& r = candidates[idx];
        r.score = 0.0;
        if (r.SDM > n) continue;
        const double q = r.chi2 < 1.0 ? 1.0 : std::sqrt(r.chi2);
        r.score = q * r.relErr * 100.0;
        if (r.m + r.s - r.SDM >= margin && (best < 0 || r.score <= bestScore)) {
            best = static_cast<int>(idx);
            bestScore = r.score;
        }
    }
    return best;
}

void WriteStageCurves(const double* data, int n, int best, double* baselineOut, double* fitOut,
                      const std::vector<CandidateRecord>* candidates) {
    std::fill(baselineOut, baselineOut + n, 0.0);
    std::fill(fitOut, fitOut + n, 0.0);
    if (candidates == nullptr || best < 0 || best >= static_cast<int>(candidates->size())) return;
    const CandidateRecord& r = (*candidates)[static_cast<std::size_t>(best)];
    if (r.s <= 0.0 || r.SDM <= 0.0) return;

    std::vector<double> smooth(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        if (i >= r.s) smooth[static_cast<std::size_t>(i)] = data[i] - (i * r.slope + r.intercept);
        // Copied before SplineSmooth runs, so the baseline output keeps the unsmoothed data.
        baselineOut[i] = smooth[static_cast<std::size_t>(i)];
    }
    SplineSmooth(smooth.data(), n);

    const double end = r.s + r.m;
    int e = static_cast<int>(end) - 3;
    // The blend from sigmoid to smoothed data starts three points before the window's end, or
    // earlier near the curve's end. With s = 15, m = 9 and n = 40 it covers 21 to 23 with weights
    // 0, 0.5 and 1; with n = 25 it starts at 19.
    if (n - e < 6) e = n - 6;
    const int fade = static_cast<int>(end - e);
    int c = 0;
    for (int i = 0; i < n; ++i) {
        const double ri = smooth[static_cast<std::size_t>(i)];
        if (i >= end) {
            fitOut[i] = ri;
        } else if (i < e) {
            fitOut[i] = SigmoidValue(r, i);
        } else {
            const double w = fade > 1 ? static_cast<double>(c) / (fade - 1) : 1.0;
            fitOut[i] = (1.0 - w) * SigmoidValue(r, i) + w * ri;
            ++c;
        }
    }
}

std::vector<CandidateRecord> FindStartCandidates(const double* data, int n, const FitParams& params,
                                                 const ExponentialPhaseOptions& options) {
    std::vector<CandidateRecord> starts;
    if (std::all_of(data, data + n, [](double v) { return v == 1.0; })) return starts;
    const double growth = 1.0 + 0.1 * params[3];
    const int takeOff = options.TakeOffPoint;
    for (int i = 0; i < n; ++i) {
        // A manual take-off point makes that index the last baseline point, so the phase starts
        // one later.
        if (takeOff > 0 && i != takeOff) continue;
        if (i < params[4]) continue;
        // Keeps the last tested point, i + params[1], inside the data.
        if (i > n - params[1] - 1) break;
        const int w0 = i <= params[0] ? 0 : i + 1 - params[0];
        const int len = i - w0 + 1;
        double mean = 0.0, slope = 0.0, intercept = 0.0;
        double sigma = WeightedBaseline(data + w0, w0, len, mean, slope, intercept);
        if (sigma < 0.5) sigma = 0.5;
        const int s = i + 1;
        bool pass = true;
        if (takeOff <= 0) {
            double previous = 0.0;
            for (int j = 0; j < params[1] && pass; ++j) {
                const double bound = std::pow(growth, j + 1) * sigma;
                const double residual = data[s + j] - ((s + j) * slope + intercept);
                // The residual must reach a bound growing geometrically: with sigma 0.5 and growth
                // 1.9 it is 0.95, 1.805, 3.43 and so on. Neither the residual nor the raw reading
                // may fall between points.
                if (bound > residual) pass = false;
                if (j > 0 && (residual < previous || data[s + j] < data[s + j - 1])) pass = false;
                previous = residual;
            }
        }
        // Applies to a manual take-off too: the raw readings must rise by 5 % over the test
        // length, so 100 to 104 fails and 100 to 106 passes. The zero check comes first because
        // data[s] is the divisor.
        if (pass && (data[s] == 0.0 || (data[s + params[1] - 1] - data[s]) / data[s] < 0.05)) pass = false;
        if (pass) {
            CandidateRecord record;
            record.s = static_cast<double>(s);
            record.sigma = sigma;
            record.intercept = intercept;
            record.slope = slope;
            starts.push_back(record);
        }
    }
    return starts;
}

int ChooseBestCandidate(std::vector<CandidateRecord>& candidates, int n) {
    const int best = ChooseCandidate(candidates, n, 3);
    // The scores do not depend on the margin, so the second call rewrites the same values and
    // merely admits more records.
    return best != -1 ? best : ChooseCandidate(candidates, n, 1);
}

void FindExponentialPhase(const double* data, int n, const FitParams& params, int& best, double* baselineOut,
                          double* fitOut, std::vector<CandidateRecord>* candidates,
                          const ExponentialPhaseOptions& options) {
    std::vector<CandidateRecord> own;
    std::vector<CandidateRecord>& list = candidates != nullptr ? *candidates : own;
    list.clear();
    for (CandidateRecord& record : FindStartCandidates(data, n, params, options)) {
        // Failed fits are left out, so best indexes the fitted list and not the starts found.
        if (FitCandidate(data, n, params, record, options)) list.push_back(record);
    }
    best = ChooseBestCandidate(list, n);
    WriteStageCurves(data, n, best, baselineOut, fitOut, &list);
}

}  // namespace lumora
