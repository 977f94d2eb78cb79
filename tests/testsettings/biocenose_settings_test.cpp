/*
 * Tests the models behind the biocenosis settings dialogs: the comment list, the table of targets
 * and the colour bands. Settings travel by two routes. The parameters route reads from and applies
 * to held copies, which WriteHeldSettings later puts into a test, while the editor route writes
 * straight into the edited test. The comments editor renumbers the targets' references whenever
 * its list changes, and the band editor writes the borders of the settings object it was built on,
 * but only once it is marked as shown.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "testsettings/biocenose_settings.h"
#include "testsettings/colour_bands.h"
#include "testsettings/comments_editor.h"

namespace lumora {
namespace {

TEST(CommentsEditor, MovingAndDeletingKeepEveryTargetOnItsComment) {
    const std::vector<std::string> entries{"default", "c1", "c2", "c3", "c4"};
    // The second argument gives, for each target, the index of its comment. Moving entry 3 up
    // swaps it with entry 2, so references 3 and 2 trade places and {3, 2, 1, 0} becomes {2, 3, 1,
    // 0}.
    CommentsEditor up(entries, {3, 2, 1, 0});
    ASSERT_TRUE(up.Select(3));
    ASSERT_TRUE(up.Up());
    EXPECT_EQ(up.Entries(), (std::vector<std::string>{"default", "c1", "c3", "c2", "c4"}));
    EXPECT_EQ(up.TargetComments(), (std::vector<int>{2, 3, 1, 0}));
    ASSERT_TRUE(up.Select(1));
    EXPECT_FALSE(up.Up());  // the default entry stays first

    CommentsEditor del(entries, {2, 3, 4, 1, 0});
    ASSERT_TRUE(del.Select(2));
    // A target whose comment is deleted falls back to the default entry: reference 2 becomes 0.
    // References above it close the gap, 3 to 2 and 4 to 3, and 1 stays.
    ASSERT_TRUE(del.Delete());
    EXPECT_EQ(del.Entries(), (std::vector<std::string>{"default", "c1", "c3", "c4"}));
    EXPECT_EQ(del.TargetComments(), (std::vector<int>{0, 2, 3, 1, 0}));

    CommentsEditor only({"default"}, {});
    EXPECT_FALSE(only.Select(0));
    EXPECT_FALSE(only.Delete());
    // Insert also selects the new "-" entry, so the typing that follows replaces it. The semicolon
    // is dropped from typed text.
    ASSERT_TRUE(only.Insert());
    EXPECT_EQ(only.Entries().back(), "-");
    only.Type("a;b");
    EXPECT_EQ(only.Entries().back(), "ab");
}

TEST(CommentsEditor, ListOperations) {
    std::vector<std::string> l{"1", "2", "3", "x"};
    SwapListItems(l, "1", "3");
    EXPECT_EQ(l, (std::vector<std::string>{"3", "2", "1", "x"}));
    // Entries equal to "2" become "0" and larger numbers drop by one, so "3" turns into "2". The
    // smaller "1" and the non-numeric "x" are left alone.
    ReplaceAndRenumberListItems(l, "2", "0");
    EXPECT_EQ(l, (std::vector<std::string>{"2", "0", "1", "x"}));
}

TEST_INFO BiocenoseTest() {
    TEST_INFO t;
    t.Num_Biocenose = 0;
    t.Names_Biocenose = "Total\r\nKBM\r\nL\r\nX\r\nFifth\r\nSixth\r\n";
    t.Names_Comments = "first\r\nsecond";
    for (int tube = 0; tube < 6; ++tube) t.Index_Biocenose[static_cast<std::size_t>(tube)] = 0x01010101;
    // Each word packs one byte per channel, channel 0 lowest, with groups counted from 1 and 0
    // meaning no target. This tube therefore has two targets and the other five have four each.
    t.Index_Biocenose[1] = 0x00000605;  // tube 1: channel 0 the fifth group, channel 1 the sixth
    t.Index_Comments[1] = 0x00000201;
    // Values per target are stored channel by channel with 24 tubes each, so the index is channel
    // * 24 + tube, here 25.
    t.Biocenose.Biocenose_Ni_Param[24 + 1] = 2.5;  // channel 1, tube 1
    t.Biocenose.coef_validity = 1.5;
    t.Biocenose.Biocenose_Type = 0x11;
    return t;
}

TEST(BiocenoseSettings, ParametersRouteListsUsedTargetsOfTheFirstTubes) {
    const TEST_INFO t = BiocenoseTest();
    HeldSettings held = HoldSettings(t);
    const BiocenoseSettings s = BiocenoseFromHeld(t, held, "default");
    // Num_Biocenose 0: four tubes, all four channels each; tubes 4 and 5 are not listed.
    ASSERT_EQ(s.Rows.size(), 14u);
    // The rows run tube by tube: tube 0 fills rows 0 to 3, so rows 4 and 5 are channels 0 and 1 of
    // tube 1. Their comments 1 and 2 are the two low bytes of 0x0201.
    EXPECT_EQ(s.Rows[4].Name, "Fifth");
    EXPECT_EQ(s.Rows[4].Comment, 1);
    EXPECT_EQ(s.Rows[5].Comment, 2);
    EXPECT_EQ(BiocenoseRowLabel(s.Rows[5]), "2(2)");
    EXPECT_DOUBLE_EQ(s.Ni[static_cast<std::size_t>(s.Rows[5].Target())], 2.5);
    EXPECT_EQ(s.Comments, (std::vector<std::string>{"default", "first", "second"}));
    EXPECT_EQ(s.ValidityText, "1.5");
    EXPECT_TRUE(s.MaleKit());
    EXPECT_EQ(s.VariantItem, 1);
    // Fifth group: fixed type, takes a comment; sixth: free; the fixed first groups take none.
    EXPECT_EQ(GroupPosition(s, 4), 4);
    EXPECT_TRUE(TypeRowFixed(GroupPosition(s, 4)));
    EXPECT_TRUE(TakesComment(GroupPosition(s, 4)));
    EXPECT_FALSE(TypeRowFixed(GroupPosition(s, 5)));
    EXPECT_FALSE(TakesComment(GroupPosition(s, 0)));
    EXPECT_EQ(MarkedTypeColumn(GroupPosition(s, 0)), 3);
}

TEST(BiocenoseSettings, CellsStoreAtOnceAndShowInTheirColumnsForm) {
    const TEST_INFO t = BiocenoseTest();
    HeldSettings held = HoldSettings(t);
    BiocenoseSettings s = BiocenoseFromHeld(t, held, "default");
    // A decimal comma is accepted, and text that is no number is stored as zero. Each column has
    // its own display form.
    StoreValueCell(s, 5, 2, "1,5");
    EXPECT_EQ(ValueCellText(s, 5, 2), " 1.5");
    StoreValueCell(s, 5, 3, "x");
    EXPECT_EQ(ValueCellText(s, 5, 3), "0.00");
    StoreValueCell(s, 5, 5, "42");
    s.KitItem = 0;
    EXPECT_EQ(ValueCellText(s, 5, 5), "");  // female kit: no final percentage shown
    // Comment 7 lies beyond the three entries, so it shows as "-", but the number itself is kept
    // and written back below.
    s.Rows[5].Comment = 7;
    EXPECT_EQ(RowCommentText(s, 5), "-");
    EXPECT_EQ(ShownTargetName("\xD0\x9A\xD0\x92\xD0\x9C-1", true), "\xD0\x93\xD0\x94\xD0\xA7-1");

    // Tag 2: the values and the comments, one list in row order, into the held copies only.
    ApplyBiocenose(s, {FamilyTag::Parameters, nullptr, &held});
    EXPECT_DOUBLE_EQ(held.Test.Biocenose.Biocenose_Ni_Param[25], 1.5);
    EXPECT_DOUBLE_EQ(held.Test.Biocenose.FinalFlame_Param[25], 42.0);  // kept although not shown
    ASSERT_EQ(held.BiocenoseComments.size(), 14u);
    EXPECT_EQ(held.BiocenoseComments[5], 7);
    TEST_INFO test = t;
    // The held comments are a plain list in row order. Writing maps row 5 back to byte 1 of tube
    // 1's word, and the names come back without the default entry.
    WriteHeldSettings(held, 0x2000, test);
    EXPECT_EQ(WordByte(test.Index_Comments[1], 1), 7);
    EXPECT_EQ(test.Names_Comments, "first\r\nsecond");
}

TEST(BiocenoseSettings, EditorRouteWithoutTargetsStillWritesTheOptions) {
    TEST_INFO t = BiocenoseTest();
    // Every comment byte starts at 1, so the zeros expected below show that applying rebuilds the
    // words from the rows, of which there are none here.
    t.Index_Comments.fill(0x01010101);
    BiocenoseSettings s = BiocenoseFromEditor(t, {}, "default");
    ASSERT_TRUE(s.Rows.empty());
    s.Delta = 22;
    s.Cbmo = true;
    // Text that is no number leaves the stored coefficient at 1.5.
    s.ValidityText = "abc";
    s.Comments = {"default", "only"};
    s.Borders[3][2] = -1.0;
    TEST_INFO editor = t;
    ApplyBiocenose(s, {FamilyTag::Editor, &editor, nullptr});
    for (int32_t w : editor.Index_Comments) EXPECT_EQ(w, 0);
    EXPECT_EQ(editor.Biocenose.Biocenose_Delta_Param, 22);
    EXPECT_TRUE(editor.Biocenose.auto_report);
    EXPECT_DOUBLE_EQ(editor.Biocenose.coef_validity, 1.5);
    EXPECT_EQ(editor.Names_Comments, "only");
    EXPECT_DOUBLE_EQ(editor.Biocenose.Borders[3][2], -1.0);

    std::vector<std::string> comments{"a Yeast b Yeast", "none"};
    ReplaceYeastWording(comments, "Yeast", "Candida");
    EXPECT_EQ(comments[0], "a Candida b Candida");
}

TEST(ColourBands, PositionsAndTextsOfTheRelativeScale) {
    // Borders are logarithms and bar positions are hundredths of a percent: position = 100 *
    // 10^(border + 2). So -1.0 is 10 % or 1000, and 0.0 is 100 % or 10000.
    EXPECT_EQ(RelativePosition(-1.0), 1000);
    EXPECT_EQ(RelativePosition(0.0), 10000);
    BiocenoseSettings s;
    s.Borders[0] = {-1.0, -0.5, 0.0, -2.0, -1.0};
    ColourBandEditor e(s);
    e.Prepare();
    EXPECT_EQ(e.Position(0), 1000);
    EXPECT_EQ(e.Text(0), "-1.00  (10%)");
    // While the dialog is not shown nothing is stored.
    e.SetBar(0, 1);
    EXPECT_DOUBLE_EQ(s.Borders[0][0], -1.0);
    EXPECT_EQ(e.Text(0), "-4.00  (0.0%)");
    e.Shown = true;
    // Bars keep their order by pushing neighbours. Bar 1 stood near 3162 (border -0.5) and is
    // lifted to 5000, its border following, while bar 2 at 10000 is already high enough. Lowering
    // bar 2 to 200 later pulls both others down.
    e.SetBar(0, 5000);
    EXPECT_EQ(e.Position(1), 5000);
    EXPECT_EQ(e.Position(2), 10000);
    EXPECT_NEAR(s.Borders[0][1], std::log10(50.0) - 2.0, 1e-12);
    e.SetBar(2, 200);
    EXPECT_EQ(e.Position(0), 200);
    EXPECT_EQ(e.Position(1), 200);
    e.PlusMinus(2, true);
    EXPECT_EQ(e.Position(2), 210);  // 0.1 % steps up to 5 %
}

TEST(ColourBands, AbsoluteAndQualitativeScales) {
    BiocenoseSettings s;
    // In a row of borders the absolute scale starts at index 5. Colours for that scale start at 7
    // and those of the qualitative scale at 12.
    s.Borders[1][5] = 2.5;
    s.Borders[1][6] = 7.25;
    s.Colors[1][7] = 0x123456;
    s.Colors[1][12] = 0x654321;
    ColourBandEditor e(s);
    e.Prepare();
    e.Shown = true;
    e.ChooseEntry(1);
    e.ChooseScale(BandScale::Absolute);
    EXPECT_EQ(e.Maximum(0), 1000);
    // Absolute positions are hundredths, so 2.5 stands at 250, and one step adds 0.01.
    EXPECT_EQ(e.Position(0), 250);
    EXPECT_EQ(e.Text(1), "7.25");
    e.PlusMinus(0, true);
    EXPECT_DOUBLE_EQ(s.Borders[1][5], 2.51);
    EXPECT_EQ(e.Colour(0), 0x123456);
    e.ChooseScale(BandScale::Qualitative);
    EXPECT_EQ(e.Colour(0), 0x654321);
    // A step on the qualitative scale must leave the absolute border at 2.51.
    e.PlusMinus(0, true);
    EXPECT_DOUBLE_EQ(s.Borders[1][5], 2.51);
    ASSERT_EQ(e.BorderList().size(), 6u);
}

}  // namespace
}  // namespace lumora
