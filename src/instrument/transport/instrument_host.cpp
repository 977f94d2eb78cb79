/*
 * Hosts virtual instruments, pairing each with a socket server that publishes it in the USB
 * folder. Adding one checks its serial, clears leftover files, builds the instrument and plugs it
 * in. Removal just unplugs the server; the instrument stays in hosted_, so a later arrival can
 * publish it again. The mutex is recursive because Tick holds it while calling Arrive and Remove,
 * which lock it again.
 */
#include "instrument/transport/instrument_host.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include <unistd.h>

#include "platform/usb_discovery.h"

namespace fs = std::filesystem;

namespace lumora::instrument {

InstrumentHost::InstrumentHost(std::shared_ptr<const SimClock> clock, fs::path usbFolder)
    : clock_(std::move(clock)), usbFolder_(std::move(usbFolder)) {
    fs::create_directories(usbFolder_);
    // Names sort in plug-in order; carry on after what earlier processes left.
    for (const auto& e : fs::directory_iterator(usbFolder_)) {
        const std::string name = e.path().filename().string();
        // atoi reads the leading digits and gives 0 where there are none, so "0007-cy-X.dev"
        // raises sequence_ to 7 and the next name starts with 0008, while a foreign file name
        // changes nothing.
        sequence_ = std::max(sequence_, std::atoi(name.c_str()));
    }
}

InstrumentHost::~InstrumentHost() {
    std::lock_guard lock(mutex_);
    for (auto& h : hosted_) h.server->Unplug();
}

void InstrumentHost::Log(const std::string& text) const {
    if (log_) log_(text);
}

std::string InstrumentHost::NextName(const InstrumentConfig& config) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", ++sequence_);
    return std::string(number) + (IsPlateInstrument(config.kind) ? "-cy-" : "-bulk-") + config.serial;
}

// Files of the same serial left by a process that died: their socket refuses, so they go.
void InstrumentHost::ClearStale(const std::string& serial) {
    const std::string tail = "-" + serial + ".dev";
    for (const auto& e : fs::directory_iterator(usbFolder_)) {
        const std::string name = e.path().filename().string();
        // The leading dash in the tail keeps serials apart: for serial 123, "0007-cy-123.dev"
        // matches but "0007-cy-9123.dev" does not.
        if (name.size() <= tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0) continue;
        const auto description = platform::ReadUsbDescription(e.path());
        if (description) {
            // A successful connection means a live process serves this serial, so Add fails before
            // it builds anything. A description that cannot be read skips this probe and is
            // deleted below.
            const int fd = platform::ConnectUsbSocket(e.path(), *description);
            if (fd >= 0) {
                ::close(fd);
                throw std::runtime_error("an instrument with the serial " + serial + " is already plugged in (" +
                                         e.path().string() + ")");
            }
            std::error_code ec;
            fs::remove(usbFolder_ / description->socketName, ec);
        }
        std::error_code ec;
        fs::remove(e.path(), ec);
    }
}

VirtualInstrument& InstrumentHost::Add(const InstrumentConfig& config, std::shared_ptr<const PlateScenario> plate) {
    std::lock_guard lock(mutex_);
    // A removed instrument still counts as a duplicate, because Remove keeps it in hosted_;
    // ClearStale would not notice it, having no live socket to reach.
    if (Lookup(config.serial) != nullptr) throw std::invalid_argument("the serial " + config.serial + " is given twice");
    if (const std::string why = CheckSerial(config.kind, config.serial); !why.empty()) throw std::invalid_argument(why);
    ClearStale(config.serial);
    Hosted h;
    h.instrument = std::make_unique<VirtualInstrument>(config, clock_, std::move(plate), InstrumentStore::FolderFor(config.serial));
    h.instrument->SetLog(log_);
    // Plugging comes before the push, so a throw leaves hosted_ unchanged. The instrument lives
    // behind a unique_ptr, so the server's reference and the returned one survive growth of the
    // vector.
    Plug(h);
    hosted_.push_back(std::move(h));
    return *hosted_.back().instrument;
}

// The name is fixed when a server is built, so each plug-in needs a new server and takes the next
// sequence number.
void InstrumentHost::Plug(Hosted& h) {
    h.server = std::make_unique<UsbSocketServer>(*h.instrument, usbFolder_, NextName(h.instrument->Config()));
    h.server->Plug();
    Log(h.instrument->Config().serial + " plugged in: " + h.server->DescriptionPath().string());
}

// The caller must hold mutex_. The pointer goes into the vector, so it must not be kept across an
// Add.
InstrumentHost::Hosted* InstrumentHost::Lookup(const std::string& serial) {
    for (auto& h : hosted_) {
        if (h.instrument->Config().serial == serial) return &h;
    }
    return nullptr;
}

VirtualInstrument* InstrumentHost::Find(const std::string& serial) {
    std::lock_guard lock(mutex_);
    Hosted* h = Lookup(serial);
    return h ? h->instrument.get() : nullptr;
}

std::vector<std::string> InstrumentHost::Serials() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& h : hosted_) out.push_back(h.instrument->Config().serial);
    return out;
}

bool InstrumentHost::Remove(const std::string& serial) {
    std::lock_guard lock(mutex_);
    Hosted* h = Lookup(serial);
    if (h == nullptr) return false;
    if (h->server->Plugged()) {
        h->server->Unplug();
        Log(serial + " removed");
    }
    return true;
}

bool InstrumentHost::Arrive(const std::string& serial) {
    std::lock_guard lock(mutex_);
    Hosted* h = Lookup(serial);
    if (h == nullptr) return false;
    // A device keeps its name only while it stays plugged in; it comes back under a new one.
    if (!h->server->Plugged()) {
        // Plugged() is also false after a Plug that threw once its listener was open; Unplug
        // clears up that half-open state and does nothing on a closed server.
        h->server->Unplug();
        Plug(*h);
    }
    return true;
}

void InstrumentHost::ScheduleRemoval(const std::string& serial, std::chrono::milliseconds after, std::chrono::milliseconds gone) {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    scheduled_.push_back({serial, now + after, false});
    // With after = 2000 and gone = 500 the unplug falls due at 2.0 s and the plug-in at 2.5 s. If
    // one late Tick finds both due, insertion order still runs the unplug first.
    scheduled_.push_back({serial, now + after + gone, true});
}

void InstrumentHost::Tick() {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    for (auto it = scheduled_.begin(); it != scheduled_.end();) {
        if (it->at > now) {
            ++it;
            continue;
        }
        const Scheduled s = *it;
        // The entry is erased before it runs, hence the copy; a failing action is logged once and
        // not tried again.
        it = scheduled_.erase(it);
        try {
            if (s.plug) {
                Arrive(s.serial);
            } else {
                Remove(s.serial);
            }
        } catch (const std::exception& e) {
            Log(s.serial + ": " + e.what());
        }
    }
    for (auto& h : hosted_) h.instrument->Tick();
}

}  // namespace lumora::instrument
