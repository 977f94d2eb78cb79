// The optics self-check before a run on an idle plate instrument: a memory test of the optics
// controller, one camera frame of a channel at a fixed exposure, and the brightest well
// compared with a threshold; one recovery and a second attempt follow a failure.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "device/instrument_link.h"
#include "optics/optical_parameters.h"

namespace lumora {

// The exposure of the check picture (2000 over the optics' constant, truncated) and the level
// the brightest well must reach.
int SelfCheckExposure(bool opticsV4);
int SelfCheckThreshold(bool opticsV4);

struct SelfCheckHooks {
    // Boxes (see OpticsMessage).
    OpticsMessage Message;
    // The camera sound of the main window, before each picture.
    std::function<void()> CameraSound;
    // The wait splash around the whole check: shown (true) and closed (false).
    std::function<void(bool shown)> Splash;
};

// Memory test, one frame of the channel at the exposure, one value per well into `values`.
bool TakeSelfCheckPicture(InstrumentLink& link, const OpticsTables& tables, int channel, int exposure,
                          std::vector<int>& values, const SelfCheckHooks& hooks);
// True when the largest of the first tubeCount values reaches the threshold.
bool EvaluateSelfCheck(std::span<const int> values, int tubeCount, bool opticsV4);
// "Checking Start" and the values row by row, when the device log is open.
void LogSelfCheckValues(InstrumentLink& link, std::span<const int> values);
// The whole check; true at once for the 32-position instrument. A second failure shows the
// power-off message.
bool SelfCheckDevice(InstrumentLink& link, const OpticsTables& tables, const SelfCheckHooks& hooks);

}  // namespace lumora
