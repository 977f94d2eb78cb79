// The HPV-family report: its records by report type from the result pages' tube and sample
// records, the HLA merge and the AZF loci table, the template, its values and layout rules.
#include "reports/hpv_report.h"

#include <algorithm>
#include <cmath>

#include "analysis/standard_curve.h"
#include "interpretation/family_rows.h"
#include "interpretation/hpv_package.h"
#include "interpretation/name_lookup.h"
#include "interpretation/print_format.h"
#include "interpretation/text_lists.h"
#include "platform/codepage.h"
#include "reports/template_builder.h"
#include "shell/result_text.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

// Three bytes in UTF-8, so it has to be searched for as a string and not as a single char.
constexpr const char* kEnDash = "\xE2\x80\x93";

// The result records separate their entries by tabs; as CR-LF lines they can be read by index with
// GetLine.
std::string LinesOf(std::string_view text) { return ReplaceAllText(text, "\t", "\r\n"); }

// Both HLA reports take either HLA kind. An unknown report type accepts nothing, which leaves the
// report without samples.
bool Accepted(int reportType, int kind) {
    switch (reportType) {
        case kHpvReport: return kind == TestKind::Hpv;
        case kQpReport: return kind == TestKind::QualityPackage;
        case kHlaDqReport:
        case kHlaDrbReport: return kind == TestKind::HlaDq || kind == TestKind::Hla;
        case kAzfReport: return kind == TestKind::Azf;
        case kRhdReport: return kind == TestKind::Rhd;
        case kGenderReport: return kind == TestKind::Gender;
        default: return false;
    }
}

// log10(10^total + 10^value), a total of 0 counting as none.
double AddLg(double total, double value) { return total == 0.0 ? value : std::log10(std::pow(10.0, total) + std::pow(10.0, value)); }

// Looks for a mark anywhere in the sample name, letter case included. The marks are listed with
// Latin letters and with the Cyrillic ones that look the same, because their bytes differ.
bool NamesControl(const std::string& sample) {
    static const char* const marks[] = {"K+", "К+", "K-", "К-", "C-", "C+", "С-", "С+"};
    return std::any_of(std::begin(marks), std::end(marks), [&](const char* m) { return sample.find(m) != std::string::npos; });
}

}  // namespace

// GetValue also forms some keys at run time by adding "_str" to the name asked for, so searching
// for a literal does not show every use of an entry.
const std::vector<const char*>& HpvReportKeys() {
    static const std::vector<const char*> keys = {
        "Form_Caption", "Date_str", "NumTube_str", "NameSample_str", "Age_str", "Sex_str", "Organization_str", "Note_str",
        "Conclusion_str", "Signature_str", "Executed_str", "NameResearch_str", "Results_str", "Physician_str", "NameReport_str",
        "Identifier_str", "Header_RelativeAnalysis_str", "Header_LgRelativeAnalysis_str", "Header_AbsoluteAnalysis_str",
        "Header_LgAbsoluteAnalysis_str", "Header_QualitativeAnalysis_str", "TotalLoad_str", "AZF_Comment_str", "azfResult_0_str",
        "azfResult_1_str", "azfResult_2_str", "azfResult_20_str", "azfResult_21_str", "azfResult_3_str", "azfTitul_str",
        "azfComment_str", "azf_NameResearch_str", "azf_TitulLocus_str", "azf_Result_str", "azf_ResultNorm_str", "azf_ResultDel_str",
        "Rhd_Titul_str", "Rhd_Comment_str", "Rhd_InterpretingResult_str", "Rhd_NameResearch_str", "Rhd_PositiveResult_str",
        "Rhd_NegativeResult_str", "Rhd_InvalidResult_str", "Rhd_UnknownResult_str", "Rhd_PositiveConclusion_str",
        "Rhd_NegativeConclusion_str", "Rhd_UnknownConclusion_str", "Rhd_PosRes_str", "Rhd_NegRes_str", "Rhd_UnknownRes_str",
        "Rhd_PosComment_str", "Rhd_NegComment_str", "Rhd_UnknownComment_str", "Gender_Titul_str", "Gender_Comment_str",
        "Gender_InterpretingResult_str", "Gender_NameResearch_str", "Gender_PositiveResult_str", "Gender_NegativeResult_str",
        "Gender_InvalidResult_str", "Gender_PosComment_str", "Gender_PosRes_str", "Gender_NegRes_str", "Gender_Male_str",
        "Gender_Female_str", "HPV_NameResearch_str", "HPV_comment0_str", "HPV_comment1_str", "HPV_comment2_str", "Invalid_str"};
    return keys;
}

// Handed to LoadTexts as a separate second list, while Text reads both kinds in the same way.
const std::vector<const char*>& HpvReportCommonKeys() {
    static const std::vector<const char*> keys = {"PositiveResult_str", "NegativeResult_str", "CreateXMLReport_str"};
    return keys;
}

