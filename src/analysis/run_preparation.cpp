/*
 * Turns the raw words of the additional-standards run into fluorescence and corrects it in place.
 * Convert chooses between two conversions and fills RunFluor; ConvertAndCorrectAddRun then applies
 * the crosstalk matrices and after them the per-well factors, so each step works on the result of
 * the one before.
 */
#include "analysis/run_preparation.h"

#include "analysis/conversion.h"

namespace lumora {

namespace {

// `switched` receives the channels whose exposure was switched (5 x tubes).
void Convert(RunBuffers& run, AnalysisFrameData& frame, const AnalysisSettings& settings, int points,
             std::uint8_t* switched) {
    if (!run.Allocated || points <= 0) return;
    ConversionInput input{run.RunRaw.data(), run.RunHeader.data(), frame.TubeCount, run.RepeatsPerDye, points};
    // Only the conversion by repeat takes `switched`; on the other path the array stays as the
    // caller passed it.
    if (settings.DeviceType == 2 || settings.FixedExposure != 0) {
        RepeatConversionSettings repeat;
        repeat.FixedExposure = settings.FixedExposure;
        repeat.View_CalibrationData_Analysis = settings.View_CalibrationData_Analysis;
        repeat.Use_DT_Norm_Analysis = settings.Use_DT_Norm_Analysis;
        // data() of an empty vector need not be null, so a run without calibration passes null
        // explicitly.
        repeat.RunCalibration = run.RunCalibration.empty() ? nullptr : run.RunCalibration.data();
        ConvertMeasurementsByRepeat(input, repeat, run.RunFluor.data(), switched);
    } else {
        ConvertMeasurements(input, run.RunFluor.data());
    }
}

}  // namespace

void ConvertAndCorrectAddRun(RunBuffers& addRun, AnalysisFrameData& frame, const AnalysisSettings& settings,
                             const CrosstalkMatrices& mainRunMatrices, const CrossTalkMatrixTable& crossTalkMatrix) {
    const int points = frame.AddRunPointsCount;
    // The main run's switched channels stay as its conversion left them.
    std::vector<std::uint8_t> switched(frame.RepeatSwitched.size(), 0);
    Convert(addRun, frame, settings, points, switched.data());
    // Under the first two conditions Convert has written nothing, so there is no new fluorescence
    // to correct. Device type 2 stops here with its converted values as they are.
    if (!addRun.Allocated || points <= 0 || settings.DeviceType == 2) return;
    if (settings.Use_CrossTalk) {
        ApplyCrosstalk(mainRunMatrices, addRun.RunFluor.data(), addRun.RunHeader.data(), addRun.RepeatsPerDye, frame.TubeCount,
                       points);
    }
    if (settings.UnequalPlate) ApplyUnequalCoefficients(addRun.RunFluor.data(), crossTalkMatrix, frame.TubeCount, points);
}

}  // namespace lumora
