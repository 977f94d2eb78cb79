// Replicate groups of the loaded run (tubes of one sample), their statistics per channel, and
// the GMO content of every tube from the Ct difference of channels 0 and 1.
#pragma once

#include "analysis/analysis_settings.h"
#include "shell/well_names.h"
#include "analysedrun/analysis_frame_data.h"

#include <string>
#include <vector>

namespace lumora {

// Analysis types in which every tube takes part in the groups (the assay families).
bool IsFamilyAnalysisType(int analysisType);
// Analysis types and view modes whose statistics are melting peaks instead of Ct values.
bool IsMeltingView(int analysisType, const ResultViewState& view);

// Builds the groups from the replicate codes: sequence number = bits 8-19, bit 0 a parity that
// alternates between samples, bit 1 set when the tube repeats the sample before it. Missing
// sequence numbers are passed over.
void BuildReplicateGroups(AnalysisFrameData& frame, int analysisType, const PlateGeometry& plate);

// Mean and coefficient of variation per group and channel of Ct and quantity (or of the two
// melting peaks); values that are missing (0 or less) are left out.
void CalculateReplicateStatistics(AnalysisFrameData& frame, int analysisType, const ResultViewState& view,
                                  const PlateGeometry& plate);

// Groups and statistics: what the frame's CalculateInfoCopy computes before it fills
// Grid_Statistic.
void CalculateInfoCopy(AnalysisFrameData& frame, int analysisType, const ResultViewState& view, const PlateGeometry& plate);

// Tube indexes of a group's comma-separated well list, in list order (names that are not
// wells of the plate left out).
std::vector<int> GroupTubes(const std::string& wells, const PlateGeometry& plate, int tubeCount);

// GMO content of every tube from the Ct values of channels 0 and 1; a message when the
// standards do not fix a calibration line.
void CalculateGmiContent(AnalysisFrameData& frame, std::vector<AnalysisMessage>* messages = nullptr);

}  // namespace lumora
