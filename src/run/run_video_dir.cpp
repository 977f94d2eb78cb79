/*
 * Picks and prepares the frame folder, ignoring file system errors through the error code.
 */
#include "run/run_video_dir.h"

#include <string>
#include <system_error>

namespace lumora {

std::filesystem::path MakeRunVideoDir(const std::filesystem::path& base) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(base, ec);
    const auto folder = [&](int n) { return base / ("Video_" + std::to_string(n)); };
    // With folders 0, 1, 2 and 4 present it takes 3 and removes 4, leaving the next run's gap.
    int n = 0;
    while (n < 4 && fs::exists(folder(n), ec)) ++n;
    fs::create_directories(folder(n), ec);
    const fs::path next = folder((n + 1) % 5);
    if (fs::exists(next, ec)) fs::remove_all(next, ec);
    return folder(n);
}

}  // namespace lumora
