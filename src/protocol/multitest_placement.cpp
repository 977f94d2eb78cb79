/*
 * Checks whether a layout and a test fit together, works out the tube list and the test of each
 * well, and writes the chosen layout into the protocol. MultiTestFamily condenses the test into a
 * number that ChooseMultiTest stores in its result and PlaceMultiTestLayout reads back, so both
 * must be given the same layout, map and test table. Placement fills either the ordinary grid, one
 * row for a well with a known test, or the biocenosis grid, one row for a tube. Grid rows count
 * from 1, while RowFlags and the wells of Plate_Map count from 0.
 */
#include "protocol/multitest_placement.h"

#include <algorithm>

#include "platform/codepage.h"
#include "protocol/plate_tubes.h"
#include "protocol/test_packages.h"
#include "shell/text_lines.h"
#include "testdefs/test_info.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

// There is no range check here, so the layout number must be tested beforehand, as LayoutRefused
// and PlaceMultiTestLayout do.
const LOCATION_INFO& Info(int layout) { return LayoutCatalogue[static_cast<size_t>(layout)]; }

// Ignores letter case; with duplicate names the lowest index wins, and -1 means not found.
int FindTestNoCase(const TestTable& tests, int count, const std::string& name) {
    for (int i = 0; i < count && i < MaxTests; ++i)
        if (platform::EqualNoCaseUtf8(tests[i].Name_Test, name)) return i;
    return -1;
}

// These are the nine kinds that MultiTestFamily numbers 3 to 11. Keep the two in step: a kind
// added here alone would suit a MIX layout but, unless it is a multi-test, get family 0 and no
// tube list.
bool IsMixKind(int32_t kind) {
    switch (kind) {
        case TestKind::Biocenose: case TestKind::QualityPackage: case TestKind::Immunity: case TestKind::Hpv:
        case TestKind::Azf: case TestKind::HlaDq: case TestKind::CpAll: case TestKind::CpAllMy: case TestKind::Hla:
            return true;
        default:
            return false;
    }
}

// The package tube list of a family (the kind's record), its lines and its tube count.
struct FamilyList {
    // Points into the test it was taken from, so the test must outlive it; null when the family
    // has no package list.
    const std::string* Lines = nullptr;
    int Count = 0;
};
// The layout's own family is asked first because MultiTestFamily gives 0 for DRB and HPV layouts,
// and 0 alone would find no list. Families 4 and 5 end in the default, with a null list and count
// 0.
FamilyList ListOfFamily(const TEST_INFO& t, int family, int layout) {
    const LayoutFamily lf = FamilyOfLayout(layout);
    if (lf == LayoutFamily::Drb || family == 3) return {&t.Hla.Tube_Names, t.Hla.Count_tubes};
    if (lf == LayoutFamily::Hpv || family == 7) return {&t.Hpv.Tube_Names, t.Hpv.Count_tubes};
    switch (family) {
        case 6: return {&t.Quality.Tube_Names, t.Quality.Count_tubes};
        case 8: return {&t.Azf.Tube_Names, t.Azf.Count_tubes};
        case 9: return {&t.Immunity.Tube_Names, t.Immunity.Count_tubes};
        case 10: return {&t.CpAll.Tube_Names, t.CpAll.Count_tubes};
        case 11: return {&t.CpAllMy.Tube_Names, t.CpAllMy.Count_tubes};
        default: return {};
    }
}

// A text with fewer lines than count stays short, and a negative count gives an empty list.
std::vector<std::string> FirstLines(const std::string& text, int count) {
    std::vector<std::string> lines = SplitLines(text);
    if (static_cast<int>(lines.size()) > count) lines.resize(static_cast<size_t>(std::max(count, 0)));
    return lines;
}

// A line with fewer names than channels gives empty text for the rest, which leaves those cells
// blank.
std::string PartOf(const std::string& lines, int line, int part) {
    const std::vector<std::string> names = TubeLineNames(lines, line);
    return part < static_cast<int>(names.size()) ? names[static_cast<size_t>(part)] : std::string();
}

int BiocenosisTubes(const TEST_INFO& t) {
    switch (t.Num_Biocenose) {
        case 0: return 4;
        case 1: return 8;
        case 2: return 16;
        case 3: return 24;
        default: return 8;
    }
}

