/*
 * Removes the part of each dye's signal that shows up in other channels. BuildTestCrosstalk picks
 * the matrix and channel factors from the dye table, BuildTubeCrosstalk spreads that matrix over
 * the tubes, and the two apply routines use the tube matrices, so a correction from the dye table
 * needs the calls in that order. Both apply routines share CorrectChannel and differ in data
 * layout and truncation. ApplyUnequalCoefficients and ApplyChannelScale are plain scalings that do
 * not use the matrices.
 */
#include "analysis/crosstalk.h"

#include <cmath>

namespace lumora {

namespace {

void SetIdentity(CrosstalkMatrix& m) {
    for (int p = 0; p < 5; ++p) {
        // Column 5, the offset, becomes 0 because p never reaches 5.
        for (int q = 0; q < 6; ++q) m[p][q] = (p == q) ? 1.0 : 0.0;
    }
}

// The offset column counts too: a row holding nothing but an offset is still applied.
bool RowIsEmpty(const CrosstalkRow& row) {
    for (double v : row) {
        if (v != 0.0) return false;
    }
    return true;
}

// Corrected value of channel p of one tube at one point, from the five input values and
// their exposures; false when the channel has no exposure or no coefficient (left as it is).
bool CorrectChannel(const CrosstalkMatrix& m, int p, const double (&y)[5], const double (&e)[5], double& out) {
    if (e[p] == 0.0 || RowIsEmpty(m[p])) return false;
    double s = 0.0;
    for (int c = 0; c < 5; ++c) {
        // Each input is brought to the exposure of channel p before weighting: e[p] = 100, e[c] =
        // 200, y[c] = 50 and a coefficient of -0.1 add -2.5. Channels without exposure are left
        // out, which also avoids dividing by zero.
        if (e[c] != 0.0) s += (e[p] / e[c]) * y[c] * m[p][c];
    }
    // The offset is held per unit of exposure, hence the factor e[p].
    s += e[p] * m[p][5];
    out = s;
    return true;
}

}  // namespace

void ResetCrosstalkMatrices(double* matrices, int count, int n) {
    const int columns = n + 1;
    for (int i = 0; i < count; ++i) {
        double* m = matrices + static_cast<std::size_t>(i) * n * columns;
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < columns; ++c) m[r * columns + c] = (r == c) ? 1.0 : 0.0;
        }
    }
}

// Only the tube matrices are reset; TestCrosstalk and ChannelFactor keep their values.
void ResetCrosstalkMatrices(CrosstalkMatrices& matrices) {
    for (auto& m : matrices.TubeCrosstalk) SetIdentity(m);
}

void BuildTestCrosstalk(CrosstalkMatrices& matrices, const SpectralTableList& spectralTable,
                        const std::vector<std::array<std::string, 5>>& testDyeNames, int tubeCount,
                        const int* tubeTests, const int* tubeTypes, int repeats, const std::int32_t* header,
                        bool dependOnExpo) {
    double e[5];
    for (int q = 0; q < 5; ++q) e[q] = header[static_cast<std::size_t>(q) * repeats * 5 + 3];

    const int testCount = static_cast<int>(testDyeNames.size());
    int test = -1;
    for (int t = 0; t < tubeCount; ++t) {
        // The first tube in use with a valid test decides for the whole plate; the tests of later
        // tubes are not looked at.
        if (tubeTypes[t] != 0 && tubeTests[t] >= 0 && tubeTests[t] < testCount) {
            test = tubeTests[t];
            break;
        }
    }
    bool ok = test >= 0;
    for (int q = 0; q < 5 && ok; ++q) {
        const CORRELATION_CROSSTALK* record = nullptr;
        for (const auto& candidate : spectralTable) {
            // The first record with the name wins, so a later one of the same name under the right
            // channel is not considered.
            if (candidate.Name == testDyeNames[static_cast<std::size_t>(test)][q]) {
                record = &candidate;
                break;
            }
        }
        if (record == nullptr || record->Channel != q) {
            ok = false;
            break;
        }
        for (int k = 0; k < 5; ++k) matrices.TestCrosstalk[k][q] = record->Coefficients[k];
        matrices.ChannelFactor[q] = record->Factor;
        if (dependOnExpo && record->Level != 0 && e[q] != 0.0) {
            // A level of 2000 at an exposure of 1000 doubles the factor.
            matrices.ChannelFactor[q] = record->Factor * record->Level / e[q];
        }
    }
    if (!ok) {
        // Columns filled before the failing dye are overwritten too, so a half-built matrix never
        // remains.
        SetIdentity(matrices.TestCrosstalk);
        matrices.ChannelFactor.fill(1.0);
    }
}

