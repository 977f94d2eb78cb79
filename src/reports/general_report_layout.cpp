// frxReportBeforePrint: what of the general report's template prints, where and how, object by
// object and row by row.
#include <algorithm>
#include <cmath>

#include "reports/general_report.h"
#include "reports/general_report_template.h"
#include "shell/array_index.h"
#include "shell/text_lines.h"

namespace lumora {

namespace {

using report::Component;
using report::Memo;

// Height of one text line in the results table. Rows and cells with several lines take whole
// multiples of it, so that a cell and its row stay in step.
constexpr double kLine = 15.12;
// RGB fills indexed by channel. The lookups clamp the channel to 0..4, and the last two channels
// share one colour.
constexpr std::array<std::uint32_t, kChannelCount> kChannelFills{0xD6EAFE, 0xECFFEC, 0xFEF0CB, 0xFFD5FF, 0xFFD5FF};

// The band an object prints in ("" for a band or an object on a page).
std::string BandOf(const Component& o) {
    // A band is not a ReportObject, so the cast gives null for it. The Parent test covers objects
    // that stand in no container.
    const auto* object = dynamic_cast<const report::ReportObject*>(&o);
    return object && object->Parent ? object->Parent->Name : std::string();
}

bool In(int m, std::initializer_list<int> methods) { return std::find(methods.begin(), methods.end(), m) != methods.end(); }

// The methods whose sample cell holds tab-separated parts that print one under another. Methods 6
// and 10 also have sub-tests but are left out here, so their tabs do not count as line breaks.
bool PackageMethod(int m) { return In(m, {8, 11, 12, 13, 18}); }

// Data memos and their heads go together.
std::string DataName(const std::string& name) {
    static const std::string suffix = "_header";
    // The strict comparison keeps a name that is nothing but the suffix from becoming empty.
    // "Memo_Ct_Fam_header" gives "Memo_Ct_Fam", so one rule places both the head and its data
    // cells.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        return name.substr(0, name.size() - suffix.size());
    // These two heads do not carry the suffix and have to be mapped by hand.
    if (name == "Memo8") return "Memo_N_num";
    if (name == "Memo9") return "Memo_Identificator";
    return name;
}

// The text is taken by value because the tabs are replaced in place. An empty cell still counts as
// one line, so no height derived from this can be zero.
int LineCount(std::string text, bool tabsAsLines) {
    if (tabsAsLines) std::replace(text.begin(), text.end(), '\t', '\n');
    return std::max(1, static_cast<int>(SplitLines(text).size()));
}

// Splits at spaces only. Runs of spaces and spaces at either end give no empty words, so word
// positions can be relied on.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ') ++j;
        if (j > i) words.push_back(text.substr(i, j - i));
        i = j;
    }
    return words;
}

// Accepts a point or a comma as the decimal sign. Text that is no number gives 0, which the bar
// code below treats as nothing to draw.
double Number(const std::string& word) {
    if (const auto v = ParseNumberText(word, ".")) return *v;
    if (const auto v = ParseNumberText(word, ",")) return *v;
    return 0.0;
}

}  // namespace

