/*
 * Turns the genotype codes and alleles stored for each sample group into printable records and
 * feeds them to the report template. The texts are loaded before the records are built, because
 * the translated words are copied into the records. The template later asks for values by
 * bracketed name, and GetValue answers them from the record and row being printed. Test names,
 * genotypes and characteristics are parallel CR-LF texts, so a line index must mean the same test
 * in all three. SampleResults, ListItems and View.Ticked grow together and share one index.
 */
#include "reports/genotype_report.h"

#include "interpretation/name_lookup.h"
#include "interpretation/text_lists.h"
#include "reports/template_builder.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

// The Text and FixedText calls below take their keys from this list, so a key newly used there has
// to be added here as well.
const std::vector<const char*>& GenotypeReportKeys() {
    static const std::vector<const char*> keys = {
        "Form_Caption",     "Date_str",           "NumTube_str",          "NameSample_str",       "Age_str",
        "Sex_str",          "Organization_str",   "Note_str",             "Physician_str",        "Conclusion_str",
        "Signature_str",    "Executed_str",       "NameReport_str",       "NameResearch_str",     "Genotype_str",
        "Characteristic_str", "Identifier_str",   "Norma_str",            "Heterozygote_str",     "Mutation_str",
        "Invalid_str",      "Invalid_analysis_str", "Mutation_analysis_str", "Norma1_analysis_str", "Norma2_analysis_str"};
    return keys;
}

// The source is moved into the base class, so the body may read only Source. SampleCount is taken
// last because BuildRecords fills ListItems.
GenotypeReport::GenotypeReport(AssayReportSource source) : PatientReport(std::move(source), kGenotypeFormName) {
    LoadTexts(GenotypeReportKeys(), {});
    Caption_ = Text("Form_Caption");
    View.AutoRes = false;
    BuildRecords();
    ReadLabInfoFile();
    AutoGeneration.SampleCount = static_cast<int>(ListItems.size());
}

// The index is used unchecked and must lie within 0 to ResultCount() - 1.
TestsIniEntry GenotypeReport::TestsIni(int sample) const {
    const snp4_Result& r = SampleResults[static_cast<std::size_t>(sample)];
    return {r.SampleName, r.TestsText};
}

// Joins the three columns into one tabbed line per test, sorts those lines and cuts them apart
// again, so a genotype stays with its test. TestCount must be set before the call, as it decides
// how many lines are read.
void GenotypeReport::SortTests(snp4_Result& r) {
    std::vector<std::string> lines;
    for (int i = 0; i < r.TestCount; ++i)
        lines.push_back(GetLine(r.TestNames, i) + "\t" + GetLine(r.Genotypes, i) + "\t" + GetLine(r.Characteristics, i));
    SortNoCase(lines);
    r.TestNames.clear();
    r.Genotypes.clear();
    r.Characteristics.clear();
    for (const std::string& line : lines) {
        // Only the first two tabs separate columns: "F2", tab, "G / A", tab, "word" gives a = 2
        // and b = 8. A name or genotype must therefore hold no tab itself.
        const std::size_t a = line.find('\t');
        const std::size_t b = line.find('\t', a + 1);
        r.TestNames += line.substr(0, a) + "\r\n";
        r.Genotypes += line.substr(a + 1, b - a - 1) + "\r\n";
        r.Characteristics += line.substr(b + 1) + "\r\n";
    }
}

