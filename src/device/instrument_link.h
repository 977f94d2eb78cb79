// The instrument objects of one program and the one command routine every exchange goes
// through: SendDeviceCommand to a controller target (or to the 32-position instrument),
// with the command mutex, retries, the monitoring panel and the device log.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "device/bulk_dev.h"
#include "device/can_channels.h"
#include "device/command_set.h"
#include "device/cy_dev.h"
#include "device/device_log.h"
#include "device/instrument_state.h"
#include "device/monitor_panel.h"
#include "device/pause.h"
#include "shell/main_state.h"

namespace lumora {

class InstrumentLink {
public:
    static constexpr int kPollCount = 1000;
    static constexpr std::chrono::milliseconds kBulkCommandTimeout{5000};
    static constexpr const char* kDisplayOffAnswer = "flow data on Display_uC is off!";
    static constexpr const char* kNoAnswerRu = "прибор не отвечает на команду...";
    static constexpr const char* kNoAnswerEn = "device does not answer command...";

    // `notifyWindow` receives the USB arrival and removal notices of both instrument kinds.
    explicit InstrumentLink(platform::UsbNoticeSink notifyWindow = {},
                            platform::UsbDriver& driver = platform::DefaultUsbDriver(),
                            PauseFunction pause = RealPause(), TMainFormState& mainForm = MainForm(),
                            InstrumentState& state = Instrument());
    InstrumentLink(const InstrumentLink&) = delete;
    InstrumentLink& operator=(const InstrumentLink&) = delete;

    // One command line to a target (2 optics, 3 thermal, 4 drive and lid, 5 and 6 display,
    // -1 the 32-position instrument); true when an answer came. A failed exchange answers
    // "-1", or the empty text when no instrument is open. Callable from any thread.
    bool SendDeviceCommand(const std::string& command, std::string& answer, int target);
    bool SendDeviceCommand(const DeviceCommand& command, std::string& answer) {
        return SendDeviceCommand(command.text, answer, command.target);
    }
    // The 32-position instrument's exchange (carriage return appended, 5000 ms per try).
    bool SendBulkCommand(const std::string& command, std::string& answer);

    void AddMonitorLine(const std::string& text) { Monitoring.AddMonitorLine(text); }

    // The speed button D_uC: put down (for good) when the display controller refused its
    // channel; the callback tells the form.
    bool DisplayButtonDown() const { return displayButtonDown_; }
    // The callback runs on the thread of the exchange, under a lock that this setter takes
    // too: once the setter returned, the previous callback is not running and never runs again.
    void SetDisplayButtonCallback(std::function<void()> callback);

    // Opens the device log unless one is open: the next of the five rotating logs of the
    // connected instrument (DeviceSerial) in `folder` (DeviceLogFolder of the program folder).
    // True when a log is open afterwards.
    bool OpenDeviceLog(const std::filesystem::path& folder);
    void CloseDeviceLog() { DeviceLogFile.Close(); }

    void Pause(std::chrono::milliseconds ms) const { pause_(ms); }
    TMainFormState& MainFormState() { return mainForm_; }
    InstrumentState& State() { return state_; }

    CyDev Device;
    CANChannels OpticsChannel;
    CANChannels ThermoChannel;
    CANChannels MotorChannel;
    CANChannels DisplayChannel;
    BulkDev BulkDevice;
    // Keeps one controller exchange (open, commands, close) whole within the process; a
    // block transfer holds it across its command and its bulk phase.
    std::recursive_mutex CommandMutex;
    MonitorPanel Monitoring;  // the panel Panel_Monitoring
    DeviceLog DeviceLogFile;

private:
    CANChannels& ChannelOf(int target);
    // Opens the channel (2 tries) and sends the line (2 tries once open); the channel is left
    // for the caller to close.
    bool Converse(CANChannels& channel, int target, const std::string& line, std::string& reply, std::string& reason);
    // Shows and logs one exchange.
    void Report(const std::string& command, const std::string& shown, bool logIt);

    PauseFunction pause_;
    TMainFormState& mainForm_;
    InstrumentState& state_;
    std::atomic<bool> displayButtonDown_{false};
    std::mutex displayButtonMutex_;
    std::function<void()> displayButtonCallback_;
};

}  // namespace lumora