// Works on the object in place, in a fixed order: visibility of bands, fixed captions, heads and
// results row, then pictures. Later steps override earlier ones, as with Memo6, whose caption is
// replaced by a dye name in method 6. A setting made for one row is still on the object at the
// next, so a property that depends on the row has to be set both ways.
void GeneralReport::frxReportBeforePrint(Component& o) {
    const std::string& name = o.Name;
    const int m = ReportMethod;
    // Bands and sections.
    if (name == "Header4") o.Visible = View.Table;
    else if (name == "Footer2") o.Visible = Source.CpCtMethodItem == 2 && m != 3;
    else if (name == "Header3" || name == "MasterData4") o.Visible = View.Statistic;
    else if (name == "MasterData3") {
        // Rows 0 to 4 of the picture rows are the single channels and row 5 is the chart of all
        // channels. Another row number, a negative one included, hides the band.
        const int q = DataSetRow(kPictureRows);
        o.Visible = q >= 0 && q < 5 ? View.Channels[Index(q)] : q == 5 && View.AllChannels;
    } else if (name == "MasterData5") o.Visible = View.StandardCurve;
    else if (name == "MasterData8") o.Visible = View.Plate;
    else if (name == "MasterData9" || name == "Header6" || name == "Footer3") o.Visible = View.AddStandards;
    else if (name == "SysMemo1") o.Visible = !View.HideDate;
    // Not part of the chain above, because MasterData4 has already taken its visibility branch
    // there and still needs a height.
    if (name == "MasterData4" || name == "Memo_GroupCopy") {
        const int s = DataSetRow(kStatisticRows);
        const auto& wells = Source.Frame->Replicates.ReplicateGroupWells;
        const int length = s >= 0 && Index(s) < wells.size() ? static_cast<int>(wells[Index(s)].size()) : 0;
        // The integer divisions add one 19-unit line for every 27 elements of the group: 26 give 8
        // / 9 = 0 and a height of 19, 27 give 9 / 9 = 1 and a height of 38. A row without a group
        // keeps one line.
        o.Height = 19 + 19 * ((length / 3) / 9);
    }

    // Fixed captions.
    static const std::pair<const char*, const char*> captions[] = {
        {"Title", "Titul_str"},           {"Memo36", "Preference_str"},  {"Memo1", "Date_str"},
        {"Memo37", "NumberProtocol_str"}, {"Opertor", "Operator_str"},   {"Memo_headerTest", "TestName_str"},
        {"FileResult", "FileResult_str"}, {"Comments", "Comments_str"},  {"Memo25", "Program_str"},
        {"Memo_GMI_header", "GmiHeader_str"}, {"Memo11", "CopiesHeader_str"}, {"Memo40", "Cocentration_str"},
        {"Memo6", "TitulStandartCurve_str"}, {"Memo10", "TitulLocation_str"}, {"Memo58", "Memo58_str"},
        {"Memo59", "Memo59_str"}};
    if (auto* memo = dynamic_cast<Memo*>(&o)) {
        for (const auto& [memoName, key] : captions)
            if (name == memoName) memo->Text = ReportTexts[key];
        // The sample column's head, in the results table and in the replicate statistics.
        if (name == "Memo9" || name == "Memo46")
            memo->Text = ReportTexts[In(m, {8, 10, 11, 12, 13, 18}) ? "Research_str" : "Identificator_str"];
        // AddStat only appends, so the collected statistics text is emptied when this head prints;
        // whatever was gathered before is dropped.
        if (name == "Memo12") {
            memo->Text = ReportTexts["SetCopies_str"];
            StatTableText.clear();
        }
    }
    const std::string band = BandOf(o);
    // The band is named separately because BandOf returns an empty string for the band itself.
    if (band == "MasterData6" || band == "Header4" || name == "MasterData6") {
        const RowContext row = Row();
        if (name == "MasterData6") {
            o.Visible = View.Table && row.Valid &&
                        (!Source.Modes.OnlySelectPump || Source.Frame->Tube_Selected[Index(row.TubeRow)]);
        }
        // The captions come first; LayoutResultsRow then gives the head the visibility and place
        // of its column and stops before the tube data.
        if (band == "Header4") LayoutHeads(o);
        LayoutResultsRow(o, row);
    }
    if (name == "Memo13" && (m == 0 || m == 1)) static_cast<Memo&>(o).Text = Dye(Source.Channels.Target);
    if (name == "Memo18" && (m == 0 || m == 1)) static_cast<Memo&>(o).Text = Dye(Source.Channels.Control);
    if (name == "Memo40" || name == "Memo42" || name == "Memo43" || name == "Memo44" || name == "Memo45") o.Visible = m == 0 || m == 1;
    // Method 6 switches these on; for other methods this line leaves their visibility as it is.
    if (m == 6 && (name == "Memo52" || name == "Memo53" || name == "Memo54" || name == "Memo55" || name == "Memo56")) o.Visible = true;
    LayoutPictures(o);
    if (name == "Cross1") {
        auto& cross = static_cast<report::CrossTab&>(o);
        // The table is refilled whenever the object prints, so the old values go first, also when
        // the samples are not shown.
        cross.Clear();
        o.Visible = View.Samples;
        if (!View.Samples) return;
        // The column keys must be in the same order as the values of a sample row, since the two
        // are paired by position.
        const std::vector<std::string>& keys = IsSubTestMethod(m) ? SubTestKeys : ReportTests;
        for (const std::string& entry : SampleRows) {
            std::string text = entry;
            for (std::size_t p = text.find("'_'"); p != std::string::npos; p = text.find("'_'", p + 1)) text.replace(p, 3, " ");
            for (std::size_t p = text.find('\t'); p != std::string::npos; p = text.find('\t', p + 2)) text.replace(p, 1, "\r\n");
            const std::vector<std::string> lines = SplitLines(text);
            // The row name is read from lines[0] below, so an entry without lines has to be
            // skipped.
            if (lines.empty()) continue;
            // A row with more values than columns keeps the ones that have a column.
            for (std::size_t i = 0; i + 1 < lines.size() && i < keys.size(); ++i) cross.AddValue(lines[0], keys[i], lines[i + 1]);
        }
    }
}

