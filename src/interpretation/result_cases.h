// What the pages of the results table share inside this subsystem: the state of one fill, the
// tube order and sample groups they walk, and the page of each analysis type. A family page is
// one more function here and one more entry of the dispatch table (result_table.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interpretation/result_table.h"

namespace lumora {

class ResultFill {
public:
    ResultFill(const ResultGrids& grids, ResultRecords& records, const ResultTableInput& input);

    const ResultTableInput& In;
    AnalysisFrameData& Frame;
    ResultRecords& Records;
    const ResultGrids& Grids;
    // Tubes of the plate (the loaded run's count, at most the rows of Grid_Result).
    const int TubeCount;

    // Cell writers of the grids; nothing for a missing grid.
    void Result(int col, int row, std::string text) const { Put(Grids.Result, col, row, std::move(text)); }
    void MC(int col, int row, std::string text) const { Put(Grids.MC, col, row, std::move(text)); }
    void BK(int col, int row, std::string text) const { Put(Grids.BK, col, row, std::move(text)); }
    void PR(int col, int row, std::string text) const { Put(Grids.PR, col, row, std::move(text)); }
    const std::string& ResultCell(int col, int row) const;
    void SetRowHeight(int row, int height) const;
    int RowHeight(int row) const;

    // The tube shown at display position i (0-based): column, protocol or row order; -1 for
    // none (an empty protocol row) or a tube outside the plate.
    int TubeAt(int position) const;
    // The tube's test when its index names one of the table's tests, else nullptr.
    const TEST_INFO* TestOf(int tube) const;
    // Values of the frame's [5 x tubes] tables.
    double Ct(int channel, int tube) const { return Frame.CtValue[Cell(channel, tube)]; }
    double Cp(int channel, int tube) const { return Frame.CpValue[Cell(channel, tube)]; }
    double Conc(int channel, int tube) const { return Frame.ConcValue[Cell(channel, tube)]; }
    bool Valid(int channel, int tube) const { return Frame.ChannelValid[Cell(channel, tube)] != 0; }
    bool Selected(int tube) const { return Frame.Tube_Selected[static_cast<std::size_t>(tube)] != 0; }
    std::size_t Cell(int channel, int tube) const { return static_cast<std::size_t>(Frame.Cell(channel, tube)); }
    // "fixed, one decimal" with the user's separator.
    std::string Fixed1(double value) const;
    // The two melting peaks of a tube's channel: each with one decimal, "-" for none, joined by
    // a blank; empty when neither exists.
    std::string PeakText(int tube, int channel) const;

    // Sample groups (Info_COPY): their number, and the tubes of group s in list order
    // (wells that name no tube of the plate give -1).
    int SampleCount() const;
    std::vector<int> SampleTubes(int sample) const;
    BIOCENOSE_INFO& SampleInfo(int sample) const { return Records.SampleInfo[static_cast<std::size_t>(sample)]; }

    // A test whose settings do not let its page show everything; each (test, setting) once.
    void Problem(const TEST_INFO& test, std::string setting);
    std::vector<TestSettingsProblem> Problems;

private:
    static void Put(ResultGrid* grid, int col, int row, std::string text) {
        if (grid) grid->SetCell(col, row, std::move(text));
    }
};

// The tube's test when its index names one of the table's tests, else nullptr.
const TEST_INFO* TestOfTube(const ResultTableInput& input, int tube);
// The tubes of a comma-separated well list in list order; a well that names no tube of the
// first `tubeCount` wells gives -1.
std::vector<int> WellListTubes(const ResultTableInput& input, std::string_view wells, int tubeCount);

using ResultCase = void (*)(ResultFill& fill);

// Analysis types 0 to 3: sample name, target and control cycles, quantity or verdict.
void FillQuantityPage(ResultFill& fill);
// Type 4: GMO content.
void FillGmoPage(ResultFill& fill);
// Type 5: two-dye mutation verdicts.
void FillMutationPage(ResultFill& fill);
// Type 6: Ct of every channel, or the five Ct texts with their verdicts.
void FillAllChannelsPage(ResultFill& fill);
// Types 7, 9 and 17: melting-curve genotypes with the melting grids.
void FillMeltingGenotypePage(ResultFill& fill);
// Type 8: HLA-DRB1 typing (the HLA-DQ page silently when asked for).
void FillHlaDrb1Page(ResultFill& fill);
// Type 10: biocenosis, the microbial balance.
void FillBiocenosisPage(ResultFill& fill);
// Type 11: qualitative package.
void FillQualitativePackagePage(ResultFill& fill);
// Type 12: HPV package with the viral loads.
void FillHpvPage(ResultFill& fill);
// Type 13: HLA-DQ typing (the HLA-DRB1 page silently when asked for).
void FillHlaDqPage(ResultFill& fill);
// Type 14: AZF package.
void FillAzfPage(ResultFill& fill);
// Type 15: fetal RhD.
void FillRhdPage(ResultFill& fill);
// Type 16: fetal sex.
void FillGenderPage(ResultFill& fill);
// Type 18: immunity package.
void FillImmunityPage(ResultFill& fill);
// Type 19: Cp_All, one value per named target.
void FillCpAllPage(ResultFill& fill);
// Type 20: Cp_All_My, the own genotyping package.
void FillCpAllMyPage(ResultFill& fill);

// Channel role c of a channel word (4 bits a channel: 1 target, 2 internal control).
inline int ChannelRole(int word, int channel) { return (word >> (4 * channel)) & 0xF; }

}  // namespace lumora