// ReportType and TestNumber are set in the initializer list because BuildRecords depends on both.
// The texts must also be loaded by then, since cells are stored as finished words.
HpvReport::HpvReport(AssayReportSource source, int reportType, int testNumber)
    : PatientReport(std::move(source), kHpvFormName), ReportType(reportType), TestNumber(testNumber) {
    LoadTexts(HpvReportKeys(), HpvReportCommonKeys());
    Caption_ = Text("Form_Caption");
    View.AutoRes = false;
    View.ResultInfo = true;
    BuildRecords();
    if (ReportType == kRhdReport || ReportType == kAzfReport) View.ResultInfo = true;
    if (ReportType == kGenderReport) View.ResultInfo = false;
    ReadLabInfoFile();
    AutoGeneration.SampleCount = static_cast<int>(ListItems.size());
}

// The default covers the HPV report itself and any unknown type.
std::string HpvReport::IconFile() const {
    switch (ReportType) {
        case kQpReport: return "multiplex_q.ico";
        case kHlaDqReport:
        case kHlaDrbReport: return "hla.ico";
        case kAzfReport: return "azf.ico";
        case kRhdReport: return "RHD.ico";
        case kGenderReport: return "Gender.ico";
        default: return "hpv_package.ico";
    }
}

// The test names are kept as CR-LF lines and joined here by semicolons, so that they fit on one
// line. The index is not checked.
TestsIniEntry HpvReport::TestsIni(int sample) const {
    const HPV_Result& r = SampleResults[static_cast<std::size_t>(sample)];
    return {r.SampleName, ReplaceAllText(r.TestsText, "\r\n", ";")};
}

// Collects one record per sample group, then applies the steps that need the whole list: ticks,
// HLA merge, AZF table and default conclusions. The merge replaces ListItems and the ticks, so
// anything tied to a list position has to follow it for HLA reports.
void HpvReport::BuildRecords() {
    SampleResults.clear();
    ListItems.clear();
    View.Ticked.clear();
    for (int group = 0; group < Source.SampleGroupCount(); ++group) {
        HPV_Result r;
        r.SampleName = SampleNameOfGroup(Source.SampleGroupName(group));
        r.MedicInfo = NewSampleInfo(Source.DateText, r.SampleName, -1);
        const std::vector<int> tubes = Source.SampleGroupTubes(group);
        // A group without tubes keeps the id -1 and is rejected below.
        if (!tubes.empty()) {
            r.TestIndex = Source.TubeTest(tubes.front());
            r.MedicInfo.id_Test = r.TestIndex;
        }
        // The saved entry supplies the patient data and the user's conclusion. The computed
        // conclusion is cleared so that an old one cannot remain when TubeRows sets none.
        if (const Medic_Info* saved = SavedSampleInfo(Source.MedicInfo, r.SampleName, r.MedicInfo.id_Test, true)) {
            r.MedicInfo = *saved;
            r.MedicInfo.Results_Analysis.clear();
        }
        bool accepted = !tubes.empty();
        std::vector<std::string> testNames;
        // Rhd and gender results are read from the group's record, so one tube is enough and more
        // would only repeat the row.
        const std::size_t examined = ReportType == kRhdReport || ReportType == kGenderReport ? std::min<std::size_t>(tubes.size(), 1) : tubes.size();
        // Stops at the first tube whose test does not fit the report; the whole sample is then
        // dropped, including rows already added.
        for (std::size_t j = 0; j < examined && accepted; ++j) TubeRows(r, group, tubes[j], accepted, testNames);
        if (ReportType == kHpvReport && accepted) {
            const TEST_INFO* test = Source.Test(r.TestIndex);
            if (test && test->Hpv.Sum_HPV) {
                const int m = r.TypeResult;
                // A total of 0 means that nothing was added. For m > 0 the total is changed in
                // place from a logarithm to a plain number, so 3 becomes 1000 and the record's
                // field no longer holds a logarithm afterwards.
                const auto cell = [&](double& total) {
                    if (total == 0.0) return Text("NegativeResult_str");
                    if (m > 0) {
                        total = std::pow(10.0, total);
                        return FormatValueText(m, total);
                    }
                    return FormatValueText(0, total);
                };
                // The total row has no qualitative result, but it needs a line in each of the four
                // columns to keep them aligned.
                r.QualitativeTexts += " \r\n";
                r.AbsoluteTexts += cell(r.TotalAbsoluteLg) + "\r\n";
                r.RelativeTexts += cell(r.TotalRelativeLg) + "\r\n";
                r.TargetNames += Text("TotalLoad_str") + "\r\n";
                ++r.RowCount;
            }
        }
        r.TestsText = JoinLinesCrLf(testNames);
        if (!accepted) continue;
        // After the move r.SampleName can no longer be relied on, so the name is read back from
        // the stored record.
        SampleResults.push_back(std::move(r));
        ListItems.push_back(SampleResults.back().SampleName);
        View.Ticked.push_back(true);
    }
    // The samples of other tests stay in the list and only lose their tick. A negative TestNumber
    // leaves all of them ticked.
    if ((ReportType == kHpvReport || ReportType == kQpReport) && TestNumber >= 0)
        for (int i = 0; i < ResultCount(); ++i)
            if (SampleResults[static_cast<std::size_t>(i)].TestIndex != TestNumber) SetTicked(i, false);
    MergeHlaSamples();
    BuildAzfLociTable();
    // Comes last because TubeRows may have set a computed conclusion. A text entered by the user
    // is not overwritten.
    for (HPV_Result& r : SampleResults)
        if (TrimText(r.MedicInfo.Results_Analysis_User).empty()) r.MedicInfo.Results_Analysis_User = r.MedicInfo.Results_Analysis;
}