// Sets the captions of the column heads for the method. The tests on one head are separate ifs,
// not a chain, so the last one that holds wins and their order matters.
void GeneralReport::LayoutHeads(Component& o) {
    auto* memo = dynamic_cast<Memo*>(&o);
    if (!memo) return;
    const std::string& name = o.Name;
    const int m = ReportMethod;
    const std::string cpCt = Source.CpCtMethodItem == 2 ? "Ct, " : "Cp, ";
    if (name == "Memo_Ct_Fam_header") {
        if (m <= 2) memo->Text = cpCt + Dye(Source.Channels.Target);
        if (m == 10 || m == 12) memo->Text = "Lg";
        if (In(m, {8, 11, 13, 18})) memo->Text = Source.CpMethod ? "Cp" : "Ct";
        if (m == 6) memo->Text = "Fam";
        if (MeltMode) memo->Text = "Tm, °C";
        // Stands after the melting test, so method 12 keeps its own caption in melt mode too.
        if (m == 12) {
            memo->Text = "Отн.";
            int n = 0;
            // Grid row 0, the heading row, starts this column's text with a power of ten. A 5 adds
            // "(x100000)" on a second line, 19 adds "(x1E19)", since 10^18 is the last power of
            // ten a long long holds. Without a positive number the caption stays alone.
            if (ScanLeadingInt(Cell(3, 0, false), n) && n > 0) {
                // An exponent past what a double holds prints as the power the grid names.
                memo->Text += "\r\n(x" + (n <= 18 ? std::to_string(static_cast<long long>(std::llround(std::pow(10.0, n)))) : "1E" + std::to_string(n)) + ")";
            }
        }
    } else if (name == "Memo_Ct_Hex_header") {
        if (m == 8) memo->Text = Source.CpMethod ? "dCp" : "dCt";
        if (m == 13) memo->Text = ReportTexts["Result_str"];
        if (m == 11 || m == 18) memo->Text = "Lg";
        if (m == 12) memo->Text = "Абс.";
        if (m == 6) memo->Text = "Hex";
        if (MeltMode) memo->Text = "Tm, °C";
        if (m <= 2) memo->Text = cpCt + Dye(Source.Channels.Control);
    } else if (name == "Memo_Ct_Rox_header") {
        if (m == 6) memo->Text = "Rox";
        if (MeltMode) memo->Text = "Tm, °C";
        if (m == 12) memo->Text = "Кач.";
        if (m == 11) memo->Text = ReportTexts["Result_str"];
    } else if (name == "Memo_Ct_Cy5_header") {
        if (m == 6) memo->Text = "Cy5";
        if (MeltMode) memo->Text = "Tm, °C";
    } else if (name == "Memo_Ct_Cy55_header") {
        if (m == 6) memo->Text = "Cy5.5";
        if (MeltMode) memo->Text = "Tm, °C";
    } else if (name == "Memo_Concentration_Fam_header") {
        memo->Text = ReportTexts["FamHeader_str"];
        if (m == 1) memo->Text += ", " + GetTrimmedLine(ReportTexts["DimensionConc_str"], ConcUnitIndex);
        // The head is emptied, not hidden: LayoutResultsRow keeps it shown in method 10 although
        // the column's data cells are not.
        if (m == 10) memo->Text.clear();
        if (m == 2 || m == 8) memo->Text = ReportTexts["Result_str"];
    } else if (name == "Memo_DCt_header" && In(m, {7, 9, 17})) {
        memo->Text = "Cp";
    }
    // The two heads read as one caption over both genotype columns: the left half is set against
    // the right edge, the right half against the left edge, and the border between them is
    // removed.
    if (In(m, {5, 7, 9, 17})) {
        if (name == "Memo_Concentration_Fam_header") {
            memo->H = report::HAlign::Right;
            memo->Border.Right = false;
            memo->Text = " " + ReportTexts["Titul_mutation_0_str"];
        } else if (name == "Memo_Concentration_Hex_header") {
            memo->Visible = true;
            memo->H = report::HAlign::Left;
            memo->Border.Left = false;
            memo->Text = ReportTexts["Titul_mutation_1_str"];
        }
    }
}

