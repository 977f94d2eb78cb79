// The patient reports of the HPV family and the immune status over small runs of their kits:
// the records the reports take from the result pages, and the prepared pages.
#include <gtest/gtest.h>

#include <algorithm>

#include "assay_fixture.h"
#include "reports/genotype_report.h"
#include "reports/hpv_report.h"
#include "reports/immunity_report.h"
#include "reports/snp_report.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

std::string JoinedTexts(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) out += t + "|";
    return out;
}

// The texts of the named objects of one detail row after another: "name=text;..." per row.
std::vector<std::string> Rows(const report::PreparedReport& p, const std::vector<std::string>& names) {
    std::vector<std::string> rows;
    const std::size_t n = p.Texts(names.front()).size();
    for (std::size_t i = 0; i < n; ++i) {
        std::string row;
        for (const std::string& name : names) {
            const std::vector<std::string> texts = p.Texts(name);
            row += (i < texts.size() ? TrimText(texts[i]) : std::string("?")) + ";";
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(FamilyReports, HpvReportListsTheTargetsWithLoadsButNotTheControls) {
    test::AssayFixture f;
    f.UseHpvKit();
    f.FillRecords(12);
    HpvReport r(f.Source(), 0, -1);
    ASSERT_EQ(r.ResultCount(), 1);
    EXPECT_EQ(r.ListItems[0], "Сидоров В.В.");
    const report::PreparedReport p = r.Prepare(nullptr, "01.02.2024");
    ASSERT_EQ(p.Pages.size(), 1u);
    EXPECT_EQ(JoinedTexts(p.Texts("Memo22")), "HPV test|");
    // Name, load per 10^5 cells, absolute load, qualitative result. The internal control and the
    // marker take no row; the material control shows its quantity only; the second tube's control
    // failed with nothing risen, so its target is invalid.
    const std::vector<std::string> rows = Rows(p, {"Memo_NameResearch", "Memo15", "Memo14", "Memo17"});
    EXPECT_EQ(rows, (std::vector<std::string>{"HPV16;7.2;6.2;обнаружено;", "HPV18;не обнаружено;не обнаружено;не обнаружено;",
                                              "КВМ;;4.0;;", "HPV31;недостоверно;недостоверно;недостоверно;"}));
    // The footnote on the loads stands above the conclusion, not over it.
    const auto note = p.Find("Memo19");
    const auto heading = p.Find("Memo_ResultHeader");
    ASSERT_EQ(note.size(), 1u);
    ASSERT_EQ(heading.size(), 1u);
    EXPECT_LE(note[0].second->Box.Top + note[0].second->Box.Height, heading[0].second->Box.Top);
    // The chosen test of another number leaves the sample unticked.
    HpvReport other(f.Source(), 0, 1);
    EXPECT_FALSE(other.Ticked(0));
    EXPECT_TRUE(other.Prepare(nullptr, "01.02.2024").Texts("Memo_NameResearch").empty());
}

TEST(FamilyReports, ImmuneStatusReportPrintsTheExpressionsRatiosAndConclusion) {
    test::AssayFixture f;
    f.UseImmunityKit();
    f.FillRecords(18);
    ImmunityReport r(f.Source());
    ASSERT_EQ(r.ResultCount(), 1);
    const report::PreparedReport p = r.Prepare(nullptr, "01.02.2024");
    ASSERT_EQ(p.Pages.size(), 1u);
    const std::vector<std::string> rows = Rows(p, {"Memo_NameResearch", "Memo15", "Memo14"});
    ASSERT_GE(rows.size(), 4u);
    // Lg = (40 - Ct) / 3 for the first four genes.
    EXPECT_EQ(rows[0], "IFNG;5.0;Lg;");
    EXPECT_EQ(rows[1], "IL10;4.3;Lg;");
    EXPECT_EQ(rows[2], "IL2;4.7;Lg;");
    EXPECT_EQ(rows[3], "TNF;4.0;Lg;");
    // The conclusion follows the automatic text of the result page.
    EXPECT_EQ(r.SampleResults[0].MedicInfo.Results_Analysis_User, r.SampleResults[0].MedicInfo.Results_Analysis);
    EXPECT_EQ(JoinedTexts(p.Texts("Memo_ResultInfo")), TrimText(r.SampleResults[0].MedicInfo.Results_Analysis) + "|");
    EXPECT_FALSE(TrimText(r.SampleResults[0].MedicInfo.Results_Analysis).empty());
}

TEST(FamilyReports, SnpReportGivesEachPolymorphismOfTheSampleItsAlleles) {
    test::AssayFixture f;
    f.UseSnpKit();
    SnpReport r(f.Source(), false);
    ASSERT_EQ(r.ResultCount(), 1);
    const report::PreparedReport p = r.Prepare(nullptr, "01.02.2024");
    ASSERT_EQ(p.Pages.size(), 1u);
    // The heterozygote shows both alleles, the homozygote of the first allele that one twice.
    EXPECT_EQ(Rows(p, {"Memo_NameResearch", "Memo_ResultA", "Memo_ResultB"}),
              (std::vector<std::string>{"MTHFR:C677T;C;T;", "F2:G20210A;G;G;"}));
}

TEST(FamilyReports, GenotypeReportNamesEachGenotypeAndSumsThemUpInTheConclusion) {
    test::AssayFixture f;
    TEST_INFO& panel = (*f.Tests)[0];
    panel = TEST_INFO{};
    panel.Name_Test = "Thrombophilia panel";
    panel.Type_Analysis = TestKind::CpAllMy;
    f.SetGroups({{"A1,A2", "Зуева Е.Е."}});
    // The genotype page's record: per test its two alleles and the code 0 normal, 1 mutant
    // homozygote, 2 heterozygote; the internal control is no test of the report.
    f.Records->Snp4List = {{"MTHFR:C677T\tF2:G20210A\tВК", "C\tT\tG\tA\t-\t-", "2\t0\t0", ""}};
    GenotypeReport r(f.Source());
    ASSERT_EQ(r.ResultCount(), 1);
    const report::PreparedReport p = r.Prepare(nullptr, "01.02.2024");
    std::vector<std::string> rows = Rows(p, {"Memo_NameResearch", "Memo15", "Memo14"});
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"F2:G20210A;G / G;" + r.Text("Norma_str") + ";", "MTHFR:C677T;C / T;" + r.Text("Heterozygote_str") + ";"}));
    const std::string& conclusion = r.SampleResults[0].ConclusionText;
    const std::size_t mutation = conclusion.find(r.Text("Mutation_analysis_str") + " MTHFR(C677T).");
    const std::size_t norm = conclusion.find(r.Text("Norma1_analysis_str") + " F2(G20210A) ");
    EXPECT_NE(mutation, std::string::npos) << conclusion;
    EXPECT_NE(norm, std::string::npos) << conclusion;
    EXPECT_LT(mutation, norm);
    // Grouped by gene, the mutations before the norm.
    // A sample of another kind of test has no genotype report.
    panel.Type_Analysis = TestKind::Qualitative;
    EXPECT_EQ(GenotypeReport(f.Source()).ResultCount(), 0);
}

