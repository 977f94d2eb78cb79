// The SNP and onco-genetics patient report without its window: per sample name of the loaded
// run the result lines of its melting-curve genotyping tubes (test, genotype call, the allele
// labels, a comment), gathered under the group headings the tests name (SNP mode), or, in the
// onco-genetics mode, the BRCA1, BRCA2 and CHEK2 lines with the automatic conclusion written
// from the findings and the check for a BRCA test carried twice. TForm_SNPReport (reports/ui)
// shows it.
#pragma once

#include <string>
#include <vector>

#include "reports/patient_report.h"

namespace lumora {

inline constexpr const char* kSnpFormName = "Form_SNPReport";

struct SNP_Result {
    std::string SampleName;
    std::string TestNames;       // CR-LF lines, one per result line
    std::string Genotypes;
    std::string AlleleA;
    std::string AlleleB;
    std::string Comments;
    std::string ManualTexts;
    std::string AttentionLines;  // one per finding (onco-genetics mode)
    std::string InvalidTests;
    std::string NormGenes;
    std::string NormMutations;
    std::string TestsText;       // one line per tube
    std::string GroupNames;
    std::string GroupStarts;
    int LineCount = 0;
    Medic_Info MedicInfo;
    bool NewAttention = false;
};

const std::vector<const char*>& SnpReportKeys();

class SnpReport : public PatientReport {
public:
    SnpReport(AssayReportSource source, bool oncoGeneticsMode);

    const bool OncoGeneticsMode;
    bool Chek2Report = false;
    std::vector<SNP_Result> SampleResults;
    // The error box of a BRCA test carried twice by a sample (empty when none is).
    std::string DuplicateMessage;

    int ResultCount() const override { return static_cast<int>(SampleResults.size()); }
    Medic_Info& SampleInfo(int sample) override { return SampleResults[static_cast<std::size_t>(sample)].MedicInfo; }
    std::string ListText(int sample) const override { return SampleResults[static_cast<std::size_t>(sample)].SampleName; }
    TestsIniEntry TestsIni(int sample) const override;
    int MedicInfoKind() const override { return 1; }
    const char* ConclusionBoxName() const override { return "ResultInfo"; }

    void BuildRecords();
    void GroupLines(SNP_Result& record) const;
    std::string AutomaticConclusion(const SNP_Result& record) const;

protected:
    void BuildTemplate() override;
    bool GetValue(const std::string& name, std::string& value) override;
    void BeforePrint(report::Component& object) override;

private:
    void AddTube(SNP_Result& record, const TEST_INFO& test, int tube);
};

// ReorderLines: the text made of the lines whose numbers the list holds, in that order, each
// with CR-LF (a number out of range gives an empty line).
std::string ReorderLines(const std::string& text, const std::vector<int>& order);

}  // namespace lumora
