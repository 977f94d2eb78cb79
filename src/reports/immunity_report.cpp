/*
 * Turns the immunity results of a loaded run into one printable table per sample. The constructor
 * loads the texts first, since building the records copies some of them into the rows, then reads
 * the laboratory header and sets the batch length. Records, list names and ticks are filled in
 * step, so one sample index serves them all. When a document is prepared, the template is built
 * anew and the report engine calls back for the variables' texts and before an object prints; both
 * answers come from the record and row the data sets stand on.
 */
#include "reports/immunity_report.h"

#include <cmath>

#include "interpretation/print_format.h"
#include "interpretation/text_lists.h"
#include "reports/template_builder.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

// Rounds by scaling to whole numbers. Under the default rounding mode a half goes to the even
// neighbour: 0.0625 at scale 1000 becomes 62.5, then 62, then 0.062.
double RoundTo(double value, double scale) { return std::nearbyint(value * scale) / scale; }

}  // namespace

// LoadTexts looks these keys up under the form's name. A key that Text() is asked for but that is
// absent here prints as an empty text.
const std::vector<const char*>& ImmunityReportKeys() {
    static const std::vector<const char*> keys = {
        "Form_Caption",   "Date_str",      "NumTube_str",       "NameSample_str",     "Age_str",         "Sex_str",
        "Organization_str", "Note_str",    "Physician_str",     "Conclusion_str",     "Signature_str",   "Executed_str",
        "NameReport_str", "NameResearch_str", "Results_str",     "Unit_str",           "Interpretation_str", "Interval_str",
        "Titul_research_str", "Identifier_str", "Inflammation_Index_str", "Relative_Units_str"};
    return keys;
}

// The branch is chosen from the unrounded value, so 0.996 stays with two decimals and prints 1.00,
// while 1.04 takes the last branch and prints 1.0. Negative values match no earlier test and end
// in that last branch too.
std::string ImmunityRatioText(double v) {
    if (v == 0.0) return "0.0";
    if (v > 0.0 && v <= 0.1) return PrintFixed(RoundTo(v, 1000.0), 4, 3);
    if (v > 0.1 && v <= 1.0) return PrintFixed(RoundTo(v, 100.0), 4, 2);
    return PrintFixed(RoundTo(v, 10.0), 4, 1);
}

ImmunityReport::ImmunityReport(AssayReportSource source) : PatientReport(std::move(source), kImmunityFormName) {
    LoadTexts(ImmunityReportKeys(), {});
    Caption_ = Text("Form_Caption");
    // With AutoRes off, RESULT_ANALYSIS prints the user's conclusion, which BuildRecords fills
    // from the automatic one when it is blank.
    View.AutoRes = false;
    BuildRecords();
    ReadLabInfoFile();
    AutoGeneration.SampleCount = static_cast<int>(ListItems.size());
}

TestsIniEntry ImmunityReport::TestsIni(int sample) const {
    const Imm_Result& r = SampleResults[static_cast<std::size_t>(sample)];
    return {r.SampleName, r.TestsText};
}

