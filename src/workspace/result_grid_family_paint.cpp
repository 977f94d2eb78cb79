// The results grid's cells of the types whose results have one line per target or channel:
// lines 17 pixels high, the channel strip and the separators of a package tube's targets, the
// internal-control line in grey, the sample band across the top of a sample's first row, the
// biocenosis bars, the genotype halves of the own SNP analysis and the all-channels view.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shell/text_lines.h"
#include "shell/array_index.h"
#include "testdefs/test_kinds.h"
#include "workspace/grid_paint_parts.h"

namespace lumora::grid_paint {

namespace {

// Strip, separators, text lines, bars and the control line all step by this height, which is what
// keeps a target's parts level with each other across the columns.
constexpr int kLineHeight = 17;
// The sample band covers this much of a first row, so whatever belongs to the targets has to be
// moved down by the same amount.
constexpr int kBandHeight = 30;
constexpr int kStripWidth = 8;
constexpr ColorRef kBarMarkerPen = 0x4080FF;
constexpr ColorRef kVerdictPlus = 0x6060FF;
constexpr ColorRef kVerdictMinus = 0x80FF80;
constexpr ColorRef kSecondAllele = 0x8080FF;
constexpr ColorRef kBothAlleles = 0x0080FF;
constexpr const char* kEnDash = "\xE2\x80\x93";
// Indexed by channel, with blue in the high byte as in the other colours.
inline constexpr std::array<ColorRef, kChannelCount> kStripColors{0xE9D0C0, 0xC1DDC1, 0xBAEBFE, 0xFFCEFF, 0xB4B4FF};

// What a family type does (the per-type settings of the multi-line cells).
struct FamilyType {
    // Types 11, 12 and 14 switch this off, and their text is then split into lines exactly as
    // stored.
    bool Trim = true;
    bool EnDash = false;
    int HashColumn = -1;         // "#" becomes "+" in this column
    // Always leaves the choice to the painters' own checks, OfKind calls them only for tubes of
    // PainterKind, and SeparatorsOnly never draws the strip.
    enum class Painters { Always, OfKind, SeparatorsOnly } painters = Painters::Always;
    int PainterKind = 0;         // Painters::OfKind: only tubes of this kind
    // In these columns the internal control's line is taken out of the text and drawn separately
    // in grey.
    std::vector<int> ControlColumns;
    // Lets the control line be looked up in the name table when no line equals the control's own
    // name.
    bool ControlAlias = false;
    // A row with text in this column is the first row of a sample and gets the band; the text
    // itself supplies the band's words.
    int BandColumn = 0;
    int LastBandColumn = 0;
    // Shorter band texts are padded with empty words up to this number. It must be at least 2,
    // because the band reads the first two words without checking.
    int BandWords = 2;
};

FamilyType TypeSettings(int type) {
    using P = FamilyType::Painters;
    // The values are positional and follow the order of the fields above, so a field added in the
    // middle shifts every row. Type 8, for example, reads its band from column 5, ends the band at
    // column 4 and expects three words.
    switch (type) {
        case 8: return {true, false, -1, P::OfKind, TestKind::Hla, {1, 2}, false, 5, 4, 3};
        case 10: return {true, false, -1, P::Always, 0, {1, 2}, true, 4, 3, 4};
        case 11: return {false, true, -1, P::Always, 0, {1, 2, 3}, true, 5, 4, 2};
        case 12: return {false, false, -1, P::Always, 0, {1, 2, 3, 4, 5}, false, 6, 5, 2};
        case 13: return {true, false, -1, P::OfKind, TestKind::HlaDq, {1, 2}, true, 4, 3, 3};
        case 14: return {false, false, -1, P::Always, 0, {1, 2, 3, 4, 5}, false, 6, 5, 2};
        case 15: return {true, true, 4, P::Always, 0, {}, false, 5, 4, 3};
        case 16: return {true, true, 3, P::Always, 0, {}, false, 5, 4, 3};
        case 18: return {true, true, -1, P::Always, 0, {1, 2, 3}, true, 5, 4, 3};
        case 19: return {true, false, -1, P::OfKind, TestKind::CpAll, {1, 2}, true, 4, 2, 3};
        case 20: return {true, true, -1, P::SeparatorsOnly, 0, {1, 2}, true, 5, 2, 2};
        default: return {};
    }
}

// Grid cells separate their lines with tabs, which have to become line breaks before the text can
// be split.
std::vector<std::string> CellLines(const std::string& text) { return SplitLines(ReplaceAll(text, "\t", kCrLf)); }

int TubeKind(const TEST_INFO* test) { return test ? test->Type_Analysis : -1; }

// Empty items are kept, so "A;;B" gives three items. ShownTargetChannels relies on this, because
// an item's position is its channel.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> items;
    std::size_t from = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
        items.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    items.push_back(text.substr(from));
    return items;
}

// A name of the frame's name table line (letter case ignored).
bool InNameLine(const ResultGridPaintContext& ctx, const std::string& name, int line) {
    int index = -1;
    return ctx.FindName && ctx.FindName(ctx.TargetNameList, name, index, false, {}, line);
}

bool IsControlName(const ResultGridPaintContext& ctx, const std::string& name, int kind) {
    if (InNameLine(ctx, name, 0)) return true;
    return (kind == TestKind::Hpv || kind == TestKind::Azf) && InNameLine(ctx, name, 2);
}

// The channels whose targets a package tube shows: the names of its line of the test's tube
// list in channel order, or for the biocenosis kits the channel bytes of its tube code.
std::vector<int> ShownTargetChannels(const ResultGridPaintContext& ctx, const TEST_INFO& test, int tube) {
    std::vector<int> channels;
    const int code = ctx.Frame->TubeCode[Index(tube)];
    // Codes count from 1; a tube without one belongs to no package and shows no targets.
    if (code < 1) return channels;
    if (test.Type_Analysis == TestKind::Biocenose) {
        for (int c = 0; c < 4; ++c) {
            // Each byte of the code, lowest first, belongs to one channel; 0 means no target and 3
            // is the control. Code 0x00030201 gives channels 0 and 1, and channel 2 as well when
            // the control channel is shown.
            const int byte = (code >> (8 * c)) & 0xFF;
            if (byte != 0 && (ctx.ShowControlChannel || byte != 3)) channels.push_back(c);
        }
        return channels;
    }
    const std::string* names = PackageTubeNames(test);
    if (!names) return channels;
    const std::vector<std::string> targets = SplitAt(GetLine(*names, code - 1), ';');
    for (int c = 0; c < static_cast<int>(targets.size()) && c < kChannelCount; ++c) {
        const std::string name = TrimText(targets[Index(c)]);
        // An empty item or "-" is a channel without a target, but it still takes up its position:
        // "A;-;B" gives channels 0 and 2.
        if (name.empty() || name == "-") continue;
        if (!ctx.ShowControlChannel && IsControlName(ctx, name, test.Type_Analysis)) continue;
        channels.push_back(c);
    }
    return channels;
}

bool IsStripKind(int kind) {
    switch (kind) {
        case TestKind::Hla:
        case TestKind::HlaDq:
        case TestKind::Rhd:
        case TestKind::Gender:
        case TestKind::QualityPackage:
        case TestKind::Hpv:
        case TestKind::Azf:
        case TestKind::Immunity:
        case TestKind::CpAll: return true;
        default: return false;
    }
}

// The rectangle of the lines below a band: the strip and the separators move down when their
// lines do not fill the cell.
CellRect LinesRect(const CellRect& rect, int count) {
    CellRect r = rect;
    // Room for more lines than there are targets means that the row also holds a band. A cell 81
    // pixels high has room for 4 lines, so 3 targets start 30 pixels down and end exactly at 81;
    // in a cell of 51 pixels they start at the top.
    if (count < rect.Height() / kLineHeight) r.Top += kBandHeight;
    return r;
}

// DrawChannelStrip: blocks of the target channels' colours down the cell's left edge.
void DrawChannelStrip(Steps& steps, const ResultGridPaintContext& ctx, int tube, int col, const CellRect& rect) {
    const TEST_INFO* test = TestOfTube(ctx, tube);
    if (!test) return;
    const int kind = ctx.TypeAnalysisKind;
    std::vector<ColorRef> colors;
    // Here the strip sits in column 2 and always has all five colours, whatever the tube's test
    // contains. The other kinds have it in column 1, with only the channels the tube shows, and
    // need a tube of the grid's own kind.
    if (kind == TestKind::RelativeNorm) {
        if (col != 2 || ctx.BoxAllChannel < 1) return;
        colors.assign(kStripColors.begin(), kStripColors.end());
    } else if (kind == TestKind::Biocenose || IsStripKind(kind)) {
        if (col != 1 || test->Type_Analysis != kind || ctx.Frame->TubeCode[Index(tube)] < 1) return;
        for (int c : ShownTargetChannels(ctx, *test, tube)) colors.push_back(kStripColors[Index(c)]);
    }
    // A kind that matched neither branch arrives here with no colours and gets no strip.
    const int n = static_cast<int>(colors.size());
    if (n == 0) return;
    const CellRect r = LinesRect(rect, n);
    for (int i = 0; i < n; ++i) {
        const int top = r.Top + kLineHeight * i;
        // A single block is stretched to the bottom of the cell; several blocks keep the line
        // height so that they stay beside their lines.
        const int bottom = n == 1 ? r.Bottom : top + kLineHeight;
        steps.push_back(Fill({r.Left, top, r.Left + kStripWidth, bottom}, colors[Index(i)]));
    }
}

// DrawLineSeparators: a line under each target but the last, a little darker than the cell.
void DrawLineSeparators(Steps& steps, const ResultGridPaintContext& ctx, int tube, int col, int count, ColorRef base,
                        const CellRect& rect) {
    const TEST_INFO* test = TestOfTube(ctx, tube);
    if (!test || test->Type_Analysis != ctx.TypeAnalysisKind || col == 0 || ctx.Frame->TubeCode[Index(tube)] < 1) return;
    const int kind = test->Type_Analysis;
    // These columns show one verdict, one text or one set of bars for the whole tube, and
    // separators would cut through it.
    if (kind == TestKind::Hla && col == 4) return;
    if ((kind == TestKind::HlaDq || kind == TestKind::Biocenose) && col == 3) return;
    int n = static_cast<int>(ShownTargetChannels(ctx, *test, tube).size());
    // Own SNP tubes take the number of lines from the caller, not from the channel list.
    if (kind == TestKind::CpAllMy && count > 0) n = count;
    if (n < 1) return;
    const CellRect r = LinesRect(rect, n);
    // The subtraction works on the whole number, so each component must be at least as large as
    // its share, or it borrows from its neighbour. 0xF0F0F0 becomes 0xE4E4E4; in a selected cell
    // only green and red are lowered.
    const ColorRef pen = base == kSelectedCellColor ? base - 0x1010 : base - 0x0C0C0C;
    // In column 1 the lines start to the right of the strip, so they do not cut through its
    // colours.
    const int x0 = col == 1 && kind != TestKind::CpAllMy ? r.Left + kStripWidth : r.Left;
    for (int i = 0; i + 1 < n; ++i) {
        const int y = r.Top + kLineHeight * (i + 1);
        steps.push_back(Line(x0, y, r.Right, y, pen));
    }
}

// The line of the row's column-1 text that names the internal control (or the marker), -1 for
// none.
int ControlLineIndex(const ResultGridPaintContext& ctx, int type, const FamilyType& settings, int row) {
    const std::string key = type == 18 ? ctx.Texts.Marker : ctx.Texts.Bk;
    const std::string column1 = ReplaceAll(TrimText(ctx.Grid->Cell(1, row)), "\t", kCrLf);
    const std::vector<std::string> lines = SplitLines(column1);
    // An exact match comes before the name table. The key is tested for being empty because it
    // would otherwise match the first empty line.
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (!key.empty() && lines[Index(i)] == key) return i;
    int j = -1;
    // The line number comes back through j and is not checked here; FamilyCell compares it with
    // the lines of the column being drawn.
    if (settings.ControlAlias && ctx.FindName && ctx.FindName(ctx.TargetNameList, key, j, true, column1, type == 18 ? 2 : 0))
        return j;
    return -1;
}

// DrawTextLines: one line in each band of 17 pixels; a line that does not fit is left-aligned
// where the lines are fitted (DrawTextLinesOnCanvas).
void DrawTextLines(Steps& steps, const ResultGridPaintContext& ctx, const std::vector<std::string>& lines, const CellRect& rect,
                   CellTextFormat format, ColorRef color, bool fitEachLine) {
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const CellRect band{rect.Left, rect.Top + kLineHeight * i, rect.Right, rect.Top + kLineHeight * (i + 1)};
        // Every line gets a rectangle of its own, so a multi-line format is reduced to centring
        // one line.
        CellTextFormat f = format == CellTextFormat::LeftOneLine ? CellTextFormat::LeftOneLine : CellTextFormat::CentredOneLine;
        // The width is measured line by line, so one long line moves to the left while its
        // neighbours stay centred.
        if (fitEachLine) f = TextWidth(ctx, lines[Index(i)], false, 0) > rect.Width() ? CellTextFormat::LeftOneLine
                                                                                       : CellTextFormat::CentredOneLine;
        steps.push_back(Text(band, lines[Index(i)], color, f));
    }
}

