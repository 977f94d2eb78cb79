// The folder dialog of the operator, options and preferences dialogs and the calibration
// exports.
#pragma once

#include <string>

namespace lumora {

// With special-folder id -1 asks the user for a folder (owned by the active window, opened on
// `startFolder` when it is not empty); with another id looks that folder up without asking.
// True with the folder's path in `path`; false with `path` empty when the dialog was
// cancelled or the special folder does not exist.
bool BrowseForFolder(std::string& path, const std::string& title, const std::string& startFolder, int specialFolderId);

}  // namespace lumora
