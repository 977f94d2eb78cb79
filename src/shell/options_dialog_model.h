// What the Options dialog edits: the values of its controls loaded from the preferences (with
// the limits of the controls), the operator working lists, and the order in which OK puts the
// values back into the preferences and the operator lists into the registry store.
#pragma once

#include <string>
#include <vector>

#include "shell/preference_store.h"
#include "shell/preferences.h"

namespace lumora {

// Message texts of the dialog (built-in; the language file's when the language is not Russian).
inline constexpr const char* kOptionsAttentionBuiltIn = "Внимание!";
inline constexpr const char* kDeleteOperatorKey = "DeleteOperator_str";
inline constexpr const char* kDeleteOperatorBuiltIn = "Внимание! Удалить оператора:";
inline constexpr const char* kListOperatorKey = "listOperator_str";
inline constexpr const char* kListOperatorBuiltIn = "из списка операторов?";
inline constexpr const char* kStartProgramKey = "StartProgram_str";
inline constexpr const char* kStartProgramBuiltIn = "Запустить программу";
inline constexpr const char* kStartProgramDtText = "Запустить программу (+dT)";
// The message keys of the two preference dialogs: form (the section's form name), key, built-in
// text (null when the language file alone gives it).
struct PreferenceDialogKey {
    const char* Form;
    const char* Key;
    const char* BuiltIn;
};
const std::vector<PreferenceDialogKey>& PreferenceDialogKeys();

// Plain box when the operator lists cannot be written on OK.
inline constexpr const char* kOptionsRegistryWriteErrorText = "Ошибка при записи в реестр...";

// Limits of the dialog's up-down controls and track bar; a loaded value outside them is
// shown, and therefore stored, clamped.
struct OptionLimit {
    int Min, Max;
    int Clamp(int value) const { return value < Min ? Min : (value > Max ? Max : value); }
};
inline constexpr OptionLimit kCriteriaLimit{0, 10};
inline constexpr OptionLimit kCoefThresholdLimit{1, 100};
inline constexpr OptionLimit kThresholdLimit{0, 100};
inline constexpr OptionLimit kFirstPointLimit{1, 10};
inline constexpr OptionLimit kSecondPointLimit{1, 100};
inline constexpr OptionLimit kCountMeasureLimit{1, 2};
inline constexpr OptionLimit kCountMeasure32Limit{1, 4};
inline constexpr OptionLimit kPeriodSortLimit{1, 100};
inline constexpr OptionLimit kCoefFftLimit{1, 100};
inline constexpr OptionLimit kLinFittingLimit{5, 100};
inline constexpr OptionLimit kCheckLinFitLimit{5, 100};
inline constexpr OptionLimit kExpFitLimit{17, 30};
inline constexpr OptionLimit kEfficiencyLimit{0, 200};
// The criterion is stored as the track bar's position, at least this.
inline constexpr int kMinStoredCriteria = 2;
// The interface font size stored on OK whatever size was chosen.
inline constexpr int kStoredFontSize = 8;

// Every control of the dialog that holds a preference, shown or not.
struct OptionsValues {
    // Analysis page (loaded from the snapshot CurrentPreferences).
    int Criteria_PCR = 0;
    int CoefThreshold_Default = 1;
    bool ThresholdsOn = false;  // sts_thresholdPR
    int Threshold_ValidityResult = 0;
    int Threshold_PositiveResult = 0;
    bool Sts_AmplNorm = false;
    // Measurement page (loaded from the globals).
    bool View_CalibrationData = false;
    bool Use_DT_Norm = false;
    bool BackGround_Substructed = false;
    int First_Point = 1;
    int Second_Point = 1;
    bool Automatic_Exp = false;
    int Count_Simple_Measure = 1;
    int Count_Simple_Measure_32 = 1;
    // Interface page: the font of Font_Button, the language and the style.
    std::string FontName;
    int FontSize = 0;  // as chosen; shown in the button's caption only
    bool FontBold = false;
    int ID_Lang = 0;
    int Style_XP = 0;
    // Controls that are never shown.
    bool Sts_Sort = false;
    int Num_PeriodSort = 1;
    bool Sts_FFT = false;
    int Coef_FFT = 1;
    bool Sts_BL = false;
    int Leng_LinFitting = 5;     // snapshot
    int Depth_CheckLinFit = 5;   // snapshot
    int Num_Exp_Fit = 17;        // snapshot
    bool View_CalibrationData_Analysis = false;  // snapshot
    bool Fitting_Data = false;
    int Method_ANALYSIS = 0;
    int Reference_ANALYSIS = 0;
    int Efficiency_PCR = 0;
    bool CalCoef_FromFile = false;
    bool AutoStart_Analysis = false;
    bool Use_DT_Norm_Analysis = false;
    bool Calibration_Data = false;
    AUTORUN AutoRun;
    bool operator==(const OptionsValues&) const = default;
};

// The controls' values as the dialog loads them: the snapshot or the globals, each clamped to
// its control's limits. Item indexes (language, style, methods) are taken as they stand; a
// control that has no such item keeps the value and gives it back unchanged.
OptionsValues LoadOptionsValues();

// Switching the validity criteria off sets both bounds to 0.
void SetThresholdsOn(OptionsValues& values, bool on);

// Label20: the criterion's position x 10, then "%".
std::string CriteriaLabelText(int position);
// Font_Button's caption: name, ", ", size, and ", bold" when bold.
std::string FontButtonCaption(const std::string& name, int size, bool bold);
// The delete question: first text, two blanks, the name, two blanks, second text.
std::string DeleteOperatorQuestion(const std::string& first, const std::string& name, const std::string& second);
// The run button's caption after OK.
std::string RunButtonCaption(bool useDtNorm, const std::string& startText);
// The 96/384 exposure count and the automatic exposure cannot be changed during a run, while
// the instrument is not idle, or with a program version below 3.2.
bool ExposureControlsLocked(bool runActive, int deviceState, double programVersion);

// The operator page's working lists: one entry per line of Operators (as many lines as the
// text has CR-LF pairs) with the same line of Dir_Operators; a repeated name is dropped with
// its folder.
struct OperatorLists {
    std::vector<std::string> Names;
    std::vector<std::string> Folders;
    bool operator==(const OperatorLists&) const = default;
};
OperatorLists BuildOperatorLists(const std::string& operators, const std::string& dirOperators);
// Removes entry index from both lists; false when there is none.
bool DeleteOperatorFromLists(OperatorLists& lists, int index);

struct OptionsApplyResult {
    bool KeyOpened = false;        // the "\Preference" key was opened
    bool OperatorsWritten = false; // both operator lists reached the store
    std::string Message;           // what to show when they did not (empty otherwise)
    std::string Detail;            // what the store said
};

// OK, in its order: Operators and Dir_Operators become the working lists (each entry followed
// by CR-LF); every value goes into its preference global (Criteria_PCR at least 2,
// MeasureCommandPrefix from Calibration_Data, ExposureCount for deviceType, Font_Size 8,
// Font_Style "bold" or empty); the operator lists are written to "\Preference"; then
// CalCoef_FromFile. The globals keep their new values when the store fails. The caller
// refreshes the analysis switches only when OperatorsWritten, and takes a new snapshot.
OptionsApplyResult ApplyOptions(const OptionsValues& values, const OperatorLists& lists, int deviceType,
                                PreferenceStore& store);

}  // namespace lumora
