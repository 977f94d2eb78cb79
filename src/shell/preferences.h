// The application preferences: program-wide values every subsystem reads directly, the
// automatic-run settings, and the change snapshot that tells at close whether the
// registry needs writing. The registry read and write live in preferences_registry.h.
#pragma once

#include <atomic>
#include <string>

namespace lumora {

// Automatic start of a measurement protocol.
struct AUTORUN {
    bool Enabled = false;            // AUTO_RUN
    std::string DirResult;           // AUTO_RUN_dirResult
    bool ChangeName = false;         // AUTO_RUN_changeName
    std::string NameProtocol;        // AUTO_RUN_nameProtocol
    std::string NameTemplateResult;  // AUTO_RUN_nameTemplateResult
    bool operator==(const AUTORUN&) const = default;
};

// One copy of the preferences that can change while the program runs. Its first nine
// fields are the default analysis-preference block of the protocol and the result file.
struct PREFERENCE_RARAM {
    int Leng_LinFitting = 0;
    int Depth_CheckLinFit = 0;
    int Criteria_PCR = 0;
    int CoefThreshold_Default = 0;
    int Num_Exp_Fit = 0;
    bool Sts_AmplNorm = false;
    bool View_CalibrationData_Analysis = false;
    int Threshold_PositiveResult = 0;
    int Threshold_ValidityResult = 0;
    bool CalCoef_FromFile = false;
    bool Use_DT_Norm_Analysis = false;
    bool AutoStart_Analysis = false;
    bool View_CalibrationData = false;
    bool Use_DT_Norm = false;
    bool BackGround_Substructed = false;
    int First_Point = 0;
    int Second_Point = 0;
    bool Automatic_Exp = false;
    int Count_Simple_Measure = 0;
    int Count_Simple_Measure_32 = 0;
    int Font_Size = 0;
    std::string Font_Name;
    std::string Font_Style;
    int Style_XP = 0;
    int ID_Lang = 0;
    bool AUTO_RUN = false;
    bool AUTO_RUN_changeName = false;
    std::string AUTO_RUN_nameProtocol;
    std::string AUTO_RUN_nameTemplateResult;
    std::string AUTO_RUN_dirResult;
    bool operator==(const PREFERENCE_RARAM&) const = default;
};

// The preference globals. Values before the registry read are their initial values here.
// The five that measuring and polling threads read are atomics.
extern std::string Operators;      // CR-LF list of operator names
extern std::string Dir_Operators;  // their result folders, in the order of Operators
extern int Num_PeriodSort;
extern int Coef_FFT;
extern int Leng_LinFitting;
extern int Depth_CheckLinFit;
extern bool Sts_Sort;
extern bool Sts_FFT;
extern bool Sts_BL;
extern bool Sts_AmplNorm;
extern int CoefThreshold_Default;
extern int Method_ANALYSIS;     // 0 relative concentration, 1 standard curve, 2 qualitative
extern int Reference_ANALYSIS;  // 0 max Ct, 1 min Ct, 2 user-defined
extern int Efficiency_PCR;      // per cent
extern int Criteria_PCR;
extern bool Fitting_Data;
extern std::atomic<bool> View_CalibrationData;
extern bool View_CalibrationData_Analysis;
extern bool Calibration_Data;
extern std::atomic<bool> BackGround_Substructed;
extern std::atomic<int> First_Point;
extern std::atomic<int> Second_Point;
extern bool Automatic_Exp;
extern bool AutoStart_Analysis;
extern int Num_Exp_Fit;
extern bool Use_DT_Norm;
extern bool Use_DT_Norm_Analysis;
extern int Threshold_PositiveResult;
extern int Threshold_ValidityResult;
extern int Count_Simple_Measure;     // 96-, 384-, 48- and 192-well instruments
extern int Count_Simple_Measure_32;  // the 32-position instrument
extern std::string Font_Name;
extern std::string Font_Style;  // "bold" or empty
extern int Font_Size;
extern int Style_XP;  // 0 or 1 (a flag in the registry)
extern int ID_Lang;   // 0 Russian, 1 English, 2 Ukrainian: the interface's own language
// The language the settings keep (the Options choice); the running interface stays in ID_Lang.
extern int Chosen_Lang;
extern std::string Application_Dir;
extern AUTORUN AutoRunSettings;
// Calibration coefficients come from a calibration file; kept in the snapshot and in
// settings files, never in the registry.
extern bool CalCoef_FromFile;
// Measurements with different exposures for the connected instrument kind.
extern std::atomic<int> ExposureCount;
// "FDC " when Calibration_Data is set, else "FD ".
extern std::string MeasureCommandPrefix;

extern PREFERENCE_RARAM CurrentPreferences;  // as last confirmed
extern PREFERENCE_RARAM SavedPreferences;    // as they stand in the registry

// Every preference global by value (not ExposureCount and MeasureCommandPrefix, which
// follow from them), so that a read or a load can fill a copy and apply it only whole.
struct PreferenceValues {
    PREFERENCE_RARAM Snapshot;  // the globals that the snapshot record holds
    std::string Operators, Dir_Operators, Application_Dir;
    int Num_PeriodSort = 0, Coef_FFT = 0, Method_ANALYSIS = 0, Reference_ANALYSIS = 0, Efficiency_PCR = 0;
    bool Sts_Sort = false, Sts_FFT = false, Sts_BL = false, Fitting_Data = false, Calibration_Data = false;
    bool operator==(const PreferenceValues&) const = default;
};

PreferenceValues CapturePreferences();
// Sets every global of the copy; the snapshot's language goes to Chosen_Lang only, so that a
// settings load or factory reset leaves the running interface's ID_Lang as it is.
void ApplyPreferences(const PreferenceValues& values);
// The globals' values before any read (as the process started).
const PreferenceValues& PreferencesBeforeRead();

// Copies the globals into CurrentPreferences and recomputes ExposureCount.
void SnapshotPreferences();
// Copies CurrentPreferences into SavedPreferences.
void MarkPreferencesSaved();
// True when a field of CurrentPreferences differs from SavedPreferences (not the globals).
bool PreferencesChanged();

// Count_Simple_Measure, or Count_Simple_Measure_32 on the 32-position instrument (type 2).
int ExposureCountFor(int deviceType);
// Sets ExposureCount for MainForm().DeviceType.
void UpdateExposureCount();
// Sets MeasureCommandPrefix from Calibration_Data.
void UpdateMeasureCommandPrefix();

}  // namespace lumora
