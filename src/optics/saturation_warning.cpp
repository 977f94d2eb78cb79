/*
 * Defines the one program-wide flag, atomic so that threads can share it.
 */
#include "optics/saturation_warning.h"

namespace lumora {

std::atomic<bool> ShowSaturationWarning{true};

}  // namespace lumora
