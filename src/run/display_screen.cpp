/*
 * Builds the display commands as strings and returns them in drawing order; sending them is left
 * to the caller. The run screen starts with background and captions, then lists the program block
 * by block while a running y moves down, and ends with an empty bar frame and DREF. Later commands
 * draw over earlier ones, so their order matters.
 */
#include "run/display_screen.h"

#include <cstdio>

#include "platform/utf8.h"
#include "shell/value_text.h"

namespace lumora {

namespace {

// Both tables are indexed by font number and serve only to size the box behind a text.
constexpr int kCharWidth[11] = {8, 8, 10, 10, 12, 12, 12, 16, 16, 24, 36};
constexpr int kCharHeight[11] = {14, 14, 18, 18, 21, 21, 18, 28, 28, 42, 60};

std::string Text(int x, int y, int font, const std::string& text) {
    return "DTXT " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(font) + " 0 0 " + text;
}

void Append(std::vector<std::string>& out, std::vector<std::string> more) {
    for (std::string& c : more) out.push_back(std::move(c));
}

// Characters of a UTF-8 text (the display counts the code page's one byte per character).
int CharacterCount(const std::string& text) {
    // Steps by whole UTF-8 sequences: "°C" is three bytes but two characters. Counting bytes would
    // make the box too wide.
    int n = 0;
    for (std::size_t pos = 0; pos < text.size(); ++n) pos += platform::DecodeUtf8(text, pos).length;
    return n;
}

// An index outside the list reads as 0, so a block without an entry in BlockLevels simply draws no
// level lines.
int At(const std::vector<int>& list, int i) { return i >= 0 && i < static_cast<int>(list.size()) ? list[i] : 0; }

}  // namespace

bool HostDrawsDisplay(double displayVersion) { return displayVersion < kDisplayDrawsItself; }

std::vector<std::string> DisplayTextCommands(const std::string& text, int font, int color, bool box, bool clear, int y,
                                             int x, int color2) {
    std::vector<std::string> out;
    // The clamped number is only for the size tables; the text command below still sends the font
    // as it was given.
    const int f = font < 0 ? 0 : font > 10 ? 10 : font;
    if (clear) {
        out.push_back("DBGR 65535 0");
        out.push_back("DBMP 30 100 16 0");
    }
    if (box) {
        // "Protocol" in font 5 gives 12 x 8 = 96 wide and 21 high. The box must come before the
        // text, or it would cover it.
        const int w = kCharWidth[f] * CharacterCount(text);
        out.push_back("DFREC " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                      std::to_string(kCharHeight[f]) + " 65535 0 " + std::to_string(color));
    }
    out.push_back("DTXT " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(font) + " " +
                  std::to_string(color2) + " " + std::to_string(color) + " " + text);
    return out;
}

RunScreen BuildRunScreen(const RunScreenTexts& t, const InfoProgram& program) {
    RunScreen screen;
    std::vector<std::string>& out = screen.Commands;
    const std::string protocolWord = t.Russian ? "Протокол" : "Protocol";
    const std::string startCaption = t.Russian ? t.StartCaption : "Time start";
    const std::string endCaption = t.Russian ? t.EndCaption : "Before end";
    const std::string cycleCaption = t.Russian ? "Номер цикла:" : "Number cycle:";

    out.push_back("DBGR 65535 0");
    out.push_back("DBMP 30 80 16 0");
    out.push_back("DFREC 80 0 500 100 65535 0 0");
    out.push_back(Text(100, 30, 9, t.WindowCaption));
    out.push_back(Text(250, 45, 5, "(v6.1)"));
    out.push_back(Text(30, 100, 5, protocolWord + ": №"));
    out.push_back(Text(162, 100, 5, t.ProtocolNumber));
    out.push_back(Text(30, 120, 5, t.DateCaption));
    out.push_back(Text(100, 120, 5, t.Today));
    out.push_back(Text(320, 100, 5, t.OperatorCaption));
    out.push_back(Text(440, 100, 5, t.Operator));
    out.push_back(Text(320, 120, 5, startCaption + ":"));
    out.push_back(Text(500, 120, 5, t.Now));
    Append(out, DisplayTextCommands(t.ProgramCaption, 5, 0, false, false, 140, 30, 0));
    Append(out, DisplayTextCommands(program.Name, 5, 0, false, false, 140, 160, 0));
    Append(out, DisplayTextCommands(endCaption + ":", 5, 0, false, false, 140, 320, 0));
    Append(out, DisplayTextCommands(t.CurrentTemperature, 5, 0, false, false, 180, 30, 0));
    Append(out, DisplayTextCommands(cycleCaption, 5, 0, false, false, 205, 30, 0));

    int y = 240;
    // Counts through all blocks without a reset, because the level lists are flat: with blocks of
    // 1 and 3 levels, the second block uses entries 1 to 3.
    int level = 0;
    for (int b = 0; b < program.BlockCount; ++b) {
        const int kind = At(program.BlockKinds, b);
        const int levels = At(program.BlockLevels, b);
        const int cycles = At(program.BlockCycleCounts, b);
        out.push_back(Text(130, y, 5, std::to_string(b + 1) + ". "));
        for (int l = 0; l < levels; ++l, ++level) {
            char temp[32];
            // Temperatures are held in hundredths of a degree: 9500 shows as 95.0.
            std::snprintf(temp, sizeof temp, "%.1f", At(program.LevelTemps, level) / 100.0);
            std::string line = std::string(temp) + "°C" + "  -  ";
            if (kind == kBlockHold) line += t.Storage;
            else if (kind == kBlockPause) line += t.Pause;
            else line += SecondsToTimeText(At(program.LevelTimes, level));
            out.push_back(Text(155, y, 5, line));
            // One row is stored per level line, so an index into LevelRows is also the program's
            // level index.
            screen.LevelRows.push_back(y + 3);
            // The measuring mark is drawn only in cycle and melting blocks, even if a level of
            // another kind has the flag set.
            if ((kind == kBlockCycle || kind == kBlockMelting) && At(program.LevelMeasures, level) != 0)
                out.push_back("DBMP 350 " + std::to_string(y + 16) + " 18 0");
            y += 15;
        }
        if (cycles > 1 && (kind == kBlockCycle || kind == kBlockMelting)) {
            // y already stands below the block, so the bracket's top is found by going back. Three
            // levels from 240 end at 285: y0 is 240, the vertical line is 45 long, and the "x"
            // label sits at 285 - 22 - 10 = 253.
            const int y0 = y - levels * 15;
            out.push_back("DHLIN 390 " + std::to_string(y0) + " 5 0 1 0");
            out.push_back("DVLIN 395 " + std::to_string(y0) + " " + std::to_string(levels * 15) + " 0 1 0");
            out.push_back("DHLIN 390 " + std::to_string(y) + " 5 0 1 0");
            out.push_back(Text(400, y - (levels * 15) / 2 - 10, 3, "x" + std::to_string(cycles)));
        }
        // Leaves a gap between blocks; LevelRows already holds the final positions, so a change to
        // the spacing carries over to it.
        y += 10;
    }
    out.push_back("DREC 20 435 600 15 0 1 0");
    // The fill is inset by one on each side, 598 x 13 inside 600 x 15, so the frame stays visible.
    out.push_back("DFREC 21 436 598 13 65512 0 0");
    out.push_back("DREF");
    return screen;
}

}  // namespace lumora
