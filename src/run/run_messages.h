// The main window's run messages without the window: the last saved measurement kept in the
// instrument's registry key, and the channel text of the saturation warning.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "optics/saturation_warning.h"
#include "platform/registry.h"

namespace lumora {

// TMainForm::SaveLastMeasure: "LastSavedMeasure" under the instrument's key, the key made when
// missing. False (nothing written) when the serial cannot name a key or the store fails.
bool SaveLastMeasure(platform::Registry& registry, const std::string& serial, std::int64_t value);

// The channel text of MSG_EXPOSURE_WARNING's wParam: 1 "Hex", 2 "Fam", 3 "Hex и Fam"; any
// other value keeps `previous`.
std::string ExposureWarningChannels(std::int64_t wParam, const std::string& previous);

// The warning's texts and its opt-out flag: optics/saturation_warning.h.

}  // namespace lumora
