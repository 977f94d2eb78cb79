/*
 * Turns the per-tube results of the frame into the body texts of the grid. FillResultTable limits
 * the rows, lowers tall ones where the type allows it and hands types 0 to 3 to FillSharedCase,
 * which finds the tube of each display position and writes columns 1 to 4. The role of a channel
 * sits in four bits of TubeChannelMask, and both the quantity text and IsTubeInvalid read it
 * through Role.
 */
#include "workspace/result_table.h"

#include <algorithm>

#include "shell/value_text.h"

namespace lumora {

namespace {

// With mask 0x21, channel 0 has role 1 (target) and channel 1 has role 2 (control).
int Role(int mask, int channel) { return (mask >> (4 * channel)) & 0xF; }

bool HasControlChannel(int mask) {
    for (int c = 0; c < kChannelCount; ++c)
        if (Role(mask, c) == 2) return true;
    return false;
}

bool SizesOwnRows(int type) {
    switch (type) {
        case 8:
        case 10:
        case 11:
        case 12:
        case 13:
        case 15:
        case 16:
        case 18:
        case 19:
        case 20: return true;
        default: return false;
    }
}

void FillSharedCase(ResultGrid& grid, const ResultTableInput& in, int n) {
    const AnalysisFrameData& f = *in.Frame;
    const int target = std::clamp(in.Channels.Target, 0, kChannelCount - 1);
    const int control = std::clamp(in.Channels.Control, 0, kChannelCount - 1);
    for (int i = 0; i < n; ++i) {
        // Rows follow the display order while the frame is indexed by tube. A position without a
        // tube keeps its old texts.
        const int t = TubeAtPosition(i, in.Modes, in.Plate, in.ProtocolRowWell);
        if (t < 0 || t >= n) continue;
        const int row = i + 1;
        const double targetCt = f.CtValue[static_cast<std::size_t>(f.Cell(target, t))];
        const double controlCt = f.CtValue[static_cast<std::size_t>(f.Cell(control, t))];
        grid.SetCell(1, row, f.TubeName[static_cast<std::size_t>(t)]);
        grid.SetCell(2, row, CycleText(targetCt, in.Separators));
        grid.SetCell(3, row, CycleText(controlCt, in.Separators));
        std::string quantity = ValueToText4(f.ConcValue[static_cast<std::size_t>(f.Cell(target, t))], in.Separators);
        // The negated comparisons also catch NaN. Ct values of -1 and -1 on a tube with a control
        // channel give the invalid word; -1 and 24.5 keep the quantity.
        if (in.CurrentAnalysis != 3 && HasControlChannel(f.TubeChannelMask[static_cast<std::size_t>(t)]) && !(targetCt > 0.0) &&
            !(controlCt > 0.0))
            quantity = in.InvalidWord;
        grid.SetCell(4, row, std::move(quantity));
    }
}

}  // namespace

std::string CycleText(double value, const NumberSeparators& separators) { return FixedText(value, 4, 1, separators); }

bool ResultTableFills(int analysisType) { return analysisType >= 0 && analysisType <= 3; }

void FillResultTable(ResultGrid& grid, const ResultTableInput& in) {
    if (!in.Frame) return;
    // Row 0 holds the captions, so a grid of 97 rows takes at most 96 tubes; an empty grid gives
    // 0.
    const int n = std::clamp(std::min(in.Frame->TubeCount, grid.RowCount() - 1), 0, kMaxTubes);
    const int type = in.CurrentAnalysis;
    if (!SizesOwnRows(type))
        for (int r = 1; r <= n; ++r)
            if (grid.RowHeight(r) > kResultRowHeight) grid.SetRowHeight(r, kResultRowHeight);
    if (ResultTableFills(type)) FillSharedCase(grid, in, n);
}

void ClearResultGrid(ResultGrid& grid, int tubeCount) {
    const int n = std::min(tubeCount, grid.RowCount() - 1);
    for (int r = 1; r <= n; ++r) grid.ClearRow(r);
}

// Judges by ChannelValid, whereas the text in FillSharedCase goes by the Ct values of the two
// chosen channels, so the two can differ.
bool IsTubeInvalid(const AnalysisFrameData& frame, int tube) {
    if (tube < 0 || tube >= kMaxTubes) return false;
    const int mask = frame.TubeChannelMask[static_cast<std::size_t>(tube)];
    bool controlValid = true;
    for (int c = 0; c < kChannelCount; ++c) {
        const int role = Role(mask, c);
        const bool valid = frame.ChannelValid[static_cast<std::size_t>(frame.Cell(c, tube))] != 0;
        if (role == 1 && valid) return false;
        if (role == 2) controlValid = valid;
    }
    return !controlValid;
}

}  // namespace lumora
