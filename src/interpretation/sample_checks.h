// The checks that follow the load of a result file: sample groups of one name within one test
// (CheckControlNames), and marker tubes whose fluorescence is too weak for a tube that is really
// in its place (the marker position check). Both read the sample groups of the loaded run and
// only warn.
#pragma once

#include <string>
#include <string_view>

#include "analysedrun/run_buffers.h"
#include "shell/well_names.h"
#include "testdefs/test_info.h"
#include "analysedrun/analysis_frame_data.h"

namespace lumora {

// CheckControlNames: true when no test has two sample groups of one name (control samples
// "K+", "K-" and their Cyrillic forms may repeat, except in Cp_All tests); otherwise false with
// `offending` set to the names of those tests in the order found, joined with ", ".
bool CheckControlNames(const AnalysisFrameData& frame, const TestTable& tests, int countTest, const PlateGeometry& plate,
                       std::string& offending);

// The marker position check: per sample, in blocks of eight tubes (a sample of fewer tubes in
// one block), the marker tubes (a target of line 2 of the name table) whose sixth reading is
// not above three times the mean of the block's other tubes. Returns the wells to warn about
// (", " between them, a blank in front of each), empty when there is nothing to say.
std::string CheckMarkerPositions(const AnalysisFrameData& frame, const RunBuffers& run, const TestTable& tests,
                                 int countTest, const PlateGeometry& plate, std::string_view nameTable);

}  // namespace lumora