// Channel c takes its own nibble of the packed value, so the roles of a row come from the test and
// not from what the row held before.
void SetRoles(ProtocolState& state, int row, int32_t typeFluor) {
    for (int c = 0; c < kProtocolChannels; ++c) state.Role(c, row) = ChannelNibble(typeFluor, c);
}

// The HLA lists shown for a group: the named tests' tube lists in order; empty when one of
// them is missing.
std::vector<std::string> GroupLists(const TEST_INFO& chosen, const std::vector<std::string>& names,
                                    const TestTable& tests, int count) {
    // A chosen test outside the named group is shown with its own list alone.
    if (std::find(names.begin(), names.end(), chosen.Name_Test) == names.end())
        return FirstLines(chosen.Hla.Tube_Names, chosen.Hla.Count_tubes);
    std::vector<std::string> list;
    for (const std::string& name : names) {
        const int index = FindTestIndex(tests, count, name);
        if (index < 0) return {};
        const std::vector<std::string> lines = FirstLines(tests[index].Hla.Tube_Names, tests[index].Hla.Count_tubes);
        list.insert(list.end(), lines.begin(), lines.end());
    }
    return list;
}

struct GroupTest {
    const char* Name;
    int Tubes;
};

// Two or three group tests placed together for every sample, their tubes numbered in one run
// over the tests; a test the table lacks leaves its slots without rows.
void PlaceGroup(ProtocolState& state, int layout, const WellMap& map, const std::vector<std::string>& names,
                const TestTable& tests, int count, const std::vector<GroupTest>& group, bool cpAllLists) {
    const LOCATION_INFO& info = Info(layout);
    StringGrid& g = state.Bio;
    // Counts the rows written and is not reset between samples or tests, so the next grid row is p
    // + 1 throughout.
    int p = 0;
    for (int n = 1; n <= info.DnaCount; ++n) {
        int first = 0;
        for (const GroupTest& member : group) {
            const int index = FindTestNoCase(tests, count, member.Name);
            if (index < 0) {
                // A missing test still uses up its slots, which keeps the later tests in their
                // wells. With tubes 14, 4 and 6, the third test starts at slot 18 whether or not
                // the second one was found.
                first += member.Tubes;
                continue;
            }
            const TEST_INFO& test = tests[index];
            const std::string& lines = cpAllLists ? test.CpAll.Tube_Names : test.Hla.Tube_Names;
            for (int u = 0; u < member.Tubes; ++u) {
                const int r = p + 1;
                // Ends the whole placement when the grid or the capacity is used up; the rows
                // written so far stay.
                if (r >= g.RowCount() || r > kProtocolCapacity) return;
                const int k = first + u;
                g.ClearRow(r);
                g.Cell(BioCol::Number, r) = std::to_string(r);
                g.Cell(BioCol::Name, r) = n - 1 < static_cast<int>(names.size()) ? names[static_cast<size_t>(n - 1)] : "";
                g.Cell(BioCol::Test, r) = std::to_string(index);
                // The first tube of a group test flips the parity bit of the row above and drops
                // the duplicate bit; its further tubes copy the row above and add the duplicate
                // bit. Parity thus marks the block of one test rather than a sample: 14, 4 and 6
                // tubes make three blocks.
                int16_t& flags = state.RowFlags[static_cast<size_t>(r - 1)];
                if (p == 0)
                    flags = 0;
                else if (u == 0)
                    flags = static_cast<int16_t>(~state.RowFlags[static_cast<size_t>(r - 2)] & kRowParity);
                else
                    flags = static_cast<int16_t>(state.RowFlags[static_cast<size_t>(r - 2)] | kRowDuplicate);
                SetRoles(state, r, test.Type_Fluor);
                // The well is searched by sample and slot, so rows can be written in list order
                // whatever pattern the layout uses. A well that matches no row keeps its earlier
                // Plate_Map entry.
                for (size_t w = 0; w < map.Sample.size(); ++w)
                    if (map.Sample[w] == n && map.Slot[w] == k && w < kProtocolCapacity) state.Plate_Map[0][w] = r;
                // Names are read at u, which restarts with each test's own list, while k runs on
                // over the group and serves the well search.
                for (int h = 0; h < 4; ++h) g.Cell(BioCol::FirstChannel + h, r) = PartOf(lines, u, h);
                state.BiocenoseRowCount = r;
                ++p;
            }
            first += member.Tubes;
        }
    }
}

