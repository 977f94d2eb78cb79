/*
 * Turns the tubes of a run into one record per sample name and feeds these records to a printed
 * report. The constructor loads the texts and calls BuildRecords, which fills the records through
 * AddTube and then composes conclusions (onco-genetics mode) or gathers lines under headings (SNP
 * mode). A record keeps its result lines as parallel CR-LF texts, so line n of one belongs to line
 * n of the others. BuildTemplate places named objects; GetValue supplies their bracketed fields
 * and BeforePrint adjusts place, size and colour for the current sample and row.
 */
#include "reports/snp_report.h"

#include <algorithm>

#include "interpretation/text_lists.h"
#include "platform/codepage.h"
#include "reports/template_builder.h"
#include "shell/text_lines.h"
#include "analysedrun/analysis_view.h"

namespace lumora {

namespace {

constexpr const char* kChek2Combined = "CHEK2:1100delC/IVS2+1G>A";
constexpr const char* kChek2Homozygous = "CHEK2:470T>C(Ile157Thr)";

// An empty line is added too, as a bare CR-LF, and still takes a number, which keeps parallel
// texts aligned when a line has no second allele.
void AddLine(std::string& text, const std::string& line) { text += line + "\r\n"; }

// find reports an empty part at position 0, so without the first test an empty invalid marker
// would match every genotype.
bool Contains(const std::string& text, const std::string& part) { return !part.empty() && text.find(part) != std::string::npos; }

}  // namespace

std::string ReorderLines(const std::string& text, const std::vector<int>& order) {
    std::string out;
    for (const int n : order) out += GetLine(text, n) + "\r\n";
    return out;
}

// Handed to LoadTexts by the constructor. Keys put together at run time belong here as well:
// GetValue makes "Conclusion_str" from the field name "Conclusion".
const std::vector<const char*>& SnpReportKeys() {
    static const std::vector<const char*> keys = {
        "Form_Caption", "Date_str", "NumTube_str", "NameSample_str", "Age_str", "Sex_str", "Organization_str", "Note_str",
        "Physician_str", "Conclusion_str", "Signature_str", "Executed_str", "NameResearch_str", "Results_str", "Genotype_str",
        "Comment_str", "NameReport_str", "NameReport_Oncogen_str", "NameReport_OncogenCHEK2_str", "Identifier_str",
        "Comment_0_str", "Comment_1_str", "ResultInfo_norm_BRCA1_0", "ResultInfo_norm_BRCA1_1", "ResultInfo_attention_BRCA1_00",
        "ResultInfo_attention_BRCA1_10", "ResultInfo_attention_BRCA1_20", "ResultInfo_attention_CHEK2_00",
        "ResultInfo_attention_CHEK2_10", "ResultInfo_attention_BRCA1_01", "ResultInfo_attention_CHEK2_01",
        "ResultInfo_attention_CHEK2_11", "ResultInfo_attention_BRCA1_2", "ResultInfo_attention_CHEK2_2",
        "ResultInfo_invalid_BRCA1_0", "NewAttention_str", "Attention_BRCA_0_str", "Attention_BRCA_1_str", "Titul_ConvertDialog_str"};
    return keys;
}

// The texts must be loaded before BuildRecords, which composes comments, conclusions and the
// duplicate message from Text() and stores them as finished strings.
SnpReport::SnpReport(AssayReportSource source, bool oncoGeneticsMode)
    : PatientReport(std::move(source), kSnpFormName), OncoGeneticsMode(oncoGeneticsMode) {
    LoadTexts(SnpReportKeys(), {});
    Caption_ = Text("Form_Caption");
    View.AutoRes = false;
    View.ResultInfo = true;
    BuildRecords();
}

TestsIniEntry SnpReport::TestsIni(int sample) const {
    const SNP_Result& r = SampleResults[static_cast<std::size_t>(sample)];
    return {r.SampleName, r.TestsText};
}

// The order of the stages matters: tubes first, because a conclusion needs all lines of its
// sample; then the user's conclusion, copied from the automatic one only where it is blank; the
// BRCA check last, because it empties both.
void SnpReport::BuildRecords() {
    SampleResults.clear();
    View.Ticked.clear();
    DuplicateMessage.clear();
    const AnalysisFrameData* frame = Source.Frame;
    if (!frame) return;
    std::vector<std::string> names;
    for (int i = 0; i < Source.Plate.TubeCount && i < kMaxTubes; ++i) {
        const int t = TubeAtPosition(i, Source.Modes, Source.Plate, Source.ProtocolRowWell);
        if (t < 0 || t >= Source.TubeCount()) continue;
        const auto tube = static_cast<std::size_t>(t);
        const std::string& name = frame->TubeName[tube];
        const TEST_INFO* test = Source.Test(frame->TubeTest[tube]);
        if (frame->TubeUsed[tube] == 0 || TrimText(name).empty() || !test) continue;
        // The list of names runs parallel to SampleResults and View.Ticked, so one index serves
        // all three. Names that differ only in case, such as s1 and S1, share a record under the
        // spelling met first.
        int at = FindNoCase(names, name);
        if (at < 0) {
            at = static_cast<int>(names.size());
            names.push_back(name);
            SNP_Result r;
            r.SampleName = name;
            r.MedicInfo = NewSampleInfo(Source.DateText, name, frame->TubeTest[tube]);
            // Saved details replace the fresh ones. Their automatic conclusion is emptied because
            // the onco-genetics pass below appends to that field; the user's own conclusion is
            // kept.
            if (const Medic_Info* saved = SavedSampleInfo(Source.MedicInfo, name, frame->TubeTest[tube], false)) {
                r.MedicInfo = *saved;
                r.MedicInfo.Results_Analysis.clear();
            }
            SampleResults.push_back(std::move(r));
            View.Ticked.push_back(true);
        }
        // In onco-genetics mode only tests with bit 2 set in Type_MC_Analysis give lines. The
        // record exists before this check, so a sample whose tests all lack the bit is still
        // listed, with LineCount 0.
        if (!OncoGeneticsMode || (test->Type_MC_Analysis & 2) != 0) AddTube(SampleResults[static_cast<std::size_t>(at)], *test, t);
    }
    ReadLabInfoFile();
    if (OncoGeneticsMode) {
        for (SNP_Result& r : SampleResults) r.MedicInfo.Results_Analysis += AutomaticConclusion(r);
        View.ResultInfo = true;
    }
    if (!OncoGeneticsMode)
        for (SNP_Result& r : SampleResults) GroupLines(r);
    for (SNP_Result& r : SampleResults)
        if (TrimText(r.MedicInfo.Results_Analysis_User).empty()) r.MedicInfo.Results_Analysis_User = r.MedicInfo.Results_Analysis;
    if (OncoGeneticsMode) {
        // A BRCA test name met twice in one sample, ignoring case, unticks the sample and empties
        // both conclusions. The break after the first hit keeps its name from entering the message
        // twice.
        std::vector<std::string> doubled;
        for (int i = 0; i < ResultCount(); ++i) {
            SNP_Result& r = SampleResults[static_cast<std::size_t>(i)];
            const std::vector<std::string> lines = SplitLines(r.TestsText);
            for (std::size_t k = 0; k < lines.size(); ++k) {
                if (lines[k].find("BRCA") == std::string::npos) continue;
                const std::vector<std::string> before(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(k));
                if (FindNoCase(before, lines[k]) < 0) continue;
                doubled.push_back(r.SampleName);
                SetTicked(i, false);
                r.MedicInfo.Results_Analysis.clear();
                r.MedicInfo.Results_Analysis_User.clear();
                break;
            }
        }
        if (!doubled.empty()) DuplicateMessage = Text("Attention_BRCA_0_str") + " " + JoinItems(doubled, ", ") + Text("Attention_BRCA_1_str");
    }
    AutoGeneration.SampleCount = ResultCount();
}

// Adds one result line per tube, or two for the combined CHEK2 test, and in onco-genetics mode
// collects what AutomaticConclusion needs. The call "+" stands for twice the first allele, "-" for
// twice the second and "+-" for one of each.
void SnpReport::AddTube(SNP_Result& r, const TEST_INFO& test, int tube) {
    const std::string& N = test.Name_Test;
    AddLine(r.TestsText, N);
    // Chek2Report belongs to the whole report, not to one sample, and selects its title and
    // closing text. It is set before the loop below because H reads it.
    if (OncoGeneticsMode && N == kChek2Homozygous) Chek2Report = true;
    const std::string& invalid = Source.InvalidText;
    const std::string G = Source.Frame->McGenotype[static_cast<std::size_t>(tube)];
    struct ResultLine {
        std::string Name, Genotype, A, B;
    };
    std::vector<ResultLine> lines;
    // One tube answers for two mutations, so its call is split: "+" gives "+" on both lines, "-"
    // marks 1100delC as "+-" and leaves the other "+", and "+-" does the reverse. Any other call
    // keeps the start value, the invalid marker or "?".
    if (OncoGeneticsMode && N == kChek2Combined) {
        Chek2Report = true;
        const std::string start = Contains(G, invalid) ? invalid : std::string("?");
        ResultLine first{"CHEK2:1100delC", start, "Ins", "Del"};
        ResultLine second{"CHEK2:IVS2+1G>A", start, "G", "A"};
        const std::string g = TrimText(G);
        if (g == "+") first.Genotype = second.Genotype = "+";
        else if (g == "-") {
            first.Genotype = "+-";
            second.Genotype = "+";
        } else if (g == "+-") {
            first.Genotype = "+";
            second.Genotype = "+-";
        }
        lines = {first, second};
    } else {
        lines.push_back({N, G, test.Names_Mutation[0], test.Names_Mutation[1]});
    }
    for (ResultLine& line : lines) {
        const std::string g = TrimText(line.Genotype);
        const bool undetermined = line.Genotype.find('?') != std::string::npos;
        const bool isInvalid = !invalid.empty() && g == TrimText(invalid);
        // H marks the call "-" of the 470T>C test, the one case in which "-" goes to
        // AttentionLines, with a text of its own, and not to the normal genes.
        const bool H = Chek2Report && N.find(kChek2Homozygous) != std::string::npos && g == "-";
        if (OncoGeneticsMode) {
            if (undetermined || isInvalid) r.InvalidTests += (r.InvalidTests.empty() ? "" : ", ") + line.Name;
            const std::size_t colon = line.Name.find(':');
            const std::string gene = colon == std::string::npos ? line.Name : line.Name.substr(0, colon);
            const std::string mutation = colon == std::string::npos ? line.Name : line.Name.substr(colon + 1);
            if (g == "+" || (g == "-" && !H)) {
                std::vector<std::string> genes = SplitLines(r.NormGenes);
                const int known = FindNoCase(genes, gene);
                if (known < 0) {
                    AddLine(r.NormGenes, gene);
                    AddLine(r.NormMutations, mutation);
                } else {
                    PutLine(r.NormMutations, GetLine(r.NormMutations, known) + ", " + mutation, known);
                }
            }
            if (g == "+-" || H)
                AddLine(r.AttentionLines, " " + mutation + " " + Text("ResultInfo_attention_BRCA1_01") + " " + gene + " " +
                                              Text(H ? "ResultInfo_attention_CHEK2_11" : "ResultInfo_attention_CHEK2_01"));
        }
        std::string a = "?", b, comment;
        std::string genotype = line.Genotype;
        if (undetermined) {
            comment = " ";
        } else if (isInvalid) {
            a = line.Genotype;
            comment = " ";
        } else if (g == "+-") {
            a = line.A;
            b = line.B;
            comment = Text("Comment_1_str");
        } else if (g == "+") {
            a = b = line.A;
            comment = Text("Comment_0_str");
        } else if (g == "-") {
            a = b = line.B;
            comment = Text(H || OncoGeneticsMode ? "Comment_1_str" : "Comment_0_str");
            // H is stored as "+-", so BeforePrint colours the line as a finding although both
            // alleles are the second one. In onco-genetics mode any other "-" sets NewAttention,
            // which replaces the sample's whole conclusion by a single text.
            if (H) genotype = "+-";
            else if (OncoGeneticsMode) r.NewAttention = true;
        }
        // From here on each text gets exactly one line per pass, even an empty one; leaving one
        // out would shift its later lines against the others.
        AddLine(r.Genotypes, genotype);
        AddLine(r.TestNames, line.Name);
        AddLine(r.AlleleA, a);
        AddLine(r.AlleleB, b);
        AddLine(r.Comments, comment);
        ++r.LineCount;
        AddLine(r.ManualTexts, test.Manual_Test);
        std::string group;
        // The heading comes from the test's manual text: "x $Groups=Lipids$ y" gives "Lipids". The
        // 8 is the length of "$Groups=", and erase drops at most 100 characters from the closing
        // '$' on. Without a name the group becomes "...", which GroupLines and GetValue read as no
        // heading.
        const std::size_t mark = test.Manual_Test.find("$Groups=");
        if (mark != std::string::npos) {
            group = TrimText(test.Manual_Test.substr(mark + 8));
            const std::size_t end = group.find('$');
            if (end != std::string::npos) group = TrimText(group.erase(end, 100));
        }
        AddLine(r.GroupNames, group.empty() ? std::string("...") : group);
        AddLine(r.GroupStarts, "0");
    }
}

std::string SnpReport::AutomaticConclusion(const SNP_Result& r) const {
    std::string text;
    for (const std::string& L : SplitLines(r.AttentionLines)) {
        // The checks run from top to bottom and the last match wins, so a finding that contains
        // both 185 and 5382 gets the 5382 text. The search covers the whole line, gene and joining
        // text included, not the mutation alone.
        const char* prefix = nullptr;
        for (const char* code : {"185", "4153", "3819", "3875", "2080", "6174"})
            if (L.find(code) != std::string::npos) prefix = "ResultInfo_attention_BRCA1_00";
        if (L.find("5382") != std::string::npos) prefix = "ResultInfo_attention_BRCA1_10";
        if (L.find("300") != std::string::npos) prefix = "ResultInfo_attention_BRCA1_20";
        if (L.find("1100delC") != std::string::npos) prefix = "ResultInfo_attention_CHEK2_00";
        if (L.find("IVS2+1G>A") != std::string::npos || L.find("470T>C") != std::string::npos) prefix = "ResultInfo_attention_CHEK2_10";
        if (prefix) text += Text(prefix) + L + "\r\n";
    }
    const std::vector<std::string> genes = SplitLines(r.NormGenes);
    if (!genes.empty()) {
        text += "\r\n" + Text("ResultInfo_norm_BRCA1_0");
        for (std::size_t j = 0; j < genes.size(); ++j)
            text += (j > 0 ? "," : "") + std::string(" ") + genes[j] + "(" + GetLine(r.NormMutations, static_cast<int>(j)) + ")";
        text += " " + Text("ResultInfo_norm_BRCA1_1") + "\r\n";
    }
    if (!r.InvalidTests.empty()) text += "\r\n" + Text("ResultInfo_invalid_BRCA1_0") + " " + r.InvalidTests + ".\r\n";
    if (!r.AttentionLines.empty()) text += "\r\n" + Text(Chek2Report ? "ResultInfo_attention_CHEK2_2" : "ResultInfo_attention_BRCA1_2");
    // Replaces everything composed above, so it has to stay the last step.
    if (r.NewAttention) text = Text("NewAttention_str");
    return text;
}

// Groups keep the order in which they first appear, and lines keep their order within a group.
// Groups A, B, A give the line order 0, 2, 1 and the starts 1, 0, 1.
void SnpReport::GroupLines(SNP_Result& r) const {
    std::vector<std::string> groups;
    for (int n = 0; n < r.LineCount; ++n) {
        const std::string g = GetLine(r.GroupNames, n);
        if (std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
    }
    if (groups.size() == 1 && TrimText(groups.front()) == "...") {
        r.GroupStarts.clear();
        for (int n = 0; n < r.LineCount; ++n) AddLine(r.GroupStarts, "0");
        return;
    }
    std::vector<int> order;
    r.GroupStarts.clear();
    for (const std::string& g : groups) {
        bool first = true;
        for (int n = 0; n < r.LineCount; ++n) {
            if (GetLine(r.GroupNames, n) != g) continue;
            order.push_back(n);
            AddLine(r.GroupStarts, first ? "1" : "0");
            first = false;
        }
    }
    // GroupStarts is not in this list because the loop above wrote it in the new order already. A
    // further text with one line per result must be added here to stay in step.
    for (std::string* text : {&r.TestNames, &r.Genotypes, &r.AlleleA, &r.AlleleB, &r.Comments, &r.ManualTexts, &r.GroupNames})
        *text = ReorderLines(*text, order);
}

// Laid out for both modes; BeforePrint reshapes the columns. The table runs from 44 to 642, as 28
// + 416 + 154 = 598. Object names tie it to BeforePrint and bracketed names to GetValue, so a
// renaming has to be made on both sides.
void SnpReport::BuildTemplate() {
    using namespace report;
    using namespace report_template;
    PatientHeaderLayout layout;
    layout.SexLabel = "Memo151";
    layout.LabelLeft = 44;
    layout.ValueLeft = 144;
    layout.FirstTop = 62;
    layout.IdentifierTop = 184;
    layout.LogoLeft = 552;
    layout.LogoTop = 0;
    layout.LogoWidth = 90;
    layout.LogoHeight = 86;
    layout.LabLeft = 440;
    layout.LabTop = 92;
    layout.LabWidth = 202;
    layout.LabHeight = 88;
    const FamilyPage f = AddFamilyPage(frxReport, ResultCount(), 204, "[Name_Report]", 44, false, layout);
    Page& page = *f.Page;
    constexpr unsigned kHead = kBoxed | kCentred | kMiddle | kBold;
    constexpr std::uint32_t silver = 0xC0C0C0;
    Band& head = page.AddBand(BandKind::Header, "Header1", 40);
    AddMemos(head, {{"Memo_N", "[N_tube]", 44, 4, 28, 36, 11, kHead, silver},
                    {"Memo3", "[Name_Research]", 72, 4, 416, 36, 11, kHead, silver},
                    {"Memo10", "[Result]", 488, 4, 154, 18, 11, kHead, silver},
                    {"Memo12", "[Genotype]", 488, 22, 100, 18, 11, kHead, silver},
                    {"Memo13", "[Cp]", 588, 22, 54, 18, 11, kHead, silver}});
    Band& detail = page.AddBand(BandKind::DetailData, "DetailData1", 48, f.Rows);
    AddMemo(detail, {"Memo_Groups", "[Groups]", 44, 0, 598, 20, 11, kCentred | kMiddle | kItalic | kBoxed, 0xFFFFE1});
    AddMemos(detail, {{"Memo_N_tube", "[n_tube]", 44, 20, 28, 28, 11, kBoxed | kCentred | kMiddle, kNone},
                      {"Memo_NameResearch", "[name_research]", 72, 20, 416, 28, 11, kBoxed | kMiddle | kNoWrap, kNone}});
    Memo& a = AddMemo(detail, {"Memo_ResultA", "[result_A]", 488, 20, 50, 28, 11, kBold | kRight | kMiddle | kNoWrap, 0xA6CAF0});
    a.Border.Left = a.Border.Top = a.Border.Bottom = true;
    Memo& b = AddMemo(detail, {"Memo_ResultB", "[result_B]", 538, 20, 50, 28, 11, kBold | kMiddle | kNoWrap, 0xB9FFB9});
    b.Border.Right = b.Border.Top = b.Border.Bottom = true;
    AddMemo(detail, {"Memo14", "[result_Cp]", 588, 20, 54, 28, 11, kBoxed | kCentred | kMiddle, kNone});
    AddFamilyFooter(page, 244, 44, 598, 168, 412, false);
}

// Returns false for an unknown name or when there is no current sample. Case matters in the names:
// "Name_Research" is the column caption, "name_research" the test of the row.
bool SnpReport::GetValue(const std::string& name, std::string& value) {
    const SNP_Result* record = RecordAt(SampleResults);
    if (!record) return false;
    const SNP_Result& s = *record;
    const int row = RecNo("frxUserDataSet_Count");
    const auto line = [&](const std::string& text) { return GetLine(text, row); };
    const std::string& invalid = Source.InvalidText;
    if (HeaderValue(name, s.MedicInfo, s.SampleName, value)) return true;
    if (name == "n_tube") value = std::to_string(row + 1);
    else if (name == "name_research") {
        value = "   " + line(s.TestNames);
        if (OncoGeneticsMode) value += "   " + line(s.ManualTexts);
    } else if (name == "result_A") {
        // In onco-genetics mode both alleles share this cell, as in "Ins / Del", and result_B
        // carries the comment. An undetermined line would read "? / ", so it is cut down to "?",
        // and an invalid one to the marker.
        value = line(s.AlleleA);
        if (OncoGeneticsMode) {
            value += " / " + line(s.AlleleB);
            if (value.find('?') != std::string::npos) value = "?";
            else if (Contains(value, invalid)) value = invalid;
        }
    } else if (name == "result_B") value = OncoGeneticsMode ? line(s.Comments) : line(s.AlleleB);
    else if (name == "result_Cp") value.clear();
    else if (name == "RESULT_ANALYSIS") value = View.AutoRes ? s.MedicInfo.Results_Analysis : s.MedicInfo.Results_Analysis_User;
    else if (name == "Name_Research") value = Text("NameResearch_str");
    else if (name == "Result") value = Text("Results_str");
    else if (name == "Genotype") value = Text("Genotype_str");
    else if (name == "Conclusion" || name == "Executed" || name == "Signature") value = Text(name + "_str");
    else if (name == "Name_Report")
        value = Text(!OncoGeneticsMode ? "NameReport_str" : Chek2Report ? "NameReport_OncogenCHEK2_str" : "NameReport_Oncogen_str");
    else if (name == "Cp") value = OncoGeneticsMode ? Text("Comment_str") : std::string();
    else if (name == "Groups") {
        value = TrimText(line(s.GroupNames));
        if (value == "..." || OncoGeneticsMode || line(s.GroupStarts).find('0') != std::string::npos) value.clear();
    } else return false;
    return true;
}

// Works in a fixed order: geometry, FamilyLayout, hiding, colours. Heights and tops are set both
// ways, to 20 and back to 0, because the same object serves rows with and without a group heading.
void SnpReport::BeforePrint(report::Component& o) {
    const SNP_Result* record = RecordAt(SampleResults);
    const int row = RecNo("frxUserDataSet_Count");
    const std::string& n = o.Name;
    auto* memo = dynamic_cast<report::Memo*>(&o);
    // The group heading opens a group's first line (SNP mode).
    const bool heading = record && !OncoGeneticsMode && GetLine(record->GroupStarts, row).find('0') == std::string::npos;
    if (n == "Memo_Groups") o.Height = heading ? 20 : 0;
    if (n == "Memo_N_tube" || n == "Memo_NameResearch" || n == "Memo_ResultA" || n == "Memo_ResultB" || n == "Memo14")
        o.Top = heading ? 20 : 0;
    if (n == "DetailData1") o.Height = heading ? 48 : 28;
    // This mode has two wide result columns and no third: 72 + 280 = 352, 352 + 145 = 497 and 497
    // + 145 = 642, the right edge of the table.
    if (OncoGeneticsMode) {
        if (n == "Memo10") o.Height = 0;
        if (n == "Memo3" || n == "Memo_NameResearch") o.Width = 280;
        if (n == "Memo12" || n == "Memo13") {
            o.Top = 4;
            o.Height = 36;
            o.Width = 145;
            o.Left = n == "Memo12" ? 352 : 497;
        }
        if ((n == "Memo_ResultA" || n == "Memo_ResultB") && memo) {
            const bool isA = n == "Memo_ResultA";
            o.Left = isA ? 352 : 497;
            o.Width = 145;
            if (isA) memo->Border.Right = true;
            else memo->Border.Left = true;
            memo->H = report::HAlign::Center;
            memo->Fill = report::kNoColor;
            memo->TextFont.Bold = false;
        }
        if (n == "Memo14" && memo) {
            o.Width = 0;
            memo->Border.Left = memo->Border.Right = false;
        }
    } else {
        // The third column's width goes to the allele cells: 488 + 77 = 565 and 565 + 77 = 642.
        if (n == "Memo13" || n == "Memo14") {
            o.Width = 0;
            o.Left = 642;
        }
        if (n == "Memo12") o.Width = 154;
        if (n == "Memo_ResultA") o.Width = 77;
        if (n == "Memo_ResultB") {
            o.Width = 77;
            o.Left = 565;
        }
    }
    const int s = RecNo("frxUserDataSet_Sample");
    if (!FamilyLayout(o, s, record ? record->LineCount : 0, "Memo151") || !record) return;
    // Objects left without a size show nothing.
    if (o.Width <= 0.0 || o.Height <= 0.0) {
        if (o.Kind() == report::ComponentKind::Memo) o.Visible = false;
    }
    const std::string g = GetLine(record->Genotypes, row);
    const std::string t = TrimText(g);
    const std::string& invalid = Source.InvalidText;
    const bool doubtful = g.find('?') != std::string::npos || Contains(g, invalid);
    // The lambda dereferences memo, so each caller tests it first. Colours are written as BGR here
    // but as RGB in the template: 0xF0CAA6 is the template's 0xA6CAF0.
    const auto fill = [&](std::uint32_t bgr) { memo->Fill = report::FromBgr(bgr); };
    // Each line starts from the template's colours.
    if (n == "Memo_ResultA" && memo) fill(0xF0CAA6);
    if (n == "Memo_ResultB" && memo) fill(0xB9FFB9);
    if (n == "Memo_ResultA" && memo) {
        if (doubtful) fill(0x00FFFF);
        else if (t == "+-" || t == "+") fill(0xF0CAA6);
        else if (t == "-") fill(0xB9FFB9);
        if (View.BlackWhite || OncoGeneticsMode) memo->Fill = report::kNoColor;
    }
    // The later step wins: onco-genetics mode drops the allele colours and marks findings, a
    // doubtful call overrides that, and black-and-white printing overrides all, leaving a light
    // grey on "+-" in onco-genetics mode.
    if (n == "Memo_ResultB" && memo) {
        if (t == "+-" || t == "-") fill(0xB9FFB9);
        if (t == "+") fill(0xF0CAA6);
        if (OncoGeneticsMode) {
            memo->Fill = report::kNoColor;
            if (t == "+-" || t == "-") fill(0x8080FF);
        }
        if (doubtful) fill(0x00FFFF);
        if (View.BlackWhite) {
            memo->Fill = report::kNoColor;
            if (OncoGeneticsMode && t == "+-") fill(0xE8E8E8);
        }
    }
    if (n == "Memo_Groups" && memo && View.BlackWhite) memo->Fill = report::kNoColor;
    if (n == "Footer1") o.Height = View.ResultInfo ? 244 : 33;
}

}  // namespace lumora
