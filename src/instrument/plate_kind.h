// The plate kinds a virtual instrument can be: device type numbers, plate geometry, the
// way the host tells the kind from the serial, and how blocks split a plate into parts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumora::instrument {

// Numbered as the host's device type: 0 96 wells, 1 384, 2 the 32-position instrument, 3 48, 4 192.
enum class PlateKind { Wells96 = 0, Wells384 = 1, Positions32 = 2, Wells48 = 3, Wells192 = 4 };

struct PlateGeometry {
    int rows = 8;
    int columns = 12;
    int Tubes() const { return rows * columns; }
};

PlateGeometry GeometryOf(PlateKind kind);
int DeviceTypeOf(PlateKind kind);
bool IsPlateInstrument(PlateKind kind);  // false only for the 32-position instrument

// "96", "384", "32", "48" or "192".
std::optional<PlateKind> ParsePlateKind(std::string_view text);
std::string PlateKindName(PlateKind kind);

// The host reads at most 8 characters of a plate instrument's serial from its string
// descriptor and takes the kind from the second character (6 384, 7 48, 8 192, else 96).
// Returns an empty text when the serial fits the kind, else the reason it does not.
std::string CheckSerial(PlateKind kind, const std::string& serial);
std::string DefaultSerial(PlateKind kind);

// Blocks of 96 wells (48 on the 48-well plate) that carry one channel of a measurement
// or the well geometry: 1, 4 on the 384-well plate, 2 on the 192-well plate.
int PartsPerPlate(PlateKind kind);
int WellsPerPart(PlateKind kind);

}  // namespace lumora::instrument
