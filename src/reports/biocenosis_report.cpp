// The biocenosis report: its texts, its construction, the values of the template's variables,
// the layout rules of its objects and the pages each sample prints.
#include "reports/biocenosis_report.h"
#include "reports/report_colours.h"

#include <algorithm>
#include <cmath>

#include "analysis/standard_curve.h"
#include "interpretation/print_format.h"
#include "platform/codepage.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

// The colour constants are signed, so the cast keeps their bit pattern when FromBgr takes an
// unsigned value.
report::Color Bgr(std::int32_t colour) { return report::FromBgr(static_cast<std::uint32_t>(colour)); }

// Drops every CR and LF, so "a\r\nb" becomes "ab". LayoutSample uses it to compare two conclusions
// without counting a difference in line breaks alone.
std::string WithoutLineEnds(std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }), text.end());
    return text;
}

// The text with its first letter (ASCII or Cyrillic) upper-cased.
std::string CapitalFirst(const std::string& text) {
    // An empty text has no lead byte to measure.
    if (text.empty()) return text;
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    // The lead byte of a UTF-8 letter tells its length: 'a' is below 0x80 and gives 1, while 0xD0,
    // a Cyrillic lead, gives 0xD0 >> 5 = 6 and so 2. Cutting by this length keeps a multi-byte
    // letter whole. A byte that fits no pattern counts as one.
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    // The min guards against a letter cut short: a lone 0xD0 has length 2 but size 1, and
    // substr(2) would throw.
    return platform::FoldCaseUtf8(text.substr(0, length)) + text.substr(std::min(length, text.size()));
}

// Gives null when the object is of another class, which is why the memo rules below test the
// pointer along with the object's name.
template <class T>
T* As(report::Component& o) {
    return dynamic_cast<T*>(&o);
}

}  // namespace

// The list is built once, on the first call, and later calls return the same vector. It holds
// pointers to string literals, so they stay valid for the life of the program.
const std::vector<const char*>& BiocenoseConstructorKeys() {
    static const std::vector<const char*> keys = [] {
        std::vector<const char*> k = {
            "New_Bacterial_DNA_Name_str", "New_KBM_Name_str", "patogen_result_str", "attention0_str", "attention1_str",
            "attention2_str", "attention4_str", "attention4_Vscreen_str", "attention5_str", "normocenoz_str", "disbioz_str",
            "moderate_str", "denominated_str", "disbioz0_str", "disbioz1_str", "attention3_str", "disbioz2_str",
            "con_normocenoz_str", "abs_normocenoz_str", "MUSHROOM_normocenoz_str", "PATOGEN_normocenoz_str", "velr_screen1_str",
            "velr_screen2_str", "velr_screen3_str", "velr_screen4_str", "velr_screen5_str", "BelowBorder_str",
            "marsilo_stop_0_str", "marsilo_stop_1_str", "marsilo_stop_2_str", "marsilo_attention_str", "marsilo_stop_3_str",
            "marsilo_result_0_str", "marsilo_result_1_str", "marsilo_result_2_str", "marsilo_result_3_str", "marsilo_result_4_str",
            "marsilo_result_5_str", "marsilo_result_6_str", "marsilo_result_7_str", "marsilo_result_8_str", "marsilo_result_9_str",
            "marsilo_result_10_str", "marsilo_result_11_str", "marsilo_result_12_str", "marsilo_result_13_str",
            "marsilo_result_14_str", "marsilo_result_15_str", "marsilo_result_16_str", "marsilo_result_17_str",
            "marsilo_result_18_str", "marsilo_result_19_str", "marsilo_comments_0_str", "marsilo_comments_1_str",
            "marsilo_comments_2_str", "marsilo_comments_3_str", "marsilo_comments_4_str", "marsilo_comments_4_new_str",
            "marsilo_comments_5_str", "marsilo_comments_6_str", "marsilo_comments_7_str", "marsilo_comments_8_str",
            "marsilo_comments_9_str", "marsilo_comments_10_str", "marsilo_summ_0_str", "marsilo_summ_1_str", "marsilo_summ_2_str",
            "marsilo_detected_str", "marsilo_0_str", "marsilo_1_str", "marsilo_2_str", "marsilo_3_str", "marsilo_yeast_1_str",
            "marsilo_yeast_2_str", "marsilo_yeast_none_str", "marsilo_patogen_none_str"};
        // Numbers 24 to 27 and 30 to 32 have a second text with the ending _1 besides the plain
        // one, so both forms must be kept when the list is edited.
        static const char* const results[] = {
            "marsilo_result_20_str", "marsilo_result_21_str", "marsilo_result_22_str", "marsilo_result_23_str", "marsilo_result_24_str",
            "marsilo_result_25_str", "marsilo_result_26_str", "marsilo_result_27_str", "marsilo_result_28_str", "marsilo_result_29_str",
            "marsilo_result_30_str", "marsilo_result_31_str", "marsilo_result_32_str", "marsilo_result_33_str", "marsilo_result_34_str",
            "marsilo_result_35_str", "marsilo_result_36_str", "marsilo_result_37_str", "marsilo_result_38_str", "marsilo_result_39_str",
            "marsilo_result_40_str", "marsilo_result_41_str", "marsilo_result_42_str", "marsilo_result_43_str", "marsilo_result_44_str",
            "marsilo_result_45_str", "marsilo_result_46_str", "marsilo_result_24_1_str", "marsilo_result_25_1_str",
            "marsilo_result_26_1_str", "marsilo_result_27_1_str", "marsilo_result_30_1_str", "marsilo_result_31_1_str",
            "marsilo_result_32_1_str"};
        k.insert(k.end(), std::begin(results), std::end(results));
        // Most of the legend keys come in two sets: GetValue takes the _VL_ ones for a female
        // sample and the plain ones for a male sample. A legend text added to one set needs its
        // partner in the other.
        static const char* const legends[] = {
            "TitulLegend_str", "NameLegend_str", "TextLegend_str", "TitulControl_str_0", "TitulControl_str_1", "Control_0_str",
            "Control_1_str", "TitulNormo_str", "Normo_0_str", "Normo_1_str", "Normo_2_str", "TitulUPM_str", "UPM_0_str", "UPM_1_str",
            "UPM_2_str", "TitulPatogen_str", "Patogen_0_str", "Patogen_1_str", "Legend_add_str", "Legend_prim_str",
            "Legend_prim_str_1", "TitulLegend_VL_str", "NameLegend_VL_str", "TextLegend_VL_str", "TitulControl_VL_str_0",
            "TitulControl_VL_str_1", "Control_VL_0_str", "Control_VL_1_str", "TitulNormo_VL_str", "Normo_VL_0_str",
            "Normo_VL_1_str", "Normo_VL_2_str", "TitulUPM_VL_str", "UPM_VL_0_str", "UPM_VL_1_str", "UPM_VL_2_str",
            "TitulPatogen_VL_str", "Patogen_VL_0_str", "Patogen_VL_1_str", "Legend_VL_add_str", "Legend_VL_prim_str",
            "Legend_VL_prim_str_1", "Titul_ConvertDialog_str", "NegativeResult_str", "BiocenoseNORMOFLORA_str"};
        k.insert(k.end(), std::begin(legends), std::end(legends));
        return k;
    }();
    return keys;
}

