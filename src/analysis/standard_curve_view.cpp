/*
 * Prepares the chart series and summary texts of two calibration plots from fits already stored in
 * the frame; nothing is fitted here, so the analysis must have run first. RefreshStandardCurve
 * plots Ct against log10 concentration for one channel, ShowGmiCurve log10 content against the Ct
 * difference. Both extend the line by a fifth of the data range at each end and set Drawn last, so
 * an early return leaves it false.
 */
#include "analysis/standard_curve_view.h"

#include <algorithm>
#include <cmath>

#include "analysis/standard_curve.h"
#include "shell/array_index.h"

namespace lumora {

namespace {

// R squared of points against the line: SSR / (SSR + SSE) over the predictions.
double RSquared(const CurvePoints& points, double intercept, double slope) {
    // The spread of the predictions is set against the residuals. For the line Y = X and points
    // (0, 0), (1, 1), (2, 3), SSR is 2 and SSE is 1, so the result is 2/3.
    const std::size_t n = std::min(points.X.size(), points.Y.size());
    if (n == 0) return 0.0;
    double mean = 0.0;
    std::vector<double> p(n);
    for (std::size_t i = 0; i < n; ++i) {
        p[i] = slope * points.X[i] + intercept;
        mean += p[i];
    }
    mean /= static_cast<double>(n);
    double ssr = 0.0;
    double sse = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        ssr += (p[i] - mean) * (p[i] - mean);
        sse += (points.Y[i] - p[i]) * (points.Y[i] - p[i]);
    }
    return ssr / (ssr + sse);
}

// Fixed-point, six significant digits, three decimals, no thousands separators.
std::string FormulaNumber(double value, const NumberSeparators& separators) {
    NumberSeparators plain = separators;
    plain.Thousands.clear();
    return FormatNumber(value, 6, 3, plain);
}

std::string Formula(double intercept, double slope, const NumberSeparators& separators) {
    // The minus sign is part of the text, so the slope enters by its size: intercept 38 and slope
    // -3.4 read as 38 minus 3.4 times X.
    return "Y = " + FormulaNumber(intercept, separators) + " - " + FormulaNumber(std::abs(slope), separators) + "*X";
}

// The standards the standard-curve fit takes for a channel: a threshold cycle above 0 and a
// concentration above 0.
StandardCurveProblem ProblemOfStandards(const AnalysisFrameData& f, int c, bool addRunLoaded) {
    std::vector<double> x;
    const auto collect = [&](const auto& used, const auto& conc, const auto& ct) {
        for (int t = 0; t < std::clamp(f.TubeCount, 0, kMaxTubes); ++t) {
            // Concentrations are stored with a fixed stride of kMaxTubes per channel, while Ct
            // values are addressed through the frame's Cell; the two indexes must not be
            // exchanged.
            const double k = conc[Index(c * kMaxTubes + t)];
            if (used[Index(t)] == 1 && k > 0 && ct[Index(f.Cell(c, t))] > 0) x.push_back(std::log10(k));
        }
    };
    collect(f.TubeUsed, f.TubeConc, f.CtValue);
    if (addRunLoaded) collect(f.AddRunTubeUsed, f.AddRunTubeConc, f.AddRunCtValue);
    // The empty case has to come first, because the comparison further down reads x.front().
    if (x.empty()) return StandardCurveProblem::NoStandards;
    if (x.size() == 1) return StandardCurveProblem::OneStandard;
    if (std::all_of(x.begin(), x.end(), [&](double v) { return v == x.front(); })) return StandardCurveProblem::EqualConcentrations;
    return StandardCurveProblem::NotFitted;
}

}  // namespace

