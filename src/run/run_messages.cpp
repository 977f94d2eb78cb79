/*
 * Stores the last saved measurement in the registry key of one instrument, and turns the
 * saturation message's number into channel names.
 */
#include "run/run_messages.h"

#include "optics/device_parameters.h"

namespace lumora {

bool SaveLastMeasure(platform::Registry& registry, const std::string& serial, std::int64_t value) {
    // The serial becomes part of the key's path, so it is checked before the key is opened or
    // made.
    if (!SerialNamesFiles(serial)) return false;
    try {
        if (!registry.OpenKey(std::string(platform::RegistryBaseKey) + "\\Parameters_" + serial, true)) return false;
        registry.WriteInteger("LastSavedMeasure", static_cast<std::int32_t>(value));
        registry.CloseKey();
        return true;
    } catch (const platform::RegistryError&) {
        return false;
    }
}

std::string ExposureWarningChannels(std::int64_t wParam, const std::string& previous) {
    switch (wParam) {
    case 1: return "Hex";
    case 2: return "Fam";
    case 3: return "Hex и Fam";
    default: return previous;
    }
}

}  // namespace lumora
