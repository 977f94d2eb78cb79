// The routines of the instrument's sections that other parts call too: the calibration file,
// and the spectral-table lines of the crosstalk sections.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "analysis/crosstalk.h"

namespace lumora {

// ReadCalibrationFile: up to 12 reals from each of the first 32 lines that are not empty and
// hold no ";" (at most 1000 lines read) into entries 12k to 12k + 11; entries the file does not
// give keep their values. False when the file does not exist or cannot be opened.
bool ReadCalibrationFile(const std::filesystem::path& file, std::vector<double>& table);

// TMainForm::AddSpectralLine: dye name, channel and five coefficients; factor 1.0, level 2000.
bool AddSpectralLine(SpectralTableList& table, std::string_view line);
// TMainForm::ApplyUnequalLine: "%s %d %lf %d" into the first entry of that name and channel
// (factor 0 means 1.0, level 0 means 2000); nothing without such an entry.
void ApplyUnequalLine(SpectralTableList& table, std::string_view line);

}  // namespace lumora
