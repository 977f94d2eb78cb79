// The pages that show plain per-tube numbers and short verdicts for tests that compare two dyes
// or look at every dye: GMO content (type 4), two-dye mutation (type 5) and Ct for all channels
// (type 6).
#include "analysis/melting_peaks.h"
#include "analysis/replicates.h"
#include "interpretation/result_cases.h"
#include "shell/value_text.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

// Used for modes other than 0, where the cells of a row hold one value per channel separated by
// tabs.
constexpr int kAllChannelsRowHeight = 85;

}  // namespace

// The calculation runs before the loop because the rows read the frame's content, mark and delta
// Ct afterwards. A position without a tube keeps its row number, so position 3 is row 4 even when
// position 2 is empty.
void FillGmoPage(ResultFill& f) {
    CalculateGmiContent(f.Frame);
    for (int i = 0; i < f.TubeCount; ++i) {
        const int t = f.TubeAt(i);
        if (t < 0) continue;
        const int row = i + 1;
        const auto tube = static_cast<std::size_t>(t);
        const double content = f.Frame.GmiContent[tube];
        f.Result(1, row, f.Frame.TubeName[tube]);
        f.Result(2, row, CycleText(f.Ct(0, t), f.In.Separators));
        f.Result(3, row, CycleText(f.Ct(1, t), f.In.Separators));
        // The delta Ct needs both the mark and a content of at least 0.01. With 0.004 this cell
        // stays empty, while column 5 still shows the content.
        f.Result(4, row, f.Frame.GmiMark[tube] != 0 && content >= 0.01 ? f.Fixed1(f.Frame.GmiDeltaCt[tube]) : std::string());
        f.Result(5, row, f.Fixed1(content));
    }
}

// Verdicts are combined first, since the loop copies genotype and note from the frame as they then
// stand.
void FillMutationPage(ResultFill& f) {
    CombineMeltingVerdicts(f.Frame, f.In.CpCtMethodItem);
    for (int i = 0; i < f.TubeCount; ++i) {
        const int t = f.TubeAt(i);
        if (t < 0) continue;
        const int row = i + 1;
        const auto tube = static_cast<std::size_t>(t);
        f.Result(1, row, f.Frame.TubeName[tube]);
        f.Result(2, row, f.Frame.McGenotype[tube]);
        f.Result(3, row, f.Frame.McGenotypeNote[tube]);
        f.Result(4, row, CycleText(f.Ct(0, t), f.In.Separators));
        f.Result(5, row, CycleText(f.Ct(1, t), f.In.Separators));
    }
}

void FillAllChannelsPage(ResultFill& f) {
    const int mode = f.In.BoxAllChannel;
    for (int i = 0; i < f.TubeCount; ++i) {
        const int t = f.TubeAt(i);
        if (t < 0) continue;
        const int row = i + 1;
        f.Result(1, row, f.Frame.TubeName[static_cast<std::size_t>(t)]);
        // Mode 0 spreads the channels over columns from 2 on and leaves the row height alone; the
        // other modes pack them into columns 2 and 3.
        if (mode == 0) {
            for (int c = 0; c < kChannelCount; ++c) f.Result(2 + c, row, f.Fixed1(f.Ct(c, t)));
            continue;
        }
        f.SetRowHeight(row, !f.Selected(t) && f.In.Modes.OnlySelectPump ? kHiddenRowHeight : kAllChannelsRowHeight);
        const TEST_INFO* test = f.TestOf(t);
        const bool limited = test && test->Type_Analysis == TestKind::RelativeNorm;
        std::string cycles;
        std::string verdicts;
        for (int c = 0; c < kChannelCount; ++c) {
            if (c > 0) cycles += '\t';
            double ct = f.Ct(c, t);
            cycles += ct > 0.0 ? f.Fixed1(ct) : std::string(" ");
            // A Ct later than the test's limit of the channel reads as no Ct for the verdict.
            const double limit = limited ? test->Coeff_CpBorder[static_cast<std::size_t>(c)] : 0.0;
            // The Ct was already added to the cycles, so only the verdict changes: with limit 35
            // and Ct 36.2 the row shows 36.2 and "-". A limit of 0 switches the test off.
            if (limit > 0.0 && limit < ct) ct = -1.0;
            if (mode == 1) continue;
            if (c > 0) verdicts += '\t';
            if (mode == 2) {
                verdicts += ct > 0.0 ? "+" : "-";
            } else {
                const double conc = f.Conc(c, t);
                verdicts += ct > 0.0 && conc > 0.0 ? ValueToTextNumber(conc, f.In.Separators) : std::string("-");
            }
        }
        // An invalid tube loses its whole verdict list, also in mode 1 where that list is empty;
        // the cycles stay visible.
        if (IsTubeInvalid(f.Frame, t)) verdicts = f.In.Texts.Invalid;
        f.Result(2, row, std::move(cycles));
        f.Result(3, row, std::move(verdicts));
    }
}

}  // namespace lumora
