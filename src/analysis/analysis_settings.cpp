#include "analysis/analysis_settings.h"

namespace lumora {

TubePreferences TubePreferencesFromRow(const int (&row)[8]) {
    TubePreferences p;
    p.Leng_LinFitting = row[0] == 0 ? 12 : row[0];
    p.Depth_CheckLinFit = row[1] == 0 ? 7 : row[1];
    p.Criteria_PCR = row[2] == 0 ? 9 : row[2];
    p.CoefThreshold_Default = row[3] == 0 ? 10 : row[3];
    p.Num_Exp_Fit = row[4] == 0 ? 20 : row[4];
    p.View_CalibrationData_Analysis = row[5];
    p.Threshold_PositiveResult = row[6];
    p.Threshold_ValidityResult = row[7];
    return p;
}

}  // namespace lumora
