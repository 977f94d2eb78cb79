// Little-endian fields in the byte blocks the instrument sends and receives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumora::instrument {

using Bytes = std::vector<std::uint8_t>;

// One 512-byte block of the memory card, the parameter store or a measurement.
constexpr std::size_t kBlockSize = 512;
using Block = std::array<std::uint8_t, kBlockSize>;

inline void PutU16(std::uint8_t* at, unsigned value) {
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}
inline void PutS16(std::uint8_t* at, int value) { PutU16(at, static_cast<unsigned>(value) & 0xFFFF); }
inline void PutU32(std::uint8_t* at, std::uint32_t value) {
    PutU16(at, value & 0xFFFF);
    PutU16(at + 2, value >> 16);
}
inline unsigned GetU16(const std::uint8_t* at) { return static_cast<unsigned>(at[0]) | (static_cast<unsigned>(at[1]) << 8); }
inline int GetS16(const std::uint8_t* at) { return static_cast<std::int16_t>(GetU16(at)); }
inline std::uint32_t GetU32(const std::uint8_t* at) { return GetU16(at) | (static_cast<std::uint32_t>(GetU16(at + 2)) << 16); }

// A text field: the bytes up to the first zero, at most width bytes.
inline std::string GetText(const std::uint8_t* at, std::size_t width) {
    std::string out;
    for (std::size_t i = 0; i < width && at[i] != 0; ++i) out.push_back(static_cast<char>(at[i]));
    return out;
}
// Writes at most width - 1 bytes of the text followed by a zero.
inline void PutText(std::uint8_t* at, std::size_t width, const std::string& text) {
    std::size_t i = 0;
    for (; i + 1 < width && i < text.size(); ++i) at[i] = static_cast<std::uint8_t>(text[i]);
    at[i] = 0;
}

}  // namespace lumora::instrument
