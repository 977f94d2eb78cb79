/*
 * Prepares what a viewer of curve fits shows: it reads one tube's column from text lines, fits it,
 * and turns a fit candidate into table cells and chart curves. FitViewerTube collects the readings
 * through DataLineValue, one point per line, and hands them to FindExponentialPhase. The resulting
 * candidates are in the form that CandidateGridTexts and CandidateChartCurves take. Nothing is
 * kept between calls.
 */
#include "analysis/curve_fit_viewer.h"

#include <algorithm>
#include <cmath>

#include "analysis/spline_smooth.h"
#include "shell/number_format.h"
#include "shell/text_lines.h"
#include "analysedrun/analysis_view.h"

namespace lumora {

namespace {

bool IsGap(char c) { return c == '\t' || c == ' '; }

// The value rounded to `decimals` (halves to even), then in fixed notation with four
// significant digits.
std::string Shown(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::nearbyint(value * scale) / scale;
    return FixedText(rounded, 4, decimals, CurrentNumberSeparators());
}

}  // namespace

// Steps over `tube` words and reads the number that follows, so tube 0 is the first column. A line
// that is too short or has no number there gives 0, the same as a real reading of 0.
int DataLineValue(std::string_view line, int tube) {
    std::size_t pos = 0;
    for (int w = 0; w < tube; ++w) {
        // Gap and word together may use 40 characters; the rest of a longer word counts as the
        // next one.
        const std::size_t limit = std::min(line.size(), pos + 40);
        while (pos < limit && IsGap(line[pos])) ++pos;
        while (pos < limit && !IsGap(line[pos])) ++pos;
    }
    int value = 0;
    if (pos >= line.size() || !ScanLeadingInt(line.substr(pos), value)) return 0;
    return value;
}

const std::array<const char*, 9>& CandidateGridHeaders() {
    static const std::array<const char*, 9> headers{"Cp", "Ct", "chi^2", "dCp,%", "sigma", "eff", "MIN", "F(Cp)", "DCp"};
    return headers;
}

// The order of the cells has to match CandidateGridHeaders.
std::array<std::string, 9> CandidateGridTexts(const CandidateRecord& r) {
    std::array<std::string, 9> t;
    t[0] = r.SDM > 1000.0 ? ">1000" : Shown(r.SDM, 1);
    t[1] = Shown(r.s, 0);
    t[2] = r.chi2 > 1000.0 ? ">1000" : Shown(r.chi2, 1);
    const double percent = r.relErr * 100.0;
    t[3] = percent > 100.0 ? ">100" : Shown(percent, 2);
    t[4] = Shown(r.sigma, 2);
    t[5] = Shown(r.E, 2);
    t[6] = r.score > 1000.0 ? ">1000" : Shown(r.score, 2);
    t[7] = Shown(r.FSDM, 0);
    t[8] = r.SDM > 0.0 && percent > 0.0 && percent < 100.0 ? Shown(r.SDM * r.relErr, 1) : "-";
    // Turns the relative error into an absolute one: SDM 24 and relErr 0.02 give 0.48, rounded to
    // 0.5.
    return t;
}

ViewerFitControls AnalysisFitControls(ViewerFitControls controls, int criteriaPcr) {
    controls.LF = 10;
    controls.Depth = 6;
    // One below the criterion but at least 6: 10 gives 9, 5 gives 6.
    controls.Eff = std::max(6, criteriaPcr - 1);
    return controls;
}

// Values are matched by position, so their order has to follow the fields of FitParams.
FitParams ViewerFitParams(const ViewerFitControls& c) { return {c.LF, c.Depth, c.SF, c.Eff, c.PointStart}; }

ViewerTubeFit FitViewerTube(const std::vector<std::string>& lines, int tube, const FitParams& params,
                            const ExponentialPhaseOptions& options) {
    ViewerTubeFit fit;
    const int n = static_cast<int>(lines.size());
    fit.Y.resize(static_cast<std::size_t>(n));
    for (int p = 0; p < n; ++p) fit.Y[static_cast<std::size_t>(p)] = DataLineValue(lines[static_cast<std::size_t>(p)], tube);
    if (n == 0) return fit;
    // Work buffers for the fit, dropped on return.
    std::vector<double> baseline(static_cast<std::size_t>(n)), fitted(static_cast<std::size_t>(n));
    FindExponentialPhase(fit.Y.data(), n, params, fit.Best, baseline.data(), fitted.data(), &fit.Candidates, options);
    return fit;
}

CandidateCurves CandidateChartCurves(const std::vector<double>& y, const CandidateRecord& r) {
    CandidateCurves c;
    const int n = static_cast<int>(y.size());
    c.Baselined.resize(static_cast<std::size_t>(n));
    c.Sigmoid.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        c.Baselined[static_cast<std::size_t>(i)] = i >= r.s ? y[static_cast<std::size_t>(i)] - (i * r.slope + r.intercept) : 0.0;
        c.Sigmoid[static_cast<std::size_t>(i)] = SigmoidValue(r, i);
    }
    c.FittedPoints = std::clamp(static_cast<int>(std::ceil(r.s + r.m)), 0, n);
    if (r.SDM > 0.0 && r.SDM < n) c.Sdm = std::array<double, 2>{r.SDM, SigmoidValue(r, r.SDM)};
    // With s = 12, m = 9 and 40 points, 21 points count as fitted and the tail starts at 18.
    int e = static_cast<int>(std::trunc(r.s + r.m - 3));
    // Keeps at least six points in the tail: for s + m = 38 of 40, e drops from 35 to 34. A curve
    // shorter than six is taken whole.
    if (n - e < 6) e = n - 6;
    e = std::max(e, 0);
    c.TailStart = e;
    c.Tail.assign(c.Baselined.begin() + std::min(e, n), c.Baselined.end());
    // Smoothing works on the copy, so Baselined keeps its unsmoothed values.
    if (!c.Tail.empty()) SplineSmooth(c.Tail.data(), static_cast<int>(c.Tail.size()));
    return c;
}

}  // namespace lumora
