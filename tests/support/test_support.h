// Test helpers: a fresh settings root per test process (and per test, root_per_test.h),
// temporary folders and fixture paths.
#pragma once

#include <filesystem>
#include <string>

namespace lumora::test {

// Makes a fresh folder under the system temp folder and points LUMORA_ROOT at it.
// Called by the test mains before any test runs; returns the folder. With the variable below
// set, the process takes that folder instead and never removes it.
inline constexpr const char* kSharedRootVariable = "LUMORA_TEST_SHARED_ROOT";
std::filesystem::path MakeFreshRoot();

// Ends the device servers that the main programs of this test process started in its root or
// in a test's root inside it (they outlive the main program by design). RemoveFreshRoot calls it first.
void EndDeviceServers();

// Removes the root made by MakeFreshRoot unless LUMORA_KEEP_TEST_ROOT is set.
void RemoveFreshRoot();

// A temporary folder removed at scope end, made in the system temp folder or in the given folder.
class TempDir {
public:
    TempDir();
    explicit TempDir(const std::filesystem::path& parent);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Reads a whole file as bytes; throws std::runtime_error when it cannot.
std::string ReadFileBytes(const std::filesystem::path& file);
// Writes bytes to a file, creating parent folders; throws std::runtime_error when it cannot.
void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes);

// Folder of the suite's programs in the build (lumora-instrument, Varnoket, Zentrivo).
std::filesystem::path BinDir();

}  // namespace lumora::test

// Path of a fixture file kept beside the calling test's sources.
#define LUMORA_FIXTURE(name) (std::filesystem::path(LUMORA_TEST_SOURCE_DIR) / "fixtures" / (name))
