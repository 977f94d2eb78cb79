// The per-instrument settings made ready when an instrument is chosen: its registry key and
// its copies of the program folder's optics files.
#pragma once

#include <filesystem>
#include <string>

#include "platform/registry.h"

namespace lumora {

// True when the serial can name a registry key and files: letters, digits, "-" and "_" only
// (a serial comes from the instrument; "/" or ".." would reach outside the program folder).
bool SerialNamesFiles(const std::string& serial);

// Copies an older "\Parameters" key with its values and subkeys to "\Parameters_<serial>" when
// that key is missing (the older key remains) and copies "CoordinatesSize.dat", "Expo.dat" and "adc.dat" of the program folder to
// "<name>_<serial>.dat" where that copy does not exist yet. Nothing for an empty serial or one
// that cannot name files.
void PrepareDeviceParameters(platform::Registry& registry, const std::filesystem::path& appDir,
                             const std::string& serial);

}  // namespace lumora