bool HasAny(const std::string& text, std::initializer_list<const char*> parts) {
    for (const char* p : parts)
        if (Contains(text, p)) return true;
    return false;
}

// The locus word of an HLA band: just the locus when the word names it.
std::string LocusWord(const std::string& word, std::initializer_list<const char*> loci) {
    // The first locus found in the word wins, so "DQB1*02" is cut to "DQB1"; a word naming none of
    // them is kept whole.
    for (const char* locus : loci)
        if (Contains(word, locus)) return locus;
    return word;
}

bool IsAlternativeBiocenosis(const TEST_INFO* test) {
    return test && test->Type_Analysis == TestKind::Biocenose && (test->Biocenose.Biocenose_Type & 1) != 0;
}

// The sample band across the top of a sample's first row: the sample on the left, the family's
// text on the right.
void DrawSampleBand(Steps& steps, const ResultGridPaintContext& ctx, int type, const FamilyType& settings, int row,
                    int tube, const CellRect& rect) {
    const auto edges = [&](int col) {
        // Without the column lookup the band shrinks to the width of the cell being drawn.
        return ctx.ColumnEdges ? ctx.ColumnEdges(col) : std::pair<int, int>{rect.Left, rect.Right};
    };
    // The band spans column 1 to the last band column and reaches one pixel over the left, top and
    // right edges. FamilyCell adds it whichever column of the row it is painting, so one cell's
    // steps contain the complete band.
    const CellRect band{edges(1).first - 1, rect.Top - 1, edges(settings.LastBandColumn).second + 1, rect.Top + kBandHeight};
    steps.push_back(Framed(band, kButtonFace));
    std::vector<std::string> words = Words(ctx.Grid->Cell(settings.BandColumn, row));
    // This only lengthens the list to the expected number and never drops words, so words[0] and
    // words[1] exist even for a short text.
    words.resize(static_cast<std::size_t>(std::max<int>(settings.BandWords, static_cast<int>(words.size()))));
    // Words splits at blanks, so a blank inside a sample name has to arrive as '_' and is put back
    // here.
    std::string name = ReplaceAll(words[0], "'_'", " ");
    if (type == 10) name = ReplaceAll(name, "~", " ");
    steps.push_back(Text({edges(1).first + 2, band.Top, band.Right, band.Bottom}, name, kNavy, CellTextFormat::LeftOneLine));
    CellRect right = band;
    right.Right -= 5;
    const std::string& w2 = words[1];
    const std::string w3 = words.size() > 2 ? words[2] : std::string();
    std::string text;
    switch (type) {
        case 8:
        case 19: text = LocusWord(w2, {"DRB1"}) + " " + w3; break;
        case 13: text = LocusWord(w2, {"DQA1", "DQB1"}) + " " + w3; break;
        case 11:
        case 20: text = ReplaceAll(w2, "~", " "); break;
        case 12:
        case 14: text = w2; break;
        case 15:
        case 16:
            // Control samples, recognised by the sign after a Cyrillic or Latin letter in their
            // name, get nothing on the right. The same goes for every sample of type 16 while item
            // 0 of the method is chosen.
            if (!HasAny(words[0], {"К+", "K+", "К-", "K-", "C-", "C+"}) && !(type == 16 && ctx.CpCtMethodItem == 0))
                text = ReplaceAll(w3, "@", " ");
            break;
        case 18: text = ReplaceAll(w2 + "   " + w3, "_", " "); break;
        case 10: {
            Step frame;
            frame.kind = Step::Kind::FocusFrame;
            frame.Rect = band;
            steps.push_back(frame);
            text = ReplaceAll(w2, "~", " ");
            // The alternative kits leave the switch and show only the second word, centred in
            // height by the common step at the end. The others stack two texts on the right and
            // return, or that step would draw the first one again.
            if (IsAlternativeBiocenosis(TestOfTube(ctx, tube))) break;
            CellRect top = right;
            top.Top += 3;
            steps.push_back(Text(top, text, kNavy, CellTextFormat::RightTop));
            CellRect bottom = right;
            bottom.Bottom -= 3;
            // A third word that is no number is shown as 0.
            const std::string kbm = ctx.Texts.Kbm + "=" + FixedText(ReadNumber(w3, 0.0), 3, 1, CurrentNumberSeparators());
            steps.push_back(Text(bottom, kbm, kNavy, CellTextFormat::RightBottom, -1));
            return;
        }
        default: break;
    }
    steps.push_back(Text(right, text, kNavy, CellTextFormat::RightOneLine));
}

