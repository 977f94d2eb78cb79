/*
 * Checks the rules behind a test editor without opening a window: list choices, typed texts and
 * key presses go in as plain values, and the stored fields and drawn texts are compared. A test
 * fills a TEST_INFO or a set of grid cells, calls the rules and reads the result back. Much of the
 * state is packed into words, where a channel or a tube count has its own hex digits. The number
 * separators and AnalysisItemEnabled are shared by the whole process, so a test that depends on
 * them sets them itself and leaves a known state behind.
 */
#include <gtest/gtest.h>

#include "shell/analysis_items.h"
#include "shell/number_format.h"
#include "support/test_support.h"
#include "testdefs/test_editor_kinds.h"
#include "testdefs/test_editor_load.h"
#include "testdefs/test_editor_melting.h"
#include "testdefs/test_editor_single.h"
#include "testdefs/test_editor_standards.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

TEST(TestEditorKinds, ItemsOfTestsAndTheirFallback) {
    // A report form's place in the full list is 34 plus its index here: the separator is 34,
    // quality 35 and hla2 36. The list texts are indented, so matching them with CpALL_progMethod
    // has to ignore the leading spaces.
    const std::vector<std::string> forms = {"----------", "   quality", "   hla2"};
    TEST_INFO t;
    const std::pair<int32_t, int> cases[] = {{TestKind::Qualitative, 0}, {TestKind::RelativeNorm, 7},
                                            {TestKind::Melting, 9},      {TestKind::SnpMelting, 13},
                                            {0x30, -1},                  {TestKind::Immunity, 31}};
    for (const auto& [kind, item] : cases) {
        t.Type_Analysis = kind;
        EXPECT_EQ(AnalysisItemOfTest(t, forms), item) << kind;
    }
    t.Type_Analysis = TestKind::CpAll;
    t.CpAll.CpALL_progMethod = "hla2";
    EXPECT_EQ(AnalysisItemOfTest(t, forms), 36);  // the second installed form
    // A stored form that is not among the installed ones falls back to 35, the first form after
    // the separator, so the list still shows a CpAll choice.
    t.CpAll.CpALL_progMethod = "removed";
    EXPECT_EQ(AnalysisItemOfTest(t, forms), 35);

    // The second argument is the item to go back to when the first cannot be chosen. Item 3
    // therefore gives 5, and -1, no choice at all, gives 12.
    EXPECT_EQ(CloseUpItem(3, 5), 5);   // hidden and disabled
    EXPECT_EQ(CloseUpItem(-1, 12), 12);
    EXPECT_EQ(CloseUpItem(34, 5), 5);  // the separator before the report forms
    EXPECT_EQ(CloseUpItem(36, 5), 36);
    EXPECT_EQ(AnalysisItemKind(36), TestKind::CpAll);
    EXPECT_EQ(AnalysisItemKind(23), TestKind::Biocenose);
    EXPECT_EQ(AnalysisItemFixedKind(40), TestKind::CpAll);

    // The table is global, so it is copied first and put back at the end; otherwise the melting
    // item would stay disabled for tests that run later in this process.
    const auto saved = AnalysisItemEnabled;
    AnalysisItemEnabled[kMeltingAnalysisItem] = 0;  // while an editor is open
    EXPECT_EQ(CloseUpItem(9, 5), 5);
    AnalysisItemEnabled = saved;
}

TEST(TestEditorKinds, ItemHeightsAndDrawnTexts) {
    // Height 0 hides an item without removing it, so the indexes of the items after it do not
    // shift.
    for (int k : {3, 6, 7, 8, 9, 11}) EXPECT_EQ(AnalysisItemHeight(k, "x"), 0) << k;
    // Item 36 is an ordinary form slot; it is hidden here because of its text, which is matched
    // without regard to case or outer spaces.
    EXPECT_EQ(AnalysisItemHeight(36, " HLA2 "), 0);
    EXPECT_EQ(AnalysisItemHeight(12, "Polymorphism"), 16);

    std::vector<std::string> items(37);
    items[7] = "hidden relative";
    items[9] = "   Melting curve";
    items[27] = "Relative with normalisation";
    items[35] = "   quality";
    items[36] = "   hla2";
    // A form's file name is looked up between the dollar signs and replaced by the text after the
    // colon, with the list's indent kept. Item 7 is hidden, so a test of that kind shows the text
    // of item 27 instead.
    const std::string names = "$quality$:Qualitative package (1.2)\r\n$other$:Other (1.0)\r\n";
    EXPECT_EQ(AnalysisItemDrawText(7, items, names), "Relative with normalisation");
    EXPECT_EQ(AnalysisItemDrawText(9, items, names), "   Melting curve");  // a melting test shows its kind
    EXPECT_EQ(AnalysisItemDrawText(35, items, names), "   Qualitative package (1.2)");
    EXPECT_EQ(AnalysisItemDrawText(36, items, names), "   hla2");  // no description: the file name
}

