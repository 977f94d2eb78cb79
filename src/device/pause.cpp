/*
 * Supplies the pause that blocks the calling thread for real.
 */
#include "device/pause.h"

#include <thread>

namespace lumora {

PauseFunction RealPause() {
    return [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); };
}

}  // namespace lumora
