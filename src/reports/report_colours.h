// Colours as the biocenosis reports keep them for rows, marks and boxes: a Windows colour
// value, red in the low byte and blue in the high byte.
#pragma once

#include <cstdint>

namespace lumora::report_colour {

inline constexpr std::int32_t kWhite = 0xFFFFFF;
inline constexpr std::int32_t kRed = 0x0000FF;
inline constexpr std::int32_t kGreen = 0x008000;
inline constexpr std::int32_t kYellow = 0x00FFFF;
inline constexpr std::int32_t kLime = 0x00FF00;
inline constexpr std::int32_t kBlue = 0xFF0000;
inline constexpr std::int32_t kOrange = 0x0080FF;
inline constexpr std::int32_t kBrown = 0x004080;
inline constexpr std::int32_t kMagenta = 0xFF00FF;
inline constexpr std::int32_t kOlive = 0x408064;
inline constexpr std::int32_t kSilver = 0xC0C0C0;

}  // namespace lumora::report_colour
