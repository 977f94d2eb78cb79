// Benchmark workloads of the analysis: amplification runs of 96 or 384 wells x 5 channels x 45
// cycles taken at two exposures, and melting runs with tests of the kind-784 genotype.
#pragma once

#include "analysis/analysis_driver.h"
#include "analysis/support/synthetic_run.h"

namespace lumora::bench {

struct Workload {
    test::SyntheticRun Run;
    AnalysisRequest Request;
};

// Three quarters of the curves positive with midpoints over cycles 16-34, a sixth of them
// saturating the first exposure; the rest flat with noise.
Workload AmplificationWorkload(int tubes, int threads);

// Melting curves of one or two peaks on 4 channels (60 points), every tube with a two-channel
// kind-784 test whose standards are the three pure genotypes.
Workload MeltingWorkload(int tubes, int threads);

}  // namespace lumora::bench
