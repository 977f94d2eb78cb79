// The texts of the results grid: FillResultTable's frame (tube order, row heights) and its
// shared case of the analysis types 0 to 3 (relative and absolute quantity, qualitative
// analysis, melting curve): the sample name, the Ct (or Cp) of the target and the control
// channel, and the quantity or verdict. The family pages' cases are not part of this unit:
// their rows keep their texts.
#pragma once

#include <string>

#include "shell/number_format.h"
#include "workspace/analysis_frame_data.h"
#include "workspace/analysis_view.h"
#include "workspace/result_grid.h"
#include "workspace/test_selection.h"

namespace lumora {

struct ResultTableInput {
    const AnalysisFrameData* Frame = nullptr;
    int CurrentAnalysis = 2;
    TestChannels Channels;            // INFO_2CH_ANALYSIS
    ViewModes Modes;
    PlateGeometry Plate;
    ProtocolRowWellFunction ProtocolRowWell;
    std::string InvalidWord;          // the frame's "Invalid_str" text
    NumberSeparators Separators;      // the user's number format
};

// A Ct or Cp as the grid stores it: fixed notation, one decimal, four significant digits
// ("-1.0" for none).
std::string CycleText(double value, const NumberSeparators& separators);

// The analysis types whose case this unit fills.
bool ResultTableFills(int analysisType);

// Fills the body rows of the grid for the analysis type; a type whose case is not here, or a
// type above 20, leaves the texts as they are. Rows taller than one line return to 20 pixels
// except on the types that size their rows themselves.
void FillResultTable(ResultGrid& grid, const ResultTableInput& input);

// Empties every tube row of the grid.
void ClearResultGrid(ResultGrid& grid, int tubeCount);

// The control-channel verdict of a tube: no target channel carries a result and the (last)
// internal-control channel does not either. A tube without a control channel is never invalid.
bool IsTubeInvalid(const AnalysisFrameData& frame, int tube);

}  // namespace lumora
