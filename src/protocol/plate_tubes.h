// The tubes of a test of an assay family when a plate is imported: the tube list of a test,
// the rewriting of a "columns"/"rows" plate file into one cell per tube, and the assignment of
// the file's cells to the tubes of their tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/xml.h"
#include "protocol/plate_file.h"
#include "protocol/protocol_state.h"
#include "shell/well_names.h"

namespace lumora {

class TestTable;
struct TEST_INFO;

// Index of the first of the `count` tests whose name equals `name` exactly; -1 when none.
int FindTestIndex(const TestTable& tests, int count, std::string_view name);

// 1-based column and row of plate position `position`, counted along the rows or down the
// columns.
struct ColumnRow {
    int Column = 1;
    int Row = 1;
    bool operator==(const ColumnRow&) const = default;
};
ColumnRow WellColumnRow(int position, int columns, int rows, bool alongRows);

// The probes of each tube of a biocenosis test, "name;" per used channel (channels 0 to 3),
// the tubes' lines joined by CR LF.
std::string BiocenosisTubeList(const TEST_INFO& test);

// The tube list of a test: one line per tube (probes of channels 0, 1, ... separated by ";"),
// the number of tubes (0 for a test of one tube) and the channels a tube line covers.
struct TestTubeList {
    std::string Lines;
    int Count = 0;
    int Channels = 4;
};
TestTubeList TubeListOf(const TEST_INFO& test);

// RewritePlacement: a plate file whose cells_placement is "columns" or "rows" gets one
// generated cell per tube of every (sample, test) pair its cells name, filling the plate down
// the columns or along the rows. Test names missing from the table are left out and named in
// `missingTests` (comma-separated). Pairs that need more wells than `plate` has are refused:
// false with `error` saying so, the document unchanged.
bool RewritePlacement(platform::XmlDocument& document, const TestTable& tests, int testCount,
                      const PlateGeometry& plate, std::string& missingTests, std::string& error);

// AssignTestTubes: the lines regrouped by sample and test, the tubes of a multi-tube test in
// tube-list order, a tube that got no cell as a line with an empty well and test. Returns 0,
// 1 (a test is not in the table) or 2 (a cell fits no free tube of its test) with the detail
// text; on failure the lines are left as they were.
int AssignTestTubes(std::vector<TubeLine>& lines, const TestTable& tests, int testCount,
                    const ProtocolFrameTexts& texts, std::string& detail);

}  // namespace lumora
