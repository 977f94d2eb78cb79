// The amplification program as the thermal controller stores it: built line by line from
// the uploaded device text, answered back block by block and level by level, and kept as
// device text so that it survives a restart of the instrument.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "instrument/command_text.h"

namespace lumora::instrument {

struct ProgramLevel {
    int temperature = 0;  // 0.01 degrees C
    int time = 0;         // seconds
    int temperatureStep = 0;  // 0.01 degrees C per cycle
    int timeStep = 0;     // 0.1 s per cycle
    int gradient = 0;
    int measure = 0;      // 0 none, 1 amplification, 2 melting, 3 dT normalisation
    std::vector<int> gradientColumns;  // the XTCH line before the level, when there was one

    double TemperatureAt(int cycle) const { return (temperature + temperatureStep * cycle) * 0.01; }
    double HoldAt(int cycle) const;
};

// Block kinds as the instrument numbers them in its read-back answers.
enum class BlockKind { Cycle = 1, Pause = 2, Hold = 3 };

struct ProgramBlock {
    BlockKind kind = BlockKind::Cycle;
    int cycles = 1;
    std::vector<ProgramLevel> levels;
    bool IsMelting() const { return kind == BlockKind::Cycle && !levels.empty() && levels.back().measure == 2; }
};

struct ThermalProgram {
    int header = 0;
    int volume = 0;
    int gradient = 0;
    std::vector<ProgramBlock> blocks;
    std::string name;

    int LevelCount() const;
    // The level with the program-wide index (levels counted over all blocks from 0).
    const ProgramLevel* LevelAt(int index) const;
    // Device text, lines ended by CR LF.
    std::string ToText() const;
};

// Collects uploaded lines. "XPRG" starts a new program; "XSAV" completes it.
class ProgramUpload {
public:
    // True when the line was accepted (the controller answers "0").
    bool Accept(const CommandText& line);
    // The program completed by the last "XSAV"; taken once.
    std::optional<ThermalProgram> TakeCompleted();

private:
    bool open_ = false;
    ThermalProgram building_;
    ProgramBlock block_;
    std::vector<int> pendingColumns_;
    std::optional<ThermalProgram> completed_;
};

// Parses a stored device text; nothing when it does not hold one complete program.
std::optional<ThermalProgram> ParseProgramText(const std::string& text);

// Read-back answers ("XGP", "XGB b", "XGL i", "XGN"); "?" when there is nothing to answer.
std::string ReadBackAnswer(const ThermalProgram* program, const CommandText& cmd);

}  // namespace lumora::instrument
