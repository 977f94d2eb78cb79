// The axis settings of a chart (ChartScale) as the axis-scale dialog shows and stores them, and
// how the analysis chart applies them: fixed ends, automatic ends fitted to the data.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "analysedrun/analysis_view.h"
#include "analysedrun/fluor_chart.h"

namespace lumora {

// A bound of the chart as the dialog's edit shows it: truncated toward zero, in decimal.
std::string ScaleBoundText(double value);
// The edit's text read as "%d": nothing when it does not start with a number (the record keeps
// its value); reading stops at the first character that is no part of the number.
std::optional<int> ReadScaleBound(std::string_view text);
// The dialog's key filter: digits, the minus sign, Backspace and Enter.
bool ScaleEditKeyAccepted(char key);

// The four automatic flags as the sum 1 x-minimum, 2 x-maximum, 4 y-minimum, 8 y-maximum.
int ScaleAutoFlags(const ChartScale& scale);
// Every end whose automatic flag is clear takes its fixed bound.
void ApplyFixedBounds(const ChartScale& scale, FluorChart& chart);

// The current row of the results grid after a change of the tube order, for the row t that the
// old order showed: by column, by row (the reverse) or by protocol (row 1).
enum class TubeOrder { Column, Row, Protocol };
int RowAfterOrderChange(int selectedRow, TubeOrder order, const PlateGeometry& plate);

}  // namespace lumora
