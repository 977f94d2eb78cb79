// What both optics front ends share: the optical parameters, the stored measurements and
// the making of a measurement from the plate when the thermal controller reaches a
// measuring level. The plate's light falls where the instrument's build puts it; a well's
// reading is what the stored geometry's ellipse sees of it (spot_coverage.h).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "instrument/controller.h"
#include "instrument/measurement_store.h"
#include "instrument/optical_parameters.h"
#include "instrument/plate_scenario.h"
#include "instrument/reading_model.h"
#include "instrument/spot_coverage.h"

namespace lumora::instrument {

class OpticsCore : public MeasurementListener {
public:
    OpticsCore(PlateKind kind, unsigned fittedChannels, OpticalParameters params, MeasurementStore store,
               std::shared_ptr<const PlateScenario> plate);

    void SetPlate(std::shared_ptr<const PlateScenario> plate) { plate_ = std::move(plate); }
    const PlateScenario& Plate() const { return *plate_; }
    const OpticalParameters& Parameters() const { return params_; }
    // Where the plate's light falls: the factory geometry of the kind, whatever is stored.
    const OpticalParameters& PlateLight() const { return light_; }
    const MeasurementStore& Measurements() const { return store_; }
    unsigned FittedChannels() const { return fitted_; }
    bool Measuring() const { return pending_.has_value(); }
    // Amplification cycles measured in the current run.
    int AmplificationCount() const { return ampCount_; }

    void OnParametersSaved(std::function<void(const OpticalParameters&)> cb) { onParams_ = std::move(cb); }
    void OnMeasurementsChanged(std::function<void(const MeasurementStore&)> cb) { onStore_ = std::move(cb); }

    void RunStarted(double time) override;
    void MeasurementStarted(const MeasurementEvent& event, double time, double duration) override;
    void MeasurementDone(const MeasurementEvent& event, double time) override;
    void RunStopped(double time) override;

protected:
    // Called when a measurement begins, with its readings already made.
    virtual void PendingStarted(const StoredMeasurement& /*m*/, double /*time*/, double /*duration*/) {}
    virtual bool KeepFrames() const { return false; }
    void ClearMeasurements();
    void SaveParameters();
    StoredMeasurement MakeMeasurement(const MeasurementEvent& event, int index) const;
    // The readings of channel c (-1: no channel offset) of a picture whose wells' spots have
    // these values, measured over the stored geometry: mean value with 0x8000 when saturated.
    std::vector<std::uint16_t> Measure(int channel, const std::vector<int>& spotValues, int dark) const;
    // Brightness scale of a channel's projector against the factory setting.
    static double BrightnessScale(int brightness) { return brightness / 200.0; }

    PlateKind kind_;
    unsigned fitted_;
    OpticalParameters params_;
    OpticalParameters light_;
    MeasurementStore store_;
    std::shared_ptr<const PlateScenario> plate_;
    ReadingModel model_;
    bool clearAtStart_;
    std::optional<StoredMeasurement> pending_;
    int ampCount_ = 0;

private:
    struct CoverageCache {
        std::vector<PictureSpot> measuring;
        std::vector<WellCoverage> coverage;
    };
    const std::vector<WellCoverage>& CoverageFor(int channel) const;

    mutable std::array<std::optional<CoverageCache>, kChannels + 1> coverage_;
    std::function<void(const OpticalParameters&)> onParams_;
    std::function<void(const MeasurementStore&)> onStore_;
};

}  // namespace lumora::instrument