// Starts from empty lists, so it can be run again. A group is worked out in full first and dropped
// near the end if its first tube's test is not of kind CpAllMy.
void GenotypeReport::BuildRecords() {
    SampleResults.clear();
    ListItems.clear();
    View.Ticked.clear();
    // Gives the reference below something to bind to when there are no results; each group then
    // has no parameters and no tests.
    const std::vector<Snp4Params> none;
    const std::vector<Snp4Params>& list = Source.Results ? Source.Results->Snp4List : none;
    for (int s = 0; s < Source.SampleGroupCount(); ++s) {
        snp4_Result r;
        r.MedicInfo = NewSampleInfo(Source.DateText, {}, -1);
        // Points into the list held by Source.Results, so the record must not outlive that list or
        // survive its reallocation.
        r.Params = s < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(s)] : nullptr;
        const std::string names = r.Params ? ReplaceAllText(r.Params->TestNames, "\t", "\r\n") : std::string();
        const std::string alleles = r.Params ? ReplaceAllText(r.Params->Alleles, "\t", "\r\n") : std::string();
        const std::string codes = r.Params ? ReplaceAllText(r.Params->GenotypeCodes, "\t", "\r\n") : std::string();
        std::vector<std::string> kept;
        std::string invalid, mutation, norm;
        for (int k = 0; k < static_cast<int>(SplitLines(names).size()); ++k) {
            const std::string name = GetLine(names, k);
            // Skipping a control leaves k counting, which keeps the codes and alleles of the
            // following tests on their own lines.
            if (IsNameInList(Source.NameTable, name, kInternalControlNames)) continue;
            int code = 0;
            const std::string codeLine = GetLine(codes, k);
            const bool read = ScanLeadingInt(codeLine, code);
            const std::string A = GetLine(alleles, 2 * k);
            const std::string B = GetLine(alleles, 2 * k + 1);
            // The starting values stand for an unreadable or unlisted code, which counts as
            // invalid. With alleles C and T, code 0 gives "C / C", code 1 "T / T" and code 2 "C /
            // T"; code 2 is listed among the mutations.
            std::string genotype = "?", characteristic = "?";
            std::string* target = &invalid;
            if (read && code == 0) {
                genotype = A + " / " + A;
                characteristic = Text("Norma_str");
                target = &norm;
            } else if (read && code == 1) {
                genotype = B + " / " + B;
                characteristic = Text("Mutation_str");
                target = &mutation;
            } else if (read && code == 2) {
                genotype = A + " / " + B;
                characteristic = Text("Heterozygote_str");
                target = &mutation;
            } else if (read && code == -2) {
                genotype = characteristic = Text("Invalid_str");
            }
            *target += "," + name;
            kept.push_back(name);
            r.Genotypes += genotype + "\r\n";
            r.Characteristics += characteristic + "\r\n";
        }
        // Each name was added with a comma before it, so ",F2,F5" becomes "F2,F5".
        for (std::string* part : {&invalid, &mutation, &norm})
            if (!part->empty()) part->erase(0, 1);
        r.TestNames = JoinLinesCrLf(kept);
        r.TestCount = static_cast<int>(kept.size());
        // Needs TestCount and all three columns complete. The lists for the conclusion are
        // separate strings and are ordered below.
        SortTests(r);
        if (!invalid.empty()) {
            SortListText(invalid, ",");
            r.ConclusionText += Text("Invalid_analysis_str") + " " + invalid + ".\r\n";
        }
        if (!mutation.empty()) {
            GroupListText(mutation);
            r.ConclusionText += Text("Mutation_analysis_str") + " " + mutation + ".\r\n";
        }
        if (!norm.empty()) {
            GroupListText(norm);
            r.ConclusionText += Text("Norma1_analysis_str") + " " + norm + " " + Text("Norma2_analysis_str");
        }
        r.SampleName = SampleNameOfGroup(Source.SampleGroupName(s));
        r.MedicInfo.name = r.SampleName;
        const std::vector<int> tubes = Source.SampleGroupTubes(s);
        // The first tube decides the test for the whole group; a group without tubes gets -1.
        r.TestIndex = tubes.empty() ? -1 : Source.TubeTest(tubes.front());
        const TEST_INFO* test = Source.Test(r.TestIndex);
        const bool valid = test && test->Type_Analysis == TestKind::CpAllMy;
        if (valid) r.TestsText = test->Name_Test + "\r\n";
        r.MedicInfo.id_Test = r.TestIndex;
        // A saved entry replaces the whole structure, so the fresh conclusion is written only
        // after it. The user's own text survives, and the computed one fills it only when it is
        // blank.
        if (const Medic_Info* saved = SavedSampleInfo(Source.MedicInfo, r.SampleName, r.TestIndex, true)) r.MedicInfo = *saved;
        r.MedicInfo.Results_Analysis = r.ConclusionText;
        if (TrimText(r.MedicInfo.Results_Analysis_User).empty()) r.MedicInfo.Results_Analysis_User = r.MedicInfo.Results_Analysis;
        // Leaving before the three push_back calls keeps the lists the same length.
        if (!valid) continue;
        ListItems.push_back(r.SampleName);
        View.Ticked.push_back(true);
        // The move comes last because r.SampleName is still needed for ListItems.
        SampleResults.push_back(std::move(r));
    }
}

