#include "device/run_pause.h"

namespace lumora {

std::atomic<bool> RunPaused{false};

}  // namespace lumora