// These go to LoadTexts as its second list, apart from the report's own keys.
const std::vector<const char*>& BiocenoseCommonKeys() {
    static const std::vector<const char*> keys = {"PositiveResult_str", "CreateXMLReport_str"};
    return keys;
}

// The constructor's own LoadTexts call leaves these out; LoadActivationTexts loads them. They
// include the captions that LayoutSample writes into the memos, such as Date_str, and the
// Identifier_str prefix used by GetValue.
const std::vector<const char*>& BiocenoseActivationKeys() {
    static const std::vector<const char*> keys = {
        "Form_Caption", "Date_str", "NumTube_str", "NameSample_str", "Age_str", "Sex_str", "Organization_str", "Note_str",
        "Conclusion_str", "Signature_str", "Executed_str", "NameResearch_str", "Results_str", "Quantitative_str", "Relative_str",
        "Relative_str_", "QuantitativeQualitativeAnalysis_str", "Physician_str", "NameReport_str", "Identifier_str",
        "NameReportMarsilo_str", "note0_str", "note1_str", "percent_str", "percent_str_", "logscale_str"};
    return keys;
}

// None of these keys is in the three lists above. MUSHROOM_str matters to GetValue as well, which
// looks for it in a female row's comment to choose the below-border text.
const std::vector<const char*>& BiocenoseClassKeys() {
    static const std::vector<const char*> keys = {"NORMOFLORA_str", "PATOGEN_str",   "MUSHROOM_str",
                                                  "MIKOPLAZMA_str", "F_ANAEROB_str", "O_ANAEROB_str"};
    return keys;
}

