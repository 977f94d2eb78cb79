// Whether the run on the instrument is paused: set by the run's pause button (and a run taken
// up in pause), read by the windows that may use the instrument only while its run waits (the
// optics forms, also from other threads).
#pragma once

#include <atomic>

namespace lumora {

extern std::atomic<bool> RunPaused;

}  // namespace lumora