// Lays out one object of the results table. The first part goes by column name and serves heads
// and data cells alike; the part after the early return uses the tube and grid row and serves data
// cells only.
void GeneralReport::LayoutResultsRow(Component& o, const RowContext& row) {
    const std::string& name = o.Name;
    const std::string column = DataName(name);
    const bool head = column != name || name == "Memo8" || name == "Memo9";
    const int m = ReportMethod;
    const AnalysisFrameData& f = *Source.Frame;
    const int t = row.TubeRow;
    const int g = row.GridRow;
    // Null for the band, shapes and lines, which pass through here as well, so each use of it has
    // to be guarded.
    auto* memo = dynamic_cast<Memo*>(&o);
    // Shown columns.
    if (column == "Memo_Tm_Fam" || column == "Memo_Tm_Hex") o.Visible = IsMeltingReportMethod(m) || MeltMode;
    else if (column == "Memo_Ct_Fam") o.Visible = !IsMeltingReportMethod(m);
    else if (column == "Memo_Ct_Hex") o.Visible = !IsMeltingReportMethod(m) && m != 10;
    else if (column == "Memo_Ct_Rox") o.Visible = In(m, {6, 11, 12});
    else if (column == "Memo_Ct_Cy5" || column == "Memo_Ct_Cy55") o.Visible = m == 6;
    else if (column == "Memo_Concentration_Fam") o.Visible = In(m, {0, 1, 2, 5, 7, 8, 9, 14, 15, 16, 17}) || (head && m == 10);
    else if (column == "Memo_Concentration_Hex") o.Visible = In(m, {5, 7, 9, 17});
    else if (column == "Memo_DCt") o.Visible = In(m, {4, 5, 7, 9, 17});
    else if (column == "Memo_GMI") o.Visible = m == 4;
    else if (name == "Memo_NameFluor") o.Visible = m == 12;
    // Widths and places.
    if (column == "Memo_Ct_Rox" && m == 11) o.Width = 2 * 45.35;
    // The result text of method 13 takes the width of two ordinary columns of 45.35.
    if (column == "Memo_Ct_Hex" && m == 13) {
        o.Width = 2 * 45.35;
        if (memo && !head) memo->V = report::VAlign::Center;
    }
    if (m == 5 && column == "Memo_Ct_Fam") o.Left = 526;
    if (m == 5 && column == "Memo_Ct_Hex") o.Left = 571;
    // Genotype methods show two cells side by side. Each of them makes its own call of
    // FillGenotypeCells with the same tube genotype and test.
    if (In(m, {5, 7, 9, 17})) {
        if (column == "Memo_Concentration_Fam") o.Left = 314;
        if (column == "Memo_Concentration_Hex") o.Left = 420;
        if (!head && memo && (name == "Memo_Concentration_Fam" || name == "Memo_Concentration_Hex")) {
            GenotypeCellInput in;
            in.Tests = Source.Tests;
            in.CountTest = Source.CountTest;
            in.FrameAlleles = {f.MutationName[0], f.MutationName[1]};
            in.InvalidText = Source.InvalidText;
            FillGenotypeCells(*memo, f.McGenotype[Index(t)], row.Test, in);
        }
    }
    if (In(m, {7, 9, 17})) {
        if (column == "Memo_Tm_Fam") o.Left = 525;
        if (column == "Memo_Tm_Hex") o.Left = 597;
        if (column == "Memo_DCt") o.Left = 669;
    }
    if (m == 4) {
        if (column == "Memo_DCt") o.Left = 404;
        if (column == "Memo_GMI") o.Left = 449;
    }
    if (m == 10 && name == "Memo_Concentration_Fam_header") o.Left = 359;
    // Fills, heights and bars depend on a tube's data, which a head does not have.
    if (head) return;

    // Fills.
    auto fill = [&](std::uint32_t rgb) {
        if (memo) memo->Fill = report::Rgb(rgb);
    };
    const double ctTarget = f.CtValue[Index(f.Cell(Source.Channels.Target, t))];
    const double ctControl = f.CtValue[Index(f.Cell(Source.Channels.Control, t))];
    const int mask = f.TubeChannelMask[Index(t)];
    if (m <= 2) {
        if (name == "Memo_Ct_Fam") fill(kChannelFills[Index(std::clamp(Source.Channels.Target, 0, 4))]);
        if (name == "Memo_Ct_Hex") fill(kChannelFills[Index(std::clamp(Source.Channels.Control, 0, 4))]);
        if (m <= 1 && name == "Memo_Concentration_Fam") fill(kChannelFills[Index(std::clamp(Source.Channels.Target, 0, 4))]);
    }
    // The target decides first: a value above 0 gives light red. With neither target nor control,
    // a tube whose mask has a bit of 0x22 turns yellow; the remaining cases are green. For
    // example, target 0, control 0 and mask 0x02 give yellow, while control 25 gives green.
    if (m == 2 && name == "Memo_Concentration_Fam" && memo) {
        memo->H = report::HAlign::Center;
        if (ctTarget > 0) fill(0xFFC6C6);
        else if (ctControl <= 0 && (mask & 0x22)) fill(0xFFFF9F);
        else fill(0x8AFF8A);
    }
    if (m == 4 && name == "Memo_GMI") {
        const double v = f.GmiContent[Index(t)];
        if (!f.GmiMark[Index(t)]) fill(0xEFEFEF);
        else if (v < 0) fill(0xFFFF66);
        else if (v > 0 && v < 0.1) fill(0xB0FFB0);
        else if (v >= 0.1) {
            // Red deepens as the value grows: 5 gives c = 100 and the fill 0xFF6464, and from 10
            // on c is 0 and the fill pure red. The branch starts at 0.1, so c stays below 200 and
            // fits its byte.
            const int c = v >= 10 ? 0 : static_cast<int>((10 - v) * 20);
            fill(0xFF0000u | (static_cast<std::uint32_t>(c) << 8) | static_cast<std::uint32_t>(c));
        } else {
            // A marked tube with a value of exactly 0 gets the same grey as an unmarked one.
            fill(0xEFEFEF);
        }
    }
    if (PackageMethod(m) && memo && (name == "Memo_Ct_Fam" || name == "Memo_Ct_Hex" || name == "Memo_Ct_Rox" || name == "Memo_Concentration_Fam"))
        memo->Fill = report::kNoColor;
    static const std::array<const char*, 11> bw{"Memo_Ct_Fam", "Memo_Ct_Hex", "Memo_Ct_Rox", "Memo_Ct_Cy5", "Memo_Ct_Cy55",
                                                "Memo_Concentration_Fam", "Memo_Concentration_Hex", "Memo_DCt", "Memo_GMI",
                                                "Memo_Tm_Fam", "Memo_Tm_Hex"};
    // Has to follow the coloured fills above, because it takes them off again.
    if (View.BlackWhite && memo && std::find(bw.begin(), bw.end(), name) != bw.end()) memo->Fill = report::kNoColor;
    const std::string cell1 = Cell(1, g, false);
    if (name == "Shape_color") {
        auto& shape = static_cast<report::Shape&>(o);
        // The colour list may be shorter than the tube list; a tube beyond its end prints without
        // a fill. The stored colours are in BGR order, unlike the RGB constants used above.
        const bool coloured = Source.ColorMarking && !View.BlackWhite && Index(t) < Source.TubeColors.size();
        shape.Fill = coloured ? report::FromBgr(static_cast<std::uint32_t>(Source.TubeColors[Index(t)])) : report::kNoColor;
    }

    // Row heights.
    const int n = LineCount(cell1, PackageMethod(m));
    static const std::array<const char*, 7> locusMemos{"Memo_N_num", "Memo_Identificator", "Memo_Concentration_Fam", "Memo_Concentration_Hex",
                                                       "Memo_Tm_Fam", "Memo_Tm_Hex", "Memo_DCt"};
    // Both branches set a height, so a single-locus row after a two-locus one shrinks back.
    if (std::find(locusMemos.begin(), locusMemos.end(), name) != locusMemos.end()) o.Height = row.TwoLocus ? 26 : kLine;
    if (name == "Shape_color") o.Height = row.TwoLocus ? 26 : kLine * n;
    if (name == "MasterData6") {
        o.Height = (m == 7 || m == 9) && row.TwoLocus ? 26 : kLine;
        if (In(m, {8, 10, 11, 12, 13, 18})) {
            const int groupColumn = In(m, {8, 11, 18}) ? 5 : m == 12 ? 6 : 4;
            // A row that carries a group name starts at 45 instead of one line, and each further
            // line of the sample cell adds 15.12. Two lines give 30.24 without a group name and
            // 60.12 with one.
            o.Height = (Cell(groupColumn, g, false).empty() ? kLine : 45.0) + kLine * (LineCount(cell1, m != 10) - 1);
        }
    }
    auto* object = dynamic_cast<report::ReportObject*>(&o);
    if (PackageMethod(m) && object) {
        static const std::array<const char*, 6> bottom{"Memo_N_num", "Memo_Ct_Fam", "Memo_Ct_Hex", "Memo_Ct_Rox", "Memo_Identificator", "Memo_NameFluor"};
        if (std::find(bottom.begin(), bottom.end(), name) != bottom.end() || (m == 8 && name == "Memo_Concentration_Fam")) {
            // The cells are exactly as tall as their lines and sit at the bottom of the row, which
            // leaves about 30 units free above them when the row carries a group name.
            object->Align = report::BandAlign::Bottom;
            o.Height = kLine * n;
            if (m == 8 && name == "Memo_Concentration_Fam" && memo) memo->V = report::VAlign::Center;
        }
    }
    // The same placement for method 10, where tabs do not start new lines.
    if (m == 10 && object && (name == "Memo_N_num" || name == "Memo_Ct_Fam" || name == "Memo_Identificator")) {
        object->Align = report::BandAlign::Bottom;
        o.Height = kLine * LineCount(cell1, false);
    }

    // Group names and the biocenosis bars.
    const TEST_INFO* test = Test(row.Test);
    if (name == "Memo_NameBiocenose" && In(m, {8, 10, 11, 12, 13, 18})) {
        const int columnOfName = In(m, {8, 18}) ? 5 : m == 12 ? 6 : 4;
        o.Visible = !Cell(columnOfName, g, false).empty();
        // The name goes into the strip that the bottom-aligned cells leave free at the top of the
        // row.
        if (o.Visible) {
            o.Left = 82;
            o.Top = 12;
        }
    }
    if (m == 10 && (name == "Shape_Biocenose" || name == "Level_Biocenose")) {
        // Tests with a nonzero type have no bar and no level mark. A row without a test passes
        // this check and is drawn from its grid cell.
        if (test && test->Biocenose.Biocenose_Type != 0) {
            o.Visible = false;
            return;
        }
        // The cell holds up to three words: bar length, level and colour. "0.75 0.5 255" gives a
        // bar 75 wide, a level mark at 362 + 50 = 412 and, read as BGR, a red fill. A missing
        // length or level counts as 0 and hides its object.
        const std::vector<std::string> words = Words(Cell(3, g, false));
        const double w = words.size() > 0 ? Number(words[0]) : 0.0;
        const double d = words.size() > 1 ? Number(words[1]) : 0.0;
        int colour = 0;
        if (words.size() > 2) ScanLeadingInt(words[2], colour);
        const bool grouped = !Cell(4, g, false).empty();
        if (name == "Shape_Biocenose") {
            auto& bar = static_cast<report::Shape&>(o);
            // A negative length is cut to 0, and a bar of no width is hidden two lines on.
            bar.Width = std::max(100 * w, 0.0);
            bar.Fill = View.BlackWhite ? report::Rgb(0x808080) : report::FromBgr(static_cast<std::uint32_t>(colour));
            bar.Align = grouped ? report::BandAlign::Bottom : report::BandAlign::None;
            bar.Visible = bar.Width > 0;
        } else {
            auto& level = static_cast<report::Line&>(o);
            const double x = std::max(100 * d, 0.0);
            if (x > 0) level.Left = 362 + x;
            level.Visible = x > 0;
            level.LineColor = View.BlackWhite ? report::kBlack : report::Rgb(0xFF8040);
            // In a grouped row the mark starts 30 down, level with the bottom-aligned bar, as the
            // row is 45 plus any extra lines high.
            level.Top = grouped ? 30 : 0;
            level.Height = kLine * LineCount(cell1, false);
        }
        // The two-locus and font rules below do not concern the bar objects.
        return;
    }

    // Two-locus rows.
    if (name == "Line_chek2") {
        // The rule between the two loci lies at 13, half of the 26-unit row. It is short when the
        // genotype is invalid or contains a question mark, and otherwise runs on under the further
        // columns.
        o.Visible = row.TwoLocus;
        if (row.TwoLocus) {
            const std::string& genotype = f.McGenotype[Index(t)];
            o.Left = 162.52;
            o.Top = 13;
            o.Width = genotype.find('?') != std::string::npos || genotype == ReportTexts["Invalid_str"] ? 151.18 : 362.84;
        }
    }
    // This long test name needs the smaller font even when its row has a single locus.
    const bool narrow = row.TwoLocus || (test && test->Name_Test == "CHEK2:470T>C(Ile157Thr)");
    if (memo && name == "Memo_Identificator") {
        memo->TextFont.Height = narrow ? 8 : 9;
        memo->V = report::VAlign::Center;
    }
    if (memo && narrow && (name == "Memo_Concentration_Fam" || name == "Memo_Concentration_Hex")) memo->V = report::VAlign::Center;
}

