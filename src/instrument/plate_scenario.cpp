#include "instrument/plate_scenario.h"

#include <cmath>

#include "instrument/noise.h"

namespace lumora::instrument {

namespace {

constexpr std::array<double, 5> kBaselines{450.0, 380.0, 300.0, 250.0, 220.0};

// Plateau share of the product after n cycles: a logistic whose exponential phase grows by
// (1 + E) per cycle and which has risen by 10 % of its amplitude at the threshold cycle.
double Amplified(const WellChannel& w, double n) {
    if (w.amplitude <= 0.0 || w.ct <= 0.0) return 0.0;
    const double slope = 1.0 / std::log(1.0 + std::max(0.05, w.efficiency));
    const double half = w.ct + slope * std::log(9.0);
    return 1.0 / (1.0 + std::exp(-(n - half) / slope));
}

}  // namespace

PlateScenario PlateScenario::Blank(PlateKind kind) {
    PlateScenario s;
    s.kind_ = kind;
    const int tubes = GeometryOf(kind).Tubes();
    s.empty_.assign(static_cast<std::size_t>(tubes), false);
    std::array<WellChannel, 5> tube{};
    for (int c = 0; c < 5; ++c) tube[static_cast<std::size_t>(c)].baseline = kBaselines[static_cast<std::size_t>(c)];
    s.wells_.assign(static_cast<std::size_t>(tubes), tube);
    return s;
}

PlateScenario PlateScenario::Default(PlateKind kind, std::uint64_t seed) {
    PlateScenario s = Blank(kind);
    s.seed_ = seed;
    const PlateGeometry g = GeometryOf(kind);
    for (int r = 0; r < g.rows; ++r) {
        for (int col = 0; col < g.columns; ++col) {
            const int well = r * g.columns + col;
            const auto u = [&](int key) { return UniformNoise(seed, {0x5CE7u, static_cast<std::uint64_t>(well), static_cast<std::uint64_t>(key)}); };
            if (col == g.columns - 1) {
                s.empty_[static_cast<std::size_t>(well)] = true;
                continue;
            }
            auto& ch = s.wells_[static_cast<std::size_t>(well)];
            for (int c = 0; c < 5; ++c) ch[static_cast<std::size_t>(c)].baseline *= 0.92 + 0.16 * u(10 + c);
            WellChannel& fam = ch[0];
            WellChannel& hex = ch[1];
            // Internal control in every tube.
            hex.amplitude = 1300.0 + 300.0 * u(1);
            hex.ct = 27.0 + 1.5 * u(2);
            hex.efficiency = 0.92;
            hex.tm = 79.0 + 0.4 * u(3);
            fam.efficiency = 0.93 + 0.05 * u(4);
            fam.tm = 84.3 + 0.4 * u(5);
            if (col <= 1) {
                // Ten-fold dilutions down the column, in duplicate; the richest ones reach
                // the saturation of the long exposure at their plateau.
                fam.ct = 14.0 + 3.32 * (r % 7) + (col == 1 ? 0.3 * (u(6) - 0.5) : 0.0);
                fam.amplitude = 3400.0;
                fam.efficiency = 0.98;
            } else if (col == 2) {
                fam.ct = 22.0;
                fam.amplitude = 2600.0;
            } else if (col == 3) {
                fam.amplitude = 0.0;
                fam.tm = 0.0;
            } else if (u(7) < 0.55) {
                fam.ct = 18.0 + 16.0 * u(8);
                fam.amplitude = 1800.0 + 1400.0 * u(9);
            } else {
                fam.amplitude = 0.0;
                fam.tm = 0.0;
            }
        }
    }
    return s;
}

const WellChannel& PlateScenario::At(int well, int channel) const {
    return wells_[static_cast<std::size_t>(well)][static_cast<std::size_t>(channel)];
}

WellChannel& PlateScenario::At(int well, int channel) {
    return wells_[static_cast<std::size_t>(well)][static_cast<std::size_t>(channel)];
}

double PlateScenario::Signal(int well, int channel, const SignalPoint& point) const {
    if (Empty(well)) return kEmptyWellBackground;
    const WellChannel& w = At(well, channel);
    switch (point.kind) {
    case 2:
        // Hot level: the product is denatured and the dye quenched.
        return w.baseline * 0.9;
    case 3: {
        // The product's probe shines as the product melts and lets it go, so the reading rises
        // through the melting temperature: the analysis reads its peak in dF/dT.
        const double product = w.amplitude * Amplified(w, point.cycle);
        const double released = w.tm > 0.0 ? 1.0 / (1.0 + std::exp((w.tm - point.temperature) / 0.8)) : 0.0;
        return w.baseline * std::max(0.2, 1.0 - 0.004 * (point.temperature - 60.0)) + product * released;
    }
    default:
        return w.baseline + w.amplitude * Amplified(w, point.cycle);
    }
}

}  // namespace lumora::instrument