// Adds one tube's rows to the record in two passes: the first finds out whether the internal
// control worked, the second writes one line per shown target into each column. The tube must be a
// valid index into TubeResults. If the test does not fit, accepted becomes false and no row is
// added.
void HpvReport::TubeRows(HPV_Result& r, int group, int tube, bool& accepted, std::vector<std::string>& testNames) {
    const BIOCENOSE_ANALYSIS& record = Source.Results->TubeResults[static_cast<std::size_t>(tube)];
    std::string names = LinesOf(record.Text2);
    const std::string values = LinesOf(record.Text1);
    const std::string column3 = LinesOf(record.Text3);
    const std::string column4 = LinesOf(record.Text4);
    const std::uint32_t flags = static_cast<std::uint32_t>(record.Status);
    // Overwritten for each tube, so it ends as the last tube's test, while MedicInfo.id_Test is
    // taken from the first tube or from the saved entry.
    r.TestIndex = Source.TubeTest(tube);
    const TEST_INFO* test = Source.Test(r.TestIndex);
    if (test) r.TypeResult = test->Hpv.Type_Result;
    if (!test || !Accepted(ReportType, test->Type_Analysis)) {
        accepted = false;
        return;
    }
    // Tubes of the same test add its name once, ignoring letter case.
    if (FindNoCase(testNames, test->Name_Test) < 0) testNames.push_back(test->Name_Test);
    // These reports print a single row named after the test, so the tube's own target names are
    // replaced.
    if (ReportType == kHlaDqReport || ReportType == kHlaDrbReport || ReportType == kRhdReport || ReportType == kGenderReport)
        names = test->Name_Test;

    const std::string& table = Source.NameTable;
    // Group results may be shorter than the group list. Without an entry ref is 0 and both texts
    // are empty, so a positive HPV target gets "?" as its relative value.
    const BIOCENOSE_INFO* info =
        Source.Results && group < static_cast<int>(Source.Results->SampleInfo.size()) ? &Source.Results->SampleInfo[static_cast<std::size_t>(group)] : nullptr;
    const double ref = info ? info->Values[1] : 0.0;
    const std::string genotype = info ? info->ResultText : std::string();
    const std::string gridResult = info ? info->Conclusion : std::string();
    const std::vector<std::string> targets = SplitLines(names);

    std::string ic = "?";
    bool anyPositive = false;
    // A separate pass is needed because the control may stand after the targets whose wording
    // depends on it.
    for (std::size_t k = 0; k < targets.size(); ++k) {
        const double v = NumberOf(GetLine(values, static_cast<int>(k)));
        if (IsNameInList(table, targets[k], kInternalControlNames)) ic = v > 0.0 ? "+" : "-";
        if (v > 0.0) anyPositive = true;
    }
    // A silent control counts as failed only if nothing else in the tube is positive. A tube
    // without a control keeps "?" and is not treated as failed.
    const bool icFailed = ic == "-" && !anyPositive;
    const std::string& negative = Text("NegativeResult_str");
    const std::string& invalid = Text("Invalid_str");
    const int m = r.TypeResult;
    const int n = test->Hpv.Coef_Norm;
    const double L = test->Hpv.Min_Border;
    const int T = test->Hpv.Type_Min_Border;
    const bool S = test->Hpv.Sum_HPV;
    // L is a logarithm. With m > 0 it is printed as a plain number, so L = 3 gives "< " and the
    // formatted 1000; otherwise L itself is printed.
    const auto border = [&] { return m > 0 ? "< " + FormatValueText(m, std::pow(10.0, L)) : "< " + PrintFixed(L, 3, 1); };

    for (std::size_t k = 0; k < targets.size(); ++k) {
        const std::string& N = targets[k];
        // The skipped targets still advance k, which also indexes the values, the two text columns
        // and the flags.
        if (IsNameInList(table, N, kInternalControlNames) || IsNameInList(table, N, kMarkerNames)) continue;
        const bool reference = IsNameInList(table, N, kMaterialControlNames);
        if (reference && ReportType == kQpReport) continue;
        // The AZF report leaves out SRY and the reference, so that only loci remain for its table.
        if (ReportType == kAzfReport && (TrimText(N) == "SRY" || N == Source.AzfSryText || reference)) continue;
        // Each target owns four bits: for k = 2 the flags are shifted by 8. In the HPV report bit
        // 1 shows the relative value, bit 2 the absolute one and bit 4 the qualitative one.
        const unsigned bits = (flags >> (4 * k)) & 15u;
        r.TargetNames += N + "\r\n";
        // RowCount is not yet increased here, so it is the index of this very row. BeforePrint
        // uses it to shade the row.
        if (reference) r.ReferenceRow = r.RowCount;
        std::string A = GetLine(values, static_cast<int>(k));
        const double v = NumberOf(A);
        std::string Q = v > 0.0 ? Text("PositiveResult_str") : negative;
        std::string R = N;
        switch (ReportType) {
            case kHpvReport: {
                // With T == 0 the border applies to the measured value, with T == 1 to the
                // relative one further down.
                const bool below = v > 0.0 && v < L && T == 0;
                // Every positive target except the reference enters the total, including those
                // printed only as below the border.
                if (r.ReferenceRow != r.RowCount && S && v > 0.0) r.TotalAbsoluteLg = AddLg(r.TotalAbsoluteLg, v);
                if (v > 0.0 && n > 0) A = PrintFixed(v, 4, 1);
                // The assignments to A run from general to special and the last match wins:
                // number, negative or invalid, border, hidden. A hidden cell gets a space, so its
                // line still exists.
                if (v > 0.0 && m > 0) A = FormatValueText(m, std::pow(10.0, v));
                if (v <= 0.0) A = icFailed ? invalid : negative;
                if (below) A = border();
                if ((bits & 2u) == 0) A = " ";
                if (v <= 0.0) Q = icFailed ? invalid : negative;
                if ((bits & 4u) == 0) Q = " ";
                // The relative value needs a positive target and a positive reference. The
                // reference row itself matches neither branch below and keeps its name unless bit
                // 1 hides it.
                if (v <= 0.0) {
                    R = icFailed ? invalid : negative;
                } else if (ref > 0.0 && !reference) {
                    // Subtracting logarithms divides the loads, and n scales the ratio: n = 5, v =
                    // 3.2 and ref = 4.0 give 4.2, that is 10^5 times the ratio.
                    const double rel = n + (v - ref);
                    const double relR = RoundToTenth(rel);
                    R = PrintFixed(relR, 3, 1);
                    // The power is taken of the rounded logarithm, so the printed number agrees
                    // with the one-decimal form. The border check and the total use the unrounded
                    // value.
                    if (m > 0) R = FormatValueText(m, std::pow(10.0, relR));
                    if (T == 1 && rel < L) R = border();
                    if (below) R = ic == "-" ? invalid : "-";
                    if (S) r.TotalRelativeLg = AddLg(r.TotalRelativeLg, rel);
                } else if (!(ref > 0.0)) {
                    R = "?";
                }
                if ((bits & 1u) == 0) R = " ";
                break;
            }
            case kQpReport: {
                const std::string third = GetLine(column3, static_cast<int>(k));
                R = third;
                // The whole trimmed cell must equal the sign, so a number with a minus in front is
                // left as it is.
                if (TrimText(R) == "+") R = Text("PositiveResult_str");
                if (TrimText(R) == "-" || TrimText(R) == kEnDash) R = negative;
                Q = GetLine(column4, static_cast<int>(k));
                // A plus in column 4 with "4.1" in column 3 gives the positive text followed by "
                // (4.1 Lg)"; without a positive number the text stands alone.
                if (Q.find('+') != std::string::npos) {
                    Q = Text("PositiveResult_str");
                    if (NumberOf(third) > 0.0) Q += " (" + TrimText(third) + " Lg)";
                }
                if (Q.find('-') != std::string::npos || Q.find(kEnDash) != std::string::npos) Q = negative;
                break;
            }
            case kHlaDqReport:
            case kHlaDrbReport: R = SimplifyResultText(genotype, Source.InvalidText); break;
            case kRhdReport: {
                // Each check reads R as the previous one left it. The texts put into R therefore
                // take part in the later searches and should contain none of the signs or words
                // looked for there.
                R = gridResult;
                if (R.find('+') != std::string::npos) {
                    A = Text("Rhd_PositiveResult_str");
                    r.MedicInfo.Results_Analysis = Text("Rhd_PositiveConclusion_str");
                    R = Text("Rhd_PosRes_str");
                }
                if (R.find('-') != std::string::npos) {
                    A = Text("Rhd_NegativeResult_str");
                    r.MedicInfo.Results_Analysis = Text("Rhd_NegativeConclusion_str");
                    R = Text("Rhd_NegRes_str");
                }
                // The test for an empty word is needed because find reports an empty string as
                // present in any text.
                if (!Source.UnknownText.empty() && R.find(Source.UnknownText) != std::string::npos) {
                    A = Text("Rhd_UnknownResult_str");
                    r.MedicInfo.Results_Analysis = Text("Rhd_UnknownConclusion_str");
                    R = Text("Rhd_UnknownRes_str");
                }
                if ((!Source.InvalidText.empty() && R.find(Source.InvalidText) != std::string::npos) || R.find('?') != std::string::npos) {
                    A = Text("Rhd_InvalidResult_str");
                    R = " ";
                }
                // Controls show the bare sign or the invalid text in place of the wording for
                // patients. This uses the group's result text and not its conclusion.
                if (NamesControl(r.SampleName)) {
                    if (genotype.find('+') != std::string::npos) A = "+";
                    if (genotype.find('-') != std::string::npos) A = "-";
                    if (!Source.UnknownText.empty() && genotype.find(Source.UnknownText) != std::string::npos) A = invalid;
                    else if (!Source.InvalidText.empty() && genotype.find(Source.InvalidText) != std::string::npos) A = invalid;
                }
                break;
            }
            case kGenderReport: {
                R = gridResult;
                // The space in front requires the word to start there: were the two words "male"
                // and "female", "male" alone would also be found inside "female".
                if (!Text("Gender_Male_str").empty() && R.find(" " + Text("Gender_Male_str")) != std::string::npos) {
                    A = Text("Gender_PositiveResult_str");
                    R = Text("Gender_PosRes_str");
                }
                if (!Text("Gender_Female_str").empty() && R.find(Text("Gender_Female_str")) != std::string::npos) {
                    A = Text("Gender_NegativeResult_str");
                    R = Text("Gender_NegRes_str");
                }
                // Checked after both sexes, so an invalid mark overrides either of them.
                if ((!Source.InvalidText.empty() && R.find(Source.InvalidText) != std::string::npos) || R.find('?') != std::string::npos) {
                    A = Text("Gender_InvalidResult_str");
                    R = " ";
                }
                // Control samples keep their row, but both result cells are empty.
                if (NamesControl(r.SampleName)) A = R = std::string();
                break;
            }
            default: break;
        }
        // Together with the name added above, each row puts exactly one line into every column; a
        // path that skipped one would shift all later rows.
        r.RelativeTexts += R + "\r\n";
        r.QualitativeTexts += Q + "\r\n";
        r.AbsoluteTexts += A + "\r\n";
        ++r.RowCount;
        // These are assignments, so an HLA record keeps one name and one result however many tubes
        // it has. MergeHlaSamples relies on this when it sets RowCount to 1.
        if (ReportType == kHlaDqReport || ReportType == kHlaDrbReport) {
            r.RelativeTexts = SimplifyResultText(genotype, Source.InvalidText) + "\r\n";
            r.TargetNames = test->Name_Test + "\r\n";
        }
    }
}

