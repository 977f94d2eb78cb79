// The run information window's picture of the amplification program without the window:
// block by block and level by level, temperatures, times, measurement marks, per-cycle
// increments and cycle brackets laid out as drawing items; and the window's name line.
#pragma once

#include <string>
#include <vector>

#include "programs/program_text.h"
#include "shell/text_fitting.h"
#include "shell/tube_colors.h"

namespace lumora {

struct InformationTexts {
    std::string NameLabel = "Имя программы";
    std::string VolumeUnit = "мкл";
    std::string DtNote = "Применена dT нормировка!";
    std::string Hold = "хранение";
    std::string Pause = "пауза";
};

// One thing drawn. Pictures: 0 to 2 the measurement kinds (flags 1 to 3), 6 a swing, 7 a time
// step, 8 a temperature step. A bracket runs from (X, Y) to (X + 5, Y) to (X + 5, Y2) to
// (X - 1, Y2).
struct PictureItem {
    enum Kind { Text, Picture, Bracket } What = Text;
    int X = 0, Y = 0, Y2 = 0;
    std::string Caption;
    ColorRef Color = kColorBlack;
    bool Smaller = false;  // one point smaller than the picture's font
    int Image = 0;
};

struct ProgramPicture {
    std::vector<PictureItem> Items;
    int Height = 0;
};

inline constexpr ColorRef kHoldTextColor = MakeColor(0, 0, 255);
inline constexpr ColorRef kPauseTextColor = MakeColor(255, 255, 0);
inline constexpr ColorRef kDtNoteColor = MakeColor(255, 0, 0);

// TForm_Information::DrawProgram's layout: `lineHeight` is the height of the text "1" in the
// picture's font, `meter` measures its texts.
ProgramPicture LayoutProgramPicture(const InfoProgram& program, const TextWidthMeter& meter, int lineHeight,
                                    const InformationTexts& texts);

// The Program_Name line: " ", the name label, ":  ", the name, "       ( V = ", volume, unit
// and ")"; nothing when the trimmed name is empty (the line keeps its text).
std::string ProgramNameLine(const InfoProgram& program, const InformationTexts& texts);

}  // namespace lumora
