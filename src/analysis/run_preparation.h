// The run of additional standards from raw measurement words to corrected source curves: the
// conversion the instrument and the exposure choice call for, then the main run's crosstalk and
// per-well corrections. The loaded run's own are made by its load (FinishLoadedRun).
#pragma once

#include "analysis/analysis_settings.h"
#include "analysis/crosstalk.h"
#include "analysedrun/run_buffers.h"
#include "analysedrun/analysis_frame_data.h"

#include <vector>

namespace lumora {

// The conversion into the run's own buffers, then the main run's tube matrices and the per-well
// factors (never mirrored, no channel scale).
void ConvertAndCorrectAddRun(RunBuffers& addRun, AnalysisFrameData& frame, const AnalysisSettings& settings,
                             const CrosstalkMatrices& mainRunMatrices, const CrossTalkMatrixTable& crossTalkMatrix);

}  // namespace lumora
