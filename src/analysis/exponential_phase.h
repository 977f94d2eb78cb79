// Exponential-phase search and sigmoid fit of one amplification curve: the start of the
// exponential phase, the logistic fit of its first points, the curve point Cp, and the
// baseline-subtracted and fitted copies of the curve.
#pragma once

#include <array>
#include <vector>

namespace lumora {

// 0 baseline window, 1 length of the exponential test, 2 points given to the sigmoid fit,
// 3 growth step p (ratio per point 1 + 0.1 p), 4 earliest start index.
using FitParams = std::array<int, 5>;

// The values the analysis run passes: {10, 6, 9, max(6, Criteria_PCR - 1), 5}.
FitParams RunFitParams(int criteriaPcr);

// Settings of the other-settings window that the search reads.
struct ExponentialPhaseOptions {
    int TakeOffPoint = 0;   // UpDown_TakeOff; 0 or less = automatic
    int CoefReduceCp = 2;   // UpDown_Coef_ReduceCp, the Cp reduction coefficient k
};

// One fitted candidate, in the field order of the design.
struct CandidateRecord {
    double a = 0.0;
    double x0 = 0.0;
    double b = 0.0;        // capped at 1000
    double F0 = -1.0;
    double E = 0.0;
    double s = 0.0;        // start of the exponential phase (point index)
    double chi2 = 0.0;
    double sigma = 0.0;    // baseline noise of the start window, at least 0.5
    double Cp = 0.0;
    double relErr = 0.0;
    double SDM = 0.0;      // second-derivative maximum x0 - 1.317 b
    double FSDM = 0.0;     // y(SDM)
    double intercept = 0.0;
    double slope = 0.0;
    double FCp = 0.0;      // y(Cp)
    int m = 0;             // points of the last fit
    double score = 0.0;    // written by ChooseCandidate
};

// Baseline line of a window of points at abscissas start .. start + len - 1, fitted with
// weights that fall by e^-0.1 per point towards the older points. Returns the noise
// sqrt(|chi2 / len|); mean is the plain mean of the window.
double WeightedBaseline(const double* window, int start, int len, double& mean, double& slope, double& intercept);

// The cycle in [1, SDM] at which a / (1 + exp((x0 - x) / b)) reaches 1/k of its value at SDM,
// by bisection (at most 100 halvings, stop within 0.1 %).
double CpByBisection(double k, double SDM, double b, double x0, double a);

// What a candidate's fit is for: every candidate shown as it ends, or only the choice (a fit
// that provably cannot end as a record the choice takes is then given up and dropped).
enum class CandidateUse { Shown, ChoiceOnly };

// Fits the candidate whose start fields (s, sigma, intercept, slope) are set; fills the rest.
// False when the fit fails, gives no usable residual, or a parameter that the later
// quantities divide by (x0 <= 0, b = 0) or that is not finite; also when k < 1; for
// CandidateUse::ChoiceOnly also when the fit was given up because its outcome cannot be chosen.
bool FitCandidate(const double* data, int n, const FitParams& params, CandidateRecord& record,
                  const ExponentialPhaseOptions& options, CandidateUse use = CandidateUse::Shown);

// Writes every record's score and returns the index of the best competing record, or -1.
int ChooseCandidate(std::vector<CandidateRecord>& candidates, int n, double margin);

// Writes the baseline-subtracted and the fitted curve of the chosen record (zeros when there
// is none).
void WriteStageCurves(const double* data, int n, int best, double* baselineOut, double* fitOut,
                      const std::vector<CandidateRecord>* candidates);

// The starts that pass the exponential and rise tests, in order: records with s, sigma,
// intercept and slope set, ready for FitCandidate.
std::vector<CandidateRecord> FindStartCandidates(const double* data, int n, const FitParams& params,
                                                 const ExponentialPhaseOptions& options);

// The choice among the fitted candidates: the best with margin 3, else with margin 1.
int ChooseBestCandidate(std::vector<CandidateRecord>& candidates, int n);

// The whole search. Fills `candidates` (cleared first; an internal list when null) with every
// candidate whose fit succeeded, sets best to the chosen index or -1 and writes both curves.
void FindExponentialPhase(const double* data, int n, const FitParams& params, int& best, double* baselineOut,
                          double* fitOut, std::vector<CandidateRecord>* candidates,
                          const ExponentialPhaseOptions& options);

// y(x) of a record.
double SigmoidValue(const CandidateRecord& record, double x);

}  // namespace lumora
