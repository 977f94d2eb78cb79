/*
 * Works out, for each measuring ellipse, which share of its pixels falls in each spot of light and
 * which in the background. Every counted pixel goes to exactly one of these, so the shares of a
 * non-empty ellipse add up to 1.
 */
#include "instrument/spot_coverage.h"

#include <cmath>
#include <map>

namespace lumora::instrument {

namespace {

bool InSpot(const PictureSpot& s, int x, int y) {
    const double dx = (x - s.x) / s.rx, dy = (y - s.y) / s.ry;
    return dx * dx + dy * dy <= 1.0;
}

}  // namespace

std::vector<WellCoverage> CoverageOf(const std::vector<PictureSpot>& light, const std::vector<PictureSpot>& measuring,
                                     int width, int height) {
    std::vector<WellCoverage> out(measuring.size());
    std::vector<int> candidates;
    for (std::size_t w = 0; w < measuring.size(); ++w) {
        const PictureSpot& m = measuring[w];
        WellCoverage& cover = out[w];
        // A skipped ellipse keeps its default of empty, and Cover then returns 0.
        if (m.rx <= 0 || m.ry <= 0) continue;
        const int x0 = static_cast<int>(std::trunc(m.x - m.rx)), y0 = static_cast<int>(std::trunc(m.y - m.ry));
        candidates.clear();
        for (std::size_t k = 0; k < light.size(); ++k) {
            const PictureSpot& s = light[k];
            // Drops spots whose bounding box misses the ellipse's, which keeps the per-pixel
            // search short.
            if (s.x + s.rx < x0 || s.x - s.rx > m.x + m.rx || s.y + s.ry < y0 || s.y - s.ry > m.y + m.ry) continue;
            candidates.push_back(static_cast<int>(k));
        }
        std::map<int, int> inSpot;
        int count = 0, dark = 0;
        for (int y = y0; y <= m.y + m.ry; ++y) {
            for (int x = x0; x <= m.x + m.rx; ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                const double dx = x - m.x, dy = y - m.y;
                if (dx * dx / (m.rx * m.rx) + dy * dy / (m.ry * m.ry) > 1.0) continue;
                ++count;
                int owner = -1;
                for (const int k : candidates) {
                    // There is no early exit: candidates are in ascending order, so the last match
                    // is the later spot, which owns an overlap.
                    if (InSpot(light[static_cast<std::size_t>(k)], x, y)) owner = k;
                }
                owner < 0 ? ++dark : ++inSpot[owner];
            }
        }
        // An ellipse wholly off the picture stays empty, which also avoids dividing by zero.
        if (count == 0) continue;
        cover.empty = false;
        cover.background = static_cast<double>(dark) / count;
        for (const auto& [k, n] : inSpot) cover.spots.push_back({k, static_cast<double>(n) / count});
    }
    return out;
}

}  // namespace lumora::instrument
