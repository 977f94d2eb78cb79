// The text form of the registry store file (described in docs/platform.md).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/registry_tree.h"

namespace lumora::platform {

// First line of every store file.
inline constexpr std::string_view RegistryStoreSignature = "Lumora PCR registry store 1";

std::string SerializeRegistry(const RegNode& root);

// Parses a store file; an empty file is an empty store. Throws RegistryError naming the
// file and the line for anything that is not the format.
RegNode ParseRegistry(std::string_view bytes, const std::filesystem::path& file);

}  // namespace lumora::platform
