// The template of the biocenosis report, built in code: the results page (patient block, table
// head, sampling-control row, one band per group row with its lg scale, the footer with the axis,
// the conclusion and the signatures, the page footer with the notes) and the legend page, both
// produced once per sample.
#include "reports/biocenosis_report.h"
#include "reports/template_builder.h"

namespace lumora {

using namespace report;
using namespace report_template;

namespace {

// Both fills have equal red, green and blue parts, so they are plain greys. The darker one marks
// the table head, the lighter one the class captions inside the table.
constexpr std::uint32_t kHeadFill = 0xC0C0C0;
constexpr std::uint32_t kCommentFill = 0xD8D8D8;

// Label and value columns depend on each other: labels end at 60 + 120 = 180 and values start at
// 182, running to 460, which leaves 30 before the laboratory block at 490. The identifier line
// starts at 184, so it has 18 left in the band height of 202 that BuildTemplate gives.
void PatientBlock(Band& b) {
    AddMemos(b, {{"Memo_Research", "[NameReport]", 116, 0, 486, 18, 13, kBold | kCentred, kNone},
                 {"Memo_Analysis", "[velorin_16]", 116, 18, 486, 18, 13, kBold | kCentred, kNone}});
    PatientHeaderLayout layout;
    layout.SexLabel = "Memo33";
    layout.LabelLeft = 60;
    layout.LabelWidth = 120;
    layout.ValueLeft = 182;
    layout.ValueWidth = 278;
    layout.FirstTop = 56;
    layout.IdentifierTop = 184;
    layout.LogoLeft = 618.9;
    layout.LogoTop = 12;
    layout.LogoWidth = 86;
    layout.LogoHeight = 82;
    layout.LabLeft = 490;
    layout.LabTop = 104;
    layout.LabWidth = 218;
    layout.LabHeight = 80;
    AddPatientHeader(b, layout);
}

// The column edges 44, 72, 376, 477, 578 and 728 set here are repeated as plain numbers in
// ControlRow and GroupRow. A width changed in one of them has to be changed in all three, or the
// cell borders no longer meet.
void TableHead(Band& b) {
    constexpr unsigned kHead = kBoxed | kCentred | kMiddle | kBold;
    AddMemos(b, {{"Memo12", "[_N_tube]", 44, 4, 28, 52, 11, kHead, kHeadFill},
                 {"Memo13", "[Name_Research]", 72, 4, 304, 52, 11, kHead, kHeadFill},
                 {"Memo14", "[RESULTS]", 376, 4, 202, 20, 11, kHead, kHeadFill},
                 {"Memo17", "[Quantitative]", 376, 24, 101, 32, 11, kHead, kHeadFill},
                 {"Memo18", "[Relative]", 477, 24, 101, 32, 11, kHead, kHeadFill}});
    // The scale column has no boxed memo of its own. These lines draw its top, right and bottom,
    // and the right border of the results cells at 578 closes it on the left.
    AddLine(b, "Line7", 578, 4, 150, 0);
    AddLine(b, "Line8", 728, 4, 0, 52);
    AddLine(b, "Line9", 578, 56, 150, 0);
    AddMemo(b, {"Memo_3", "", 657.6, 36, 70, 18, 9, kCentred | kNoWrap, kNone});
}

// The quantity cell is built in layers. An empty boxed memo from 376 to 477 draws the frame, and
// borderless memos on top carry the value and, in smaller type from 433, its exponent. The
// round-off field from 462 to 477 holds the mark. A border on the upper memos would cut the cell
// in pieces.
void ControlRow(Band& b) {
    AddMemos(b, {{"Memo29", "", 44, 0, 28, 16, 11, kBoxed, kNone},
                 {"Memo23", "[name_KBM]", 72, 0, 304, 16, 11, kBoxed | kMiddle | kNoWrap, kNone},
                 {"Memo_resultKBM", "", 376, 0, 101, 16, 11, kBoxed, kNone},
                 {"Memo24", "[result_KBM]", 376, 0, 85, 16, 11, kCentred | kMiddle, kNone},
                 {"Memo28", "[pow_KBM]", 433, 0, 30, 12, 8, kNoWrap, kNone},
                 {"Memo__1", "", 462, 0, 15, 16, 11, 0, kNone},
                 {"Memo25", "", 477, 0, 101, 16, 11, kBoxed, kNone}});
    AddShape(b, "Shape_stsKBM", 466, 4, 8, 8, 0xFF0000);
    AddLine(b, "Line4", 584, 0, 0, 16);
    AddLine(b, "Line10", 728, 0, 0, 16);
    // Tag is the position in the list 100, 10, 1, 0.1, so a label stands for 10 to the power 2 -
    // Tag: Tag 0 gives 100 and Tag 3 gives 0.1. All four start at left 584, so their real place on
    // the scale has to come from Tag later. GroupRow numbers its grid lines in the same order.
    const char* labels[4][2] = {{"Memo_100", "100"}, {"Memo_10", "10"}, {"Memo_1", "1"}, {"Memo_01", "0.1"}};
    for (int tag = 0; tag < 4; ++tag) {
        Memo& m = AddMemo(b, {labels[tag][0], labels[tag][1], 584, 2, 24, 12, 8, kNoWrap | kCentred, kNone});
        m.Tag = tag;
    }
}

// The band has two halves of 16: the class caption above, the group's own row below. The frame
// lines at 584 and 728 are therefore made twice, one piece per half, so that each half has its own
// side borders.
void GroupRow(Band& b) {
    AddMemos(b, {{"_Memo_CommentsResearch", "[_comments_research]", 44, 0, 534, 16, 11, kBoxed | kCentred | kMiddle | kBold, kCommentFill},
                 {"_Memo_n_tube", "[_n_tube]", 44, 16, 28, 16, 11, kBoxed | kCentred | kMiddle, kNone},
                 {"_Memo_name_research", "[_name_research]", 72, 16, 304, 16, 11, kBoxed | kMiddle | kNoWrap, kNone},
                 {"Memo_resultNULL", "", 376, 16, 101, 16, 11, kBoxed, kNone},
                 {"Memo_result_0", "[result_0]", 376, 16, 57, 16, 11, kRight | kBottomText | kNoWrap, kNone},
                 {"Memo_Pow10", "[pow_10]", 433, 16, 30, 12, 8, kNoWrap, kNone},
                 {"Memo__2", "", 462, 16, 15, 16, 11, 0, kNone},
                 {"Memo_result_1", "[result_1]", 477, 16, 85, 16, 9, kBoxed | kCentred | kMiddle | kNoWrap, kNone},
                 {"Memo__0", "", 562, 16, 16, 16, 11, kBoxed, kNone}});
    AddShape(b, "Shape_sts", 567, 20, 8, 8, 0xFFFFFF);
    // The bar may take 140 from 584, ending at 724, which keeps it 4 short of the right frame line
    // at 728.
    AddShape(b, "ShapeColor", 584, 20, 140, 8, 0xFF0000);
    for (const char* name : {"BioLevel", "BioLevel_comments"}) {
        Line& level = AddLine(b, name, 612, 0, 0, 16);
        level.LineColor = Rgb(0xFF8040);
    }
    AddLine(b, "Line2", 584, 0, 0, 16);
    AddLine(b, "Line11", 728, 0, 0, 16);
    AddLine(b, "Line3", 584, 16, 0, 16);
    AddLine(b, "Line12", 728, 16, 0, 16);
    // Each grid line is 32 high and so passes through the caption half as well, giving an unbroken
    // grid from row to row. Tag 2, the line of the value 1, is drawn in a darker grey than the
    // others.
    const char* lines[4] = {"Line_100", "Line_10", "Line_1", "Line_01"};
    for (int tag = 0; tag < 4; ++tag) {
        Line& l = AddLine(b, lines[tag], 584, 0, 0, 32);
        l.Tag = tag;
        l.LineColor = Rgb(tag == 2 ? 0x808080 : 0xB0B0B0);
    }
}

void Footer(Band& b) {
    AddMemo(b, {"Memo22", "", 44, 4, 530, 16, 9, kItalic, kNone});
    AddLine(b, "Line1", 584, 2, 144, 0);
    AddMemo(b, {"Memo19", "Lg", 712, 6, 20, 14, 11, kBold | kNoWrap, kNone});
    // These two short strokes are the arrow head of the axis: they run from (722, 0) and (722, 4)
    // and meet at (728, 2), the end of Line1 at 584 + 144. Moving the axis means moving them too.
    AddLine(b, "Line5", 722, 0, 6, 2);
    AddLine(b, "Line6", 722, 4, 6, -2);
    AddMemo(b, {"Memo_logscale", "", 596, 16, 132, 14, 9, kNoWrap | kCentred, kNone});
    // Ticks are created hidden and all at the axis start, with their number k in Tag. A tick that
    // is not needed for a sample's scale stays out of sight instead of piling up at the left end.
    for (int k = 0; k <= 8; ++k) {
        const std::string name = "Line_lg_" + std::to_string(k);
        Line& tick = b.Add<Line>(name, 584, 0, 0, 5);
        tick.Tag = k;
        tick.Visible = false;
    }
    // Numbering starts at 1, so tick 0 gets no label. The text is a bare digit, hence expressions
    // are switched off for it.
    for (int k = 1; k <= 8; ++k) {
        const std::string name = "Scale_lg_" + std::to_string(k);
        const std::string text = std::to_string(k);
        Memo& label = b.Add<Memo>(name, 580, 2, 10, 12);
        label.Text = text;
        label.TextFont.Height = 8;
        label.WordWrap = false;
        label.AllowExpressions = false;
        label.Tag = k;
        label.Visible = false;
    }
    AddMemos(b, {{"Memo_ResultHeader", "", 44, 26, 300, 16, 11, kBold | kNoWrap, kNone},
                 {"Memo_ResultAnalysis", "[RESULT_ANALYSIS]", 44, 42, 684, 90, 11, kHtml | kHand, kNone},
                 {"Memo_attention", "[attention_str]", 44, 132, 300, 4, 11, kHidden, kNone},
                 {"Memo_prim_add", "", 44, 136, 612, 32, 9, kItalic, kNone}});
    Memo& signature = AddMemo(b, {"Memo20", "", 516, 150, 212, 40, 11, kNoWrap, kNone});
    signature.Align = BandAlign::Bottom;
    Memo& performed = AddMemo(b, {"Memo21", "", 64, 150, 300, 40, 11, kNoWrap, kNone});
    performed.Align = BandAlign::Bottom;
}

void PageFoot(Band& b) {
    // The last two memos repeat the left edges and widths of Memo21 and Memo20 in Footer (64 and
    // 300, 516 and 212), so both places line up on the sheet.
    AddMemos(b, {{"Memo_comments", "", 42, 32, 612, 44, 9, kItalic, kNone},
                 {"Memo_prim", "", 42, 0, 612, 32, 9, kItalic, kNone},
                 {"Memo301", "", 64, 10, 300, 20, 11, kNoWrap, kNone},
                 {"Memo302", "", 516, 10, 212, 20, 11, kNoWrap, kNone}});
}

// The page has two stretched bands, one for the free text and one for the key to the marks,
// because the text memos may grow beyond their design height.
void LegendPage(Report& r) {
    Page& page = AddPage(r, "Page2", 10, 10, 10, 10);
    page.Tag = -1;
    Band& legend = page.AddBand(BandKind::MasterData, "MasterData_Legend", 540);
    AddMemos(legend, {{"Memo_TitulLegend", "[Titul_Legend]", 0, 0, 718, 20, 13, kBold | kCentred, kNone},
                      {"Memo_NameLegend", "[Name_Legend]", 0, 24, 718, 20, 11, kBold | kCentred, kNone},
                      {"Memo_TextLegend", "[Text_Legend]", 0, 48, 712, 448, 11, kHtml | kStretch | kJustify, kNone}});
    legend.Stretched = true;
    Band& key = page.AddBand(BandKind::MasterData, "MasterData2", 396);
    key.Stretched = true;
    AddMemos(key, {{"Memo_TitulControl_0", "[Titul_Control_0]", 0, 0, 718, 18, 11, kBold, kNone},
                   {"Memo_TitulControl_1", "[Titul_Control_1]", 0, 18, 718, 18, 11, 0, kNone},
                   {"Memo_control_0", "[control_0]", 30, 40, 688, 18, 11, 0, kNone},
                   {"Memo_control_1", "[control_1]", 30, 60, 688, 18, 11, 0, kNone},
                   {"Memo_TitulNormoflora", "[Titul_Normo]", 0, 90, 718, 18, 11, kBold, kNone},
                   {"Memo_normo_0", "[normo_0]", 30, 112, 688, 18, 11, 0, kNone},
                   {"Memo_normo_1", "[normo_1]", 30, 132, 688, 18, 11, 0, kNone},
                   {"Memo_normo_2", "[normo_2]", 30, 152, 688, 18, 11, 0, kNone},
                   {"Memo_TitulUPM", "[Titul_UPM]", 0, 182, 718, 18, 11, kBold, kNone},
                   {"Memo_upm_0", "[upm_0]", 30, 204, 688, 18, 11, 0, kNone},
                   {"Memo_upm_1", "[upm_1]", 30, 224, 688, 18, 11, 0, kNone},
                   {"Memo_upm_2", "[upm_2]", 30, 244, 688, 18, 11, 0, kNone},
                   {"Memo_TitulPatogen", "[Titul_Patogen]", 0, 274, 718, 18, 11, kBold, kNone},
                   {"Memo_patogen_0", "[patogen_0]", 30, 296, 688, 18, 11, 0, kNone},
                   {"Memo_patogen_1", "[patogen_1]", 30, 316, 688, 18, 11, 0, kNone},
                   {"Memo_LegendAdd", "[Legend_add]", 0, 346, 718, 40, 11, kHtml | kStretch, kNone}});
    // Each mark belongs to one text line of the key above: its top is the line's top + 4, which
    // centres a mark of 10 in a line of 18, for example 40 and 44. A line that is moved needs its
    // mark moved by the same amount.
    const struct {
        const char* Name;
        double Top;
        std::uint32_t Fill;
    } marks[] = {{"Shape_control_0", 44, 0xFFFFFF}, {"Shape_control_1", 64, 0xFF0000}, {"Shape_nrmo_0", 116, 0x00FF00},
                 {"Shape_normo_1", 136, 0xFFFF00}, {"Shape_normo_2", 156, 0xFF0000}, {"Shape_UPM_0", 208, 0xFFFFFF},
                 {"Shape_UPM_1", 228, 0xFFFF00}, {"Shape_UPM_2", 248, 0xFF0000}, {"Shape_Patogen_0", 300, 0xFFFFFF},
                 {"Shape_Patogen_1", 320, 0xFF0000}};
    for (const auto& m : marks) AddShape(key, m.Name, 12, m.Top, 10, 10, m.Fill);
    Band& foot = page.AddBand(BandKind::PageFooter, "PageFooter2", 48);
    AddMemos(foot, {{"Memo_LegendPrim_1", "[Legend_prim_1]", 0, 0, 718, 22, 9, kItalic | kStretch, kNone},
                    {"Memo_LegendPrim", "[Legend_prim]", 0, 24, 718, 22, 9, kItalic | kStretch, kNone}});
    // On the results page Tag values from 0 up number the scale pieces. Setting -1 on every band
    // and object here keeps the legend out of that numbering. The loop has to stay last, since it
    // reaches just what has been added so far.
    for (const auto& band : page.Bands) {
        band->Tag = -1;
        for (const auto& object : band->Objects) object->Tag = -1;
    }
}

}  // namespace

// The sample data set drives the whole report, one pass per record, while the row data set feeds
// only the group band. The latter starts with 0 rows because the number differs from sample to
// sample.
void BiocenoseReport::BuildTemplate() {
    Report& r = frxReport;
    UserDataSet& samples = r.AddDataSet("frxUserDataSet_Sample", ResultCount());
    UserDataSet& rows = r.AddDataSet("frxUserDataSet_Count", 0);
    r.DataSet = &samples;
    // The callback holds `samples` by reference and `this`, so the data set must stay where the
    // report keeps it, and this object must outlive the printing.
    samples.OnNext = [this, &samples] { PageVisibility(samples.RecNo); };

    Page& page = AddPage(r, "Page1", 10, 5.29, 10, 4.71);
    page.PrintIfEmpty = false;
    PatientBlock(page.AddBand(BandKind::MasterData, "MasterData1", 202));
    TableHead(page.AddBand(BandKind::Header, "Header2", 56));
    ControlRow(page.AddBand(BandKind::DetailData, "DetailData3", 16));
    GroupRow(page.AddBand(BandKind::DetailData, "DetailData2", 32, &rows));
    // The footer follows the table even when the sample has no rows.
    Footer(page.AddBand(BandKind::DetailData, "Footer2", 198));
    PageFoot(page.AddBand(BandKind::PageFooter, "PageFooter1", 78));
    // Added after the results page, so that each sample's legend follows its results.
    LegendPage(r);
}

}  // namespace lumora