// Joins records of the same sample, ignoring letter case, into the first one found. Three records
// of sample "12" become one record with three rows, and the order of first appearance is kept.
void HpvReport::MergeHlaSamples() {
    if (ReportType != kHlaDqReport && ReportType != kHlaDrbReport) return;
    std::vector<HPV_Result> kept;
    std::vector<std::string> names;
    for (HPV_Result& r : SampleResults) {
        const int at = FindNoCase(names, r.SampleName);
        if (at < 0) {
            // Starts the count again from the single line left in the record, whatever number of
            // tubes was counted before.
            r.RowCount = 1;
            names.push_back(r.SampleName);
            kept.push_back(std::move(r));
        } else {
            HPV_Result& first = kept[static_cast<std::size_t>(at)];
            // Only the name and result columns are joined, because BeforePrint hides the other two
            // for HLA reports.
            first.TargetNames += r.TargetNames;
            first.RelativeTexts += r.RelativeTexts;
            ++first.RowCount;
        }
    }
    // The kept records and names were filled side by side, so their indexes agree. The other lists
    // are replaced too, as the old ones still count the merged records.
    SampleResults = std::move(kept);
    ListItems = names;
    View.Ticked.assign(names.size(), true);
}

// Puts the loci into the fixed order of the table and gives the columns a new meaning:
// AbsoluteTexts becomes the region and RelativeTexts the result. It must run once per build, since
// a second run would take region names for results.
void HpvReport::BuildAzfLociTable() {
    if (ReportType != kAzfReport) return;
    static const std::pair<const char*, const char*> loci[] = {
        {"AZFa", "sY86"},   {"AZFa", "sY84"},   {"AZFa", "sY615"},  {"AZFb", "sY127"},  {"AZFb", "sY134"},
        {"AZFb", "sY142"},  {"AZFc", "sY1197"}, {"AZFc", "sY254"},  {"AZFc", "sY255"},  {"AZFc", "sY1291"},
        {"AZFc", "sY1125"}, {"AZFc", "sY1206"}, {"AZFc", "sY242"}};
    for (HPV_Result& r : SampleResults) {
        const std::vector<std::string> names = SplitLines(r.TargetNames);
        // A copy is taken because the loop still reads the values that the new columns will
        // replace.
        const std::string values = r.AbsoluteTexts;
        std::string targets, regions, results;
        for (const auto& [region, locus] : loci) {
            const int at = FindNoCase(names, locus);
            // A locus that the test did not measure gets no row.
            if (at < 0) continue;
            // The last entry of the table closes the text without a line end.
            const bool last = std::string_view(locus) == "sY242";
            const std::string end = last ? "" : "\r\n";
            targets += locus + end;
            regions += region + end;
            results += GetLine(values, at) + end;
        }
        r.TargetNames = targets;
        r.AbsoluteTexts = regions;
        r.RelativeTexts = results;
    }
}

