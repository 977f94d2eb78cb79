// One virtual instrument: its controllers behind the USB function the host sees (vendor
// requests on endpoint 0 with the controller channels, the bulk endpoints, descriptors and
// bus speed), its faults, and the persistence of what it keeps. Thread-safe: the transport
// serves several connections at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "instrument/bulk_sink.h"
#include "instrument/display_controller.h"
#include "instrument/drive_controller.h"
#include "instrument/fault_set.h"
#include "instrument/instrument_store.h"
#include "instrument/memory_card.h"
#include "instrument/plate_optics.h"
#include "instrument/position_optics.h"
#include "instrument/sim_clock.h"
#include "instrument/thermal_controller.h"
#include "platform/usb.h"

namespace lumora::instrument {

struct InstrumentConfig {
    PlateKind kind = PlateKind::Wells96;
    std::string serial;
    int blockType = 0;
    // Fitted optical channels, bit 0 Fam .. bit 4 Cy5.5 (the 32-position instrument has Fam and Hex).
    unsigned fittedChannels = 31;
    // The 640 x 480 optics (plate instruments): "FHW" answers "HW v4.0".
    bool opticsV4 = false;
};

// Outcome of one transfer as the transport reports it.
enum class TransferStatus { Ok, Timeout, Stall, Invalid };

// What the control socket reports of an instrument, taken under its lock.
struct InstrumentStatus {
    RunState state = RunState::Idle;
    int block = 0, cycle = 0, level = 0;
    double temperature = 0.0;
    int secondsLeft = 0;
    int measurements = 0;
};

struct TransferReply {
    TransferStatus status = TransferStatus::Ok;
    Bytes data;
};

class VirtualInstrument : public BulkSink {
public:
    // Loads what the instrument kept in `storeFolder`; throws std::runtime_error naming a damaged file.
    VirtualInstrument(InstrumentConfig config, std::shared_ptr<const SimClock> clock,
                      std::shared_ptr<const PlateScenario> plate, std::filesystem::path storeFolder);
    ~VirtualInstrument() override;

    const InstrumentConfig& Config() const { return config_; }
    std::string InterfaceClass() const;
    std::uint8_t InEndpoint() const;

    // The USB function. BulkIn waits up to the time-out for a message.
    TransferReply Control(const platform::UsbSetup& setup, const Bytes& outData);
    TransferReply BulkIn(std::uint8_t endpoint, std::size_t length, std::chrono::milliseconds timeout);
    TransferReply BulkOut(std::uint8_t endpoint, const Bytes& data);
    void ResetPipe(std::uint8_t endpoint);
    void ResetDevice();
    int Speed();
    // Wakes every waiting transfer and refuses new ones (the instrument is being unplugged).
    void Interrupt();
    // Plugged in again: the endpoints start empty, no channel is open.
    void Resume();

    // One command line to a controller channel (2..5), or to the 32-position instrument with
    // channel -1; the answer as the host would read it, "" when none came.
    std::string Exchange(int channel, const std::string& line);

    void InjectFault(const FaultRule& rule);
    void ClearFaults() { faults_.Clear(); }
    std::vector<FaultRule> Faults() const { return faults_.Rules(); }
    void SetPlate(std::shared_ptr<const PlateScenario> plate);
    void PressStart();
    void SetLidOpen(bool open);
    std::vector<std::string> DisplayScreen();
    InstrumentStatus Status();
    // Brings the controllers up to the clock (a ticker calls it so time-driven work is saved).
    void Tick();
    // Messages about persistence failures.
    void SetLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

    // Direct views for tests, which drive the instrument from one thread; call Tick() first.
    const ThermalController& Thermal() const { return *thermal_; }
    const OpticsCore& Optics() const;

    // BulkSink: the controllers' data for the host.
    void Send(Bytes message) override;
    void DiscardPending() override;
    std::optional<Bytes> TakeWritten() override;

private:
    struct ChannelHandle {
        int channel = 0;
        std::optional<std::string> answer;
    };
    struct Message {
        Bytes data;
        std::chrono::steady_clock::time_point availableAt;
    };

    void Sync();
    void LoadAndWire(const InstrumentStore& store);
    void Persist(const std::function<void()>& save, const std::string& what);
    std::optional<std::string> Answer(int channel, const std::string& line);
    TransferReply VendorIn(const platform::UsbSetup& setup);
    TransferReply VendorOut(const platform::UsbSetup& setup, const Bytes& data);
    TransferReply Descriptor(const platform::UsbSetup& setup) const;
    void SaveSettings();

    InstrumentConfig config_;
    std::shared_ptr<const SimClock> clock_;
    std::unique_ptr<InstrumentStore> store_;
    FaultSet faults_;
    std::function<void(const std::string&)> log_;

    std::mutex mutex_;
    std::condition_variable cv_;
    bool interrupted_ = false;
    std::unique_ptr<ThermalController> thermal_;
    std::unique_ptr<PlateOptics> optics_;
    std::unique_ptr<PositionOptics> positions_;
    std::unique_ptr<MemoryCard> card_;
    std::unique_ptr<DriveController> drive_;
    std::unique_ptr<DisplayController> display_;
    std::map<int, ChannelHandle> handles_;
    int nextHandle_ = 0x10;
    std::deque<Message> in_;
    std::optional<Bytes> written_;
    bool lidOpen_ = false;
};

}  // namespace lumora::instrument
