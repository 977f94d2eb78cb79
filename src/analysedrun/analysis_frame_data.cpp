/*
 * Sets the start values that the header's initialisers don't give: numbering counts from 1,
 * channel scales are 1, and the other tables here hold -1 until written.
 */
#include "analysedrun/analysis_frame_data.h"

namespace lumora {

AnalysisFrameData::AnalysisFrameData() {
    for (int t = 0; t < kMaxTubes; ++t) {
        TubeNumber[t] = t + 1;
        TubeCopyCode[t] = (t + 1) << 8;
        GmiContent[t] = -1.0;
    }
    CtValue.fill(-1.0);
    AddRunCtValue.fill(-1.0);
    ConcValue.fill(-1.0);
    ConcLogValue.fill(-1.0);
    ConcLogMax.fill(-1.0);
    for (int c = 0; c < kChannelCount; ++c) MutationName[c] = "Var_" + std::to_string(c + 1);
    McTempWindow.fill(-1.0);
    ChannelScale.fill(1.0);
}

}  // namespace lumora
