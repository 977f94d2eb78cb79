// The multi-test dialog's rules: which layouts the instrument allows, which tests suit a
// layout and the tube list they show, the sub-test of every well, and what Ok writes into the
// protocol: sub-test rows on the ordinary grid, or the tubes of one family test (or the HLA
// group tests together) on the biocenosis grid, with the plate map that binds wells to rows.
#pragma once

#include <string>
#include <vector>

#include "protocol/multitest_layouts.h"
#include "protocol/protocol_state.h"

namespace lumora {

class TestTable;
struct TEST_INFO;

// A layout of another plate size than the instrument's (or, on the analysis step, the open
// run's) is refused.
bool LayoutRefused(int layout, bool deviceConnected, int workStep, int tubeCount);

// TestFamily of a test for a layout (set only for "MIX" and "HLA" layouts; 0 otherwise).
int MultiTestFamily(int layout, const TEST_INFO& test);
// The test suits the layout (the choice keeps it).
bool TestSuitsLayout(int layout, const TEST_INFO& test);
// The test is drawn usable in the test list (the "HLA" layouts take the DQ tests by name).
bool TestUsableForLayout(int layout, const TEST_INFO& test);

// The choice of a test for a layout: its family, the tube list the dialog shows, the sub-test
// of every well (-1 none) and whether Ok may be pressed.
struct MultiTestChoice {
    int Test = -1;
    int TestFamily = 0;
    std::vector<std::string> TubeList;
    std::vector<int> WellTest;
    bool OkEnabled = false;
};
MultiTestChoice ChooseMultiTest(int layout, int test, const TestTable& tests, int testCount, const WellMap& map);

// Ok: the rows of the layout written into `state` (cleared and laid out for the layout's plate
// by the caller) with the sample names (entry n - 1 names sample n). Auto_Fill goes off, free
// order on, Order_Pump follows the layout; the page is the grid written. False when nothing
// could be written because no layout or test was chosen.
bool PlaceMultiTestLayout(ProtocolState& state, int layout, const MultiTestChoice& choice, const WellMap& map,
                          const std::vector<std::string>& sampleNames, const TestTable& tests, int testCount);

// Grid_Samples' fill handle: every row from the start to the end row (both data rows) gets
// the start row's name with its first number shifted by the row difference.
void FillSampleNames(std::vector<std::string>& names, int startRow, int endRow);

}  // namespace lumora
