#include "shell/main_state.h"

namespace lumora {

TMainFormState& MainForm() {
    static TMainFormState state;
    return state;
}

bool SetPlateGeometry(TMainFormState& state, int deviceType) {
    struct Geometry {
        int tubes, rows, columns;
    };
    static constexpr Geometry kGeometry[] = {{96, 8, 12}, {384, 16, 24}, {32, 4, 8}, {48, 6, 8}, {192, 12, 16}};
    if (deviceType < 0 || deviceType > 4) return false;
    state.DeviceType = deviceType;
    state.TubeCount = kGeometry[deviceType].tubes;
    state.PlateRows = kGeometry[deviceType].rows;
    state.PlateColumns = kGeometry[deviceType].columns;
    return true;
}

}  // namespace lumora
