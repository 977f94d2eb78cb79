// Device time of the virtual instruments: real time multiplied by the clock factor, or a
// clock that tests move by hand. Every controller reads the time from here, never from
// the system clock, so a run at factor 60 behaves exactly like one at factor 1, only faster.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>

namespace lumora::instrument {

class SimClock {
public:
    virtual ~SimClock() = default;
    // Device seconds since the clock was made.
    virtual double Now() const = 0;
    // How many device seconds pass in one real second.
    virtual double Factor() const = 0;
};

class ScaledClock : public SimClock {
public:
    explicit ScaledClock(double factor);
    double Now() const override;
    double Factor() const override { return factor_; }

private:
    double factor_;
    std::chrono::steady_clock::time_point start_;
};

class ManualClock : public SimClock {
public:
    double Now() const override;
    double Factor() const override { return 1.0; }
    void Advance(double seconds);
    void Set(double seconds);

private:
    mutable std::mutex mutex_;
    double now_ = 0.0;
};

}  // namespace lumora::instrument
