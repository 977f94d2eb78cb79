// What the fuzz targets share: a fresh settings root for the fuzzing process, the fixture files
// a target builds its fixed inputs from, and the cutting of one input into the parts a target
// hands to the program one after another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::fuzz {

// Points LUMORA_ROOT at a fresh folder (removed when the process exits normally). Called once,
// from LLVMFuzzerInitialize.
void UseFreshRoot();

// A file of that name in the settings root of UseFreshRoot.
std::filesystem::path RootFile(const std::string& name);

// The bytes of a fixture, by its path below tests/ ("testdefs/fixtures/mixed_tests.ini", or
// "../data/app/Test_INFO.ini" for a file the program ships);
// aborts when it cannot be read, since the target would fuzz nothing useful.
std::string FixtureBytes(const std::filesystem::path& belowTests);

// The input as text.
inline std::string_view InputText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The parts of a text between separators (an empty part where two meet).
std::vector<std::string_view> SplitParts(std::string_view text, char separator);

}  // namespace lumora::fuzz
