/*
 * Converts between the protocol frame's state, which is ordered by grid row, and the run arrays,
 * which are ordered by plate well. Plate_Map[0] links the two: it holds the 1-based grid row of a
 * well, or 0 for an empty one. ComputeWells does the outward conversion and is shared by
 * SaveProtocolToArrays, which stores the result, and ProtocolDiffersFromArrays, which just
 * compares it, so both see the same values. LoadProtocolFromArrays goes the other way and finishes
 * by rebuilding the samples and controls lists. The packing of values must therefore be changed in
 * ComputeWells and the load together.
 */
#include "protocol/protocol_arrays.h"

#include <algorithm>

#include "platform/codepage.h"
#include "protocol/plate_placement.h"
#include "protocol/test_packages.h"
#include "shell/analysis_items.h"
#include "shell/number_format.h"
#include "shell/text_fitting.h"
#include "shell/text_lines.h"
#include "testdefs/test_info.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

// 1-based line of `text` among the lines of `list` (whole lines, letter case ignored); 0 none.
int LineOf(const std::vector<std::string>& lines, const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (platform::EqualNoCaseUtf8(lines[i], text)) return static_cast<int>(i) + 1;
    return 0;
}

// A CR LF pair counts as one break, so "a\r\nb" becomes "a b" with a single blank. Cells wrapped
// by the load then read as single-line names again.
std::string ReplaceLineBreaks(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

// Position of each row within its parity group, indexed by row - 1. Neighbouring rows with equal
// parity bits belong together and the counter restarts at each change: parities 0, 0, 1, 1, 1, 0
// give 0, 1, 0, 1, 2, 0.
std::array<int32_t, kProtocolCapacity> LinesInGroup(const ProtocolState& state) {
    std::array<int32_t, kProtocolCapacity> lines{};
    int counter = 0;
    for (int i = 0; i < ProtocolTubeCount(state); ++i) {
        if (i == 0 || (state.RowFlags[i] & kRowParity) != (state.RowFlags[i - 1] & kRowParity))
            counter = 0;
        else
            ++counter;
        lines[i] = counter;
    }
    return lines;
}

// Tube code and colour of a biocenosis row.
void BiocenoseCodeAndColor(const ProtocolState& state, const TestTable& tests, int testCount, int r,
                           const std::array<int32_t, kProtocolCapacity>& lineInGroup, int32_t& code, int32_t& color) {
    code = 0;
    color = kNoTubeColor;
    const int t = CellIntOr(state.Bio.Cell(BioCol::Test, r), -1);
    if (!ValidTest(t, testCount)) return;
    const TEST_INFO& test = tests[t];
    const int kind = test.Type_Analysis;
    if (IsPackageTubeKind(kind)) {
        const int last = kind == TestKind::CpAll ? 8 : 7;
        std::string joined;
        for (int col = BioCol::FirstChannel; col <= last; ++col)
            joined += ReplaceLineBreaks(TrimText(state.Bio.Cell(col, r))) + ";";
        // Empty channels at the end do not count, so that a tube list whose lines name fewer
        // channels than the grid has columns still finds its tubes again.
        auto withoutEmptyTail = [](std::string text) {
            while (!text.empty() && text.back() == ';') text.pop_back();
            return text;
        };
        const std::string* names = PackageTubeNames(test);
        std::vector<std::string> lines = names ? SplitLines(*names) : std::vector<std::string>{};
        for (auto& l : lines) l = withoutEmptyTail(l);
        const int line = LineOf(lines, withoutEmptyTail(joined));
        const int n = line > 0 ? line - 1 : 0;
        code = n + 1;
        color = PackageColor(PackageColorText(test), n);
        return;
    }
    const auto names = SplitLines(test.Names_Biocenose);
    for (int k = 0; k < 4; ++k) {
        const std::string cell = TrimText(state.Bio.Cell(BioCol::FirstChannel + k, r));
        const int line = cell.empty() || cell == "-" ? 0 : LineOf(names, cell);
        code |= (line & 0xFF) << (8 * k);
    }
    // The colour goes by the row's place in its group, so the first row of each group takes colour
    // 0; past BiocenoseRows the row keeps kNoTubeColor. r is at least 1 here, since ComputeWells
    // has checked it.
    const int group = lineInGroup[static_cast<size_t>(r - 1)];
    if (group >= 0 && group < BiocenoseRows) color = test.Biocenose.Biocenose_Colors[static_cast<size_t>(group)];
}

// The per-well values of a save (its steps 5 and 10) into `out`.
void ComputeWells(const ProtocolState& state, const TestTable& tests, int testCount,
                  const std::array<int32_t, kProtocolCapacity>& lineInGroup, ProtocolArrays& out, bool& colorsWritten) {
    colorsWritten = state.Page == 1;
    for (int w = 0; w < ProtocolTubeCount(state); ++w) {
        const int r = state.Plate_Map[0][w];
        // A well can be empty (row 0) or name a row the visible grid does not have; both count as
        // not placed, which keeps the row - 1 indexes below valid.
        const bool placed = r >= 1 && r < state.Visible().RowCount();
        for (int c = 0; c < kProtocolChannels; ++c)
            out.Concentration[c][w] = placed ? static_cast<float>(state.Tube_Conc[c][r - 1]) : 0.0f;
        out.PumpEnable[w] = placed ? 1 : 0;
        out.PumpCopy[w] = RowWordOfWell(state, w);
        // TypePump 0 is the mark of an empty well that the load tests for. ColorPump is not
        // touched here, so it keeps what the caller's copy held.
        if (!placed) {
            out.NumPump[w] = 0;
            out.TypePump[w] = 0;
            out.TypeFluor[w] = 0;
            out.InfoPump[0][w] = out.InfoPump[1][w] = "-";
            out.TypeTest[w] = -1;
            out.TubeCode[w] = 0;
            continue;
        }
        if (state.Page == 1) {
            const StringGrid& g = state.Bio;
            out.NumPump[w] = CellIntOr(g.Cell(BioCol::Number, r), 0);
            // Stored tube types are the grid's plus one, which leaves 0 free for empty wells: grid
            // type 1 becomes 2. A biocenosis row without a readable type counts as a sample.
            out.TypePump[w] = CellIntOr(g.Cell(BioCol::TubeType, r), GridTubeType::Sample) + 1;
            out.TypeTest[w] = CellIntOr(g.Cell(BioCol::Test, r), -1);
            out.InfoPump[0][w] = BlanksToUnderscores(g.Cell(BioCol::Name, r));
            BiocenoseCodeAndColor(state, tests, testCount, r, lineInGroup, out.TubeCode[w], out.ColorPump[w]);
        } else {
            const StringGrid& g = state.Grid;
            out.NumPump[w] = CellIntOr(g.Cell(GridCol::Number, r), 0);
            out.TypePump[w] = CellIntOr(g.Cell(GridCol::TubeType, r), -1) + 1;
            out.TypeTest[w] = CellIntOr(g.Cell(GridCol::Test, r), -1);
            out.InfoPump[0][w] = BlanksToUnderscores(g.Cell(GridCol::Name, r));
            out.TubeCode[w] = 0;
        }
        // Four bits per channel, the first channel lowest: roles 1 and 2 in the first two channels
        // and 0 elsewhere give 0x21. The load takes the word apart again with ChannelNibble.
        int32_t word = 0;
        for (int c = 0; c < kProtocolChannels; ++c) word |= (state.Role(c, r) & 0xF) << (4 * c);
        out.TypeFluor[w] = word;
        out.InfoPump[1][w] = out.InfoPump[0][w];
    }
}

std::string GeneralText(double value, int digits) { return FormatGeneral(value, digits, 0); }

}  // namespace

