// Versions of files and the comparison of version texts; on Linux only the suite's own
// programs and libraries have a version: the build version of the suite.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumora {

struct FileVersion {
    unsigned Major = 0;
    unsigned Minor = 0;
    unsigned Release = 0;
    unsigned Build = 0;
    // File flags word; bit 1 (value 2) marks a pre-release build.
    unsigned Flags = 0;
};

inline constexpr unsigned kPreReleaseFlag = 2;

// The version of a file: the build version for the running program's own file and for the
// suite's programs and libraries in the suite's program and library folders; nothing for
// any other file and for a file that does not exist.
std::optional<FileVersion> ReadFileVersion(const std::filesystem::path& file);
// The same with the folders that hold the suite's programs and libraries given explicitly.
std::optional<FileVersion> ReadFileVersion(const std::filesystem::path& file,
                                           std::span<const std::filesystem::path> suiteFolders);

// "major.minor" with the short flag, else "major.minor.release.build".
std::string FormatVersionText(const FileVersion& version, bool shortForm);

// FormatVersionText of the file's version; empty when the file has none.
std::string GetFileVersionText(const std::filesystem::path& file, bool shortForm);

// The number that "major.minor" reads as (8.10 gives 8.1), with the file flags in `flags`;
// 0 when the file has no version, and `flags` is then left as it was.
double GetFileVersionNumber(const std::filesystem::path& file, unsigned& flags);

// a x 1000 + b x 100 + c x 10 + d of a version text a.b.c.d, as result files store it: a part
// of two digits carries into the next place and a text of fewer parts repeats its last part
// (8.3 gives 8333). Not for comparisons: 7.10.0.0 and 8.0.0.0 give the same number.
int VersionToNumber(std::string_view text);

// Compares two version texts by their four parts as numbers (a missing or unreadable part
// counts 0): below 0 when a is older, 0 when equal, above 0 when a is newer.
int CompareVersionTexts(std::string_view a, std::string_view b);

}  // namespace lumora
