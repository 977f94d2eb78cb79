// The pauses of the instrument link's retries, behind one function so that tests can count
// them instead of waiting.
#pragma once

#include <chrono>
#include <functional>

namespace lumora {

using PauseFunction = std::function<void(std::chrono::milliseconds)>;

// Sleeps the calling thread.
PauseFunction RealPause();

}  // namespace lumora
