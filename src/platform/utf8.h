// Decoding and encoding of single UTF-8 characters, strict about malformed input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumora::platform {

struct Utf8Char {
    char32_t code = 0;
    size_t length = 1;  // bytes taken; 1 for a byte that starts no valid character
    bool valid = false;
};

// Decodes the character starting at pos (pos < text.size()). Overlong forms, surrogates,
// code points above U+10FFFF and truncated sequences are invalid.
Utf8Char DecodeUtf8(std::string_view text, size_t pos);

// Whether every character of the text is valid UTF-8.
bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 form of a code point (U+FFFD for one that has none).
void AppendUtf8(std::string& out, char32_t code);

}  // namespace lumora::platform
