// Where the suite keeps its files: the settings root, the program folder, runtime sockets and logs.
#pragma once

#include <filesystem>
#include <string>

namespace lumora::platform {

// LUMORA_ROOT, or ~/.local/share/lumora; created on first use.
std::filesystem::path SettingsRoot();

// Folder of the runtime sockets and lock files: $LUMORA_RUNTIME_DIR, else <root>/run.
// Created with mode 0700; refused (std::runtime_error) when owned by another user.
std::filesystem::path RuntimeDir();

// Folder of the running executable (from /proc/self/exe).
std::filesystem::path ExecutableDir();

// The installed data folder: $LUMORA_DATA_DIR, else <exe dir>/../share/lumora.
std::filesystem::path InstalledDataDir();

// Folder of the suite's shared libraries: $LUMORA_LIB_DIR, else <exe dir>/../lib.
std::filesystem::path LibraryDir();

// The program folder seeded from the installed data: <root>/app.
std::filesystem::path DefaultApplicationDir();

// Copies every installed data file that is missing from the program folder into it, and
// refreshes a file the user has not changed since it was seeded when the installed copy is
// newer (a manifest ".seeded" in the program folder remembers what was seeded); a file the
// user changed is left alone. Returns the program folder.
std::filesystem::path SeedApplicationDir();

// Log folder: <root>/logs, created on first use.
std::filesystem::path LogDir();
// The guest operator's result folder: <root>/results, created on first use, so that runs and
// reports of a new installation are not kept in the program folder.
std::filesystem::path ResultsDir();

// The folder of the copies of unsaved work kept when the system ends a program: <root>/recovery,
// with mode 0700; refused (std::runtime_error) when it cannot be made or belongs to another user.
std::filesystem::path RecoveryDir();

// Joins a folder and a file name written the original way ("\name" or "name").
std::filesystem::path JoinAppPath(const std::string& folder, const std::string& name);

}  // namespace lumora::platform
