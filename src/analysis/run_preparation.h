// From raw measurement words to corrected source curves: the conversion the instrument and the
// exposure choice call for, the mirroring of falling curves, and the crosstalk, per-well and
// per-channel corrections in the order the result-file reader applies them.
#pragma once

#include "analysis/analysis_settings.h"
#include "analysis/crosstalk.h"
#include "analysedrun/run_buffers.h"
#include "analysedrun/analysis_frame_data.h"

#include <vector>

namespace lumora {

// Loaded run: RunFluor from RunRaw and RunHeader, then the corrections. Returns the tube
// matrices of the run (identity unless crosstalk correction is on), which the analysis and the
// run of additional standards use.
CrosstalkMatrices ConvertAndCorrectLoadedRun(RunBuffers& run, AnalysisFrameData& frame, const AnalysisSettings& settings,
                                             const std::vector<AnalysisTest>& tests, const SpectralTableList& spectralTable,
                                             const CrossTalkMatrixTable& crossTalkMatrix);

// Run of additional standards: the same conversion into its own buffers, then the main run's
// tube matrices and the per-well factors (never mirrored, no channel scale).
void ConvertAndCorrectAddRun(RunBuffers& addRun, AnalysisFrameData& frame, const AnalysisSettings& settings,
                             const CrosstalkMatrices& mainRunMatrices, const CrossTalkMatrixTable& crossTalkMatrix);

}  // namespace lumora