// The biocenosis bars: per line a bar of the group's share and a marker of its reference.
void DrawBiocenosisBars(Steps& steps, const std::string& text, const CellRect& rect, bool bandRow) {
    // Each of the four groups has a share, a reference and a colour. Reading stops at the first
    // part that does not fit, and the groups after it keep zeros, which draw nothing.
    double f[4] = {0, 0, 0, 0};
    double m[4] = {0, 0, 0, 0};
    int c[4] = {static_cast<int>(kSilver), static_cast<int>(kSilver), static_cast<int>(kSilver), static_cast<int>(kSilver)};
    std::sscanf(text.c_str(), "%lf %lf %d %lf %lf %d %lf %lf %d %lf %lf %d", &f[0], &m[0], &c[0], &f[1], &m[1], &c[1], &f[2],
                &m[2], &c[2], &f[3], &m[3], &c[3]);
    const int shift = bandRow ? kBandHeight : 0;
    const auto x = [&](double fraction) {
        // A fraction of the cell's width becomes a pixel: in a cell 200 wide starting at 100, 0.5
        // gives 199 and 0.4 gives 179. Converting a value that is not finite or too large to int
        // is undefined, so such a value falls back to the left edge.
        const double v = rect.Width() * fraction + rect.Left - 1;
        return std::isfinite(v) && std::abs(v) < 1e7 ? static_cast<int>(v) : rect.Left;
    };
    for (int g = 0; g < 4; ++g) {
        if (f[g] > 0) {
            // A bar is 10 pixels high and starts 4 below the top of its line, so the second
            // group's bar begins 21 pixels down, or 51 in a row with a band.
            const int top = rect.Top + 4 + kLineHeight * g + shift;
            steps.push_back(Framed({rect.Left + 1, top, x(f[g]), top + 10}, static_cast<ColorRef>(c[g])));
        }
        // The reference marker runs down the whole area below the band, not just along its own
        // group's line.
        if (m[g] > 0) steps.push_back(Line(x(m[g]), rect.Top - 1 + shift, x(m[g]), rect.Bottom, kBarMarkerPen));
    }
}