TEST(FamilyReports, OncoGeneticsReportTakesItsTestsAndNamesTheCarriedMutation) {
    test::AssayFixture f;
    f.UseSnpKit();
    const char* names[2][3] = {{"BRCA1:5382insC", "N", "Ins"}, {"BRCA1:185delAG", "N", "Del"}};
    for (int k = 0; k < 2; ++k) {
        TEST_INFO& t = (*f.Tests)[static_cast<std::size_t>(k)];
        t.Name_Test = names[k][0];
        t.Names_Mutation[0] = names[k][1];
        t.Names_Mutation[1] = names[k][2];
        t.Type_MC_Analysis = 2;
    }
    f.CountTest = 3;
    TEST_INFO& other = (*f.Tests)[2];
    other = TEST_INFO{};
    other.Name_Test = "MTHFR:C677T";
    other.Type_Analysis = TestKind::SnpMelting;
    f.Frame->TubeUsed[2] = 2;
    f.Frame->TubeTest[2] = 2;
    f.Frame->TubeName[2] = "Тестова Д.Д.";
    f.Frame->McGenotype[0] = "+";   // 5382insC: normal
    f.Frame->McGenotype[1] = "+-";  // 185delAG: carried
    f.Frame->McGenotype[2] = "+-";
    SnpReport r(f.Source(), true);
    ASSERT_EQ(r.ResultCount(), 1);
    // Only the onco-genetics tests are rows of the report.
    EXPECT_EQ(r.SampleResults[0].LineCount, 2);
    const std::string& conclusion = r.SampleResults[0].MedicInfo.Results_Analysis;
    EXPECT_NE(conclusion.find(r.Text("ResultInfo_attention_BRCA1_00")), std::string::npos) << conclusion;
    EXPECT_NE(conclusion.find("185delAG"), std::string::npos) << conclusion;
    EXPECT_NE(conclusion.find(" BRCA1(5382insC)"), std::string::npos) << conclusion;
    EXPECT_TRUE(r.DuplicateMessage.empty());

    // The same BRCA test twice in one sample: the sample is left out and named.
    f.Frame->TubeTest[1] = 0;
    SnpReport doubled(f.Source(), true);
    ASSERT_EQ(doubled.ResultCount(), 1);
    EXPECT_FALSE(doubled.Ticked(0));
    EXPECT_NE(doubled.DuplicateMessage.find("Тестова Д.Д."), std::string::npos) << doubled.DuplicateMessage;
}

}  // namespace
}  // namespace lumora
