// The text of a memo as the engine lays it out: lines of styled runs, read from the memo's
// text (line breaks CR-LF, LF or CR) and, where the memo allows them, from the few HTML tags the
// reports use (<b>, <i>, <u>, <sup>, <sub>, <br>, <font color=...>, and the entities &lt; &gt;
// &amp; &quot; &nbsp;); the measure of a run; word wrapping to a width.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/report/report_types.h"

namespace lumora::report {

struct TextRun {
    std::string Text;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    int Script = 0;  // 1 raised (sup), -1 lowered (sub)
    Color TextColor = kBlack;
    bool operator==(const TextRun&) const = default;
};
using TextLine = std::vector<TextRun>;

// The runs' font: the memo's font with the run's own style.
Font RunFont(const Font& base, const TextRun& run);

// Lines of runs; every run starts with the font's style and colour.
std::vector<TextLine> ParseMemoText(std::string_view text, const Font& font, bool html);

// The plain text of lines (runs joined, lines joined by "\n").
std::string PlainText(const std::vector<TextLine>& lines);
std::string PlainText(const TextLine& line);

// Widths and line heights of text, in report units. The engine lays memos out with it; the
// renderers measure with the same fonts, so what the engine wrapped fits when drawn.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual double RunWidth(const Font& font, const TextRun& run) const = 0;
    virtual double LineHeight(const Font& font) const = 0;
    double LineWidth(const Font& font, const TextLine& line) const;
};

// A measure from average glyph widths, for layouts without a font system; digits and most
// letters of the usual faces come within a few per cent of it.
class EstimatingMeasurer final : public TextMeasurer {
public:
    double RunWidth(const Font& font, const TextRun& run) const override;
    double LineHeight(const Font& font) const override;
};

// The line broken into lines no wider than `width` at blanks; a word wider than the width is
// cut where it must be. An empty line stays one empty line.
std::vector<TextLine> WrapLine(const TextLine& line, const Font& font, double width, const TextMeasurer& measure);

}  // namespace lumora::report
