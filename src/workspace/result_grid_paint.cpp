/*
 * Turns one cell of the result grid into an ordered list of paint steps (fills, texts, lines,
 * bars, markers, an image) rather than drawing anything itself. Grid_ResultDrawCell is the entry:
 * it rejects missing data and hidden rows, sends row 0 to the header code and column 0 to the row
 * label code, and picks a cell painter for the rest by analysis type. The painters read the cell
 * text and the per-tube frame data through the shared read-only context, rewrite the text for
 * display and choose colours. Step order matters, since later steps are meant to lie over earlier
 * ones.
 */
#include "workspace/result_grid_paint.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "shell/text_lines.h"
#include "workspace/grid_paint_parts.h"

namespace lumora {

namespace grid_paint {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The search resumes after the inserted text, so a replacement that itself contains the searched
// text is not replaced again. An empty search text would match at every position and never finish,
// hence the early return.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

// Reads a leading number and ignores what follows it, so "1 abc" gives 1. Text that does not start
// with a number gives the fallback.
double ReadNumber(const std::string& text, double fallback) {
    double value = fallback;
    if (std::sscanf(text.c_str(), "%lf", &value) != 1) return fallback;
    return value;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Without a meter the width is 0, so callers that compare it with a positive column width treat
// the text as fitting.
int TextWidth(const ResultGridPaintContext& ctx, const std::string& text, bool bold, int delta) {
    return ctx.Meter ? ctx.Meter->Width(text, bold, delta) : 0;
}

Step Fill(const CellRect& rect, ColorRef color) {
    Step s;
    s.kind = Step::Kind::Fill;
    s.Rect = rect;
    s.Color = color;
    return s;
}

Step Text(const CellRect& rect, std::string text, ColorRef color, CellTextFormat format, int delta, bool bold) {
    Step s;
    s.kind = Step::Kind::Text;
    s.Rect = rect;
    s.Text = std::move(text);
    s.Color = color;
    s.Format = format;
    s.FontDelta = delta;
    s.Bold = bold;
    return s;
}

// The rectangle of a line step holds its two end points, not a box: Left and Top are the start,
// Right and Bottom the end.
Step Line(int x1, int y1, int x2, int y2, ColorRef color) {
    Step s;
    s.kind = Step::Kind::Line;
    s.Rect = {x1, y1, x2, y2};
    s.Color = color;
    return s;
}

Step Framed(const CellRect& rect, ColorRef color) {
    Step s;
    s.kind = Step::Kind::Bar;
    s.Rect = rect;
    s.Color = color;
    return s;
}

// Goes from tube to test through the frame's TubeTest table. Returns null when there is no test
// list, the tube is out of range or its test index is outside the loaded tests, so callers must
// check the result. The frame itself is not checked here; Grid_ResultDrawCell has already refused
// a null one.
const TEST_INFO* TestOfTube(const ResultGridPaintContext& ctx, int tube) {
    if (!ctx.Tests || tube < 0 || tube >= kMaxTubes) return nullptr;
    const int test = ctx.Frame->TubeTest[static_cast<std::size_t>(tube)];
    if (test < 0 || test >= ctx.CountTest || test >= kMaxTubes) return nullptr;
    return &(*ctx.Tests)[test];
}

// An out-of-range tube, such as the -1 that TubeOfRow gives for the header, counts as not
// selected, so PlainTextColor shows it in grey.
bool TubeSelected(const ResultGridPaintContext& ctx, int tube) {
    return tube >= 0 && tube < kMaxTubes && ctx.Frame->Tube_Selected[static_cast<std::size_t>(tube)] != 0;
}

ColorRef PlainTextColor(const ResultGridPaintContext& ctx, int tube) { return TubeSelected(ctx, tube) ? kColorBlack : kColorGray; }

// Validity is held in one flat array for all channels and tubes. The range test must come first,
// because the frame's Cell index is used on the array directly.
bool ChannelValid(const ResultGridPaintContext& ctx, int channel, int tube) {
    if (tube < 0 || tube >= kMaxTubes || channel < 0 || channel >= kChannelCount) return false;
    return ctx.Frame->ChannelValid[static_cast<std::size_t>(ctx.Frame->Cell(channel, tube))] != 0;
}

// Adds a validity marker along the right edge of the cell, on top of what is already painted, so
// it must be called after the fill and text. It needs method item 3, the base line on, the blink
// phase on and a valid channel. A validity of 2 selects marker 2, any other positive value marker
// 1, and zero or less adds nothing.
void AddMarker(Steps& steps, const ResultGridPaintContext& ctx, int channel, int tube, const CellRect& rect) {
    if (ctx.CpCtMethodItem != 3 || !ctx.BaseLineOn || !ctx.ValidityBlinkOn || !ChannelValid(ctx, channel, tube)) return;
    const int validity = ctx.Frame->CurveValidity[static_cast<std::size_t>(ctx.Frame->Cell(channel, tube))];
    if (validity <= 0) return;
    Step s;
    s.kind = Step::Kind::Marker;
    s.Marker = validity == 2 ? 2 : 1;
    s.Rect = {rect.Right - ctx.MarkerImageWidth, rect.Top, rect.Right, rect.Bottom};
    steps.push_back(s);
}

}  // namespace grid_paint

namespace {

using namespace grid_paint;
constexpr ColorRef kHeaderFace = kButtonFace;

// The first `count` characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, int count) {
    std::size_t end = 0;
    for (int i = 0; i < count && end < text.size(); ++i) {
        // Steps over the lead byte and then over the continuation bytes (10xxxxxx), so a character
        // is never cut in half. For the bytes C3 A9 41 and a count of 1, end stops at 2.
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    return text.substr(0, end);
}

// "0,0"/"0.0" (and "0" where asked) become "...", "-1,0"/"-1.0" (and "-1") become empty.
std::string NormaliseCycle(const std::string& text, bool shortForms) {
    if (text == "0,0" || text == "0.0" || (shortForms && text == "0")) return "...";
    if (text == "-1,0" || text == "-1.0" || (shortForms && text == "-1")) return {};
    return text;
}

std::string CaptionLine(const ResultGridPaintContext& ctx, int line) { return GetLine(ctx.Texts.TitulGrid, line); }

// The split verdict cells: two halves with their own texts and colours, and a line between.
struct SplitForm {
    std::string Left;
    std::string Right;
    // The grey defaults matter: a verdict that matches no known form yields a SplitForm with two
    // empty grey halves.
    ColorRef LeftColor = kGreyPair[0];
    ColorRef RightColor = kGreyPair[0];
};

// Each half is filled before its text, and the dividing line comes last so that neither fill
// covers it. In the selected style both halves lose their own colours to the selection colour.
void AddSplitCell(Steps& steps, const CellRect& rect, const SplitForm& form, ColorRef textColor, bool selectedStyle) {
    // With an odd width the right half takes the extra unit: a cell from 0 to 101 splits at 50.
    const int middle = rect.Left + rect.Width() / 2;
    const CellRect left{rect.Left, rect.Top, middle, rect.Bottom};
    const CellRect right{middle, rect.Top, rect.Right, rect.Bottom};
    // Each half picks its own format, so one may hold several lines while the other stays on a
    // single centred line.
    const auto format = [](const std::string& t) {
        return Contains(t, kCrLf) ? CellTextFormat::CentredMultiLine : CellTextFormat::CentredOneLine;
    };
    steps.push_back(Fill(left, selectedStyle ? kSelectedCellColor : form.LeftColor));
    steps.push_back(Text(left, form.Left, textColor, format(form.Left), -1));
    steps.push_back(Fill(right, selectedStyle ? kSelectedCellColor : form.RightColor));
    steps.push_back(Text(right, form.Right, textColor, format(form.Right), -1));
    steps.push_back(Line(middle, rect.Top, middle, rect.Bottom));
}

// Maps a two-sign verdict to the halves of the cell, with v1 on the FAM colour and v2 on the HEX
// colour. "+-" gives v1 left and v2 right, while "++" repeats v1 in both halves.
SplitForm MutationVerdict(const std::string& text, const std::string& v1, const std::string& v2) {
    if (text == "??") return {"-", "-", kLightRed, kLightRed};
    if (text == "?") return {"?", "?", kQuestionYellow, kQuestionYellow};
    if (text == "++") return {v1, v1, kFamAllele, kFamAllele};
    if (text == "--") return {v2, v2, kHexAllele, kHexAllele};
    if (text == "+-") return {v1, v2, kFamAllele, kHexAllele};
    // These two match anywhere in the text, unlike the exact tests above, so extra characters
    // around "+?" or "?-" are tolerated.
    if (Contains(text, "+?")) return {v1, "?", kFamAllele, kQuestionYellow};
    if (Contains(text, "?-")) return {"?", v2, kQuestionYellow, kHexAllele};
    return {};
}

// The halves' colours of a verdict word of the CHEK2 form.
void VerdictColors(const std::string& verdict, ColorRef& left, ColorRef& right) {
    // A verdict other than these three leaves both colours as the caller set them, which for a
    // fresh SplitForm is grey.
    if (verdict == "+") left = right = kFamAllele;
    else if (verdict == "-") left = right = kHexAllele;
    else if (verdict == "+-") {
        left = kFamAllele;
        right = kHexAllele;
    }
}

// Band i of n of a cell's height.
CellRect Band(const CellRect& half, int i, int n, int height) {
    // Integer division can leave a strip below the last band: height 20 in 3 bands gives steps of
    // 6, ending at 18. What was painted underneath shows there, so callers fill the whole cell
    // first.
    const int step = n > 0 ? height / n : height;
    const int top = half.Top + step * i;
    return {half.Left, top, half.Right, top + step};
}

// Paints the lines of each half as stacked bands over the split cell that AddSplitCell has already
// drawn. The halves may have different line counts, so each side computes its own band height.
void AddChek2Lines(Steps& steps, const CellRect& rect, const std::string& verdict, const std::string& leftText,
                   const std::string& rightText, ColorRef textColor) {
    const int height = rect.Height();
    const int half = rect.Width() / 2;
    const CellRect leftHalf{rect.Left, rect.Top, rect.Left + half, rect.Bottom};
    // Measured from the right edge, so with an odd width a gap of one unit stays between the
    // halves, at the position of the middle line drawn last.
    const CellRect rightHalf{rect.Right - half, rect.Top, rect.Right, rect.Bottom};
    const std::vector<std::string> leftLines = SplitLines(leftText);
    const int nl = static_cast<int>(leftLines.size());
    for (int i = 0; i < nl; ++i) {
        const CellRect band = Band(leftHalf, i, nl, height);
        steps.push_back(Fill(band, kFamAllele));
        steps.push_back(Text(band, leftLines[static_cast<std::size_t>(i)], textColor, CellTextFormat::CentredOneLine, -1));
        if (i > 0) steps.push_back(Line(rect.Left, band.Top, rect.Right, band.Top));
    }
    const std::vector<std::string> rightLines = SplitLines(rightText);
    const int nr = static_cast<int>(rightLines.size());
    for (int i = 0; i < nr; ++i) {
        const CellRect band = Band(rightHalf, i, nr, height);
        ColorRef color = kFamAllele;
        // On the right side the first band is coloured differently from the rest: for "-" it is
        // HEX and the others FAM, for "+-" it is FAM and the others HEX. Any other verdict leaves
        // all bands FAM.
        if (verdict == "-") color = i == 0 ? kHexAllele : kFamAllele;
        else if (verdict == "+-") color = i == 0 ? kFamAllele : kHexAllele;
        steps.push_back(Fill(band, color));
        steps.push_back(Text(band, rightLines[static_cast<std::size_t>(i)], textColor, CellTextFormat::CentredOneLine, -1));
        if (i > 0) steps.push_back(Line(rect.Left, band.Top, rect.Right, band.Top));
    }
    const int middle = rect.Left + half;
    // Drawn again because the bands have covered the divider that AddSplitCell put here.
    steps.push_back(Line(middle, rect.Top, middle, rect.Bottom));
}

Steps HeaderCell(const ResultGridPaintContext& ctx, int col, const CellRect& rect) {
    Steps steps;
    const int type = ctx.CurrentAnalysis;
    std::string caption = ResultHeaderCaption(ctx, col, rect.Width());
    CellRect textRect = rect;
    CellTextFormat format = CellTextFormat::CentredOneLine;
    int delta = 0;
    // For these types a caption built with kLfCr has two lines and needs the multi-line format.
    // The other types that need two lines set the format themselves below.
    if ((type <= 9 || type == 17) && Contains(caption, kLfCr)) {
        format = CellTextFormat::CentredMultiLine;
        textRect.Top += 2;
    }
    if (type == 12 && col == 3) {
        steps.push_back(Fill(rect, kHeaderFace));
        int k = 0;
        // The power of ten for this column is kept as a leading number in the grid's own header
        // cell. A value of 3 adds a second line "(x1000)"; 0 leaves the caption on one line.
        ScanLeadingInt(ctx.Grid->Cell(3, 0), k);
        if (k != 0) {
            caption += kCrLf;
            caption += "(x" + std::to_string(static_cast<long long>(std::pow(10.0, k))) + ")";
            textRect.Top += 4;
            format = CellTextFormat::CentredMultiLine;
        }
    }
    if ((type == 11 || type == 15) && col == 4) {
        delta = -1;
        // With a TBM target found, the usual result caption is replaced by a two-line one that
        // names the percentage.
        if (type == 11 && ctx.TbmTargetFound) {
            caption = ctx.Texts.Result + kCrLf + "(%" + ctx.Texts.Tbm + ")";
            textRect.Top += 5;
            format = CellTextFormat::CentredMultiLine;
        }
    }
    steps.push_back(Text(textRect, caption, kColorBlack, format, delta, true));
    if (type == 10 && col == 3) {
        Step image;
        image.kind = Step::Kind::Image;
        // Centres a 32 by 32 image and lowers it by 3. In a cell from 0 to 60 the image starts at
        // x = 14. ResultHeaderCaption gives this column an empty caption, so no text lies beneath
        // it.
        const int x = rect.Left + (rect.Width() - 32) / 2;
        const int y = rect.Top + (rect.Height() - 32) / 2 + 3;
        image.Rect = {x, y, x + 32, y + 32};
        steps.push_back(image);
    }
    return steps;
}

// Paints the optional tube colour and then the label over it. The well name wins when both
// numbering modes are on; with neither mode, or with a tube number of 0, the label stays blank.
Steps RowLabelCell(const ResultGridPaintContext& ctx, int row, int tube, const CellRect& rect) {
    Steps steps;
    if (ctx.Modes.ColorIndicate && tube >= 0 && static_cast<std::size_t>(tube) < ctx.TubeColors.size())
        steps.push_back(Fill(rect, static_cast<ColorRef>(ctx.TubeColors[static_cast<std::size_t>(tube)])));
    std::string label;
    if (tube >= 0 && ctx.Modes.LocationNum) label = WellName(tube, ctx.Plate);
    else if (tube >= 0 && ctx.Modes.ProtocolNum) {
        const int number = ctx.Frame->TubeNumber[static_cast<std::size_t>(tube)];
        if (number != 0) label = std::to_string(number);
    }
    const int k = ctx.TypeAnalysisKind;
    const auto filled = [&](int col) { return !ctx.Grid->Cell(col, row).empty(); };
    CellRect textRect = rect;
    // Lowers the top of the label area when a given column of this row has text, depending on the
    // analysis kind. Each kind occurs in just one of the three tests, so the shift of 30 is
    // applied at most once.
    if ((filled(4) && (k == 0x2000 || k == 0x410)) || (filled(5) && k == 0x400)) textRect.Top += 30;
    if (filled(5) && (k == 0x3000 || k == 0x700 || k == 0x600)) textRect.Top += 30;
    if (filled(6) && (k == 0x4000 || k == 0x5000)) textRect.Top += 30;
    steps.push_back(Text(textRect, label, PlainTextColor(ctx, tube), CellTextFormat::CentredOneLine));
    return steps;
}

// Data cells of types 0-3.
void QuantityCell(Steps& steps, const ResultGridPaintContext& ctx, int col, int row, int tube, const CellRect& rect,
                  bool selected) {
    const int type = ctx.CurrentAnalysis;
    const int target = ctx.Channels.Target;
    std::string text = TrimText(ctx.Grid->Cell(col, row));
    if (col == 1) {
        text = ReplaceAll(text, "'_'", " ");
        if (type == 2)
            if (const TEST_INFO* test = TestOfTube(ctx, tube)) text += "(" + FirstCharacters(test->Name_Test, 2) + "...)";
    }
    if (col == 2 || col == 3) text = NormaliseCycle(text, true);
    if (col == 4) {
        // Blanks any text that contains "-1", so "-1,5" disappears as well. This must run before
        // the type 2 step, which then turns the blank into a sign.
        if (Contains(text, "-1")) text.clear();
        if (type == 2) {
            // For type 2 the number becomes a sign: "1" with a valid target channel gives "+", and
            // anything else gives "-" unless it is the invalid text. The fallback of -1 keeps
            // unreadable text from counting as positive.
            const double verdict = ReadNumber(text, -1.0);
            if (ChannelValid(ctx, target, tube) && verdict == 1.0) text = "+";
            else if (text != ctx.Texts.Invalid) text = "-";
        }
    }
    ColorRef fill = Tint(kGreyPair, row);
    // Clamping keeps the index inside the five tints, so a channel number of 7 would use the tint
    // of channel 4.
    if (col == 2) fill = Tint(ChannelTint[static_cast<std::size_t>(std::clamp(target, 0, 4))], row);
    if (col == 3) fill = Tint(ChannelTint[static_cast<std::size_t>(std::clamp(ctx.Channels.Control, 0, 4))], row);
    ColorRef color = PlainTextColor(ctx, tube);
    if (selected) {
        fill = kSelectedCellColor;
        color = kColorWhite;
    }
    steps.push_back(Fill(rect, fill));
    // A bar behind the value shows its size relative to the channel's maximum. It is added between
    // fill and text so that the text stays readable on top.
    if (col == 4 && ChannelValid(ctx, target, tube) && !text.empty()) {
        const double max = ctx.Frame->ConcLogMax[static_cast<std::size_t>(std::clamp(target, 0, 4))];
        const double value = ctx.Frame->ConcLogValue[static_cast<std::size_t>(ctx.Frame->Cell(target, tube))];
        // A maximum of zero or a quotient that is not finite gives an empty ratio instead of
        // spreading into the coordinates.
        const double ratio = max != 0.0 && std::isfinite(value / max) ? value / max : 0.0;
        const double end = rect.Width() * ratio + rect.Left - 3;
        // The limit is checked before the cast because converting a double outside the int range
        // is undefined. The right edge is at least Left + 4, which keeps the bar one unit wide.
        // For a cell from 0 to 100 and a ratio of 0.5 the bar runs from 3 to 47.
        const int right = std::max(std::isfinite(end) && std::abs(end) < 1e9 ? static_cast<int>(end) : rect.Left + 4, rect.Left + 4);
        const CellRect bar{rect.Left + 3, rect.Top + 3, right, rect.Bottom - 3};
        // A bar that would reach the cell's right edge is dropped, not shortened: in a cell 100
        // wide, a ratio of 1.2 ends at 117 and draws nothing.
        if (ctx.BaseLineOn && rect.Left < bar.Left && bar.Right < rect.Right && rect.Top < bar.Top && bar.Bottom < rect.Bottom) {
            Step s;
            s.kind = Step::Kind::Bar;
            s.Rect = bar;
            s.Color = kBarRed;
            steps.push_back(s);
        }
    }
    CellTextFormat format = CellTextFormat::CentredOneLine;
    int delta = col == 3 ? -1 : 0;
    // The name is measured at normal size; if it does not fit, it is drawn smaller and from the
    // left, so its beginning stays visible.
    if (col == 1 && TextWidth(ctx, text, false, 0) > rect.Width()) {
        delta = -1;
        format = CellTextFormat::LeftOneLine;
    }
    steps.push_back(Text(rect, text, color, format, delta));
    // Type 3, whose headings show Tm instead of a cycle, gets no validity markers.
    if (type != 3) {
        if (col == 2) AddMarker(steps, ctx, target, tube, rect);
        if (col == 3) AddMarker(steps, ctx, ctx.Channels.Control, tube, rect);
    }
}

// The tests run in order and later ones overwrite the text. Zero and values below 0.01 show "-",
// values up to 0.1 get two decimals, 10 to 20 are cut to whole numbers, and 100 or more shows "~
// 100". A negative value means no result: "?" when marked, otherwise blank.
std::string GmoText(double v, std::uint8_t mark, const NumberSeparators& separators) {
    std::string text = FixedText(v, 4, 1, separators);
    if (v == 0.0) text = "-";
    if (v > 0.0 && v < 0.01) text = "-";
    if (v >= 0.01 && v < 0.1) text = FixedText(v, 4, 2, separators);
    if (v < 0.0) text = mark ? "?" : "";
    if (v >= 10.0 && v <= 20.0) text = std::to_string(static_cast<int>(v));
    if (v > 20.0 && v <= 100.0) {
        const int n = static_cast<int>(v);
        // Rounds the whole part to the nearest 5: 37.9 becomes 37, with remainder 2, and gives 35,
        // while 38 has remainder 3 and gives 40.
        v = 5 * (n / 5) + (n % 5 >= 3 ? 5 : 0);
        text = "~ " + std::to_string(static_cast<int>(v));
    }
    if (v >= 100.0) text = "~ 100";
    return text;
}

void GmoCell(Steps& steps, const ResultGridPaintContext& ctx, int col, int row, int tube, const CellRect& rect, bool selected) {
    std::string text = TrimText(ctx.Grid->Cell(col, row));
    if (col == 1) text = ReplaceAll(text, "'_'", " ");
    if (col == 2 || col == 3) text = NormaliseCycle(text, false);
    ColorRef fill = Tint(kGreyPair, row);
    if (col == 2) fill = Tint(ChannelTint[0], row);
    if (col == 3) fill = Tint(ChannelTint[1], row);
    ColorRef color = PlainTextColor(ctx, tube);
    // The content column is computed from the frame, not from the grid text, and keeps its result
    // colour even when the row is selected. A row without a tube gets -1 and no mark, hence an
    // empty text.
    if (col == 5) {
        const double v = tube >= 0 ? ctx.Frame->GmiContent[static_cast<std::size_t>(tube)] : -1.0;
        const std::uint8_t mark = tube >= 0 ? ctx.Frame->GmiMark[static_cast<std::size_t>(tube)] : 0;
        text = GmoText(v, mark, CurrentNumberSeparators());
        if (v >= 0.1) {
            // The red deepens as the content rises: 5 gives green and blue parts of 100, and from
            // 10 upwards both are 0, which is pure red.
            const int g = v < 10.0 ? static_cast<int>((10.0 - v) * 200.0 * 0.1) : 0;
            fill = MakeColor(255, g, g) | kPaletteRelative;
        } else if (v >= 0.0) {
            fill = kLightGreen;
        }
        if (text == "?") fill = kQuestionYellow;
    } else if (selected) {
        fill = kSelectedCellColor;
        color = kColorWhite;
    }
    steps.push_back(Fill(rect, fill));
    steps.push_back(Text(rect, text, color, CellTextFormat::CentredOneLine));
    if (col == 2) AddMarker(steps, ctx, 0, tube, rect);
    if (col == 3) AddMarker(steps, ctx, 1, tube, rect);
}

void MutationCell(Steps& steps, const ResultGridPaintContext& ctx, int col, int row, int tube, const CellRect& rect,
                  bool selected) {
    std::string text = TrimText(ctx.Grid->Cell(col, row));
    if (col == 1) text = ReplaceAll(text, "'_'", " ");
    if (col >= 3 && col <= 5) text = NormaliseCycle(text, false);
    ColorRef fill = Tint(kGreyPair, row);
    if (col == 4) fill = Tint(ChannelTint[0], row);
    if (col == 5) fill = Tint(ChannelTint[1], row);
    // The verdict column keeps its allele colours in a selected row unless the method item is 0.
    // The other columns follow the selection.
    const bool selectedStyle = selected && (col != 2 || ctx.CpCtMethodItem == 0);
    const ColorRef color = selectedStyle ? kColorWhite : PlainTextColor(ctx, tube);
    if (selectedStyle) fill = kSelectedCellColor;
    steps.push_back(Fill(rect, fill));
    if (col == 2 && !text.empty()) {
        // The allele names come from the frame and are the same for all tubes, unlike
        // MeltingGenotypeCell, which takes them from the tube's own test.
        AddSplitCell(steps, rect, MutationVerdict(text, ctx.Frame->MutationName[0], ctx.Frame->MutationName[1]), color,
                     selectedStyle);
    } else {
        steps.push_back(Text(rect, text, color, CellTextFormat::CentredOneLine));
    }
    if (col == 4) AddMarker(steps, ctx, 0, tube, rect);
    if (col == 5) AddMarker(steps, ctx, 1, tube, rect);
}

void MeltingGenotypeCell(Steps& steps, const ResultGridPaintContext& ctx, int col, int row, int tube, const CellRect& rect,
                         bool selected) {
    const std::string text = TrimText(ctx.Grid->Cell(col, row));
    const ColorRef background = Tint(kGreyPair, row);
    const bool selectedStyle = selected && (col != 3 || ctx.CpCtMethodItem == 0);
    const ColorRef color = selectedStyle ? kColorWhite : PlainTextColor(ctx, tube);
    const ColorRef fill = selectedStyle ? kSelectedCellColor : background;
    steps.push_back(Fill(rect, fill));
    if (col == 3 && !text.empty()) {
        std::string a;
        std::string b;
        // Without a test for the tube both names stay empty, and the verdict is then shown by
        // colour alone.
        if (const TEST_INFO* test = TestOfTube(ctx, tube)) {
            a = test->Names_Mutation[0];
            b = test->Names_Mutation[1];
        }
        SplitForm form;
        const std::string& invalid = ctx.Texts.Invalid;
        bool chek2 = false;
        std::string verdict;
        if (text == invalid) form = {invalid, invalid, kQuestionYellow, kQuestionYellow};
        else if (text == "?") form = {"?", "?", kQuestionYellow, kQuestionYellow};
        else if (text == "+") form = {a, a, kFamAllele, kFamAllele};
        else if (text == "-") form = {b, b, kHexAllele, kHexAllele};
        else if (text == "+-") form = {a, b, kFamAllele, kHexAllele};
        else if (text == "+?") form = {a, "?", kFamAllele, kQuestionYellow};
        else if (text == "?-") form = {"?", b, kQuestionYellow, kHexAllele};
        else if (Contains(text, "CHEK2")) {
            // Expects words separated by blanks: a first word, the verdict, the left text and the
            // right text, with "~" standing for a line break. "CHEK2 +- a~b c" gives the verdict
            // "+-", lines a and b on the left and c on the right. Missing words become empty
            // texts.
            const std::vector<std::string> words = Words(text);
            chek2 = true;
            verdict = words.size() > 1 ? words[1] : std::string();
            form.Left = words.size() > 2 ? ReplaceAll(words[2], "~", kCrLf) : std::string();
            form.Right = words.size() > 3 ? ReplaceAll(words[3], "~", kCrLf) : std::string();
            VerdictColors(verdict, form.LeftColor, form.RightColor);
        }
        AddSplitCell(steps, rect, form, color, selectedStyle);
        // Must follow AddSplitCell, because the bands are laid over its two halves.
        if (chek2) AddChek2Lines(steps, rect, verdict, form.Left, form.Right, color);
        return;
    }
    if (col == 2) {
        const bool wide = TextWidth(ctx, text, false, -1) > rect.Width();
        steps.push_back(Text(rect, text, color, wide ? CellTextFormat::LeftOneLine : CellTextFormat::CentredOneLine, -1));
        // Text with tabs is shown as one band per part. Each band is filled again first, which
        // hides the unsplit text drawn just above.
        if (Contains(text, "\t")) {
            const std::vector<std::string> lines = SplitLines(ReplaceAll(text, "\t", kCrLf));
            const int n = static_cast<int>(lines.size());
            for (int i = 0; i < n; ++i) {
                const CellRect band = Band(rect, i, n, rect.Height());
                steps.push_back(Fill(band, fill));
                steps.push_back(Text(band, lines[static_cast<std::size_t>(i)], color, CellTextFormat::CentredOneLine, -1));
                if (i > 0) steps.push_back(Line(rect.Left, band.Top, rect.Right, band.Top));
            }
        }
        return;
    }
    steps.push_back(Text(rect, text, color, CellTextFormat::CentredOneLine));
}

}  // namespace

// Row 0 is the header and has no tube, so data row 1 is position 0. The modes and plate decide
// which tube stands at that position.
int TubeOfRow(const ResultGridPaintContext& ctx, int row) {
    if (row < 1) return -1;
    return TubeAtPosition(row - 1, ctx.Modes, ctx.Plate, ctx.ProtocolRowWell);
}

std::string ResultHeaderCaption(const ResultGridPaintContext& ctx, int col, int columnOneWidth) {
    const int type = ctx.CurrentAnalysis;
    if (col == 0) return "N";
    const std::string cycle = ctx.CpMethod ? "Cp" : "Ct";
    const std::string delta = ctx.CpMethod ? "dCp" : "dCt";
    // Uses the long one-line title when it is narrower than the column, otherwise the two-line
    // form. A title exactly as wide as the column already counts as too wide.
    const auto ident = [&] {
        const std::string l0 = CaptionLine(ctx, 0);
        if (TextWidth(ctx, l0, true, 0) >= columnOneWidth) return CaptionLine(ctx, 1) + kLfCr + CaptionLine(ctx, 2);
        return l0;
    };
    const auto dye = [&](int channel) { return ctx.ChannelNames[static_cast<std::size_t>(std::clamp(channel, 0, 4))]; };
    const bool family = type == 8 || (type >= 10 && type <= 16) || type >= 18;
    if (col == 1) return family ? ctx.Texts.Research : ident();
    switch (type) {
        case 0:
        case 1:
        case 2:
            if (col == 2) return dye(ctx.Channels.Target) + kLfCr + cycle;
            if (col == 3) return dye(ctx.Channels.Control) + kLfCr + cycle;
            if (col == 4) return CaptionLine(ctx, type == 0 ? 3 : type == 1 ? 4 : 6) + kLfCr + CaptionLine(ctx, type == 2 ? 7 : 5);
            return {};
        case 3:
            if (col == 2) return dye(ctx.Channels.Target) + "  Tm ,°C";
            if (col == 3) return dye(ctx.Channels.Control) + "  Tm ,°C";
            return {};
        case 4:
            if (col == 2) return cycle + kLfCr + "Fam";
            if (col == 3) return cycle + kLfCr + "Hex";
            if (col == 4) return delta;
            if (col == 5) return "% " + CaptionLine(ctx, 8);
            return {};
        case 5:
            if (col == 2) return CaptionLine(ctx, 9);
            if (col == 3) return delta;
            if (col == 4) return cycle + kLfCr + "Fam";
            if (col == 5) return cycle + kLfCr + "Hex";
            return {};
        case 6:
            // Columns 2 to 6 stand for channels 0 to 4. Columns 0 and 1 have returned earlier, and
            // the upper test keeps the index inside the names.
            if (ctx.BoxAllChannel == 0) return col <= 6 ? ctx.ChannelNames[static_cast<std::size_t>(col - 2)] + kLfCr + cycle : "";
            if (col == 2) return cycle;
            if (col == 3) return ctx.Texts.Result;
            return {};
        case 7:
        case 9:
        case 17:
            if (col == 2) return CaptionLine(ctx, 13);
            if (col == 3) return CaptionLine(ctx, 9);
            if (col == 4) return "%";
            return {};
        case 8:
            if (col == 2) return cycle;
            if (col == 3) return delta;
            if (col == 4) return ctx.Texts.Result;
            return {};
        case 10:
            if (col == 2) return "Lg";
            return {};
        case 11:
            if (col == 2) return cycle;
            if (col == 3) return "Lg";
            if (col == 4) return ctx.Texts.Result;
            return {};
        case 12:
            if (col == 2) return "Lg";
            if (col >= 3 && col <= 5) return GetLine(ctx.Texts.TypeHpvAnalysis, col - 3);
            return {};
        case 13:
        case 16:
            if (col == 2) return cycle;
            if (col == 3) return ctx.Texts.Result;
            return {};
        case 14:
            if (col == 2) return "Cp";
            if (col == 3) return ctx.Texts.Result;
            return {};
        case 15:
            if (col == 2) return cycle;
            if (col == 3) return "d" + cycle;
            if (col == 4) return ctx.Texts.Result;
            return {};
        case 18:
            if (col == 2) return "Cp";
            if (col == 3) return "Lg";
            return {};
        case 19:
            if (col == 2) return cycle;
            return {};
        case 20:
            if (col == 2) return ctx.Texts.Polimorphisms;
            return {};
        default: return {};
    }
}

std::vector<CellPaintStep> Grid_ResultDrawCell(const ResultGridPaintContext& ctx, int col, int row, const CellRect& rect,
                                               bool selected) {
    Steps steps;
    // The helpers use the grid and frame without checking them, so this test has to stay ahead of
    // every other call. An empty list means there is nothing to paint.
    if (!ctx.Grid || !ctx.Frame || ctx.Grid->RowHidden(row)) return steps;
    const int type = ctx.CurrentAnalysis;
    if (type < 0 || type > 20) return steps;
    // The header has to be handled before the tube lookup, and the label column before the switch,
    // since the cell painters deal with data columns alone.
    if (row == 0) return HeaderCell(ctx, col, rect);
    const int tube = TubeOfRow(ctx, row);
    if (col == 0) return RowLabelCell(ctx, row, tube, rect);
    switch (type) {
        case 0:
        case 1:
        case 2:
        case 3: QuantityCell(steps, ctx, col, row, tube, rect, selected); break;
        case 4: GmoCell(steps, ctx, col, row, tube, rect, selected); break;
        case 5: MutationCell(steps, ctx, col, row, tube, rect, selected); break;
        case 7:
        case 9:
        case 17: MeltingGenotypeCell(steps, ctx, col, row, tube, rect, selected); break;
        case 6: AllChannelsCell(steps, ctx, col, row, tube, rect, selected); break;
        // Reached by types 8, 10 to 16 and 18 to 20, as values outside 0 to 20 were turned away
        // above.
        default: FamilyCell(steps, ctx, col, row, tube, rect, selected); break;
    }
    return steps;
}

}  // namespace lumora
