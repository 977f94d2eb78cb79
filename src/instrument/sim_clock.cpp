/*
 * Supplies device seconds, either from the steady clock times a factor or from a value moved by
 * hand under a mutex.
 */
#include "instrument/sim_clock.h"

#include <stdexcept>

namespace lumora::instrument {

ScaledClock::ScaledClock(double factor) : factor_(factor), start_(std::chrono::steady_clock::now()) {
    // The negated test also rejects NaN, which "factor <= 0.0" would let through.
    if (!(factor > 0.0)) throw std::invalid_argument("the clock factor must be above 0");
}

double ScaledClock::Now() const {
    const std::chrono::duration<double> real = std::chrono::steady_clock::now() - start_;
    // At factor 60, two real seconds give 120.
    return real.count() * factor_;
}

double ManualClock::Now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void ManualClock::Advance(double seconds) {
    std::lock_guard lock(mutex_);
    now_ += seconds;
}

void ManualClock::Set(double seconds) {
    std::lock_guard lock(mutex_);
    now_ = seconds;
}

}  // namespace lumora::instrument