// Column 5 is not written, so the offset each tube had before stays in force.
void BuildTubeCrosstalk(CrosstalkMatrices& matrices, const CrossTalkMatrixTable& crossTalkMatrix, int tubeCount) {
    for (int t = 0; t < tubeCount && t < 384; ++t) {
        for (int p = 0; p < 5; ++p) {
            for (int q = 0; q < 5; ++q) {
                const double a = crossTalkMatrix[t][p];
                const double b = crossTalkMatrix[t][q];
                // A factor of 0 blanks the channel's row and column for this tube. Without an
                // offset the row then counts as empty, and CorrectChannel leaves the channel as it
                // is.
                if (a == 0.0 || b == 0.0) {
                    matrices.TubeCrosstalk[t][p][q] = 0.0;
                } else {
                    const double sign = p == q ? 1.0 : -1.0;
                    // Off the diagonal the contribution is subtracted: a = 1.2, b = 0.8 and a
                    // coefficient of 0.1 give -0.15. On the diagonal a / b is 1 and the
                    // coefficient is kept.
                    matrices.TubeCrosstalk[t][p][q] = sign * a / b * matrices.TestCrosstalk[p][q];
                }
            }
        }
    }
}

// Point l is corrected with the exposures of measurement l, so the curves must hold one point per
// measurement in header order. tubeCount must not exceed 384, the number of tube matrices.
void ApplyCrosstalk(const CrosstalkMatrices& matrices, double* fluorescence, const std::int32_t* header, int repeats,
                    int tubeCount, int points) {
    for (int l = 0; l < points; ++l) {
        double e[5];
        for (int q = 0; q < 5; ++q) {
            const std::int32_t x = header[(static_cast<std::size_t>(l) * 5 + q) * repeats * 5 + 3];
            e[q] = x > 0 ? x : 0.0;
        }
        for (int t = 0; t < tubeCount; ++t) {
            double y[5];
            // All five inputs are copied first; otherwise channel 1 would be computed from an
            // already corrected channel 0.
            for (int q = 0; q < 5; ++q) y[q] = fluorescence[(static_cast<std::size_t>(q) * tubeCount + t) * points + l];
            for (int p = 0; p < 5; ++p) {
                double s = 0.0;
                if (CorrectChannel(matrices.TubeCrosstalk[t], p, y, e, s)) {
                    fluorescence[(static_cast<std::size_t>(p) * tubeCount + t) * points + l] = s;
                }
            }
        }
    }
}

// readings has one line per dye and measurement while header still has one per repeat, so only the
// header index contains repeats.
void ApplyCrosstalkRaw(const CrosstalkMatrices& matrices, std::int32_t* readings, const std::int32_t* header,
                       int repeats, int tubeCount, int measurements) {
    for (int m = 0; m < measurements; ++m) {
        double e[5];
        for (int q = 0; q < 5; ++q) {
            const std::int32_t x = header[(static_cast<std::size_t>(m) * 5 + q) * repeats * 5 + 3];
            e[q] = x > 0 ? x : 0.0;
        }
        for (int t = 0; t < tubeCount; ++t) {
            double y[5];
            for (int q = 0; q < 5; ++q) y[q] = readings[(static_cast<std::size_t>(m) * 5 + q) * tubeCount + t];
            for (int p = 0; p < 5; ++p) {
                double s = 0.0;
                if (CorrectChannel(matrices.TubeCrosstalk[t], p, y, e, s)) {
                    readings[(static_cast<std::size_t>(m) * 5 + p) * tubeCount + t] = static_cast<std::int32_t>(std::trunc(s));
                }
            }
        }
    }
}

void ApplyUnequalCoefficients(double* fluorescence, const CrossTalkMatrixTable& crossTalkMatrix, int tubeCount,
                              int points) {
    for (int q = 0; q < 5; ++q) {
        for (int t = 0; t < tubeCount && t < 384; ++t) {
            const double factor = crossTalkMatrix[t][q];
            // Skipping 0 avoids a division by zero and leaves the curve as it was.
            if (factor == 0.0) continue;
            double* curve = fluorescence + (static_cast<std::size_t>(q) * tubeCount + t) * points;
            for (int l = 0; l < points; ++l) curve[l] /= factor;
        }
    }
}

// The curves of a channel lie in one block, so a single loop covers all its tubes. ChannelFactor
// starts out as zeros and must be filled by BuildTestCrosstalk first, or the curves are wiped.
void ApplyChannelScale(double* fluorescence, const std::array<double, 5>& channelFactor, int tubeCount, int points) {
    for (int q = 0; q < 5; ++q) {
        double* curves = fluorescence + static_cast<std::size_t>(q) * tubeCount * points;
        for (std::size_t i = 0; i < static_cast<std::size_t>(tubeCount) * points; ++i) curves[i] *= channelFactor[q];
    }
}

}  // namespace lumora
