// The genotype patient report without its window: per sample of a genotype test one row per
// tested polymorphism (test, genotype written with the sample's alleles, characteristic), the
// rows sorted by test name, and the conclusion listing the invalid tests, the mutations and the
// tests in the norm, grouped by gene. TForm_snp4 (reports/ui) shows it.
#pragma once

#include <string>
#include <vector>

#include "reports/patient_report.h"

namespace lumora {

inline constexpr const char* kGenotypeFormName = "Form_snp4";

struct snp4_Result {
    std::string SampleName;
    std::string TestNames;        // CR-LF lines, one per shown test
    std::string Genotypes;
    std::string Characteristics;
    std::string ConclusionText;
    int TestCount = 0;
    Medic_Info MedicInfo;
    std::string TestsText;
    const Snp4Params* Params = nullptr;
    int TestIndex = -1;
};

const std::vector<const char*>& GenotypeReportKeys();

class GenotypeReport : public PatientReport {
public:
    explicit GenotypeReport(AssayReportSource source);

    std::vector<snp4_Result> SampleResults;
    std::vector<std::string> ListItems;

    int ResultCount() const override { return static_cast<int>(SampleResults.size()); }
    Medic_Info& SampleInfo(int sample) override { return SampleResults[static_cast<std::size_t>(sample)].MedicInfo; }
    std::string ListText(int sample) const override { return ListItems[static_cast<std::size_t>(sample)]; }
    TestsIniEntry TestsIni(int sample) const override;
    int MedicInfoKind() const override { return 4; }

    void BuildRecords();
    // The rows of one record in report order (by test name, letter case ignored).
    static void SortTests(snp4_Result& record);

protected:
    void BuildTemplate() override;
    bool GetValue(const std::string& name, std::string& value) override;
    void BeforePrint(report::Component& object) override;

};

}  // namespace lumora
