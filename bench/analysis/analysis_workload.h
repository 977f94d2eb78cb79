// Benchmark workloads of the analysis: amplification runs of 96 or 384 wells x 5 channels x 45
// cycles, synthetic (taken at two exposures) or measured curves read from a curve file, analysed
// with the program's own preference block or with the one a run's test carries, and melting
// runs with tests of the kind-784 genotype.
#pragma once

#include "analysis/analysis_driver.h"
#include "analysis/support/synthetic_run.h"

#include <filesystem>

namespace lumora::bench {

struct Workload {
    test::SyntheticRun Run;
    AnalysisRequest Request;
};

// The synthetic plate of test::PlateAmplificationSpec, converted.
Workload AmplificationWorkload(int tubes, int threads);

// The curves of a curve file (test::CurveFileRun), converted, analysed like the synthetic plate.
Workload CurveFileWorkload(const std::filesystem::path& file, int threads);

// The same curves with every tube on one test that carries the preference block a test gets
// when its section in the test definitions file has none (Criteria_PCR 7, where the program's
// own block has 9), made current for each tube as the analysis of a loaded run does.
Workload CurveFileTestPreferencesWorkload(const std::filesystem::path& file, int threads);

// Melting curves of one or two peaks on 4 channels (60 points), every tube with a two-channel
// kind-784 test whose standards are the three pure genotypes.
Workload MeltingWorkload(int tubes, int threads);

}  // namespace lumora::bench
