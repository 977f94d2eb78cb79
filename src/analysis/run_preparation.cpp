#include "analysis/run_preparation.h"

#include "analysis/conversion.h"

namespace lumora {

namespace {

// `switched` receives the channels whose exposure was switched (5 x tubes).
void Convert(RunBuffers& run, AnalysisFrameData& frame, const AnalysisSettings& settings, int points,
             std::uint8_t* switched) {
    if (!run.Allocated || points <= 0) return;
    ConversionInput input{run.RunRaw.data(), run.RunHeader.data(), frame.TubeCount, run.RepeatsPerDye, points};
    if (settings.DeviceType == 2 || settings.FixedExposure != 0) {
        RepeatConversionSettings repeat;
        repeat.FixedExposure = settings.FixedExposure;
        repeat.View_CalibrationData_Analysis = settings.View_CalibrationData_Analysis;
        repeat.Use_DT_Norm_Analysis = settings.Use_DT_Norm_Analysis;
        repeat.RunCalibration = run.RunCalibration.empty() ? nullptr : run.RunCalibration.data();
        ConvertMeasurementsByRepeat(input, repeat, run.RunFluor.data(), switched);
    } else {
        ConvertMeasurements(input, run.RunFluor.data());
    }
}

std::vector<std::array<std::string, 5>> DyeNames(const std::vector<AnalysisTest>& tests) {
    std::vector<std::array<std::string, 5>> names;
    names.reserve(tests.size());
    for (const auto& test : tests) names.push_back(test.DyeNames);
    return names;
}

}  // namespace

CrosstalkMatrices ConvertAndCorrectLoadedRun(RunBuffers& run, AnalysisFrameData& frame, const AnalysisSettings& settings,
                                             const std::vector<AnalysisTest>& tests, const SpectralTableList& spectralTable,
                                             const CrossTalkMatrixTable& crossTalkMatrix) {
    CrosstalkMatrices matrices;
    ResetCrosstalkMatrices(matrices);
    const int points = frame.PointsCount;
    Convert(run, frame, settings, points, frame.RepeatSwitched.data());
    if (!run.Allocated || points <= 0) return matrices;
    if (settings.NegativePCR) InvertNegativeCurves(run.RunFluor.data(), points, frame.TubeCount, 5);
    if (settings.DeviceType == 2) return matrices;

    const auto dyes = DyeNames(tests);
    const int R = run.RepeatsPerDye;
    if (settings.Use_CrossTalk) {
        BuildTestCrosstalk(matrices, spectralTable, dyes, frame.TubeCount, frame.TubeTest.data(), frame.TubeUsed.data(), R,
                           run.RunHeader.data(), settings.DependOnExpo);
        BuildTubeCrosstalk(matrices, crossTalkMatrix, frame.TubeCount);
        ApplyCrosstalk(matrices, run.RunFluor.data(), run.RunHeader.data(), R, frame.TubeCount, points);
    }
    if (settings.UnequalPlate) ApplyUnequalCoefficients(run.RunFluor.data(), crossTalkMatrix, frame.TubeCount, points);
    if (settings.UnequalChannel) {
        BuildTestCrosstalk(matrices, spectralTable, dyes, frame.TubeCount, frame.TubeTest.data(), frame.TubeUsed.data(), R,
                           run.RunHeader.data(), settings.DependOnExpo);
        ApplyChannelScale(run.RunFluor.data(), matrices.ChannelFactor, frame.TubeCount, points);
    }
    return matrices;
}

void ConvertAndCorrectAddRun(RunBuffers& addRun, AnalysisFrameData& frame, const AnalysisSettings& settings,
                             const CrosstalkMatrices& mainRunMatrices, const CrossTalkMatrixTable& crossTalkMatrix) {
    const int points = frame.AddRunPointsCount;
    // The main run's switched channels stay as its conversion left them.
    std::vector<std::uint8_t> switched(frame.RepeatSwitched.size(), 0);
    Convert(addRun, frame, settings, points, switched.data());
    if (!addRun.Allocated || points <= 0 || settings.DeviceType == 2) return;
    if (settings.Use_CrossTalk) {
        ApplyCrosstalk(mainRunMatrices, addRun.RunFluor.data(), addRun.RunHeader.data(), addRun.RepeatsPerDye, frame.TubeCount,
                       points);
    }
    if (settings.UnequalPlate) ApplyUnequalCoefficients(addRun.RunFluor.data(), crossTalkMatrix, frame.TubeCount, points);
}

}  // namespace lumora
