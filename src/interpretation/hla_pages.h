// The bodies of the two HLA typing pages. Each page runs the other's body instead of its own
// when TAnalysisPCR::HlaPassMode asks for it (the HLA report and the XML protocol need the
// records of both loci); a silent body fills the tube and sample records and leaves every grid
// as it was.
#pragma once

#include <string>

#include "interpretation/result_cases.h"

namespace lumora {

void FillHlaDqBody(ResultFill& fill, bool silent);

// The HLA test (kind 1024 or 1040) of a sample's first tube, with the sample caption ("sample
// test"); nullptr for a sample of another test or without a first tube.
const TEST_INFO* HlaSampleTest(const ResultFill& fill, int firstTube, std::string& caption);
void FillHlaDrb1Body(ResultFill& fill, bool silent);

}  // namespace lumora
