// The analysis-parameters dialog's rules: which block and which test it edits for its tag (the
// test editor's record, the loaded run's block with every listed test, one test of the run, or
// the block without a run), what it shows, and what Apply writes where. Apply checks every
// value before it writes any, so a refused value leaves everything as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testdefs/test_info.h"
#include "testsettings/held_settings.h"
#include "testsettings/melting_settings.h"
#include "testsettings/settings_kinds.h"

namespace lumora {

namespace ParametersTag {
inline constexpr int Editor = 0;    // the test editor's record
inline constexpr int AllTests = 1;  // the analysis frame's all-tests item: the run's block
inline constexpr int OneTest = 2;   // a test of the run
inline constexpr int NoRun = 3;     // no run: the run's block
}  // namespace ParametersTag

// What the opener gives the dialog.
struct ParametersContext {
    int Tag = ParametersTag::NoRun;
    TEST_INFO* EditorTest = nullptr;         // Tag 0
    TestTable* Tests = nullptr;              // Tags 1-3: the program-wide table
    int TestCount = 0;
    int ChosenTest = -1;                     // the leading integer of the chosen Test_Type item
    std::vector<int> ListedTests;            // the leading integer of every Test_Type item
    int32_t AnalysisKind = 0;                // the code of the frame's TypeANALYSIS item
    TestPreference* RunPreference = nullptr; // the loaded run's block
    MutationValues* FrameMutation = nullptr; // the frame's own levels, temperatures and alleles
    ReportFormsList* ReportForms = nullptr;  // TMainForm::ReportFormList
    bool* CalCoefFromFile = nullptr;         // the program-wide setting
};

// The analysis frame's own dCp levels, melting temperatures and allele names, edited when no
// test is chosen.
extern MutationValues FrameMutationValues;

// The test of the dialog: the editor's record (Tag 0), the chosen test when its index is valid
// (Tags 1-3), otherwise none.
TEST_INFO* DialogTest(const ParametersContext& context);
// The block the dialog edits: the editor record's, the chosen test's (Tag 2), the run's.
TestPreference* EditedBlock(const ParametersContext& context);

// Limits of the controls.
inline constexpr int kCriterionMin = 6, kCriterionMax = 10;
inline constexpr int kThresholdStdMin = 1, kThresholdStdMax = 100;
inline constexpr int kValidityMin = 0, kValidityMax = 100;
// The biocenosis scale is kept in tenths as a whole number by the test file.
inline constexpr double kScaleLimit = 1.0e8;

enum class PolymorphismPage { Levels = 0, Melting = 1, Biocenose = 2 };

// What the dialog shows.
struct ParametersView {
    FamilyFlags Flags;                     // none in Tag 0
    bool PageVisible = true;               // Page_Polimorfizm
    PolymorphismPage Page = PolymorphismPage::Levels;
    int ClientHeight = 242;
    bool PanelEnabled = true;              // the controls of Panel1
    bool PageEnabled = true;               // Page_Polimorfizm and Label5 (on Panel1)
    bool AdditionalSettings = false;       // the family button is offered
    // The block.
    int Criterion = kCriterionMin;
    int ThresholdStd = kThresholdStdMin;
    bool AmplitudeNorm = false;
    bool CalibratedData = false;
    bool CoefFromFile = false;
    bool Validate = false;
    int High = 0, Low = 0;
    // The dCp levels.
    bool LevelsEnabled = false;
    std::string Level1, Level2;
    // The melting page (kinds 0x300, 0x310, 0x500).
    MeltingPage Melting;
    // The biocenosis scale.
    std::string BioMax = "0.0", BioMin = "0.0", BioLevel = "0.0";
    bool BioLevelChecked = false;
};

// FormShow: the view, with a criterion below 6 raised to 6 in the edited block itself, the
// report forms copied and the chosen test's settings held.
struct ParametersSession {
    ParametersView View;
    HeldSettings Held;
    ReportFormsList ReportFormsCopy;
};
ParametersSession ShowParameters(ParametersContext& context);

// Leaving a level edit, or its arrows (step +1 or -1): both texts read (no number is 0), the
// edited level held between 0 and the other level; its text.
std::string ClampedLevelText(int level, const std::string& level1, const std::string& level2, double step = 0.0);

// The controls as Apply reads them.
struct ParametersControls {
    int Criterion = kCriterionMin;
    int ThresholdStd = kThresholdStdMin;
    bool AmplitudeNorm = false;
    bool CalibratedData = false;
    bool CoefFromFile = false;
    bool Validate = false;
    int High = 0, Low = 0;
    std::string Level1, Level2;
    MeltingPage Melting;
    bool GridEnabled = true;
    std::string BioMax, BioMin, BioLevel;
    bool BioLevelChecked = false;
};

// Why Apply refused: the control and the language key of the message.
struct ParametersRefusal {
    std::string Control;
    std::string Key;
};
inline constexpr const char* kValueNotNumberKey = "ValueNotNumber_str";
inline constexpr const char* kValueOutOfRangeKey = "ValueOutOfRange_str";

// Ok_ButtonClick. Nothing is written when a value is refused.
std::optional<ParametersRefusal> ApplyParameters(ParametersContext& context, const ParametersSession& session,
                                                 const ParametersControls& controls);

}  // namespace lumora