// The genotypes of up to two polymorphisms, each as two halves of its alleles.
void DrawSnpGenotypes(Steps& steps, const ResultGridPaintContext& ctx, int row, const CellRect& cell, bool bandRow) {
    const std::string column1 = ReplaceAll(TrimText(ctx.Grid->Cell(1, row)), "\t", kCrLf);
    // One name in column 1 means one polymorphism, which gets the whole area; otherwise two share
    // it, one above the other.
    const bool single = CountListItems(column1) == 1;
    // The codes as stored: the en dashes of the drawn text are no minus signs.
    const std::vector<std::string> codes = CellLines(TrimText(ctx.Grid->Cell(2, row)));
    const std::string alleles = ReplaceAll(TrimText(ctx.Grid->Cell(3, row)), "\t", kCrLf);
    CellRect rect = cell;
    if (bandRow) rect.Top += kBandHeight;
    const ColorRef grey = Tint(kGreyPair, row);
    int lastTop = rect.Top;
    for (int z = 0; z < (single ? 1 : 2); ++z) {
        const std::string a1 = GetLine(alleles, 2 * z);
        const std::string a2 = GetLine(alleles, 2 * z + 1);
        int code = -1;
        // A missing or unreadable code counts as -1, which shows "?" on yellow.
        if (z < static_cast<int>(codes.size()) && std::sscanf(codes[Index(z)].c_str(), "%d", &code) != 1) code = -1;
        std::string left;
        std::string right;
        ColorRef color = kQuestionYellow;
        // With alleles A and G, code 0 draws A and A, code 1 draws G and G, and code 2 draws A and
        // G. Codes 3 to 6 leave both sides without alleles on the row's grey, and any other code
        // stays yellow.
        if (code == 0) {
            left = right = a1;
            color = kFamAllele;
        } else if (code == 1) {
            left = right = a2;
            color = kSecondAllele;
        } else if (code == 2) {
            left = a1;
            right = a2;
            color = kBothAlleles;
        } else if (code >= 3 && code <= 6) {
            color = grey;
        }
        CellRect half = rect;
        if (!single) {
            if (z == 0) half.Bottom = static_cast<int>(rect.Bottom - rect.Height() * 0.5);
            else half.Top = static_cast<int>(rect.Top + rect.Height() * 0.5);
        }
        // With an odd width the two sides overlap by one pixel instead of leaving a gap: 101
        // pixels from 0 give 0 to 51 and 50 to 101.
        const CellRect l{half.Left, half.Top, half.Right - half.Width() / 2, half.Bottom};
        const CellRect r{half.Left + half.Width() / 2, half.Top, half.Right, half.Bottom};
        steps.push_back(Fill(l, color));
        steps.push_back(Text(l, left, kColorBlack, CellTextFormat::CentredOneLine));
        steps.push_back(Fill(r, color));
        steps.push_back(Text(r, right, kColorBlack, CellTextFormat::CentredOneLine));
        std::string across;
        // Drawn over both sides after their fills, which would cover it otherwise. Code 6 gets no
        // text at all.
        if (code < 0) across = code == -2 ? ctx.Texts.Invalid : "?";
        else if (code == 3) across = "+";
        else if (code == 4) across = "-";
        else if (code == 5) across = ctx.Texts.Invalid;
        if (!across.empty()) steps.push_back(Text(half, across, kColorBlack, CellTextFormat::CentredOneLine));
        lastTop = half.Top;
    }
    // After two polymorphisms lastTop is the top of the lower one, so the line divides them; after
    // a single one it runs along the top of the area.
    steps.push_back(Line(cell.Left, lastTop, cell.Right, lastTop, kSilver));
}

