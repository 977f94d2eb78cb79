// The patient report of the HPV family without its window: seven assay families on one template
// (HPV with viral loads, q+, HLA-DQ and HLA-DRB, AZF, fetal RhD, fetal sex), chosen by the
// report type. One record per sample of the loaded run with the rows of its table (research
// name, absolute, relative and qualitative result) built from the result pages' records, the
// HLA records merged by sample name, the AZF loci table, the template's values and its layout
// rules by report type. TForm_HpvReport (reports/ui) shows it.
#pragma once

#include <string>
#include <vector>

#include "reports/patient_report.h"

namespace lumora {

inline constexpr const char* kHpvFormName = "Form_HpvReport";

// The report types: 0 HPV, 1 q+, 2 HLA-DQ, 3 HLA-DRB, 4 AZF, 5 RhD, 6 sex.
enum HpvReportType : int { kHpvReport = 0, kQpReport, kHlaDqReport, kHlaDrbReport, kAzfReport, kRhdReport, kGenderReport };

struct HPV_Result {
    std::string SampleName;
    std::string TargetNames;       // CR-LF lines, one per row
    std::string AbsoluteTexts;
    std::string RelativeTexts;
    int RowCount = 0;
    Medic_Info MedicInfo;
    int TypeResult = 0;
    std::string QualitativeTexts;
    int ReferenceRow = -1;
    std::string TestsText;         // the distinct test names, CR-LF lines
    double TotalAbsoluteLg = 0.0;
    double TotalRelativeLg = 0.0;
    int TestIndex = -1;
};

const std::vector<const char*>& HpvReportKeys();
const std::vector<const char*>& HpvReportCommonKeys();

class HpvReport : public PatientReport {
public:
    // FormShow's records and texts; `testNumber` is the HPV and q+ callers' chosen test (-1 none).
    HpvReport(AssayReportSource source, int reportType, int testNumber);

    const int ReportType;
    const int TestNumber;
    std::vector<HPV_Result> SampleResults;
    std::vector<std::string> ListItems;

    int ResultCount() const override { return static_cast<int>(SampleResults.size()); }
    Medic_Info& SampleInfo(int sample) override { return SampleResults[static_cast<std::size_t>(sample)].MedicInfo; }
    std::string ListText(int sample) const override { return ListItems[static_cast<std::size_t>(sample)]; }
    TestsIniEntry TestsIni(int sample) const override;
    TestsIniRule TestsRule() const override { return TestsIniRule::Join; }
    int MedicInfoKind() const override { return 2; }

    void BuildRecords();
    void MergeHlaSamples();
    void BuildAzfLociTable();
    // The window's icon file in the program folder for the report type.
    std::string IconFile() const;

protected:
    void BuildTemplate() override;
    bool GetValue(const std::string& name, std::string& value) override;
    void BeforePrint(report::Component& object) override;

private:
    void TubeRows(HPV_Result& record, int group, int tube, bool& accepted, std::vector<std::string>& testNames);
};

}  // namespace lumora
