// The run a plate instrument asks for by itself: its display controller reports a start request
// ("DRAV", bit 0) and the plate's barcode ("DRBC"); the plate XML file of the import folder
// whose plate code is that barcode and whose plate size fits the instrument is the protocol.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "device/instrument_link.h"

namespace lumora {

// Plate size of a device type: 96, 384, 32, 48, 192; 0 for another value.
int PlateSizeOfDevice(int deviceType);

// The plate file of the folder (only files larger than 8 bytes whose first 8 bytes hold
// "<?xml ve"): its "create_plate" element under the document element has code == barcode and
// size_x x size_y == plateSize. Nothing unless exactly one file matches; a file that cannot be
// read or parsed is skipped.
std::optional<std::filesystem::path> FindPlateFileByBarcode(const std::filesystem::path& folder,
                                                            const std::string& barcode, int plateSize);

// The plate's barcode as the display controller reads it: empty when the exchange fails or
// the answer holds "?".
std::string ReadPlateBarcode(InstrumentLink& link);

}  // namespace lumora