TEST(TestEditorKinds, CpAllChoiceAndDefaultTubeKinds) {
    TEST_INFO t;
    t.Type_Pump = DefaultTypePump;
    ApplyCpAllItem(t, 36, "   quality ");
    EXPECT_EQ(t.CpAll.CpALL_progMethod, "quality");
    EXPECT_EQ(t.Type_Pump, 1);
    t.Name_Test = " HLA_B27 ";
    ApplyCpAllItem(t, 35, "hla2");
    EXPECT_EQ(t.Type_Pump, 0x1100001);
    // Choosing an item that is no report form has to clear the method name, or the test would keep
    // pointing at the earlier form. Type_Pump keeps its value from the call before.
    ApplyCpAllItem(t, kSnp4Item, "   SNP_4");
    EXPECT_EQ(t.CpAll.CpALL_progMethod, "");
    EXPECT_EQ(t.Type_Pump, 0x1100001);

    // The results are bit masks for the low hex digit of Type_Pump: 13 is binary 1101 and 15 is
    // 1111. -1 means no default, so it must be tested for before packing, as it has all bits set.
    EXPECT_EQ(DefaultTubeKinds(0), 13);
    EXPECT_EQ(DefaultTubeKinds(15), 13);
    EXPECT_EQ(DefaultTubeKinds(2), 15);
    EXPECT_EQ(DefaultTubeKinds(24), 15);
    EXPECT_EQ(DefaultTubeKinds(21), -1);
}

TEST(TestEditorSingle, ChannelRolesAndDyes) {
    // Channel 0 is the lowest hex digit. Role items 0, 1 and 2 are stored as 1, 2 and 0, so {0, 1,
    // 2, 2, 2} becomes 0x00021.
    EXPECT_EQ(TypeFluorFromRoleItems({0, 1, 2, 2, 2}), 0x21);
    // An item of -1, nothing selected, is stored as 0 just like item 2. An unknown digit such as 7
    // is read back as item 2 below.
    EXPECT_EQ(TypeFluorFromRoleItems({1, 0, 2, -1, 0}), 0x10012);
    EXPECT_EQ(RoleItemOfChannel(0x21, 0), 0);
    EXPECT_EQ(RoleItemOfChannel(0x21, 1), 1);
    EXPECT_EQ(RoleItemOfChannel(0x21, 2), 2);
    EXPECT_EQ(RoleItemOfChannel(0x7, 0), 2);

    TEST_INFO t;
    // A dye is stored as its item plus one in the channel's digit: item 1 on channel 1 gives the 2
    // in 0x11121.
    std::array<int, ChannelCount> dyes = {0, 1, 0, 0, 0};
    ApplyDyeItems(t, dyes);
    EXPECT_EQ(t.Index_Fluor, 0x11121);
    EXPECT_EQ(t.Name_Fluor, (std::array<std::string, 5>{"Fam", "R6G", "Rox", "Cy5", "Cy5.5"}));
    // The array is corrected in place, so the caller can show the choice that was really stored.
    dyes = {1, 0, 1, 3, 0};  // Fam item 1 and Cy5 item 3 are not allowed
    ApplyDyeItems(t, dyes);
    EXPECT_EQ(dyes, (std::array<int, ChannelCount>{0, 0, 1, 0, 0}));
    EXPECT_EQ(t.Index_Fluor, 0x11211);

    EXPECT_EQ(DyeItemOfChannel(0x11121, 1), 1);
    // Digit 0 has no dye item of its own: on channel 4 it reads as item 4, while on channel 0 it
    // gives -1.
    EXPECT_EQ(DyeItemOfChannel(0x01111, 4), 4);
    EXPECT_EQ(DyeItemOfChannel(0x11110, 0), -1);
}

