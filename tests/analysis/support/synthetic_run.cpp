/*
 * Generates measuring runs from known curves and supplies the reference values and digests to
 * judge an analysis by. MakeSyntheticRun turns a spec into headers, raw words, melting curves and
 * the Truth table; ConvertSyntheticRun must then fill RunFluor before an analysis reads it.
 * CurveFileRun uses the same generator for the frame and headers, but puts raw words from a text
 * file in place of the synthetic ones. The digests reduce results to one number, and the analytic
 * functions solve the generator's own formulas.
 */
#include "analysis/support/synthetic_run.h"

#include "analysis/conversion.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <stdexcept>

namespace lumora::test {

namespace {

// Sums one rising sigmoid per peak. A sigmoid of amplitude A has slope A / (4 * Width) at its
// centre, so the factor 4 * Width * height makes the derivative there exactly the peak height, as
// MeltDerivative expects.
double MeltFluorescence(const SyntheticMeltCurve& curve, double T) {
    double f = curve.Background + curve.BackgroundSlope * T;
    for (const auto& [tm, height] : curve.Peaks) {
        const double amplitude = 4.0 * curve.Width * height;
        f += amplitude / (1.0 + std::exp(-(T - tm) / curve.Width));
    }
    return f;
}

}  // namespace

// The same spec gives the same run, since all noise comes from one generator in a fixed order. A
// draw is made even where the noise is 0, so changing one curve's noise leaves the others alone,
// whereas reordering the loops would change them. Another standard library may draw different
// normal values from the same seed.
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
                // Lines run by cycle, dye and repeat: cycle 3, dye 2, repeat 1 of 2 is line (15 +
                // 2) * 2 + 1 = 35.
                const int line = (m * 5 + d) * R + k;
                // Repeats after the second reuse the second exposure.
                const int exposure = spec.Exposures[static_cast<std::size_t>(k < 2 ? k : 1)];
                // Kind 1 starts at bit 2, the lower two bits of the dye are bits 0 and 1, and its
                // third bit moves to bit 8: dye 3 gives 7, dye 4 gives 260.
                run.Buffers.Header(line, 0) = (1 << 2) | (d & 3) | ((d & 4) << 6);
                run.Buffers.Header(line, 3) = exposure;
                run.Buffers.Header(line, 4) = spec.Dark;
                const double scale = static_cast<double>(exposure) / spec.Exposures[0];
                for (int t = 0; t < N; ++t) {
                    const SyntheticCurve& curve = run.Truth[static_cast<std::size_t>(d * N + t)];
                    double signal = curve.Baseline + curve.BaselineSlope * m;
                    if (curve.Positive) signal += curve.Amplitude / (1.0 + std::exp((curve.Midpoint - m) / curve.Width));
                    // Only the signal scales with the exposure; the noise and the dark value are
                    // added at full size.
                    const double value = std::round(signal * scale + curve.Noise * unit(random)) + spec.Dark;
                    std::int32_t word = value < 0 ? 0 : static_cast<std::int32_t>(value);
                    // A clipped reading keeps the full 12 bits and gets the flag 0x8000, which
                    // makes it distinguishable from a true 4095.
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
                // Channel, tube, point: with 96 tubes and 50 points, channel 1 of tube 2 starts at
                // (96 + 2) * 50 = 4900.
                double* y = run.Buffers.McFluor.data() + (static_cast<std::size_t>(c) * N + t) * spec.McPoints;
                for (int j = 0; j < spec.McPoints; ++j) {
                    y[j] = MeltFluorescence(melt, run.Buffers.McTemp[static_cast<std::size_t>(j)]) + melt.Noise * unit(random);
                }
            }
        }
    }
    return run;
}

// Reads the raw words and headers and writes only RunFluor. After a change to the raw words it has
// to be called again.
void ConvertSyntheticRun(SyntheticRun& run) {
    const AnalysisFrameData& frame = *run.Frame;
    ConversionInput input{run.Buffers.RunRaw.data(), run.Buffers.RunHeader.data(), frame.TubeCount,
                          run.Buffers.RepeatsPerDye, frame.PointsCount};
    ConvertMeasurements(input, run.Buffers.RunFluor.data());
}

