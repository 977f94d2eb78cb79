/*
 * Ends a run according to what the instrument reports. StopRun first reads the fault state and
 * reports errors, then lets the device state decide whether to close at once, ask the operator or
 * leave everything as it is. Where a run is to be closed, CloseRun stops the polling before it
 * finishes the file. The return value tells the caller where to go next, and RunNotified carries
 * over to later stops whether the closing notification was sent.
 */
#include "run/run_stop.h"

#include <cstdio>

#include "device/command_set.h"

namespace lumora {

namespace {

// Runs a hook only when it is set, so a caller may leave out those it has no use for.
template <typename F, typename... A>
void Call(const F& hook, A&&... args) {
    if (hook) hook(std::forward<A>(args)...);
}

// Step 6 of the stop: the run closed in the order its files and the instrument need.
void CloseRun(RunStopContext& c, const InstrumentFault& fault, const std::string& lisError) {
    RunStopHooks& h = c.Hooks;
    Call(h.StopFrames);
    Call(h.StopOnLine);
    // The pass under way must be over before the file is finished: it may still be
    // appending, and the measurements it has not fetched yet belong in the file.
    Call(h.EndPolling);
    std::string answer;
    // Turns back on what the run start switched off with "DSAV 0".
    if (c.DeviceType != kDeviceType32) c.Link->SendDeviceCommand("DSAV 1", answer, kTargetDisplaySave);
    Call(h.FinishRunResultFile);
    Call(h.CloseDeviceLog);
    // Must follow FinishRunResultFile: the checksum line belongs after the last content of the
    // file.
    Call(h.SealResultFile);
    Call(h.HideRunGauge);
    Call(h.ClearDisplay);
    c.Link->SendDeviceCommand("DREF", answer, kTargetDisplay);
    Call(h.StopFluorMarker);
    // The error text can be empty even with kind 2, because StopRun leaves it unset for fault code
    // 0x1000.
    Call(h.LisNotify, fault.Fault ? 2 : 1, fault.Fault ? lisError : std::string());
    if (c.RunNotified) *c.RunNotified = true;
}

}  // namespace

InstrumentFault ReadInstrumentFault(InstrumentLink& link) {
    InstrumentFault fault;
    std::string answer;
    if (!link.SendDeviceCommand("RSTS", answer, kTargetThermal)) return fault;
    // An answer that is not hexadecimal counts as status 0, and so as no fault, just like a
    // missing answer above.
    if (std::sscanf(answer.c_str(), "%x", &fault.Status) != 1) fault.Status = 0;
    // Either of the two top bits is enough: 0x4010 is a fault, 0x3FFF is not.
    if ((fault.Status & 0xC000) == 0) return fault;
    fault.Fault = true;
    char details[32];
    std::snprintf(details, sizeof details, " (0x%x)", fault.Status);
    fault.Details = details;
    answer.clear();
    // The answer is added to the text as it came, even if it does not parse; Code is then 0.
    // Status 0x8001 with the answer 1000 reads " (0x8001):0x1000".
    if (link.SendDeviceCommand("RFLT", answer, kTargetThermal)) {
        fault.Details += ":0x" + answer;
        if (std::sscanf(answer.c_str(), "%x", &fault.Code) != 1) fault.Code = 0;
    }
    return fault;
}

StopEnd StopRun(RunStopContext& c) {
    RunStopHooks& h = c.Hooks;
    const OnLineMessages& t = *c.Texts;
    InstrumentState& state = c.Link->State();
    Call(h.RaiseMainWindow);

    const InstrumentFault fault = ReadInstrumentFault(*c.Link);
    std::string lisError;
    // Code 0x1000 gets no emergency box, but Fault stays set and still selects the error texts
    // further down.
    if (fault.Fault && fault.Code != 0x1000) {
        lisError = t.EmergencyMsg_Error_str + fault.Details;
        Call(h.Show, StopBoxIcon::Error, lisError);
    }
    Call(h.ReportDeviceError, c.ResultFileErrors);

    // Copied once, so the check below and the switch decide on the same value.
    const int deviceState = state.DeviceState;
    if (!state.RunActive && deviceState == 0) {
        const std::string& text = fault.Fault ? t.StopMsg_Error_str : t.StopMsg_3_str;
        Call(h.Show, fault.Fault ? StopBoxIcon::Error : StopBoxIcon::Information, text);
        Call(h.CloseDeviceLog);
        // A run that was closed already keeps the notification its close sent.
        if (!c.RunNotified || !*c.RunNotified) {
            Call(h.LisNotify, 2, text);
            if (c.RunNotified) *c.RunNotified = true;
        }
        return StopEnd::Nothing;
    }

    switch (deviceState) {
        // RunActive is set here, since the check above has already returned for an idle instrument
        // without a run.
        case 0:
            if (!fault.Fault) Call(h.ShowProgramEnd);
            Call(h.Show, fault.Fault ? StopBoxIcon::Error : StopBoxIcon::Information,
                 fault.Fault ? t.StopMsg_Error_str : t.StopMsg_0_str);
            CloseRun(c, fault, lisError);
            return StopEnd::OpenAnalysis;
        case 1:
        case 2:
        case 4: {
            // A hook that is not set answers Cancel, which leaves the run going. Yes and No both
            // close it and differ only in where the caller goes next.
            const StopAnswer answer = h.AskStop ? h.AskStop(t.StopMsg_1_str) : StopAnswer::Cancel;
            if (answer == StopAnswer::Cancel) return StopEnd::Nothing;
            CloseRun(c, fault, lisError);
            return answer == StopAnswer::Yes ? StopEnd::OpenAnalysis : StopEnd::ReturnToProtocol;
        }
        case 3: {
            if (h.OffDeviceChecked && h.OffDeviceChecked()) {
                std::string answer;
                int willSwitchOff = 0;
                // The value stays 0 when the command fails and is put back to 0 when the answer is
                // no number, so only a clear 1 counts as a pending switch-off.
                if (c.Link->SendDeviceCommand("TGNS", answer, kTargetThermal) &&
                    std::sscanf(answer.c_str(), "%d", &willSwitchOff) != 1)
                    willSwitchOff = 0;
                if (willSwitchOff != 1) {
                    Call(h.UncheckOffDevice);
                    return StopEnd::Nothing;
                }
                // None of the switch-off paths calls CloseRun; on agreement the caller is told to
                // close the main window.
                if (h.AskSwitchOff && h.AskSwitchOff(t.RejimeOffDevice_str)) return StopEnd::CloseMainWindow;
                Call(h.UncheckOffDevice);
                return StopEnd::Nothing;
            }
            Call(h.ShowProgramEnd);
            Call(h.Show, StopBoxIcon::Information, t.StopMsg_2_str);
            CloseRun(c, fault, lisError);
            return StopEnd::OpenAnalysis;
        }
        // For any other state the run is left untouched, after the fault and file errors have been
        // reported.
        default:
            return StopEnd::Nothing;
    }
}

}  // namespace lumora