// The texts are loaded before the results are built, and the two sign texts are filled in between
// if they came back blank. The source argument is moved into the base class, so the body must not
// read it afterwards.
BiocenoseReport::BiocenoseReport(AssayReportSource source) : PatientReport(std::move(source), kBiocenoseFormName) {
    LoadTexts(BiocenoseConstructorKeys(), BiocenoseCommonKeys());
    // A text made of blanks counts as missing. Without the plus sign, a positive row of type 2
    // would print an empty cell, since it shows no power of ten.
    if (TrimText(Text("PositiveResult_str")).empty()) SetText("PositiveResult_str", "+");
    // GetValue prints this text for negative rows and also compares against it to find those that
    // may be below the border.
    if (TrimText(Text("NegativeResult_str")).empty()) SetText("NegativeResult_str", "-");
    InfoChanged = false;
    // The window opens on the automatic conclusion.
    View.AutoRes = true;
    BuildResults();
    ReadLabInfoFile();
    // The reset comes before the count is set, because assigning a fresh value afterwards would
    // wipe it.
    AutoGeneration = Auto_GenerationPDF{};
    AutoGeneration.SampleCount = static_cast<int>(ListItems.size());
}

// The common list is empty here because the constructor has already passed the common keys.
void BiocenoseReport::LoadActivationTexts() { LoadTexts(BiocenoseActivationKeys(), {}); }

// The sample must be a valid index into BiocenoseResults, as it isn't checked here. A test that
// can't be found gives an empty test name, while the sample's info name is still returned.
TestsIniEntry BiocenoseReport::TestsIni(int sample) const {
    const Biocenose_Result& r = BiocenoseResults[static_cast<std::size_t>(sample)];
    const TEST_INFO* test = Source.Test(r.Test_Index);
    return {r.Info.name, test ? test->Name_Test : std::string()};
}

// Follows the sample data set, so the answer changes as printing moves on. It is null when the
// record number lies outside the results, for example 3 with three results, and GetValue and
// BeforePrint then do nothing. The pointer refers into BiocenoseResults and must not be kept past
// a rebuild of them.
const Biocenose_Result* BiocenoseReport::Record() const {
    const int s = RecNo("frxUserDataSet_Sample");
    return s >= 0 && s < ResultCount() ? &BiocenoseResults[static_cast<std::size_t>(s)] : nullptr;
}

void BiocenoseReport::BeginDoc() { PageVisibility(0); }

// An index outside the results leaves both pages as they were; this covers BeginDoc on an empty
// report, where 0 is already out of range. The legend page needs both a ticked sample and the
// legend switched on, so an unticked sample prints neither page.
void BiocenoseReport::PageVisibility(int sample) {
    if (sample < 0 || sample >= ResultCount()) return;
    const bool ticked = Ticked(sample);
    if (report::Page* results = frxReport.FindPage("Page1")) results->Visible = ticked;
    if (report::Page* legend = frxReport.FindPage("Page2")) legend->Visible = ticked && View.Legend;
}

// Maps a logarithmic value linearly onto a scale 140 units wide. With a scale from 2 to 9, the
// value 5.5 gives 3.5 * 140 / 7 = 70. Scale_Max must be above Scale_Min or the division breaks
// down, so callers check that first. Values outside the scale aren't clamped: they come out
// negative or above 140, and the callers deal with them.
double BiocenoseReport::ScaleX(const Biocenose_Result& r, double value) const {
    return (value - r.Scale_Min) * 140.0 / (r.Scale_Max - r.Scale_Min);
}