int32_t ProtocolAnalysisKind(const ProtocolState& state, const TestTable& tests, int testCount) {
    const int t = RowTest(state, 1);
    return ValidTest(t, testCount) ? tests[t].Type_Analysis : AnalysisItemCodes[0];
}

int ProtocolAnalysisItem(const ProtocolState& state, const TestTable& tests, int testCount) {
    const int t = RowTest(state, 1);
    if (!ValidTest(t, testCount)) return 0;
    const int item = AnalysisItemOfKind(tests[t].Type_Analysis);
    return item < 0 ? 0 : item;
}

std::vector<Samples_Info> BuildSamplesList(const ProtocolState& state, const TestTable& tests, int testCount) {
    std::vector<Samples_Info> list;
    auto testName = [&](int t) { return ValidTest(t, testCount) ? tests[t].Name_Test : std::string("..."); };
    auto wellOf = [&](const StringGrid& g, int row) {
        // Clamped because the result indexes Tube_Color: a name that gives a negative index ends
        // up at well 0.
        const int w = WellIndex(g.Cell(0, row), state.Plate);
        return std::clamp(w, 0, kProtocolCapacity - 1);
    };
    if (state.Page == 1) {
        for (int row = 1; row <= state.BiocenoseRowCount && row < state.Bio.RowCount(); ++row) {
            // A duplicate row adds its tube to the sample above instead of opening a new one. The
            // empty-list test makes the first row open a sample even if it is flagged, since
            // list.back() below needs an element.
            if (!(state.RowFlags[row - 1] & kRowDuplicate) || list.empty()) {
                Samples_Info s;
                s.TestIndex = CellIntOr(state.Bio.Cell(BioCol::Test, row), -1);
                s.SampleName = TrimText(state.Bio.Cell(BioCol::Name, row));
                s.TestName = testName(s.TestIndex);
                list.push_back(std::move(s));
            }
            Samples_Info& s = list.back();
            Tubes_Info tube;
            tube.Well = wellOf(state.Bio, row);
            tube.Line = static_cast<int>(s.Tubes.size());
            tube.Color = state.Tube_Color[tube.Well];
            tube.TubeType = CellIntOr(state.Bio.Cell(BioCol::TubeType, row), GridTubeType::Sample);
            tube.SampleName = s.SampleName;
            for (int k = 0; k < kProtocolChannels; ++k) {
                const std::string cell = TrimText(state.Bio.Cell(BioCol::FirstChannel + k, row));
                // Sets the low bit of the channel's four: probe names in channels 0 and 2 give
                // 0x101.
                if (!cell.empty() && cell != "-") tube.ChannelWord |= 1 << (4 * k);
            }
            s.Tubes.push_back(std::move(tube));
        }
        return list;
    }
    // On the sample page duplicates are not merged: each row becomes a sample of its own with one
    // tube.
    for (int row = 1; row <= state.ProtocolRowCount && row < state.Grid.RowCount(); ++row) {
        Samples_Info s;
        s.TubeType = CellIntOr(state.Grid.Cell(GridCol::TubeType, row), 0);
        s.TestIndex = CellIntOr(state.Grid.Cell(GridCol::Test, row), -1);
        s.SampleName = state.Grid.Cell(GridCol::Name, row);
        s.TestName = testName(s.TestIndex);
        Tubes_Info tube;
        tube.TubeType = s.TubeType;
        tube.SampleName = s.SampleName;
        tube.Well = wellOf(state.Grid, row);
        tube.Color = state.Tube_Color[tube.Well];
        tube.ChannelWord = ValidTest(s.TestIndex, testCount) ? tests[s.TestIndex].Type_Fluor : 0x11111;
        s.Tubes.push_back(std::move(tube));
        list.push_back(std::move(s));
    }
    return list;
}

