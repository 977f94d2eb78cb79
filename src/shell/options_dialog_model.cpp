/*
 * Carries preference values from the program's globals into the Options dialog and back.
 * LoadOptionsValues fills an OptionsValues, partly from the CurrentPreferences snapshot and partly
 * from the live globals, and the dialog then edits that copy together with an OperatorLists.
 * ApplyOptions copies both back to the globals and sends the operator lists to the store. The
 * snapshot itself is not updated here, so it has to be taken anew after ApplyOptions, or the next
 * load shows the old values for the fields that come from it.
 */
#include "shell/options_dialog_model.h"

#include <exception>

#include "platform/registry.h"
#include "shell/other_preferences_model.h"
#include "shell/preferences_registry.h"
#include "shell/text_lines.h"

namespace lumora {

const std::vector<PreferenceDialogKey>& PreferenceDialogKeys() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<PreferenceDialogKey> keys = {
        {"Options_Form", "Form_Caption", "Опции"},
        {"Options_Form", "TitleCaption_str", nullptr},
        {"Options_Form", "StyleCaption_str", nullptr},
        {"Options_Form", kDeleteOperatorKey, kDeleteOperatorBuiltIn},
        {"Options_Form", kListOperatorKey, kListOperatorBuiltIn},
        {"Options_Form", kStartProgramKey, kStartProgramBuiltIn},
        {"Other_Form", "Form_Caption", "Разное"},
        {"Other_Form", "OnlyForCurrent_str", kOnlyForCurrentBuiltIn},
        {"Other_Form", "SelectDir_str", nullptr},
        {"Other_Form", "SelectDirExport_str", nullptr},
        {"Other_Form", "TypeExpo_str", nullptr},
    };
    return keys;
}

OptionsValues LoadOptionsValues() {
    // A reference, not a copy: fields read through s come from the snapshot, the others from the
    // globals.
    const PREFERENCE_RARAM& s = CurrentPreferences;
    OptionsValues v;
    v.Criteria_PCR = kCriteriaLimit.Clamp(s.Criteria_PCR);
    v.CoefThreshold_Default = kCoefThresholdLimit.Clamp(s.CoefThreshold_Default);
    v.Threshold_ValidityResult = kThresholdLimit.Clamp(s.Threshold_ValidityResult);
    // ThresholdsOn has no global of its own. It is worked out from this clamped bound, so an upper
    // bound of 0 loads as switched off whatever the lower bound is.
    v.Threshold_PositiveResult = kThresholdLimit.Clamp(s.Threshold_PositiveResult);
    // The criteria box follows the upper bound as its up-down shows it.
    v.ThresholdsOn = v.Threshold_PositiveResult != 0;
    v.Sts_AmplNorm = s.Sts_AmplNorm;

    v.View_CalibrationData = View_CalibrationData;
    v.Use_DT_Norm = Use_DT_Norm;
    v.BackGround_Substructed = BackGround_Substructed;
    v.First_Point = kFirstPointLimit.Clamp(First_Point);
    v.Second_Point = kSecondPointLimit.Clamp(Second_Point);
    v.Automatic_Exp = Automatic_Exp;
    v.Count_Simple_Measure = kCountMeasureLimit.Clamp(Count_Simple_Measure);
    v.Count_Simple_Measure_32 = kCountMeasure32Limit.Clamp(Count_Simple_Measure_32);

    v.FontName = Font_Name;
    v.FontSize = Font_Size;
    // The style is kept as text; anything but exactly "bold" loads as not bold.
    v.FontBold = Font_Style == "bold";
    v.ID_Lang = Chosen_Lang;
    v.Style_XP = Style_XP;

    v.Sts_Sort = Sts_Sort;
    v.Num_PeriodSort = kPeriodSortLimit.Clamp(Num_PeriodSort);
    v.Sts_FFT = Sts_FFT;
    v.Coef_FFT = kCoefFftLimit.Clamp(Coef_FFT);
    v.Sts_BL = Sts_BL;
    v.Leng_LinFitting = kLinFittingLimit.Clamp(s.Leng_LinFitting);
    v.Depth_CheckLinFit = kCheckLinFitLimit.Clamp(s.Depth_CheckLinFit);
    // Limits move a value to the nearest end: a stored 12 loads as 17 and a stored 40 as 30.
    v.Num_Exp_Fit = kExpFitLimit.Clamp(s.Num_Exp_Fit);
    v.View_CalibrationData_Analysis = s.View_CalibrationData_Analysis;
    v.Fitting_Data = Fitting_Data;
    v.Method_ANALYSIS = Method_ANALYSIS;
    v.Reference_ANALYSIS = Reference_ANALYSIS;
    v.Efficiency_PCR = kEfficiencyLimit.Clamp(Efficiency_PCR);
    v.CalCoef_FromFile = CalCoef_FromFile;
    v.AutoStart_Analysis = AutoStart_Analysis;
    v.Use_DT_Norm_Analysis = Use_DT_Norm_Analysis;
    v.Calibration_Data = Calibration_Data;
    v.AutoRun = AutoRunSettings;
    return v;
}