// Lays out one page with the columns of all report types; BeforePrint then hides, moves or widens
// them for the type in use. A renamed memo must be renamed there too, as it is found by name.
void HpvReport::BuildTemplate() {
    using namespace report;
    using namespace report_template;
    const FamilyPage f = AddFamilyPage(frxReport, ResultCount(), 240, "[Name Research]", 116, true, PatientHeaderLayout{});
    Page& page = *f.Page;
    constexpr std::uint32_t g = 0xE0E0E0;
    constexpr unsigned kHead = kBoxed | kCentred | kBold | kMiddle;
    // Memo10 spans the result area from 330 to 658, and three narrower headings lie in its lower
    // half: 110 + 110 + 108 = 328.
    Band& head = page.AddBand(BandKind::Header, "Header1", 52);
    AddMemos(head, {{"Memo_N", "[N_tube]", 110, 4, 28, 48, 11, kHead, g},
                    {"Memo3", "[Name_Research]", 138, 4, 192, 48, 11, kHead, g},
                    {"Memo10", "[Result]", 330, 4, 328, 48, 11, kBoxed | kCentred | kBold, g},
                    {"Memo13", "[Header_ResultRelative]", 330, 28, 110, 24, 11, kHead, kNone},
                    {"Memo12", "[Header_ResultAbs]", 440, 28, 110, 24, 11, kHead, kNone},
                    {"Memo18", "[Header_ResQual]", 550, 28, 108, 24, 11, kHead, kNone},
                    {"Memo23", "[AZF_TitulLocus]", 290, 4, 40, 48, 11, kHead | kHidden, g}});
    Band& detail = page.AddBand(BandKind::DetailData, "DetailData1", 16, f.Rows);
    AddMemos(detail, {{"Memo_N_tube", "[n_tube]", 110, 0, 28, 16, 11, kBoxed | kCentred | kMiddle, kNone},
                      {"Memo_NameResearch", "[name_research]", 138, 0, 192, 16, 11, kBoxed | kMiddle | kNoWrap, kNone},
                      {"Memo15", "[Log(X/KBM)]", 330, 0, 110, 16, 11, kBoxed | kCentred | kMiddle, kNone},
                      {"Memo14", "[X]", 440, 0, 110, 16, 11, kBoxed | kCentred | kMiddle, kNone},
                      {"Memo17", "[Q]", 550, 0, 108, 16, 11, kBoxed | kCentred | kMiddle, kNone},
                      {"Memo24", "[AZF_NameLocus]", 290, 0, 40, 16, 11, kBoxed | kMiddle | kHidden, g}});
    detail.Add<Picture>("Picture_Result", 260, 0, 12, 12);
    // Starts hidden and white; BeforePrint shows and colours it for the AZF report.
    Shape& azf = AddShape(detail, "Shape_azf", 634, 3, 10, 10, 0xFFFFFF);
    azf.Visible = false;
    // The footnote on the loads comes first; the conclusion below it.
    Band& footer = AddFamilyFooter(page, 204, 112, 548, 114, 431, true, 56);
    // Needs kHtml because the footnote can contain a power written with a sup tag.
    AddMemo(footer, {"Memo19", "[azf_comment]", 110, 4, 550, 36, 11, kHtml, kNone});
}