std::vector<Samples_Info> BuildControlsList(const ProtocolState& state, const TestTable&, int) {
    std::vector<Samples_Info> list;
    if (state.Page == 1) return list;
    for (int row = 1; row <= state.ProtocolRowCount && row < state.Grid.RowCount(); ++row) {
        int t = 0;
        if (!CellInt(state.Grid.Cell(GridCol::TubeType, row), t) || t == GridTubeType::Sample) continue;
        const int test = CellIntOr(state.Grid.Cell(GridCol::Test, row), -1);
        // Groups are keyed by test and tube type and appear in the order their first row does.
        // TubeType here is the grid type plus one, the numbering of the arrays, whereas
        // BuildSamplesList keeps the grid's.
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const Samples_Info& s) { return s.TestIndex == test && s.TubeType == t + 1; });
        if (it == list.end()) {
            Samples_Info s;
            s.TestIndex = test;
            s.TubeType = t + 1;
            list.push_back(std::move(s));
            // push_back can move the vector's storage, so the iterator is taken anew before it is
            // used.
            it = list.end() - 1;
        }
        Tubes_Info tube;
        tube.TubeType = t + 1;
        tube.SampleName = state.Grid.Cell(GridCol::Name, row);
        tube.Well = std::clamp(WellIndex(state.Grid.Cell(0, row), state.Plate), 0, kProtocolCapacity - 1);
        tube.Color = kNoTubeColor;
        for (int c = 0; c < kProtocolChannels; ++c) tube.Concentration[c] = state.Tube_Conc[c][row - 1];
        it->Tubes.push_back(std::move(tube));
    }
    return list;
}

