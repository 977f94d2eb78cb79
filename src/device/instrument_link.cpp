/*
 * Turns a command for a controller into one complete exchange: choose the channel, open it, send
 * with retries, close it, then show and log the outcome. SendDeviceCommand holds CommandMutex from
 * open to close and Converse does the retrying inside it; the report follows after this hold is
 * released. Commands for the bulk target branch off to SendBulkCommand, which has its own timeout
 * and logging condition and does not take that mutex.
 */
#include "device/instrument_link.h"

#include <algorithm>

#include "shell/preferences.h"

namespace lumora {
namespace {

std::string WithoutChars(std::string text, std::string_view chars) {
    text.erase(std::remove_if(text.begin(), text.end(), [&](char c) { return chars.find(c) != std::string_view::npos; }),
               text.end());
    return text;
}

}  // namespace

// pause is moved only into pause_, which is declared after the channels and BulkDevice, so they
// are built from it while it still holds its function.
InstrumentLink::InstrumentLink(platform::UsbNoticeSink notifyWindow, platform::UsbDriver& driver, PauseFunction pause,
                               TMainFormState& mainForm, InstrumentState& state)
    : Device(notifyWindow, std::string(platform::kCyDevInterfaceClass), driver),
      OpticsChannel(Device, kTargetOptics, kPollCount, pause),
      ThermoChannel(Device, kTargetThermal, kPollCount, pause),
      MotorChannel(Device, kTargetMotor, kPollCount, pause),
      DisplayChannel(Device, kTargetDisplay, kPollCount, pause),
      BulkDevice(notifyWindow, driver, pause),
      pause_(std::move(pause)),
      mainForm_(mainForm),
      state_(state) {}

void InstrumentLink::SetDisplayButtonCallback(std::function<void()> callback) {
    std::lock_guard lock(displayButtonMutex_);
    displayButtonCallback_ = std::move(callback);
}

bool InstrumentLink::OpenDeviceLog(const std::filesystem::path& folder) {
    // Tested first because choosing a name can delete an old log; a repeated call must not advance
    // the rotation.
    if (DeviceLogFile.IsOpen()) return true;
    return DeviceLogFile.Open(MakeDeviceLogName(folder, state_.DeviceSerial));
}

CANChannels& InstrumentLink::ChannelOf(int target) {
    switch (target) {
        case kTargetOptics: return OpticsChannel;
        case kTargetMotor: return MotorChannel;
        case kTargetDisplay: return DisplayChannel;
        default: return ThermoChannel;
    }
}

void InstrumentLink::Report(const std::string& command, const std::string& shown, bool logIt) {
    AddMonitorLine(">" + command + "      " + shown);
    if (logIt && DeviceLogFile.IsOpen()) DeviceLogFile.WriteExchange(command, shown);
}

bool InstrumentLink::Converse(CANChannels& channel, int target, const std::string& line, std::string& reply,
                              std::string& reason) {
    bool ok = false;
    bool opened = false;
    // The retries do not multiply: once an open succeeds the line is sent at most twice, and two
    // failures do not lead to a reopen.
    for (int openTries = 2; !opened && openTries > 0; --openTries) {
        opened = channel.Open();
        if (opened) {
            for (int commandTry = 0; commandTry < 2 && !ok; ++commandTry) {
                reply.clear();
                ok = channel.Command(line, reply, CANChannels::kAnswerSize);
                if (!ok) pause_(std::chrono::milliseconds(100));
            }
            if (!ok) reason = " uC->Cmd()";
        } else {
            // exchange returns the old flag, so just the first refusal in this object's life runs
            // the callback, even if the second open succeeds.
            if (target == kTargetDisplay && !displayButtonDown_.exchange(true)) {
                std::lock_guard lock(displayButtonMutex_);
                if (displayButtonCallback_) displayButtonCallback_();
            }
            reason = " uC->Open()";
            pause_(std::chrono::milliseconds(100));
        }
    }
    return ok;
}

bool InstrumentLink::SendDeviceCommand(const std::string& command, std::string& answer, int target) {
    if (target == kTargetBulk) return SendBulkCommand(command, answer);
    const int deviceType = mainForm_.DeviceType;
    // answer is left untouched here, unlike on the later failures.
    if (deviceType == kDeviceType32) return false;
    if (target == kTargetDisplaySave) target = kTargetDisplay;
    // These types get the fixed text as a success, with no traffic, monitor line or log entry.
    if (target == kTargetDisplay && (deviceType == kDeviceType48 || deviceType == kDeviceType192)) {
        answer = kDisplayOffAnswer;
        return true;
    }
    std::string line = WithoutChars(command, "\r");
    CANChannels& channel = ChannelOf(target);
    bool ok = false;
    std::string reason;
    if (!Device.IsOpen()) {
        answer.clear();
        reason = " Cydev->Open()";
    } else {
        std::lock_guard lock(CommandMutex);
        std::string reply;
        bool unexpected = false;
        try {
            ok = Converse(channel, target, line, reply, reason);
        } catch (...) {
            unexpected = true;
        }
        // The channel is closed on every path, after an unexpected error too; an error of the
        // close itself fails the exchange as well.
        try {
            // A close that reports failure is tried once more after a reset; the second result
            // does not change the outcome.
            if (!channel.Close()) {
                channel.Reset();
                channel.Close();
            }
        } catch (...) {
            unexpected = true;
        }
        if (unexpected) {
            ok = false;
            answer = "-1";
            reason = " unknown";
        } else if (ok) {
            // The controller's prompt: three characters ending in '>'.
            if (reply.size() >= 3 && reply[2] == '>') reply.erase(0, 3);
            // A reply of T1>25 is passed on as 25, one without the prompt as it came.
            answer = reply;
        } else {
            answer = "-1";
        }
    }
    std::string shown = ok ? answer : std::string(ID_Lang == 0 ? kNoAnswerRu : kNoAnswerEn) + reason;
    // Until DeviceConnected is set, only successful exchanges are passed for logging; the monitor
    // is offered both kinds.
    Report(WithoutChars(line, "\r\n"), WithoutChars(shown, "\r\n"), state_.DeviceConnected || ok);
    return ok;
}

bool InstrumentLink::SendBulkCommand(const std::string& command, std::string& answer) {
    bool ok = false;
    try {
        std::string reply;
        ok = BulkDevice.Exchange(command + "\r", reply, kBulkCommandTimeout);
        answer = ok ? reply : "-1";
    } catch (const std::exception&) {
        ok = false;
        answer = "-1";
    }
    answer = WithoutChars(answer, "\r\n");
    const std::string shown = ok ? answer : kNoAnswerRu;
    // Logged just while a run is followed and the state is not idle; the monitor line does not
    // depend on either.
    Report(WithoutChars(command, "\r\n"), shown, state_.DeviceState != 0 && state_.RunActive);
    return ok;
}

}  // namespace lumora
