// The plate kind of the protocol frame: the grids laid out for a plate geometry, and the choice
// of a free plate position for an imported tube.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "protocol/protocol_state.h"

namespace lumora {

// Device types 0..4 and their names in the plate-type combo.
inline constexpr int kPlateKinds = 5;
inline constexpr std::array<const char*, kPlateKinds> kPlateKindNames = {"Kestrel", "Merlin", "Wren", "Plover", "Heron"};

// Both sample grids get tube count + 1 rows and the well names follow the geometry. The
// caller empties the undo ring and lays the frame out again.
void ApplyPlateGeometry(ProtocolState& state, const PlateGeometry& plate);

// The well the name asks for when it is on the plate and free, else the first free well of the
// plate (positions past the plate's last well are never offered); with every well of the plate
// taken, the asked well (A1 for a name that is no well of the plate) unmarked. The taken well
// is marked in `used`.
std::string AllocateTubePosition(std::string_view wellName, std::array<bool, kProtocolCapacity>& used,
                                 const PlateGeometry& plate);

}  // namespace lumora
