// The checksum line that seals a result file straight from the instrument: "$HASH: $ " and the
// CRC-32 (ISO-HDLC, as zlib computes it) of every line above it, each followed by CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace lumora {

// CRC-32 with the reflected polynomial 0xEDB88320, initial value and final XOR 0xFFFFFFFF, from
// a 256-entry table; 0 for no bytes.
std::uint32_t Crc32(const void* bytes, std::size_t length);

// The file's text with the checksum line added (every line ended by CR LF).
std::string WithHashLine(std::string_view bytes);
// True when the text's last line holding "$HASH: $" carries the checksum of the other lines.
bool HasValidHashLine(std::string_view bytes);

// AppendHashLine: rewrites the file with the checksum line, through a temporary file in the
// same folder. Throws platform::FileError naming the file when it cannot be read or written.
void AppendHashLine(const std::filesystem::path& file);
// CheckHashLine: 1 when the file carries a matching checksum line, else 0 (also when the file
// cannot be read).
int CheckHashLine(const std::filesystem::path& file);

}  // namespace lumora
