// The run screen of instruments whose display controller draws what the host tells it
// (firmware below 1.3): the text primitive and the screen drawn at the start of a run, as the
// display commands they send, with the display row of every level line.
#pragma once

#include <string>
#include <vector>

#include "programs/program_text.h"

namespace lumora {

// Display controllers from this version on draw their own screens.
inline constexpr double kDisplayDrawsItself = 1.3;
bool HostDrawsDisplay(double displayVersion);

// TMainForm::DisplayText's commands: with `clear` the background and the logo first; with
// `box` a filled rectangle of the text's size behind it (character sizes of fonts 0 to 10).
std::vector<std::string> DisplayTextCommands(const std::string& text, int font, int color, bool box, bool clear, int y,
                                             int x, int color2);

// What the run screen shows besides the program.
struct RunScreenTexts {
    std::string WindowCaption;  // the instrument-mode window caption
    std::string ProtocolNumber, Operator;
    std::string DateCaption, OperatorCaption, StartCaption, ProgramCaption, EndCaption;
    std::string CurrentTemperature;  // the frame's CurrentTemperature_str
    std::string Storage, Pause;      // the level words of hold and pause blocks
    std::string Today;               // "d.mm.yyyy"
    std::string Now;                 // "hh:nn:ss"
    bool Russian = true;             // ID_Lang 0
};

// TMainForm::ShowRunScreen's commands to the display controller, and the display row + 3
// of every level line in program order (DisplayLevelRows).
struct RunScreen {
    std::vector<std::string> Commands;
    std::vector<int> LevelRows;
};
RunScreen BuildRunScreen(const RunScreenTexts& texts, const InfoProgram& program);

}  // namespace lumora
