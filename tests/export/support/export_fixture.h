// A small analysed run for the export tests: a 96-well plate with a biocenosis test, a Cp_All
// test, an HLA test, a melting test and a qualitative test, their tubes and sample groups, the
// result records, patient records, the instrument's coefficients and one measurement.
#pragma once

#include <string>

#include "export/export_run.h"
#include "interpretation/result_records.h"
#include "analysedrun/run_buffers.h"

namespace lumora::test {

struct ExportFixture {
    AnalysisFrameData Frame;
    ResultRecords Records;
    TestTable Tests;
    int CountTest = 0;
    RunBuffers Run;
    MedicInfoList MedicInfo;
    SpectralTableList Spectral;
    CrossTalkMatrixTable CrossTalk{};
    std::vector<std::int32_t> Colors;
    std::array<std::array<std::string, 16>, 5> Dyes;

    ExportFixture();
    ExportRun View() const;
};

// The document's canonical form (blank text between elements dropped), for comparing XML whose
// layout is free.
std::string CanonicalXml(const std::string& bytes);

// Compares a document with the golden file beside the tests, canonicalised; with
// LUMORA_WRITE_GOLDEN set the golden file is written instead (and the test fails, so that a
// rewritten file is always looked at).
void ExpectGoldenXml(const std::string& bytes, const std::string& goldenName);
// The same byte for byte.
void ExpectGoldenBytes(const std::string& bytes, const std::string& goldenName);

}  // namespace lumora::test
