/*
 * Holds the program-wide preferences as globals and copies them to and from plain records. Many of
 * them travel in a PREFERENCE_RARAM, the others beside it in PreferenceValues. SnapshotPreferences
 * copies the live globals into CurrentPreferences, MarkPreferencesSaved copies that record into
 * SavedPreferences, and PreferencesChanged compares the two, so the calls depend on that order.
 * ExposureCount and MeasureCommandPrefix are derived from other settings and must be refreshed
 * through their update functions.
 */
#include "shell/preferences.h"

#include "shell/main_state.h"

namespace lumora {

std::string Operators;
std::string Dir_Operators;
int Num_PeriodSort = 1;
int Coef_FFT = 10;
int Leng_LinFitting = 10;
int Depth_CheckLinFit = 5;
bool Sts_Sort = true;
bool Sts_FFT = true;
bool Sts_BL = true;
bool Sts_AmplNorm = true;
int CoefThreshold_Default = 5;
int Method_ANALYSIS = 2;
int Reference_ANALYSIS = 0;
int Efficiency_PCR = 100;
int Criteria_PCR = 7;
bool Fitting_Data = false;
std::atomic<bool> View_CalibrationData{true};
bool View_CalibrationData_Analysis = true;
bool Calibration_Data = false;
std::atomic<bool> BackGround_Substructed{false};
// The two points are separate atomics, not a pair: a reader running between the two stores in
// ApplySnapshot can see the new first point with the old second one.
std::atomic<int> First_Point{1};
std::atomic<int> Second_Point{10};
bool Automatic_Exp = false;
bool AutoStart_Analysis = false;
int Num_Exp_Fit = 12;
bool Use_DT_Norm = false;
bool Use_DT_Norm_Analysis = false;
int Threshold_PositiveResult = 0;
int Threshold_ValidityResult = 0;
int Count_Simple_Measure = 2;
int Count_Simple_Measure_32 = 4;
std::string Font_Name;
std::string Font_Style;
int Font_Size = 0;
int Style_XP = 0;
int ID_Lang = 0;
int Chosen_Lang = 0;
std::string Application_Dir;
AUTORUN AutoRunSettings;
bool CalCoef_FromFile = false;
// Derived value, 0 until UpdateExposureCount first runs, directly or through SnapshotPreferences.
std::atomic<int> ExposureCount{0};
// Empty until UpdateMeasureCommandPrefix runs; the capture and apply functions leave it out.
std::string MeasureCommandPrefix;

PREFERENCE_RARAM CurrentPreferences;
PREFERENCE_RARAM SavedPreferences;

namespace {

// Copies field by field, so a setting added to the record needs a line here and one in
// ApplySnapshot; with only one of them, a capture followed by an apply would not bring the setting
// back.
PREFERENCE_RARAM CaptureSnapshot() {
    PREFERENCE_RARAM s;
    s.Leng_LinFitting = Leng_LinFitting;
    s.Depth_CheckLinFit = Depth_CheckLinFit;
    s.Criteria_PCR = Criteria_PCR;
    s.CoefThreshold_Default = CoefThreshold_Default;
    s.Num_Exp_Fit = Num_Exp_Fit;
    s.Sts_AmplNorm = Sts_AmplNorm;
    s.View_CalibrationData_Analysis = View_CalibrationData_Analysis;
    s.Threshold_PositiveResult = Threshold_PositiveResult;
    s.Threshold_ValidityResult = Threshold_ValidityResult;
    s.CalCoef_FromFile = CalCoef_FromFile;
    s.Use_DT_Norm_Analysis = Use_DT_Norm_Analysis;
    s.AutoStart_Analysis = AutoStart_Analysis;
    s.View_CalibrationData = View_CalibrationData;
    s.Use_DT_Norm = Use_DT_Norm;
    s.BackGround_Substructed = BackGround_Substructed;
    s.First_Point = First_Point;
    s.Second_Point = Second_Point;
    s.Automatic_Exp = Automatic_Exp;
    s.Count_Simple_Measure = Count_Simple_Measure;
    s.Count_Simple_Measure_32 = Count_Simple_Measure_32;
    s.Font_Size = Font_Size;
    s.Font_Name = Font_Name;
    s.Font_Style = Font_Style;
    s.Style_XP = Style_XP;
    // The record's ID_Lang field carries Chosen_Lang, not the global ID_Lang, so a newly chosen
    // language enters the record while the running one stays out of it.
    s.ID_Lang = Chosen_Lang;
    s.AUTO_RUN = AutoRunSettings.Enabled;
    s.AUTO_RUN_changeName = AutoRunSettings.ChangeName;
    s.AUTO_RUN_nameProtocol = AutoRunSettings.NameProtocol;
    s.AUTO_RUN_nameTemplateResult = AutoRunSettings.NameTemplateResult;
    s.AUTO_RUN_dirResult = AutoRunSettings.DirResult;
    return s;
}

void ApplySnapshot(const PREFERENCE_RARAM& s) {
    Leng_LinFitting = s.Leng_LinFitting;
    Depth_CheckLinFit = s.Depth_CheckLinFit;
    Criteria_PCR = s.Criteria_PCR;
    CoefThreshold_Default = s.CoefThreshold_Default;
    Num_Exp_Fit = s.Num_Exp_Fit;
    Sts_AmplNorm = s.Sts_AmplNorm;
    View_CalibrationData_Analysis = s.View_CalibrationData_Analysis;
    Threshold_PositiveResult = s.Threshold_PositiveResult;
    Threshold_ValidityResult = s.Threshold_ValidityResult;
    CalCoef_FromFile = s.CalCoef_FromFile;
    Use_DT_Norm_Analysis = s.Use_DT_Norm_Analysis;
    AutoStart_Analysis = s.AutoStart_Analysis;
    View_CalibrationData = s.View_CalibrationData;
    Use_DT_Norm = s.Use_DT_Norm;
    BackGround_Substructed = s.BackGround_Substructed;
    First_Point = s.First_Point;
    Second_Point = s.Second_Point;
    Automatic_Exp = s.Automatic_Exp;
    Count_Simple_Measure = s.Count_Simple_Measure;
    Count_Simple_Measure_32 = s.Count_Simple_Measure_32;
    Font_Size = s.Font_Size;
    Font_Name = s.Font_Name;
    Font_Style = s.Font_Style;
    Style_XP = s.Style_XP;
    // The record's language is the one the settings keep; the running interface keeps its own
    // (only the read at start sets it).
    Chosen_Lang = s.ID_Lang;
    // Only these five members are assigned; replacing the whole structure would also reset
    // whatever else it holds.
    AutoRunSettings.Enabled = s.AUTO_RUN;
    AutoRunSettings.ChangeName = s.AUTO_RUN_changeName;
    AutoRunSettings.NameProtocol = s.AUTO_RUN_nameProtocol;
    AutoRunSettings.NameTemplateResult = s.AUTO_RUN_nameTemplateResult;
    AutoRunSettings.DirResult = s.AUTO_RUN_dirResult;
}

// Taken during static initialisation, after every global above got its initial value.
const PreferenceValues kBeforeRead = CapturePreferences();

}  // namespace

// The values set beside the snapshot are not part of CurrentPreferences, so a change to Operators
// or Coef_FFT alone does not make PreferencesChanged return true.
PreferenceValues CapturePreferences() {
    PreferenceValues v;
    v.Snapshot = CaptureSnapshot();
    v.Operators = Operators;
    v.Dir_Operators = Dir_Operators;
    v.Application_Dir = Application_Dir;
    v.Num_PeriodSort = Num_PeriodSort;
    v.Coef_FFT = Coef_FFT;
    v.Method_ANALYSIS = Method_ANALYSIS;
    v.Reference_ANALYSIS = Reference_ANALYSIS;
    v.Efficiency_PCR = Efficiency_PCR;
    v.Sts_Sort = Sts_Sort;
    v.Sts_FFT = Sts_FFT;
    v.Sts_BL = Sts_BL;
    v.Fitting_Data = Fitting_Data;
    v.Calibration_Data = Calibration_Data;
    return v;
}

// Changes the live globals only. The current and saved records, ExposureCount and
// MeasureCommandPrefix keep their old values until SnapshotPreferences, MarkPreferencesSaved and
// UpdateMeasureCommandPrefix are called.
void ApplyPreferences(const PreferenceValues& v) {
    ApplySnapshot(v.Snapshot);
    Operators = v.Operators;
    Dir_Operators = v.Dir_Operators;
    Application_Dir = v.Application_Dir;
    Num_PeriodSort = v.Num_PeriodSort;
    Coef_FFT = v.Coef_FFT;
    Method_ANALYSIS = v.Method_ANALYSIS;
    Reference_ANALYSIS = v.Reference_ANALYSIS;
    Efficiency_PCR = v.Efficiency_PCR;
    Sts_Sort = v.Sts_Sort;
    Sts_FFT = v.Sts_FFT;
    Sts_BL = v.Sts_BL;
    Fitting_Data = v.Fitting_Data;
    Calibration_Data = v.Calibration_Data;
}

// The reference stays valid while the program runs, but a static initialiser in another source
// file must not use it, since the order of initialisation between files is not fixed.
const PreferenceValues& PreferencesBeforeRead() { return kBeforeRead; }

// Also refreshes the exposure count, because the measure counts may have changed since the last
// snapshot.
void SnapshotPreferences() {
    CurrentPreferences = CaptureSnapshot();
    UpdateExposureCount();
}

// Copies the last snapshot, not the live globals, so edits made after SnapshotPreferences are not
// counted as saved.
void MarkPreferencesSaved() { SavedPreferences = CurrentPreferences; }

// Sees a changed global only once SnapshotPreferences has taken it into the current record.
bool PreferencesChanged() { return !(CurrentPreferences == SavedPreferences); }

// With the starting values, device type 2 gives 4 and every other type gives 2.
int ExposureCountFor(int deviceType) { return deviceType == 2 ? Count_Simple_Measure_32 : Count_Simple_Measure; }

// Must run again whenever the device type or either measure count changes, as ExposureCount does
// not follow them by itself.
void UpdateExposureCount() { ExposureCount = ExposureCountFor(MainForm().DeviceType); }

// Must follow a change of Calibration_Data to take effect; both prefixes end in a blank, so an
// argument can be appended directly.
void UpdateMeasureCommandPrefix() { MeasureCommandPrefix = Calibration_Data ? "FDC " : "FD "; }

}  // namespace lumora
