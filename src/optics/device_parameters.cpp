#include "optics/device_parameters.h"

#include <system_error>

#include "platform/file_io.h"
#include "platform/paths.h"
#include "shell/text_lines.h"

namespace lumora {

bool SerialNamesFiles(const std::string& serial) {
    if (serial.empty()) return false;
    for (const char c : serial) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

void PrepareDeviceParameters(platform::Registry& registry, const std::filesystem::path& appDir,
                             const std::string& serialText) {
    const std::string serial = TrimText(serialText);
    if (!SerialNamesFiles(serial)) return;
    const std::string key = platform::RegKey("\\Parameters_" + serial);
    if (!registry.KeyExists(key)) {
        // The older key stays: an older program version on this computer still reads it. With
        // no older key there is nothing to inherit, and no empty key is made.
        const std::string older = platform::RegKey("\\Parameters");
        if (registry.KeyExists(older)) registry.CopyKey(older, key);
    }
    for (const char* name : {"CoordinatesSize", "Expo", "adc"}) {
        const auto source = appDir / (std::string(name) + ".dat");
        const auto copy = appDir / (std::string(name) + "_" + serial + ".dat");
        std::error_code ec;
        if (!std::filesystem::exists(source, ec) || std::filesystem::exists(copy, ec)) continue;
        if (const auto bytes = platform::TryReadFileBytes(source)) {
            try {
                platform::WriteFileAtomically(copy, *bytes);
            } catch (const std::exception&) {
                // The copy is made again at the next choice of the instrument.
            }
        }
    }
}

}  // namespace lumora