// Compares exactly, unlike FindTestNoCase, so a name in other letter case does not count.
bool NameIsOneOf(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

}  // namespace

// The plate size matters once a device is connected or the work step is 3; until then a layout of
// another size is accepted. With a device connected and 96 tubes, a layout of 384 wells is
// refused.
bool LayoutRefused(int layout, bool deviceConnected, int workStep, int tubeCount) {
    if (layout < 0 || layout >= kLayoutCount) return true;
    return (deviceConnected || workStep == 3) && Info(layout).WellCount != tubeCount;
}

// Gives 0 for layouts other than MIX and HLA, since there the layout's name already tells what is
// placed. The kind is asked before Multi_Test, so a multi-test of a listed kind gets the number of
// its kind.
int MultiTestFamily(int layout, const TEST_INFO& t) {
    const LayoutFamily lf = FamilyOfLayout(layout);
    if (lf != LayoutFamily::Mix && lf != LayoutFamily::Hla) return 0;
    switch (t.Type_Analysis) {
        case TestKind::Hla: return 3;
        case TestKind::HlaDq: return 4;
        case TestKind::Biocenose: return 5;
        case TestKind::QualityPackage: return 6;
        case TestKind::Hpv: return 7;
        case TestKind::Azf: return 8;
        case TestKind::Immunity: return 9;
        case TestKind::CpAll: return 10;
        case TestKind::CpAllMy: return 11;
        default: break;
    }
    if (!t.Multi_Test) return 0;
    switch (t.Type_MultiTest) {
        case 0: return 1;
        case 1: return 2;
        // Shares 10 with the CpAll kind, so code that must tell the two apart also asks
        // Multi_Test.
        case 2: return 10;
        default: return 0;
    }
}

bool TestSuitsLayout(int layout, const TEST_INFO& t) {
    switch (FamilyOfLayout(layout)) {
        case LayoutFamily::Snp: return t.Multi_Test && t.Type_MultiTest == 0;
        case LayoutFamily::Qlt: return t.Multi_Test && t.Type_MultiTest == 1;
        case LayoutFamily::Bio: return t.Type_Analysis == TestKind::Biocenose;
        case LayoutFamily::Hpv: return t.Type_Analysis == TestKind::Hpv;
        case LayoutFamily::Drb: return t.Type_Analysis == TestKind::Hla;
        case LayoutFamily::Hla: return t.Type_Analysis == TestKind::Hla || t.Type_Analysis == TestKind::HlaDq;
        case LayoutFamily::Mix: return t.Multi_Test || IsMixKind(t.Type_Analysis);
        default: return false;
    }
}

// Stricter than TestSuitsLayout for HLA layouts alone: an HlaDq test must be named DQA1 or DQB1,
// and the HLA10_DNA32 layout takes no Hla test, since its group consists of those two.
bool TestUsableForLayout(int layout, const TEST_INFO& t) {
    if (!TestSuitsLayout(layout, t)) return false;
    if (FamilyOfLayout(layout) == LayoutFamily::Hla) {
        if (t.Type_Analysis == TestKind::HlaDq && t.Name_Test != "DQA1" && t.Name_Test != "DQB1") return false;
        if (LayoutNameHolds(layout, "HLA10_DNA32") && t.Type_Analysis == TestKind::Hla) return false;
    }
    return true;
}

