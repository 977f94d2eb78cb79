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

// The melting windows and names of group `group` of an HLA DQ test (its HLA_MC and
// HLA_MC_Names texts) into McTempWindow[0..5] and MutationName[0..2]; a group that does not
// read leaves them as they are.
void ReadHlaMcGroup(const TEST_INFO& test, int group, AnalysisFrameData& frame);
// Writes McTempWindow[0..5] back into the group of the test's window text; false, with the
// text unchanged, when the text has no such group.
bool WriteHlaMcGroup(TEST_INFO& test, int group, const AnalysisFrameData& frame);

}  // namespace lumora
