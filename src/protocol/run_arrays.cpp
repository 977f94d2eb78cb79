/*
 * Defines the program-wide protocol arrays and copies wells between a ProtocolArrays record and
 * either the next run's set or the open analysis. The analysis set is split between two globals
 * here and the analysis frame, so reading and storing it must touch both. Fields are copied one by
 * one: a new per-well field needs a line in all three copy functions.
 */
#include "protocol/run_arrays.h"

#include <algorithm>
#include <span>

#include "shell/tube_colors.h"
#include "analysedrun/analysis_frame_data.h"

namespace lumora {

namespace {

// Also runs during static initialisation, for NextRunArrays and Ana_ColorPump, so it can't rely on
// globals of other source files being ready. The palette must hold at least kProtocolCapacity
// colours.
std::array<int32_t, kProtocolCapacity> DefaultTubeColors() {
    std::array<ColorRef, kTubePaletteSize> palette{};
    MakeTubePalette(std::span<ColorRef, kTubePaletteSize>(palette));
    std::array<int32_t, kProtocolCapacity> colors{};
    for (int i = 0; i < kProtocolCapacity; ++i) colors[i] = static_cast<int32_t>(palette[i]);
    return colors;
}

int ClampTubes(int tubeCount) { return std::clamp(tubeCount, 0, kProtocolCapacity); }

}  // namespace

ProtocolArrays::ProtocolArrays() {
    // Test index 0 is a real test, so "none" has to be -1 rather than the zero the other arrays
    // start with.
    TypeTest.fill(-1);
    for (auto& names : InfoPump) names.fill("-");
    ColorPump = DefaultTubeColors();
    NumProtocol = "0";
}

// The Run_ names are references to members of this object, so assigning a whole new set to it
// leaves them valid.
ProtocolArrays NextRunArrays;
std::array<uint8_t, kProtocolCapacity> Ana_PumpEnable{};
std::array<int32_t, kProtocolCapacity> Ana_ColorPump = DefaultTubeColors();
uint8_t ProtocolTarget = kTargetNextRun;

// Takes no tube count: all 384 wells are read, including those past the current plate.
ProtocolArrays ReadAnalysisArrays(const AnalysisFrameData& frame) {
    ProtocolArrays a;
    for (int w = 0; w < kProtocolCapacity; ++w) {
        a.PumpEnable[w] = Ana_PumpEnable[w];
        a.NumPump[w] = frame.TubeNumber[w];
        a.TypePump[w] = frame.TubeUsed[w];
        a.TypeFluor[w] = frame.TubeChannelMask[w];
        // The frame keeps concentrations in one flat array, a block of kMaxTubes per channel:
        // channel 2, well 5 is at 2 * kMaxTubes + 5.
        for (int c = 0; c < kProtocolChannels; ++c) a.Concentration[c][w] = frame.TubeConc[c * kMaxTubes + w];
        a.InfoPump[0][w] = frame.TubeName[w];
        a.InfoPump[1][w] = frame.TubeName[w];
        a.PumpCopy[w] = frame.TubeCopyCode[w];
        a.ColorPump[w] = Ana_ColorPump[w];
        a.TypeTest[w] = frame.TubeTest[w];
        a.TubeCode[w] = frame.TubeCode[w];
    }
    a.TypeAnalysis = frame.TestKind;
    a.NumProtocol = frame.ProtocolNumber;
    return a;
}

// Wells from the tube count on keep their old values in the target, as do the colours and
// TypeAnalysis unless asked for.
void StoreProtocolArrays(const ProtocolArrays& from, ProtocolArrays& to, int tubeCount, ArrayStoreParts parts) {
    const int n = ClampTubes(tubeCount);
    for (int w = 0; w < n; ++w) {
        to.PumpEnable[w] = from.PumpEnable[w];
        to.NumPump[w] = from.NumPump[w];
        to.TypePump[w] = from.TypePump[w];
        to.TypeFluor[w] = from.TypeFluor[w];
        for (int c = 0; c < kProtocolChannels; ++c) to.Concentration[c][w] = from.Concentration[c][w];
        to.InfoPump[0][w] = from.InfoPump[0][w];
        to.InfoPump[1][w] = from.InfoPump[1][w];
        to.PumpCopy[w] = from.PumpCopy[w];
        if (parts.Colors) to.ColorPump[w] = from.ColorPump[w];
        to.TypeTest[w] = from.TypeTest[w];
        to.TubeCode[w] = from.TubeCode[w];
    }
    if (parts.TypeAnalysis) to.TypeAnalysis = from.TypeAnalysis;
    to.NumProtocol = from.NumProtocol;
}

// Only InfoPump[0] is stored, as the frame has one name table; a differing second name doesn't
// survive a store and read. Of the parts only Colors matters here, and the frame's TestKind is
// left as it is.
void StoreAnalysisArrays(const ProtocolArrays& from, AnalysisFrameData& frame, int tubeCount, ArrayStoreParts parts) {
    const int n = ClampTubes(tubeCount);
    for (int w = 0; w < n; ++w) {
        Ana_PumpEnable[w] = from.PumpEnable[w];
        frame.TubeNumber[w] = from.NumPump[w];
        frame.TubeUsed[w] = from.TypePump[w];
        frame.TubeChannelMask[w] = from.TypeFluor[w];
        for (int c = 0; c < kProtocolChannels; ++c) frame.TubeConc[c * kMaxTubes + w] = from.Concentration[c][w];
        frame.TubeName[w] = from.InfoPump[0][w];
        frame.TubeCopyCode[w] = from.PumpCopy[w];
        if (parts.Colors) Ana_ColorPump[w] = from.ColorPump[w];
        frame.TubeTest[w] = from.TypeTest[w];
        frame.TubeCode[w] = from.TubeCode[w];
    }
    frame.ProtocolNumber = from.NumProtocol;
}

}  // namespace lumora