TEST(TestEditorSingle, TubeKindsAndCounts) {
    EXPECT_EQ(TypePumpWithKinds(0x0222200D, 8), 0x02222008);
    // Copies, positive and negative controls take one hex digit each from bit 16 upwards, so 1, 3
    // and 2 read back as 0x231. The low 16 bits must survive all three calls.
    int32_t word = TypePumpWithCount(0x0000050F, TubeCount::Copies, 1);
    word = TypePumpWithCount(word, TubeCount::Positive, 3);
    word = TypePumpWithCount(word, TubeCount::Negative, 2);
    EXPECT_EQ((word >> 16) & 0xFFF, 0x231);
    EXPECT_EQ(word & 0xFFFF, 0x050F);
    // One digit holds at most 15. Without the limit, 40 (0x28) would spill into the digit of the
    // negative controls.
    EXPECT_EQ(TypePumpWithCount(0, TubeCount::Positive, 40), 0xF << 20);  // held to the field
    // The number of standards has a whole byte, bits 8 to 15: 0x20 is replaced by 0x05 and its
    // neighbours stay.
    EXPECT_EQ(TypePumpWithCount(0x0222200D, TubeCount::Standards, 5), 0x0222050D);
}

TEST(TestEditorSingle, VolumeGoesIntoTheProgramsFirstLine) {
    struct Case {
        const char* text;
        int volume;
        const char* expected;
    };
    // The volume is the second number of a leading XPRG command. A text that begins with anything
    // else, even a description line, comes back unchanged.
    const Case cases[] = {
        {"XPRG 0 25 2;XLEV 9500 180 0 0 0 0;", 50, "XPRG 0 50 2;XLEV 9500 180 0 0 0 0;"},
        {"XPRG 0 25 2", 35, "XPRG 0 35 2"},
        // Two numbers only: the volume is replaced and the next command stays whole.
        {"XPRG 0 35;XLEV 9400 30 0 0 0 0;XSAV EXAMPLE_1;", 40, "XPRG 0 40;XLEV 9400 30 0 0 0 0;XSAV EXAMPLE_1;"},
        {"%Description: d;XPRG 0 25;", 50, "%Description: d;XPRG 0 25;"},
        {"", 50, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgramWithVolume(c.text, c.volume), c.expected) << c.text;
    EXPECT_EQ(ProgramVolume("XPRG 0 30 2;XSAV abc;"), 30);
    // A volume outside the accepted range counts as absent, and so does one that is not in the
    // first command.
    EXPECT_EQ(ProgramVolume("XPRG 0 500;"), std::nullopt);
    EXPECT_EQ(ProgramVolume("XPRG 0 0;"), std::nullopt);
    EXPECT_EQ(ProgramVolume("%Description: x;XPRG 0 30;"), std::nullopt);
}

TEST(TestEditorSingle, ProgramTakenFromLinesAndHandedToTheEditor) {
    const ProgramForTest p = ProgramFromLines({"XPRG 0 30 2", "XLEV 9500 180 0 0 0 0", "XSAV abc"});
    EXPECT_EQ(p.TextProgram, "XPRG 0 30 2;XLEV 9500 180 0 0 0 0;XSAV abc;");
    EXPECT_EQ(p.Name, "abc");
    EXPECT_EQ(p.Volume, 30);
    // The description line comes first, so no volume is found, and without an XSAV command there
    // is no name. Both stay unset instead of becoming zero or empty text.
    const ProgramForTest noName = ProgramFromLines({"%Description:x", "XPRG 0 30", "XLEV 9500 180 0 0 0 0"});
    EXPECT_FALSE(noName.Name);
    EXPECT_FALSE(noName.Volume);

    const ProgramEditorInput in = ProgramEditorInputOf("%Description:  hot start ;XPRG 0 25;XSAV abc;");
    EXPECT_EQ(in.Description, "hot start");
    EXPECT_EQ(in.Lines, (std::vector<std::string>{"XPRG 0 25", "XSAV abc"}));
    EXPECT_TRUE(ProgramEditorInputOf("XPRG 0 25;XSAV abc;").Description.empty());
}

TEST(TestEditorSingle, NumericKeyRule) {
    // The last argument tells whether the decimal separator is a point; with false it is a comma.
    // The second argument is the text already in the box, which is how a second separator is
    // refused.
    EXPECT_TRUE(NumericKeyAllowed('7', "1", true));
    EXPECT_TRUE(NumericKeyAllowed(kEditorBackspace, "1", true));
    EXPECT_TRUE(NumericKeyAllowed('.', "12", true));
    EXPECT_FALSE(NumericKeyAllowed('.', "1.2", true));
    EXPECT_FALSE(NumericKeyAllowed(',', "12", true));
    EXPECT_TRUE(NumericKeyAllowed(',', "12", false));
    EXPECT_FALSE(NumericKeyAllowed('-', "", true));
    EXPECT_FALSE(NumericKeyAllowed('e', "1", true));
    // Reading is more lenient than typing: either separator works, outer spaces are skipped and
    // trailing letters are ignored. Empty text and "inf" give no value at all.
    EXPECT_EQ(ReadEditNumber(" 2,5 "), 2.5);
    EXPECT_EQ(ReadEditNumber("12abc"), 12.0);
    EXPECT_FALSE(ReadEditNumber(""));
    EXPECT_FALSE(ReadEditNumber("inf"));
}

TEST(TestEditorLoad, DefaultsOfAFreshTest) {
    TestEditorTexts texts;
    texts.Variant_1_str = "Var_1";
    texts.Variant_2_str = "Var_2";
    TEST_INFO t;
    t.Type_Analysis = TestKind::SnpMelting;
    // Defaults go only into fields that are still zero or empty, so these two preset values must
    // survive the call.
    t.MCurve_df = 4.0;
    t.Names_Mutation[1] = "G";
    ApplySingleTestDefaults(t, texts);
    EXPECT_EQ(t.MCurve_dt, 1.5);
    EXPECT_EQ(t.MCurve_df, 4.0);
    EXPECT_EQ(t.Diff_dt, 1.5);
    EXPECT_EQ(t.Level1_Mutation, 2.0);
    EXPECT_EQ(t.Level2_Mutation, 5.0);
    EXPECT_EQ(t.Names_Mutation[0], "Var_1");
    EXPECT_EQ(t.Names_Mutation[1], "G");

    TEST_INFO q;
    q.Type_Analysis = TestKind::Quantitative;
    ApplySingleTestDefaults(q, texts);
    EXPECT_EQ(q.MCurve_dt, 0.0);  // not a melting test
    EXPECT_TRUE(q.Names_Mutation[0].empty());
}

TEST(TestEditorLoad, BiocenosisNamesAndCells) {
    // An existing list decides the number of lines. New names overwrite it from the top, old lines
    // beyond them stay, and surplus new names are dropped; an empty list takes them all.
    EXPECT_EQ(MergeBiocenoseNames("", "A;B"), "A\r\nB");
    EXPECT_EQ(MergeBiocenoseNames("n1\r\nn2\r\nn3\r\nn4\r\nn5\r\n", "A\r\nB\r\nC"), "A\r\nB\r\nC\r\nn4\r\nn5\r\n");
    EXPECT_EQ(MergeBiocenoseNames("n1\r\nn2", "A\r\nB\r\nC"), "A\r\nB");

    TEST_INFO t;
    t.Names_Biocenose = "Total\r\nLacto\r\n";
    // One byte per channel holds a name number counted from 1: channel 0 has 1 (Total), channel 1
    // has 2 (Lacto), and channel 2 has 0, which shows as a dash.
    t.Index_Biocenose[4] = 0x00000201;
    EXPECT_EQ(BiocenoseCellName(t, 4, 0), "Total");
    EXPECT_EQ(BiocenoseCellName(t, 4, 1), "Lacto");
    EXPECT_EQ(BiocenoseCellName(t, 4, 2), "-");
    t.Index_Biocenose[5] = 0x07;  // beyond the list
    EXPECT_EQ(BiocenoseCellName(t, 5, 0), "-");
}

TEST(TestEditorLoad, PackageGridsAndTheirNamesText) {
    const TubeGridContent empty = BuildPackageGrid("", "", 4);
    EXPECT_EQ(empty.Tubes, 1);
    EXPECT_EQ(empty.Names, (std::vector<std::string>{"-", "", "", ""}));

    // Cells lie in one flat list, tube after tube with four rows each, so E is at index 4. There
    // is one colour per tube, repeated over its rows, and short tubes are filled with empty names.
    const TubeGridContent g = BuildPackageGrid("A;B;C;D;\r\nE;F;\r\n", "ff 80ff", 4);
    EXPECT_EQ(g.Tubes, 2);
    EXPECT_EQ(g.Names, (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "", ""}));
    EXPECT_EQ(g.Colors, (std::vector<std::string>{"ff", "ff", "ff", "ff", "80ff", "80ff", "80ff", "80ff"}));
    // A fifth name lands in the next tube's first row, which that tube then fills.
    EXPECT_EQ(BuildPackageGrid("1;2;3;4;5;\r\nX;\r\n", "", 4).Names[4], "X");
    // With a single tube there is no next row for the fifth name, so it is dropped and the list
    // does not grow.
    EXPECT_EQ(BuildPackageGrid("1;2;3;4;5;\r\n", "", 4).Names.size(), 4u);

    const TubeGridContent c = BuildPackageGrid("A;B;\r\n", "ff", 5, "p1;-;\r\n");
    EXPECT_EQ(c.Second[0], "p1");
    EXPECT_EQ(c.Second[1], "-");

    // Two tubes of four rows need eight cells but five are given; blank and missing cells are both
    // written as a dash, which keeps the positions.
    EXPECT_EQ(TubeNamesFromCells({"A", " ", "C", "D", "E"}, 2, 4), "A;-;C;D;\r\nE;-;-;-;\r\n");
    EXPECT_EQ(FitParameterList("1;2;3;", 2), "1;2;");
    EXPECT_EQ(FitParameterList("1;", 3), "1;0;0;");
}

