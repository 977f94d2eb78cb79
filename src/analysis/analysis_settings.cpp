/*
 * Gathers the analysis settings from the main form, the global preferences and the
 * other-preferences state into one AnalysisSettings value. The eight global tube preferences pass
 * through TubePreferencesFromRow, so the zero handling is the same as for any other row, and the
 * result is given to all tubes. Fields not assigned here, such as Cp_Method, FirstPointMC and
 * Threads, keep the defaults of the struct.
 */
#include "analysis/analysis_settings.h"

#include "shell/main_state.h"
#include "shell/other_preferences_model.h"
#include "shell/preferences.h"

namespace lumora {

TubePreferences TubePreferencesFromRow(const int (&row)[8]) {
    TubePreferences p;
    // Only an exact 0 is replaced: 0 gives 12, while 15 or a negative number passes through
    // unchanged.
    p.Leng_LinFitting = row[0] == 0 ? 12 : row[0];
    p.Depth_CheckLinFit = row[1] == 0 ? 7 : row[1];
    p.Criteria_PCR = row[2] == 0 ? 9 : row[2];
    p.CoefThreshold_Default = row[3] == 0 ? 10 : row[3];
    p.Num_Exp_Fit = row[4] == 0 ? 20 : row[4];
    // From here on a 0 stays 0.
    p.View_CalibrationData_Analysis = row[5];
    p.Threshold_PositiveResult = row[6];
    p.Threshold_ValidityResult = row[7];
    return p;
}

AnalysisSettings SnapshotAnalysisSettings() {
    AnalysisSettings s;
    s.DeviceType = MainForm().DeviceType;
    s.Plate = CurrentPlateGeometry();
    s.BaseLine_On = Sts_BL;
    s.Fit_On = Fitting_Data;
    s.ANorm_On = Sts_AmplNorm;
    s.Filter_On = Sts_FFT;
    s.Current_Analysis = Method_ANALYSIS;
    s.Sts_Sort = Sts_Sort;
    s.Reference_ANALYSIS = Reference_ANALYSIS;
    s.Efficiency_PCR = Efficiency_PCR;
    s.View_CalibrationData_Analysis = View_CalibrationData_Analysis;
    s.Use_DT_Norm_Analysis = Use_DT_Norm_Analysis;
    // The order must match the indexes that TubePreferencesFromRow reads.
    const int row[8] = {Leng_LinFitting, Depth_CheckLinFit, Criteria_PCR, CoefThreshold_Default, Num_Exp_Fit,
                        View_CalibrationData_Analysis ? 1 : 0, Threshold_PositiveResult, Threshold_ValidityResult};
    s.Tubes.fill(TubePreferencesFromRow(row));
    // The further-preferences form, once it has read its settings.
    const OtherPreferenceState& other = OtherPreferences();
    // Until the form is loaded the struct defaults stay in force, for example validity borders of
    // 7 and 20.
    if (other.Loaded) {
        s.FilterRawData = other.Members.FilterRawData;
        s.UseDSignal = other.use_DSignal;
        s.DeltaPercent = other.Members.DeltaPercent;
        const BorderBars borders = EffectiveValidityBorders(other);
        s.ValidityBorderLow = borders.Low;
        s.ValidityBorderHigh = borders.High;
        s.TakeOffPoint = other.TakeOffPoint;
        s.CoefReduceCp = other.CoefReduceCp;
        s.McFirstArea = other.Members.InitialArea;
        s.McLastArea = other.Members.FinalArea;
        s.FixedExposure = other.ExposureType;
        s.Use_CrossTalk = other.Use_CrossTalk;
        s.UnequalPlate = other.UnequalPlate;
        s.UnequalChannel = other.UnequalChannel;
        s.DependOnExpo = other.DependOnExpo;
    }
    return s;
}

}  // namespace lumora