StandardCurveView RefreshStandardCurve(const AnalysisFrameData& f, int c, const TubeShownFunction& shown,
                                       const NumberSeparators& separators, bool addRunLoaded) {
    StandardCurveView view;
    if (c < 0 || c >= kChannelCount) return view;
    const int n = f.StdCurve.StdCurve_Count[Index(c)];
    const std::vector<double>& points = f.StdCurve.StdCurve_Points[Index(c)];
    // The points are stored as n X values followed by n Y values, so a usable fit needs 2n
    // entries. With 3 standards, X is at 0 to 2 and Y at 3 to 5.
    if (n < 2 || points.size() < Index(2 * n)) {
        view.Problem = ProblemOfStandards(f, c, addRunLoaded);
        return view;
    }
    // Standards of one concentration fix no line (the fit's slope is not a number).
    const auto firstX = points.begin();
    if (std::all_of(firstX, firstX + n, [&](double x) { return x == *firstX; })) {
        view.Problem = StandardCurveProblem::EqualConcentrations;
        return view;
    }
    CurvePoints& standards = view.Series[1];
    for (int i = 0; i < n; ++i) {
        standards.X.push_back(points[Index(i)]);
        standards.Y.push_back(points[Index(n + i)]);
    }
    const int tubes = std::clamp(f.TubeCount, 0, kMaxTubes);
    bool any = false;
    double hi = 0.0;
    double lo = 0.0;
    for (int t = 0; t < tubes; ++t) {
        const std::size_t cell = Index(f.Cell(c, t));
        const double ct = f.CtValue[cell];
        if (!f.ChannelValid[cell] || ct == 0.0) continue;
        // The first valid Ct sets both limits; otherwise the initial 0 would remain the minimum.
        // Standards and tubes hidden in the chart count as well, so the line keeps its length when
        // tubes are hidden or shown.
        hi = any ? std::max(hi, ct) : ct;
        lo = any ? std::min(lo, ct) : ct;
        any = true;
    }
    const double range = hi - lo;
    const double a = f.StdCurve.StdCurve_Coef[Index(c)][0];
    double b = f.StdCurve.StdCurve_Coef[Index(c)][1];
    // The line is solved for X below, which divides by the slope. The substitute is also used for
    // R squared, the efficiency and the formula.
    if (b == 0.0) b = 0.001;
    const double top = hi + 0.2 * range;
    const double bottom = lo - 0.2 * range;
    // The ends are chosen on the Ct axis and converted to X. With Ct from 20 to 30, intercept 38
    // and slope -4, the ends are Ct 18 and 32, at X = 5 and 1.5.
    view.Series[0].X = {(bottom - a) / b, (top - a) / b};
    view.Series[0].Y = {bottom, top};
    view.R2 = RSquared(standards, a, b);
    for (int t = 0; t < tubes; ++t) {
        const std::size_t cell = Index(f.Cell(c, t));
        const double ct = f.CtValue[cell];
        // An empty `shown` function counts as every tube shown. Standards are left out here
        // because they have their own series.
        if ((shown && !shown(t)) || f.TubeUsed[Index(t)] == 1 || !f.ChannelValid[cell] || ct == 0.0) continue;
        // The X value comes from the line itself, so these points lie on it by construction and
        // say nothing about the quality of the fit.
        view.Series[2].X.push_back((ct - a) / b);
        view.Series[2].Y.push_back(ct);
    }
    view.Efficiency = EfficiencyFromSlope(b, a);
    view.Formula = Formula(a, b, separators);
    view.Sigma = f.StdCurve.StdCurve_Sigma[Index(c)];
    view.R2Text = FormatNumber(view.R2, 6, 4, separators);
    view.SigmaText = "= " + FormatNumber(view.Sigma, 6, 3, separators);
    view.Drawn = true;
    return view;
}

GmiCurveView ShowGmiCurve(const AnalysisFrameData& f, const TubeShownFunction& shown, const NumberSeparators& separators) {
    GmiCurveView view;
    const int tubes = std::clamp(f.TubeCount, 0, kMaxTubes);
    std::vector<double> x;
    for (int t = 0; t < tubes; ++t) {
        const std::size_t i = Index(t);
        // Written as a negated comparison so that a content that is not a number is refused too,
        // before its logarithm is taken.
        if (f.TubeUsed[i] != 1 || !(f.GmiContent[i] > 0.001)) continue;
        view.Series[1].X.push_back(f.GmiDeltaCt[i]);
        view.Series[1].Y.push_back(std::log10(f.GmiContent[i]));
        x.push_back(f.GmiDeltaCt[i]);
    }
    // With a single standard the view returns with that point already in its series, so callers
    // have to go by Drawn and not by whether the series are empty.
    if (view.Series[1].X.size() < 2) return view;
    const double a = f.GmiIntercept;
    const double b = f.GmiSlope;
    for (int t = 0; t < tubes; ++t) {
        const std::size_t i = Index(t);
        // The Ct difference has a meaning only if both channels have a threshold cycle, so marked
        // tubes lacking either one are left out.
        if (f.TubeUsed[i] == 1 || (shown && !shown(t)) || !f.GmiMark[i] || !(f.CtValue[Index(f.Cell(0, t))] > 0.0) ||
            !(f.CtValue[Index(f.Cell(1, t))] > 0.0))
            continue;
        view.Series[2].X.push_back(f.GmiDeltaCt[i]);
        view.Series[2].Y.push_back(a + b * f.GmiDeltaCt[i]);
        x.push_back(f.GmiDeltaCt[i]);
    }
    // x holds the standards and the other plotted tubes, and at least two entries after the check
    // above, so the iterators can be read. Differences from 2 to 7 give a line from 1 to 8.
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    const double r = *hi - *lo;
    const double x0 = *lo - 0.2 * r;
    const double x1 = *hi + 0.2 * r;
    view.Series[0].X = {x0, x1};
    view.Series[0].Y = {a + b * x0, a + b * x1};
    view.R2 = RSquared(view.Series[1], a, b);
    view.R2Text = FormatNumber(view.R2, 6, 4, separators);
    view.Formula = Formula(a, b, separators);
    view.Drawn = true;
    return view;
}

}  // namespace lumora