void ImmunityReport::BuildRecords() {
    SampleResults.clear();
    ListItems.clear();
    View.Ticked.clear();
    const std::vector<ImmunityParams> none;
    const std::vector<ImmunityParams>& list = Source.Results ? Source.Results->ImmunityList : none;
    for (int s = 0; s < Source.SampleGroupCount(); ++s) {
        Imm_Result r;
        r.SampleName = SampleNameOfGroup(Source.SampleGroupName(s));
        r.MedicInfo = NewSampleInfo(Source.DateText, r.SampleName, -1);
        // Results are paired with groups by position, so s has to remain the group number even
        // after earlier groups were dropped. The pointer refers into the list itself, which must
        // not be rebuilt while the records are in use.
        r.Params = s < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(s)] : nullptr;
        const std::vector<int> tubes = Source.SampleGroupTubes(s);
        r.TestIndex = tubes.empty() ? -1 : Source.TubeTest(tubes.front());
        r.MedicInfo.id_Test = r.TestIndex;
        // The last match in the saved list wins. Its automatic conclusion is cleared because it is
        // taken again from Params below, while the user's conclusion is kept.
        if (const Medic_Info* saved = SavedSampleInfo(Source.MedicInfo, r.SampleName, r.TestIndex, true)) {
            r.MedicInfo = *saved;
            r.MedicInfo.Results_Analysis.clear();
        }
        // The values exist for a sample of the panel's eight tubes only.
        const bool panel = r.Params && r.Params->Values.size() >= 24;
        const auto value = [&](std::size_t i) { return panel ? PrintFixed(r.Params->Values[i], 4, 1) : std::string(); };
        // A group without tubes, or with even one tube of another kind of test, is dropped as a
        // whole, along with the rows collected up to that tube.
        bool valid = !tubes.empty();
        std::vector<std::string> tests;
        for (std::size_t j = 0; j < tubes.size() && valid; ++j) {
            const TEST_INFO* test = Source.Test(Source.TubeTest(tubes[j]));
            if (!test || test->Type_Analysis != TestKind::Immunity) {
                valid = false;
                break;
            }
            if (FindNoCase(tests, test->Name_Test) < 0) tests.push_back(test->Name_Test);
            const std::string names = Source.Results ? Source.Results->TubeResults[static_cast<std::size_t>(tubes[j])].Text2 : std::string();
            r.RowNames += names.substr(0, names.find('\t')) + "\r\n";
            // The tube's place in the group picks its value: the third tube reads Values[10]. A
            // tube past the eighth gets a blank line, which keeps the three columns equally long.
            r.RowValues += (j < 8 ? value(8 + j) : std::string()) + "\r\n";
            r.RowUnits += "Lg\r\n";
        }
        if (valid) {
            static const char* const ratios[] = {"TLR4/GATA3", "TNFA/IL18", "IL10/IL18", "IL1B/CD68"};
            for (std::size_t k = 0; k < 4; ++k) {
                r.RowNames += std::string(ratios[k]) + "\r\n";
                // Reads Values[20] to Values[23] in the order of the ratio names, which is why
                // panel demands at least 24 values.
                r.RowValues += (panel ? ImmunityRatioText(r.Params->Values[20 + k]) : std::string()) + "\r\n";
                r.RowUnits += Text("Relative_Units_str") + "\r\n";
            }
            // With eight tubes the rows number 8 + 4 + 1 = 13, so this one has the zero-based
            // number 12 that BeforePrint tests for.
            r.RowNames += Text("Inflammation_Index_str");
            // A negative Result, or a sample without Params, prints as a question mark.
            r.RowValues += r.Params && r.Params->Result >= 0.0 ? PrintFixed(r.Params->Result, 4, 1) : std::string("?");
            r.RowUnits += "%";
            r.MedicInfo.Results_Analysis = r.Params ? r.Params->Conclusion : std::string();
        }
        r.TestsText = JoinLinesCrLf(tests);
        if (TrimText(r.MedicInfo.Results_Analysis_User).empty()) r.MedicInfo.Results_Analysis_User = r.MedicInfo.Results_Analysis;
        r.RowCount = static_cast<int>(SplitLines(r.RowNames).size());
        if (!valid) continue;
        ListItems.push_back(r.SampleName);
        View.Ticked.push_back(true);
        SampleResults.push_back(std::move(r));
    }
}

