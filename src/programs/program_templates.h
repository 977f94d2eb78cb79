// The built-in program templates a new program can start from: their pictures (levels per
// block), their device texts, and the pre-heating and storage options applied to both.
#pragma once

#include <string>
#include <vector>

namespace lumora {

// Templates are numbered row x 4 + column in a grid of 4 columns and 3 rows; the bottom row
// (templates 8 to 11) holds none and cannot be chosen.
inline constexpr int kTemplateColumns = 4;
inline constexpr int kTemplateRows = 3;
inline constexpr int kTemplateCount = kTemplateColumns * kTemplateRows;
// Templates the options change (the bottom row stays as it is).
inline constexpr int kTemplatesWithOptions = 8;

inline constexpr const char* kPreHeatingLevel = "XLEV 9400 90 0 0 0 0";
inline constexpr const char* kPreHeatingEnd = "XCYC 1";
inline constexpr const char* kStorageLevel = "XLEV 2500 10 0 0 0 0";
inline constexpr const char* kStorageEnd = "XHLD ";

int TemplateNumber(int column, int row);
bool TemplateCellSelectable(int column, int row);

// Picture text of each template: one line per block holding its number of levels, lines
// joined by CR-LF; empty for a template without blocks.
std::vector<std::string> TemplatePictureTexts();
// Device text of each template: "XPRG 0 35 0", the block lines and "XSAV example_<n>",
// joined by CR-LF.
std::vector<std::string> TemplateProgramTexts();

// The options' marks on the pictures of templates 0 to 7: pre-heating puts a one-level block
// in front, storage one behind; switching an option off removes exactly what it added.
void ApplyPreHeatingToPictures(std::vector<std::string>& pictures, bool checked);
void ApplyStorageToPictures(std::vector<std::string>& pictures, bool checked);

// The program a template gives with the options applied, as the lines the editor takes into
// Block_Code: the storage block just before the XSAV line, the pre-heating block just after
// the XPRG line. Empty when the result holds no level (a template without blocks and without
// options gives no program).
std::vector<std::string> TemplateProgram(const std::string& programText, bool preHeating, bool storage);

// One block of a template picture as the cell draws it: `Levels` bars, a bracket and an "x"
// when it holds more than one.
struct TemplatePictureBar {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool StorageBar = false;  // the last bar of the last block while storage is on
};
struct TemplatePictureBracket {
    int X1 = 0, X2 = 0, Top = 0, Bottom = 0;  // bracket from (X1, Top) (X2, Top) (X2, Bottom) (X1 - 1, Bottom)
    int LetterX = 0;
    int MiddleY = 0;  // middle of the bracket; the letter stands 0.6 x the font height below
};
struct TemplatePicture {
    std::vector<TemplatePictureBar> Bars;
    std::vector<TemplatePictureBracket> Brackets;
};
// Layout of a picture in a cell of the given size, positions from the cell's top left.
TemplatePicture LayoutTemplatePicture(const std::string& pictureText, int cellWidth, int cellHeight, bool storage);

}  // namespace lumora