SyntheticRunSpec PlateAmplificationSpec(int tubes) {
    SyntheticRunSpec spec;
    spec.Tubes = tubes;
    spec.Cycles = 45;
    spec.Repeats = 2;
    spec.Exposures = {1000, 400};
    spec.Seed = 2024;
    spec.ChannelRoles = 0x11111;
    spec.Curve = [](int channel, int tube) {
        SyntheticCurve c;
        // As 5 and 24 have no common factor, any 24 neighbouring tubes take each k once per
        // channel, so 18 of them rise and 6 stay flat.
        const int k = (tube * 5 + channel) % 24;
        c.Baseline = 120.0 + 15.0 * channel + (tube % 11);
        c.BaselineSlope = 0.2 * (tube % 4);
        c.Noise = 2.0;
        if (k < 18) {
            c.Positive = true;
            c.Midpoint = 16.0 + k;
            c.Width = 1.2 + 0.05 * (tube % 9);
            // k = 0, 6 and 12 pass 4095 at the first exposure but reach only about 2080 plus
            // baseline at the second (400 / 1000). The others lie between 1050 and 1650.
            c.Amplitude = k % 6 == 0 ? 5200.0 : 900.0 + 150.0 * (k % 6);
        }
        return c;
    };
    return spec;
}

// Reads one curve per row: a label up to the first comma, which is ignored, then its raw words.
// Bad input throws with the file name. The run comes back unconverted, and its Truth holds the
// spec's default curves, not those of the file.
SyntheticRun CurveFileRun(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    std::vector<std::vector<std::int32_t>> curves;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // The file is opened in binary mode, so the carriage return of a Windows line end is still
        // there.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || (lineNumber == 1 && line.rfind("curve", 0) == 0)) continue;
        const auto fail = [&](const std::string& why) {
            return std::runtime_error(file.string() + ", line " + std::to_string(lineNumber) + ": " + why);
        };
        std::vector<std::int32_t> values;
        std::size_t pos = line.find(',');
        while (pos != std::string::npos) {
            const std::size_t next = line.find(',', pos + 1);
            const std::string field = line.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
            std::size_t used = 0;
            long value = -1;
            try {
                value = std::stol(field, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            // The whole field must be a number from 0 to 4095: "12x" fails because not all
            // characters are used, and the empty field after a trailing comma fails because stol
            // throws.
            if (used == 0 || used != field.size() || value < 0 || value > 0xfff) throw fail("\"" + field + "\" is not a raw word");
            values.push_back(static_cast<std::int32_t>(value));
            pos = next;
        }
        if (values.empty()) throw fail("no values");
        if (!curves.empty() && values.size() != curves.front().size()) throw fail("the curve's length differs from the first");
        curves.push_back(std::move(values));
    }
    const int tubes = static_cast<int>(curves.size() / 5);
    // The remainder is tested too, since the division drops it. An empty file gives 0 tubes and is
    // refused here, so front() below has an element.
    if (curves.size() % 5 != 0 || (tubes != 96 && tubes != 384)) {
        throw std::runtime_error(file.string() + ": " + std::to_string(curves.size()) + " curves are not 5 channels of 96 or 384 wells");
    }
    SyntheticRunSpec spec;
    spec.Tubes = tubes;
    spec.Cycles = static_cast<int>(curves.front().size());
    spec.Repeats = 1;
    SyntheticRun run = MakeSyntheticRun(spec);
    for (int m = 0; m < spec.Cycles; ++m) {
        for (int d = 0; d < 5; ++d) {
            // The file lists the five channels of one well after another, while the buffer wants a
            // line per cycle and dye; with one repeat that line is m * 5 + d.
            for (int t = 0; t < tubes; ++t) run.Buffers.Raw(m * 5 + d, t) = curves[static_cast<std::size_t>(t * 5 + d)][static_cast<std::size_t>(m)];
        }
    }
    return run;
}

namespace {

class Digest {
public:
    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash_ ^= p[i];
            hash_ *= 1099511628211ULL;
        }
    }
    template <typename Array>
    void Values(const Array& values, std::size_t count) {
        Bytes(values.data(), count * sizeof(values[0]));
    }
    // The terminating zero is included, so "ab" and "c" differ from "a" and "bc".
    void Text(const std::string& text) { Bytes(text.data(), text.size() + 1); }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 1469598103934665603ULL;
};

}  // namespace