TEST(TestEditorLoad, NumberTexts) {
    SetNumberSeparators({".", ""});
    EXPECT_EQ(FixedDigitsText(9.0, 4, 1), "9.0");
    EXPECT_EQ(FixedDigitsText(65.25, 6, 1), "65.3");
    // Five whole digits do not fit a precision of four, so the text switches to an exponent and
    // rounds 1.2345 to 1.235.
    EXPECT_EQ(FixedDigitsText(12345.0, 4, 1), "1.235E+4");
    EXPECT_EQ(PrintfText(1.5, 3, 1), "1.5");
    EXPECT_EQ(PrintfText(0.03, 4, 2), "0.03");
    // 0.25 lies exactly halfway and goes to the even tenth, unlike FixedDigitsText above, which
    // turned 65.25 into 65.3.
    EXPECT_EQ(RoundTenthEven(0.25), 0.2);
    SetNumberSeparators({",", ""});
    EXPECT_EQ(FixedDigitsText(2.0, 4, 1), "2,0");
    SetNumberSeparators({".", ""});
}

TEST(TestEditorStandards, CountUnitAndTitration) {
    SetNumberSeparators({".", ""});
    TEST_INFO t;
    t.Type_Pump = 0x0222030F;
    StandardCells cells;
    cells.Resize(5);
    cells.Names = {"S1", "S2", "S3", "", ""};
    cells.Values = {"100", "10", "1", "", ""};
    // Growing from 3 to 5 standards fills the blank names with the prefix and a number counted
    // from 1, and blank values with 0. Cells and test are updated together, for channel 1.
    ApplyStandardCount(t, 5, 1, cells, "Standard");
    EXPECT_EQ(TypePumpStandardCount(t.Type_Pump), 5);
    EXPECT_EQ(t.Type_Pump & ~0xFF00, 0x0222000F);
    EXPECT_EQ(cells.Names[3], "Standard4");
    EXPECT_EQ(cells.Values[4], "0");
    EXPECT_EQ(t.Name_Standart[4], "Standard5");
    EXPECT_EQ(t.Conc_Standart[1][0], 100.0);
    EXPECT_EQ(t.Conc_Standart[1][2], 1.0);
    EXPECT_EQ(t.Conc_Standart[0][0], 0.0);  // only the channel shown

    t.Conc_Standart[0][0] = 7.0;
    // Changing the unit clears the concentrations of the channel shown, in the test and in the
    // cells; channel 0 keeps its 7.
    ApplyStandardUnit(t, 1, 1, cells, 5);
    EXPECT_EQ(t.type_standart, 1);
    EXPECT_EQ(t.Conc_Standart[1][0], 0.0);
    EXPECT_EQ(t.Conc_Standart[0][0], 7.0);
    EXPECT_EQ(cells.Values[0], "0");

    cells.Names[1] = "";
    bool reset = true;
    // Each standard is the one before times the factor: 5, 10, 20, 40. The flag starts as true to
    // prove that the call also clears it.
    ApplyTitration(t, 4, 2, 5.0, 2.0, cells, "Standard", reset);
    EXPECT_FALSE(reset);
    EXPECT_EQ((std::array<double, 4>{t.Conc_Standart[2][0], t.Conc_Standart[2][1], t.Conc_Standart[2][2],
                                     t.Conc_Standart[2][3]}),
              (std::array<double, 4>{5, 10, 20, 40}));
    EXPECT_EQ(cells.Names[1], "Standard2");
    EXPECT_EQ(t.Name_Standart[1], "Standard_2");
    EXPECT_EQ(cells.Values[3], "40");
    // A factor of 0 would wipe out the series, so it counts as 1: the second standard repeats 1e6,
    // and the flag reports the replacement.
    ApplyTitration(t, 2, 0, 1e6, 0.0, cells, "Standard", reset);
    EXPECT_TRUE(reset);
    EXPECT_EQ(t.Conc_Standart[0][1], 1e6);

    EXPECT_EQ(StandardDrawText("250000", 1), "2.50E+05");
    EXPECT_EQ(StandardDrawText("250000", 0), "250000");
    EXPECT_EQ(StandardDrawText("", 0), "0");
    EXPECT_EQ(StandardCellValue("1,5"), 1.5);
    EXPECT_EQ(StandardCellValue("x"), 0.0);
}

