// The kind list TypeANALYSIS, the hidden page list and what a kind shows of the frame.
#include <gtest/gtest.h>

#include "testdefs/test_kinds.h"
#include "analysedrun/analysis_kind_view.h"

namespace lumora {
namespace {

const std::vector<std::string> kDefaultKinds{"0x00", "0x01", "0x10", "0x10000", "0x40"};

// An item is hidden by giving it height 0, so this collects the indexes with a positive height.
// Each item gets the same text, which matches no report form; the default count covers items 0 to
// 35.
std::vector<int> ShownItems(const std::vector<std::string>& kinds, int count = 36) {
    std::vector<int> shown;
    for (int i = 0; i < count; ++i)
        if (TypeItemHeight(i, kinds, "   item") > 0) shown.push_back(i);
    return shown;
}

TEST(TypeAnalysisItems, ARunWithTheDefaultKindsShowsTheirItemsAndTwoSeparators) {
    // The five kinds account for items 0, 2, 5, 7 and 9. Items 8 and 10 are the separators, which
    // show without a kind of their own in the list.
    EXPECT_EQ(ShownItems(kDefaultKinds), (std::vector<int>{0, 2, 5, 7, 8, 9, 10}));
    // A biocenosis test of the run adds its item; item 27, the second entry of 0x10000, never shows.
    std::vector<std::string> kinds = kDefaultKinds;
    // This entry lacks the 0x prefix of the default ones and is still matched.
    kinds.push_back("2000");
    EXPECT_EQ(ShownItems(kinds), (std::vector<int>{0, 2, 5, 7, 8, 9, 10, 23}));
}

TEST(TypeAnalysisItems, AReportFormShowsOnlyForItsOwnMethod) {
    std::vector<std::string> kinds = kDefaultKinds;
    // A report-form entry carries the kind followed by the method name. The name must match the
    // item's text, where the blanks around it do not count; the kind alone does not bring up item
    // 37 with its other method.
    kinds.push_back("20000 HPV quant");
    EXPECT_EQ(TypeItemHeight(36, kinds, "   HPV quant "), kTypeItemHeight);
    EXPECT_EQ(TypeItemHeight(37, kinds, "   melting"), 0);
    EXPECT_EQ(TypeItemKind(40), TestKind::CpAll);
    EXPECT_TRUE(TypeItemSelectable(40));
}

TEST(TypeAnalysisItems, DisabledItemsAndSeparatorsCannotBeAppliedAndDrawBlank) {
    // Selectability depends on the index alone here, with no kinds or texts passed in.
    for (int item : {1, 3, 4, 6, 11, 20}) EXPECT_FALSE(TypeItemSelectable(item)) << item;
    for (int item : {0, 2, 5, 7, 9, 12, 33}) EXPECT_TRUE(TypeItemSelectable(item)) << item;
    EXPECT_EQ(TypeItemLookOf(3, "   Quantitative with IC", {}, 20).Text, "");
    // A separator's own dashes are replaced: item 8 turns into ten dots, item 10 into seven
    // dashes.
    EXPECT_EQ(TypeItemLookOf(8, "-----", {}, 20).Text, "..........");
    EXPECT_EQ(TypeItemLookOf(10, "-----", {}, 7).Text, "-------");
    EXPECT_TRUE(TypeItemLookOf(9, "   Melting", {}, 7).Italic);
    // A form's text without its indent is looked up as the key between the dollar signs. What
    // follows the colon is shown instead, indented by three blanks again. A key that is not in the
    // list leaves the text as it was.
    EXPECT_EQ(TypeItemLookOf(36, "   HPVq", {"$Other$:x (1.2)", "$HPVq$:HPV quantitative (2.1)"}, 7).Text,
              "   HPV quantitative (2.1)");
    EXPECT_EQ(TypeItemLookOf(36, "   Unknown", {"$HPVq$:x"}, 7).Text, "   Unknown");
}

TEST(AnalysisPages, TheFirstThreeItemsChooseTheirPagesCrosswise) {
    // Items 0, 1 and 2 lead to pages 2, 0 and 1, and from item 3 up to 20 the sampled items equal
    // their page. Items outside the list, 21 and -1, fall back to page 0.
    const std::vector<std::pair<int, int>> cases{{0, 2}, {1, 0}, {2, 1}, {3, 3}, {13, 13}, {20, 20}, {21, 0}, {-1, 0}};
    for (const auto& [item, page] : cases) EXPECT_EQ(PageOfAnalysisPagesItem(item), page) << item;
    // The two mappings must stay inverse for pages 0 to 20; changing the crosswise order in just
    // one of them breaks this round trip.
    for (int page = 0; page <= 20; ++page) EXPECT_EQ(PageOfAnalysisPagesItem(AnalysisPagesItemOfPage(page)), page);
}

TEST(KindViews, EachKindShowsItsPanelsPagesAndMethodList) {
    using namespace TestKind;
    EXPECT_TRUE(KindViewOf(Relative1, false, 0, 0).RelativePanelVisible);
    EXPECT_TRUE(KindViewOf(Relative2, false, 0, 0).RelativePanelVisible);
    EXPECT_FALSE(KindViewOf(Relative3, false, 0, 0).RelativePanelVisible);
    // Item 1 is page 0 by the crosswise mapping tested above.
    EXPECT_EQ(KindViewOf(Relative3, false, 0, 0).AnalysisPagesItem, 1);

    const KindView quant = KindViewOf(Quantitative, false, 0, 0);
    EXPECT_TRUE(quant.Pages.AddStandart);
    EXPECT_TRUE(quant.StandardCurveEnabled);
    // Quantitative leaves the page index at -1, whereas CpAll below names page 6.
    EXPECT_EQ(quant.Pages.ActivePage, -1);
    EXPECT_FALSE(KindViewOf(QuantitativeIC, false, 0, 0).StandardCurveEnabled);

    const KindView melt = KindViewOf(Melting, false, 0, 0);
    EXPECT_TRUE(melt.HideBaseLineAndNorm);
    EXPECT_TRUE(melt.MeltingMethodList);
    EXPECT_FALSE(KindViewOf(Qualitative, false, 0, 0).MeltingMethodList);
    // The second argument alone switches the qualitative kind to the melting method list.
    EXPECT_TRUE(KindViewOf(Qualitative, true, 0, 0).MeltingMethodList);

    const KindView snp = KindViewOf(SnpMeltingStandards, false, 0, 0);
    EXPECT_TRUE(snp.Pages.MutationTemperature && snp.Pages.IcMelting && snp.Pages.PrMelting);
    EXPECT_FALSE(KindViewOf(SnpMelting, false, 0, 0).Pages.PrMelting);

    const KindView cpAll = KindViewOf(CpAll, false, 0, 0);
    EXPECT_TRUE(cpAll.Pages.CpAllPage && cpAll.CpCaption && cpAll.PackageOrder);
    EXPECT_EQ(cpAll.Pages.ActivePage, 6);
    EXPECT_FALSE(cpAll.Pages.MutationTemperature);
    // The same kind gains the mutation temperature page once the third argument is 60 instead of
    // 0.
    EXPECT_TRUE(KindViewOf(CpAll, false, 60, 0).Pages.MutationTemperature);

    for (int kind : {Hla, HlaDq, Rhd, Gender, Biocenose, QualityPackage, Hpv, Azf, Immunity, RelativeNorm, CpAllMy})
        EXPECT_FALSE(KindViewOf(kind, false, 0, 0).Pages.Statistic) << kind;
    EXPECT_TRUE(KindViewOf(Quantitative, false, 0, 0).Pages.Statistic);
    EXPECT_FALSE(KindViewOf(RelativeNorm, false, 0, 0).PackageOrder);
    EXPECT_TRUE(KindViewOf(RelativeNorm, false, 0, 0).CopyToColumnEnabled);
    // Only the last argument differs from the line before: 2 in place of 0 disables copying to a
    // column.
    EXPECT_FALSE(KindViewOf(RelativeNorm, false, 0, 2).CopyToColumnEnabled);
}

TEST(KindViews, TheMeltingMethodListHasThreeItemsAndTakesTheCpIndexAsDerivative) {
    const std::string text = "   Raw\r\n-----\r\n   Threshold (Ct)\r\n   Geometric (Cp)\r\n";
    // The text is split at its line ends; the final one adds no empty fifth item, and the indents
    // are kept.
    EXPECT_EQ(MethodListItems(false, text), (std::vector<std::string>{"   Raw", "-----", "   Threshold (Ct)", "   Geometric (Cp)"}));
    // The first two items are kept, and the threshold and curve-point methods give way to the
    // single derivative item.
    EXPECT_EQ(MethodListItems(true, text), (std::vector<std::string>{"   Raw", "-----", "   dF/dT"}));
    // An empty text still gives four items, so method index 3 stays within the list.
    EXPECT_EQ(MethodListItems(false, "").size(), 4u);
    // Index 3 would lie past the end of the three-item melting list, so it becomes 2, the
    // derivative. With the ordinary list it passes unchanged.
    EXPECT_EQ(MethodIndexInList(3, true), 2);
    EXPECT_EQ(MethodIndexInList(3, false), 3);
}

TEST(KindViews, MeltingPagesTitleTheAxesByTemperatureAndDerivative) {
    const AxisTitleTexts texts;
    const PageAxisTitles raw = PageAxisTitlesOf(3, false, false, 0, false, texts);
    EXPECT_EQ(raw.Bottom, "Температура, ° C");
    EXPECT_EQ(raw.Left, "Флуоресценция");
    EXPECT_EQ(raw.ThresholdActive, false);
    // Method item 2 is the derivative, and the fifth argument puts the minus sign in its title.
    EXPECT_EQ(PageAxisTitlesOf(9, false, false, 2, true, texts).Left, "- dF/dT");
    // Page 13 serves both views: with the second argument true it is titled as melting, with
    // false, as below, its bottom axis counts cycles even though the method item is still 2.
    EXPECT_EQ(PageAxisTitlesOf(13, true, false, 2, false, texts).Left, "dF/dT");
    const PageAxisTitles hla = PageAxisTitlesOf(13, false, false, 2, false, texts);
    EXPECT_EQ(hla.Bottom, "Номер цикла");
    EXPECT_FALSE(hla.ThresholdActive);
    EXPECT_EQ(PageAxisTitlesOf(4, false, false, 3, false, texts).ThresholdActive, true);
}

TEST(TestKindChoice, ATestPicksTheFirstItemOfItsKind) {
    // Stands in for a method library that knows no method.
    const auto none = [](const std::string&) { return std::optional<bool>(); };
    // The normalising-reaction kind sits at items 7 and 27: the first one is taken.
    auto choice = TypeItemForTest(TestKind::RelativeNorm, {}, 0, "----------", false, none);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->Item, 7);
    EXPECT_FALSE(choice->BackToPcr);
    // The item in force already shows the kind: nothing to do.
    EXPECT_FALSE(TypeItemForTest(TestKind::Melting, {}, 9, "----------", false, none));
    // A kind of a disabled item is still that item; the close-up refuses it later.
    EXPECT_EQ(TypeItemForTest(TestKind::QuantitativeIC, {}, 0, "----------", true, none)->Item, 3);
    // Differs from the RelativeNorm choice above in the fifth argument, which is true here and
    // asks for the return to PCR.
    EXPECT_TRUE(TypeItemForTest(TestKind::QuantitativeIC, {}, 0, "----------", true, none)->BackToPcr);
}

TEST(TestKindChoice, ACpAllTestPicksItsReportFormAndAsksWhetherItIsOnMeltingData) {
    // The separator line takes item 34, so "HPV quant" is item 35 and "melting" item 36.
    const std::string forms = "----------\r\n   HPV quant\r\n   melting\r\n";
    std::string asked;
    // Records the name it was asked for, so the test can tell whether the library was consulted at
    // all and with which text.
    const auto library = [&](const std::string& name) {
        asked = name;
        return std::optional<bool>(name == "melting");
    };
    auto choice = TypeItemForTest(TestKind::CpAll, "melting", 0, forms, false, library);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->Item, 36);
    EXPECT_EQ(choice->CpAllMelting, true);
    EXPECT_EQ(asked, "melting");
    // Blanks of the form list do not count ("HPV quant" is "HPVquant" there).
    EXPECT_EQ(TypeItemForTest(TestKind::CpAll, "HPVquant", 36, forms, false, library)->Item, 35);
    // A method that is not among the forms: item 0, the library not asked.
    asked.clear();
    choice = TypeItemForTest(TestKind::CpAll, "absent", 0, forms, false, library);
    // An unknown form still yields a choice, item 0, rather than an empty result.
    EXPECT_EQ(choice->Item, 0);
    EXPECT_FALSE(choice->CpAllMelting);
    EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace lumora