// The E, StD and R_2 lines of the standard curve stand in a corner of its plot area that none of
// the curve's line and points reach (their own place at the lower right when it is free), or right
// of the picture when every corner is taken.
void GeneralReport::PlaceCurveStatistics(const report::Picture& picture) {
    // The lines are found by name among the objects of the picture's own band, and they move
    // together as one block.
    static constexpr const char* kLines[] = {"Memo27", "Memo28", "Memo47", "Memo48", "Memo49", "Memo50"};
    if (!picture.Parent) return;
    std::vector<report::ReportObject*> lines;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (const auto& owned : picture.Parent->Objects) {
        report::ReportObject& object = *owned;
        if (std::find(std::begin(kLines), std::end(kLines), object.Name) == std::end(kLines)) continue;
        // try_emplace stores the position only at the first call. Later calls find the object
        // already moved, and taking that position as its home would make the block drift from
        // curve to curve.
        const report::Point home = curveStatisticsHomes_.try_emplace(object.Name, report::Point{object.Left, object.Top}).first->second;
        // The first line found starts the bounding box; growing it from the zeros would pull in
        // the band's corner.
        if (lines.empty()) left = home.X, top = home.Y, right = home.X + object.Width, bottom = home.Y + object.Height;
        left = std::min(left, home.X);
        top = std::min(top, home.Y);
        right = std::max(right, home.X + object.Width);
        bottom = std::max(bottom, home.Y + object.Height);
        lines.push_back(&object);
    }
    if (lines.empty()) return;
    // The drawing is made at the picture's whole units and stretched over it.
    const double width = std::floor(picture.Width), height = std::floor(picture.Height);
    // Factors from drawing units to page units: a picture 500.5 wide is drawn at 500, so sx is
    // 1.001. Page sizes are divided by them for the search and the result is multiplied back.
    const double sx = width > 0 ? picture.Width / width : 1.0, sy = height > 0 ? picture.Height / height : 1.0;
    constexpr double kGap = 3.0;
    const double boxWidth = (right - left) / sx + 2 * kGap, boxHeight = (bottom - top) / sy + 2 * kGap;
    // The block's own place in drawing units, measured from the picture's corner and widened by
    // the gap on each side.
    const report::Rect own{(left - picture.Left) / sx - kGap, (top - picture.Top) / sy - kGap, boxWidth, boxHeight};
    // The place used when no corner is free: beside the picture, at the block's usual height.
    double toLeft = picture.Left + picture.Width + kGap, toTop = top;
    if (const auto corner = FreePlotCorner(Chart_SC, width, height, boxWidth, boxHeight, own)) {
        // The corner found belongs to the box with its gap, so the gap is added again to reach the
        // text.
        toLeft = picture.Left + (corner->Left + kGap) * sx;
        toTop = picture.Top + (corner->Top + kGap) * sy;
    }
    for (report::ReportObject* object : lines) {
        const report::Point home = curveStatisticsHomes_[object->Name];
        // Each line keeps its offset from the block's top left corner, so labels and values stay
        // aligned.
        object->Left = toLeft + (home.X - left);
        object->Top = toTop + (home.Y - top);
    }
}