// WellTest gets one entry for each well of the map and starts at -1, no test. A number out of
// range or an unsuited test returns before Test is set. The blocks below run in order and a later
// one may replace TubeList, so their sequence is part of the result.
MultiTestChoice ChooseMultiTest(int layout, int test, const TestTable& tests, int testCount, const WellMap& map) {
    MultiTestChoice choice;
    choice.WellTest.assign(map.Slot.size(), -1);
    if (layout < 0 || layout >= kLayoutCount || test < 0 || test >= testCount) return choice;
    const TEST_INFO& t = tests[test];
    if (!TestSuitsLayout(layout, t)) return choice;
    choice.Test = test;
    choice.TestFamily = MultiTestFamily(layout, t);
    const int family = choice.TestFamily;
    const LayoutFamily lf = FamilyOfLayout(layout);
    if (lf == LayoutFamily::Snp || lf == LayoutFamily::Qlt || family == 1 || family == 2 ||
        (t.Multi_Test && family == 10)) {
        // Component names may be parted by semicolons or line breaks: "A;B" gives slot 0 the name
        // A and slot 1 the name B.
        std::string members = t.Multi_Text;
        std::replace(members.begin(), members.end(), ';', '\n');
        choice.TubeList = SplitLines(members);
        for (size_t w = 0; w < map.Slot.size(); ++w) {
            const int s = map.Slot[w];
            if (s < 0) continue;
            // A slot past the end of the list is looked up as "...", so unless a test bears that
            // name the well stays at -1 and gets no row.
            const std::string name = s < static_cast<int>(choice.TubeList.size()) ? choice.TubeList[static_cast<size_t>(s)] : "...";
            choice.WellTest[w] = FindTestNoCase(tests, testCount, name);
        }
    }
    // A multi-test with family 10 is left out here because its list was built from the components
    // above and would be overwritten.
    if ((family >= 6 && family <= 11 && !(family == 10 && t.Multi_Test)) || lf == LayoutFamily::Hpv ||
        lf == LayoutFamily::Drb) {
        const FamilyList list = ListOfFamily(t, family, layout);
        if (list.Lines) choice.TubeList = FirstLines(*list.Lines, list.Count);
    }
    if (family == 3 || family == 4) {
        const bool fromDqa = LayoutNameHolds(layout, "HLA10_DNA32");
        // Builds the three group names with or without the HLA_ prefix; for HLA10_DNA32 the first,
        // DRB1, is removed.
        auto names = [&](const char* prefix) {
            std::vector<std::string> out;
            for (const char* n : {"DRB1", "DQA1", "DQB1"}) out.push_back(std::string(prefix) + n);
            if (fromDqa) out.erase(out.begin());
            return out;
        };
        choice.TubeList = GroupLists(t, names("HLA_"), tests, testCount);
        if (lf == LayoutFamily::Hla) choice.TubeList = GroupLists(t, names(""), tests, testCount);
    }
    if (lf == LayoutFamily::Bio || family == 5) {
        choice.TubeList.clear();
        for (int q = 0; q < BiocenosisTubes(t) && q < static_cast<int>(t.Index_Biocenose.size()); ++q) {
            const int index = t.Index_Biocenose[static_cast<size_t>(q)] & 0xFF;
            choice.TubeList.push_back(index == 0 ? std::string("...") : GetLine(t.Names_Biocenose, index - 1));
        }
    }
    // An empty list closes Ok; this happens, for example, when GroupLists misses one of the tests
    // it needs.
    choice.OkEnabled = !choice.TubeList.empty();
    return choice;
}