// Covers the first 5 * TubeCount cells of each result array. Adding, removing or reordering a
// value here changes the digest of unchanged results, so stored digests would have to be renewed.
std::uint64_t AmplificationDigest(const AnalysisFrameData& frame, const RunBuffers& buffers) {
    Digest d;
    const auto cells = static_cast<std::size_t>(5 * frame.TubeCount);
    d.Values(frame.CtValue, cells);
    d.Values(frame.CpValue, cells);
    d.Values(frame.CtEstimate, cells);
    d.Values(frame.ChannelValid, cells);
    d.Values(frame.CurveValidity, cells);
    d.Values(frame.ConcValue, cells);
    const FitParameterBlock& p = frame.RunFitParameters;
    for (const auto* values : {&p.a, &p.x0, &p.b, &p.F0, &p.E, &p.s, &p.chi2, &p.relErr}) d.Values(*values, cells);
    d.Values(frame.DefaultThreshold, frame.DefaultThreshold.size());
    d.Values(frame.MaxFluorAtCp, frame.MaxFluorAtCp.size());
    d.Values(frame.ChannelMaxFluorAtCp, frame.ChannelMaxFluorAtCp.size());
    d.Bytes(&frame.DefaultThresholdMax, sizeof frame.DefaultThresholdMax);
    d.Text(frame.QuestionableWells);
    d.Text(frame.LateRiseReport);
    const auto points = cells * static_cast<std::size_t>(frame.PointsCount);
    for (const auto* stage : {&buffers.RunStageBaseline, &buffers.RunStageFit, &buffers.RunStageFitNormCt, &buffers.RunStageFitNormCp,
                              &buffers.RunStageNormCt, &buffers.RunStageNormCp, &buffers.RunStageNoBaseline, &buffers.RunFluorWork}) {
        // A stage buffer shorter than the run adds only what it holds, and an empty one adds
        // nothing.
        d.Values(*stage, std::min(points, stage->size()));
    }
    return d.Value();
}

std::uint64_t MeltingDigest(const AnalysisFrameData& frame) {
    Digest d;
    const auto tubes = static_cast<std::size_t>(frame.TubeCount);
    d.Values(frame.McPeaks, tubes);
    d.Values(frame.McPeakHeight, tubes);
    d.Values(frame.McStdMatch, tubes);
    d.Values(frame.McStdPoints, tubes);
    for (std::size_t t = 0; t < tubes; ++t) {
        d.Text(frame.McGenotype[t]);
        d.Text(frame.McAutoGenotype[t]);
    }
    return d.Value();
}

// Finds where the sigmoid reaches 1 / k of its height at the maximum of the second derivative,
// which lies ln(2 + sqrt 3) = 1.317 widths before the midpoint. For a = 1000, x0 = 24, b = 1.5, k
// = 2 that height is 211.3, the target 105.7 and the result 20.80.
double AnalyticCp(double a, double x0, double b, double k) {
    const double sdm = x0 - 1.317 * b;
    const double target = a / (1.0 + std::exp((x0 - sdm) / b)) / k;
    return x0 - b * std::log(a / target - 1.0);
}

// Solves the sigmoid for T and adds 1, because cycles count from 1 and points from 0. T must lie
// between 0 and a, or the logarithm has no finite value. For a = 1000, x0 = 24, b = 1.5, T = 100:
// 24 - 1.5 * ln 9 + 1 = 21.70.
double AnalyticCt(double a, double x0, double b, double T) { return x0 - b * std::log(a / T - 1.0) + 1.0; }

// Exact derivative of MeltFluorescence. At T = tm, e is 1 and the fraction 1/4, so the peak adds
// just its height to the background slope.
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
