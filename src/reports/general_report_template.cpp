/*
 * Lays out the general PCR report as an empty form inside a Report: data sets first, then four
 * pages, each divided into bands that hold memos, pictures, shapes and lines. Only geometry, style
 * and fixed captions are set here; text that varies stands as a name in square brackets. The pages
 * look up their data sets while they are being built, so registration has to come before them.
 * Several columns are alternatives that occupy the same place, which means the layout in use is
 * chosen by visibility and not by position. Headings and rows are built by separate functions and
 * line up only because their left edges and widths agree.
 */
#include "reports/general_report_template.h"

#include "reports/template_builder.h"

#include <cstdint>
#include <initializer_list>

namespace lumora {

namespace {

using namespace report;
using namespace report_template;

// Fixes the style of the date and page-number memos, so callers give just name, text and place.
// The braces show the field order used throughout the tables below: name, text, left, top, width,
// height, text size, style flags, fill.
Memo& SystemMemo(Band& band, const char* name, const char* text, double left, double top, double width, double height) {
    return AddMemo(band, {name, text, left, top, width, height, 11, kBold, kNone});
}

// A tube's results row: memos, the tube mark, the biocenosis bar and level line, the line that
// splits a two-locus row, in the template's order.
void ResultsRow(Band& b) {
    // kMiddle is left out of the shared flags because the Ct, concentration and GMI cells go
    // without it; the number, Tm and dCt cells add it themselves.
    constexpr unsigned kCell = kBoxed | kCentred | kHand;
    // Left edge plus width gives the next column's left edge: 81.59 + 80.93 = 162.52 for the
    // identifier, then 162.52 + 151.18 = 313.7 for the first Tm cell. A change to one width
    // therefore moves every column to its right, here and in ResultsHead.
    AddMemos(b, {{"Memo_N_num", "[N_num]", 81.59, 0, 80.93, 15.12, 11, kCell | kMiddle, kNone},
                 {"Memo_Identificator", "[Identificator]", 162.52, 0, 151.18, 15.12, 9, kBoxed | kMiddle | kNoWrap | kHand, kNone},
                 {"Memo_Tm_Fam", "[Tm_Fam]", 313.7, 0, 71.81, 15.12, 11, kCell | kMiddle, 0xD6EAFE},
                 {"Memo_Tm_Hex", "[Tm_Hex]", 385.51, 0, 71.81, 15.12, 11, kCell | kMiddle, 0xECFFEC},
                 {"Memo_NameBiocenose", "[Name_Biocenose]", 11.34, 0, 31.13, 15.12, 11,
                  kBold | kJustify | kBottomText | kHidden | kAutoWidth, kNone}});
    // The mark starts at 75.59, left of the number cell at 81.59. The heading has one cell for
    // both: 75.59 + 86.93 = 162.52, where the identifier begins.
    Shape& mark = b.Add<Shape>("Shape_color", 75.59, 0, 7, 15.12);
    mark.Fill = Rgb(0x008080);
    mark.Align = BandAlign::Bottom;
    // Zero width makes this a vertical line as high as the row. It stands at 716, right of the
    // last cell, which ends at 661.42 + 45.35 = 706.77, and starts out invisible like the bar and
    // the two biocenosis memos.
    Line& level = b.Add<Line>("Level_Biocenose", 716, 0, 0, 15.12);
    level.LineColor = Rgb(0xFF8040);
    level.Visible = false;
    AddMemo(b, {"Memo_TestBiocenose", "[Test_Biocenose]", 48, 0, 31.13, 15.12, 11, kBold | kJustify | kBottomText | kHidden | kAutoWidth, kNone});
    // The bar lies over the Tm and Ct columns, not beside them, so it suits a row in which those
    // cells are not in use. Its left edge and width are starting values inside that area.
    Shape& bar = b.Add<Shape>("Shape_Biocenose", 362, 4.12, 11, 8);
    bar.Fill = Rgb(0xFF0000);
    bar.Visible = false;
    // These cells reuse the space of the Tm pair: Ct_Fam and Ct_Hex cover 313.7 to 404.41, Tm_Fam
    // and Tm_Hex 313.7 to 457.32. Both pairs start visible, so a report that shows one needs the
    // other switched off. Rox, Cy5 and Cy5.5 start hidden because they fall on the concentration
    // columns, which begin at 404.41 as Rox does. The Cy5.5 cell's bracketed name is Cy55, without
    // the Ct_ prefix of its neighbours.
    AddMemos(b, {{"Memo_Ct_Fam", "[Ct_Fam]", 313.7, 0, 45.35, 15.12, 11, kCell, 0xD6EAFE},
                 {"Memo_Ct_Hex", "[Ct_Hex]", 359.06, 0, 45.35, 15.12, 11, kCell, 0xECFFEC},
                 {"Memo_Ct_Rox", "[Ct_Rox]", 404.41, 0, 45.35, 15.12, 11, kCell | kHidden, 0xFEF0CB},
                 {"Memo_Ct_Cy5", "[Ct_Cy5]", 449.76, 0, 45.35, 15.12, 11, kCell | kHidden, 0xFFD5FF},
                 {"Memo_Ct_Cy55", "[Cy55]", 495, 0, 53.35, 15.12, 11, kCell | kHidden, 0xFFD5FF},
                 {"Memo_Concentration_Fam", "[Concentration_Fam]", 404.41, 0, 105.83, 15.12, 11, kCell, 0xD6EAFE},
                 {"Memo_Concentration_Hex", "[Concentration_Hex]", 510.24, 0, 105.83, 15.12, 11, kCell, 0xECFFEC},
                 {"Memo_DCt", "[DCt]", 616.06, 0, 45.35, 15.12, 11, kCell | kMiddle, 0xEFEFEF},
                 {"Memo_GMI", "[GMI]", 661.42, 0, 45.35, 15.12, 11, kCell, 0xEFEFEF},
                 {"Memo_NameFluor", "[name_fluor]", 140, 0, 22.52, 15.2, 11, kBoxed | kHidden, kNone}});
    // Zero height makes this a horizontal line, 12 long, at 8 in a row 15.12 high and so close to
    // its middle.
    Line& split = b.Add<Line>("Line_chek2", 726, 8, 12, 0);
    split.Visible = false;
}

// Column headings for ResultsRow, with the same left edges and widths and the same cells hidden at
// the start. A heading and its cell are separate objects, so showing, hiding or moving one calls
// for the same change to the other.
void ResultsHead(Band& b) {
    constexpr unsigned kHead = kBoxed | kCentred | kMiddle | kHand;
    constexpr std::uint32_t g = 0xE9E9E9;
    // Column headings start at 41.13 and are 22.68 high, ending at 63.81, exactly the height
    // FirstPage gives this band. The title memo sits above them and ends at 14.68 + 18.9 = 33.58.
    AddMemos(b, {{"Memo_Ct_Cy55_header", "Cp, Cy5.5", 495, 41.13, 53.35, 22.68, 11, kHead | kHidden, g},
                 {"Memo_Tm_Fam_header", "Tm Fam", 313.7, 41.13, 71.81, 22.68, 11, kHead, g},
                 {"Memo_Tm_Hex_header", "Tm Hex", 385.51, 41.13, 71.81, 22.68, 11, kHead, g},
                 {"Memo_Ct_Fam_header", "Cp, Fam", 313.7, 41.13, 45.35, 22.68, 11, kHead, g},
                 {"Memo8", "[N_pump]", 75.59, 41.13, 86.93, 22.68, 11, kHead, g},
                 {"Memo9", "Идентификатор пробирки", 162.52, 41.13, 151.18, 22.68, 11, kHead, g},
                 {"Memo5", "[Method_Analysis_Title]", 75.59, 14.68, 631.86, 18.9, 13, kBold | kAutoWidth | kHand, kNone},
                 {"Memo_Ct_Hex_header", "Cp, Hex", 359.06, 41.13, 45.35, 22.68, 11, kHead, g},
                 {"Memo_DCt_header", " dCp", 616.06, 41.13, 45.35, 22.68, 11, kHead, g},
                 {"Memo_GMI_header", "%ГМИ", 661.42, 41.13, 45.35, 22.68, 11, kHead, g},
                 {"Memo_Concentration_Hex_header", "Концентрация Hex", 510.24, 41.13, 105.83, 22.68, 11, kHead, g},
                 {"Memo_Ct_Rox_header", "Cp, Rox", 404.41, 41.13, 45.35, 22.68, 11, kHead | kHidden, g},
                 {"Memo_Ct_Cy5_header", "Cp, Cy5", 449.76, 41.13, 45.35, 22.68, 11, kHead | kHidden, g},
                 {"Memo_Concentration_Fam_header", "Концентрация Fam", 404.41, 41.13, 105.83, 22.68, 11, kHead, g}});
}

// One row of replicate statistics: set, sample name, then a value and a deviation for each dye.
// The concentration pair is twice as wide and hidden at first, since it takes the place of two
// dyes: 510.24 to 661.42 is the room of both Rox and Cy5.
void StatisticsRow(Band& b) {
    constexpr unsigned kCell = kBoxed | kCentred | kMiddle | kHand;
    // The Cy5.5 pair extends the table to the right from 661, where Cy5 ends (623.62 + 37.8 =
    // 661.42). It can therefore appear next to the other four dyes, while the concentration pair
    // can only replace Rox and Cy5.
    AddMemos(b, {{"Memo_GroupCopy", "[Group_copy]", 75.59, 0, 117.17, 19, 11, kCell, kNone},
                 {"Memo23", "[ct_fam_copy]", 359.06, 0, 37.8, 19, 11, kCell, kNone},
                 {"Memo29", "[sigmaCt_fam]", 396.85, 0, 37.8, 19, 11, kCell, kNone},
                 {"Memo32", "[ct_hex_copy]", 434.65, 0, 37.8, 19, 11, kCell, kNone},
                 {"Memo33", "[sigmaCt_hex]", 472.44, 0, 37.8, 19, 11, kCell, kNone},
                 {"Memo30", "[ct_rox_copy]", 510.24, 0, 37.8, 19, 11, kCell, kNone},
                 {"Memo31", "[sigmaCt_rox]", 548.03, 0, 37.8, 19, 11, kCell, kNone},
                 {"Memo34", "[ct_cy5_copy]", 585.83, 0, 37.8, 19, 11, kCell, kNone},
                 {"Memo35", "[sigmaCt_cy5]", 623.62, 0, 37.8, 19, 11, kCell, kNone},
                 {"Memo44", "[conc_copy]", 510.24, 0, 75.59, 19, 11, kCell | kHidden, 0xFFFFFF},
                 {"Memo45", "[sigma_conc]", 585.83, 0, 75.59, 19, 11, kCell | kHidden, 0xFFFFFF},
                 {"Memo51", "[Name_copy]", 192.76, 0, 166.3, 19, 11, kCell, kNone},
                 {"Memo55", "[ct_cy55_copy]", 661, 0, 37.8, 19, 11, kCell | kHidden, kNone},
                 {"Memo56", "[sigmaCt_cy55]", 699, 0, 37.8, 19, 11, kCell | kHidden, kNone}});
}

// Two-storey heading for StatisticsRow. A dye name spans its pair of columns, 37.8 + 37.8 = 75.6,
// and the Cp and StD captions stand below it.
void StatisticsHead(Band& b) {
    constexpr unsigned kHead = kBoxed | kCentred | kMiddle | kHand;
    constexpr std::uint32_t g = 0xE9E9E9;
    // The darker grey is used for the six Rox and Cy5 headings; the concentration headings that
    // can replace them use the lighter one.
    constexpr std::uint32_t d = 0xCCCCCC;
    // The upper storey runs from 34.91 to 53.81 and the lower from there to 72.71, the height of
    // the band. The set and identifier headings are 37.8 high so that they fill both storeys.
    AddMemos(b, {{"Memo52", "CY5.5", 661, 34.91, 75.59, 18.9, 11, kHead | kHidden, g},
                 {"Memo11", "Статистика по дублям", 75.59, 4.68, 249.45, 18.9, 13, kBold | kAutoWidth | kHand, kNone},
                 {"Memo12", "Наборы дублей", 75.59, 34.91, 117.17, 37.8, 11, kHead, g},
                 {"Memo13", "FAM", 359.06, 34.91, 75.59, 18.9, 11, kHead, g},
                 {"Memo14", "Cp", 359.06, 53.81, 37.8, 18.9, 11, kHead, g},
                 {"Memo15", "StD,%", 396.85, 53.81, 37.8, 18.9, 11, kHead, g},
                 {"Memo18", "HEX", 434.65, 34.91, 75.59, 18.9, 11, kHead, g},
                 {"Memo19", "Cp", 434.65, 53.81, 37.8, 18.9, 11, kHead, g},
                 {"Memo20", "StD,%", 472.44, 53.81, 37.8, 18.9, 11, kHead, g},
                 {"Memo16", "ROX", 510.24, 34.91, 75.59, 18.9, 11, kHead, d},
                 {"Memo17", "CY5", 585.83, 34.91, 75.59, 18.9, 11, kHead, d},
                 {"Memo21", "Cp", 510.24, 53.81, 37.8, 18.9, 11, kHead, d},
                 {"Memo22", "Cp", 585.83, 53.81, 37.8, 18.9, 11, kHead, d},
                 {"Memo38", "StD,%", 548.03, 53.81, 37.8, 18.9, 11, kHead, d},
                 {"Memo39", "StD,%", 623.62, 53.81, 37.8, 18.9, 11, kHead, d},
                 {"Memo40", "Концентрация", 510.24, 34.91, 151.18, 18.9, 11, kHead | kHidden, g},
                 {"Memo42", "Conc", 510.24, 53.81, 75.59, 18.9, 11, kHead | kHidden, g},
                 {"Memo43", "StD,%", 585.83, 53.81, 75.59, 18.9, 11, kHead | kHidden, g},
                 {"Memo46", "Идентификатор пробирки", 192.76, 34.91, 166.3, 37.8, 11, kHead, g},
                 {"Memo53", "Cp", 661, 54, 37.8, 18.9, 11, kHead | kHidden, g},
                 {"Memo54", "StD,%", 699, 54, 37.8, 18.9, 11, kHead | kHidden, g}});
}

// Returns the picture so that a caller can change a setting not covered by the parameters, as
// SecondPage does with Stretched. The hand cursor is asked for on the chart, the standard curve
// and the plate picture, and declined for the small pictures and the one in the page header.
Picture& AddPicture(Band& b, const char* name, double left, double top, double width, double height, bool hand) {
    Picture& p = b.Add<Picture>(name, left, top, width, height);
    p.HandCursor = hand;
    return p;
}

// Bands are added in reading order: title, run details, amplification program, tube results,
// replicate statistics, curves. Each heading band is added just before the rows it belongs to, so
// a new section has to be inserted as a whole, heading and rows together.
void FirstPage(Report& r) {
    Page& p = AddPage(r, "Page1", 7.36, 4.71, 10.00, 10.00);
    p.PageFont.Family = "Times New Roman";
    p.PageFont.Height = 11;
    p.PageFont.Bold = true;
    Band& title = p.AddBand(BandKind::ReportTitle, "ReportTitle1", 20.68);
    AddMemo(title, {"Title", "Отчет по результатам анализа ПЦР", 188.98, 0, 302.36, 18.9, 16, kBold | kCentred, kNone});
    Band& header = p.AddBand(BandKind::PageHeader, "PageHeader1", 19.78);
    SystemMemo(header, "SysMemo1", "[DATE]", 0, 3.78, 94.49, 15.12);
    AddPicture(header, "Picture1", 628, 0, 100, 100, false);
    // Takes no data set, unlike the program, tube, statistics and curve bands further down,
    // because the run details are not a list.
    Band& info = p.AddBand(BandKind::MasterData, "MasterData1", 173.18);
    // Captions start at 75.59 and their values at 200.32 on the same line, the comments value a
    // little lower. That value is 34.02 high and ends at 124.73, which leaves it clear of the test
    // line at 136.06.
    AddMemos(info, {{"Opertor", "Оператор:", 75.59, 56.69, 64.25, 15.12, 11, kBold | kMiddle, kNone},
                    {"FileResult", "Файл с результатами:", 75.59, 71.81, 124.72, 15.12, 11, kBold | kMiddle, kNone},
                    {"Comments", "Комментарий:", 75.59, 86.93, 90.71, 15.12, 11, kBold | kMiddle, kNone},
                    {"Report_Comments", "[Comments]", 200.32, 90.71, 457.32, 34.02, 11, 0, 0xFFFFFF},
                    {"Memo1", "Дата:", 75.59, 26.46, 41.57, 15.12, 11, kBold | kMiddle, kNone},
                    {"Memo2", "[Data:]", 200.32, 26.46, 457.32, 15.12, 11, 0, kNone},
                    {"Memo3", "[Operator:]", 200.32, 56.69, 457.32, 15.12, 11, 0, kNone},
                    {"Memo4", "[File with results:]", 200.32, 71.81, 457.32, 15.12, 11, 0, kNone},
                    {"Memo36", "Настройки анализа:", 75.59, 3.78, 124.72, 15.12, 9, 0, kNone},
                    {"Memo_settings", "[settings]", 200.32, 3.78, 457.32, 15.12, 9, 0, kNone},
                    {"Memo37", "Номер протокола:", 75.59, 41.57, 120.94, 15.12, 11, kBold | kMiddle | kAutoWidth, kNone},
                    {"Memo_N_Protocol", "[N_Protocol]", 200.32, 41.57, 457.32, 15.12, 11, 0, kNone},
                    {"Memo_headerTest", "Тест:", 75.59, 136.06, 64.25, 15.12, 11, kBold | kMiddle, kNone},
                    {"Memo_Test", "[TEST_NAME]", 200.32, 136.06, 457.32, 33.12, 11, kBold | kAutoWidth, kNone}});
    Band& programHead = p.AddBand(BandKind::Header, "Header2", 30.24);
    AddMemos(programHead, {{"Memo25", "Программа амплификации:", 75.59, 3.78, 154.96, 18.9, 11, kBold, kNone},
                           {"Memo26", "[ProgramName]", 260.79, 3.78, 306.14, 18.9, 13, kBold, kNone}});
    // Bound to the program rows, so the memos and the two pictures describe a single line of the
    // amplification program. The repeat count and the remark stand to the right of the pictures.
    Band& program = p.AddBand(BandKind::MasterData, "MasterData2", 15.12, r.FindDataSet(kProgramRows));
    AddMemo(program, {"Memo24", "[textProgram]", 132.28, 0, 128.5, 15.12, 11, kMiddle, kNone});
    AddPicture(program, "Fluor_Measure", 260.79, 0, 68.03, 13.23, false);
    AddPicture(program, "Picture_Cycle", 325.04, 0, 11.34, 15.12, false);
    AddMemos(program, {{"NUM_Cycles", "[num_cycles]", 332.6, 0, 75.59, 15.12, 11, kMiddle, kNone},
                       {"Remarks", "[Level_Remark]", 408.19, 0, 120.94, 15.12, 9, kMiddle, kNone}});
    // This band and the next one form the results table; the heights passed here, 63.81 and 15.12,
    // are those that ResultsHead and ResultsRow fill exactly.
    ResultsHead(p.AddBand(BandKind::Header, "Header4", 63.81));
    ResultsRow(p.AddBand(BandKind::MasterData, "MasterData6", 15.12, r.FindDataSet(kTubeRows)));
    AddMemo(p.AddBand(BandKind::Footer, "Footer2", 15.12),
            {"Memo41", "[method_Analysis]", 94.49, 0, 613.15, 15.12, 9, kMiddle | kAutoWidth, kNone});
    StatisticsHead(p.AddBand(BandKind::Header, "Header3", 72.71));
    StatisticsRow(p.AddBand(BandKind::MasterData, "MasterData4", 19.00, r.FindDataSet(kStatisticRows)));
    p.AddBand(BandKind::Header, "Header5", 0);
    // One curve picture with its caption for each row of the picture set. The caption ends at
    // 18.24 + 18.9 = 37.14, above the picture's top at 42.91, and the picture ends at 276.91,
    // inside the band.
    Band& curves = p.AddBand(BandKind::MasterData, "MasterData3", 288.91, r.FindDataSet(kPictureRows));
    AddPicture(curves, "Picture_Chart", 151.59, 42.91, 300, 234, true);
    AddMemo(curves, {"Memo_Header_Chart", "[Header_Chart]", 75.59, 18.24, 480, 18.9, 13, kBold | kAutoWidth, kNone});
    SystemMemo(p.AddBand(BandKind::PageFooter, "PageFooter1", 22.90), "SysMemo2", "[PAGE#]", 699.2, 4, 49.13, 18.9);
}

// Holds the standard curve, the plate and the additional standards. It is the one page that asks
// to print on the previous page, so it depends on being added right after the first.
void SecondPage(Report& r) {
    Page& p = AddPage(r, "Page2", 7.36, 4.71, 10.00, 10.00);
    p.PrintIfEmpty = false;
    p.PrintOnPreviousPage = true;
    SystemMemo(p.AddBand(BandKind::PageHeader, "PageHeader2", 19.78), "SysMemo3", "[DATE]", 0, 3.78, 94.49, 15.12);
    Band& curve = p.AddBand(BandKind::MasterData, "MasterData5", 257.01, r.FindDataSet(kStCurveRows));
    AddPicture(curve, "Picture_SC", 75.59, 64.25, 449.76, 185.2, true);
    // The E, StD and R² lines lie on the lower right part of the curve picture, which spans 75.59
    // to 525.35 across and 64.25 to 249.45 down. Each is a fixed caption followed by a separate
    // value memo, so a caption and its value must be moved or hidden together.
    AddMemos(curve, {{"Memo_R_2", "[Line_Formula]", 234.33, 30.24, 211.65, 18.9, 13, kBold | kAutoWidth, kNone},
                     {"Memo6", "\"Стандартная\" кривая:", 75.59, 30.24, 154.96, 18.9, 13, kBold | kHidden | kAutoWidth, kNone},
                     {"Memo27", "E = ", 434.65, 170.08, 22.68, 15.12, 11, kBold, kNone},
                     {"Memo28", "[eff]", 461.1, 170.08, 37.8, 15.12, 11, kBold | kAutoWidth, kNone},
                     {"Memo47", "StD =", 434.65, 185.2, 34.02, 15.12, 11, kBold, kNone},
                     {"Memo48", "[std]", 468.66, 185.2, 49.13, 15.12, 11, kBold | kAutoWidth, kNone},
                     {"Memo49", "R² =", 434.65, 200.32, 34.02, 15.12, 11, kBold, kNone},
                     {"Memo50", "[R_2]", 468.66, 200.32, 49.13, 15.12, 11, kBold | kAutoWidth, kNone}});
    Band& plate = p.AddBand(BandKind::MasterData, "MasterData8", 427.09);
    Picture& grid = AddPicture(plate, "Picture_GridPump", 75.59, 68.03, 470.55, 332.6, true);
    // The plate picture is the only one here with stretching turned off.
    grid.Stretched = false;
    AddMemo(plate, {"Memo10", "Расположение пробирок в термоблоке", 75.59, 30.24, 268.35, 18.9, 13, kBold | kAutoWidth, kNone});
    Band& addHead = p.AddBand(BandKind::Header, "Header6", 52.00);
    constexpr unsigned kHead = kBoxed | kCentred | kMiddle;
    // Four columns that meet edge to edge: 72 + 68 = 140, 140 + 192 = 332, 332 + 100 = 432. The
    // row cells below repeat these numbers, and their order matches columns 0 to 3 of
    // GridAdditional: number, name, Ct, concentration.
    AddMemos(addHead, {{"Memo63", "Таблица дополнительных стандартов", 75.59, 12, 268.35, 18.9, 13, kBold | kAutoWidth, kNone},
                       {"Memo64", " ", 72, 32, 68, 20, 11, kHead, 0xE9E9E9},
                       {"Memo65", "Идентификатор ", 140, 32, 192, 20, 11, kHead, 0xE9E9E9},
                       {"Memo66", "Cp(Ct) ", 332, 32, 100, 20, 11, kHead, 0xE9E9E9},
                       {"Memo67", "Концентрация ", 432, 32, 172, 20, 11, kHead, 0xE9E9E9}});
    Band& add = p.AddBand(BandKind::MasterData, "MasterData9", 16.00, r.FindDataSet(kAddStRows));
    AddMemos(add, {{"Memo68", "[num_addSt]", 72, 0, 68, 16, 11, kHead, kNone},
                   {"Memo69", "[name_addSt]", 140, 0, 192, 16, 11, kHead, kNone},
                   {"Memo70", "[cp_addSt]", 332, 0, 100, 16, 11, kHead, kNone},
                   {"Memo71", "[conc_addSt]", 432, 0, 172, 16, 11, kHead, kNone}});
    AddMemo(p.AddBand(BandKind::Footer, "Footer3", 24.00),
            {"Memo57", "[add_standarts]", 80, 8, 80, 16, 9, kMiddle | kAutoWidth, kNone});
    SystemMemo(p.AddBand(BandKind::PageFooter, "PageFooter2", 34.02), "SysMemo4", "[PAGE#]", 699.2, 14, 49.13, 18.9);
}

// Starts invisible, as the samples page does, so neither belongs to the report until its Visible
// flag is set.
void TestListPage(Report& r) {
    Page& p = AddPage(r, "Page3", 10, 10, 10, 10);
    p.Visible = false;
    p.PrintIfEmpty = false;
    SystemMemo(p.AddBand(BandKind::PageHeader, "PageHeader4", 20.00), "SysMemo6", "[DATE]", 0, 4, 94.49, 15.12);
    Band& head = p.AddBand(BandKind::Header, "Header1", 54.00);
    AddMemos(head, {{"Memo58", "Результаты анализа по образцам:", 75.59, 2, 258, 16, 13, kBold, kNone},
                    {"Memo59", "Список тестов:", 75.59, 34, 104, 16, 11, kBold, kNone}});
    Band& list = p.AddBand(BandKind::MasterData, "MasterData7", 20.00, r.FindDataSet(kTestRows));
    // The identifier is right-aligned and ends at 78 + 122 = 200, where the dash begins, and the
    // name starts at 226. Identifiers of different lengths thus all end beside the dash.
    AddMemos(list, {{"Memo60", "[id_TEST]", 78, 0, 122, 20, 11, kRight | kMiddle | kHand, kNone},
                    {"Memo61", "-", 200, 0, 22, 20, 11, kCentred | kMiddle | kHand, kNone},
                    {"Memo62", "[name_TEST]", 226, 0, 480, 20, 11, kMiddle | kHand, kNone}});
    p.AddBand(BandKind::Footer, "Footer1", 20.00);
    SystemMemo(p.AddBand(BandKind::PageFooter, "PageFooter3", 20.00), "SysMemo7", "[PAGE#]", 668, 0, 49.13, 18.9);
}

// The table is placed on the page itself and not in a band. Only its cell sizes, fonts and heading
// fill are set; it gets no rows, columns or data set here.
void SamplesPage(Report& r) {
    Page& p = AddPage(r, "Page4", 10, 10, 10, 10);
    p.Visible = false;
    p.PrintIfEmpty = false;
    SystemMemo(p.AddBand(BandKind::PageHeader, "PageHeader3", 20.00), "SysMemo5", "[DATE]", 0, 4, 94.49, 15.12);
    CrossTab& cross = p.Add<CrossTab>("Cross1", 75.59, 50, 124, 100);
    cross.CellWidth = 50;
    cross.CellHeight = 19;
    cross.RowHeaderWidth = 34;
    cross.CellFont.Family = cross.HeaderFont.Family = "Arial";
    cross.CellFont.Height = cross.HeaderFont.Height = 11;
    cross.HeaderFill = Rgb(0xD8D8D8);
    SystemMemo(p.AddBand(BandKind::PageFooter, "PageFooter4", 20.00), "SysMemo8", "[PAGE#]", 668, 0, 49.13, 18.9);
}

}  // namespace

// Expects a report to which these data sets and pages can be added. A band that needs a new data
// set requires its AddDataSet call here, ahead of FirstPage, because FindDataSet runs during page
// construction.
void BuildGeneralReportTemplate(Report& r) {
    r.AddDataSet(kTubeRows, 96);
    r.AddDataSet(kProgramRows, 0);
    r.AddDataSet(kPictureRows, 6);
    r.AddDataSet(kPlateRows, 8);
    r.AddDataSet(kStatisticRows, 0);
    r.AddDataSet(kStCurveRows, 0);
    r.AddDataSet(kTestRows, 0);
    r.AddDataSet(kAddStRows, 0);
    FirstPage(r);
    SecondPage(r);
    TestListPage(r);
    SamplesPage(r);
}

}  // namespace lumora
