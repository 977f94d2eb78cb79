// Synthetic runs for the analysis tests and benchmarks: raw measurement words of amplification
// curves with known baseline, amplitude, midpoint, width and noise, taken at one or two
// exposures (the first saturating where the signal exceeds 12 bits), and melting curves with
// known peaks.
#pragma once

#include "analysedrun/run_buffers.h"
#include "analysedrun/analysis_frame_data.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lumora::test {

// One amplification curve at the first exposure: baseline + slope x + a / (1 + exp((x0 - x) / b)).
struct SyntheticCurve {
    bool Positive = false;
    double Baseline = 200.0;
    double BaselineSlope = 0.0;
    double Amplitude = 1500.0;
    double Midpoint = 25.0;
    double Width = 1.6;
    double Noise = 2.0;
};

// One melting curve: background plus rising steps whose derivative peaks at Tm with the given
// height (fluorescence per degree).
struct SyntheticMeltCurve {
    double Background = 300.0;
    double BackgroundSlope = 0.0;  // fluorescence per degree
    double Width = 0.8;
    std::vector<std::pair<double, double>> Peaks;  // (Tm, derivative height)
    double Noise = 0.0;
};

struct SyntheticRunSpec {
    int Tubes = 96;
    int Cycles = 45;
    int Repeats = 1;
    std::array<int, 2> Exposures{1000, 500};
    int Dark = 0;
    std::uint32_t Seed = 1;
    int McPoints = 0;
    double McStart = 60.0;
    double McStep = 0.5;
    int ChannelRoles = 0x11111;  // TubeChannelMask of every tube
    std::function<SyntheticCurve(int channel, int tube)> Curve;
    std::function<SyntheticMeltCurve(int channel, int tube)> Melt;
};

struct SyntheticRun {
    RunBuffers Buffers;
    std::unique_ptr<AnalysisFrameData> Frame;
    std::vector<SyntheticCurve> Truth;  // channel x tubes + tube
};

// Raw words, header rows, melting curves and the frame's protocol block of a run; the
// fluorescence is then obtained with the conversion (ConvertSyntheticRun).
SyntheticRun MakeSyntheticRun(const SyntheticRunSpec& spec);

// ConvertMeasurements into RunFluor.
void ConvertSyntheticRun(SyntheticRun& run);

// The plate of the analysis benchmark: 96 or 384 wells x 5 channels x 45 cycles at exposures
// 1000 and 400, three quarters of the curves positive with midpoints over cycles 16-34 (a sixth
// of them saturating the first exposure), the rest flat with noise.
SyntheticRunSpec PlateAmplificationSpec(int tubes);

// A run of measured curves read from a text file of one curve per line: a name, then the
// fluorescence of each cycle, separated by commas; a first line starting with "curve" is a
// heading. Line i is channel i mod 5 of well i div 5, taken at one exposure (the values are
// the raw words, 0 to 4095). Throws std::runtime_error naming the file and line when the file
// cannot be read, a value is not a whole number in that range, the lines differ in length or
// their count is not five times a plate size (96 or 384).
SyntheticRun CurveFileRun(const std::filesystem::path& file);

// FNV-1a digests of every result the analysis writes, to hold results bit for bit: Ct, Cp,
// curve start, validity, the fit parameters of the chosen candidates, concentrations, thresholds,
// questionable wells and the stage curves (amplification); peaks, heights, matches, standard
// points and genotype texts (melting).
std::uint64_t AmplificationDigest(const AnalysisFrameData& frame, const RunBuffers& buffers);
std::uint64_t MeltingDigest(const AnalysisFrameData& frame);

// The analytic curve point of a sigmoid: where it reaches 1/k of its value at x0 - 1.317 b.
double AnalyticCp(double a, double x0, double b, double k);
// The analytic threshold cycle (1-based) of a baseline-free sigmoid at threshold T.
double AnalyticCt(double a, double x0, double b, double T);

// Melting derivative-like curve of the given peaks on the temperatures (what the analysis's
// smoothed derivative approximates), for building references and standards.
std::vector<double> MeltDerivative(const SyntheticMeltCurve& curve, const std::vector<double>& temperatures);

}  // namespace lumora::test