// Answers the bracketed names of the template. It always returns true, and a name or report type
// without a branch gives an empty value, which is how unused headings stay blank.
bool HpvReport::GetValue(const std::string& name, std::string& value) {
    value.clear();
    const HPV_Result* record = RecordAt(SampleResults);
    if (!record) return true;
    const HPV_Result& s = *record;
    const int row = RecNo("frxUserDataSet_Count");
    const auto line = [&](const std::string& text) { return GetLine(text, row); };
    const int type = ReportType;
    const TEST_INFO* test = Source.Test(s.TestIndex);
    if (HeaderValue(name, s.MedicInfo, s.SampleName, value)) return true;
    if (name == "n_tube") {
        // Relies on the order of the report type constants: types from kRhdReport upwards get no
        // row number.
        if (type < kRhdReport) value = std::to_string(row + 1);
    } else if (name == "name_research") {
        if (type == kRhdReport) value = Text("Rhd_NameResearch_str");
        else if (type == kGenderReport) value = Text("Gender_NameResearch_str");
        else {
            value = "   " + line(s.TargetNames);
            if (type == kHlaDqReport || type == kHlaDrbReport) {
                // The test name is cut down to its locus, so a name containing "DRB1" prints as "
                // DRB1". A name with none of the three is printed in full.
                if (value.find("DRB1") != std::string::npos) value = "   DRB1";
                else if (value.find("DQA1") != std::string::npos) value = "   DQA1";
                else if (value.find("DQB1") != std::string::npos) value = "   DQB1";
            }
        }
    } else if (name == "AZF_NameLocus") {
        // BuildAzfLociTable has put the region names into this column.
        if (type == kAzfReport) value = "   " + line(s.AbsoluteTexts);
    } else if (name == "Log(X/KBM)") {
        value = line(s.RelativeTexts);
        if (type == kAzfReport) {
            // The stored code is turned into a word only for printing, because BeforePrint still
            // compares the raw "N" and "DEL" to pick the colour.
            const std::string word = value.find('N') != std::string::npos     ? Text("azf_ResultNorm_str")
                                     : value.find("DEL") != std::string::npos ? Text("azf_ResultDel_str")
                                                                              : Source.InvalidText;
            value = "     " + word;
        }
    } else if (name == "X") {
        value = line(s.AbsoluteTexts);
    } else if (name == "Q") {
        value = line(s.QualitativeTexts);
    } else if (name == "RESULT_ANALYSIS") {
        // With AutoRes the computed conclusion is printed, otherwise the text the user may have
        // edited.
        value = View.AutoRes ? s.MedicInfo.Results_Analysis : s.MedicInfo.Results_Analysis_User;
    } else if (name == "Header_ResultAbs") {
        if (type == kHpvReport) value = Text(s.TypeResult == 0 ? "Header_LgAbsoluteAnalysis_str" : "Header_AbsoluteAnalysis_str");
        else if (type == kQpReport) value = "Cp";
        else if (type == kRhdReport) value = Text("Rhd_InterpretingResult_str");
        else if (type == kGenderReport) value = Text("Gender_InterpretingResult_str");
    } else if (name == "Header_ResultRelative") {
        // The asterisk refers to the footnote that "azf_comment" starts with the same sign.
        if (type == kHpvReport) value = Text(s.TypeResult == 0 ? "Header_LgRelativeAnalysis_str" : "Header_RelativeAnalysis_str") + "*";
        else if (type == kQpReport) value = "Качественный";
        else if (type == kRhdReport || type == kGenderReport) value = Source.ResultWord;
    } else if (name == "Header_ResQual") {
        if (type == kHpvReport) value = Text("Header_QualitativeAnalysis_str");
    } else if (name == "Name Research") {
        // Indexed by report type, so the entries must follow the order of the constants. The two
        // empty ones belong to the HLA types, which take the fixed text instead.
        static const char* const keys[] = {"HPV_NameResearch_str", "NameReport_str", "", "", "azfTitul_str", "Rhd_Titul_str", "Gender_Titul_str"};
        value = type == kHlaDqReport || type == kHlaDrbReport ? std::string("HLA_DQ, HLA_DRB") : Text(keys[std::clamp(type, 0, 6)]);
    } else if (name == "comment_research") {
        if (type == kHpvReport) value = test ? test->Name_Test : std::string();
        else if (type == kAzfReport) value = Text("azfComment_str");
        else if (type == kRhdReport) value = Text("Rhd_Comment_str");
        else if (type == kGenderReport) value = Text("Gender_Comment_str");
    } else if (name == "Name_Research") {
        value = Text(type == kAzfReport ? "azf_NameResearch_str" : "NameResearch_str");
    } else if (name == "AZF_TitulLocus") {
        value = Text("azf_TitulLocus_str");
    } else if (name == "Result") {
        if (type == kAzfReport) value = Text("azf_Result_str");
        else if (type != kRhdReport && type != kGenderReport) value = Text("Results_str");
    } else if (name == "Conclusion" || name == "Executed" || name == "Signature") {
        // The name itself forms the key, for example "Executed" gives "Executed_str".
        value = Text(name + "_str");
    } else if (name == "azf_comment") {
        if (type == kHpvReport) {
            const int n = test ? test->Hpv.Coef_Norm : 0;
            // Names the scale that TubeRows adds as n: 0 prints "1", 1 prints "10" and 5 prints 10
            // with a raised 5.
            const std::string P = n == 0 ? "1" : n == 1 ? "10" : "10<sup>" + std::to_string(n) + "</sup>";
            value = "* " + Text("HPV_comment0_str") + P + " " + Text(n != 0 ? "HPV_comment1_str" : "HPV_comment2_str");
            if (test && test->Hpv.Type_Result == 0) value += " (Lg)";
        } else if (type == kRhdReport) {
            value = Text("Rhd_PosComment_str");
        } else if (type == kGenderReport) {
            value = Text("Gender_PosComment_str");
        }
    }
    return true;
}

