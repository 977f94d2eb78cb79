// Genotype calls of melting curves in the analysis run: the automatic genotype (test kind 768)
// by correlation with four sample-type reference curves, and the genotype against standards
// (kind 784) from the Skelvane library's match values, with the refinement of the standards
// from the run's own tubes.
#pragma once

#include "analysis/analysis_settings.h"

#include <array>
#include <vector>

namespace lumora {

struct AutoGenotypeResult {
    double value = 0.0;
    int code = -1;
};

// Largest correlation (at least 0) of the curve with the reference over the shifts -10 .. 10
// (only 0 when shifts are not allowed). Each shift compares only the cells where the moved
// reference holds a value. In the keep-negatives mode (AnalysisVariant 2) negative values
// are kept, else they count as -1000.
double BestShiftedCorrelation(const double* curve, int n, const std::vector<double>& reference, bool shiftAllowed,
                              const AnalysisTest& test);

// The peak-area criterion of the kind-768 genotype on temperatures T and the curve.
bool PeakAreaCheck(const double* T, const double* curve, int code, const AnalysisTest& test, int n);

// Kind-768 verdict code of one tube from its fine derivative in the test's channel.
AutoGenotypeResult AutoGenotype(const double* curve, const double* fineTemp, int n, const AnalysisTest& test);

// Verdict text of a kind-768 code: "+" 0, "-" 1, "+-" 3, "?" otherwise.
const char* AutoGenotypeVerdict(int code);

// The three standards of a channel of a kind-784 test (empty for other kinds).
std::array<std::vector<double>, 3> LoadStandardCurves(int channel, const AnalysisTest& test);

int GenotypeOneChannel(const double (&resA)[6], const double (&resB)[6], const AnalysisTest& test);
int GenotypeTwoChannels(const double (&resA)[6], const double (&resB)[6], const AnalysisTest& test);

// Verdict text of a kind-784 code: "+-" 0, "+" 1, "-" 2, "?" otherwise.
const char* StandardGenotypeVerdict(int code);

// A fine derivative as a standard text: "%6.1lf " per value.
std::string FormatStandardText(const double* curve, int n);

}  // namespace lumora