// Answers one template variable for the current sample and row, and returns false for a name it
// doesn't handle. The order of the tests matters: the first two match a part of the name, then
// HeaderValue gets its turn, and the exact names below are reached only if it declines. Names are
// case sensitive, so _N_tube is the column heading and _n_tube the row number.
bool BiocenoseReport::GetValue(const std::string& name, std::string& value) {
    const Biocenose_Result* record = Record();
    if (!record) return false;
    const Biocenose_Result& R = *record;
    const bool male = IsMale(R);
    const int r = RecNo("frxUserDataSet_Count");
    const bool rowInside = r >= 0 && r < R.Count;
    // Clamped so that the index is valid even when the record number is -1 or past the end. That
    // only protects the access; the branches still test rowInside before they use a row's data.
    const auto row = static_cast<std::size_t>(std::clamp(r, 0, kBiocenoseRows - 1));
    // The male numbering is a running count kept between calls, so it has to start again at the
    // first row of each sample.
    if (r == 0 && name == "_n_tube") RowNumber = 0;

    if (name.find("attention_str") != std::string::npos) {
        value = R.Attention;
        return true;
    }
    if (name.find("velorin_16") != std::string::npos) {
        // Keeps the part before the first underscore. Without an underscore find returns npos and
        // the whole name is kept.
        value = R.Test_Name.substr(0, R.Test_Name.find('_'));
        return true;
    }
    if (name == "Identifier") {
        value = Text("Identifier_str") + " " + DisplayedSampleName(R.Sample_Name);
        return true;
    }
    if (name == "_N_tube") {
        value = "№";
        return true;
    }
    if (HeaderValue(name, R.Info, DisplayedSampleName(R.Sample_Name), value, "  ")) return true;
    if (name == "_n_tube") {
        value.clear();
        if (!male) {
            value = std::to_string(r + 1);
        } else if (rowInside) {
            const std::string& group = R.Group_Name[row];
            bool summary = false;
            for (const char* key : {"marsilo_summ_0_str", "marsilo_summ_1_str", "marsilo_summ_2_str"})
                if (Has(group, key)) summary = true;
            // Summary rows stay blank and don't use up a number, so the sequence summary, A, B,
            // summary, C prints blank, 1, 2, blank, 3. Each request advances the counter, so the
            // rows must be asked for in order and once each.
            if (!summary) value = std::to_string(++RowNumber);
        }
        return true;
    }
    if (name == "_name_research") {
        value = "   " + UnderscoresAsBlanks(rowInside ? R.Group_Name[row] : std::string());
        // One star marks a row of type 1 and two stars a row of type 2; type 0 gets none.
        if (rowInside && R.Row_Type[row] == 1) value += " *";
        if (rowInside && R.Row_Type[row] == 2) value += " **";
        return true;
    }
    if (name == "_comments_research") {
        value = rowInside ? R.Comment[row] : std::string();
        if (male && TrimText(value) == "Lactobacillus spp.") value = Text("marsilo_3_str");
        return true;
    }
    if (name == "result_0") {
        if (!rowInside) {
            value.clear();
            return true;
        }
        const double lg = R.Lg[row];
        // A positive value is printed in two parts: "10" here and its exponent through pow_10.
        // Rows of type 2 show only the positive sign. Of the values not above zero, exactly -1 is
        // the marker for an invalid result, and the others, 0 included, print as negative.
        if (lg > 0.0) value = R.Row_Type[row] == 2 ? Text("PositiveResult_str") : std::string("10");
        else value = lg == -1.0 ? Source.InvalidText : Text("NegativeResult_str");
        // A row can be negative although something was measured, for example Lg 0 with Lg_Measured
        // 2.5. Rows whose comment carries the group text named here then say so instead of showing
        // a plain negative.
        if (value == Text("NegativeResult_str") && R.Lg_Measured[row] > 0.0 &&
            Has(R.Comment[row], male ? "marsilo_comments_4_str" : "MUSHROOM_str"))
            value = Text("BelowBorder_str");
        return true;
    }
    if (name == "pow_10") {
        value.clear();
        if (!rowInside) return true;
        const double lg = R.Lg[row];
        // Must agree with result_0 and with the exponent test in LayoutRow: a row without "10"
        // gets no power.
        if (lg > 0.0 && R.Row_Type[row] != 2) {
            // The female total is judged against 5.0, and LayoutRow marks anything below it red. A
            // value such as 4.97 would round to 5.0 and contradict the red mark, so the range from
            // 4.95 up to 5.0 prints as 4.9.
            value = !male && r == R.Total_Row && lg >= 4.95 && lg < 5.0 ? std::string("4.9") : PrintFixed(RoundToTenth(lg), 2, 1);
        }
        return true;
    }
    if (name == "result_1") {
        value = rowInside && !R.Ratio_Conclusion ? R.Relative_Text[row] : std::string();
        return true;
    }
    if (name == "RESULT_ANALYSIS") {
        // The switch picks between the automatic conclusion and the one held for the user; both
        // are kept in the sample's info.
        value = TrimText(View.AutoRes ? R.Info.Results_Analysis : R.Info.Results_Analysis_User);
        return true;
    }
    if (name == "name_KBM") {
        value = "   " + Text(male ? "marsilo_comments_9_str" : "New_KBM_Name_str");
        return true;
    }
    if (name == "result_KBM") {
        // Without a positive value a male sample prints the negative sign, while a female sample
        // leaves the cell empty.
        value = R.Lg_KBM > 0.0 ? std::string("10") : male ? Text("NegativeResult_str") : std::string();
        return true;
    }
    if (name == "pow_KBM") {
        value.clear();
        if (R.Lg_KBM > 0.0)
            value = !male && R.Lg_KBM >= 3.95 && R.Lg_KBM < 4.0 ? std::string("3.9") : PrintFixed(RoundToTenth(R.Lg_KBM), 2, 1);
        return true;
    }
    // Links a template variable to the text key for each sex. Where the text doesn't depend on
    // sex, the same key stands in both columns.
    struct Fixed {
        const char* Variable;
        const char* Female;
        const char* Male;
    };
    static constexpr Fixed fixed[] = {{"NameReport", "NameReport_str", "NameReportMarsilo_str"},
                                      {"Name_Research", "NameResearch_str", "NameResearch_str"},
                                      {"RESULTS", "Results_str", "Results_str"},
                                      {"Quantitative", "Quantitative_str", "Quantitative_str"},
                                      {"Titul_Legend", "TitulLegend_VL_str", "TitulLegend_str"},
                                      {"Name_Legend", "NameLegend_VL_str", "NameLegend_str"},
                                      {"Text_Legend", "TextLegend_VL_str", "TextLegend_str"},
                                      {"Titul_Control_0", "TitulControl_VL_str_0", "TitulControl_str_0"},
                                      {"Titul_Control_1", "TitulControl_VL_str_1", "TitulControl_str_1"},
                                      {"control_0", "Control_VL_0_str", "Control_0_str"},
                                      {"control_1", "Control_VL_1_str", "Control_1_str"},
                                      {"Titul_Normo", "TitulNormo_VL_str", "TitulNormo_str"},
                                      {"normo_0", "Normo_VL_0_str", "Normo_0_str"},
                                      {"normo_1", "Normo_VL_1_str", "Normo_1_str"},
                                      {"normo_2", "Normo_VL_2_str", "Normo_2_str"},
                                      {"Titul_UPM", "TitulUPM_VL_str", "TitulUPM_str"},
                                      {"upm_0", "UPM_VL_0_str", "UPM_0_str"},
                                      {"upm_1", "UPM_VL_1_str", "UPM_1_str"},
                                      {"upm_2", "UPM_VL_2_str", "UPM_2_str"},
                                      {"Titul_Patogen", "TitulPatogen_VL_str", "TitulPatogen_str"},
                                      {"patogen_0", "Patogen_VL_0_str", "Patogen_0_str"},
                                      {"patogen_1", "Patogen_VL_1_str", "Patogen_1_str"},
                                      {"Legend_add", "Legend_VL_add_str", "Legend_add_str"},
                                      {"Legend_prim", "Legend_VL_prim_str", "Legend_prim_str"},
                                      {"Legend_prim_1", "Legend_VL_prim_str_1", "Legend_prim_str_1"}};
    for (const Fixed& f : fixed) {
        if (name != f.Variable) continue;
        value = Text(male ? f.Male : f.Female);
        return true;
    }
    if (name == "Relative") {
        // Kept out of the table because the choice depends on how the sample was normalised, not
        // on sex.
        value = Text(R.Normalise_CBMO ? "Relative_str_" : "Relative_str");
        return true;
    }
    return false;
}

