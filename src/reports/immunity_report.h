// The immune-status patient report without its window: per sample of the immunity test a table
// of thirteen rows (the eight markers in Lg, the four ratios in relative units, the inflammation
// index in percent) with the interpretation marks, reference intervals and colours the result
// page computed, and the conclusion. TForm_ImmunityReport (reports/ui) shows it.
#pragma once

#include <string>
#include <vector>

#include "reports/patient_report.h"

namespace lumora {

inline constexpr const char* kImmunityFormName = "Form_ImmunityReport";

struct Imm_Result {
    std::string SampleName;
    std::string RowNames;   // CR-LF lines
    std::string RowValues;
    std::string RowUnits;
    int RowCount = 13;
    Medic_Info MedicInfo;
    std::string TestsText;
    const ImmunityParams* Params = nullptr;  // the frame's record of the sample
    int TestIndex = -1;
};

const std::vector<const char*>& ImmunityReportKeys();
// A ratio row's value: 0 as "0.0", up to 0.1 with three decimals, up to 1 with two, above with
// one (rounded halves to even first; a value rounded onto a bound keeps its format).
std::string ImmunityRatioText(double value);

class ImmunityReport : public PatientReport {
public:
    explicit ImmunityReport(AssayReportSource source);

    std::vector<Imm_Result> SampleResults;
    std::vector<std::string> ListItems;

    int ResultCount() const override { return static_cast<int>(SampleResults.size()); }
    Medic_Info& SampleInfo(int sample) override { return SampleResults[static_cast<std::size_t>(sample)].MedicInfo; }
    std::string ListText(int sample) const override { return ListItems[static_cast<std::size_t>(sample)]; }
    TestsIniEntry TestsIni(int sample) const override;
    int MedicInfoKind() const override { return 3; }

    void BuildRecords();

protected:
    void BuildTemplate() override;
    bool GetValue(const std::string& name, std::string& value) override;
    void BeforePrint(report::Component& object) override;

};

}  // namespace lumora
