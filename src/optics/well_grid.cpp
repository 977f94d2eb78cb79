/*
 * Rebuilds a plate's well centres from its four corners with one linear routine used in two
 * passes, first down the two side columns and then across the rows between them.
 */
#include "optics/well_grid.h"

#include <cmath>

namespace lumora {

void InterpolatePoints(int n, std::span<WellPoint> out, WellPoint end, WellPoint start) {
    if (n < 1 || out.size() < static_cast<std::size_t>(n)) return;
    // A single point has no step, and n - 1 would divide by zero. From 10 to 20 with n = 4 the
    // step is 3.33, giving 10, 13, 17, 20.
    const double sx = n > 1 ? (end.X - start.X) / static_cast<double>(n - 1) : 0;
    const double sy = n > 1 ? (end.Y - start.Y) / static_cast<double>(n - 1) : 0;
    for (int i = 0; i < n; ++i) {
        // nearbyint rounds to the nearest, ties to even, in the default rounding mode.
        out[static_cast<std::size_t>(i)] = {start.X + static_cast<int>(std::nearbyint(i * sx)),
                                            start.Y + static_cast<int>(std::nearbyint(i * sy))};
    }
    out[static_cast<std::size_t>(n - 1)] = end;
}

std::vector<WellPoint> GridFromCorners(int columns, int rows, const GridCorners& c) {
    if (columns < 1 || rows < 1) return {};
    std::vector<WellPoint> left(static_cast<std::size_t>(rows)), right(static_cast<std::size_t>(rows));
    // With one row this yields LastRowFirst and Last, so First and FirstRowLast have no effect.
    InterpolatePoints(rows, left, c.LastRowFirst, c.First);
    InterpolatePoints(rows, right, c.Last, c.FirstRowLast);
    std::vector<WellPoint> wells(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    for (int r = 0; r < rows; ++r) {
        InterpolatePoints(columns, std::span(wells).subspan(static_cast<std::size_t>(r) * columns, columns),
                          right[static_cast<std::size_t>(r)], left[static_cast<std::size_t>(r)]);
    }
    return wells;
}

}  // namespace lumora
