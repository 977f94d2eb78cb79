// What the standard-curve window and the GMO-content window show of the fitted lines: the three
// series of their charts (the line, the standards, the other tubes on the line) and the summary
// the report reads (formula, efficiency, sigma, R squared), computed from the frame's fits.
// The windows draw these; the analysis report copies them.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "shell/number_format.h"
#include "analysedrun/analysis_frame_data.h"

namespace lumora {

struct CurvePoints {
    std::vector<double> X;
    std::vector<double> Y;
};
// The fitted line (two points), the standards, the other tubes.
using StandardCurveSeries = std::array<CurvePoints, 3>;

// Whether a tube's curve is shown in the frame's chart.
using TubeShownFunction = std::function<bool(int tube)>;

// Why a channel has no standard curve to draw: no standard with a threshold cycle and a
// concentration, only one, or standards that all have one concentration (no line through
// them); NotFitted when the standards would fix a line that the analysis did not fit (another
// analysis type).
enum class StandardCurveProblem { None, NoStandards, OneStandard, EqualConcentrations, NotFitted };

// RefreshCurve of the standard-curve window for one channel, with the summary it leaves
// (CurveFormula, CurveEfficiency, CurveSigma, CurveR2). Drawn is false for a channel outside 0-4
// or without a fit: the series are then empty, Problem says why, and the summary is not to be
// taken.
struct StandardCurveView {
    StandardCurveProblem Problem = StandardCurveProblem::None;
    StandardCurveSeries Series;
    bool Drawn = false;
    std::string Formula;      // "Y = a - |b|*X"
    int Efficiency = 0;       // percent
    double Sigma = 0.0;
    double R2 = 0.0;
    std::string R2Text;       // six significant digits, four decimals, number format
    std::string SigmaText;    // "= " and six significant digits, three decimals
};
// `addRunLoaded`: the standards of the additional-standards run count too.
StandardCurveView RefreshStandardCurve(const AnalysisFrameData& frame, int channel, const TubeShownFunction& shown,
                                       const NumberSeparators& separators, bool addRunLoaded = false);

// ShowGmiCurve of the GMO-content window: Drawn needs two standards with a content above 0.001.
struct GmiCurveView {
    StandardCurveSeries Series;
    bool Drawn = false;
    std::string Formula;
    double R2 = 0.0;
    std::string R2Text;
};
GmiCurveView ShowGmiCurve(const AnalysisFrameData& frame, const TubeShownFunction& shown, const NumberSeparators& separators);

}  // namespace lumora