TEST(TestEditorMelting, BoxesStoreTheirFieldAndRefuseWhatTheFieldCannotHold) {
    TEST_INFO t;
    StoreMeltingValue(t, MeltingTag::Dt, "2.5");
    // This field holds whole numbers, so the fraction is cut off and not rounded; text that is no
    // number is stored as 0.
    StoreMeltingValue(t, MeltingTag::A, "700.9");
    StoreMeltingValue(t, MeltingTag::Q, "abc");
    StoreMeltingValue(t, 42, "3");
    EXPECT_EQ(t.MCurve_dt, 3.0);  // an unknown tag writes MCurve_dt
    EXPECT_EQ(t.MeltCurve.MCauto_a, 700);
    EXPECT_EQ(t.MeltCurve.MCauto_Q, 0.0);

    // A comma is accepted but replaced, so the box holds a point whichever key was pressed.
    const MeltingKey comma = MeltingEditKey(MeltingTag::Dt, ',', "2");
    EXPECT_TRUE(comma.Accept);
    EXPECT_EQ(comma.Insert, '.');
    EXPECT_FALSE(MeltingEditKey(MeltingTag::Dt, '.', "2.5").Accept);
    EXPECT_FALSE(MeltingEditKey(MeltingTag::A, '.', "7").Accept);
    EXPECT_FALSE(MeltingEditKey(MeltingTag::A, '-', "").Accept);
    // Nine digits are the limit for the whole-number box, and 999999999 still fits a 32-bit
    // integer.
    EXPECT_TRUE(MeltingEditKey(MeltingTag::A, '9', "12345678").Accept);
    EXPECT_FALSE(MeltingEditKey(MeltingTag::A, '9', "123456789").Accept);
    EXPECT_TRUE(MeltingEditKey(MeltingTag::P, kEditorEnter, "").Enter);

    EXPECT_TRUE(StoreUseAbs(t, false, false));  // the difference curve must be checked
    EXPECT_FALSE(t.Use_Abs);
    EXPECT_FALSE(StoreUseDifference(t, true, false));
    EXPECT_TRUE(t.Use_Difference);
}

