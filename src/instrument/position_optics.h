// The 32-position instrument's own controller (its commands without "+"): serial and
// version, lid state, stored measurement lines, optical parameters, calibration
// coefficients, exposures and the frame measurement with its picture rows. Data answers go
// to the read pipe as one message of their length; text answers are returned.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "instrument/bulk_sink.h"
#include "instrument/optics_core.h"

namespace lumora::instrument {

class PositionOptics : public Controller, public OpticsCore {
public:
    PositionOptics(std::string serial, std::string version, OpticalParameters params, MeasurementStore store,
                   std::shared_ptr<const PlateScenario> plate, BulkSink* bulk);

    void AdvanceTo(double t) override { now_ = std::max(now_, t); }
    // An empty answer means the data went to the read pipe instead.
    std::optional<std::string> Handle(const CommandText& cmd, double now) override;

    void SetLidQuery(std::function<bool()> q) { lidOpen_ = std::move(q); }
    void SetTemperatureQuery(std::function<double()> q) { temperature_ = std::move(q); }

private:
    std::string SetExposure(const CommandText& cmd);
    std::string StartFrame(const CommandText& cmd);
    std::string FrameValues();
    std::string FrameRow(long offset);
    std::vector<int> Values(int channel, int steps) const;  // spot values of the last "FF"
    int Dark(int steps) const;                               // its dark level at that exposure

    std::string serial_;
    std::string version_;
    BulkSink* bulk_;
    double now_ = 0.0;
    double frameReadyAt_ = -1.0;
    std::array<int, 2> frameSteps_{};          // Hex, Fam exposure steps of the last "FF"
    std::array<std::vector<int>, 2> frame_;    // Hex, Fam spot values of the last "FF"
    std::vector<std::uint16_t> pixels_;        // picture of the measured channel
    std::uint64_t frames_ = 0;
    std::function<bool()> lidOpen_;
    std::function<double()> temperature_;
};

}  // namespace lumora::instrument