bool CheckCpAllDuplicates(ProtocolState& state, const TestTable& tests, int testCount) {
    std::vector<std::string> keys;
    std::vector<std::string> duplicates;
    // Works on state.SamplesList, so the list must be rebuilt from the grid first, as
    // SaveProtocolToArrays does. The key joins test and sample name and ignores letter case: "s1"
    // and "S1" under one test clash, under two differently named tests they do not.
    for (const Samples_Info& s : state.SamplesList) {
        if (TestKindOf(tests, testCount, s.TestIndex) != TestKind::CpAll) continue;
        const std::string key = s.TestName + "__" + s.SampleName;
        const bool seen = std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return platform::EqualNoCaseUtf8(k, key); });
        if (!seen) {
            keys.push_back(key);
            continue;
        }
        if (std::none_of(duplicates.begin(), duplicates.end(), [&](const std::string& d) { return d == s.TestName; }))
            duplicates.push_back(s.TestName);
    }
    if (duplicates.empty()) return true;
    std::string joined;
    for (const auto& d : duplicates) joined += (joined.empty() ? "" : ", ") + d;
    state.DuplicateSampleTests = joined;
    state.DuplicateSamplesFound = true;
    return false;
}

bool SaveProtocolToArrays(ProtocolState& state, const TestTable& tests, int testCount, ProtocolArrays& arrays,
                          bool nextRun) {
    // Cleared first so that after a refusal the caller can tell the causes apart: the flag is set
    // for repeated sample names and stays false for rows without a well.
    state.DuplicateSamplesFound = false;
    state.SamplesList = BuildSamplesList(state, tests, testCount);
    if (!CheckCpAllDuplicates(state, tests, testCount)) {
        state.SamplesList.clear();
        return false;
    }
    const int tubes = ProtocolTubeCount(state);
    // Manual placement can leave rows off the plate, so the filled rows are counted against the
    // occupied wells: 5 rows with 4 wells end the save before `arrays` is touched. With Auto_Fill
    // this count is skipped.
    if (!state.Auto_Fill) {
        int rows = 0;
        if (state.Page == 1) {
            rows = state.BiocenoseRowCount;
        } else {
            for (int row = 1; row <= tubes && row < state.Grid.RowCount(); ++row)
                if (!state.Grid.Cell(GridCol::TubeType, row).empty()) ++rows;
        }
        if (rows != PlacedWellCount(state)) return false;
    }
    state.SampleNames.clear();
    const StringGrid& visible = state.Visible();
    for (int row = 1; row <= tubes && row < visible.RowCount(); ++row) {
        const std::string name = TrimText(visible.Cell(2, row));
        if (name.empty()) continue;
        if (std::none_of(state.SampleNames.begin(), state.SampleNames.end(),
                         [&](const std::string& n) { return platform::EqualNoCaseUtf8(n, name); }))
            state.SampleNames.push_back(name);
    }
    state.TypeAnalysisItem = ProtocolAnalysisItem(state, tests, testCount);
    const auto lines = LinesInGroup(state);
    if (state.Page == 1) state.Biocenose_LineInGroup = lines;
    if (nextRun) arrays.TypeAnalysis = ProtocolAnalysisKind(state, tests, testCount);
    arrays.NumProtocol = state.NumProtocol;
    // Starting from a copy keeps the values ComputeWells does not set, such as the colours on the
    // sample page. The analysis kind and protocol number go into `arrays` before the copy, so the
    // copy agrees with them.
    ProtocolArrays computed = arrays;
    bool colors = false;
    ComputeWells(state, tests, testCount, lines, computed, colors);
    StoreProtocolArrays(computed, arrays, tubes, {.Colors = colors, .TypeAnalysis = false});
    for (int w = 0; w < tubes; ++w) {
        state.Well_SampleName[w] = arrays.InfoPump[0][w];
        state.Well_SampleNumber[w] = arrays.NumPump[w];
    }
    state.SamplesList = BuildSamplesList(state, tests, testCount);
    return true;
}