void SetThresholdsOn(OptionsValues& values, bool on) {
    values.ThresholdsOn = on;
    // Zeroing the bounds is what makes the switch last, since LoadOptionsValues reads a zero upper
    // bound as off. Switching on leaves the bounds alone, so the caller must set them.
    if (!on) {
        values.Threshold_ValidityResult = 0;
        values.Threshold_PositiveResult = 0;
    }
}

// Position 7 gives "70%".
std::string CriteriaLabelText(int position) { return std::to_string(position * 10) + "%"; }

std::string FontButtonCaption(const std::string& name, int size, bool bold) {
    return name + ", " + std::to_string(size) + (bold ? ", bold" : "");
}

std::string DeleteOperatorQuestion(const std::string& first, const std::string& name, const std::string& second) {
    return first + "  " + name + "  " + second;
}

std::string RunButtonCaption(bool useDtNorm, const std::string& startText) {
    return useDtNorm ? std::string(kStartProgramDtText) : startText;
}

bool ExposureControlsLocked(bool runActive, int deviceState, double programVersion) {
    // Version 3.1 locks the controls and 3.2 does not. One true condition is enough.
    return runActive || deviceState != 0 || programVersion < 3.2;
}

OperatorLists BuildOperatorLists(const std::string& operators, const std::string& dirOperators) {
    OperatorLists lists;
    const int count = CountLines(operators);
    for (int i = 0; i < count; ++i) {
        std::string name = GetLine(operators, i);
        bool seen = false;
        // Compares with the names kept so far, so the first of several equal names wins. The
        // comparison is exact, without trimming.
        for (const std::string& known : lists.Names) seen = seen || known == name;
        if (seen) continue;
        // The folder is taken by the line number i, not by the count of names kept. For names A,
        // A, B and folders 1, 2, 3 the lists become A, B and 1, 3; using the list size would give
        // B the folder 2.
        lists.Folders.push_back(GetLine(dirOperators, i));
        lists.Names.push_back(std::move(name));
    }
    return lists;
}

bool DeleteOperatorFromLists(OperatorLists& lists, int index) {
    if (index < 0 || index >= static_cast<int>(lists.Names.size())) return false;
    lists.Names.erase(lists.Names.begin() + index);
    // The folder list may be shorter than the name list, and erasing past its end would be
    // undefined behaviour.
    if (index < static_cast<int>(lists.Folders.size())) lists.Folders.erase(lists.Folders.begin() + index);
    return true;
}