// DrawChannelMarks (the all-channels view, column 3): a box for each positive channel, or a bar
// of each channel's log quantity.
void DrawChannelMarks(Steps& steps, const ResultGridPaintContext& ctx, int row, int view, int tube, const CellRect& rect) {
    const std::vector<std::string> lines = CellLines(ctx.Grid->Cell(3, row));
    const int left = rect.Left + 5;
    const int right = rect.Right - 5;
    if (view == 2) {
        for (int p = 0; p < 5 && p < static_cast<int>(lines.size()); ++p) {
            // Line p belongs to channel p, and its box is placed at that line's height to match
            // the strip.
            if (lines[Index(p)] != "+") continue;
            const int top = rect.Top + 1 + kLineHeight * p;
            steps.push_back(Framed({left, top, right, top + 12}, kBarRed));
        }
        return;
    }
    double scale = 0.0;
    // One scale, the largest of the channels' maxima, serves all bars, so their lengths can be
    // compared between channels and tubes.
    for (double v : ctx.Frame->ConcLogMax) scale = std::max(scale, v);
    for (int p = 0; p < kChannelCount && p < static_cast<int>(lines.size()); ++p) {
        // The grid may hold a decimal comma, so it is turned into a point first. A line that is no
        // number reads as -1 and gets no bar, just like zero.
        if (ReadNumber(ReplaceAll(lines[Index(p)], ",", "."), -1.0) <= 0) continue;
        const double ratio = scale != 0.0 ? ctx.Frame->ConcLogValue[Index(ctx.Frame->Cell(p, tube))] / scale : 0.0;
        const double end = (right - left) * ratio + left;
        // Between 5 and 95 a ratio of 0.5 ends at 50. A bar is at least 3 pixels long, so a
        // positive channel stays visible even when its ratio is zero, negative or not finite.
        const int x = std::max(std::isfinite(end) && std::abs(end) < 1e7 ? static_cast<int>(end) : left, left + 3);
        const int top = rect.Top + 1 + kLineHeight * p;
        steps.push_back(Framed({left, top, x, top + 12}, kBarRed));
    }
}

}  // namespace

