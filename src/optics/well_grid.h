// The grid of measuring spots over the wells, rebuilt from its four corner wells: the points
// between two wells and the whole plate's centres, row by row.
#pragma once

#include <span>
#include <vector>

#include "optics/optical_parameters.h"

namespace lumora {

// InterpolatePoints: n points from start to end into out (steps rounded to the nearest whole
// pixel, ties to even); the last point is the end exactly. Nothing for n below 1; one point is
// the end.
void InterpolatePoints(int n, std::span<WellPoint> out, WellPoint end, WellPoint start);

// The four corners of a plate: its first well, the last well of its first row, the first well
// of its last row and its last well.
struct GridCorners {
    WellPoint First, FirstRowLast, LastRowFirst, Last;
};

// The centres of a plate of `columns` x `rows` wells in row-major order: the left and right
// columns interpolated between their corners, then every row between its two end points.
std::vector<WellPoint> GridFromCorners(int columns, int rows, const GridCorners& corners);

}  // namespace lumora
