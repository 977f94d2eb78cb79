// Crosstalk correction: the 5 x 6 dye matrix of the plate's test, one matrix per tube spread
// with the per-well compensation factors, and their application to fluorescence curves and to
// raw readings. Every operation takes the matrices it uses as arguments, so a running run's
// polling thread can work on its own copy.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lumora {

// One dye of the instrument's dye table.
struct CORRELATION_CROSSTALK {
    std::string Name;
    int Channel = 0;                         // channel the dye is measured in, 0-4
    std::array<double, 5> Coefficients{};    // share of the dye's signal seen in channel k
    double Factor = 1.0;
    int Level = 2000;                        // reference exposure level
};

using SpectralTableList = std::vector<CORRELATION_CROSSTALK>;

// Per-well compensation factor of each channel; 0 = none.
using CrossTalkMatrixTable = std::array<std::array<double, 5>, 384>;

using CrosstalkRow = std::array<double, 6>;
using CrosstalkMatrix = std::array<CrosstalkRow, 5>;

struct CrosstalkMatrices {
    CrosstalkMatrix TestCrosstalk{};                 // row k, column q: coefficient k of channel q's dye
    std::array<double, 5> ChannelFactor{};
    std::array<CrosstalkMatrix, 384> TubeCrosstalk{};  // row p output, columns 0-4 inputs, 5 offset
};

// Sets `count` matrices of n rows and n + 1 columns, stored row by row, to the identity.
void ResetCrosstalkMatrices(double* matrices, int count, int n);
void ResetCrosstalkMatrices(CrosstalkMatrices& matrices);

// Fills TestCrosstalk and ChannelFactor from the dye names of the test of the first used tube
// (tubeTests and tubeTypes per tube; testDyeNames[test][channel]); identity and unit factors
// when no tube qualifies or a dye is missing from the table or listed under another channel.
// Exposures e[q] come from header word 3 of line q x repeats.
void BuildTestCrosstalk(CrosstalkMatrices& matrices, const SpectralTableList& spectralTable,
                        const std::vector<std::array<std::string, 5>>& testDyeNames, int tubeCount,
                        const int* tubeTests, const int* tubeTypes, int repeats, const std::int32_t* header,
                        bool dependOnExpo);

// Fills columns 0-4 of every tube's matrix below tubeCount from TestCrosstalk and the
// compensation factors: s x a / b x TestCrosstalk[p][q] (s = +1 on the diagonal, -1 off it;
// 0 when a or b is 0).
void BuildTubeCrosstalk(CrosstalkMatrices& matrices, const CrossTalkMatrixTable& crossTalkMatrix, int tubeCount);

// Applies the tube matrices to fluorescence [dye][tube][point] in place, each channel
// normalised by its exposure (header word 3 of repeat 0). A row without any coefficient leaves
// its channel unchanged; a computed value of 0 is kept.
void ApplyCrosstalk(const CrosstalkMatrices& matrices, double* fluorescence, const std::int32_t* header, int repeats,
                    int tubeCount, int points);

// The same on raw readings, one line per dye and measurement (index (m x 5 + d) x tubes + t),
// results truncated toward zero.
void ApplyCrosstalkRaw(const CrosstalkMatrices& matrices, std::int32_t* readings, const std::int32_t* header,
                       int repeats, int tubeCount, int measurements);

// Divides each value by the well's compensation factor of its channel (when not 0).
void ApplyUnequalCoefficients(double* fluorescence, const CrossTalkMatrixTable& crossTalkMatrix, int tubeCount,
                              int points);

// Multiplies each channel by its ChannelFactor.
void ApplyChannelScale(double* fluorescence, const std::array<double, 5>& channelFactor, int tubeCount, int points);

}  // namespace lumora
