// The program-wide state of the connected instrument that the instrument link and the run
// read from every thread: connection, run state, serial, the chosen device's index, and what
// the identification read (firmware versions, block type). The device type lives in
// MainForm() (shell/main_state.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace lumora {

struct InstrumentState {
    std::atomic<bool> DeviceConnected{false};  // an instrument is open and identified
    std::atomic<bool> DeviceReady{false};      // the last "RDEV" answer was 5 or 7
    std::atomic<int> DeviceState{0};           // 0 idle, 1 running, 2 paused, 3 storage, 4 warming up
    std::atomic<bool> RunActive{false};        // a run is being followed on line
    std::atomic<bool> RunStarted{false};       // this program started the run
    std::atomic<bool> CheckStartTemperature{false};
    std::atomic<int> CurrentBlock{0};
    std::atomic<int> CurrentCycle{0};
    // Written by the GUI thread only.
    std::string DeviceSerial;
    int DeviceIndex = -1;       // interface index of the chosen plate instrument
    int BulkDeviceIndex = -1;   // that of the chosen 32-position instrument
    int PreviousBlock = 0;
    bool BlockChanged = false;
    bool LevelProgressVisible = false;
    bool FirstStatusRead = false;
    double DisplayVersion = 1.0;
    // Read at identification (TMainForm's members in the design).
    double OpticsVersion = 0, ThermoVersion = 0, MotorVersion = 0;
    std::string OpticsVersionText;
    bool OpticsV4 = false;
    std::uint8_t BlockType = 255;
    bool DisplaySaveOk = false;
    int LevelBlock = 0, LevelIndex = 0, LevelState = 0;
};

// The program-wide instance.
InstrumentState& Instrument();

}  // namespace lumora
