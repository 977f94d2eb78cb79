// Fields of the main window that the core code of every subsystem reads: the plate geometry
// of the current instrument type and the path of the language file. The main window (ui)
// owns the values and sets them; core code reads them through MainForm().
#pragma once

#include <string>

namespace lumora {

struct TMainFormState {
    // Device type 0..4: 96, 384, 32-position, 48 and 192-well instruments.
    int DeviceType = 0;
    int TubeCount = 96;
    int PlateRows = 8;
    int PlateColumns = 12;
    // Full path of the current language file (see TMainForm::SetLanguage).
    std::string LanguageFile;
};

// The program-wide instance.
TMainFormState& MainForm();

// Plate geometry by device type: 0 96 (8x12), 1 384 (16x24), 2 32 (4x8), 3 48 (6x8),
// 4 192 (12x16). Other values leave the state unchanged and return false.
bool SetPlateGeometry(TMainFormState& state, int deviceType);

}  // namespace lumora