// Applies the sample's rules first, then the row's, then the export switches. Objects printed
// while no valid row is current get only the sample's rules.
void BiocenoseReport::BeforePrint(report::Component& o) {
    const Biocenose_Result* record = Record();
    if (!record) return;
    const Biocenose_Result& R = *record;
    if (o.Tag == -1) return;  // the legend page keeps its template
    LayoutSample(o, R);
    const int r = RecNo("frxUserDataSet_Count");
    if (r >= 0 && r < R.Count) LayoutRow(o, R, r);
    // The switches of a batch export.
    const ReportImageOptions& options = AutoGeneration.Options;
    // This has to stay last: the layout above sets the visibility of MasterData1, Memo20 and
    // Memo21 itself and would undo the switches. They can only hide an object, never bring back
    // one that the layout has hidden.
    if (AutoGeneration.Enabled) {
        if (!options.Header_Report && (o.Name == "Memo_Research" || o.Name == "Memo_Analysis")) o.Visible = false;
        if (!options.Info_Sample && o.Name == "MasterData1") o.Visible = false;
        if (!options.Date_Report && (o.Name == "Memo20" || o.Name == "Memo21")) o.Visible = false;
    }
}

// Picks the rules by the object's name. The same template objects serve sample after sample, so
// sizes and positions are assigned outright from constants and the record, not adjusted from what
// the previous sample left.
void BiocenoseReport::LayoutSample(report::Component& o, const Biocenose_Result& R) {
    const int s = RecNo("frxUserDataSet_Sample");
    const bool ticked = Ticked(s);
    const bool male = IsMale(R);
    const bool batch = AutoGeneration.Enabled;
    const std::string& n = o.Name;
    auto* memo = As<report::Memo>(o);
    if (n == "MasterData1") {
        // Limits the row data set to this sample's rows. It must happen at the master band, before
        // the detail rows print, or the count of the previous sample would still apply.
        if (report::UserDataSet* rows = frxReport.FindDataSet("frxUserDataSet_Count")) rows->RangeEndCount = R.Count;
        o.Visible = ticked;
        return;
    }
    if (n == "Header2" || n == "DetailData2" || n == "DetailData3") o.Visible = ticked;
    // False for an empty or reversed range. It guards each call of ScaleX against dividing by
    // zero.
    const bool scale = R.Scale_Max > R.Scale_Min;
    // The percent marks of the total mass on the scale.
    static const char* const percentLabels[] = {"Memo_100", "Memo_10", "Memo_1", "Memo_01"};
    for (const char* label : percentLabels) {
        if (n != label) continue;
        static constexpr double shift[] = {-9, -6, -3, -6};
        const int tag = std::clamp(o.Tag, 0, 3);
        // Each step of the tag goes one power of ten below the total mass, so tag 1 stands at a
        // tenth of it. With a scale from 2 to 9 and a total of 8, tag 1 gives (7 - 2) * 20 + 584 -
        // 6 = 678. The shift moves the label left of the line that LayoutRow draws at the same
        // value.
        o.Left = scale ? ScaleX(R, R.Lg_Total - tag) + 584 + shift[tag] : 0;
        // 584 is the left edge of the scale, so a label that falls on it or before it is hidden.
        o.Visible = scale && o.Left > 584;
    }
    if (n.rfind("Line_lg_", 0) == 0 || n.rfind("Scale_lg_", 0) == 0) {
        const bool tick = n[0] == 'L';
        const double k = o.Tag;
        // Lines are drawn at both ends of the scale as well, but numbers only strictly inside it.
        // With a scale from 2 to 9, k = 2 gets a line at 584 and no number, while k = 5 gets a
        // line at 644 and a number at 640.
        const bool inside = scale && (tick ? (R.Scale_Min <= k && k <= R.Scale_Max) : (R.Scale_Min < k && k < R.Scale_Max));
        o.Visible = inside;
        if (inside) o.Left = (tick ? 584 : 580) + std::trunc(ScaleX(R, k));
    }
    if (n == "BioLevel" || n == "BioLevel_comments") o.Visible = false;
    if (n == "Picture_LOGO") LogoRule(o);
    if (n == "Shape_stsKBM") {
        // Later lines override earlier ones: the limit of 4.0 decides for a female sample, the
        // conclusion's colour replaces it for a male one, and black-and-white printing beats both.
        std::int32_t colour = R.Lg_KBM >= 4.0 ? report_colour::kWhite : report_colour::kRed;
        if (male) colour = R.Conclusion_Color;
        if (View.BlackWhite) colour = report_colour::kWhite;
        As<report::Shape>(o)->Fill = Bgr(colour);
    }
    if (n == "Memo24" && memo) {
        // A positive value is printed as "10" with a power, so the box is narrowed and its text
        // set to the lower right; otherwise a sign is centred over the full width. Memo_result_0
        // in LayoutRow works the same way.
        memo->Width = R.Lg_KBM > 0.0 ? 57 : 85;
        memo->H = R.Lg_KBM > 0.0 ? report::HAlign::Right : report::HAlign::Center;
        memo->V = R.Lg_KBM > 0.0 ? report::VAlign::Bottom : report::VAlign::Center;
    }
    if ((n == "Memo_ResultAnalysis" || n == "Memo_ResultHeader") && memo) {
        memo->Visible = View.ResultInfo;
        memo->TextFont.Height = male ? 13.33 : 10.67;
        if (n == "Memo_ResultAnalysis") {
            // In a male batch report the memo starts low and is allowed to stretch with its text;
            // in the other cases the height is fixed.
            memo->Height = male ? (batch ? 10 : 112) : 90;
            memo->Stretch = male && batch;
        }
        // Must follow the line that sets Visible from the view. In a batch the test is on the
        // user's conclusion, even when the automatic one is selected.
        if (batch && TrimText(R.Info.Results_Analysis_User).empty()) memo->Visible = false;
    }
    static const std::pair<const char*, const char*> labels[] = {
        {"Memo4", "Date_str"},          {"Memo16", "NumTube_str"},   {"Memo5", "NameSample_str"},      {"Memo6", "Age_str"},
        {"Memo33", "Sex_str"},          {"Memo7", "Organization_str"}, {"Memo9", "Note_str"},          {"Memo_ResultHeader", "Conclusion_str"},
        {"Memo20", "Signature_str"},    {"Memo21", "Executed_str"},  {"Memo22", "QuantitativeQualitativeAnalysis_str"},
        {"Memo8", "Physician_str"}};
    for (const auto& [object, key] : labels)
        if (n == object && memo) memo->Text = Text(key);
    if (n == "Memo_comments" && memo) {
        memo->Text = Text("note1_str");
        memo->Visible = false;
        memo->Height = male ? 0 : 44;
    }
    if ((n == "Memo_prim" || n == "Memo_prim_add") && memo) {
        const Medic_Info& info = R.Info;
        // The note goes only with an automatic conclusion: either that one is selected, or the
        // user's text is still identical to it. It also needs a conclusion that isn't empty and is
        // shown.
        const bool noted = !info.Results_Analysis.empty() && View.ResultInfo &&
                           (View.AutoRes || info.Results_Analysis == info.Results_Analysis_User);
        const std::string note = noted ? Text("note0_str") : std::string();
        // For a female sample exactly one of the two memos shows the note, Memo_prim normally and
        // Memo_prim_add when the comments are replaced. A male sample shows neither. The hidden
        // one is also collapsed to height 0.
        const bool moved = Source.ReplaceBiocenoseComments;
        if (n == "Memo_prim") {
            memo->Text = note;
            memo->Top = 48;
            memo->Visible = !(male || moved);
            memo->Height = male || moved ? 0 : 32;
        } else {
            memo->Visible = !(male || !moved);
            memo->Height = male || !moved ? 0 : 32;
            memo->Text = note;
            memo->Top = 168;
        }
    }
    if (n == "Memo_attention" && memo) {
        memo->Visible = false;
        memo->Height = male ? 0 : 4;
    }
    if (n == "Memo_resultKBM") o.Visible = true;
    if (n == "Memo_Research") o.Height = male ? 36 : 18;
    // Equals the height of Memo_Research, so the second title starts where the first one ends; the
    // two lines must change together.
    if (n == "Memo_Analysis") o.Top = male ? 36 : 18;
    if (n == "Memo_3" && memo) memo->Text = Text(R.Normalise_CBMO ? "percent_str_" : "percent_str");
    if (n == "Memo_logscale" && memo) {
        memo->Text = Text("logscale_str");
        // Applies when the user's conclusion is selected and really differs from the automatic
        // one, line breaks aside. In that case the note text above is empty as well.
        if (!View.AutoRes && WithoutLineEnds(R.Info.Results_Analysis) != WithoutLineEnds(R.Info.Results_Analysis_User))
            memo->Text = CapitalFirst(memo->Text);
    }
    if (n == "PageFooter1") {
        o.Height = male ? 32 : 78;
        o.Visible = ticked;
    }
    if (n == "Footer2") {
        // The 230 is 198 plus the 32 units of Memo_prim_add, which is visible only when the
        // comments are replaced.
        o.Height = male ? 134 : Source.ReplaceBiocenoseComments ? 230 : 198;
        o.Visible = ticked;
    }
    // The signature lines exist twice: Memo20 and Memo21 serve female samples, Memo301 and Memo302
    // male ones. Both pairs obey the date switch in a batch.
    if (n == "Memo20" || n == "Memo21") o.Visible = !male && (!batch || AutoGeneration.Options.Date_Report);
    if ((n == "Memo301" || n == "Memo302") && memo) {
        memo->Text = Text(n == "Memo301" ? "Executed_str" : "Signature_str");
        memo->Visible = male && (!batch || AutoGeneration.Options.Date_Report);
    }
}

