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
// Another window keeps the same file: under the file's lock it is read again, and the results it
// lists that this window neither holds nor removed (held in `base`, what this window last read
// or wrote) follow the items, ten at most. Throws platform::FileError when the file cannot be
// locked or written.
void SaveLastResults(const std::string& applicationDir, const std::vector<std::string>& items,
                     const std::vector<std::string>& base);

}  // namespace lumora
