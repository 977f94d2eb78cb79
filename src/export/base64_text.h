// Base64 of the report pictures the LIS package carries: the standard alphabet with "="
// padding, in lines of 64 characters separated by LF, without a final LF.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lumora {

std::string Base64OfBuffer(std::string_view bytes);
// The whole file; empty for an empty or unreadable file.
std::string Base64OfFile(const std::filesystem::path& file);

}  // namespace lumora
