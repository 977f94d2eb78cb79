// The tab-separated result text "Export.txt": the instrument and protocol on the first line,
// then one line per used tube with its well, sample, test, tube type, the standards'
// concentrations and the result of the current analysis type.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "export/export_run.h"

namespace lumora {

// The lines (without line ends). `oldFormat` is the compatibility switch of the further
// preferences (the layout of the older versions for analysis types 0 to 2). Numbers are
// written with "." and no grouping, whatever the user's locale: other programs read them.
std::vector<std::string> ExportTextLines(const ExportRun& run, bool oldFormat);

// WriteExportText: the lines in code page 1251, CR LF after each, written over the file in one
// replace. Throws platform::FileError naming the file.
void WriteExportText(const std::filesystem::path& file, const ExportRun& run, bool oldFormat);

}  // namespace lumora
