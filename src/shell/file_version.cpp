/*
 * Answers which version a file has and turns version texts into numbers or an order. No version is
 * read out of a file: ReadFileVersion decides whether the file belongs to the suite and, if so,
 * returns the constants built into this program. The text and number getters build on that answer,
 * while VersionToNumber and CompareVersionTexts work on plain text and treat missing parts
 * differently.
 */
#include "shell/file_version.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <system_error>

#include "platform/paths.h"
#include "platform/version_constants.h"
#include "shell/text_lines.h"

namespace fs = std::filesystem;

namespace lumora {
namespace {

// Files the suite builds and installs beside one another.
constexpr std::array<std::string_view, 6> kSuiteFiles = {
    "Zentrivo", "Varnoket", "lumora-instrument", "libSkelvane.so", "libTorlund.so", "libPellarix.so",
};

// An empty path stands for failure, such as a missing file or folder.
fs::path Canonical(const fs::path& path) {
    std::error_code ec;
    fs::path canonical = fs::canonical(path, ec);
    return ec ? fs::path() : canonical;
}

bool IsSuiteFile(const fs::path& canonicalFile, std::span<const fs::path> suiteFolders) {
    // On Linux this link leads to the running program's file, so that file is accepted whatever
    // its name or folder. Both sides are resolved, so reaching it through a link gives the same
    // answer.
    if (canonicalFile == Canonical("/proc/self/exe")) return true;
    const std::string name = canonicalFile.filename().string();
    bool known = false;
    for (auto suiteName : kSuiteFiles) known = known || name == suiteName;
    // The name alone is not enough: a file with a suite name in some other folder gets no version.
    if (!known) return false;
    const fs::path folder = canonicalFile.parent_path();
    for (const auto& suiteFolder : suiteFolders) {
        // A suite folder that cannot be resolved becomes an empty path, which never equals the
        // parent folder of a resolved file.
        if (folder == Canonical(suiteFolder)) return true;
    }
    return false;
}

FileVersion BuildVersion() {
    return {static_cast<unsigned>(platform::kVersionMajor), static_cast<unsigned>(platform::kVersionMinor),
            static_cast<unsigned>(platform::kVersionRelease), static_cast<unsigned>(platform::kVersionBuild),
            platform::kProgramFileFlags};
}

// The text after the first "." (nothing left when there is none).
std::string_view AfterFirstDot(std::string_view text) {
    // Without a dot the text comes back unchanged. VersionToNumber relies on this to repeat the
    // last part of a short version.
    const auto dot = text.find('.');
    return dot == std::string_view::npos ? text : text.substr(dot + 1);
}

}  // namespace

std::optional<FileVersion> ReadFileVersion(const fs::path& file, std::span<const fs::path> suiteFolders) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    const fs::path canonical = Canonical(file);
    if (canonical.empty() || !IsSuiteFile(canonical, suiteFolders)) return std::nullopt;
    return BuildVersion();
}

std::optional<FileVersion> ReadFileVersion(const fs::path& file) {
    const fs::path suiteFolders[] = {platform::ExecutableDir(), platform::LibraryDir()};
    return ReadFileVersion(file, suiteFolders);
}

std::string FormatVersionText(const FileVersion& version, bool shortForm) {
    std::string text = std::to_string(version.Major) + "." + std::to_string(version.Minor);
    if (!shortForm) text += "." + std::to_string(version.Release) + "." + std::to_string(version.Build);
    return text;
}

std::string GetFileVersionText(const fs::path& file, bool shortForm) {
    const auto version = ReadFileVersion(file);
    return version ? FormatVersionText(*version, shortForm) : std::string();
}

double GetFileVersionNumber(const fs::path& file, unsigned& flags) {
    const auto version = ReadFileVersion(file);
    // Returns before flags is touched, so the caller must set it beforehand.
    if (!version) return 0.0;
    flags = version->Flags;
    const std::string text = FormatVersionText(*version, true);
    double number = 0.0;
    // from_chars reads "." as the decimal point in any locale. The minor version becomes a
    // fraction, so 8.10 and 8.1 give the same number.
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

int VersionToNumber(std::string_view text) {
    double sum = 0.0;
    for (int round = 0; round < 4; ++round) {
        int part = -1;
        if (!ScanLeadingInt(text, part)) part = -1;
        sum = std::trunc(std::pow(10.0, 3 - round) * part + sum);
        text = AfterFirstDot(text);
    }
    // The sum is kept as a double and limited here, because converting a value outside the range
    // of int is undefined.
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

int CompareVersionTexts(std::string_view a, std::string_view b) {
    auto parts = [](std::string_view text) {
        std::array<long long, 4> values{};
        for (auto& value : values) {
            if (text.empty()) break;
            int part = 0;
            value = ScanLeadingInt(text, part) ? part : 0;
            const auto dot = text.find('.');
            text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
        }
        return values;
    };
    const auto left = parts(a);
    const auto right = parts(b);
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
    }
    return 0;
}

}  // namespace lumora
