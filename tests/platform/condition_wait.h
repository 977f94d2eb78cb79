// Waiting in tests for something another process or thread does, with a generous time-out.
#pragma once

#include <chrono>
#include <thread>

namespace lumora::test {

inline constexpr std::chrono::seconds kGenerousTimeout{30};

// Checks the condition until it holds or the time-out passes; returns its last value.
template <typename Condition>
bool PollUntil(Condition condition, std::chrono::milliseconds timeout = kGenerousTimeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto pause = std::chrono::milliseconds(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace lumora::test