// Steps are painted in the order they are added, so each part covers the ones before it: fill,
// strip and separators, text, control line, and the band last. Moving a fill further down would
// hide what was drawn before it.
void FamilyCell(Steps& steps, const ResultGridPaintContext& ctx, int col, int row, int tube, const CellRect& rect,
                bool selected) {
    const int type = ctx.CurrentAnalysis;
    const FamilyType settings = TypeSettings(type);
    const TEST_INFO* test = TestOfTube(ctx, tube);
    // The band column of the row is tested, not the cell being drawn, so every column of a
    // sample's first row moves its content down together.
    const bool bandRow = !ctx.Grid->Cell(settings.BandColumn, row).empty();
    // A height of 20 marks a row with a single line; its text is drawn as one piece and not in
    // steps of 17 pixels.
    const bool oneLineRow = ctx.Grid->RowHeight(row) == 20;

    // 1. The text with its lines and the type's replacements.
    std::string text = ctx.Grid->Cell(col, row);
    if (settings.Trim) text = TrimText(text);
    text = ReplaceAll(text, "\t", kCrLf);
    if (type == 10 && col == 1 && IsAlternativeBiocenosis(test)) text = ReplaceAll(text, "КВМ", "ГДЧ");
    if (settings.EnDash) text = ReplaceAll(text, "-", kEnDash);
    if (col == settings.HashColumn) text = ReplaceAll(text, "#", "+");

    // 2, 3. The cell's colour and its fill.
    ColorRef fill = Tint(kGreyPair, row);
    const bool verdictColumn = type == 8 && col == 4;
    if (verdictColumn) {
        if (text == "?" || text == ctx.Texts.Invalid) fill = kQuestionYellow;
        else if (text == "+") fill = kVerdictPlus;
        else if (text == "-") fill = kVerdictMinus;
    }
    // Colours that carry a result stay visible in a selected row.
    const bool keepsColour = verdictColumn || (type == 20 && col == 2);
    const bool selectedStyle = selected && !keepsColour;
    const ColorRef textColor = selectedStyle ? kColorWhite : PlainTextColor(ctx, tube);
    if (selectedStyle) {
        // The row's tint goes over the whole cell and the selection colour only below the band, so
        // the band's area does not take the selection colour.
        steps.push_back(Fill(rect, fill));
        CellRect below = rect;
        if (bandRow) below.Top += kBandHeight;
        steps.push_back(Fill(below, kSelectedCellColor));
    } else {
        steps.push_back(Fill(rect, fill));
    }

    // 4. The format and where the lines start.
    CellTextFormat format = oneLineRow ? CellTextFormat::CentredOneLine : CellTextFormat::CentredMultiLine;
    CellRect textRect = rect;
    if (!oneLineRow && bandRow) textRect.Top += kBandHeight;

    // 5. Strip and separators.
    const ColorRef base = selectedStyle ? kSelectedCellColor : Tint(kGreyPair, row);
    const int tubeKind = TubeKind(test);
    switch (settings.painters) {
        case FamilyType::Painters::Always:
            DrawChannelStrip(steps, ctx, tube, col, rect);
            DrawLineSeparators(steps, ctx, tube, col, 0, base, rect);
            break;
        case FamilyType::Painters::OfKind:
            if (tubeKind == settings.PainterKind) {
                DrawChannelStrip(steps, ctx, tube, col, rect);
                DrawLineSeparators(steps, ctx, tube, col, 0, base, rect);
            }
            break;
        case FamilyType::Painters::SeparatorsOnly:
            // A single polymorphism needs no dividing line; for two, a count of 2 gives exactly
            // one.
            if (CountListItems(text) != 1) DrawLineSeparators(steps, ctx, tube, col, 2, base, rect);
            break;
    }

    // 6. The internal-control line is drawn apart.
    std::vector<std::string> lines = SplitLines(text);
    std::string controlText;
    int control = -1;
    if (std::find(settings.ControlColumns.begin(), settings.ControlColumns.end(), col) != settings.ControlColumns.end()) {
        control = ControlLineIndex(ctx, type, settings, row);
        // The index was found in column 1 and may lie past the end of a shorter column; the
        // control line is then not drawn there.
        if (control >= 0 && control < static_cast<int>(lines.size())) {
            controlText = lines[Index(control)];
            // A blank takes the line's place, since removing the line would move the following
            // ones up, away from their separators.
            lines[Index(control)] = " ";
        } else {
            control = -1;
        }
    }

    // 7. Column 1 is left-aligned when a line does not fit.
    if (col == 1)
        for (const std::string& line : lines)
            if (TextWidth(ctx, line, false, 0) > rect.Width()) format = CellTextFormat::LeftOneLine;

    // 8. The text.
    const bool barsColumn = type == 10 && col == 3;
    if (barsColumn) {
        // The numbers behind the bars are not shown as text; only a cell containing the invalid
        // mark also gets its text.
        DrawBiocenosisBars(steps, text, rect, bandRow);
        if (Contains(text, ctx.Texts.Invalid.c_str()) && !ctx.Texts.Invalid.empty())
            steps.push_back(Text(rect, text, textColor, CellTextFormat::CentredOneLine));
    } else if (verdictColumn) {
        // The verdict is one point larger and centred on the whole cell. Its text keeps the
        // unselected colour because the cell's fill is not replaced by the selection either.
        steps.push_back(Text(rect, text, PlainTextColor(ctx, tube), CellTextFormat::CentredOneLine, 1));
    } else if (type == 13 && col == 3) {
        steps.push_back(Text(rect, text, textColor, CellTextFormat::CentredOneLine));
    } else if (type == 19 && col == 3) {
        // This column goes out as one multi-line text, so its lines are not tied to the 17-pixel
        // steps.
        steps.push_back(Text(textRect, text, textColor, format));
    } else if (oneLineRow) {
        std::string once;
        const bool runTogether = type == 12 || type == 14;
        // Types 12 and 14 join their lines without a break, so "A" and "B" become "AB"; the other
        // types keep the line break between them.
        for (std::size_t i = 0; i < lines.size(); ++i) once += (i > 0 && !runTogether ? kCrLf : "") + lines[i];
        steps.push_back(Text(rect, once, textColor, format == CellTextFormat::LeftOneLine ? format : CellTextFormat::CentredOneLine));
    } else {
        // Only type 10 aligns each line by its own width; the others use the single format chosen
        // for the whole cell.
        DrawTextLines(steps, ctx, lines, textRect, format, textColor, type == 10);
    }

    // 9. The internal-control line in grey, one point smaller.
    if (control >= 0 && !controlText.empty()) {
        // The position follows from the line's index, so the text lands on the blank left for it
        // above; in a band row both edges move down by the band's height.
        CellRect line{rect.Left, rect.Top + kLineHeight * control, rect.Right, rect.Top + kLineHeight * (control + 1)};
        if (bandRow) {
            line.Top += kBandHeight;
            line.Bottom += kBandHeight;
        }
        const std::string shown = (type == 12 || type == 14) ? " " + controlText : controlText;
        steps.push_back(Text(line, shown, selectedStyle ? kColorWhite : kColorGray, CellTextFormat::CentredOneLine, -1));
    }

    // The genotype fills cover the stored codes that step 8 has just drawn as text in this column.
    if (type == 20 && col == 2) DrawSnpGenotypes(steps, ctx, row, rect, bandRow);

    // 10. The sample band.
    if (bandRow) DrawSampleBand(steps, ctx, type, settings, row, tube, rect);
}

