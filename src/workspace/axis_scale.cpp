/*
 * Converts axis bounds between numbers and edit text, packs the automatic flags, puts fixed bounds
 * on a chart and maps a grid row to its place in another tube order.
 */
#include "workspace/axis_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace lumora {

std::string ScaleBoundText(double value) {
    if (!std::isfinite(value)) return "0";
    const double t = std::trunc(value);
    // Converting a double outside the range of long long is undefined, so such values show as "0",
    // as do NaN and infinities. For example, -3.7 gives "-3".
    if (t >= static_cast<double>(std::numeric_limits<long long>::max()) || t <= static_cast<double>(std::numeric_limits<long long>::min()))
        return "0";
    return std::to_string(static_cast<long long>(t));
}

std::optional<int> ReadScaleBound(std::string_view text) {
    const std::string s(text);
    const char* start = s.c_str();
    char* end = nullptr;
    const long value = std::strtol(start, &end, 10);
    if (end == start) return std::nullopt;
    // Numbers too large for int are clamped to its limits instead of wrapping. "12abc" gives 12,
    // and "abc" gives nothing because end stays at start.
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

bool ScaleEditKeyAccepted(char key) { return (key >= '0' && key <= '9') || key == '-' || key == '\b' || key == '\r'; }

int ScaleAutoFlags(const ChartScale& s) {
    return (s.AutoXMin ? 1 : 0) + (s.AutoXMax ? 2 : 0) + (s.AutoYMin ? 4 : 0) + (s.AutoYMax ? 8 : 0);
}

void ApplyFixedBounds(const ChartScale& s, FluorChart& chart) {
    if (!s.AutoXMin) chart.Bottom.Min = s.XMin;
    if (!s.AutoXMax) chart.Bottom.Max = s.XMax;
    if (!s.AutoYMin) chart.Left.Min = s.YMin;
    if (!s.AutoYMax) chart.Left.Max = s.YMax;
    ++chart.Revision;
}

int RowAfterOrderChange(int t, TubeOrder order, const PlateGeometry& plate) {
    const int R = std::max(plate.PlateRows, 1);
    const int C = std::max(plate.PlateColumns, 1);
    switch (order) {
        // With 8 rows and 12 columns, row 2 becomes 0 + 8 * 1 + 1 = 9; the Row case takes 9 back
        // to 1 + 12 * 0 + 1 = 2. Rows count from 1.
        case TubeOrder::Column: return (t - 1) / C + R * ((t - 1) % C) + 1;
        case TubeOrder::Row: return (t - 1) / R + C * ((t - 1) % R) + 1;
        case TubeOrder::Protocol: return 1;
    }
    return 1;
}

}  // namespace lumora
