// What one analysis reads besides the run: a snapshot of the settings (taken on the GUI thread
// before the work starts, so worker threads never read the program's globals), the tests of the
// run's tubes, the view state the result computations depend on, and the messages the work
// collects for the caller to show.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/well_names.h"

namespace lumora {

// One tube's analysis preferences (a row of Tube_Preference made current; a 0 in one of the
// first five stands for 12, 7, 9, 10 and 20).
struct TubePreferences {
    int Leng_LinFitting = 12;
    int Depth_CheckLinFit = 7;
    int Criteria_PCR = 9;
    int CoefThreshold_Default = 10;
    int Num_Exp_Fit = 20;
    int View_CalibrationData_Analysis = 0;
    int Threshold_PositiveResult = 0;
    int Threshold_ValidityResult = 0;
};

// A row of Tube_Preference (eight ints) as the preferences it stands for.
TubePreferences TubePreferencesFromRow(const int (&row)[8]);

struct AnalysisSettings {
    int DeviceType = 0;
    PlateGeometry Plate;

    // Processing switches and analysis type.
    bool BaseLine_On = true;
    bool Fit_On = false;
    bool ANorm_On = true;
    bool Filter_On = true;
    bool Cp_Method = true;
    int Current_Analysis = 2;
    bool Sts_Sort = false;
    int Reference_ANALYSIS = 0;  // 0 max, 1 min, 2 own choice
    int Efficiency_PCR = 100;

    // The other-settings window.
    bool FilterRawData = true;       // Filter
    bool UseDSignal = false;         // use_DSignal
    int DeltaPercent = 0;            // delta_percent
    int ValidityBorderLow = 7;       // TrackBar1
    int ValidityBorderHigh = 20;     // TrackBar2
    int TakeOffPoint = 0;            // UpDown_TakeOff
    int CoefReduceCp = 2;            // UpDown_Coef_ReduceCp
    int McFirstArea = 5;             // Edit_first (a value above 10 reads as 5)
    int McLastArea = 1;              // Edit_last (a value above 10 reads as 1)
    int FixedExposure = 0;           // Type_Expo
    bool Use_CrossTalk = false;
    bool UnequalPlate = false;
    bool UnequalChannel = false;
    bool DependOnExpo = false;
    bool View_CalibrationData_Analysis = false;
    bool Use_DT_Norm_Analysis = false;

    // The frame's melting-curve switches.
    bool FirstPointMC = false;       // sts_FirstPointMC

    // Per tube preferences (Tube_Preference of the applied protocol).
    std::array<TubePreferences, 384> Tubes{};

    // Names of the channels in the reports ("Fam", "Hex", ...): ChannelDyeNames[c][0].
    std::array<std::string, 5> ChannelNames{"Fam", "Hex", "Rox", "Cy5", "Cy5.5"};

    // Worker threads for the curves; 0 = one per core.
    int Threads = 0;
    // The Skelvane library; empty = the suite's library folder.
    std::filesystem::path SvdLibraryPath;
};

// Melting-curve settings of a test (the test's MeltCurve_auto record).
struct MeltCurveSettings {
    // Kind 784: standards st0..st5 (channel 0: 0-2, channel 1: 3-5). Kind 768: reference texts
    // 0..3 in entries 0-3. Numbers separated by blanks or tabs, a decimal comma allowed.
    std::array<std::string, 6> Texts;
    double P = 0.0;            // P_st (784) or P_coef (768)
    double R = 0.0;            // R_st (784)
    double Q = 0.0;            // Q_coef (768)
    int ChannelMask = 0;       // 784: bit 0 Fam_channel, bit 1 Hex_channel
    int QualitativeChannel = 0;// 784: qualitative_ch 0, 1 or 2
    int a = 0, b = 0, c = 0;   // 768: a_coef, b_coef, c_coef
    bool ValidityII = false;   // 768: Validity_II
    int Channel = 0;           // 768: MCauto_channel
};

// The expected temperatures and controls of an SNP4 test (CPALL_My_Package).
struct Snp4Settings {
    std::vector<double> Temperatures;       // twelve per position
    std::vector<std::string> ControlNames;  // one ";"-separated line per position
    bool AbsoluteMatch = false;
    bool DifferenceMatch = false;
    double AbsoluteTolerance = 0.0;
    double DifferenceTolerance = 0.0;
    bool ControlCheck = false;
    double CpLimit = 0.0;
};

// The fields of one test record that the analysis reads.
struct AnalysisTest {
    std::string Name;
    int TestKind = 0;
    int Type_Fluor = 0;
    std::array<std::string, 5> DyeNames;
    std::array<double, 6> Temperature_Mutation{-1, -1, -1, -1, -1, -1};
    bool Use_Difference = false;
    double Diff_dt = 1.5;
    bool Use_Abs = false;
    double MCurve_dt = 1.5;
    double MCurve_df = 5.0;
    double Cp_melting = 0.0;
    int AnalysisVariant = 0;
    MeltCurveSettings MeltCurve_auto;
    double Coeff_HCV = 1.0;
    std::vector<double> HPV_Ni_Param;
    std::vector<double> HPV_Ei_Param;
    std::array<std::array<double, 24>, 4> Biocenose_Ni_Param{};
    std::array<std::array<double, 24>, 4> Biocenose_Ei_Param{};
    Snp4Settings Snp4;
    // Minimum rise per channel line from the report settings ("ChannelID:Value" lines of the
    // "Aff" parameter); empty when the test has none.
    std::vector<std::string> AffLines;
};

// View state of the frame that the result computations depend on.
struct ResultViewState {
    int TestFilter = -1;        // Test_Type: the shown test when it lists more than one item, else -1
    int FluorType = 0;          // Fluor_Type item: 0-4 one channel, 5 all channels
    bool CtFamHex = false;      // menu item Ct_FamHex
    bool ScaleCoef = false;     // menu item ScaleCoef
    bool ThresholdLineActive = true;
    int BoxAllChannel = 0;      // Box_AllChannel item
    bool FilterMC = false;      // Filter_MC speed button down
    bool NegativeDerivative = false;  // sts_dF_dT
    int CpCtMethodItem = 0;     // Cp_Ct_Method item
    bool ShowMelting = false;
    bool CpAllMode = false;
    std::vector<std::string> ControlNames;  // line 0 of the target-name list, split at ","
};

// A message the analysis leaves for the caller: the language key and its built-in text.
struct AnalysisMessage {
    enum class Kind { Warning, Error };
    Kind kind = Kind::Warning;
    std::string Key;
    std::string Text;
    int Channel = -1;
};

// The settings that the program-wide preferences and the main window hold, with every tube
// given the global analysis preferences (GUI thread). The frame's switches, the other-settings
// window and the applied protocol's tube preferences complete the snapshot.
AnalysisSettings SnapshotAnalysisSettings();

}  // namespace lumora
