// The analysis frame's choice of what a loaded run is shown and analysed as: the analysis type
// of a test kind, the test list Test_Type (the run's tests, then all tests), and what choosing
// one of its items sets (the kind in force, the selected tubes, the target and control channels
// and the amplitude-normalisation switch of the chosen test).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "analysedrun/analysis_frame_data.h"

namespace lumora {

class TestTable;

// AnalysisType (the page of Method_Analysis, 0..20) that shows a TestKind; 2 (qualitative) for
// a kind no type lists.
int AnalysisTypeOfKind(int kind);
// The melting types 3, 7, 9 and 17.
bool IsMeltingAnalysisType(int type);

// Test_Type: test indexes of the run in tube order, then the separator and the all-tests entry.
struct TestTypeList {
    static constexpr int kSeparator = -2;
    static constexpr int kAllTests = -3;
    std::vector<int> Items;
    int Selected = -1;  // -1: no selection
    bool Enabled = true;

    int Count() const { return static_cast<int>(Items.size()); }
    // The integer of the selected item, nothing without a selection.
    std::optional<int> SelectedValue() const;
    // The last item (all tests) is selected and the list has more than one item.
    bool AllTestsSelected() const { return Count() > 1 && Selected == Count() - 1; }
    // The selected item is a test index in 0 .. countTest - 1.
    std::optional<int> SelectedTest(int countTest) const;
};

// ApplySelectedTest: the kind in force and the tubes shown. All tests: the kind of the test of
// item 0 (test 0 when that is not a valid index) and every used tube; one test: its kind (0 for
// an index outside the table) and the used tubes of that test. An empty list changes nothing.
void ApplySelectedTest(const TestTypeList& list, const TestTable& tests, int countTest, AnalysisFrameData& frame);

// SetTestChannels: INFO_2CH_ANALYSIS's target and control channel.
struct TestChannels {
    int Target = 0;
    int Control = 1;
    bool operator==(const TestChannels&) const = default;
};
TestChannels SetTestChannels(const TestTypeList& list, bool singleTestChosen, const TestTable& tests, int countTest,
                             const AnalysisFrameData& frame);

// GetSelectedTest's switch: ANorm_On of the chosen test's preference block; the default for all
// tests or an index outside the table. Nothing for an empty list (the switch stays).
std::optional<bool> SelectedTestAmplitudeNorm(const TestTypeList& list, const TestTable& tests, int countTest,
                                              bool defaultNorm);

// The frame's selection state a loaded run is analysed and shown with: the lists, the analysis
// type, the channels of the chosen test and the processing and method switches.
struct AnalysisSelection {
    TestTypeList TestTypes;                    // Test_Type
    std::vector<std::string> AnalysisKindList; // the kinds TypeANALYSIS offers for the run
    bool SingleTestChosen = false;
    int LastTestItem = 0;
    int CurrentAnalysis = 2;                   // Current_Analysis
    TestChannels Channels;                     // INFO_2CH_ANALYSIS
    // Processing switches (BaseLine_On, Fit_On, ANorm_On, Filter_On) and the method: Cp_Method
    // and the item of Cp_Ct_Method (0 raw data, 2 threshold Ct or dF/dT, 3 curve point Cp).
    bool BaseLineOn = true;
    bool FitOn = false;
    bool ANormOn = true;
    bool FilterOn = true;
    bool CpMethod = true;
    int CpCtMethodItem = 3;
    int FluorType = 0;                         // Fluor_Type: 0-4 one channel, 5 all channels
    bool CpAllMelting = false;                 // mc_cpall
    int UsedChannelMask = 0;                   // channels the loaded tubes use
    std::string TestLabel;                     // Test_Label
};

// SetAnalysisByTestKind's choice of the analysis type.
void SetAnalysisByTestKind(AnalysisSelection& selection, int kind);

// Cp_Ct_MethodCloseUp's switches for an item: the separator counts as raw data; raw data turns
// the baseline off, item 2 chooses the threshold Ct, item 3 the curve point; every item but raw
// data turns the baseline on. On the melting types the list has three items (item 3 is item 2).
void ApplyMethodItem(AnalysisSelection& selection, int item);

}  // namespace lumora
