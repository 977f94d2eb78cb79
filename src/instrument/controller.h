// The common face of the instrument's internal controllers (thermal, optics, drive and lid,
// display, memory card): each keeps its own state, follows device time and answers the
// command lines addressed to it.
#pragma once

#include <optional>
#include <string>

#include "instrument/command_text.h"

namespace lumora::instrument {

class Controller {
public:
    virtual ~Controller() = default;
    // Brings the state up to device time t (seconds); t never goes back.
    virtual void AdvanceTo(double t) = 0;
    // The answer to one command, without the controller prompt; nothing when the word is
    // not one this controller knows.
    virtual std::optional<std::string> Handle(const CommandText& cmd, double now) = 0;
};

// What a run measurement is, as the thermal controller tells the optics.
struct MeasurementEvent {
    int kind = 1;        // 1 amplification, 2 dT normalisation, 3 melting
    int block = 1;       // 1-based program block
    int cycle = 0;       // 0-based cycle of that block
    int level = 0;       // 0-based level within the block
    double temperature = 0.0;  // block temperature, degrees C
};

class MeasurementListener {
public:
    virtual ~MeasurementListener() = default;
    // A program start clears the measurements of the previous run.
    virtual void RunStarted(double time) = 0;
    // The optics begins a measurement that takes `duration` device seconds.
    virtual void MeasurementStarted(const MeasurementEvent& event, double time, double duration) = 0;
    virtual void MeasurementDone(const MeasurementEvent& event, double time) = 0;
    // The program ended or was stopped; a measurement under way is abandoned.
    virtual void RunStopped(double time) = 0;
};

}  // namespace lumora::instrument
