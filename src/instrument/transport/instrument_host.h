// One lumora-instrument process: the virtual instruments it hosts on one clock, each
// plugged in on the USB socket folder, their removal and re-arrival, and the text commands
// of the control socket (list, faults, plate changes, display, direct commands).
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "instrument/sim_clock.h"
#include "instrument/transport/usb_socket_server.h"
#include "instrument/virtual_instrument.h"

namespace lumora::instrument {

class InstrumentHost {
public:
    InstrumentHost(std::shared_ptr<const SimClock> clock, std::filesystem::path usbFolder);
    ~InstrumentHost();

    // Makes the instrument (its state under the settings root) and plugs it in. Throws
    // std::runtime_error or std::invalid_argument with the reason.
    VirtualInstrument& Add(const InstrumentConfig& config, std::shared_ptr<const PlateScenario> plate);
    VirtualInstrument* Find(const std::string& serial);
    std::vector<std::string> Serials();

    // Unplug and plug in again; false when there is no such instrument.
    bool Remove(const std::string& serial);
    bool Arrive(const std::string& serial);
    // Unplug after `after`, plug in again `gone` later (real time).
    void ScheduleRemoval(const std::string& serial, std::chrono::milliseconds after, std::chrono::milliseconds gone);

    // Moves every instrument to the clock and runs scheduled removals; the main loop calls it.
    void Tick();
    // One control-socket command line; the reply's lines end with "ok" or begin with "error:".
    std::string Command(const std::string& line);

    void SetLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

private:
    struct Hosted {
        std::unique_ptr<VirtualInstrument> instrument;
        std::unique_ptr<UsbSocketServer> server;
    };
    struct Scheduled {
        std::string serial;
        std::chrono::steady_clock::time_point at;
        bool plug;
    };

    Hosted* Lookup(const std::string& serial);
    std::string NextName(const InstrumentConfig& config);
    void ClearStale(const std::string& serial);
    void Plug(Hosted& h);
    void Log(const std::string& text) const;

    std::shared_ptr<const SimClock> clock_;
    std::filesystem::path usbFolder_;
    std::recursive_mutex mutex_;
    std::vector<Hosted> hosted_;
    std::vector<Scheduled> scheduled_;
    int sequence_ = 0;
    std::function<void(const std::string&)> log_;
};

}  // namespace lumora::instrument
