// The private temporary folder of this process: made on first use under the system's temp
// folder with mode 0700, removed with everything in it when the process ends normally.
#pragma once

#include <filesystem>
#include <string_view>

namespace lumora::platform {

// The folder; throws std::runtime_error when it cannot be made.
std::filesystem::path ProcessTempDir();

// Makes a new empty file with a unique name (prefix, random part, extension) in the process's
// temp folder and returns its path, in the manner of the system call the original used.
std::filesystem::path MakeTempFile(std::string_view prefix, std::string_view extension = {});

}  // namespace lumora::platform
