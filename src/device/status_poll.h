// The main window's status timer without its window: the loss of the instrument, the
// identification of a newly opened one (firmware versions, serial, kind, optics, block type,
// display), the reopening of the last instrument, the run-state poll and the ready state.
// What the windows do (boxes, captions, the protocol frame, the optics reads) comes in hooks.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "device/instrument_link.h"

namespace lumora {

// Device type by the second character of the serial (blanks trimmed): 6 gives 1 (384 wells),
// 7 gives 3 (48), 8 gives 4 (192), anything else 0 (96).
int DeviceTypeFromSerial(std::string_view serial);

// The thermal block type: the "DLRS 9" answer's code (TY01 .. TY08 give 0 .. 7), else the
// lists of instruments that do not report it, else 255.
std::uint8_t ReadBlockType(InstrumentLink& link);
std::uint8_t BlockTypeOfAnswer(std::string_view answer);
std::uint8_t BlockTypeOfSerial(std::string_view serial);

enum class MessageIcon { Warning, Error };

// TMainForm::CountCurrentCycle: the cycle now running counted over the whole program, from the
// running program's cycle counts per block: the cycles of blocks 0 .. n - 1 that repeat, plus
// `cycle` when block n repeats.
int CountCurrentCycle(const std::vector<int>& blockCycleCounts, int n, int cycle);

// What a tick of a followed run gives the on-line frame.
struct RunStateShow {
    int DeviceState = 0;
    int CurrentBlock = 0;
    int CycleNumber = 0;      // CountCurrentCycle(CurrentBlock - 1, CurrentCycle + 1)
    int RemainingCycles = 0;  // the program's cycles less CycleNumber
    bool BlockChanged = false;  // the running block differs from the previous tick's
    // The running program's picture is redrawn with level LevelIndex + 1 marked (the level
    // began or ended holding).
    bool RedrawLevel = false;
    int LevelIndex = 0;
};

// The running program's cycles (RunProgramInfo).
struct RunProgramCycles {
    std::vector<int> BlockCycleCounts;
    int TotalCycles = 0;
};

struct StatusHooks {
    std::function<void(MessageIcon, const std::string& caption, const std::string& text)> ShowMessage;
    // Asks the device server to rescan (after a reopen).
    std::function<void()> RequestDeviceList;
    // Closes the error box left from the loss of the instrument (found by its caption).
    std::function<void(const std::string& caption)> CloseErrorBox;
    std::function<bool()> OpenDeviceLog;
    // The protocol frame's plate type box and its change handler (sets the plate geometry).
    std::function<void(int kind)> SetTypeProtocol;
    // The optics reads of the connection.
    std::function<int()> ReadChannelConfiguration;
    std::function<bool()> ReadOpticalParameters;
    std::function<void()> ReadCalibrationCoefficients;
    std::function<void()> LoadCrossTalkData;
    // Status-bar panel 6: serial and optics version.
    std::function<void(const std::string&)> SetDevicePanel;
    std::function<void()> RefreshProtocolGrid;
    // The main window's caption (the 32-position instrument's identification sets it).
    std::function<void(const std::string&)> SetCaption;
    // The pending "/Import" of the command line: taken (and cleared) by the identification,
    // which runs it when the instrument is idle.
    std::function<bool()> ImportPending;
    std::function<void()> RunImport;
    // The run's part of the tick (on-line frame): the program ended or reached storage on the
    // instrument; the start check failed; the first readable state is not idle.
    std::function<void()> StopRun;
    std::function<void()> StartCheckFailed;
    std::function<void()> RunFoundInProgress;
    // Every tick with a state read: the pause and regime display of the state (steps of the
    // pause button); while a run is followed and the instrument is not idle, the block, cycle
    // and level.
    std::function<void(int deviceState)> FollowPause;
    std::function<void(const RunStateShow&)> ShowRunState;
    std::function<RunProgramCycles()> RunCycles;
    // In storage: whether the run ends now (block at the storage temperature, no storage
    // temperature, or switch-off after the run chosen).
    std::function<bool()> StopAtStorage;
    // The on-line page is shown (no barcode start then).
    std::function<bool()> OnLinePageActive;
    // The start request made at the instrument with a plate barcode.
    std::function<void()> BarcodeStart;
};

class UsbStatusPoll {
public:
    UsbStatusPoll(InstrumentLink& link, StatusHooks hooks) : link_(link), hooks_(std::move(hooks)) {}

    // One tick of Timer_ReadUsbStatus (the window stops and restarts the timer around it).
    void Tick();
    // The parts of the tick.
    void IdentifyPlateInstrument();
    void IdentifyBulkInstrument();
    void Reconnect();
    // The window procedure's part: the removal of a device path.
    void DeviceRemoved(const std::string& path);

    StatusHooks& Hooks() { return hooks_; }

private:
    void FollowState(const std::string& answer);
    void Message(MessageIcon icon, const std::string& caption, const std::string& text);
    bool Send(const std::string& command, std::string& answer, int target) {
        answer.clear();
        return link_.SendDeviceCommand(command, answer, target);
    }

    InstrumentLink& link_;
    StatusHooks hooks_;
};

}  // namespace lumora
