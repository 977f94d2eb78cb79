// Folders of the desktop session and the silent deletion of a folder tree.
#pragma once

#include <filesystem>
#include <optional>

namespace lumora {

// Special folders that the folder dialog's callers may name instead of asking the user.
enum SpecialFolder {
    kSpecialFolderNone = -1,
    kSpecialFolderDesktop = 0x0000,
    kSpecialFolderDocuments = 0x0005,
    kSpecialFolderAppData = 0x001A,
    kSpecialFolderLocalAppData = 0x001C,
    kSpecialFolderProfile = 0x0028,
};

// The folder of the session that the id names (XDG places under the home folder); nothing
// for an unknown id or a folder that does not exist.
std::optional<std::filesystem::path> SpecialFolderPath(int id);

// Deletes the folder with everything in it, at once and for good, without asking or showing
// anything. 0 when it is gone; otherwise the error number (ENOENT when there was nothing to
// delete, EINVAL for an empty path).
int DeleteFolder(const std::filesystem::path& folder);

}  // namespace lumora
