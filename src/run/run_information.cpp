/*
 * Turns a parsed amplification program into a flat list of texts, pictures and brackets with fixed
 * positions, which a window can draw without knowing the program. LayoutProgramPicture walks the
 * blocks from top to bottom and the levels inside them, with `y` as the block's top and `d` as the
 * level's offset below it. Horizontal places follow from the measured width of the level's text.
 * ProgramNameLine separately builds the caption.
 */
#include "run/run_information.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shell/text_lines.h"
#include "shell/value_text.h"

namespace lumora {

namespace {

// A missing entry reads as 0, so lists shorter than the block or level counts give zero values
// instead of an access out of range.
int At(const std::vector<int>& list, int i) { return i >= 0 && i < static_cast<int>(list.size()) ? list[i] : 0; }

std::string OneDecimal(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

ProgramPicture LayoutProgramPicture(const InfoProgram& program, const TextWidthMeter& meter, int lineHeight,
                                    const InformationTexts& texts) {
    ProgramPicture picture;
    auto& items = picture.Items;
    const int h = lineHeight;
    int y = 0;
    int first = Round(h * 1.5);
    if (std::find(program.LevelMeasures.begin(), program.LevelMeasures.end(), kMeasureDtNorm) !=
        program.LevelMeasures.end()) {
        items.push_back({PictureItem::Text, 15, h, 0, texts.DtNote, kDtNoteColor});
        // The note takes the top row, so the first block starts lower: with h 10 at 30 instead of
        // 15.
        first *= 2;
    }
    // `p` is not reset per block, since the level lists run through the whole program: after a
    // first block of 3 levels the second starts at p 3.
    int p = 0;
    for (int b = 0; b < program.BlockCount; ++b) {
        y += Round(2.5 * h);
        // Overwritten for each block, so the last block's value stays. It must precede the next
        // line: with h 10 a single block gives 60 + 25 = 85, and only then does `y` become
        // `first`.
        picture.Height = 6 * h + y;
        if (b == 0) y = first;
        items.push_back({PictureItem::Text, 15, y, 0, std::to_string(b + 1) + "."});
        const int levels = At(program.BlockLevels, b);
        const int cycles = At(program.BlockCycleCounts, b);
        const int kind = At(program.BlockKinds, b);
        int d = 0;
        for (int l = 0; l < levels; ++l, ++p) {
            // Temperatures are held in hundredths of a degree: 9500 shows as 95.0.
            std::string text = OneDecimal(At(program.LevelTemps, p) / 100.0) + " °C" + "  -  ";
            ColorRef color = kColorBlack;
            if (kind == kBlockHold) {
                text += texts.Hold;
                color = kHoldTextColor;
            } else if (kind == kBlockPause) {
                text += texts.Pause;
                color = kPauseTextColor;
            } else {
                text += SecondsToTimeText(At(program.LevelTimes, p));
            }
            items.push_back({PictureItem::Text, 35, y + d, 0, text, color});
            const bool cycling = kind == kBlockCycle || kind == kBlockMelting;
            int x = 0;
            if (cycling) {
                x = meter.TextWidth(text) + 35;
                const int measure = At(program.LevelMeasures, p);
                int at = x + 7;
                if (measure >= 1 && measure <= 3) {
                    PictureItem mark{PictureItem::Picture, x + 3, y + d - 2};
                    mark.Image = measure - 1;
                    items.push_back(mark);
                    // Moves the increment marks right to clear the measurement picture; without
                    // one they start at x + 7.
                    at = x + 25;
                }
                const int swing = At(program.LevelGradients, p);
                const int tempStep = At(program.LevelTempSteps, p);
                const int timeStep = At(program.LevelTimeSteps, p);
                // Zero increments take no place, so the marks that remain stand side by side, 15
                // apart.
                for (const auto& [value, image] : {std::pair{swing, 6}, std::pair{tempStep, 8}, std::pair{timeStep, 7}}) {
                    if (value == 0) continue;
                    PictureItem mark{PictureItem::Picture, at, y + d - 2};
                    mark.Image = image;
                    items.push_back(mark);
                    at += 15;
                }
                // Swing and temperature step are in hundredths, the time step in tenths: swing 50
                // and temperature step -10 give "( 0.5 -0.1 )".
                if (swing != 0 || tempStep != 0 || timeStep != 0) {
                    std::string steps = "(";
                    if (swing != 0) steps += " " + OneDecimal(swing / 100.0);
                    if (tempStep != 0) steps += " " + OneDecimal(tempStep / 100.0);
                    if (timeStep != 0) steps += " " + OneDecimal(timeStep / 10.0);
                    steps += " )";
                    PictureItem note{PictureItem::Text, x + 110, y + d - 2, 0, steps};
                    note.Smaller = true;
                    items.push_back(note);
                }
            }
            // Drawn at the last level because only there does `d` reach the block's full depth.
            // With h 10 and 3 levels, d is 26, the bracket spans y to y + 36 and the count stands
            // at y + 13, level with the middle row.
            if (cycles > 1 && cycling && l == levels - 1) {
                x += 75;
                PictureItem bracket{PictureItem::Bracket, x, y, y + d + h};
                items.push_back(bracket);
                items.push_back({PictureItem::Text, x + 10, y + (d + h) / 2 - h / 2, 0, "x " + std::to_string(cycles)});
            }
            d += Round(1.3 * h);
        }
        // Takes back the step after the last level, so the gap to the next block is counted from
        // that level's row.
        y += d - Round(1.3 * h);
    }
    return picture;
}

std::string ProgramNameLine(const InfoProgram& program, const InformationTexts& texts) {
    if (TrimText(program.Name).empty()) return {};
    return " " + texts.NameLabel + ":  " + program.Name + "       ( V = " + std::to_string(program.Volume) + " " +
           texts.VolumeUnit + ")";
}

}  // namespace lumora
