/*
 * Gives fuzz targets a temporary settings root, fixture contents and input cut into parts.
 * UseFreshRoot has to run before RootFile.
 */
#include "support/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "support/test_support.h"

namespace lumora::fuzz {

void UseFreshRoot() {
    test::MakeFreshRoot();
    std::atexit(test::RemoveFreshRoot);
}

std::filesystem::path RootFile(const std::string& name) {
    const char* root = std::getenv("LUMORA_ROOT");
    // Without LUMORA_ROOT the name is taken below the current folder.
    return std::filesystem::path(root ? root : ".") / name;
}

std::string FixtureBytes(const std::filesystem::path& belowTests) {
    const std::filesystem::path file = std::filesystem::path(LUMORA_TESTS_DIR) / belowTests;
    try {
        return test::ReadFileBytes(file);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz target: fixture %s cannot be read: %s\n", file.c_str(), e.what());
        std::abort();
    }
}

// The parts are views into the caller's text, which must outlive them. "a,,b" gives "a", "" and
// "b"; an empty text gives one empty part.
std::vector<std::string_view> SplitParts(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

}  // namespace lumora::fuzz
