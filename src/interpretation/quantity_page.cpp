// Analysis types 0 to 3 (relative and absolute quantity, qualitative analysis, melting curve):
// per tube in display order the sample name, the Ct (or Cp) of the target and of the control
// channel, and the quantity, or the invalid-result word on types 0 to 2 for a tube whose
// internal control and target both failed.
#include <algorithm>

#include "interpretation/result_cases.h"
#include "shell/value_text.h"

namespace lumora {

namespace {

bool HasControlChannel(int mask) {
    for (int c = 0; c < kChannelCount; ++c)
        if (ChannelRole(mask, c) == 2) return true;
    return false;
}

}  // namespace

void FillQuantityPage(ResultFill& f) {
    const int target = std::clamp(f.In.Channels.Target, 0, kChannelCount - 1);
    const int control = std::clamp(f.In.Channels.Control, 0, kChannelCount - 1);
    for (int i = 0; i < f.TubeCount; ++i) {
        const int t = f.TubeAt(i);
        if (t < 0) continue;
        const int row = i + 1;
        const double targetCt = f.Ct(target, t);
        const double controlCt = f.Ct(control, t);
        f.Result(1, row, f.Frame.TubeName[static_cast<std::size_t>(t)]);
        f.Result(2, row, CycleText(targetCt, f.In.Separators));
        f.Result(3, row, CycleText(controlCt, f.In.Separators));
        std::string quantity = ValueToText4(f.Conc(target, t), f.In.Separators);
        if (f.In.CurrentAnalysis != 3 && HasControlChannel(f.Frame.TubeChannelMask[static_cast<std::size_t>(t)]) &&
            !(targetCt > 0.0) && !(controlCt > 0.0))
            quantity = f.In.Texts.Invalid;
        f.Result(4, row, std::move(quantity));
    }
}

}  // namespace lumora
