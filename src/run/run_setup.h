// The instrument-side steps of a run start: the run arrays sized by the program, the thermal
// controller reset, the exposures written into the optics, and the program's duration.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "device/instrument_link.h"
#include "run/measurement_readout.h"
#include "run/running_arrays.h"

namespace lumora {

// Measurements a program without any measured level gets room for.
inline constexpr int kDefaultRunCapacity = 65;

// RunCapacity: the program's measurement count, or kDefaultRunCapacity (warn set) for none.
int RunCapacityOf(int measurementCount, bool& warn);

// The arrays made anew for `capacity` measurements, the counters at 0, and header word 3 of the
// first line of every channel set to the channel's first exposure. False when they cannot be
// had ("Error when creating the array Fluor[]").
bool PrepareRunArrays(RunningRun& run, int tubeCount, int repeats, int capacity, int channelMask,
                      const ExposureTableT& exposures);

// A fresh start's reset: "ST", 200 ms, no line done, "XSP 0" (the 32-position instrument:
// "+ST", "FCLR" and "+XSP 0"); the answers are not used.
void ResetThermalController(InstrumentLink& link, RunningRun& run, int deviceType);

// The run's exposures into the instrument. Plate instruments: every configured channel needs
// a first exposure of 1 to 10000 ms; then "FCEXP" for each channel whose exposure count changed
// (`channelExposures` keeps what the optics was last given) and one "FPSAVE" after a change.
// The 32-position instrument: "FEXP" per repeat. Returns the error boxes' texts (caption
// "Error"); empty when the start may go on.
std::vector<std::string> WriteExposureSettings(InstrumentLink& link, int deviceType, bool opticsV4,
                                               int activeChannelMask, int channelMask, int repeats,
                                               const ExposureTableT& exposures, std::array<int, 5>& channelExposures);

// "TI" (the 32-position instrument: "+TI"): an answer holding "-1" is asked once more, an
// answer below 1 up to three more times 500 ms apart. Nothing when the exchange failed; a
// negative value is the instrument's error ("Attention! Error during runing protocol (TI = ???)").
std::optional<int> ReadProgramDuration(InstrumentLink& link, int deviceType);

}  // namespace lumora