TEST(TestEditorMelting, LevelsGenotypesTemperaturesAndInternalControl) {
    SetNumberSeparators({".", ""});
    const DecisionLevels levels = ReadDecisionLevels("3.0", "2,0");
    // Level 1 may not exceed level 2, nor level 2 fall below level 1. Each clamp moves its own
    // level to the other one, so the caller's order decides which value wins.
    EXPECT_EQ(ClampLevel1(levels.Level1, levels.Level2), 2.0);
    EXPECT_EQ(ClampLevel2(levels.Level2, levels.Level1), 3.0);
    EXPECT_EQ(ClampLevel1(-1.0, 5.0), 0.0);
    EXPECT_EQ(ReadDecisionLevels("x", "").Level2, 0.0);
    // A blank second level takes over the first one.
    EXPECT_EQ(ReadDecisionLevels("4", "").Level2, 4.0);
    EXPECT_EQ(LevelText(6.0), "6.0");

    GenotypeNames rows;
    // A typed allele is doubled for its homozygote row, and the third row joins the single
    // letters. A chosen name is trimmed and used whole, so the third row then joins the full rows
    // with a slash.
    TypeAlleleName(rows, 0, "A");
    TypeAlleleName(rows, 1, "G");
    EXPECT_EQ(rows.Row1, "AA");
    EXPECT_EQ(rows.Row2, "GG");
    EXPECT_EQ(rows.Row3, "AG");
    ChooseAlleleName(rows, 0, " C ");
    EXPECT_EQ(rows.Row3, "C/GG");

    EXPECT_EQ(TemperatureIndex(2, 2), 3);
    // A blank cell is valid and stored as -1, whereas unreadable text gives no value.
    EXPECT_EQ(TemperatureCellValue(" "), -1.0);
    EXPECT_EQ(TemperatureCellValue("65,5"), 65.5);
    EXPECT_FALSE(TemperatureCellValue("abc"));

    // These words use the role digits from above: items 1 to 5 put the 2 in channel item minus 1,
    // and item 0 has none. Item 4 gives 0x2011, channel 3.
    const std::pair<int, int32_t> ic[] = {{0, 0x11}, {1, 0x12}, {2, 0x21}, {3, 0x211}, {4, 0x2011}, {5, 0x20011}};
    for (const auto& [item, word] : ic) EXPECT_EQ(TypeFluorForInternalControl(item), word) << item;
    EXPECT_TRUE(PolymorphismLevelsActive(TestKind::SnpTwoDyes));
    EXPECT_FALSE(PolymorphismLevelsActive(TestKind::Quantitative));
    EXPECT_EQ(PolymorphismTab(TestKind::SnpMeltingEarly), 1);
    EXPECT_EQ(PolymorphismTab(TestKind::SnpTwoDyes), 0);
}

