// The protocol frame's copy into a set of per-tube arrays and back: the save that turns grids
// and plate into the arrays (refusing duplicate CpAll samples and unplaced rows), the load that
// rebuilds grids and plate from them, the samples lists, and the test behind Apply_Button.
#pragma once

#include <array>

#include "protocol/protocol_state.h"
#include "protocol/run_arrays.h"

namespace lumora {

class TestTable;
class TextWidthMeter;

// Column widths and the width measure the load uses to break probe names into lines that fit
// the biocenosis grid's channel columns; without a meter names are not broken.
struct ProbeNameLayout {
    const TextWidthMeter* Meter = nullptr;
    std::array<int, BioCol::Count> Widths{25, 23, 200, 50, 60, 60, 60, 60, 60, 0};
};

// Kind code of the protocol's analysis: the kind of the test of row 1 of the visible page,
// 0 when row 1 names no test of the table.
int32_t ProtocolAnalysisKind(const ProtocolState& state, const TestTable& tests, int testCount);
// Item of the analysis-type combo that shows that kind (item 0 when none does).
int ProtocolAnalysisItem(const ProtocolState& state, const TestTable& tests, int testCount);

// Writes the protocol into `arrays` (wells below the tube count, the protocol number, the
// colours only from the biocenosis page, the analysis kind only when nextRun). False, with
// nothing written, when a CpAll test repeats a sample name (DuplicateSamplesFound set) or when
// without automatic placement a row has no well.
bool SaveProtocolToArrays(ProtocolState& state, const TestTable& tests, int testCount, ProtocolArrays& arrays,
                          bool nextRun);

// Rebuilds grids, plate, fill options and protocol number from `arrays`; PumpEnable of the set
// is made to agree with its tube types.
void LoadProtocolFromArrays(ProtocolState& state, const TestTable& tests, int testCount, ProtocolArrays& arrays,
                            const ProbeNameLayout& layout = {});

// True when a save to `arrays` would change anything in it.
bool ProtocolDiffersFromArrays(const ProtocolState& state, const TestTable& tests, int testCount,
                               const ProtocolArrays& arrays);

// Samples of the visible grid; standards and controls grouped by test and kind.
std::vector<Samples_Info> BuildSamplesList(const ProtocolState& state, const TestTable& tests, int testCount);
std::vector<Samples_Info> BuildControlsList(const ProtocolState& state, const TestTable& tests, int testCount);
// False when a CpAll test holds a sample name twice; sets DuplicateSamplesFound and
// DuplicateSampleTests (the test names joined by ", ").
bool CheckCpAllDuplicates(ProtocolState& state, const TestTable& tests, int testCount);

// Column 6 of every row from 1 to the tube count shows channel c's concentration of the row
// (general form, 5 digits); false, with nothing changed, for a channel the instrument lacks.
bool ShowConcentrationChannel(ProtocolState& state, int channel);

// Page a loaded protocol is shown on: 1 (biocenosis grid) for a test of a family kind, else 0.
int ProtocolPageOfTest(const TestTable& tests, int testCount, int testIndex);

}  // namespace lumora
