/*
 * Maps numeric folder ids to places in the user's home and deletes folder trees, reporting failure
 * through return values. A lookup prefers what the session states, in environment variables or the
 * user-dirs file, falls back to the customary names under HOME, and is accepted only if the folder
 * exists.
 */
#include "shell/folders.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "shell/text_lines.h"

namespace fs = std::filesystem;

namespace lumora {
namespace {

std::optional<fs::path> EnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset, so the caller's default applies.
    if (value == nullptr || *value == '\0') return std::nullopt;
    return fs::path(value);
}

// A folder named in the user's user-dirs.dirs ("XDG_DESKTOP_DIR=\"$HOME/Desktop\""), which
// desktops write in the user's language.
std::optional<fs::path> UserDir(const fs::path& home, const fs::path& configHome, const std::string& key) {
    // A file that cannot be opened yields no lines, and the function then returns nothing.
    std::ifstream file(configHome / "user-dirs.dirs");
    std::string line;
    while (std::getline(file, line)) {
        line = TrimText(line);
        if (!line.starts_with(key + "=")) continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // The rest after "$HOME" begins with "/", and joining an absolute path would discard home.
        // relative_path() removes that slash: "$HOME/Desktop" gives "Desktop" under home.
        if (value.starts_with("$HOME")) return home / fs::path(value.substr(5)).relative_path();
        // Any other relative value is passed over and the search goes on to later lines.
        if (value.starts_with("/")) return fs::path(value);
    }
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> SpecialFolderPath(int id) {
    const auto home = EnvironmentPath("HOME");
    // Without HOME nothing is returned, even for ids whose own XDG variable is set.
    if (!home) return std::nullopt;
    const fs::path configHome = EnvironmentPath("XDG_CONFIG_HOME").value_or(*home / ".config");
    std::optional<fs::path> folder;
    switch (id) {
        case kSpecialFolderDesktop:
            folder = UserDir(*home, configHome, "XDG_DESKTOP_DIR").value_or(*home / "Desktop");
            break;
        case kSpecialFolderDocuments:
            folder = UserDir(*home, configHome, "XDG_DOCUMENTS_DIR").value_or(*home / "Documents");
            break;
        case kSpecialFolderAppData: folder = configHome; break;
        case kSpecialFolderLocalAppData:
            folder = EnvironmentPath("XDG_DATA_HOME").value_or(*home / ".local" / "share");
            break;
        case kSpecialFolderProfile: folder = *home; break;
        default: return std::nullopt;
    }
    std::error_code ec;
    // The test also covers the defaults, so a guessed "Desktop" that is not there is never
    // returned.
    if (!fs::is_directory(*folder, ec)) return std::nullopt;
    return folder;
}

int DeleteFolder(const fs::path& folder) {
    if (folder.empty()) return EINVAL;
    std::error_code ec;
    // Looks at the link itself and not its target. For a link to a folder, remove_all then removes
    // just the link, and a dangling link still counts as present.
    const auto status = fs::symlink_status(folder, ec);
    if (ec) return ec.value();
    // remove_all treats a missing path as success with nothing removed, so absence has to be
    // reported before it.
    if (!fs::exists(status)) return ENOENT;
    fs::remove_all(folder, ec);
    return ec ? ec.value() : 0;
}

}  // namespace lumora