// The bracketed names are resolved by GetValue and may differ by case or a space alone: [Name
// Research] is the report title, [Name_Research] the column heading and [name_research] a row's
// cell. Both bands use the same left edges and widths, a column starting where the one before ends
// (110 + 28 = 138, 138 + 192 = 330), so a change in one band needs the same change in the other.
void ImmunityReport::BuildTemplate() {
    using namespace report;
    using namespace report_template;
    const FamilyPage f = AddFamilyPage(frxReport, ResultCount(), 204, "[Name Research]", 116, true, CompactHeaderLayout());
    constexpr unsigned kHead = kBoxed | kCentred | kMiddle | kBold;
    constexpr std::uint32_t g = 0xE0E0E0;
    Band& head = f.Page->AddBand(BandKind::Header, "Header1", 64);
    AddMemos(head, {{"Memo_N", "[N_tube]", 110, 0, 28, 48, 11, kHead, g},
                    {"Memo3", "[Name_Research]", 138, 0, 192, 48, 11, kHead, g},
                    {"Memo13", "[Result]", 330, 0, 87.3, 48, 11, kHead, g},
                    {"Memo12", "[Unit]", 417.3, 0, 87.3, 48, 11, kHead, g},
                    {"Memo18", "[Interpretation]", 504.6, 0, 87.3, 48, 11, kHead, g},
                    {"Memo10", "[Interval]", 591.9, 0, 87.3, 48, 11, kHead, g},
                    {"Memo19", "[titul_research]", 110, 48, 570, 16, 11, kBoxed | kMiddle, kNone}});
    Band& detail = f.Page->AddBand(BandKind::DetailData, "DetailData1", 16, f.Rows);
    detail.Stretched = true;
    constexpr unsigned kCell = kBoxed | kCentred | kMiddle;
    AddMemos(detail, {{"Memo_N_tube", "[n_tube]", 110, 0, 28, 16, 11, kCell, kNone},
                      {"Memo_NameResearch", "[name_research]", 138, 0, 192, 16, 11, kBoxed | kMiddle | kNoWrap, kNone},
                      {"Memo15", "[Log]", 330, 0, 87.3, 16, 11, kCell, kNone},
                      {"Memo14", "[unit]", 417.3, 0, 87.3, 16, 11, kCell, kNone},
                      {"Memo17", "[interpretation]", 504.6, 0, 87.3, 16, 11, kCell, kNone},
                      {"Memo23", "[interval]", 591.9, 0, 87.3, 16, 11, kCell, kNone}});
    AddFamilyFooter(*f.Page, 158.6, 112, 548, 87.5, 431, true);
}

// Unknown names also return true, with the empty text set at the start. The shared header names
// are tried first and so win over the ones below.
bool ImmunityReport::GetValue(const std::string& name, std::string& value) {
    value.clear();
    const Imm_Result* record = RecordAt(SampleResults);
    if (!record) return true;
    const Imm_Result& s = *record;
    const int row = RecNo("frxUserDataSet_Count");
    if (HeaderValue(name, s.MedicInfo, s.SampleName, value)) return true;
    if (FixedText(name, {{"Name Research", "NameReport_str"}, {"Name_Research", "NameResearch_str"}, {"Result", "Results_str"},
                         {"Unit", "Unit_str"}, {"Interpretation", "Interpretation_str"}, {"Interval", "Interval_str"},
                         {"Conclusion", "Conclusion_str"}, {"Executed", "Executed_str"}, {"Signature", "Signature_str"}},
                  value))
        return true;
    if (name == "n_tube") value = std::to_string(row + 1);
    else if (name == "name_research") value = "   " + GetLine(s.RowNames, row);
    else if (name == "Log") value = GetLine(s.RowValues, row);
    else if (name == "unit") value = GetLine(s.RowUnits, row);
    else if (name == "interpretation") value = s.Params ? GetLine(s.Params->Marks, row) : std::string();
    else if (name == "interval") value = s.Params ? GetLine(s.Params->Norms, row) : std::string();
    else if (name == "RESULT_ANALYSIS") value = View.AutoRes ? s.MedicInfo.Results_Analysis : s.MedicInfo.Results_Analysis_User;
    else if (name == "titul_research") value = "    " + Text("Titul_research_str");
    return true;
}

// The same template objects come by for row after row, so height and fill are set afresh each
// time; otherwise the tall index row or a coloured mark would carry over to later rows.
void ImmunityReport::BeforePrint(report::Component& o) {
    const int s = RecNo("frxUserDataSet_Sample");
    const Imm_Result* record = RecordAt(SampleResults);
    if (!FamilyLayout(o, s, record ? record->RowCount : 0, "Memo251") || !record) return;
    const int row = RecNo("frxUserDataSet_Count");
    auto* memo = dynamic_cast<report::Memo*>(&o);
    const bool inRow = memo && memo->Parent && memo->Parent->Name == "DetailData1";
    // The index row is printed at twice the height of the others.
    if (inRow) o.Height = row == 12 ? 32 : 16;
    if (o.Name == "Memo17" && memo) {
        // A missing record, a row beyond Colors or a negative entry means no fill; other entries
        // are BGR values and need converting.
        const int colour = record->Params && row >= 0 && row < static_cast<int>(record->Params->Colors.size())
                               ? record->Params->Colors[static_cast<std::size_t>(row)]
                               : -1;
        memo->Fill = colour < 0 ? report::kNoColor : report::FromBgr(static_cast<std::uint32_t>(colour));
    }
}

}  // namespace lumora
