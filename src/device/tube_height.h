// The tube-height measurement that its wait dialog drives on the drive controller: the tube
// block to its measuring position, the measurement polled until done, and the height stored
// in the instrument when the operator confirms it. Drive firmware from 6.9 on measures with
// "HMEAS" and stores with "HTSET" and "WRT"; earlier firmware measures with "HTUBE" and
// stores with "STUB".
#pragma once

#include <functional>
#include <string>

#include "device/instrument_link.h"

namespace lumora {

// Position polls ("HPOS" until 3) before the measurement goes on regardless.
inline constexpr int kTubePositionPolls = 25;
// "HSTS" polls the measurement may take: no 0 within them fails it (error code 0).
inline constexpr int kTubeMeasurePolls = 74;
// A poll comes every ninth tick of 100 ms.
inline constexpr int kTubeTicksPerPoll = 9;

struct TubeHeightTexts {
    std::string save0, save1;  // the two halves of the storing question
    std::string error;         // the error text
    std::string attention;     // caption of the question
    std::string errorCaption;  // caption of the error boxes
    std::string running;       // the refusal while a program runs on the instrument
};

struct TubeHeightHooks {
    // Every tick of 100 ms, counted from the start (the dialog draws frame tick mod 9).
    std::function<void(int tick)> Tick;
    // The Yes/No question; true for Yes.
    std::function<bool(const std::string& caption, const std::string& text)> Ask;
    std::function<void(const std::string& caption, const std::string& text)> ShowError;
};

struct TubeHeightOutcome {
    bool SizeTubeOk = true;  // no step failed
    int ErrorCode = -1;      // of a failed measurement: 0 too late, 1 no answer, 2 not a number
    int Height = 0;          // what the instrument measured (0 when unread)
    bool Stored = false;     // the operator said Yes and the store commands went out
    bool RefusedInRun = false;  // not started: a program runs on the instrument
};

// Drive firmware from which the measurement is "HMEAS".
bool NewTubeHeightFirmware(double motorVersion);

// Refused, with the text `running` in an error box captioned with the attention text and no
// command sent, while a run is followed or a program runs on the instrument: the measurement
// moves the tube block.
TubeHeightOutcome MeasureTubeHeight(InstrumentLink& link, double motorVersion, const TubeHeightTexts& texts,
                                    const TubeHeightHooks& hooks);

}  // namespace lumora
