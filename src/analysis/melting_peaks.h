// Melting peaks and genotype calls of the frame: the melting temperature of each tube and
// channel (the highest derivative peak refined on a 0.1-degree spline grid), genotype verdicts
// from expected temperature windows, the SNP4 family, the kind-768 verdicts with the control
// check, and the two-dye Ct call.
#pragma once

#include "analysis/analysis_settings.h"
#include "analysedrun/run_buffers.h"
#include "shell/well_names.h"
#include "analysedrun/analysis_frame_data.h"

#include <string>
#include <vector>

namespace lumora {

// What the frame's melting operations read besides the frame.
struct MeltingContext {
    const RunBuffers* Run = nullptr;                 // McTemp, McDerivative, McDerivativeFiltered
    const std::vector<AnalysisTest>* Tests = nullptr;
    const ResultViewState* View = nullptr;
    std::string InvalidText;                         // the frame's "Invalid_str" text
};

// Peak temperature near T0 (-1.0 none); height receives the derivative at the peak (-1.0 when
// no peak step was found).
double RefineMeltingPeak(const double* temperatures, const double* derivative, int n, double threshold,
                         double& height, double T0);

void FindMeltingPeaks(AnalysisFrameData& frame, const MeltingContext& context, int channel);
void FindMeltingTemperature(AnalysisFrameData& frame, const MeltingContext& context, int channel);

// Genotype index 0, 1 or 2 whose expected (Fam, Hex) pair matches the two peaks, or -1.
int ClassifyByTempWindows(const double (&windows)[6], const double (&peaks)[2], bool absolute, bool difference,
                          double differenceTolerance, double absoluteTolerance);
// The same for two channel sets; one result per line.
std::string ClassifyTwoSetsByTempWindows(const double (&windows)[12], const double (&peaks)[4], bool absolute,
                                         bool difference, double differenceTolerance, double absoluteTolerance);

void CallMeltingGenotype(AnalysisFrameData& frame, const MeltingContext& context, int analysisType);
void CallSnp4Genotype(AnalysisFrameData& frame, const MeltingContext& context, const PlateGeometry& plate);
void ApplyAutoMeltingGenotype(AnalysisFrameData& frame, const MeltingContext& context);
void CheckStandardMeltingControls(AnalysisFrameData& frame, const MeltingContext& context);
// Two-dye Ct call of the plain mutation type into McGenotype and McGenotypeNote.
void CombineMeltingVerdicts(AnalysisFrameData& frame, int cpCtMethodItem);

// x rounded to the nearest half, then to one decimal (halves to even).
double RoundToHalf(double x);

}  // namespace lumora
