// The instrument's three compensation tables (spectral, crosstalk matrix, unequal channels) as
// the texts the service engineer's form reads from and writes to the instrument. The optics
// know the tables' blocks (optics/crosstalk_tables.h: DeviceCompensationTables); the main
// window hands the transfers to the form, which stays below the optics.
#pragma once

#include <functional>
#include <string>

namespace lumora {

enum class CompensationTable { Spectral, Optical, Unequal };

// A box of a transfer: its caption and text (code page 1251).
using CompensationTableMessage = std::function<void(const std::string& caption, const std::string& text)>;

struct CompensationTableTransfers {
    // The table's text read from the instrument; false, with the message, when it fails.
    std::function<bool(CompensationTable, std::string& text, const CompensationTableMessage&)> Read;
    // The text written into the instrument; false when refused or not stored.
    std::function<bool(CompensationTable, const std::string& text, const CompensationTableMessage&)> Write;
};

}  // namespace lumora