// The row must lie within R.Count, which BeforePrint checks before calling.
void BiocenoseReport::LayoutRow(report::Component& o, const Biocenose_Result& R, int r) {
    const auto row = static_cast<std::size_t>(r);
    const bool male = IsMale(R);
    // A row with a comment is two strips of 16 units: the comment on top and the values moved down
    // below it. Hence the pairs 32 or 16 for heights, 16 or 0 for tops, and 20 or 4 for the
    // shapes, which sit 4 units inside their strip.
    const bool comment = R.Show_Comment[row] != 0;
    const std::string& n = o.Name;
    auto* memo = As<report::Memo>(o);
    const bool scale = R.Scale_Max > R.Scale_Min;
    if (n == "_Memo_CommentsResearch" && memo) {
        memo->Visible = comment;
        memo->Fill = report::Rgb(View.BlackWhite ? 0xD6D6D6 : 0xD8D8D8);
    }
    if (n == "Line2" || n == "Line11") o.Visible = comment;
    static const char* const percentLines[] = {"Line_100", "Line_10", "Line_1", "Line_01"};
    for (const char* line : percentLines) {
        if (n != line) continue;
        o.Height = comment ? 32 : 16;
        o.Left = scale ? ScaleX(R, R.Lg_Total - std::clamp(o.Tag, 0, 3)) + 584 : 0;
        o.Visible = scale && o.Left > 584;
    }
    if (n == "ShapeColor") {
        auto* bar = As<report::Shape>(o);
        bar->Top = comment ? 20 : 4;
        // The bar is cut off at the right end of the scale: with a scale from 2 to 9, a value of
        // 10 would be 160 wide and becomes 140. A value of 1 gives -20, and the width test below
        // hides the bar.
        double width = R.No_Bar[row] || !scale ? 0.0 : std::min(ScaleX(R, R.Lg[row]), 140.0);
        std::int32_t colour = R.Bar_Color[row];
        // Bio_Level is counted from the start of the scale, so with Bio_Level 3 and Scale_Min 2 a
        // type 0 row is silver below 5. Type 1 rows compare with their own border instead, and
        // type 2 rows keep their bar colour.
        if (R.Row_Type[row] == 0) colour = R.Lg[row] < R.Bio_Level + R.Scale_Min ? report_colour::kSilver : R.Bar_Color[row];
        else if (R.Row_Type[row] == 1) colour = R.Lg[row] >= R.Borders[row][5] ? R.Bar_Color[row] : report_colour::kSilver;
        // With a ratio conclusion only the total row and the rows with one of these two comments
        // keep their bar.
        if (R.Ratio_Conclusion && r != R.Total_Row && R.Comment[row] != Text("marsilo_comments_2_str") &&
            R.Comment[row] != Text("marsilo_comments_4_str"))
            width = 0.0;
        bar->Width = width;
        bar->Visible = width > 0.0;
        if (View.BlackWhite) colour = report_colour::kSilver;
        bar->Fill = Bgr(colour);
    }
    static const char* const shifted[] = {"_Memo_n_tube", "_Memo_name_research", "Memo_result_0", "Memo_result_1", "Memo_Pow10",
                                          "Memo__0",      "Memo__2",             "Memo_resultNULL", "Line3",      "Line12"};
    for (const char* object : shifted)
        if (n == object) o.Top = comment ? 16 : 0;
    if (n == "Shape_sts") {
        auto* mark = As<report::Shape>(o);
        mark->Top = comment ? 20 : 4;
        // Only type 0 rows other than the total have their mark at the right position; the rest
        // use the left one.
        mark->Left = R.Row_Type[row] == 0 && r != R.Total_Row ? 567 : 466;
        std::int32_t colour = R.Mark_Color[row];
        // Shown again for each row, since the male rule below may have hidden the mark on the row
        // before.
        mark->Visible = true;
        if (r == R.Total_Row) {
            // The same limit of 5.0 for which pow_10 prints 4.9 instead of rounding up.
            colour = male ? R.Conclusion_Color : (R.Lg[row] >= 5.0 ? report_colour::kWhite : report_colour::kRed);
            if (View.BlackWhite) colour = report_colour::kWhite;
        } else if (R.Ratio_Conclusion && R.Row_Type[row] != 2 && R.Comment[row] != Text("marsilo_comments_2_str") &&
                   R.Comment[row] != Text("marsilo_comments_4_str")) {
            // These are the rows that also lose their bar, except that type 2 rows keep their mark
            // colour here.
            colour = report_colour::kWhite;
        }
        if (male && R.Comment[row] == Text("marsilo_comments_10_str") && R.Group_Name[row] != Text("marsilo_summ_0_str")) {
            const std::string& conclusion = R.Info.Results_Analysis;
            const std::string& name = R.Group_Name[row];
            // A mark is shown only if the automatic conclusion contains the text paired with the
            // genus in the row's name, and it's then red whatever was chosen above. The automatic
            // conclusion is used even when the user's one is printed.
            const bool named = (Has(conclusion, "marsilo_result_7_str") && name.find("Streptococcus") != std::string::npos) ||
                               (Has(conclusion, "marsilo_result_8_str") && name.find("Staphylococcus") != std::string::npos) ||
                               (Has(conclusion, "marsilo_result_9_str") && name.find("Corynebacterium") != std::string::npos);
            mark->Visible = named;
            if (named) colour = report_colour::kRed;
        }
        mark->Fill = Bgr(colour);
    }
    if (n == "DetailData2") o.Height = comment ? 32 : 16;
    if (n == "Memo_result_0" && memo) {
        // The same condition under which pow_10 gives an exponent; if they differed, a power could
        // be printed over a centred sign.
        const bool exponent = R.Row_Type[row] != 2 && R.Lg[row] > 0.0;
        memo->Width = exponent ? 57 : 85;
        memo->H = exponent ? report::HAlign::Right : report::HAlign::Center;
        memo->V = exponent ? report::VAlign::Bottom : report::VAlign::Center;
    }
    if (n == "Memo_resultNULL") {
        const report::UserDataSet* rows = frxReport.FindDataSet("frxUserDataSet_Count");
        // Relies on the range that LayoutSample set at the master band.
        o.Visible = rows && r < rows->RangeEndCount;
    }
}

}  // namespace lumora
