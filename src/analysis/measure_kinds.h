// Measurement kinds of a run's header rows: which measurement lines are amplification (kinds 1
// and 2) and which melting (kind 3), and the amplification point a measurement becomes.
#pragma once

#include <cstdint>

namespace lumora {

// Measurement kind of a header word: bits 2-4.
inline int MeasurementKind(std::int32_t headerWord) { return (headerWord >> 2) & 7; }

// Dye of a header word: bits 0-1 and bit 8 as bit 2.
inline int HeaderDye(std::int32_t headerWord) { return (headerWord & 3) | ((headerWord & 0x100) >> 6); }

// Counts, among the first `lines` header rows (five ints each), those of kind 1 or 2 as
// amplification and those of kind 3 as melting.
void CountMeasuresByKind(const std::int32_t* header, int lines, int& amplification, int& melting);

// For measurement line `line` (a multiple of 5 x R): the number of measurements of the same
// kind group (kinds 1 and 2 form one group) among the measurements 0 .. line (one every
// 5 x R lines), times 5 x R, minus 5 x R; and the first line of the last such measurement
// before `line` (0 when none). Both are 0 when line is 0.
void FindMeasuresOfKind(const std::int32_t* header, int line, int repeats, int& sameKindLines, int& previousLine);

}  // namespace lumora
