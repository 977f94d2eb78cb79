// The run controls of the on-line frame without the frame: the thermal commands of pause,
// continue, skip and stop for the instrument kind, adding cycles to the running block (the
// program line and the arrays that grow with it), the phase and time texts the frame shows,
// the run-file error report, and the level progress drawn on the instrument's display.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "device/instrument_link.h"
#include "programs/program_text.h"
#include "run/running_arrays.h"

namespace lumora {

// Add_ButtonClick's program step: the block-ending line ("XCYC ", "XHLD" or "XPAU") counted
// from 1 that is the current block, when it is a cycle line, with n more cycles. Nothing when
// n is 0, the lines are empty, or the block is a hold or pause block or does not exist.
// The new program is read as the run will follow it: `Range` names the line at which it goes
// beyond what the instrument can run (the addition must then not be sent).
struct AddedCycles {
    std::vector<std::string> Lines;
    int CycleCount = 0;  // the block's new count, sent as "XSC <count>"
    InfoProgram Summary;
    ProgramRangeError Range;
};
std::optional<AddedCycles> AddCyclesToProgram(const std::vector<std::string>& lines, int currentBlock, int n);

// The arrays' capacity after cycles were added: the program's measurement count (1 when 0),
// never below the capacity they had.
int CapacityAfterAddingCycles(int programMeasurements, int capacity);
// Reallocates every run array for `capacity` measurements, keeping what they held (the
// caller holds RunArraysLock). False, leaving the arrays as they were, when the capacity is
// not larger or the memory cannot be had.
bool GrowRunningArrays(RunningArrays& arrays, int capacity);

// Timer_Regime's text: the phase word that `shapeText` holds (pause, storage, then warm-up; the
// last match counts; compared case-blind), "...", three blanks and the phase's duration.
std::string RegimeText(const std::string& shapeText, const std::string& pause, const std::string& storage,
                       const std::string& warmingUp, int seconds);

// The time labels' modes: what TimeLabelModes selects.
enum TimeLabelMode { kTimeNow = 0, kTimeStart = 1, kTimeLeft = 2, kTimeElapsed = 3, kTimeEnd = 4 };
struct TimeLabelValues {
    std::string Now;  // the clock time
    std::string StartText, EndText;
    int TimeLeft = 0, TimeElapsed = 0;
};
std::string TimeLabelText(int mode, const TimeLabelValues& values);
// A clock time as the labels show it ("h:nn:ss").
std::string ClockTimeText(std::chrono::system_clock::time_point when);

// TOn_Line::ReportDeviceError's texts for the run-file error flags: the warning with
// ":(0x<flags>)" at its first carriage return (at its end when it has none), and the device
// log line: a line feed, the time, "> error_code" and the same suffix.
struct DeviceErrorReport {
    std::string Message;
    std::string LogLine;
};
DeviceErrorReport MakeDeviceErrorReport(const std::string& warningRun, unsigned flags, const std::string& timeText);
// Writes the report's line to the device log; a closed log is opened for append at `logFile`
// and closed again. False when neither could be written.
bool WriteDeviceErrorLine(DeviceLog& log, const std::filesystem::path& logFile, const std::string& line);

// The level progress timer's display command: the bar of the running level on the
// instrument's screen. Empty when the display draws its own screens (version 1.3 or later).
std::string LevelProgressCommand(int progress, int maximum, const std::string& rowText, double displayVersion);
// The command that clears the level area when the level gauge is hidden.
inline constexpr const char* kLevelAreaClear = "DFREC 0 230 128 200 65535 0 0";

}  // namespace lumora
