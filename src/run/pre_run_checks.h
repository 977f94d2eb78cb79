// The checks a run start makes before it writes anything into the instrument: the reaction
// volume, the program against the protocol's tests, and the time one optical measurement
// takes with the current exposures (told to the thermal controller with "FTIM").
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/instrument_link.h"
#include "run/measurement_readout.h"
#include "testdefs/test_info.h"

namespace lumora {

inline constexpr int kDefaultVolume = 35;

// TMainForm::CheckVolume: a decimal number from 10 to 100.
bool VolumeInRange(std::string_view text);
// TMainForm::Edit_VolumeChange: what the up-down takes for a changed text; nothing for a
// blank text.
std::optional<int> VolumeAfterChange(std::string_view text);
// TMainForm::Edit_VolumeKeyPress: digits, backspace and Enter pass.
bool VolumeKeyPasses(char key);

// TMainForm::CheckProgram without its question: true when the first test whose program differs
// textually from the program to run still describes the same program (or no test differs).
bool ProgramFitsTests(const std::vector<std::string>& program, std::span<const std::int32_t> tubeTests, int tubeCount,
                      const TestTable& tests, int countTest);

// TMainForm::SetExposureTimes' arithmetic: T, the measurement time of the run's channels, and R,
// that of the channels the tests use (ms), and the FTIM commands.
struct MeasurementTiming {
    double Total = 0;
    double OfTests = 0;
    std::string Command;  // "FTIM n" / "+FTIM n"
    // The shortest measured level is shorter than a measurement: its own FTIM command, and
    // whether the tests' own channels need more too (the start then asks).
    bool LevelTooShort = false;
    std::string LevelCommand;
    bool Ask = false;
    int NeededSeconds = 0;  // trunc(T / 1000) + 1
};
MeasurementTiming ComputeMeasurementTiming(int deviceType, int channelMask, int testChannelMask, int repeats,
                                           const ExposureTableT& exposures, double opticsVersion, bool saveToSd,
                                           int shortestMeasuredLevel);

// The whole check: nothing sent for a program without measurements; the FTIM commands; the
// question `ask` (TempLevel_0_str text) when the level is too short. True to go on.
bool SetExposureTimes(InstrumentLink& link, int deviceType, int measurementCount, const MeasurementTiming& timing,
                      const std::function<bool(int neededSeconds)>& ask);

}  // namespace lumora
