// Base64 (RFC 4648 alphabet, "=" padding) of the texts that tests, result files and the XML
// protocol keep in encoded form.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// 4 characters for every started group of 3 bytes; "=" fills the last group.
std::string EncodeBase64(std::span<const std::uint8_t> bytes);
std::string EncodeBase64(std::string_view bytes);

// All decoded bytes, the zero bytes that padding gives included. "=" counts as the value 0
// wherever it stands in a group. Nothing when the text is not base64: a length that is not a
// multiple of 4, or a character outside the alphabet.
std::optional<std::vector<std::uint8_t>> DecodeBase64Bytes(std::string_view text);

// The decoded bytes read as a text: up to the first zero byte. Nothing for malformed text.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace lumora