void GenotypeReport::BuildTemplate() {
    using namespace report;
    using namespace report_template;
    // Header and detail memos share their left edges and widths: 110 + 20 = 130, 130 + 192 = 322,
    // 322 + 175.3 = 497.3. Change both bands together.
    const FamilyPage f = AddFamilyPage(frxReport, ResultCount(), 204, "[Name Research]", 116, true, CompactHeaderLayout());
    constexpr unsigned kHead = kBoxed | kCentred | kMiddle | kBold;
    constexpr std::uint32_t g = 0xE0E0E0;
    Band& head = f.Page->AddBand(BandKind::Header, "Header1", 48.2);
    AddMemos(head, {{"Memo_N", "[N_tube]", 110, 0, 20, 48.2, 11, kHead, g},
                    {"Memo3", "[Name_Research]", 130, 0, 192, 48.2, 11, kHead, g},
                    {"Memo13", "[Genotype]", 322, 0, 175.3, 48.2, 11, kHead, g},
                    {"Memo12", "[Characteristic]", 497.3, 0, 175.3, 48.2, 11, kHead, g}});
    Band& detail = f.Page->AddBand(BandKind::DetailData, "DetailData1", 16, f.Rows);
    constexpr unsigned kCell = kBoxed | kCentred | kMiddle;
    AddMemos(detail, {{"Memo_N_tube", "[n_tube]", 110, 0, 20, 16, 11, kCell, kNone},
                      {"Memo_NameResearch", "[name_research]", 130, 0, 192, 16, 11, kBoxed | kMiddle | kNoWrap, kNone},
                      {"Memo15", "[Res]", 322, 0, 175.3, 16, 11, kCell, kNone},
                      {"Memo14", "[res]", 497.3, 0, 175.3, 16, 11, kCell, kNone}});
    AddFamilyFooter(*f.Page, 202.6, 112, 548, 131.5, 431, true);
}

// Returns true in all cases; an unknown name or a missing record yields an empty value. Header
// values are tried first, then the fixed texts, then the row columns.
bool GenotypeReport::GetValue(const std::string& name, std::string& value) {
    value.clear();
    const snp4_Result* record = RecordAt(SampleResults);
    if (!record) return true;
    const snp4_Result& s = *record;
    const int row = RecNo("frxUserDataSet_Count");
    if (HeaderValue(name, s.MedicInfo, s.SampleName, value)) return true;
    if (FixedText(name, {{"Name Research", "NameReport_str"}, {"Name_Research", "NameResearch_str"}, {"Genotype", "Genotype_str"},
                         {"Characteristic", "Characteristic_str"}, {"Conclusion", "Conclusion_str"}, {"Executed", "Executed_str"},
                         {"Signature", "Signature_str"}},
                  value))
        return true;
    // Names are compared with letter case: "Res" is the genotype and "res" the characteristic.
    // Rows count from 0 and are printed from 1.
    if (name == "n_tube") value = std::to_string(row + 1);
    else if (name == "name_research") value = "   " + GetLine(s.TestNames, row);
    else if (name == "Res") value = GetLine(s.Genotypes, row);
    else if (name == "res") value = GetLine(s.Characteristics, row);
    else if (name == "RESULT_ANALYSIS") value = View.AutoRes ? s.ConclusionText : s.MedicInfo.Results_Analysis_User;
    else if (name == "name_Test") {
        const TEST_INFO* test = Source.Test(s.TestIndex);
        value = test ? test->Name_Test : std::string();
    }
    return true;
}

// Without a current record the layout is given a row count of 0.
void GenotypeReport::BeforePrint(report::Component& o) {
    const snp4_Result* record = RecordAt(SampleResults);
    FamilyLayout(o, RecNo("frxUserDataSet_Sample"), record ? record->TestCount : 0, "Memo251");
}

}  // namespace lumora
