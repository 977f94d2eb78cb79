/*
 * Fills the results grid, the result records and the additional-standards grid from the analysis
 * frame. FillResultTable wraps its arguments in one ResultFill, resets row heights where needed,
 * and hands it to the function kResultCases holds for the analysis type. The ResultFill helpers
 * look up tubes, cells and samples and tolerate a missing results grid. Tubes count from 0 and
 * grid rows from 1, and a tube that cannot be used is passed on as -1. Settings problems collect
 * in the ResultFill and are returned at the end.
 */
#include "interpretation/result_table.h"

#include <algorithm>
#include <array>

#include "interpretation/result_cases.h"
#include "interpretation/text_lists.h"
#include "shell/text_lines.h"
#include "shell/value_text.h"

namespace lumora {

namespace {

// The page of each analysis type.
constexpr std::array<ResultCase, 21> kResultCases{
    FillQuantityPage,        // 0 relative quantity
    FillQuantityPage,        // 1 absolute quantity
    FillQuantityPage,        // 2 qualitative analysis
    FillQuantityPage,        // 3 melting curve
    FillGmoPage,             // 4 GMO
    FillMutationPage,        // 5 two-dye mutation
    FillAllChannelsPage,     // 6 Ct for all channels
    FillMeltingGenotypePage, // 7 mutation by melting curve
    FillHlaDrb1Page,         // 8 HLA-DRB1 typing
    FillMeltingGenotypePage, // 9 mutation by melting curve, older variant
    FillBiocenosisPage,      // 10 biocenosis
    FillQualitativePackagePage, // 11 qualitative package
    FillHpvPage,             // 12 HPV package
    FillHlaDqPage,           // 13 HLA-DQ typing
    FillAzfPage,             // 14 AZF
    FillRhdPage,             // 15 fetal RhD
    FillGenderPage,          // 16 fetal sex
    FillMeltingGenotypePage, // 17 mutation by melting curve with melting standards
    FillImmunityPage,        // 18 immunity
    FillCpAllPage,           // 19 Cp_All
    FillCpAllMyPage,         // 20 Cp_All_My
};

// The types whose rows the pages size themselves (the others return to one line first).
bool SizesOwnRows(int type) {
    switch (type) {
        case 8: case 10: case 11: case 12: case 13: case 15: case 16: case 18: case 19: case 20: return true;
        default: return false;
    }
}

// Row 0 holds no tube, so 96 tubes against a grid of 49 rows give 48. Without a results grid
// kMaxTubes is the limit. The frame is dereferenced here, so FillResultTable has to test it before
// building a ResultFill.
int PlateTubes(const ResultGrids& grids, const ResultTableInput& in) {
    const int rows = grids.Result ? grids.Result->RowCount() - 1 : kMaxTubes;
    return std::clamp(std::min(in.Frame->TubeCount, rows), 0, kMaxTubes);
}

}  // namespace

ResultFill::ResultFill(const ResultGrids& grids, ResultRecords& records, const ResultTableInput& input)
    : In(input), Frame(*input.Frame), Records(records), Grids(grids), TubeCount(PlateTubes(grids, input)) {
    const std::size_t samples = static_cast<std::size_t>(SampleCount());
    // With an unchanged sample count the entries keep their contents from the previous fill.
    if (Records.SampleInfo.size() != samples) Records.SampleInfo.resize(samples);
}

const std::string& ResultFill::ResultCell(int col, int row) const {
    // The function returns a reference, so the missing-grid case needs a string that outlives the
    // call.
    static const std::string kEmpty;
    return Grids.Result ? Grids.Result->Cell(col, row) : kEmpty;
}

void ResultFill::SetRowHeight(int row, int height) const {
    if (Grids.Result) Grids.Result->SetRowHeight(row, height);
}

int ResultFill::RowHeight(int row) const { return Grids.Result ? Grids.Result->RowHeight(row) : kResultRowHeight; }

int ResultFill::TubeAt(int position) const {
    const int t = TubeAtPosition(position, In.Modes, In.Plate, In.ProtocolRowWell);
    return t >= 0 && t < TubeCount ? t : -1;
}

const TEST_INFO* TestOfTube(const ResultTableInput& in, int tube) {
    if (!in.Tests || !in.Frame || tube < 0 || tube >= kMaxTubes) return nullptr;
    const int test = in.Frame->TubeTest[static_cast<std::size_t>(tube)];
    // The index has to pass both the count of loaded tests and the table's fixed size before it is
    // used. The pointer returned refers into the table itself.
    if (test < 0 || test >= in.CountTest || test >= TestTable::Size()) return nullptr;
    return &(*in.Tests)[test];
}

const TEST_INFO* ResultFill::TestOf(int tube) const { return TestOfTube(In, tube); }

std::vector<int> WellListTubes(const ResultTableInput& in, std::string_view wells, int tubeCount) {
    std::vector<int> tubes;
    for (const std::string& well : SplitListItems(wells, ",")) {
        // An empty name would read as well 0: it names no tube.
        const int t = TrimText(well).empty() ? -1 : WellIndex(well, in.Plate);
        // A well off the plate keeps its place as -1 instead of being dropped, so later tubes do
        // not shift to another sample position.
        tubes.push_back(t >= 0 && t < tubeCount ? t : -1);
    }
    return tubes;
}

std::string ResultFill::Fixed1(double value) const { return FixedText(value, 4, 1, In.Separators); }

std::string ResultFill::PeakText(int tube, int channel) const {
    const auto& pair = Frame.McPeaks[static_cast<std::size_t>(tube)][static_cast<std::size_t>(channel)];
    // A peak of zero or below shows as "-"; the row is blank only when both are missing, so 61.2
    // with 0 gives "61.2 -".
    const std::string first = pair[0] > 0.0 ? Fixed1(pair[0]) : "-";
    const std::string second = pair[1] > 0.0 ? Fixed1(pair[1]) : "-";
    return first == "-" && second == "-" ? std::string() : first + " " + second;
}

int ResultFill::SampleCount() const {
    const ReplicateGroupTables& g = Frame.Replicates;
    // The stored count is not relied on alone: a count of 5 with four well lists and five names
    // gives 4, which keeps SampleTubes within both lists.
    const int listed = static_cast<int>(std::min(g.ReplicateGroupWells.size(), g.ReplicateGroupSample.size()));
    return std::clamp(g.ReplicateGroupCount, 0, std::min(listed, kMaxTubes));
}

std::vector<int> ResultFill::SampleTubes(int sample) const {
    return WellListTubes(In, Frame.Replicates.ReplicateGroupWells[static_cast<std::size_t>(sample)], TubeCount);
}

void ResultFill::Problem(const TEST_INFO& test, std::string setting) {
    TestSettingsProblem p{test.Name_Test, std::move(setting)};
    // Several tubes of one test can meet the same problem; the search keeps one entry for each
    // pair of test and setting.
    if (std::find(Problems.begin(), Problems.end(), p) == Problems.end()) Problems.push_back(std::move(p));
}

bool ResultTableFills(int analysisType) {
    return analysisType >= 0 && analysisType < static_cast<int>(kResultCases.size()) &&
           kResultCases[static_cast<std::size_t>(analysisType)] != nullptr;
}

std::vector<TestSettingsProblem> FillResultTable(const ResultGrids& grids, ResultRecords& records,
                                                 const ResultTableInput& in) {
    if (!in.Frame) return {};
    ResultFill fill(grids, records, in);
    const int type = in.CurrentAnalysis;
    if (!SizesOwnRows(type))
        for (int r = 1; r <= fill.TubeCount; ++r)
            if (fill.RowHeight(r) > kResultRowHeight) fill.SetRowHeight(r, kResultRowHeight);
    // Cleared before the page runs, so a true left by an earlier fill cannot outlast a change of
    // page.
    records.PercentShown = false;
    if (ResultTableFills(type)) kResultCases[static_cast<std::size_t>(type)](fill);
    if (grids.Additional) FillAdditionalGrid(*grids.Additional, in);
    // A member of a local object is not moved implicitly on return, so the move is spelled out to
    // avoid a copy.
    return std::move(fill.Problems);
}

void FillAdditionalGrid(ResultGrid& grid, const ResultTableInput& in) {
    if (!in.Frame) return;
    const AnalysisFrameData& f = *in.Frame;
    const int n = std::clamp(std::min(f.TubeCount, grid.RowCount() - 1), 0, kMaxTubes);
    int channel = std::clamp(in.Channels.Target, 0, kChannelCount - 1);
    // Fluor_Type item 5 means all channels and names no single one, so it falls back to channel 0.
    if (in.CurrentAnalysis == 6 && in.BoxAllChannel == 3) channel = in.FluorType >= 0 && in.FluorType < 5 ? in.FluorType : 0;
    int row = 0;
    for (int t = 0; t < n; ++t) {
        if (!in.AddRunLoaded) {
            grid.ClearRow(t + 1);
            continue;
        }
        const auto tube = static_cast<std::size_t>(t);
        if (f.AddRunTubeUsed[tube] != 1) continue;
        // Rows are counted apart from tubes to leave no gaps: used tubes 0, 3 and 5 land in rows
        // 1, 2 and 3, with column 0 keeping the tube number. The row can never pass n, since it
        // grows at most once per tube.
        ++row;
        grid.SetCell(0, row, std::to_string(t));
        grid.SetCell(1, row, f.AddRunTubeName[tube]);
        grid.SetCell(2, row, CycleText(f.AddRunCtValue[static_cast<std::size_t>(f.Cell(channel, t))], in.Separators));
        // Concentrations are laid out with kMaxTubes entries per channel, whatever the run's tube
        // count, whereas the Ct index comes from the frame's Cell.
        grid.SetCell(3, row,
                     ValueToText(f.AddRunTubeConc[static_cast<std::size_t>(channel * kMaxTubes + t)], in.Separators));
    }
}

void ClearResultGrid(ResultGrid& grid, int tubeCount) {
    const int n = std::min(tubeCount, grid.RowCount() - 1);
    for (int r = 1; r <= n; ++r) grid.ClearRow(r);
}

bool IsTubeInvalid(const AnalysisFrameData& frame, int tube) {
    if (tube < 0 || tube >= kMaxTubes) return false;
    const int mask = frame.TubeChannelMask[static_cast<std::size_t>(tube)];
    // Starts true so that a tube without a control channel comes out as not invalid. One target
    // with a result settles the matter at once; otherwise the last control channel decides, as
    // each one overwrites the value.
    bool controlValid = true;
    for (int c = 0; c < kChannelCount; ++c) {
        const int role = ChannelRole(mask, c);
        const bool valid = frame.ChannelValid[static_cast<std::size_t>(frame.Cell(c, tube))] != 0;
        if (role == 1 && valid) return false;
        if (role == 2) controlValid = valid;
    }
    return !controlValid;
}

std::string CycleText(double value, const NumberSeparators& separators) { return FixedText(value, 4, 1, separators); }

std::string TestSettingsProblemText(const std::vector<TestSettingsProblem>& problems, const std::string& heading) {
    if (problems.empty()) return {};
    std::string text = heading;
    // The break goes in front of each entry, so the text has no trailing one. A test with two
    // different bad settings takes two lines.
    for (const TestSettingsProblem& p : problems) text += "\r\n" + p.TestName + " (" + p.Setting + ")";
    return text;
}

}  // namespace lumora
