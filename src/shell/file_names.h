// The character rule every file name built from outside text keeps (a barcode, a protocol
// number, a sample name).
#pragma once

#include <string>
#include <string_view>

namespace lumora {

// The text with every character a file name must not hold (path separators, ":*?"<>|", control
// characters) turned into "_"; leading dots and blanks are dropped, so that the name can reach
// no other folder. An empty result stays empty.
std::string SafeFileNamePart(std::string_view text);

}  // namespace lumora
