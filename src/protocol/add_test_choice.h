// The rules of the add-test dialog: which tests may join the protocol as it stands, the test
// filter, what the dialog shows and offers for the chosen test (counts, tubes per sample,
// control figures, the multi-test components), and which count controls are enabled.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "protocol/protocol_state.h"

namespace lumora {

class TestTable;
struct TEST_INFO;

// -1 neither or both grids hold rows, 0 only Grid_Protocol does, 1 only Biocenose_Protocol.
int TargetGridOfProtocol(const ProtocolState& state);

// The test index in column 3 of row 1 of the biocenosis grid; nothing when it does not read.
std::optional<int> BiocenoseReferenceTest(const ProtocolState& state);

// May test t be added (the close-up rule)? `bioReference` is BiocenoseReferenceTest.
bool TestMayBeAdded(const TestTable& tests, int count, int t, int targetGrid, std::optional<int> bioReference);
// The same as the test list draws it: an unreadable reference counts as test 0, and a
// reference outside the table makes a family test unavailable.
bool TestShownAvailable(const TestTable& tests, int count, int t, int targetGrid, std::optional<int> bioReference);

// Tests offered by the filter: 0 all, 1 single (neither multi-test nor family kind),
// 2 complex (family kinds), 3 multi-tests.
std::vector<int> FilterTests(const TestTable& tests, int count, int filter);

// Item chosen when the dialog opens: for a biocenosis protocol the first family test of row
// 1's kind, for an ordinary one the first test of another kind, else 0.
int InitialTestIndex(const TestTable& tests, int count, int targetGrid, std::optional<int> bioReference);

// What the dialog shows for the chosen test.
struct BlockTestView {
    bool IsMultiTest = false;
    std::vector<std::string> Components;
    int ComponentCount = 0;
    int MultiTestIndex = -1;
    bool ShowTubesLabel = false;      // Label_MultiTest
    int TubesPerSample = 0;           // its number
    bool ShowControlLabels = false;   // Label_MultiTest_Kplus / _Kminus
    int ControlFigure = 0;
    bool FamilyKind = false;          // brief layout, More_Button disabled, one sample
    bool TwoDyeRoles = false;         // roles are the two allele names
    std::array<int, 5> RoleItems{2, 2, 2, 2, 2};
    std::array<bool, 4> Kinds{};      // sample, standard, K+, K- checked
    bool StandardKindEnabled = true;
    int NumStandart = 0, NumCopyStandart = 1, NumKplus = 0, NumKminus = 0;
    std::optional<int> NumSample;     // a value the sample count is set to
    std::optional<int> NumCopySample;
    int AnalysisItem = -1;            // chosen fixed item, -1 none
    // What the analysis-type box shows instead of a blank when no item holds the test's kind:
    // the kind as the test file holds it ("Type_Analysis=N"); empty when an item shows it.
    std::string UnlistedKindName;
    bool ChooseQualityReportForm = false;  // multi-test of Type_MultiTest 2
};
BlockTestView DescribeTestForBlock(const TestTable& tests, int count, int t);

// Which count controls the tube kinds enable.
struct CountControls {
    std::array<bool, 4> Kinds{};       // after a CpAll test checked all four
    bool StandardsEnabled = false;     // labels, grid, channel combo
    bool StandardCountEnabled = false;
    bool StandardCopiesEnabled = false;
    bool StandardsFileEnabled = false;
    bool SamplesEnabled = false;
    bool SampleCopiesEnabled = false;
    bool PositiveLabel = false, PositiveCount = false;
    bool NegativeLabel = false, NegativeCount = false;
    bool ControlsHeading = false;
};
CountControls CountControlsFor(const TEST_INFO& test, std::array<bool, 4> kinds);

// Standard concentrations as the dialog's grid shows them (8 significant digits).
std::string StandardConcentrationText(double value);

}  // namespace lumora
