// The biocenosis (microbial balance) patient report without its window: one result record per
// sample of a biocenosis test, computed once when the report is made (the rows of the organism
// groups with their quantities, thresholds, reference sums, relative values, range colours and
// the written conclusion of the female kit, its screening variant and the male kit with its
// summary rows and finishing steps), the report's texts, its template (a results page and a
// legend page per sample), the value and layout handlers and the page choice per sample.
// TForm_BiocenoseReport (reports/ui) shows it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reports/patient_report.h"

namespace lumora {

inline constexpr const char* kBiocenoseFormName = "Form_BiocenoseReport";
inline constexpr int kBiocenoseRows = 96;

// The result of one sample (per-row arrays of 96 rows; Count of them are used).
struct Biocenose_Result {
    template <class T>
    using Rows = std::array<T, kBiocenoseRows>;
    int Count = 0;
    Rows<double> Lg_Measured{};
    Rows<double> Lg{};           // 0 not detected, -1.0 invalid (internal control failed)
    Rows<double> Lg_Relative{};
    Rows<std::uint8_t> Mark_Visible{};
    Rows<std::int32_t> Mark_Color{};
    Rows<std::string> Group_Name;
    Rows<std::string> Extra_Text;
    Rows<std::string> Relative_Text;
    Rows<std::uint8_t> Show_Comment{};
    Rows<std::string> Comment;
    Rows<std::int32_t> Bar_Color{};
    double Lg_KBM = 0.0;
    double Bio_Level = 0.0;
    int Normoflora_Row = -1;
    double Lg_Normoflora = 0.0;
    int Total_Row = -1;
    double Lg_Total = 0.0;
    double Lg_Sum_Groups = 0.0;
    double Lg_Reference_Sum = 0.0;
    double Lg_Reference_Max = 0.0;
    std::string Attention;
    double Scale_Min = 0.0;
    double Scale_Max = 0.0;
    Rows<double> Lg_Min{};
    Rows<std::uint8_t> No_Bar{};
    int Delta = 0;
    Rows<int> Row_Type{};        // 0 relative, 1 absolute, 2 qualitative
    Rows<std::array<std::int32_t, 16>> Border_Colors{};
    Rows<std::array<double, 16>> Borders{};
    Medic_Info Info;
    Rows<std::uint8_t> Row_Visible{};
    std::string Test_Name;
    std::string Sample_Name;
    int Test_Index = -1;
    std::int32_t Conclusion_Color = 0;
    bool Total_Valid = true;
    bool KBM_Valid = true;
    bool No_Result = false;
    bool Ratio_Conclusion = false;
    std::string Pathogen_Text;
    std::string Yeast_Text;
    bool Is_Control = false;
    bool Is_Screen = false;
    bool Show_Values = true;
    bool Normalise_CBMO = false;
    bool Pathogens_Found = false;
    bool Yeast_Found = false;
    int Yeast_Level = -1;
};

// The work record of the male conclusion: five percentages, the largest, the dominance.
struct MaleConclusionStats {
    std::array<double, 5> Percent{};
    int Largest = -1;
    bool Dominant = false;
    bool SumAbove40 = false;
    double LargestPercent = 0.0;
    double Sum = 0.0;
};

// The language keys the report reads: the constructor's (the form's section, and the two of
// the common section), the activation's, and the class texts of the kit's own language file.
const std::vector<const char*>& BiocenoseConstructorKeys();
const std::vector<const char*>& BiocenoseActivationKeys();
const std::vector<const char*>& BiocenoseCommonKeys();
const std::vector<const char*>& BiocenoseClassKeys();

class BiocenoseReport : public PatientReport {
public:
    // The constructor's steps: the texts, the records of every biocenosis sample (the frame's
    // test choice filters them), the ticks, the lab-info file.
    explicit BiocenoseReport(AssayReportSource source);

    // The activation's texts (FormActivate).
    void LoadActivationTexts();

    std::vector<Biocenose_Result> BiocenoseResults;
    int ResultCount() const override { return static_cast<int>(BiocenoseResults.size()); }
    Medic_Info& SampleInfo(int sample) override { return BiocenoseResults[static_cast<std::size_t>(sample)].Info; }
    std::string ListText(int sample) const override { return ListItems[static_cast<std::size_t>(sample)]; }
    TestsIniEntry TestsIni(int sample) const override;
    TestsIniRule TestsRule() const override { return TestsIniRule::Join; }
    int MedicInfoKind() const override { return 0; }
    int SampleTest(int sample) const override { return BiocenoseResults[static_cast<std::size_t>(sample)].Test_Index; }

    // List_Sample's entries.
    std::vector<std::string> ListItems;
    // The record is of the male kit (bit 0 of its test's kit type).
    bool IsMale(const Biocenose_Result& r) const;

    // The computation (the constructor runs it); public for the tests of its steps.
    void BuildResults();
    void RelativeValuesAndColours();
    void RelativeToTotal(Biocenose_Result& r, double reference) const;
    void AddSummaryRows(Biocenose_Result& r, int& rows, const std::vector<std::string>& comments) const;
    void OrderRows(Biocenose_Result& r) const;
    std::string PathogenListText(const Biocenose_Result& r) const;
    std::string FemaleConclusion(Biocenose_Result& r);
    void AdjustTotalMass(Biocenose_Result& r) const;
    void WhitenUnrelatedBars(Biocenose_Result& r) const;
    void MaleKitConclusion(Biocenose_Result& r);
    std::string MaleConclusion(Biocenose_Result& r, bool groupSumReference);
    void MaleFindings(Biocenose_Result& r, std::string& pathogens, bool groupSumReference, std::string& dominant,
                      std::string& yeast);
    // The male kit's finishing steps.
    void FlatCurveCheck(Biocenose_Result& r, int row, int channel, int tube, double threshold) const;
    void TotalMassCorrection(Biocenose_Result& r, std::string& text) const;
    void MaleMarkColors(Biocenose_Result& r) const;
    MaleConclusionStats MaleStats;

    // Running row number of the male table.
    int RowNumber = 0;

protected:
    void BuildTemplate() override;
    bool GetValue(const std::string& name, std::string& value) override;
    void BeforePrint(report::Component& object) override;
    void BeginDoc() override;

private:
    const Biocenose_Result* Record() const;
    void PageVisibility(int sample);
    bool ClassOf(const Biocenose_Result& r, int row, const char* classKey) const;
    bool Has(const std::string& text, const char* key) const;
    void LoadClassTexts(const TEST_INFO& test);
    void LayoutRow(report::Component& o, const Biocenose_Result& r, int row);
    void LayoutSample(report::Component& o, const Biocenose_Result& r);
    double ScaleX(const Biocenose_Result& r, double value) const;
};

// Limits compared with computed shares and sums allow the rounding of their powers of ten.
inline constexpr double kShareEps = 1e-9;

// Every `from` in the text replaced by `to`, left to right; the text as it is for an empty `from`.
std::string ReplacedAll(std::string text, std::string_view from, std::string_view to);

// A group or sample name as the biocenosis reports show it: each '_' a blank.
std::string UnderscoresAsBlanks(std::string text);

}  // namespace lumora