TEST(TestEditorMelting, SampleTypeAndStandardFiles) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "three.smpl", "  AA \r\nGG\r\nbad\r\n");
    TEST_INFO t;
    t.MeltCurve.Heterozygote = "kept";
    // Four lines are wanted and three exist: Complete is false, yet the lines read are returned
    // trimmed and can be stored. A field without a line keeps its old value.
    const ValueLines three = ReadValueLines(dir / "three.smpl", 4);
    EXPECT_FALSE(three.Complete);
    StoreSampleTypes(t, three.Lines);
    EXPECT_EQ(t.MeltCurve.Homozygote_1, "AA");
    EXPECT_EQ(t.MeltCurve.Invalid_type, "bad");
    EXPECT_EQ(t.MeltCurve.Heterozygote, "kept");

    test::WriteFileBytes(dir / "hex.st", "het\nhom1\nhom2\n");
    const ValueLines st = ReadValueLines(dir / "hex.st", 3);
    EXPECT_TRUE(st.Complete);
    // Index 1 selects the second set of fields, so the first set must stay as it was. The
    // heterozygote comes first in this file, unlike in the sample type file.
    StoreMeltingStandards(t, 1, st.Lines);
    EXPECT_EQ(t.MeltCurve.Heterozygote_second, "het");
    EXPECT_EQ(t.MeltCurve.Homozygote_2_second, "hom2");
    EXPECT_EQ(t.MeltCurve.Heterozygote, "kept");
    EXPECT_FALSE(ReadValueLines(dir / "missing.st", 3).Complete);
}

}  // namespace
}  // namespace lumora
