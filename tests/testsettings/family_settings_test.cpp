/*
 * Checks the settings logic of the test families without opening a dialog. A case typically fills
 * a TEST_INFO, reads it into a settings or grid value, edits that value, applies it and compares
 * the packed words and delimited texts that come out. The FamilyTag of the target decides the
 * route: Editor writes straight into a TEST_INFO, Parameters into a HeldSettings copy.
 * ApplyControlSettings, ApplyHpv and ReadPackageRows return something that tests false on success,
 * so the expectations on them read inverted.
 */
#include <gtest/gtest.h>

#include "shell/base64.h"
#include "testdefs/test_kinds.h"
#include "testsettings/control_settings.h"
#include "testsettings/held_settings.h"
#include "testsettings/hla_settings.h"
#include "testsettings/hpv_settings.h"
#include "testsettings/immunity_settings.h"
#include "testsettings/package_settings.h"
#include "testsettings/snp4_settings.h"

namespace lumora {
namespace {

// Each index word holds four channels, one byte apiece with channel 0 lowest, and the comment word
// has the same layout. Tube 0 thus yields 7 then 5, tube 1 nothing because its Index_Biocenose is
// zero, and tube 2 the 4 in its top byte. The list is written back in that same order.
TEST(HeldSettings, BiocenosisCommentsOfUsedTargetsRoundTrip) {
    TEST_INFO t;
    t.Index_Biocenose[0] = 0x00000301;  // channels 0 and 1 used
    t.Index_Biocenose[2] = 0x02000000;  // channel 3 used
    t.Index_Comments[0] = 0x00000507;
    t.Index_Comments[1] = 0x00000009;   // an unused target's number is dropped
    t.Index_Comments[2] = 0x04000000;
    EXPECT_EQ(UsedTargetComments(t), (std::vector<int>{7, 5, 4}));
    PutUsedTargetComments(t, {1, 2, 3});
    EXPECT_EQ(t.Index_Comments[0], 0x00000201);
    EXPECT_EQ(t.Index_Comments[1], 0);
    EXPECT_EQ(t.Index_Comments[2], 0x03000000);
}

TEST(ControlSettings, EditorRouteWritesCountsIntoTypePumpAndParametersRouteOnlyBorders) {
    TEST_INFO t;
    t.Gender.Gender_Borders = {35, 37};
    t.Gender.Gender_Kplus = 1;
    // Bits 20 to 23 hold the positive count and the bits from 24 up the negative one. Writing 2
    // and 1 below gives 0x0121000F, so the lower 20 bits must survive.
    t.Type_Pump = 0x0001000F | (1 << 20);
    const ControlSettings given = GenderSettingsOf(t);
    EXPECT_EQ(BorderText(given.Borders[0]), "35.0");

    TEST_INFO editor = t;
    ASSERT_FALSE(ApplyControlSettings(false, given, {"36.5", "x"}, 2, 1, {FamilyTag::Editor, &editor, nullptr}));
    EXPECT_DOUBLE_EQ(editor.Gender.Gender_Borders[0], 36.5);
    EXPECT_DOUBLE_EQ(editor.Gender.Gender_Borders[1], 37);  // no number keeps the given value
    EXPECT_EQ(TypePumpPositiveCount(editor.Type_Pump), 2);
    EXPECT_EQ(TypePumpNegativeCount(editor.Type_Pump), 1);
    EXPECT_EQ(editor.Type_Pump & 0x000FFFFF, 0x0000000F | 0x00010000);

    HeldSettings held = HoldSettings(t);
    ASSERT_FALSE(ApplyControlSettings(false, given, {"30", "31"}, 5, 5, {FamilyTag::Parameters, nullptr, &held}));
    EXPECT_DOUBLE_EQ(held.Test.Gender.Gender_Borders[0], 30);
    EXPECT_EQ(held.Test.Gender.Gender_Kplus, 1);

    TEST_INFO rhd;
    rhd.Rhd.RHD_Borders = {41, 35, 41, 2, 1};
    // 16 needs a fifth bit and would carry into the negative count at bit 24, so the call reports
    // a refusal and the count stays 0.
    EXPECT_TRUE(ApplyControlSettings(true, RhdSettingsOf(rhd), {}, 16, 0, {FamilyTag::Editor, &rhd, nullptr}));
    EXPECT_EQ(rhd.Rhd.RHD_Kplus, 0);
}

TEST(ControlSettings, BorderKeysTakeOnePointAndNoComma) {
    EXPECT_TRUE(BorderKeyAllowed('.', "35"));
    EXPECT_FALSE(BorderKeyAllowed('.', "35.5"));
    EXPECT_FALSE(BorderKeyAllowed(',', "35"));
    EXPECT_FALSE(CountKeyAllowed('.'));
}

TEST(HlaSettings, ShortNameListsAreFilledForEveryTubeAndStoredWhole) {
    TEST_INFO t;
    t.Hla.Tube_Names = "A;B\r\nC;D\r\nE\r\nF\r\n";
    t.Hla.HLA_MC_Names = "a;b;c;~~d;e;f;";
    t.Hla.HLA_MC = "60.0 61.0 62.0 ;70.0 0 72.5 ;-;-;~~-;-;-;-;";
    t.MCurve_df = 5.27;
    const HlaInput in = HlaInputOf(t);
    HlaLists lists = MakeHlaLists(in);
    ASSERT_EQ(lists.Names.size(), 4u);
    EXPECT_EQ(HlaTubeNames(lists, 3), (std::array<std::string, 3>{"", "", ""}));
    // The six cells are the three values of the first entry, then those of the second; a stored 0
    // is shown as a blank cell.
    EXPECT_EQ(HlaTubeTemperatures(lists, 0), (std::array<std::string, 6>{"60.0", "61.0", "62.0", "70.0", "", "72.5"}));
    const auto steps = HlaStepTexts(in);
    EXPECT_EQ(steps[0], "1.5");
    EXPECT_EQ(steps[2], "5.3");

    PutHlaTemperatures(lists, 1, {"", "", "", "37.5", "", ""});
    TEST_INFO editor = t;
    ApplyHla(lists, true, false, steps[0], steps[1], "5.27", {FamilyTag::Editor, &editor, nullptr});
    EXPECT_EQ(editor.Hla.HLA_MC_Names, "a;b;c;~~d;e;f;~~;;;~~;;;~~");
    // Rewriting tube 1 replaces both of its first two entries, so blanks become 0 and the first
    // entry turns from - into 0 0 0. Tubes 2 and 3 were not edited and are filled with -.
    EXPECT_EQ(editor.Hla.HLA_MC, "60.0 61.0 62.0 ;70.0 0 72.5 ;-;-;~~0 0 0 ;37.5 0 0 ;-;-;~~-;-;-;-;~~-;-;-;-;~~");
    EXPECT_DOUBLE_EQ(editor.MCurve_dt, 1.5);
    EXPECT_DOUBLE_EQ(editor.MCurve_df, 5.3);
    EXPECT_TRUE(editor.Use_Abs);
}

TEST(Snp4Property, DocumentRoundTripsThroughTheStoredText) {
    Snp4Property s = ReadSnp4Settings("", 2);
    ASSERT_EQ(s.Tmax.size(), 24u);
    ApplySnp4Defaults(s);
    EXPECT_DOUBLE_EQ(s.Dt, 1.5);
    EXPECT_DOUBLE_EQ(s.Df, 5.0);
    // An input above the range comes back as the bound to show, 100 for 150, while the entry
    // itself keeps -.
    EXPECT_EQ(EditSnp4Cell(s, 1, 3, 4, "150"), "100");
    EXPECT_EQ(s.Tmax[static_cast<std::size_t>(Snp4Entry(1, 3, 4))], "-");
    EXPECT_EQ(EditSnp4Cell(s, 1, 2, 1, "63.5"), "63.5");
    s.Ic = 31.25;
    s.UseIc = true;
    s.UseAbs = true;
    const std::string stored = Snp4StoredText(s);
    const std::string doc = Snp4Document(s);
    EXPECT_NE(doc.find("encoding=\"windows-1251\""), std::string::npos);
    EXPECT_NE(doc.find("<Property_snp4>"), std::string::npos);

    const Snp4Property back = ReadSnp4Settings(stored, 2);
    EXPECT_EQ(back.Tmax, s.Tmax);
    EXPECT_DOUBLE_EQ(back.Ic, 31.25);
    EXPECT_DOUBLE_EQ(back.Dt, 1.5);
    EXPECT_TRUE(back.UseIc);
    EXPECT_TRUE(back.UseAbs);
    EXPECT_FALSE(back.UseDifference);
    // Written again unchanged, the stored text is the same.
    EXPECT_EQ(Snp4StoredText(back), stored);

    // A text for one tube fills tube 0 and leaves the second at "-".
    Snp4Property one = ReadSnp4Settings("", 1);
    one.Tmax[0] = "61";
    const Snp4Property two = ReadSnp4Settings(Snp4StoredText(one), 2);
    EXPECT_EQ(two.Tmax[0], "61");
    EXPECT_EQ(two.Tmax[12], "-");
    EXPECT_EQ(Snp4CellText("0"), "");
    EXPECT_EQ(Snp4CellText("-"), "");
}

TEST(Snp4Property, DamagedOrHostileTextsOpenEmpty) {
    const std::string entity =
        "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<Property_snp4><Tmax>&x;</Tmax><MC_df mc_df=\"7\"/></Property_snp4>";
    // The four texts differ in what is wrong: the base64, the XML syntax, the name of the root
    // element and an external entity. The result must still have its 12 entries for one tube.
    for (const std::string& text : {std::string("not base64 !!"), EncodeBase64("<Property_snp4><Tmax>"),
                                    EncodeBase64("<Other/>"), EncodeBase64(entity)}) {
        const Snp4Property s = ReadSnp4Settings(text, 1);
        ASSERT_EQ(s.Tmax.size(), 12u);
        for (const auto& e : s.Tmax) EXPECT_EQ(e.find("root"), std::string::npos);
    }
    EXPECT_EQ(ReadSnp4Settings(EncodeBase64(entity), 1).Tmax[0].find(':'), std::string::npos);
}

TEST(PackageSettings, EmptyTextsGiveZerosForEveryEntryAndRowsOnlyForNamedChannels) {
    TEST_INFO t;
    t.Quality.Count_tubes = 2;
    // These names give rows for channels 0 and 2 of tube 0 and channel 1 of tube 1; - and an empty
    // name give none. Labels count from 1, so the last row reads 2/2.
    t.Quality.Tube_Names = "A;-;B\r\n;C\r\n";
    PackageGrid grid = MakePackageGrid(QpInputOf(t));
    ASSERT_EQ(grid.Targets.size(), 3u);
    EXPECT_EQ(PackageRowLabel(grid.Targets[2].Tube, grid.Targets[2].Channel), "2/2");
    std::vector<PackageRowCells> rows;
    for (std::size_t r = 0; r < grid.Targets.size(); ++r) {
        const auto cells = PackageCells(grid, r);
        rows.push_back({PackageRowLabel(grid.Targets[r].Tube, grid.Targets[r].Channel), cells});
    }
    rows[0].Values[0] = "1.25";
    // An empty optional means the rows were read; otherwise it holds the index of the failing row,
    // so a failure in row 0 would still test true.
    ASSERT_FALSE(ReadPackageRows(grid, rows, 3));
    TEST_INFO editor = t;
    WriteQpSettings(grid, true, {FamilyTag::Editor, &editor, nullptr});
    // The text covers 2 tubes x 4 channels, named or not. 1.25 lies exactly between two
    // one-decimal values and is printed as 1.2.
    EXPECT_EQ(editor.Quality.QualityPackage_Ni_Param, " 1.2; 0.0; 0.0; 0.0; 0.0; 0.0; 0.0; 0.0;");
    EXPECT_EQ(editor.Quality.QualityPackage_Min_Param, " 0.0; 0.0; 0.0; 0.0; 0.0; 0.0; 0.0; 0.0;");
    EXPECT_TRUE(editor.Quality.QualityPackage_viewLog);

    rows[1].Values[1] = "abc";
    EXPECT_EQ(ReadPackageRows(grid, rows, 3), std::optional<std::size_t>(1));
}

TEST(HpvSettings, FixedTargetsTakeTheirTypesAndMinBorderSwitchGivesThree) {
    HpvInput in;
    in.Package.TubeCount = 1;
    in.Package.TubeNames = "IC;HPV16;KBM;-\r\n";
    in.NameTable = "IC,ВК\r\nx\r\nKBM\r\n";
    HpvGrid grid = MakeHpvGrid(in);
    ASSERT_EQ(grid.Values.Targets.size(), 3u);
    // A target found in the name table is fixed: IC gets the second type and KBM none. HPV16 is
    // not listed, so its types can be toggled.
    EXPECT_TRUE(grid.Fixed[0]);
    EXPECT_FALSE(grid.Fixed[1]);
    EXPECT_TRUE(grid.Fixed[2]);
    EXPECT_EQ(grid.TypeCells[0], (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(grid.TypeCells[2], (std::array<bool, 3>{false, false, false}));
    EXPECT_FALSE(ToggleHpvType(grid, 0, 0));
    EXPECT_TRUE(ToggleHpvType(grid, 1, 2));
    EXPECT_TRUE(ToggleHpvType(grid, 1, 0));

    const auto on = ClickMinBorder(true, 0.0);
    ASSERT_TRUE(on);
    EXPECT_DOUBLE_EQ(on->MinBorder, 3.0);
    EXPECT_EQ(on->EditText, "3.0");
    const auto off = ClickMinBorder(false, 4.0);
    ASSERT_TRUE(off);
    EXPECT_DOUBLE_EQ(off->MinBorder, 0.0);

    std::vector<PackageRowCells> rows;
    for (std::size_t r = 0; r < grid.Values.Targets.size(); ++r)
        rows.push_back({PackageRowLabel(0, grid.Values.Targets[r].Channel), PackageCells(grid.Values, r)});
    rows[1].Values[0] = "1.25";
    TEST_INFO editor;
    HpvOptions options;
    options.Coef_Norm = 3;
    ASSERT_FALSE(ApplyHpv(grid, rows, options, {FamilyTag::Editor, &editor, nullptr}));
    // Each item is a bit sum of the type cells: IC has cell 1, giving 2, HPV16 has cells 0 and 2,
    // giving 1 + 4 = 5, and KBM and the unused channel give 0.
    EXPECT_EQ(editor.Hpv.HPV_type_analysis, "2;5;0;0;");
    EXPECT_EQ(editor.Hpv.HPV_Ni_Param, " 0.0; 1.2; 0.0; 0.0;");
    EXPECT_EQ(editor.Hpv.Coef_Norm, 3);
}

TEST(ImmunitySettings, BandTextsOfAWrongCountAreIgnoredWhole) {
    // The text must hold 15 borders, so 14 numbers are dropped together instead of filling the
    // first 14 places; two colours likewise leave them all white.
    const ImmunityBands fourteen = ReadImmunityBands("1;2;3;4;5;6;7;8;9;10;11;12;13;14;", "1;2;");
    for (double b : fourteen.Borders) EXPECT_EQ(b, 0.0);
    for (int c : fourteen.Colors) EXPECT_EQ(c, kWhite);
    std::string fifteen;
    for (int i = 1; i <= 15; ++i) fifteen += std::to_string(i) + ";";
    EXPECT_DOUBLE_EQ(ReadImmunityBands(fifteen, "").Borders[14], 15.0);
}

TEST(ImmunitySettings, ScalesPlaceBordersAndKeepBarsInOrder) {
    const auto& ratio = kImmunityIndicators[2];
    const auto& il1b = kImmunityIndicators[5];
    EXPECT_EQ(ImmunityPosition(ratio, 1.0), 5660);
    EXPECT_EQ(ImmunityPosition(il1b, 1.0), 4762);
    EXPECT_EQ(ImmunityPosition(ratio, 0.0), 0);
    EXPECT_EQ(ImmunityValueText(ratio, 0.0), "0.0");
    EXPECT_EQ(ImmunityPosition(kImmunityIndicators[0], 2.5), 2500);

    // Indicator 2 owns borders 3 to 5. The editor works on this bands object itself, so bands must
    // outlive it.
    ImmunityBands bands;
    bands.Borders[3] = 0.1;
    bands.Borders[4] = 1.0;
    bands.Borders[5] = 10.0;
    ImmunityBorderEditor editor(bands);
    editor.ChooseIndicator(2);
    EXPECT_EQ(editor.VisibleBars(), 3);
    EXPECT_EQ(editor.Position(1), 5660);
    // Lowering the last bar to 1000 drags the two below it along, so the borders stay in ascending
    // order; equal borders are allowed.
    editor.MoveBar(2, 1000);
    EXPECT_EQ(editor.Position(0), 1000);
    EXPECT_EQ(editor.Position(1), 1000);
    EXPECT_DOUBLE_EQ(bands.Borders[3], bands.Borders[5]);
    editor.ChooseIndicator(0);
    EXPECT_EQ(editor.VisibleBars(), 1);
}

}  // namespace
}  // namespace lumora