void AllChannelsCell(Steps& steps, const ResultGridPaintContext& ctx, int col, int row, int tube, const CellRect& rect,
                     bool selected) {
    const int view = ctx.BoxAllChannel;
    std::string text = ctx.Grid->Cell(col, row);
    if (col == 1) text = ReplaceAll(text, "'_'", " ");
    if (col == 2 || col == 3) text = ReplaceAll(text, "\t", kCrLf);
    if (col >= 2 && col <= 6) {
        // Zero is shown as dots and -1 as an empty cell; both spellings are tested because the
        // decimal separator may be a comma or a point.
        if (text == "0,0" || text == "0.0") text = "...";
        else if (text == "-1,0" || text == "-1.0") text.clear();
    }
    ColorRef fill = Tint(kGreyPair, row);
    // In view 0, columns 2 to 6 stand for channels 0 to 4, and in the other views columns 2 and 3
    // keep the row's grey. Column 6 shares the tint of column 5.
    if (col == 2 && view == 0) fill = Tint(ChannelTint[0], row);
    if (col == 3 && view == 0) fill = Tint(ChannelTint[1], row);
    if (col == 4) fill = Tint(ChannelTint[2], row);
    if (col == 5 || col == 6) fill = Tint(ChannelTint[3], row);
    ColorRef color = PlainTextColor(ctx, tube);
    if (selected) {
        fill = kSelectedCellColor;
        color = kColorWhite;
    }
    steps.push_back(Fill(rect, fill));
    // This has to follow the fill, which would otherwise cover the strip and the marks.
    if (view >= 2 && view <= 4) {
        DrawChannelStrip(steps, ctx, tube, col, rect);
        if (col == 3) DrawChannelMarks(steps, ctx, row, view, tube, rect);
    }
    CellTextFormat format = CellTextFormat::CentredOneLine;
    if (view != 0 && col >= 2) format = CellTextFormat::CentredMultiLine;
    if (view != 0 && col == 3 && text == ctx.Texts.Invalid) format = CellTextFormat::CentredOneLine;
    // In a taller row columns 2 and 3 are split into lines of 17 pixels, level with the strip's
    // blocks and the channel marks.
    if ((col == 2 || col == 3) && ctx.Grid->RowHeight(row) != 20) {
        DrawTextLines(steps, ctx, SplitLines(text), rect, CellTextFormat::CentredOneLine, color, false);
    } else {
        steps.push_back(Text(rect, text, color, format));
    }
    // Only this view has a column per channel, so column 2 gives channel 0 and column 6 channel 4.
    if (view == 0 && col >= 2 && col <= 6) AddMarker(steps, ctx, col - 2, tube, rect);
}

}  // namespace lumora::grid_paint