namespace {

void ApplyValuesToGlobals(const OptionsValues& v, int deviceType) {
    // Positions 0 and 1 are raised to 2. The other values are copied without a range check, so
    // they must already lie within the limits of their controls.
    Criteria_PCR = v.Criteria_PCR < kMinStoredCriteria ? kMinStoredCriteria : v.Criteria_PCR;
    CoefThreshold_Default = v.CoefThreshold_Default;
    Threshold_ValidityResult = v.Threshold_ValidityResult;
    Threshold_PositiveResult = v.Threshold_PositiveResult;
    Sts_AmplNorm = v.Sts_AmplNorm;
    View_CalibrationData = v.View_CalibrationData;
    Use_DT_Norm = v.Use_DT_Norm;
    BackGround_Substructed = v.BackGround_Substructed;
    First_Point = v.First_Point;
    Second_Point = v.Second_Point;
    Automatic_Exp = v.Automatic_Exp;
    Count_Simple_Measure = v.Count_Simple_Measure;
    Count_Simple_Measure_32 = v.Count_Simple_Measure_32;
    Font_Name = v.FontName;
    // The chosen size is dropped here, so a FontSize of 12 affects the caption but not the stored
    // preference.
    Font_Size = kStoredFontSize;
    Font_Style = v.FontBold ? "bold" : "";
    Chosen_Lang = v.ID_Lang;  // kept for the settings; the interface keeps its language
    Style_XP = v.Style_XP;
    Sts_Sort = v.Sts_Sort;
    Num_PeriodSort = v.Num_PeriodSort;
    Sts_FFT = v.Sts_FFT;
    Coef_FFT = v.Coef_FFT;
    Sts_BL = v.Sts_BL;
    Leng_LinFitting = v.Leng_LinFitting;
    Depth_CheckLinFit = v.Depth_CheckLinFit;
    Num_Exp_Fit = v.Num_Exp_Fit;
    View_CalibrationData_Analysis = v.View_CalibrationData_Analysis;
    Fitting_Data = v.Fitting_Data;
    Method_ANALYSIS = v.Method_ANALYSIS;
    Reference_ANALYSIS = v.Reference_ANALYSIS;
    Efficiency_PCR = v.Efficiency_PCR;
    AutoStart_Analysis = v.AutoStart_Analysis;
    Use_DT_Norm_Analysis = v.Use_DT_Norm_Analysis;
    Calibration_Data = v.Calibration_Data;
    AutoRunSettings = v.AutoRun;
    // Takes no arguments and works from the globals, so it has to follow the assignments above,
    // Calibration_Data in particular.
    UpdateMeasureCommandPrefix();
    // Only the device type is passed in, so this too stays after the measurement globals have been
    // set.
    ExposureCount = ExposureCountFor(deviceType);
}

}  // namespace

OptionsApplyResult ApplyOptions(const OptionsValues& values, const OperatorLists& lists, int deviceType,
                                PreferenceStore& store) {
    // Joined first, because the store below is given these globals and not the working lists.
    Operators = JoinLinesCrLf(lists.Names);
    Dir_Operators = JoinLinesCrLf(lists.Folders);
    ApplyValuesToGlobals(values, deviceType);

    OptionsApplyResult result;
    try {
        result.KeyOpened = store.OpenKey(platform::RegKey(kPreferenceKey), true);
        if (result.KeyOpened) {
            store.WriteString("Operators", Operators);
            store.WriteString("Dir_Operators", Dir_Operators);
            store.CloseKey();
            // Set after both writes and the close have passed, so an exception in any of them
            // leaves it false.
            result.OperatorsWritten = true;
        }
    } catch (const std::exception& e) {
        // An exception can leave the key open, as it jumps past the close above.
        store.CloseKey();
        result.Message = kOptionsRegistryWriteErrorText;
        result.Detail = e.what();
    }
    // Stands apart from the other globals, after the store. It is reached when the write failed
    // too, because the handler does not return.
    CalCoef_FromFile = values.CalCoef_FromFile;
    return result;
}

}  // namespace lumora
