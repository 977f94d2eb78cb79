// The stop of a run (TOn_Line::Stop_ButtonClick) without the frame: the instrument's fault
// state, the run-file errors, the end message or question chosen by the instrument's state,
// and the steps that close the run in their order. What the windows do comes through hooks;
// the caller goes on to the analysis, the protocol page or the close that the result names.
#pragma once

#include <functional>
#include <string>

#include "device/instrument_link.h"
#include "run/online_messages.h"

namespace lumora {

enum class StopBoxIcon { Information, Warning, Error };
enum class StopAnswer { Yes, No, Cancel };

struct RunStopHooks {
    // The main window shown, restored, focused and brought to the front.
    std::function<void()> RaiseMainWindow;
    // A box captioned Attention_str.
    std::function<void(StopBoxIcon, const std::string& text)> Show;
    // The time labels of the on-line frame written for a program that has run to its end
    // (nothing left), before the box that says so.
    std::function<void()> ShowProgramEnd;
    // StopMsg_1_str: Yes, No or Cancel (the default).
    std::function<StopAnswer(const std::string& text)> AskStop;
    // RejimeOffDevice_str with OK (true) or Cancel, confirmed by itself after a while.
    std::function<bool(const std::string& text)> AskSwitchOff;
    // TOn_Line::ReportDeviceError.
    std::function<void(unsigned flags)> ReportDeviceError;
    std::function<bool()> OffDeviceChecked;
    std::function<void()> UncheckOffDevice;
    // The video window's Manual_createImage unchecked when checked.
    std::function<void()> StopFrames;
    // TOn_Line::StopOnLine.
    std::function<void()> StopOnLine;
    // The polling thread's pass under way ended and every measurement the instrument still
    // holds fetched and appended, so the file is finished over all of them.
    std::function<void()> EndPolling;
    std::function<void()> FinishRunResultFile;
    std::function<void()> CloseDeviceLog;
    // The checksum line appended to the chosen result file.
    std::function<void()> SealResultFile;
    // The run gauge hidden and the fifth status panel blanked.
    std::function<void()> HideRunGauge;
    // The instrument's display cleared (DisplayText with an empty text and its clear flag).
    std::function<void()> ClearDisplay;
    // Timer_Fluor stopped and Image_Fluor hidden.
    std::function<void()> StopFluorMarker;
    // TMainForm::LisNotify: 1 finished, 2 finished with an error.
    std::function<void(int kind, const std::string& errorText)> LisNotify;
};

struct RunStopContext {
    InstrumentLink* Link = nullptr;
    int DeviceType = 0;
    const OnLineMessages* Texts = nullptr;
    // TMainForm::ResultFileErrors of the run.
    unsigned ResultFileErrors = 0;
    // Set once the run's closing notification went to the LIS; a later stop with nothing
    // followed then leaves that notification in place. The run start clears it.
    bool* RunNotified = nullptr;
    RunStopHooks Hooks;
};

// What the caller does after the stop.
enum class StopEnd { Nothing, OpenAnalysis, ReturnToProtocol, CloseMainWindow };

// The instrument's fault state: "RSTS" (status bits 0xC000 a fault) and "RFLT" for the code.
struct InstrumentFault {
    bool Fault = false;
    unsigned Status = 0, Code = 0;
    std::string Details;  // " (0x<status>)" and, when the code came, ":0x" and the code
};
InstrumentFault ReadInstrumentFault(InstrumentLink& link);

StopEnd StopRun(RunStopContext& context);

}  // namespace lumora
