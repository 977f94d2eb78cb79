// The optics controller of the 96, 384, 48 and 192-well instruments (controller channel 2):
// versions and channel configuration, parameter blocks, measurement count and blocks,
// camera pictures (taken on request, during a run in picture mode, and from the frame
// archive), the memory test and the exposure and geometry commands.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>

#include "instrument/bulk_sink.h"
#include "instrument/frame_renderer.h"
#include "instrument/optics_core.h"

namespace lumora::instrument {

struct OpticsSettings {
    std::string version = "OPTICS 3.12";
    std::string hardware = "HW v3.0";
    // The 640 x 480 optics: firmware 4.00, whose blocks carry no channel offsets.
    static OpticsSettings V4() { return {"OPTICS 4.00", "HW v4.0"}; }
};

class PlateOptics : public Controller, public OpticsCore {
public:
    PlateOptics(PlateKind kind, OpticsSettings settings, unsigned fittedChannels, OpticalParameters params,
                MeasurementStore store, std::shared_ptr<const PlateScenario> plate, BulkSink* bulk);

    void AdvanceTo(double t) override { now_ = std::max(now_, t); }
    std::optional<std::string> Handle(const CommandText& cmd, double now) override;

    // Vendor request 0x21: take a picture with the current filter, projector and exposure.
    void StartCapture(double now);
    // Vendor request 0x23: bit 0x04 a picture is ready, bit 0x08 a measurement is running.
    std::uint8_t StatusBits(double now) const;

    void SetFilterPositionQuery(std::function<int()> q) { filterPosition_ = std::move(q); }
    void SetTemperatureQuery(std::function<double()> q) { temperature_ = std::move(q); }

protected:
    void PendingStarted(const StoredMeasurement& m, double time, double duration) override;
    bool KeepFrames() const override { return keepFrames_; }

private:
    struct QueuedPicture {
        double readyAt = 0.0;
        FramePicture picture;
    };

    std::string Picture();
    std::string ArchivedPicture(long number);
    std::string WellValuesBlock(long part);
    FramePicture LivePicture();
    FramePicture PictureOf(const StoredMeasurement& m, int channel, int exposure, std::uint64_t key) const;
    std::string SetExposures(const CommandText& cmd);

    OpticsSettings settings_;
    BulkSink* bulk_;
    double now_ = 0.0;
    std::deque<QueuedPicture> pictures_;
    std::optional<FramePicture> last_;
    bool pictureMode_ = false;  // "FMODE 1": the pictures of run measurements are kept for the host
    bool keepFrames_ = false;   // "DPIC 1": the pictures of run measurements go to the frame archive
    int led_ = 0;               // "FLED n": 0 off, else projector n - 1
    int exposureUnits_ = 0;     // "FEXP"; until one is sent, Fam's first exposure
    int brightness_ = 200;      // "FLT"
    std::uint64_t captures_ = 0;
    std::map<int, unsigned> testMemory_;
    std::function<int()> filterPosition_;
    std::function<double()> temperature_;
};

}  // namespace lumora::instrument