bool ProtocolDiffersFromArrays(const ProtocolState& state, const TestTable& tests, int testCount,
                               const ProtocolArrays& arrays) {
    if (ProtocolAnalysisKind(state, tests, testCount) != arrays.TypeAnalysis) return true;
    if (state.NumProtocol != arrays.NumProtocol) return true;
    // Runs the save's own conversion on a copy, so `arrays` stays untouched. A per-well value
    // added to ComputeWells needs a comparison below as well.
    ProtocolArrays computed = arrays;
    bool colors = false;
    ComputeWells(state, tests, testCount, LinesInGroup(state), computed, colors);
    for (int w = 0; w < ProtocolTubeCount(state); ++w) {
        if (computed.PumpEnable[w] != arrays.PumpEnable[w] || computed.NumPump[w] != arrays.NumPump[w] ||
            computed.TypePump[w] != arrays.TypePump[w] || computed.TypeFluor[w] != arrays.TypeFluor[w] ||
            computed.InfoPump[0][w] != arrays.InfoPump[0][w] || computed.PumpCopy[w] != arrays.PumpCopy[w] ||
            computed.TypeTest[w] != arrays.TypeTest[w])
            return true;
        // Both sides are floats here. Comparing the doubles of Tube_Conc directly would report a
        // change for values such as 0.1, which a float cannot hold exactly.
        for (int c = 0; c < kProtocolChannels; ++c)
            if (computed.Concentration[c][w] != arrays.Concentration[c][w]) return true;
        if (state.Page == 1 && computed.TubeCode[w] != arrays.TubeCode[w]) return true;
    }
    return false;
}

int ProtocolPageOfTest(const TestTable& tests, int testCount, int testIndex) {
    return IsFamilyKind(TestKindOf(tests, testCount, testIndex)) ? 1 : 0;
}

