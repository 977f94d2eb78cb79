// The program-wide state of the connected instrument that the instrument link and the run
// read from every thread: connection, run state and serial. The device type lives in
// MainForm() (shell/main_state.h).
#pragma once

#include <atomic>
#include <string>

namespace lumora {

struct InstrumentState {
    std::atomic<bool> DeviceConnected{false};  // an instrument is open and identified
    std::atomic<int> DeviceState{0};           // 0 idle, 1 running, 2 paused, 3 storage, 4 warming up
    std::atomic<bool> RunActive{false};        // a run is being followed on line
    std::string DeviceSerial;                  // written by the GUI thread only
};

// The program-wide instance.
InstrumentState& Instrument();

}  // namespace lumora
