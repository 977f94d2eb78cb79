/*
 * Places a block of samples, standards and controls for one test or multi-test on the protocol.
 * PlaceTubeBlock picks the biocenosis or the ordinary grid by the test's kind, plans every row,
 * refuses the block if the rows don't fit, and only then writes them below the rows in use. The
 * helpers find components by name, read the last sample number so that numbering can go on, and
 * fill in probe names. The row counter of the chosen grid is a reference into the state, so it
 * moves with each row written.
 */
#include "protocol/tube_block.h"

#include <algorithm>
#include <cmath>

#include "protocol/test_packages.h"
#include "shell/number_format.h"
#include "shell/text_fitting.h"
#include "shell/text_lines.h"
#include "testdefs/test_info.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

// The values index both the array of ticked kinds and kGridCode, and their order is the order of
// the kinds in the block; all three have to change together.
enum BlockKind { kSamples = 0, kStandards = 1, kPositive = 2, kNegative = 3 };

constexpr int kGridCode[4] = {GridTubeType::Sample, GridTubeType::Standard, GridTubeType::PositiveControl,
                              GridTubeType::NegativeControl};

// One row the block will write.
struct PlannedRow {
    BlockKind Kind;
    int Item;       // i
    int Tube;       // s
    // The number of items of this kind in the block, not of tubes; it decides whether a control's
    // name needs a number.
    int ItemCount;  // R
    int Test;       // the row's test (the component's for a multi-test); -1 none
};

// The match is exact and the first one wins. Callers have to expect -1 for a component that isn't
// in the table.
int FindTestByName(const TestTable& tests, int count, const std::string& name) {
    for (int i = 0; i < count && i < MaxTests; ++i)
        if (tests[i].Name_Test == name) return i;
    return -1;
}

// Reads the first run of digits: "S12-3" gives 12, a text without digits gives 0.
int FirstDigits(const std::string& text) {
    const auto pos = text.find_first_of("0123456789");
    if (pos == std::string::npos) return 0;
    int value = 0;
    for (size_t i = pos; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping here keeps the next step within int, since a value up to 100000000 times ten
        // plus a digit still fits.
        if (value > 100000000) break;
    }
    return value;
}

// Fills the channel columns of one biocenosis row with the names for tube s. Names come either
// from line s of the package's tube list or from the biocenosis index; cells without a name here
// stay as the caller left them, which is why the caller empties them first.
void WriteProbeNames(StringGrid& g, int r, const TEST_INFO& test, int s, const ProbeNameLayout& layout) {
    const int kind = test.Type_Analysis;
    if (IsPackageTubeKind(kind)) {
        const std::string* list = PackageTubeNames(test);
        if (!list) return;
        const auto names = TubeLineNames(*list, s);
        // A CpAll line may fill five channel columns, the other packages four; names beyond that
        // are ignored.
        const int parts = kind == TestKind::CpAll ? 5 : 4;
        for (int k = 0; k < parts && k < static_cast<int>(names.size()); ++k) {
            const int col = BioCol::FirstChannel + k;
            const std::string& name = names[static_cast<size_t>(k)];
            g.Cell(col, r) = layout.Meter ? WrapWordsToWidth(*layout.Meter, name, layout.Widths[static_cast<size_t>(col)])
                                          : name;
        }
        return;
    }
    if (kind != TestKind::Biocenose || s < 0 || s >= BiocenoseRows) return;
    const auto names = SplitLines(test.Names_Biocenose);
    for (int c = 0; c < 4; ++c) {
        // Each byte of the index is a name number from 1 for one channel, lowest byte first:
        // 0x0201 puts name 1 in the first channel and name 2 in the second, and leaves the other
        // two empty.
        const int value = (test.Index_Biocenose[static_cast<size_t>(s)] >> (8 * c)) & 0xFF;
        g.Cell(BioCol::FirstChannel + c, r) =
            value >= 1 && value <= static_cast<int>(names.size()) ? names[static_cast<size_t>(value - 1)] : "";
    }
}

}  // namespace