// Adapts each object by name just before it is printed. The rules run from general to
// type-specific and several touch the same object, so the last assignment wins and their order
// matters.
void HpvReport::BeforePrint(report::Component& o) {
    const int s = RecNo("frxUserDataSet_Sample");
    const HPV_Result* record = RecordAt(SampleResults);
    if (!FamilyLayout(o, s, record ? record->RowCount : 0, "Memo251") || !record) return;
    const int type = ReportType;
    // These groups share layout rules: hla covers both HLA types, fetal covers Rhd and gender, and
    // family covers every type from kQpReport to kAzfReport. The range tests depend on the order
    // of the constants.
    const bool hla = type == kHlaDqReport || type == kHlaDrbReport;
    const bool fetal = type == kRhdReport || type == kGenderReport;
    const bool family = type >= kQpReport && type <= kAzfReport;
    const std::string& n = o.Name;
    auto* memo = dynamic_cast<report::Memo*>(&o);
    if (n == "Memo_ResultInfo" && View.ResultInfo) o.Height = fetal ? 278 : 106;
    // The footer must have room for Memo_ResultInfo, so both heights depend on the same two
    // conditions.
    if (n == "Footer1") o.Height = View.ResultInfo ? (fetal ? 412 : 188) : 55;
    if (n == "Picture_Result") o.Visible = false;
    // Set on every call in both directions, so the grey of the reference row does not stay on the
    // memo for the next row.
    if (memo && memo->Parent && memo->Parent->Name == "DetailData1")
        memo->Fill = RecNo("frxUserDataSet_Count") == record->ReferenceRow ? report::Rgb(0xE0E0E0) : report::kNoColor;
    if ((n == "Memo12" || n == "Memo13" || n == "Memo18") && family) o.Visible = false;
    if (n == "Memo_ResultInfo" && type == kAzfReport) o.Width = 520;
    // With the three lower headings hidden, the title is centred over the full height of its cell.
    if (n == "Memo10" && memo && family) {
        memo->V = report::VAlign::Center;
        if (type == kAzfReport) {
            o.Left = 330;
            o.Width = 300;
        }
    }
    if (n == "Memo17") {
        if (type == kQpReport) {
            o.Left = 380;
            o.Width = 278;
        } else if (type >= kHlaDqReport && type <= kAzfReport) {
            o.Visible = false;
        }
    }
    if (n == "Memo14" && family) o.Visible = false;
    // The quality package report prints its result in Memo17, so this column is hidden. HLA has
    // only this one result and stretches it over all three columns: 330 + 328 = 658.
    if (n == "Memo15") {
        if (type == kQpReport) o.Visible = false;
        if (hla) {
            o.Left = 330;
            o.Width = 328;
        }
        if (type == kAzfReport && memo) {
            o.Left = 330;
            o.Width = 300;
            memo->H = report::HAlign::Center;
        }
    }
    // The band and the cells below use the same heights, 32 for HLA and 72 for Rhd and gender.
    // Change them together, or cells and band no longer match.
    if (n == "DetailData1") o.Height = hla ? 32 : fetal ? 72 : 16;
    if ((n == "Memo_N_tube" || n == "Memo_NameResearch" || n == "Memo15" || n == "Memo17" || n == "Memo14")) {
        if (hla) o.Height = 32;
        if (fetal) {
            o.Height = 72;
            if (memo) memo->H = report::HAlign::Center;
        }
    }
    if ((n == "Memo_N" || n == "Memo3" || n == "Memo10") && type >= kQpReport && type <= kHlaDrbReport) o.Height = 24;
    // Shown for exactly those types for which GetValue supplies a footnote.
    if (n == "Memo19") o.Visible = type == kHpvReport || fetal;
    if (n == "Shape_azf") {
        // The cast is unchecked and relies on the name "Shape_azf" being given only to a Shape.
        auto* shape = static_cast<report::Shape*>(&o);
        shape->Visible = type == kAzfReport;
        if (type == kAzfReport) {
            shape->Left = 472;
            if (!View.BlackWhite) {
                const std::string result = TrimText(GetLine(record->RelativeTexts, RecNo("frxUserDataSet_Count")));
                // The constants are in blue-green-red order: DEL is red, N is green and anything
                // else yellow. In black and white the fill is left alone.
                shape->Fill = report::FromBgr(result == "DEL" ? 0x0000FF : result == "N" ? 0x00FF00 : 0x00FFFF);
            }
        }
    }
    // The name column takes over the place of the hidden one: 138 + 242 = 380, and 380 + 278 = 658
    // keeps the right edge.
    if (type == kQpReport) {
        if (n == "Memo3" || n == "Memo_NameResearch") o.Width = 242;
        if (n == "Memo10") {
            o.Left = 380;
            o.Width = 278;
        }
    }
    // There is no common title row here, so the two headings move up and fill the whole height.
    // The second column also covers the hidden third one: 440 + 218 = 658.
    if (fetal) {
        if (n == "Memo13") {
            o.Top = 4;
            o.Height = 48;
        }
        if (n == "Memo18" || n == "Memo_N" || n == "Memo_N_tube" || n == "Memo17") o.Visible = false;
        if (n == "Memo12") {
            o.Top = 4;
            o.Height = 48;
            o.Width = 218;
        }
        if (n == "Memo14") o.Width = 218;
    }
    // These values replace the earlier ones and give three equal columns: 138 + 164 = 302, 302 +
    // 164 = 466, 466 + 164 = 630. The coloured shape at 472 falls inside the last one.
    if (type == kAzfReport) {
        if (n == "Memo3" || n == "Memo_NameResearch") o.Width = 164;
        if (n == "Memo10" || n == "Memo15") {
            o.Left = 466;
            o.Width = 164;
        }
        if (n == "Memo23" || n == "Memo24") {
            o.Left = 302;
            o.Width = 164;
            o.Visible = true;
        }
    } else if (n == "Memo23" || n == "Memo24") {
        // The region column overlaps the name column from 290 to 330, so it must stay hidden for
        // other types.
        o.Visible = false;
    }
    // Reports made by automatic generation are printed without the page footer.
    if (AutoGeneration.Enabled && n == "PageFooter1") o.Visible = false;
}

}  // namespace lumora
