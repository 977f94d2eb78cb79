// Putting a text on the desktop clipboard.
#pragma once

#include <string>

namespace lumora {

// Empties the clipboard and puts the UTF-8 text on it as Unicode text (an empty text too).
void CopyTextToClipboard(const std::string& text);

}  // namespace lumora