// Searches from the bottom up for a name that contains the sample text, so controls placed after
// the samples are passed over. Names "S1", "S2", "K" under a heading give 2 for the text "S".
// Element 0 is the fallback when nothing matches.
int FindLastSampleNumber(const std::vector<std::string>& nameColumn, const std::string& sampleText) {
    if (nameColumn.empty()) return 0;
    for (size_t i = nameColumn.size(); i-- > 1;)
        if (!sampleText.empty() && nameColumn[i].find(sampleText) != std::string::npos) return FirstDigits(nameColumn[i]);
    return FirstDigits(nameColumn[0]);
}

TubeBlockResult PlaceTubeBlock(ProtocolState& state, TestTable& working, int testCount, const TubeBlockRequest& req,
                               const ProbeNameLayout& layout) {
    TubeBlockResult result;
    const int t = req.Test;
    if (!ValidTest(t, testCount)) {
        result.Refused = true;
        return result;
    }
    TEST_INFO& test = working[t];
    // Has to be read before the next statement, which may replace the CpAll kind it tests for.
    const bool genderOrRhd = test.Type_Analysis == TestKind::CpAll &&
                             (test.CpAll.CpALL_progMethod == "Gender" || test.CpAll.CpALL_progMethod == "RHD");
    // This writes to the caller's table, and every later look at the test's kind sees the new
    // value.
    if (test.Multi_Test && test.Type_MultiTest == 2) test.Type_Analysis = kMultiTestCpAllKind;
    const int kind = test.Type_Analysis;

    const bool bio = IsFamilyKind(kind) || kind == kMultiTestCpAllKind;
    StringGrid& g = bio ? state.Bio : state.Grid;
    int& counter = bio ? state.BiocenoseRowCount : state.ProtocolRowCount;
    result.TargetGrid = bio ? 1 : 0;
    const int emptyCheckColumn = bio ? BioCol::Test : GridCol::TubeType;
    // An unfinished last row is given back and overwritten by the block. The column that shows it
    // differs: the test for the biocenosis grid, the tube type for the ordinary one.
    if (counter >= 1 && counter < g.RowCount() && TrimText(g.Cell(emptyCheckColumn, counter)).empty()) --counter;
    counter = std::max(counter, 0);

    // Stays 0 on an empty grid, so the samples start at 1.
    int lastSample = 0;
    if (counter > 0) {
        std::vector<std::string> names;
        for (int row = 0; row < g.RowCount(); ++row) names.push_back(g.Cell(bio ? BioCol::Name : GridCol::Name, row));
        lastSample = FindLastSampleNumber(names, req.Texts.Sample_str);
    }

    // Row 0 holds no tube, so a grid offers one row less than RowCount. The clamp also keeps the
    // row indexes within the state's arrays.
    const int tubeCount = std::clamp(state.Plate.TubeCount, 0, std::min(kProtocolCapacity, g.RowCount() - 1));
    // Tubes per sample for a family test. Its controls use the same n, so outside a multi-test
    // those that take several tubes get rows only when samples are ticked as well.
    const int n = req.Samples && !req.IsMultiTest && IsFamilyKind(kind) ? std::max(req.TubesPerSample, 0) : 0;
    const bool multiCpAll = req.IsMultiTest && ValidTest(req.MultiTestIndex, testCount) &&
                            working[req.MultiTestIndex].Type_MultiTest == 2;
    const int components = std::max(req.ComponentCount, 0);

    // Every row of the block, planned before anything is written, so that a block that does
    // not fit next to the rows already there can be refused whole.
    std::vector<PlannedRow> plan;
    const bool checked[4] = {req.Samples, req.Standards, req.PositiveControls, req.NegativeControls};
    for (int k = 0; k < 4; ++k) {
        if (!checked[k]) continue;
        int items = 0, tubes = 0;
        switch (k) {
            case kSamples:
                // A multi-test has one item per sample and component: 2 samples of 3 components
                // make 6 items, where i % 3 is the component and i / 3 the sample.
                items = req.NumSample * (req.IsMultiTest ? components : 1);
                tubes = IsFamilyKind(kind) ? n : req.NumCopySample;
                break;
            case kStandards:
                // Standards taken from a file add no rows here; the file's name is stored at the
                // end instead.
                if (!req.StandardsFileUsed) {
                    items = req.NumStandart;
                    tubes = req.NumCopyStandart;
                }
                break;
            default:
                items = k == kPositive ? req.NumKplus : req.NumKminus;
                tubes = IsControlKindWithTubes(kind) ? n : 1;
                if (genderOrRhd) tubes = 1;
                break;
        }
        for (int i = 0; i < items; ++i) {
            int rows = tubes;
            int rowTest = t;
            if (req.IsMultiTest) {
                rowTest = components > 0 && i % components < static_cast<int>(req.Components.size())
                              ? FindTestByName(working, testCount, req.Components[static_cast<size_t>(i % components)])
                              : -1;
                // Here the component decides the row count instead of the request: its own
                // Count_tubes for a CpAll test, one row for another kind or a name that wasn't
                // found.
                if (multiCpAll)
                    rows = ValidTest(rowTest, testCount) && working[rowTest].Type_Analysis == TestKind::CpAll
                               ? working[rowTest].CpAll.Count_tubes
                               : 1;
            }
            for (int s = 0; s < rows; ++s)
                plan.push_back({static_cast<BlockKind>(k), i, s, items, rowTest});
            // Past this size the refusal below is certain, since tubeCount is at most
            // kProtocolCapacity; stopping keeps a huge request from growing the plan.
            if (static_cast<int>(plan.size()) > kProtocolCapacity) break;
        }
    }
    // With 90 rows in use and 96 tubes, a plan of 6 rows fits and one of 7 is refused.
    if (counter + static_cast<int>(plan.size()) > tubeCount) {
        result.Refused = true;
        result.Caption = req.Texts.Attention_str;
        result.Message = req.Texts.AmountPump_str + " " + std::to_string(state.Plate.TubeCount) + ")!";
        return result;
    }

    const int firstComponent =
        req.IsMultiTest && !req.Components.empty() ? FindTestByName(working, testCount, req.Components[0]) : -1;
    // The tubes of one item share a shade: the first flips the parity of the row above, the others
    // copy its flags and add kRowDuplicate. Two items of two tubes on an empty grid get 0,
    // duplicate, parity, parity with duplicate.
    for (const PlannedRow& p : plan) {
        const int r = ++counter;
        // a. Number.
        if (r == 1) {
            g.Cell(1, r) = "1";
        } else {
            // Goes on from the number above, or takes the row index when that cell holds no
            // integer.
            int prev = 0;
            g.Cell(1, r) = std::to_string(CellInt(g.Cell(1, r - 1), prev) ? prev + 1 : r);
        }
        // b. Name.
        std::string name;
        switch (p.Kind) {
            case kStandards: name = req.Texts.Standart_str + std::to_string(p.Item + 1); break;
            case kPositive:
            case kNegative:
                name = p.Kind == kPositive ? req.Texts.ControlPlus_str : req.Texts.ControlMinus_str;
                if (genderOrRhd && p.ItemCount > 1) name += "(" + std::to_string(p.Item + 1) + ")";
                break;
            case kSamples:
                // Components of one sample share its number: with 3 components, items 0 to 2 are
                // sample 1 and items 3 to 5 sample 2. Single tests go on after lastSample, so 12
                // is followed by 13.
                name = req.Texts.Sample_str + std::to_string(req.IsMultiTest && components > 0
                                                                  ? p.Item / components + 1
                                                                  : p.Item + lastSample + 1);
                break;
        }
        g.Cell(2, r) = name;
        // c, d, e. Test, tube kind, roles.
        int cellTest = req.IsMultiTest ? p.Test : t;
        int roleTest = cellTest;
        // On the ordinary grid the standards and controls of a multi-test belong to no single
        // component, so the test cell gets -1 while the channel roles are borrowed from the first
        // component.
        if (!bio && req.IsMultiTest && p.Kind != kSamples) {
            cellTest = -1;
            roleTest = firstComponent;
        }
        g.Cell(bio ? BioCol::Test : GridCol::Test, r) = std::to_string(cellTest);
        g.Cell(bio ? BioCol::TubeType : GridCol::TubeType, r) = std::to_string(kGridCode[p.Kind]);
        const int32_t fluor = ValidTest(roleTest, testCount) ? working[roleTest].Type_Fluor : 0;
        for (int c = 0; c < kProtocolChannels; ++c) state.Role(c, r) = ChannelNibble(fluor, c);
        // f. Concentrations.
        if (!bio) {
            if (p.Kind == kStandards) {
                std::string text = p.Item < static_cast<int>(req.StandardConcTexts.size())
                                       ? TrimText(req.StandardConcTexts[static_cast<size_t>(p.Item)])
                                       : std::string();
                // A decimal comma is accepted by turning it into the point the parser is told to
                // expect: "0,5" is read as 0.5, and unreadable or absent text as 0.
                std::replace(text.begin(), text.end(), ',', '.');
                const double value = ParseNumberText(text, ".").value_or(0.0);
                g.Cell(GridCol::Conc, r) = FormatGeneral(value, 12, value != 0 && std::abs(value) < 1 ? 4 : 0);
                // The stored concentrations come from the test itself for each channel, not from
                // the text shown in the cell; standards past MaxStandards get 0.
                for (int c = 0; c < kProtocolChannels; ++c)
                    state.Tube_Conc[c][r - 1] = p.Item < MaxStandards ? test.Conc_Standart[c][p.Item] : 0.0;
            } else {
                g.Cell(GridCol::Conc, r) = "-";
            }
        } else {
            // g. Probe names (every channel column emptied first, so that a row taken over from
            // an unfinished one keeps no old names).
            for (int col = BioCol::FirstChannel; col < BioCol::FirstChannel + kProtocolChannels; ++col) g.Cell(col, r).clear();
            const int probeTest = req.IsMultiTest ? p.Test : t;
            if (ValidTest(probeTest, testCount)) WriteProbeNames(g, r, working[probeTest], p.Tube, layout);
        }
        // h. Plate mark.
        if (state.Auto_Fill) state.Plate_Map[0][r - 1] = r;
        // i. Row flags.
        if (r == 1)
            state.RowFlags[0] = 0;
        else if (p.Tube > 0)
            state.RowFlags[r - 1] = static_cast<int16_t>(state.RowFlags[r - 2] | kRowDuplicate);
        else
            state.RowFlags[r - 1] = static_cast<int16_t>(~state.RowFlags[r - 2] & kRowParity);
        ++result.RowsWritten;
    }
    // Called after the loop, when Tube_Conc holds the values of all new standards.
    if (!bio) ShowConcentrationChannel(state, 0);
    const int page = bio ? 1 : 0;
    state.CurCol[page] = 1;
    counter = std::min(counter, tubeCount);
    // Rows count from 1, so the cursor stays on row 1 even if the block was empty.
    state.CurRow[page] = std::max(counter, 1);
    // A block on the ordinary grid without a standards file clears the name left by an earlier
    // one; a biocenosis block leaves it alone.
    if (!bio) state.ProtocolFileName = req.StandardsFileUsed ? req.StandardsFile : std::string();
    state.Page = page;
    return result;
}

}  // namespace lumora
