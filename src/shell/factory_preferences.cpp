/*
 * Overwrites a preferences record with fixed starting values. Most go into the nested Snapshot and
 * a few into the outer record, and fields not assigned here keep what they held. The two paths for
 * automatic runs are built from the folder passed in.
 */
#include "shell/factory_preferences.h"

#include "platform/paths.h"

namespace lumora {

// SetFactoryValues stores this same path, so code that needs the default protocol file should ask
// here and not build the name again.
std::string AutoRunTemplatePath(const std::string& applicationDir) {
    return platform::JoinAppPath(applicationDir, "\\auto_Template.t96").string();
}

void SetFactoryValues(PreferenceValues& v, const std::string& applicationDir) {
    // A reference, so the assignments below change the caller's record directly.
    PREFERENCE_RARAM& s = v.Snapshot;
    v.Sts_BL = true;
    s.Leng_LinFitting = 12;
    s.Depth_CheckLinFit = 7;
    s.Criteria_PCR = 9;
    s.CoefThreshold_Default = 10;
    s.Sts_AmplNorm = false;
    v.Fitting_Data = true;
    s.Num_Exp_Fit = 20;
    s.Threshold_PositiveResult = 30;
    s.Threshold_ValidityResult = 5;
    s.View_CalibrationData_Analysis = true;
    s.CalCoef_FromFile = false;
    s.Use_DT_Norm_Analysis = false;
    s.AutoStart_Analysis = true;
    s.View_CalibrationData = true;
    s.Use_DT_Norm = false;
    s.BackGround_Substructed = true;
    s.First_Point = 1;
    s.Second_Point = 10;
    s.Automatic_Exp = false;
    s.Count_Simple_Measure = 2;
    s.Count_Simple_Measure_32 = 4;
    s.Font_Name = "Microsoft Sans Serif";
    // Cleared explicitly because the record may already hold a style from earlier settings.
    s.Font_Style.clear();
    s.Font_Size = 8;
    s.Style_XP = 1;
    s.AUTO_RUN = false;
    s.AUTO_RUN_dirResult = applicationDir;
    s.AUTO_RUN_changeName = false;
    s.AUTO_RUN_nameTemplateResult = "AutoRun_";
    s.AUTO_RUN_nameProtocol = AutoRunTemplatePath(applicationDir);
}

}  // namespace lumora
