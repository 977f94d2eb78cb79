/*
 * Turns measuring events into stored readings. When a measurement starts, a model gives one light
 * value per well for each exposure of the channels that are fitted and switched on, and those
 * values are weighed over the ellipses of the stored geometry. The result waits as pending until
 * MeasurementDone moves it into the store and calls the store callback; starting or stopping a run
 * discards it. The light stays at the factory geometry while the measuring ellipses follow the
 * editable parameters, so a moved ellipse changes the readings.
 */
#include "instrument/optics_core.h"

#include <algorithm>
#include <cmath>

#include "instrument/noise.h"

namespace lumora::instrument {

// The initialisers rely on the order the members are declared in: light_ reads params_ and model_
// reads plate_, because the constructor's own arguments have been moved from by then. The plate
// must not be null, since its seed is read here.
OpticsCore::OpticsCore(PlateKind kind, unsigned fittedChannels, OpticalParameters params, MeasurementStore store,
                       std::shared_ptr<const PlateScenario> plate)
    : kind_(kind),
      fitted_(fittedChannels),
      params_(std::move(params)),
      light_(OpticalParameters::Factory(kind, fittedChannels, params_.OpticsV4())),
      store_(std::move(store)),
      plate_(std::move(plate)),
      model_(kind, plate_->Seed()),
      // The 32-position instrument keeps its measurements until "FCLR"; the plate
      // instruments start every run empty.
      clearAtStart_(IsPlateInstrument(kind)) {
    // A store handed in with measurements continues its cycle count: with 12 of kind 1, the next
    // one is made as cycle 13.
    for (int m = 0; m < store_.Count(); ++m) {
        if (store_.At(m).kind == 1) ++ampCount_;
    }
}

void OpticsCore::RunStarted(double) {
    pending_.reset();
    ampCount_ = 0;
    if (clearAtStart_) ClearMeasurements();
}

void OpticsCore::ClearMeasurements() {
    store_.Clear();
    if (onStore_) onStore_(store_);
}

void OpticsCore::SaveParameters() {
    if (onParams_) onParams_(params_);
}

StoredMeasurement OpticsCore::MakeMeasurement(const MeasurementEvent& event, int index) const {
    StoredMeasurement m;
    m.kind = event.kind;
    m.block = event.block;
    m.cycle = event.cycle;
    m.temperature = static_cast<int>(std::lround(event.temperature * 100));
    m.framesKept = KeepFrames();
    SignalPoint point;
    point.kind = event.kind;
    point.temperature = event.temperature;
    // The pending measurement is counted only in MeasurementDone, hence the + 1. After 11 counted
    // cycles a measurement of kind 1 is modelled at cycle 12, one of kind 3 at cycle 11.
    point.cycle = event.kind == 3 ? ampCount_ : ampCount_ + 1;
    const int tubes = GeometryOf(kind_).Tubes();
    const std::uint64_t seed = plate_->Seed();
    for (int c = 0; c < kChannels; ++c) {
        const ChannelEntry& entry = params_.Channel(c);
        ChannelReadings& out = m.channels[static_cast<std::size_t>(c)];
        if (!((fitted_ >> c) & 1U) || entry.exposures <= 0) continue;
        out.exposures = std::min(entry.exposures, IsPlateInstrument(kind_) ? 2 : 4);
        for (int r = 0; r < out.exposures; ++r) {
            const double ms = params_.ExposureMs(c, r);
            const std::uint64_t key = MixKeys(seed, {static_cast<std::uint64_t>(index), static_cast<std::uint64_t>(c),
                                                     static_cast<std::uint64_t>(r)});
            out.exposureUnits[static_cast<std::size_t>(r)] = entry.exposureUnits[static_cast<std::size_t>(r)];
            const int dark = model_.Dark(ms, key);
            out.dark[static_cast<std::size_t>(r)] = dark;
            std::vector<int> spots(static_cast<std::size_t>(tubes));
            for (int w = 0; w < tubes; ++w) {
                spots[static_cast<std::size_t>(w)] =
                    model_.SpotValue(*plate_, w, c, ms, BrightnessScale(entry.brightness), point, dark, key);
            }
            // The readings depend on the stored geometry; the spot values kept beside them do not,
            // and pictures are drawn from those.
            out.values[static_cast<std::size_t>(r)] = Measure(c, spots, dark);
            out.spots[static_cast<std::size_t>(r)].assign(spots.begin(), spots.end());
        }
    }
    return m;
}

// Slot 0 serves channel -1, slot c + 1 channel c. Comparing the ellipses with the cached ones
// makes a geometry change take effect on the next call, with no separate invalidation.
const std::vector<WellCoverage>& OpticsCore::CoverageFor(int channel) const {
    auto& cache = coverage_[static_cast<std::size_t>(channel + 1)];
    std::vector<PictureSpot> measuring = params_.Spots(channel);
    if (!cache || cache->measuring != measuring) {
        CoverageCache fresh;
        fresh.coverage = CoverageOf(light_.Spots(channel, kSpotScale), measuring, light_.PictureWidth(), light_.PictureHeight());
        fresh.measuring = std::move(measuring);
        cache = std::move(fresh);
    }
    return cache->coverage;
}

std::vector<std::uint16_t> OpticsCore::Measure(int channel, const std::vector<int>& spotValues, int dark) const {
    const std::vector<WellCoverage>& coverage = CoverageFor(std::clamp(channel, -1, kChannels - 1));
    std::vector<std::uint16_t> out;
    out.reserve(spotValues.size());
    const auto saturated = [&](int v) { return (model_.Reading(v) & kSaturatedFlag) != 0; };
    for (std::size_t w = 0; w < spotValues.size() && w < coverage.size(); ++w) {
        const CoveredValue v = Cover(coverage[w], spotValues, dark, saturated);
        // The value is capped before the flag is added, so a capped 1000 with saturation becomes
        // 0x83E8.
        out.push_back(static_cast<std::uint16_t>(std::min(v.value, model_.Limits().maxValue) | (v.saturated ? kSaturatedFlag : 0)));
    }
    return out;
}

void OpticsCore::MeasurementStarted(const MeasurementEvent& event, double time, double duration) {
    pending_ = MakeMeasurement(event, store_.Count());
    PendingStarted(*pending_, time, duration);
}

void OpticsCore::MeasurementDone(const MeasurementEvent& event, double time) {
    // A measurement reported done without a start is made on the spot, with a duration of zero.
    if (!pending_) MeasurementStarted(event, time, 0.0);
    if (pending_->kind == 1) ++ampCount_;
    store_.Add(std::move(*pending_));
    // Moving the value out leaves the optional engaged, so without this reset Measuring() would
    // stay true.
    pending_.reset();
    if (onStore_) onStore_(store_);
}

void OpticsCore::RunStopped(double) { pending_.reset(); }

}  // namespace lumora::instrument
