// The text image of a program: numbered blocks of level lines with their pictures, brackets
// and the frame of the level the instrument runs, drawn into an image inside a scroll box
// (Image_TextProgram in ScrollBox_TextProgram and the other targets).
#pragma once

#include <QLabel>
#include <QScrollArea>
#include <QString>

#include <optional>

#include "programs/program_drawing.h"
#include "programs/program_text.h"

namespace lumora::ui {

// Text-image targets: 0 the Program page, 1 the on-line frame, 2 to 6 the test editor's images.
inline constexpr int kTextImageProgramPage = 0;
inline constexpr int kTextImageOnLine = 1;

struct TextImageOptions {
    int Target = kTextImageProgramPage;
    bool DtNormApplied = false;  // the note is drawn on the on-line target only
    int RunBlockNumber = 0;      // TMainForm::RunBlockNumber
    QString FontName;            // the interface font Font_Name
    int LargeFontsStep = 0;
    ProgramWords Words;
};

// The frame drawn around the running level: where the level progress bar goes and what it
// counts (the level's time), and the level's index over the program (MarkedLevelIndex).
struct TextImageMark {
    int LevelIndex = 0;
    int LevelTime = 0;
    int ProgressTop = 0;
};

// TMainForm::DrawProgramText for one target: redraws the image from the record with level
// `levelNumber` (from 1, 0 marks nothing) of block RunBlockNumber framed.
std::optional<TextImageMark> DrawProgramText(QScrollArea* scrollBox, QLabel* image, const InfoProgram& info,
                                             int levelNumber, const TextImageOptions& options);

}  // namespace lumora::ui
