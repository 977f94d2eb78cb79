/*
 * Builds the inputs the analysis benchmarks time, so the curves and settings are ready before a
 * measured loop starts. The amplification builders make or read a run, convert it, then fill the
 * request with shared settings. The variant with test preferences starts from the finished
 * curve-file workload and replaces only the per-tube preferences. The melting builder takes
 * samples and standards from one peak model, so both have their peaks at the same temperatures.
 */
#include "analysis_workload.h"

#include "analysis/melting_genotype.h"
#include "protocol/tube_preferences.h"
#include "shell/well_names.h"
#include "testdefs/test_kinds.h"

#include <algorithm>
#include <filesystem>

namespace lumora::bench {

namespace {

// Any count other than 384 gets the 96-well layout, including a curve file's own tube count.
PlateGeometry Geometry(int tubes) {
    if (tubes == 384) return {384, 16, 24};
    return {96, 8, 12};
}

// Code 0 carries both peaks at equal height, 1 only the one at 79, 2 only the one at 72.
test::SyntheticMeltCurve MeltGenotype(int code, double height) {
    test::SyntheticMeltCurve m;
    m.Width = 0.8;
    m.BackgroundSlope = 2.0;
    m.Noise = 0.3;
    if (code == 0) m.Peaks = {{79.0, height}, {72.0, height}};
    if (code == 1) m.Peaks = {{79.0, height}};
    if (code == 2) m.Peaks = {{72.0, height}};
    return m;
}

void AmplificationRequest(Workload& w, int tubes, int threads) {
    w.Request.Settings.Threads = threads;
    w.Request.Settings.Plate = Geometry(tubes);
    w.Request.Settings.DeviceType = tubes == 384 ? 1 : 0;
    w.Request.Settings.UseDSignal = true;
    w.Request.Settings.DeltaPercent = 20;
    w.Request.Tests.resize(1);
}

}  // namespace

Workload AmplificationWorkload(int tubes, int threads) {
    Workload w{test::MakeSyntheticRun(test::PlateAmplificationSpec(tubes)), {}};
    test::ConvertSyntheticRun(w.Run);
    AmplificationRequest(w, tubes, threads);
    return w;
}

Workload CurveFileWorkload(const std::filesystem::path& file, int threads) {
    Workload w{test::CurveFileRun(file), {}};
    test::ConvertSyntheticRun(w.Run);
    AmplificationRequest(w, w.Run.Frame->TubeCount, threads);
    return w;
}

Workload CurveFileTestPreferencesWorkload(const std::filesystem::path& file, int threads) {
    Workload w = CurveFileWorkload(file, threads);
    TestTable tests;
    tests[0].Preference = DefaultPreference();
    const AnalysisFrameData& frame = *w.Run.Frame;
    // Must run before the loop: LoadTubePreferences is given only a tube number and reads back
    // what this call stored.
    SetTubePreferences(0, tests, 1, frame.TubeCount, kTargetAnalysis, &frame);
    for (int t = 0; t < frame.TubeCount; ++t) {
        const std::array<int, 8> entry = LoadTubePreferences(t);
        int row[8];
        std::copy(entry.begin(), entry.end(), row);
        w.Request.Settings.Tubes[static_cast<std::size_t>(t)] = TubePreferencesFromRow(row);
    }
    return w;
}

Workload MeltingWorkload(int tubes, int threads) {
    test::SyntheticRunSpec spec;
    spec.Tubes = tubes;
    spec.Cycles = 1;
    spec.McPoints = 60;
    spec.McStart = 62.0;
    spec.McStep = 0.5;
    spec.Seed = 99;
    spec.Melt = [](int channel, int tube) {
        if (channel == 4) return test::SyntheticMeltCurve{};
        // Tube 8 on channel 2 gets code 2 and height 20 + 1 + 6 = 27.
        return MeltGenotype(tube % 3, 20.0 + (tube % 7) + 3.0 * channel);
    };
    Workload w{test::MakeSyntheticRun(spec), {}};
    AnalysisFrameData& frame = *w.Run.Frame;
    for (int t = 0; t < tubes; ++t) frame.TubeTest[static_cast<std::size_t>(t)] = 0;

    std::vector<double> fine;
    // Three points per measured step: 180 points from 62.0, a sixth of a degree apart.
    for (int j = 0; j < 3 * spec.McPoints; ++j) fine.push_back(spec.McStart + j * spec.McStep / 3.0);
    AnalysisTest test;
    test.TestKind = 784;
    for (int g = 0; g < 3; ++g) {
        for (int ch = 0; ch < 2; ++ch) {
            const auto standard = test::MeltDerivative(MeltGenotype(g, 25.0), fine);
            // Slots run by channel, then genotype: channel 1, genotype 2 lands in 3 * 1 + 2 = 5.
            test.MeltCurve_auto.Texts[static_cast<std::size_t>(3 * ch + g)] =
                FormatStandardText(standard.data(), static_cast<int>(standard.size()));
        }
    }
    test.MeltCurve_auto.P = 0.4;
    test.MeltCurve_auto.R = 0.6;
    // Bits 0 and 1, the two channels given standards above.
    test.MeltCurve_auto.ChannelMask = 3;
    w.Request.Tests = {test};
    w.Request.Settings.Threads = threads;
    w.Request.Settings.Plate = Geometry(tubes);
    w.Request.Settings.SvdLibraryPath = std::filesystem::path(LUMORA_BENCH_LIB_DIR) / "libSkelvane.so";
    return w;
}

}  // namespace lumora::bench
