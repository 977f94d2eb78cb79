// The XML plate file as the import sees it: one tube line per tube, the plate kind that the
// file's size gives, and the limits the reader holds to.
#pragma once

#include <cstddef>
#include <string>

namespace lumora {

// One tube of a plate file, in the order the import places them.
struct TubeLine {
    std::string Well;           // well name ("A1" ... "P24"); empty for a tube that got no cell
    std::string Sample;         // sample identifier (blanks written "'_'")
    std::string Test;           // a test name, or the ids of the cell's children one a line (CR LF)
    std::string TubeType = "2"; // 1 standard, 2 sample, 3 positive control, 4 negative control
    std::string Concentration = "-1";  // a standard's five concentrations, each followed by a blank
    bool operator==(const TubeLine&) const = default;
};

// The device type of a plate of size_x x size_y wells: 384 gives 1, 32 gives 2, 48 gives 3,
// 192 gives 4, any other product the 96-well plate (0).
int PlateKindOfSize(long long columns, long long rows);

// A plate file larger than this is refused (a 384-well file with every patient field is far
// below it).
inline constexpr std::size_t kPlateFileMaxBytes = 8u * 1024u * 1024u;

// What a blank of a sample identifier becomes in the protocol.
inline constexpr const char* kImportedBlank = "'_'";

}  // namespace lumora
