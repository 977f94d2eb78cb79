// What the curve-fit viewer shows of one tube: its curve read from the viewer's data lines, every
// candidate start of the exponential-phase search with its fit figures as the grid writes them,
// the candidate the analysis would choose, and the curves of a selected candidate (the
// baseline-subtracted data, the fitted sigmoid and the smoothed tail). Nothing is fed back.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/exponential_phase.h"

namespace lumora {

// The value of tube `tube` in a data line: `tube` words (runs of characters other than tab and
// blank, each skip looking at most 40 characters) are skipped and the next one read as "%d"; 0
// when it does not read.
int DataLineValue(std::string_view line, int tube);

// The grid's header texts and the nine texts of a candidate's row.
const std::array<const char*, 9>& CandidateGridHeaders();
std::array<std::string, 9> CandidateGridTexts(const CandidateRecord& record);

// The fit parameters of the analysis run for a tube whose Criteria_PCR is given: LF 10, depth 6,
// Eff max(6, Criteria_PCR - 1); SF and point_Start are the viewer's own.
struct ViewerFitControls {
    int LF = 10;
    int Depth = 7;
    int Eff = 9;
    int SF = 9;
    int PointStart = 5;
};
ViewerFitControls AnalysisFitControls(ViewerFitControls controls, int criteriaPcr);
// The search's parameters in their order: LF, depth, SF, Eff, point_Start.
FitParams ViewerFitParams(const ViewerFitControls& controls);

// The tube's curve and its candidates.
struct ViewerTubeFit {
    std::vector<double> Y;
    std::vector<CandidateRecord> Candidates;
    int Best = -1;
};
ViewerTubeFit FitViewerTube(const std::vector<std::string>& lines, int tube, const FitParams& params,
                            const ExponentialPhaseOptions& options);

// The curves of a candidate over the tube's points.
struct CandidateCurves {
    std::vector<double> Baselined;     // d_i: the data above the candidate's baseline from its start
    std::vector<double> Sigmoid;       // f_i over all points
    int FittedPoints = 0;              // f_i shown for i below s + m
    int TailStart = 0;                 // the smoothed tail from this point on
    std::vector<double> Tail;
    std::optional<std::array<double, 2>> Sdm;  // (SDM, f(SDM)) when SDM lies inside the curve
};
CandidateCurves CandidateChartCurves(const std::vector<double>& y, const CandidateRecord& record);

}  // namespace lumora
