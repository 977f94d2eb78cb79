/*
 * Works out small display choices from the arguments, keeping no state. The result of
 * IsMeltingView fits the meltingView argument of ChooseChartData, which then picks source or
 * processed data. The position, colour and number helpers stand alone.
 */
#include "analysedrun/analysis_view.h"

#include <cmath>

namespace lumora {

int TubeAtPosition(int position, const ViewModes& modes, const PlateGeometry& plate,
                   const ProtocolRowWellFunction& protocolRowWell) {
    // Column order wins if several ticks are set, and row order is the fallback without LocateRow
    // being read. A missing protocol function yields -1, as calling it would throw.
    if (modes.LocateColumn) return WellByColumnOrder(position, plate);
    if (modes.LocateProtocol) return protocolRowWell ? protocolRowWell(position) : -1;
    return position;
}

bool IsMeltingView(int currentAnalysis, bool showMelting, bool cpAllMode) {
    return currentAnalysis == 3 || currentAnalysis == 7 || currentAnalysis == 9 || currentAnalysis == 17 || showMelting ||
           cpAllMode;
}

ChartDataSource ChooseChartData(bool sourceDataDown, bool meltingView, bool filterMcDown) {
    if (sourceDataDown) {
        if (!meltingView) return ChartDataSource::RunFluorWork;
        // The filter button matters only here, for processed melting data.
        return filterMcDown ? ChartDataSource::McDerivativeFiltered : ChartDataSource::McDerivative;
    }
    return meltingView ? ChartDataSource::McFluor : ChartDataSource::RunFluor;
}

ColorRef BackWallColor(int fluorTypeItem) {
    static constexpr std::array<ColorRef, 6> walls{0xF2E8DF, 0xD9ECD9, 0xCBF0FE, 0xFFE6FF, 0xD9D9FF, kColorInfoBk};
    if (fluorTypeItem < 0 || fluorTypeItem >= static_cast<int>(walls.size())) return kColorBlack;
    return walls[static_cast<std::size_t>(fluorTypeItem)];
}

std::string FixedText(double value, int precision, int decimals, const NumberSeparators& separators) {
    // Non-finite values and magnitudes below 1 skip the exponent check and go straight to fixed
    // notation.
    if (std::isfinite(value) && std::abs(value) >= 1.0) {
        std::string general = FormatGeneral(value, precision, 0, separators.Decimal);
        if (general.find('E') != std::string::npos) return general;
    }
    return FormatNumber(value, precision, decimals, NumberSeparators{separators.Decimal, ""});
}

}  // namespace lumora
