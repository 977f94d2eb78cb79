// The saturation warning of a running run: the run's polling reports a saturated channel, the
// exposure warning form shows it with its opt-out box.
#pragma once

#include <atomic>

namespace lumora {

// The warning's text before the channels, and its opt-out box.
inline constexpr const char* kExposureWarningText = "Внимание!   Произошло насыщение канала:  ";
inline constexpr const char* kExposureWarningOptOut = "Больше не показывать данное сообщение";
// Cleared by the warning's opt-out box: the senders of the warning stop sending it; a run
// start sets it again.
extern std::atomic<bool> ShowSaturationWarning;

}  // namespace lumora
