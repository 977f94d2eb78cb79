#include "analysis/support/synthetic_run.h"

#include "analysis/conversion.h"

#include <cmath>
#include <random>

namespace lumora::test {

namespace {

double MeltFluorescence(const SyntheticMeltCurve& curve, double T) {
    double f = curve.Background + curve.BackgroundSlope * T;
    for (const auto& [tm, height] : curve.Peaks) {
        const double amplitude = 4.0 * curve.Width * height;
        f += amplitude / (1.0 + std::exp(-(T - tm) / curve.Width));
    }
    return f;
}

}  // namespace

SyntheticRun MakeSyntheticRun(const SyntheticRunSpec& spec) {
    SyntheticRun run;
    const int N = spec.Tubes;
    const int R = spec.Repeats;
    const int lines = spec.Cycles * 5 * R;
    AllocRunBuffers(run.Buffers, N, lines, R, spec.McPoints);
    run.Frame = std::make_unique<AnalysisFrameData>();
    AnalysisFrameData& frame = *run.Frame;
    frame.TubeCount = N;
    frame.PointsCount = spec.Cycles;
    frame.AmpPointsCount = spec.Cycles;
    frame.McPointsCount = spec.McPoints;
    for (int t = 0; t < N; ++t) {
        frame.TubeUsed[static_cast<std::size_t>(t)] = 2;
        frame.TubeChannelMask[static_cast<std::size_t>(t)] = spec.ChannelRoles;
        frame.TubeTest[static_cast<std::size_t>(t)] = 0;
    }

    std::mt19937 random(spec.Seed);
    std::normal_distribution<double> unit(0.0, 1.0);
    run.Truth.resize(static_cast<std::size_t>(5 * N));
    for (int c = 0; c < 5; ++c) {
        for (int t = 0; t < N; ++t) run.Truth[static_cast<std::size_t>(c * N + t)] = spec.Curve ? spec.Curve(c, t) : SyntheticCurve{};
    }
    for (int m = 0; m < spec.Cycles; ++m) {
        for (int d = 0; d < 5; ++d) {
            for (int k = 0; k < R; ++k) {
                const int line = (m * 5 + d) * R + k;
                const int exposure = spec.Exposures[static_cast<std::size_t>(k < 2 ? k : 1)];
                run.Buffers.Header(line, 0) = (1 << 2) | (d & 3) | ((d & 4) << 6);
                run.Buffers.Header(line, 3) = exposure;
                run.Buffers.Header(line, 4) = spec.Dark;
                const double scale = static_cast<double>(exposure) / spec.Exposures[0];
                for (int t = 0; t < N; ++t) {
                    const SyntheticCurve& curve = run.Truth[static_cast<std::size_t>(d * N + t)];
                    double signal = curve.Baseline + curve.BaselineSlope * m;
                    if (curve.Positive) signal += curve.Amplitude / (1.0 + std::exp((curve.Midpoint - m) / curve.Width));
                    const double value = std::round(signal * scale + curve.Noise * unit(random)) + spec.Dark;
                    std::int32_t word = value < 0 ? 0 : static_cast<std::int32_t>(value);
                    if (word > 0xfff) word = 0x8000 | 0xfff;
                    run.Buffers.Raw(line, t) = word;
                }
            }
        }
    }
    if (spec.McPoints > 0) {
        for (int j = 0; j < spec.McPoints; ++j) run.Buffers.McTemp[static_cast<std::size_t>(j)] = spec.McStart + j * spec.McStep;
        for (int c = 0; c < 5; ++c) {
            for (int t = 0; t < N; ++t) {
                const SyntheticMeltCurve melt = spec.Melt ? spec.Melt(c, t) : SyntheticMeltCurve{};
                double* y = run.Buffers.McFluor.data() + (static_cast<std::size_t>(c) * N + t) * spec.McPoints;
                for (int j = 0; j < spec.McPoints; ++j) {
                    y[j] = MeltFluorescence(melt, run.Buffers.McTemp[static_cast<std::size_t>(j)]) + melt.Noise * unit(random);
                }
            }
        }
    }
    return run;
}

void ConvertSyntheticRun(SyntheticRun& run) {
    const AnalysisFrameData& frame = *run.Frame;
    ConversionInput input{run.Buffers.RunRaw.data(), run.Buffers.RunHeader.data(), frame.TubeCount,
                          run.Buffers.RepeatsPerDye, frame.PointsCount};
    ConvertMeasurements(input, run.Buffers.RunFluor.data());
}

double AnalyticCp(double a, double x0, double b, double k) {
    const double sdm = x0 - 1.317 * b;
    const double target = a / (1.0 + std::exp((x0 - sdm) / b)) / k;
    return x0 - b * std::log(a / target - 1.0);
}

double AnalyticCt(double a, double x0, double b, double T) { return x0 - b * std::log(a / T - 1.0) + 1.0; }

std::vector<double> MeltDerivative(const SyntheticMeltCurve& curve, const std::vector<double>& temperatures) {
    std::vector<double> d;
    for (double T : temperatures) {
        double v = curve.BackgroundSlope;
        for (const auto& [tm, height] : curve.Peaks) {
            const double e = std::exp(-(T - tm) / curve.Width);
            v += 4.0 * height * e / ((1.0 + e) * (1.0 + e));
        }
        d.push_back(v);
    }
    return d;
}

}  // namespace lumora::test
