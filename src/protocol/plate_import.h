// The XML plate import without its window: a plate file read, laid out on a copy of the
// protocol for the file's plate and every tube placed into the grids and the plate map. The
// frame takes the result over only when every step succeeded, so a refused file leaves the
// protocol on screen as it was.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "protocol/plate_file.h"
#include "protocol/plate_reader.h"
#include "protocol/protocol_state.h"

namespace lumora {

class TestTable;

// The tube lines written into `state` (cleared and laid out by the caller) row by row:
// wells from the allocator, the sample, the test's index and roles, the tube type, a
// standard's concentrations; a first tube of a family test puts every tube on the biocenosis
// page with the probes of its tube. Ok is false at the first line that cannot be placed, with
// that line's index and the detail text.
struct TubePlacement {
    bool Ok = true;
    int FailedLine = -1;
    std::string Detail;
    int Skipped = 0;
};
TubePlacement PlaceTubeLines(ProtocolState& state, const std::vector<TubeLine>& lines, const TestTable& tests,
                             int testCount);

struct PlateImport {
    bool Ok = false;
    // The text of the error box when the import is refused.
    std::string Message;
    // The file's profile names another operator: its own box comes before the import's.
    bool ProfileRefused = false;
    PlateRead Read;
    // The new protocol: every tube placed, concentrations of channel 0 shown, automatic
    // placement off and free placement on.
    ProtocolState State;
    TubePlacement Placement;
};

// Reads the file and places its tubes on a copy of `current` (its texts and switches kept),
// laid out for the file's plate (the plate form) or for the current one (the list form).
// `instrumentKind` is the device type of a connected instrument (-1 none): a file of another
// plate kind is refused then. A file without tubes, with more tubes than wells, or with a tube
// that cannot be placed is refused.
PlateImport ImportPlateFile(const std::filesystem::path& file, const ProtocolState& current,
                            const PlateReadInput& input, int instrumentKind);
// The same over a file's bytes.
PlateImport ImportPlateText(std::string_view bytes, const std::string& source, const ProtocolState& current,
                            const PlateReadInput& input, int instrumentKind);

}  // namespace lumora