// Returns false for a bad layout or test number before the state is touched. A true result does
// not promise that the whole layout fitted, since placement also ends with true when the grid is
// full.
bool PlaceMultiTestLayout(ProtocolState& state, int layout, const MultiTestChoice& choice, const WellMap& map,
                          const std::vector<std::string>& names, const TestTable& tests, int testCount) {
    if (layout < 0 || layout >= kLayoutCount || choice.Test < 0 || choice.Test >= testCount) return false;
    const LOCATION_INFO& info = Info(layout);
    const TEST_INFO& t = tests[choice.Test];
    const int family = choice.TestFamily;
    state.Auto_Fill = false;
    state.Order_Pump = info.ByColumns;
    state.Free_Order = true;
    auto nameOf = [&](int n) { return n - 1 < static_cast<int>(names.size()) ? names[static_cast<size_t>(n - 1)] : ""; };
    // Separates the two ways of placing: with tubeRows a row stands for a tube of a package in the
    // biocenosis grid, otherwise for a single test in the ordinary grid. SNP and QLT layouts and
    // MIX layouts with family 0, 1 or 2 take the second way.
    const bool tubeRows = LayoutNameHolds(layout, "BIO") || LayoutNameHolds(layout, "HPV") ||
                          LayoutNameHolds(layout, "DRB") || LayoutNameHolds(layout, "HLA") ||
                          (family >= 3 && family <= 11);
    // Limits the walk to the capacity, because w is used directly as an index into Plate_Map.
    const size_t wells = std::min(map.Sample.size(), static_cast<size_t>(kProtocolCapacity));
    if (!tubeRows) {
        StringGrid& g = state.Grid;
        std::vector<int> wellTest = choice.WellTest;
        // Pads with -1 if the choice was made for a smaller map, so that the loop can index by
        // well.
        wellTest.resize(map.Sample.size(), -1);
        int p = 0;
        for (int n = 1; n <= info.DnaCount; ++n)
            for (size_t w = 0; w < wells; ++w) {
                // Rows come out sample by sample and, within a sample, in well order; a well
                // without a known test takes no row number.
                if (wellTest[w] < 0 || map.Sample[w] != n) continue;
                const int r = p + 1;
                // Leaves only the well loop, but p no longer grows, so the samples that follow
                // stop at the same test.
                if (r >= g.RowCount()) break;
                g.ClearRow(r);
                // Holds the sample number, so a sample with several wells repeats it; the
                // biocenosis grid holds the row number here instead.
                g.Cell(GridCol::Number, r) = std::to_string(n);
                g.Cell(GridCol::Name, r) = nameOf(n);
                g.Cell(GridCol::Test, r) = std::to_string(wellTest[w]);
                g.Cell(GridCol::TubeType, r) = "1";
                g.Cell(GridCol::Conc, r) = "-";
                state.RowFlags[static_cast<size_t>(r - 1)] =
                    p == 0 ? 0 : static_cast<int16_t>(~state.RowFlags[static_cast<size_t>(r - 2)] & kRowParity);
                SetRoles(state, r, tests[wellTest[w]].Type_Fluor);
                state.Plate_Map[0][w] = r;
                state.ProtocolRowCount = r;
                wellTest[w] = -1;
                ++p;
            }
        state.Page = 0;
        return true;
    }
    state.Page = 1;
    // Reset first, so that the count covers just the rows written below, even if none are.
    state.BiocenoseRowCount = 0;
    const bool hlaName = NameIsOneOf(t.Name_Test, {"HLA_DRB1", "HLA_DQA1", "HLA_DQB1"});
    // The group sizes must add up to the layout's slots: 4 + 6 = 10 for HLA10_DNA32 and 16 + 4 + 6
    // = 26 for the other HLA layout.
    if (LayoutNameHolds(layout, "HLA") && (family == 3 || family == 4)) {
        if (LayoutNameHolds(layout, "HLA10_DNA32"))
            PlaceGroup(state, layout, map, names, tests, testCount, {{"DQA1", 4}, {"DQB1", 6}}, false);
        else
            PlaceGroup(state, layout, map, names, tests, testCount, {{"HLA_DRB1", 16}, {"DQA1", 4}, {"DQB1", 6}}, false);
        return true;
    }
    // With one of the three named tests chosen, the whole group is placed, filling 14 + 4 + 6 = 24
    // slots. Another test falls through and is placed alone.
    if (LayoutNameHolds(layout, "MIX24_DNA16") && (family == 3 || family == 4) && hlaName) {
        PlaceGroup(state, layout, map, names, tests, testCount, {{"HLA_DRB1", 14}, {"HLA_DQA1", 4}, {"HLA_DQB1", 6}},
                   false);
        return true;
    }
    if (LayoutNameHolds(layout, "MIX24_DNA16") && family == 10 &&
        NameIsOneOf(t.Name_Test, {"DRB1_384_CP", "DQA1_CP", "DQB1_CP"})) {
        PlaceGroup(state, layout, map, names, tests, testCount, {{"DRB1_384_CP", 14}, {"DQA1_CP", 4}, {"DQB1_CP", 6}},
                   true);
        return true;
    }
    if (LayoutNameHolds(layout, "MIX24_DNA8") && (family == 3 || family == 4) && hlaName) {
        PlaceGroup(state, layout, map, names, tests, testCount, {{"HLA_DRB1", 14}, {"HLA_DQA1", 4}, {"HLA_DQB1", 6}},
                   false);
        return true;
    }

    // The tubes of one test.
    const LayoutFamily lf = FamilyOfLayout(layout);
    const bool biocenosis = lf == LayoutFamily::Bio || family == 5;
    const FamilyList list = ListOfFamily(t, family, layout);
    int tubes = 0;
    if (family == 3 || family == 4) tubes = t.Hla.Count_tubes;
    else if (family == 5) tubes = t.Num_Biocenose == 3 ? 24 : FamilyTubesPerSample(t);
    else if (family >= 6 && family <= 11) tubes = list.Count;
    int m = info.SlotCount;
    const bool mix = lf == LayoutFamily::Mix;
    // A MIX layout may have more slots than the test has tubes: 10 tubes in 24 slots make m 10, so
    // parity changes after 10 rows, and the other 14 wells of the sample get no row.
    if (mix && tubes < m) m = tubes;
    // m divides p below, so a test without tubes must not leave it at 0.
    m = std::max(m, 1);
    const bool probesFromList = lf == LayoutFamily::Hpv || lf == LayoutFamily::Drb || family == 3 ||
                                (family >= 6 && family <= 11);
    // k returns to 0 at the end of the list it reads.
    int listCount = 0;
    // Stays 0 for biocenosis tests and family 4, and then k is not wrapped.
    if (lf == LayoutFamily::Drb || family == 3) listCount = t.Hla.Count_tubes;
    else if (lf == LayoutFamily::Hpv || family == 7) listCount = t.Hpv.Count_tubes;
    else if (family == 6 || (family >= 8 && family <= 11)) listCount = list.Count;
    const int channels = family == 10 ? 5 : 4;
    const int nameLines = static_cast<int>(SplitLines(t.Names_Biocenose).size());
    StringGrid& g = state.Bio;
    int p = 0;
    for (int n = 1; n <= info.DnaCount; ++n) {
        // Both restart with each sample while p runs on: k picks the line of the tube list, and
        // rowsOfSample stops a MIX layout after the test's last tube.
        int k = 0, rowsOfSample = 0;
        for (size_t w = 0; w < wells; ++w) {
            if (map.Sample[w] != n) continue;
            if (mix && rowsOfSample >= tubes) break;
            const int r = p + 1;
            if (r >= g.RowCount()) return true;
            g.ClearRow(r);
            g.Cell(BioCol::Number, r) = std::to_string(r);
            g.Cell(BioCol::Name, r) = nameOf(n);
            g.Cell(BioCol::TubeType, r) = "1";
            g.Cell(BioCol::Test, r) = std::to_string(choice.Test);
            int16_t& flags = state.RowFlags[static_cast<size_t>(r - 1)];
            // Parity flips every m rows, and the rows between repeat it with the duplicate bit, so
            // the m tubes placed together read as one block.
            if (p == 0)
                flags = 0;
            else if (p % m == 0)
                flags = static_cast<int16_t>(~state.RowFlags[static_cast<size_t>(r - 2)] & kRowParity);
            else
                flags = static_cast<int16_t>(state.RowFlags[static_cast<size_t>(r - 2)] | kRowDuplicate);
            SetRoles(state, r, t.Type_Fluor);
            // Binding by slot finds the first row of the block and adds the slot. For sample 2 of
            // layout 4, p = 25, m = 24 and slot 6 give 24 + 6 + 1 = 31, where p + 1 would give 26.
            state.Plate_Map[0][w] = BindsWellsBySlot(layout) ? (p / m) * info.SlotCount + map.Slot[w] + 1 : p + 1;
            for (int h = 0; h < channels; ++h) {
                std::string text;
                if (biocenosis) {
                    const int word = t.Index_Biocenose[static_cast<size_t>(p % m) % t.Index_Biocenose.size()];
                    const int index = h < 4 ? (word >> (8 * h)) & 0xFF : 0;
                    if (index >= 1 && index <= nameLines) text = GetLine(t.Names_Biocenose, index - 1);
                } else if (probesFromList && list.Lines) {
                    text = PartOf(*list.Lines, k, h);
                }
                g.Cell(BioCol::FirstChannel + h, r) = text;
            }
            ++k;
            if (listCount > 0 && k >= listCount) k = 0;
            ++rowsOfSample;
            state.BiocenoseRowCount = r;
            ++p;
        }
    }
    return true;
}

// Rows count from 1 and may be given in either order; if one lies outside the list, nothing
// changes.
void FillSampleNames(std::vector<std::string>& names, int startRow, int endRow) {
    const int rows = static_cast<int>(names.size());
    if (startRow < 1 || endRow < 1 || startRow > rows || endRow > rows) return;
    // Must be a copy, because the loop also rewrites the start row and later rows still need its
    // original text.
    const std::string text = names[static_cast<size_t>(startRow - 1)];
    for (int r = std::min(startRow, endRow); r <= std::max(startRow, endRow); ++r)
        names[static_cast<size_t>(r - 1)] = ShiftNumberInText(text, startRow, r);
}

}  // namespace lumora
