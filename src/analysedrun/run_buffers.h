// Run buffers of a loaded run: raw measurement words, their header rows, the fluorescence
// curves derived from them, the processing stages of the analysis and the melting-curve arrays.
#pragma once

#include <cstdint>
#include <vector>

namespace lumora {

// One set of run buffers. The program keeps two: the loaded run (LoadedRunBuffers) and the
// run of additional standards (AddRunBuffers, whose buffers the design names with the prefix
// AddRun: AddRunFluor, AddRunHeader, AddRunRepeatsPerDye ...).
//
// Indexing, with T the tube count, R the repeats per dye, P the point count and M the
// melting-point count:
//   RunRaw      line x T + tube                      (line = (m x 5 + dye) x R + repeat)
//   RunHeader   line x 5 + field                     (0 header word, 1-4 header values)
//   RunFluor and every stage buffer: (dye x T + tube) x P + point
//   McTemp      point
//   McFluor, McDerivative, McDerivativeFiltered: (dye x T + tube) x M + point
// P and M are the counts the analysis frame keeps (PointsCount, McPointsCount); M may be cut
// down after allocation, so the melting buffers can be longer than 5 x T x M.
struct RunBuffers {
    static constexpr int kChannels = 5;
    static constexpr int kHeaderFields = 5;

    // Sizes the buffers were allocated for.
    int TubeCount = 0;
    int LinesCount = 0;
    int McPointsAllocated = 0;
    // Measurement lines per dye and measurement (each repeat with its own exposure); set by
    // AllocRunBuffers.
    int RepeatsPerDye = 1;

    std::vector<std::int32_t> RunRaw;
    std::vector<std::int32_t> RunHeader;

    std::vector<double> RunFluor;
    std::vector<double> RunFluorWork;
    std::vector<double> RunStageBaseline;
    std::vector<double> RunStageFit;
    std::vector<double> RunStageFitNormCt;
    std::vector<double> RunStageFitNormCp;
    std::vector<double> RunStageNormCt;
    std::vector<double> RunStageNormCp;
    std::vector<double> RunStageNoBaseline;

    std::vector<double> McTemp;
    std::vector<double> McFluor;
    std::vector<double> McDerivative;
    std::vector<double> McDerivativeFiltered;

    // Per-well calibration factors of the run, index dye x T + tube (1.0 = none).
    std::vector<double> RunCalibration;

    // Set by AllocRunBuffers, cleared by FreeRunBuffers.
    bool Allocated = false;

    // Point count the curve buffers hold: (L x T) div R spread over 5 dyes and T tubes.
    int CurvePointCapacity() const;

    // Element access with the documented indexing (no range check beyond the vector's own).
    std::int32_t& Raw(int line, int tube) { return RunRaw[static_cast<std::size_t>(line) * TubeCount + tube]; }
    std::int32_t Raw(int line, int tube) const { return RunRaw[static_cast<std::size_t>(line) * TubeCount + tube]; }
    std::int32_t& Header(int line, int field) { return RunHeader[static_cast<std::size_t>(line) * kHeaderFields + field]; }
    std::int32_t Header(int line, int field) const { return RunHeader[static_cast<std::size_t>(line) * kHeaderFields + field]; }
};

// Allocates every buffer of the set for five channels: RunRaw and RunHeader for `lineCount`
// lines, the curve buffers for (lineCount x tubeCount) div repeats values each, the melting
// buffers for `mcPoints` points (McFluor and its derivatives 5 x tubeCount x mcPoints each).
// Earlier contents are dropped; values start at 0 (calibration factors at 1.0). Returns false,
// leaving the set empty, when the sizes are negative or the memory cannot be had.
bool AllocRunBuffers(RunBuffers& buffers, int tubeCount, int lineCount, int repeats, int mcPoints);

// Releases every buffer and leaves the set empty; a second call does nothing. Returns true.
bool FreeRunBuffers(RunBuffers& buffers);

// The program-wide sets: the loaded run and the run of additional standards.
RunBuffers& LoadedRunBuffers();
RunBuffers& AddRunBuffers();

}  // namespace lumora
