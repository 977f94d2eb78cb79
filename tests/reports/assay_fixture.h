// A small biocenosis run for the assay report tests: a frame of eight tubes, two samples of the
// flora kit (one with a tube per probe pair), a sample of another kit, the result records the
// result pages leave, and the built language file.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "interpretation/result_table.h"
#include "reports/assay_report_source.h"
#include "support/test_support.h"

namespace lumora::test {

struct AssayFixture {
    AssayFixture();

    // The source over the fixture's tables, as the frame hands it to a report.
    AssayReportSource Source();
    void SetConc(int tube, std::array<double, 4> values);
    void SetGroups(const std::vector<std::pair<std::string, std::string>>& groups);
    // The result pages' records for the analysis type, as the frame leaves them.
    void FillRecords(int type);
    // The run as one of another family: an HPV kit's two tubes of one sample, and an immune
    // status kit's eight tubes of one sample.
    void UseHpvKit();
    void UseImmunityKit();
    // Two polymorphism tests in two tubes of one sample, with the genotypes of the melting page.
    void UseSnpKit();

    TempDir Dir;
    std::unique_ptr<AnalysisFrameData> Frame = std::make_unique<AnalysisFrameData>();
    std::unique_ptr<TestTable> Tests = std::make_unique<TestTable>();
    std::unique_ptr<ResultRecords> Records = std::make_unique<ResultRecords>();
    MedicInfoList MedicInfo;
    bool InfoChanged = false;
    int CountTest = 2;
    std::array<std::int32_t, kMaxTubes> Colors{};
    std::vector<double> Fluor;
    ImmunityMessages ImmunityTexts;
};

// The built Russian language file of the program.
std::filesystem::path RussianLanguageFile();

}  // namespace lumora::test
