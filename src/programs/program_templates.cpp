/*
 * Builds the picture text and the device text of each template from one table of blocks, so the
 * two lists agree index by index. A picture text then goes through the option marks to
 * LayoutTemplatePicture, while a device text goes to TemplateProgram, which adds the options as
 * command lines. The marks edit the picture strings in place and keep no record of what is on, so
 * a caller switches an option off only after switching it on.
 */
#include "programs/program_templates.h"

#include <string_view>

#include "shell/text_lines.h"

namespace lumora {

namespace {

struct Level {
    int Temperature;  // 0.01 °C
    int Time;         // s
    int Measure;
};

constexpr Level kDenature{9400, 10, 0};
constexpr Level kAnneal{5800, 20, 1};
constexpr Level kExtend{6700, 10, 0};

struct Block {
    std::vector<Level> Levels;
    int Cycles;
};

// The position in this list is the template number, so the empty entries at 3 and 8 to 11 hold
// places that later numbers depend on. Entry 4 has two blocks of three levels and gives the
// picture "3" CR-LF "3".
std::vector<std::vector<Block>> TemplateBlocks() {
    const Block three60{{kDenature, kAnneal, kExtend}, 60};
    const Block three30{{kDenature, kAnneal, kExtend}, 30};
    const Block two60{{kDenature, kAnneal}, 60};
    const Block two30{{kDenature, kAnneal}, 30};
    const Block one60{{kAnneal}, 60};
    return {{three60}, {two60}, {one60}, {}, {three30, three60}, {two30, three60}, {three60, two30}, {two60, two30},
            {}, {}, {}, {}};
}

std::string LevelLine(const Level& level) {
    // kAnneal gives "XLEV 5800 20 0 0 0 1": the three fixed zeros are the temperature step, time
    // step and gradient that ParseProgram reads in these places.
    return "XLEV " + std::to_string(level.Temperature) + " " + std::to_string(level.Time) + " 0 0 0 " +
           std::to_string(level.Measure);
}

}  // namespace

int TemplateNumber(int column, int row) { return row * kTemplateColumns + column; }

bool TemplateCellSelectable(int column, int row) {
    // The last choice is column 3 of row 1, number 7. Number 3 can be chosen although it has no
    // blocks; TemplateProgram then gives lines only if an option adds a level.
    return column >= 0 && column < kTemplateColumns && row >= 0 && row < kTemplateRows - 1;
}

std::vector<std::string> TemplatePictureTexts() {
    std::vector<std::string> pictures;
    for (const auto& blocks : TemplateBlocks()) {
        std::string picture;
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            if (b) picture += "\r\n";
            picture += std::to_string(blocks[b].Levels.size());
        }
        pictures.push_back(picture);
    }
    return pictures;
}

std::vector<std::string> TemplateProgramTexts() {
    std::vector<std::string> programs;
    const auto all = TemplateBlocks();
    for (std::size_t n = 0; n < all.size(); ++n) {
        std::vector<std::string> blockLines;
        for (const auto& block : all[n]) {
            for (const auto& level : block.Levels) blockLines.push_back(LevelLine(level));
            blockLines.push_back("XCYC " + std::to_string(block.Cycles));
        }
        std::string blockText;
        for (std::size_t i = 0; i < blockLines.size(); ++i) {
            if (i) blockText += "\r\n";
            blockText += blockLines[i];
        }
        programs.push_back("XPRG 0 35 0\r\n" + blockText + "\r\nXSAV example_" + std::to_string(n));
    }
    return programs;
}

void ApplyPreHeatingToPictures(std::vector<std::string>& pictures, bool checked) {
    for (std::size_t n = 0; n < pictures.size() && n < kTemplatesWithOptions; ++n) {
        // The mark is three characters, "1" and CR-LF, and so is the storage mark at the other
        // end. The two can therefore be removed in either order.
        if (checked) pictures[n].insert(0, "1\r\n");
        else pictures[n].erase(0, 3);
    }
}

void ApplyStorageToPictures(std::vector<std::string>& pictures, bool checked) {
    for (std::size_t n = 0; n < pictures.size() && n < kTemplatesWithOptions; ++n) {
        if (checked) pictures[n] += "\r\n1";
        else pictures[n].erase(pictures[n].size() < 3 ? 0 : pictures[n].size() - 3);
    }
}

std::vector<std::string> TemplateProgram(const std::string& programText, bool preHeating, bool storage) {
    if (programText.find("XPRG ") == std::string::npos) return {};
    std::vector<std::string> lines = SplitLines(programText);
    if (storage) {
        // Both go before the last line, the XSAV line, in this order.
        const auto at = lines.empty() ? lines.begin() : lines.end() - 1;
        // The inner insert returns the place of the closing line and the outer one puts the level
        // in front of it. The position counts from the end, so the text must end with its XSAV
        // line and nothing after it.
        lines.insert(lines.insert(at, kStorageEnd), kStorageLevel);
    }
    if (preHeating) {
        const auto at = lines.empty() ? lines.begin() : lines.begin() + 1;
        lines.insert(lines.insert(at, kPreHeatingEnd), kPreHeatingLevel);
    }
    for (const auto& line : lines)
        if (line.find("XLEV ") != std::string::npos) return lines;
    return {};
}

TemplatePicture LayoutTemplatePicture(const std::string& pictureText, int cellWidth, int cellHeight, bool storage) {
    TemplatePicture picture;
    if (pictureText.empty()) return picture;
    // In a cell 200 wide and 100 high p is 5, q is 10 and the first bar starts at 12. A
    // three-level block gets bars from x 50 to 120 with tops at 12, 22 and 32, and a bracket from
    // 12 to 39; the next block starts at 52.
    const int p = static_cast<int>(cellHeight * 0.05);
    const int q = static_cast<int>(cellWidth * 0.05);
    int s = static_cast<int>(2.5 * p);
    const auto blocks = SplitLines(pictureText);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        int levels = 0;
        // A line without a number counts as no levels: it draws nothing but still moves the next
        // block down.
        if (!ScanLeadingInt(blocks[b], levels) || levels < 0) levels = 0;
        const int first = static_cast<int>(picture.Bars.size());
        for (int i = 0; i < levels; ++i) {
            picture.Bars.push_back({5 * q, s, 12 * q, s + static_cast<int>(1.5 * p), false});
            s += 2 * p;
        }
        if (levels > 1) {
            const int top = picture.Bars[static_cast<std::size_t>(first)].Top;
            const int bottom = picture.Bars.back().Bottom;
            picture.Brackets.push_back({12 * q + 3, 12 * q + 6, top, bottom, 12 * q + 10, (top + bottom) / 2});
        }
        s += 2 * p;
    }
    // The last bar belongs to storage only if ApplyStorageToPictures has already put its block at
    // the end of the picture text.
    if (storage && !picture.Bars.empty()) picture.Bars.back().StorageBar = true;
    return picture;
}

}  // namespace lumora
