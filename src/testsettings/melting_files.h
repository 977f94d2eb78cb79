// The small text files of the melting-curve page: sample types ("*.smpl", four lines) and the
// standards of a channel ("*.st", three lines), kept as the held texts of the automatic and of
// the standards mode.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "testdefs/test_info.h"

namespace lumora {

// The first `count` lines of the file (code page 1251), each trimmed; `Complete` is false when
// the file cannot be opened or ends before `count` lines, and `Lines` then holds those read.
struct MeltingFileLines {
    std::vector<std::string> Lines;
    bool Complete = false;
};
MeltingFileLines ReadMeltingFileLines(const std::filesystem::path& file, int count);

// Sample types a. to d. into the held texts 1 to 4, as far as the lines go.
void PutSampleTypes(MeltCurve_auto& held, const std::vector<std::string>& lines);
// A channel's standards: Fam line 1 to held text 4, lines 2 and 3 to texts 1 and 2; Hex line 1
// to text 7, lines 2 and 3 to texts 5 and 6.
void PutStandards(MeltCurve_auto& held, bool hex, const std::vector<std::string>& lines);

inline constexpr const char* kMeltingFileError = "Error during open!";

}  // namespace lumora