void LoadProtocolFromArrays(ProtocolState& state, const TestTable& tests, int testCount, ProtocolArrays& arrays,
                            const ProbeNameLayout& layout) {
    const int tubes = ProtocolTubeCount(state);
    state.ProtocolRowCount = state.BiocenoseRowCount = 0;
    // Wells and rows are cleared before anything is read, as the second loop skips empty wells and
    // would leave old rows behind. Here i is a well index and, plus one, a grid row.
    for (int i = 0; i < tubes; ++i) {
        state.Plate_Map[0][i] = 0;
        state.RowFlags[i] = 0;
        for (int c = 0; c < kProtocolChannels; ++c) {
            state.Plate_Map[1 + c][i] = 0;
            state.Tube_Conc[c][i] = 0.0;
        }
        if (i + 1 < state.Grid.RowCount()) state.Grid.ClearRow(i + 1);
        if (i + 1 < state.Bio.RowCount()) state.Bio.ClearRow(i + 1);
        state.Tube_Color[i] = arrays.ColorPump[i];
    }
    state.NumProtocol = arrays.NumProtocol;
    int counted = 0;
    for (int w = 0; w < tubes; ++w) {
        if (arrays.TypePump[w] == 0) {
            arrays.PumpEnable[w] = 0;
            continue;
        }
        // The first used well picks the page for the whole protocol, which must be known before
        // any row is filled.
        if (counted == 0) state.Page = ProtocolPageOfTest(tests, testCount, arrays.TypeTest[w]);
        ++counted;
        const int32_t word = arrays.PumpCopy[w];
        // The fill options are repeated in the word of each well, so the last used well has the
        // final say; with no used well they keep their former values.
        state.Auto_Fill = !(word & RowWord::ManualPlacement);
        state.Order_Pump = (word & RowWord::ColumnOrder) != 0;
        state.Free_Order = (word & RowWord::FreeOrder) != 0;
        arrays.PumpEnable[w] = 1;
        // When the word holds row 0, the well's own position is used: well index 7 goes to row 8.
        // Larger rows are cut to the tube count so the indexes stay in range.
        int r = RowWord::Row(word);
        if (r == 0) r = w + 1;
        if (r > tubes) r = tubes;
        state.Plate_Map[0][w] = r;
        state.RowFlags[r - 1] = static_cast<int16_t>(word & RowWord::FlagsMask);
        for (int c = 0; c < kProtocolChannels; ++c) state.Role(c, r) = ChannelNibble(arrays.TypeFluor[w], c);
        if (r >= state.Grid.RowCount() || r >= state.Bio.RowCount()) continue;
        if (state.Page == 1) {
            StringGrid& g = state.Bio;
            g.Cell(BioCol::Number, r) = std::to_string(arrays.NumPump[w]);
            g.Cell(BioCol::Name, r) = arrays.InfoPump[0][w];
            g.Cell(BioCol::Test, r) = std::to_string(arrays.TypeTest[w]);
            g.Cell(BioCol::TubeType, r) = std::to_string(arrays.TypePump[w] - 1);
            const int t = arrays.TypeTest[w];
            if (!ValidTest(t, testCount)) continue;
            const TEST_INFO& test = tests[t];
            if (IsPackageTubeKind(test.Type_Analysis)) {
                const std::string* list = PackageTubeNames(test);
                const int code = arrays.TubeCode[w];
                if (!list || code < 1) continue;
                const auto names = TubeLineNames(*list, code - 1);
                const int parts = test.Type_Analysis == TestKind::CpAll ? 5 : 4;
                for (int k = 0; k < parts && k < static_cast<int>(names.size()); ++k) {
                    const int col = BioCol::FirstChannel + k;
                    // Wrapping puts line breaks into the cell; a save turns them back into blanks
                    // before it looks the tube up in the list.
                    g.Cell(col, r) = layout.Meter ? WrapWordsToWidth(*layout.Meter, names[static_cast<size_t>(k)],
                                                                     layout.Widths[static_cast<size_t>(col)])
                                                  : names[static_cast<size_t>(k)];
                }
            } else {
                const auto names = SplitLines(test.Names_Biocenose);
                for (int k = 0; k < 4; ++k) {
                    const int n = (arrays.TubeCode[w] >> (8 * k)) & 0xFF;
                    g.Cell(BioCol::FirstChannel + k, r) =
                        n >= 1 && n <= static_cast<int>(names.size()) ? names[static_cast<size_t>(n - 1)] : "-";
                }
            }
        } else {
            StringGrid& g = state.Grid;
            g.Cell(GridCol::Number, r) = std::to_string(arrays.NumPump[w]);
            g.Cell(GridCol::Name, r) = arrays.InfoPump[0][w];
            g.Cell(GridCol::Test, r) = std::to_string(arrays.TypeTest[w]);
            g.Cell(GridCol::TubeType, r) = std::to_string(arrays.TypePump[w] - 1);
            g.Cell(GridCol::Conc, r) =
                arrays.TypePump[w] == ArrayTubeType::Standard ? GeneralText(arrays.Concentration[0][w], 5) : "-";
            for (int c = 0; c < kProtocolChannels; ++c) state.Tube_Conc[c][r - 1] = arrays.Concentration[c][w];
        }
    }
    for (int w = 0; w < tubes; ++w) {
        state.Well_SampleName[w] = arrays.InfoPump[0][w];
        state.Well_SampleNumber[w] = arrays.NumPump[w];
    }
    // The lists below stop at the row count and read each tube's well from column 0 of the grid,
    // so the count and ShowWellNamesInGrids come before them.
    state.VisibleRowCount() = counted;
    state.TypeAnalysisItem = ProtocolAnalysisItem(state, tests, testCount);
    ShowWellNamesInGrids(state);
    state.ConcChannel = 0;
    ShowConcentrationChannel(state, 0);
    state.SamplesList = BuildSamplesList(state, tests, testCount);
    state.ControlsList = BuildControlsList(state, tests, testCount);
}

bool ShowConcentrationChannel(ProtocolState& state, int channel) {
    if (!ChannelActive(channel)) return false;
    // PropagateDuplicateBlock stores a typed concentration under ConcChannel, so the channel and
    // the shown column have to change together.
    state.ConcChannel = channel;
    for (int row = 1; row <= ProtocolTubeCount(state) && row < state.Grid.RowCount(); ++row)
        state.Grid.Cell(GridCol::Conc, row) = GeneralText(state.Tube_Conc[channel][row - 1], 5);
    return true;
}

}  // namespace lumora
