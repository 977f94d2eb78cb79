// The run of additional standards: a second result file of the same plate kind whose standards
// complete those of the open run for its standard curve. Only its version, its tubes, their
// concentrations and its measurement lines are read; its tubes' test indexes refer to the
// program's test table as it stands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_settings.h"
#include "analysis/crosstalk.h"
#include "analysedrun/run_buffers.h"
#include "analysedrun/analysis_frame_data.h"
#include "resultfile/result_file_reader.h"

namespace lumora {

// AddRun_Loaded: an additional-standards run is loaded; every load of a result file clears it.
extern bool AddRun_Loaded;

// What the second file holds, one entry per tube of the open run's tube count.
struct AdditionalRunFile {
    double Version = 0.0;
    TubeInts TubeUsed{};
    TubeInts TubeChannelMask{};
    TubeInts TubeNumber{};
    TubeInts TubeCopyCode{};
    TubeInts TubeTest{};
    ChannelConcFloats TubeConc{};
    TubeTexts TubeName;
    RunBuffers Run;       // raw words and header words; the curve buffers still empty of values
    int PointsCount = 0;
    // A measurement line cut short or damaged: the run ends with its last whole measurement
    // before it, and this says which line and how many lines were not used.
    std::vector<ResultLoadMessage> Messages;
};

// Reads the bytes of the second file for `tubeCount` tubes. Only whole measurements are taken:
// a line cut short or with a value that is no number ends the run before it, with a message.
// A file whose buffers cannot be had throws ResultFileError naming `fileName`.
AdditionalRunFile ReadAdditionalRunBytes(std::string_view bytes, int tubeCount, const std::string& fileName);

// Makes the read file the loaded additional-standards run: its tables into the frame, its raw
// words converted into its source curves like the main run's (the main run's tube matrices and
// per-well factors applied, no channel scale and no mirroring), the source copied into its
// working and stage buffers, its results cleared, the standard-curve counts cleared and the main
// run's source copied into its working curves. Sets AddRun_Loaded.
void TakeAdditionalRun(AdditionalRunFile& file, AnalysisFrameData& frame, RunBuffers& addRun, RunBuffers& mainRun,
                       const AnalysisSettings& settings, const CrosstalkMatrices& mainRunMatrices,
                       const CrossTalkMatrixTable& crossTalkMatrix);

// The tubes of the loaded additional run that are standards.
int AdditionalStandardCount(const AnalysisFrameData& frame);

// No additional run: AddRun_Loaded cleared and its buffers released.
void ClearAdditionalRun(RunBuffers& addRun);

}  // namespace lumora