void GeneralReport::LayoutPictures(Component& o) {
    const std::string& name = o.Name;
    auto* picture = dynamic_cast<report::Picture*>(&o);
    if (name == "Picture_Chart" && picture) {
        const int q = DataSetRow(kPictureRows);
        if (q >= 0 && q < 5) {
            // Chart_ is reused for one channel after another, so it has to be drawn for this row
            // before the picture is made from it. Tag records which chart the picture shows, with
            // 5 for the chart of all channels.
            DrawChannelChart(q);
            o.Tag = q;
            picture->SetDrawing(DrawChartPicture(Chart_, std::floor(o.Width), std::floor(o.Height)));
        } else if (q == 5) {
            DrawAllChannelsChart();
            o.Tag = 5;
            picture->SetDrawing(DrawChartPicture(Chart_FamHex, std::floor(o.Width), std::floor(o.Height)));
        }
    } else if (name == "Picture_SC" && picture) {
        if (ReportMethod == 6) {
            const int q = DataSetRow(kStCurveRows);
            // Stays at -1 when the row has no channel entry, and no curve is then drawn.
            int channel = -1;
            if (q >= 0 && Index(q) < StCurveChannels.size()) ScanLeadingInt(StCurveChannels[Index(q)], channel);
            if (channel >= 0) DrawStandardCurve(*picture, channel);
        } else {
            picture->SetDrawing(DrawChartPicture(Chart_SC, std::floor(o.Width), std::floor(o.Height)));
        }
        // Looks for room on Chart_SC, so it has to come after the curve is drawn.
        PlaceCurveStatistics(*picture);
    } else if (name == "Memo6" && ReportMethod == 6) {
        const int q = DataSetRow(kStCurveRows);
        int channel = 0;
        if (q >= 0 && Index(q) < StCurveChannels.size()) ScanLeadingInt(StCurveChannels[Index(q)], channel);
        // Replaces the fixed caption set earlier in the same call, as method 6 prints one curve
        // for each channel.
        static_cast<Memo&>(o).Text = Dye(channel);
        o.Visible = true;
    } else if (name == "Picture_GridPump" && picture) {
        if (View.Plate) picture->SetDrawing(PlatePicture);
    } else if (name == "Picture_Cycle" && picture) {
        o.Visible = !RtfExport;
        int cycles = 0, position = 0;
        bool even = false;
        // A program line outside a cycle has to be cleared, or it would show the bracket part left
        // by the line before.
        if (!LocateCycleLevel(DataSetRow(kProgramRows), cycles, even, position)) picture->Clear();
        else picture->SetDrawing(Marks.Cycle[Index(std::clamp(position, 0, 3))]);
    } else if (name == "Fluor_Measure" && picture) {
        const int p = DataSetRow(kProgramRows);
        // Reads a level's setting as 0, meaning no mark, when there is no program or the list is
        // too short.
        auto item = [&](const std::vector<int>& list) { return Source.Program && Index(p) < list.size() ? list[Index(p)] : 0; };
        auto level = std::make_shared<report::Drawing>(o.Width, o.Height);
        double x = 0;
        auto mark = [&](const std::shared_ptr<const report::Drawing>& image) {
            if (!image) return;
            // The operations are copied and the copies shifted, because the mark images are shared
            // and have to stay unchanged.
            for (report::DrawOp op : image->Ops) {
                for (report::Point& pt : op.Points) pt.X += x;
                op.Box.Left += x;
                level->Ops.push_back(std::move(op));
            }
            // Only a mark that is drawn moves the position on, so the marks close up to the left:
            // the measure mark and the temperature step alone stand at 0 and 20.
            x += 20;
        };
        if (Source.Program) {
            if (item(Source.Program->LevelMeasures) != 0) mark(Marks.Measure);
            if (item(Source.Program->LevelGradients) != 0) mark(Marks.Steps[0]);
            if (item(Source.Program->LevelTempSteps) != 0) mark(Marks.Steps[1]);
            if (item(Source.Program->LevelTimeSteps) != 0) mark(Marks.Steps[2]);
        }
        picture->SetDrawing(level);
        picture->Stretched = false;
    } else if (name == "Picture1" && picture) {
        // A user logo is shown in every language. Without one, language 0 gets the built-in logo
        // and the others get none.
        if (UserLogo) picture->SetImage(UserLogo);
        else if (Source.IdLang != 0) o.Visible = false;
        else picture->SetDrawing(BuiltInLogo());
    }
}

}  // namespace lumora
