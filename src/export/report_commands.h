// The report commands of the analysis frame: which report the tool for special reports opens for the
// current analysis type, and the conditions the report buttons check.
#pragma once

#include <string_view>

#include "testdefs/test_info.h"
#include "analysedrun/analysis_frame_data.h"

namespace lumora {

enum class SpecialReport {
    None,
    OncoGenetics,  // the SNP report in onco-genetics mode
    Snp,
    HlaBuiltIn,    // the HLA report of the program
    XmlProtocol,   // the outside report library's forms through the XML protocol
    Biocenose,
    Qp,
    Hpv,
    Azf,
    Rhd,
    Gender,
    Immunity,
    Genotypes,     // the genotype report (SNP4)
};

// Tool_SpecialReportClick's choice by the analysis type (7 to 20; None for the others). The SNP
// types look at the tests of every tube position with a valid test index; the HLA types choose
// the library's forms when every HLA test of the run carries a report program.
SpecialReport SpecialReportOf(int currentAnalysis, const AnalysisFrameData& frame, int tubeCount, const TestTable& tests,
                              int countTest);

// BioReport's condition: a used tube whose test is a biocenosis test.
bool HasBiocenosisTube(const AnalysisFrameData& frame, int tubeCount, const TestTable& tests, int countTest);

// The test number an item of the test list begins with (blanks first); -1 for none.
int ReportTestNumber(std::string_view itemText);

// The analysis types each special-report button answers to.
bool SnpReportType(int currentAnalysis);  // 7, 9, 17

}  // namespace lumora
