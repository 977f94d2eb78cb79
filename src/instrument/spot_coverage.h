// What a measuring ellipse sees of the plate's light. The wells' spots of light lie where the
// instrument's build puts them; the ellipses over which the optics averages a well's signal
// lie where its stored geometry says. A well's value is the mean over its ellipse's pixels:
// those inside a spot carry that spot's value, the rest the dark background, so a geometry
// moved off the spots measures less light (or a neighbour's).
#pragma once

#include <vector>

#include "instrument/optical_parameters.h"

namespace lumora::instrument {

// The light of a well is a spot this much larger than its factory measuring ellipse, so the
// ellipse of a geometry that sits on the spots sees only the spot.
constexpr double kSpotScale = 1.3;

struct SpotShare {
    int well = 0;        // whose spot
    double share = 0.0;  // of the ellipse's pixels
};

struct WellCoverage {
    std::vector<SpotShare> spots;
    double background = 0.0;  // share of pixels in no spot
    bool empty = true;        // the ellipse holds no pixel of the picture
};

// Pixels are counted on the picture's lattice (width x height) as the host counts them: rows
// from trunc(cy - ry) while not beyond cy + ry, the same for columns, inside the ellipse. A
// pixel in two spots belongs to the later one, as the picture draws it.
std::vector<WellCoverage> CoverageOf(const std::vector<PictureSpot>& light, const std::vector<PictureSpot>& measuring,
                                     int width, int height);

struct CoveredValue {
    int value = 0;
    bool saturated = false;  // more than a tenth of the ellipse's pixels lie in saturated spots
};

// `spotValues` per well of `light`; `saturatedSpot` tells a spot whose pixels saturate.
template <typename Saturated>
CoveredValue Cover(const WellCoverage& c, const std::vector<int>& spotValues, int dark, Saturated saturatedSpot) {
    if (c.empty) return {};
    double sum = c.background * dark, saturated = 0.0;
    for (const SpotShare& s : c.spots) {
        const int v = spotValues[static_cast<std::size_t>(s.well)];
        sum += s.share * v;
        if (saturatedSpot(v)) saturated += s.share;
    }
    return {static_cast<int>(sum + 0.5), saturated > 0.1};
}

}  // namespace lumora::instrument
