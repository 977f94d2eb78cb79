// A result file whose run the analysis can work on: one qualitative test on Fam, tubes with
// amplification curves and tubes without, over 40 cycles of a 96-well plate.
#pragma once

#include <string>

namespace lumora::test {

// Tubes 0 .. kAnalysablePositiveTubes - 1 rise (midpoints from cycle 22 on), the next ones up to
// kAnalysableUsedTubes - 1 stay flat.
inline constexpr int kAnalysablePositiveTubes = 6;
inline constexpr int kAnalysableUsedTubes = 12;
inline constexpr const char* kAnalysableTestName = "Qual Fam";

// The bytes of the ".r96" file.
std::string AnalysableResultFileBytes();

// A result file cut off inside the body of its optical crosstalk section, which the reader
// refuses as damaged.
std::string DamagedResultFileBytes(const std::string& bytes);

}  // namespace lumora::test
