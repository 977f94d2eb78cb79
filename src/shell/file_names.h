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

// The text as a part of one file name that gives the text back whole: every character that
// SafeFileNamePart would turn into "_", and "%" itself, is written as "%" and two upper-case
// hexadecimal digits. For names that are read back (a sample's report pictures).
std::string EscapedFileNamePart(std::string_view text);
// The text of such a part: only the "%" escapes that EscapedFileNamePart writes are decoded,
// every other character (a lone "%" of a name made elsewhere too) stays as it is.
std::string UnescapedFileNamePart(std::string_view part);

}  // namespace lumora
