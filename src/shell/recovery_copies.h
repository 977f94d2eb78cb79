// The copies of unsaved analysis edits that a program ended with nobody to answer its close (by
// the system at a logout or shutdown, or under /NoMessages) keeps in the recovery folder of its settings root: their names, which fit whatever the run's
// file is called, and the list of the copies already named to the user at a start.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace lumora {

// "Zentrivo-recovery-" + the time ("yyyymmdd-hhmmss") + "-" + the process id + "-" + the run's
// file name without its folder, or "result" + `extension` when it has none. A long file name
// loses the end of its stem (whole characters), never its extension, so that the name stays
// within kRecoveryNameMax bytes, well inside what a folder entry holds with the temporary name
// of its safe write.
std::string RecoveryCopyName(const std::string& runFileName, const std::string& extension, long pid, const std::tm& now);
inline constexpr std::size_t kRecoveryNameMax = 180;

// The copies in the folder that no start has named yet, in name order (oldest first).
std::vector<std::filesystem::path> UnannouncedRecoveryCopies(const std::filesystem::path& folder);
// Notes the copies as named; false when the note could not be written.
bool MarkRecoveryCopiesAnnounced(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& copies);

// What a start tells about them: each copy with its folder.
std::string RecoveryCopiesText(const std::vector<std::filesystem::path>& copies);

}  // namespace lumora
