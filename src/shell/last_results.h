// The list of the last opened result files, kept in "LastRes.ini" of the program folder
// (section "Archive", keys "_0", "_1", ... in order).
#pragma once

#include <string>
#include <vector>

namespace lumora {

// Values of "_0" to "_9" up to the first empty one (a missing file or section gives none).
std::vector<std::string> LoadLastResults(const std::string& applicationDir);

// Writes "_n" for each item, the path as it is (the items are paths, never menu captions, so a
// "&" in them belongs to a folder or file name); keys beyond the items are left as they are.
// Throws platform::FileError when the file cannot be written.
void SaveLastResults(const std::string& applicationDir, const std::vector<std::string>& items);

}  // namespace lumora
