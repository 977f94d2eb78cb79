/*
 * Drives the test editor form through its widgets and handlers, then compares the widgets with
 * three stores: the editor's working table TestSystem_Test_Table, the program's table Test_Table,
 * and the file on disk. An edit goes to the working table at once; Test_Table and the file follow
 * only when OK succeeds, and Cancel drops the edits. The fixture opens the form, chooses tests by
 * name and picks box items. Its answers, asked, hooks, openPath and context are shared state, set
 * before the step that uses them and inspected after it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QListView>
#include <QTest>

#include <sys/stat.h>

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "programs/ui/program_page.h"
#include "shell/analysis_items.h"
#include "shell/number_format.h"
#include "shell/text_lines.h"
#include "testdefs/signing_support.h"
#include "support/test_support.h"
#include "testdefs/test_editor_kinds.h"
#include "testdefs/test_kinds.h"
#include "testdefs/tests_file_reader.h"
#include "testdefs/tests_file_writer.h"
#include "testdefs/ui/test_system_form.h"
#include "testdefs/ui/test_editor_fixture.h"

namespace lumora::ui {
namespace {

TEST_F(TestEditorForm, OpensOnTheOperatorsTestsAndCancelChangesNothing) {
    const std::string before = test::ReadFileBytes(File());
    TTestSystem_Form& f = Open();
    ASSERT_EQ(f.Box_TestName->count(), Count_Test);
    for (int i = 0; i < Count_Test; ++i) EXPECT_EQ(f.Box_TestName->itemText(i).toStdString(), Test_Table[i].Name_Test);
    // This flag is global, not a member of the form: it reads 0 while the editor is open, and
    // closing must set it back to 1, as checked after Cancel.
    EXPECT_EQ(AnalysisItemEnabled[kMeltingAnalysisItem], 0);

    Choose("HBV");
    Pick(f.Method_ANALYSIS, 0);
    f.UpDown_NumKplus->setValue(7);
    // The edit lands in the working table straight away. Test_Table must still hold 1 here and two
    // positive controls, which the checks after Cancel confirm along with the unchanged file
    // bytes.
    EXPECT_EQ(TestSystem_Test_Table[IndexOf("HBV")].Method_Analysis, 0);
    f.Cancel_ButtonClick();
    EXPECT_EQ(AnalysisItemEnabled[kMeltingAnalysisItem], 1);
    EXPECT_EQ(Test_Table[TableIndexOf("HBV")].Method_Analysis, 1);
    EXPECT_EQ(TypePumpPositiveCount(Test_Table[TableIndexOf("HBV")].Type_Pump), 2);
    EXPECT_EQ(test::ReadFileBytes(File()), before);

    // A new editor must start from Test_Table again, so neither the discarded kind 0 nor the count
    // 7 may show up.
    TTestSystem_Form& again = Open("HBV");
    EXPECT_EQ(again.Method_ANALYSIS->currentIndex(), 1);
    EXPECT_EQ(again.UpDown_NumKplus->value(), 2);
}

TEST_F(TestEditorForm, EditsOfEveryTestSurviveSwitchingAndOkWritesThem) {
    TTestSystem_Form& f = Open();
    Choose("HBV");
    f.UpDown_NumKplus->setValue(3);
    Choose("Qual");
    f.Test_manual->setPlainText("first\nsecond");
    // Moving on to a third test before returning to HBV makes the form load its fields anew, so
    // the 3 seen below can only come from HBV's own entry in the working table.
    Choose("Snp2");
    EXPECT_EQ(f.Edit_Level1->text(), "1.5");
    Choose("HBV");
    EXPECT_EQ(f.UpDown_NumKplus->value(), 3);
    answers = {QMessageBox::Ok};  // the test without a program is only reported
    f.Ok_ButtonClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // The warning names the test and says that it is saved all the same.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].text.toStdString(), "Attention! No amplification program is set for: NoProgram\r\nSaved without a program.");
    EXPECT_EQ(TypePumpPositiveCount(Test_Table[TableIndexOf("HBV")].Type_Pump), 3);
    // In the table each line ends in CR LF, the last one too, although the box was given a bare
    // newline and no final one.
    EXPECT_EQ(Test_Table[TableIndexOf("Qual")].Manual_Test, "first\r\nsecond\r\n");
    // The file is in code page 1251, so it is converted before being searched as UTF-8.
    const std::string bytes = platform::Cp1251ToUtf8(test::ReadFileBytes(File()));
    // Inside the value a line break is spelled out as the four characters \r\n, which keeps the
    // text on one line of the file. Only the last pair searched for is a real line end.
    EXPECT_NE(bytes.find("Manual_Test=first\\r\\nsecond\\r\\n\r\n"), std::string::npos);
}

// Lines of a section of the file (UTF-8), without the hash and the keys named.
std::vector<std::string> SignedLines(const std::string& bytes, const std::string& section,
                                     const std::vector<std::string>& excluded) {
    // A section that is not found gives an empty list. Otherwise the lines are taken in file order
    // up to the first blank line or the end of the bytes.
    std::vector<std::string> lines;
    size_t pos = bytes.find("[" + section + "]\r\n");
    if (pos == std::string::npos) return lines;
    // Steps over the header: the first CR LF after it ends the header line, so two bytes further
    // on is the section's first key.
    pos = bytes.find("\r\n", pos) + 2;
    while (pos < bytes.size()) {
        const size_t end = bytes.find("\r\n", pos);
        const std::string line = bytes.substr(pos, end - pos);
        if (line.empty()) break;
        // The hash line cannot be part of what it signs, so it is left out whatever the caller
        // excludes.
        bool keep = !line.starts_with("hash=");
        // The equals sign makes the whole key match: excluding progName drops "progName=x" but
        // would keep a line such as "progName2=x".
        for (const auto& key : excluded) keep = keep && !line.starts_with(key + "=");
        if (keep) lines.push_back(line);
        pos = end + 2;
    }
    return lines;
}

TEST_F(TestEditorForm, SignatureStatesFollowWhatOkWrites) {
    test::WriteFileBytes(dir / "pubkey.cer", test::MakeCertificatePem(test::SharedRsaKey(), -1, 365));
    // Sign the Qual section as the writer writes it, Name_Program left out of the signature.
    const int qual = TableIndexOf("Qual");
    Test_Table[qual].no_sign = "Name_Program;Type_Fluor;Timed_Channels;progName;reportSettings;";
    // The file is written twice. The first write gives the exact lines to sign, with no_sign
    // already among them; the second adds the hash, which is not one of the signed lines and so
    // does not upset them.
    ASSERT_TRUE(WriteTestsFile(context).Written);
    // Must name the same keys as no_sign above. If the two lists differed, the lines signed here
    // would not be the lines checked, and the section would not come out as verified.
    const std::vector<std::string> excluded = {"Name_Program", "Type_Fluor", "Timed_Channels", "progName", "reportSettings"};
    Test_Table[qual].hash =
        test::SignLines(test::SharedRsaKey(), SignedLines(test::ReadFileBytes(File()), "Qual v1.0", excluded));
    ASSERT_TRUE(WriteTestsFile(context).Written);
    ASSERT_EQ(Test_Table[TableIndexOf("Qual")].Sign_State, SignVerified);
    const std::string signedFile = test::ReadFileBytes(File());

    // Nothing changed: the same bytes, still verified.
    Open("Qual").Ok_ButtonClick();
    // form holds the editor opened last and can still be asked for its result after OK has closed
    // it.
    ASSERT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(test::ReadFileBytes(File()), signedFile);
    EXPECT_EQ(Test_Table[TableIndexOf("Qual")].Sign_State, SignVerified);
    // A key the signature leaves out changes freely.
    Open("Qual").TakeProgramName("OtherName");
    form->Ok_ButtonClick();
    EXPECT_EQ(Test_Table[TableIndexOf("Qual")].Name_Program, "OtherName");
    EXPECT_EQ(Test_Table[TableIndexOf("Qual")].Sign_State, SignVerified);
    // A signed value changed: the signature no longer holds.
    Open("Qual").UpDown_NumKplus->setValue(9);
    // OK saves the new count, but the hash was made over the old lines. The count of positive
    // controls is not under an excluded key, so the check after the save fails.
    form->Ok_ButtonClick();
    EXPECT_EQ(Test_Table[TableIndexOf("Qual")].Sign_State, SignInvalid);
}

TEST_F(TestEditorForm, EachKindIsShownOnItsPage) {
    TTestSystem_Form& f = Open();
    const std::pair<const char*, int> cases[] = {
        {"HBV", TestEditorPage::Single},  {"Melt", TestEditorPage::Single},     {"Multi", TestEditorPage::Multi},
        {"Bio", TestEditorPage::Biocenose}, {"QP", TestEditorPage::Package},    {"RhD", TestEditorPage::Package},
        {"CpAllQ", TestEditorPage::CpAll},  {"Тест", TestEditorPage::Single},
    };
    // The tests are chosen one after another in the same open form, so each step also checks that
    // the page of the test before it is left. The Cyrillic name shows that lookup is not limited
    // to ASCII.
    for (const auto& [name, page] : cases) {
        Choose(name);
        EXPECT_EQ(f.Page_TypeTest->currentIndex(), page) << name;
    }
    // Family kinds read per tube; RhD is held to two tubes.
    TEST_INFO& rhd = Choose("RhD");
    EXPECT_EQ(f.UpDown_TubesQP->value(), 2);
    EXPECT_FALSE(f.UpDown_TubesQP->isEnabled());
    // One line per tube, with a name for each channel closed by a semicolon: two lines of four
    // names here, which agrees with Count_tubes being 2.
    EXPECT_EQ(rhd.Rhd.Tube_Names, "a;b;c;d;\r\ne;f;g;h;\r\n");
    EXPECT_EQ(rhd.Rhd.Count_tubes, 2);
    // One hex digit per channel, the first channel lowest: four channels have role 1 and the fifth
    // has none.
    EXPECT_EQ(rhd.Type_Fluor, 0x1111);
    TEST_INFO& qp = Choose("QP");
    // Two tubes of four channels make eight rows, so row 4 is the first channel of the second
    // tube, the one named Mg.
    EXPECT_EQ(f.Grid_QP->rowCount(), 8);
    EXPECT_EQ(f.Grid_QP->item(4, 3)->text(), "Mg");
    EXPECT_EQ(f.Grid_QP->item(4, 2)->text(), "ff00");
    EXPECT_EQ(qp.Quality.Tube_Names, "Ch;Ng;IC;-;\r\nMg;Tv;IC;-;\r\n");  // loading changes nothing else
    // Biocenosis: language names replace the first ones, a scale maximum of 0 becomes 9.
    TEST_INFO& bio = Choose("Bio");
    EXPECT_EQ(bio.Names_Biocenose, "Base1\r\nBase2\r\nBase3\r\nn4\r\nn5\r\nn6");
    // The names fill the grid two to a row from column 2. Name i sits in row i / 2, column 2 + i %
    // 2, so the third name, i = 2, is in row 1, column 2.
    EXPECT_EQ(f.Grid_Biocenose->item(0, 2)->text(), "Base1");
    EXPECT_EQ(f.Grid_Biocenose->item(0, 3)->text(), "Base2");
    EXPECT_EQ(f.Grid_Biocenose->item(1, 2)->text(), "Base3");
    EXPECT_EQ(f.Grid_Biocenose->rowCount(), 16);
    EXPECT_EQ(bio.Biocenose.Max_Scale_Bio, 9.0);
    EXPECT_EQ(f.Edit_Max->text(), "9.0");
    EXPECT_FALSE(f.Edit_min0->isEnabled());
    EXPECT_EQ(bio.Biocenose.Min_Scale_Bio, 2.5);  // the file holds tenths
}

TEST_F(TestEditorForm, AnalysisTypeChoiceMovesTheTestAndRefusesHiddenItems) {
    TTestSystem_Form& f = Open();
    TEST_INFO& t = Choose("Qual");
    Pick(f.Type_ANALYSIS, 3);  // quantitative with IC: hidden and not to be chosen
    // The refused pick is undone in the box as well: item 5 belongs to kind 0x10, which the test
    // still has.
    EXPECT_EQ(f.Type_ANALYSIS->currentIndex(), 5);
    EXPECT_EQ(t.Type_Analysis, 0x10);
    Pick(f.Type_ANALYSIS, 23);
    EXPECT_EQ(t.Type_Analysis, TestKind::Biocenose);
    EXPECT_EQ(f.Page_TypeTest->currentIndex(), TestEditorPage::Biocenose);
    // The pages have kind boxes of their own. When a pick moves the test to another page, that
    // page's box must show the same item, and the next pick has to go through it.
    EXPECT_EQ(f.Type_ANALYSIS_Biocenose->currentIndex(), 23);
    Pick(f.Type_ANALYSIS_Biocenose, kSnp4Item);
    EXPECT_EQ(t.Type_Analysis, TestKind::CpAllMy);
    EXPECT_EQ(f.Page_TypeTest->currentIndex(), TestEditorPage::Package);
    Pick(f.Type_ANALYSIS_QualitatePackage, 12);
    EXPECT_EQ(t.Type_Analysis, TestKind::SnpTwoDyes);
    EXPECT_EQ(f.Page_TypeTest->currentIndex(), TestEditorPage::Single);
    // For this kind the role boxes hold the variant names of the two dyes, so the first can be
    // typed in, while the third channel has nothing to set.
    EXPECT_EQ(t.Names_Mutation[0], "Var_1");  // the language file's variant name
    EXPECT_TRUE(f.RoleBoxes[0]->isEditable());
    EXPECT_FALSE(f.RoleBoxes[2]->isEnabled());
    EXPECT_TRUE(f.Edit_Level1->isEnabled());
    Pick(f.Type_ANALYSIS, 2);
    EXPECT_EQ(t.Type_Analysis, TestKind::Quantitative);
    // The low four bits are the four kinds of tube, one bit each, so 15 = 1 + 2 + 4 + 8 means that
    // all of them are ticked.
    EXPECT_EQ(t.Type_Pump & 0xF, 15);  // the default tube kinds of quantitative tests
    EXPECT_FALSE(f.Edit_Level1->isEnabled());
    // The melting item is there but cannot be chosen while the editor is open.
    EXPECT_TRUE(qobject_cast<QListView*>(f.Type_ANALYSIS->view())->isRowHidden(kMeltingAnalysisItem));
}

TEST_F(TestEditorForm, ChannelsTubesAndVolumeOfTheSingleTestPage) {
    TTestSystem_Form& f = Open();
    TEST_INFO& t = Choose("Qual");
    Pick(f.RoleBoxes[0], 0);
    Pick(f.RoleBoxes[1], 1);
    for (int c = 2; c < 5; ++c) Pick(f.RoleBoxes[static_cast<size_t>(c)], 2);
    // Each channel's role is one hex digit, the first channel lowest. Item 0 is stored as 1, item
    // 1 as 2 and item 2 as 0, so the picks above give 1, 2, 0, 0, 0 from the right, which is 0x21.
    EXPECT_EQ(t.Type_Fluor, 0x21);
    Pick(f.FluorBoxes[1], 1);
    // The dye of a channel is its item number plus one, again one hex digit per channel. Item 1 in
    // the second channel makes that digit 2 and the other four stay at 1.
    EXPECT_EQ(t.Index_Fluor, 0x11121);
    EXPECT_EQ(t.Name_Fluor[1], "R6G");

    for (int k = 0; k < 4; ++k) f.Box_TypePump->item(k)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(f.Ok_Button->isEnabled());  // a test needs a kind of tube
    f.Box_TypePump->item(3)->setCheckState(Qt::Checked);
    EXPECT_TRUE(f.Ok_Button->isEnabled());
    // Item k of the list is bit k, so item 3 alone gives 8. The same field also carries the counts
    // of controls and standards, hence the mask.
    EXPECT_EQ(t.Type_Pump & 0xFF, 8);
    // The counts follow the ticked kinds: with only item 3 ticked, negative controls can be
    // counted and positive ones cannot.
    EXPECT_FALSE(f.UpDown_NumKplus->isEnabled());
    EXPECT_TRUE(f.UpDown_NumKminus->isEnabled());

    f.UpDown_VolumePump->setValue(50);
    EXPECT_EQ(t.Volume_Pump, 50);
    // The volume is the second number of the XPRG statement as well as a field of its own.
    // Changing it must rewrite the stored program too, or the two would disagree.
    EXPECT_TRUE(t.Text_Program.starts_with("XPRG 0 50 2;XLEV 9500 180"));
    EXPECT_FALSE(f.Addition_Button->isEnabled());  // no analysis-parameters dialog given to this editor
}

// The analysis-parameters button: a multi-test disables it, every other test opens with it,
// and choosing a polymorphism kind on the single-test page disables it.
TEST_F(TestEditorForm, TheAnalysisParametersButtonOpensTheDialogWhereTheKindAllowsIt) {
    std::vector<QWidget*> opened;
    // Without this hook the button stays disabled even for a kind that allows it, as the test of
    // the single-test page checks.
    hooks.OpenAnalysisParameters = [&](QWidget* parent) { opened.push_back(parent); };
    TTestSystem_Form& f = Open();
    Choose("HBV");
    ASSERT_TRUE(f.Addition_Button->isEnabled());
    EXPECT_FALSE(f.Addition_Button->property("lumora_unavailable").toBool());
    f.Addition_Button->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], &f);
    Choose("Multi");
    EXPECT_FALSE(f.Addition_Button->isEnabled());
    Choose("Snp2");
    EXPECT_TRUE(f.Addition_Button->isEnabled());
    Choose("Qual");
    EXPECT_TRUE(f.Addition_Button->isEnabled());
    Pick(f.Type_ANALYSIS, AnalysisItemOfKind(TestKind::SnpMelting));
    EXPECT_FALSE(f.Addition_Button->isEnabled());
    // Going back to the qualitative kind brings the button back, so its state follows the latest
    // pick and does not stay off once disabled.
    Pick(f.Type_ANALYSIS, AnalysisItemOfKind(TestKind::Qualitative));
    EXPECT_TRUE(f.Addition_Button->isEnabled());
}

// The standards' tools sit below the grid, apart from it, at the editor's opening size and at
// a larger one.
TEST_F(TestEditorForm, TheNumberFormatOfTheStandardsLiesBesideNoOtherControl) {
    TTestSystem_Form& f = Open();
    Choose("HBV");
    // Checked first because the geometry of a hidden control says nothing about overlap, and the
    // comparisons below could then pass for no reason.
    ASSERT_TRUE(f.Format_style->isVisible());
    for (const QSize size : {f.size(), QSize(1600, 1000)}) {
        f.resize(size);
        // The new size reaches the child controls when the pending layout events run, so the
        // positions must not be read before this.
        QApplication::processEvents();
        // The controls may have different parents, and their own coordinates could not be
        // compared. Each rectangle is therefore mapped into the form's coordinates.
        const auto inForm = [&f](const QWidget* w) { return QRect(w->mapTo(&f, QPoint(0, 0)), w->size()); };
        const QRect format = inForm(f.Format_style);
        for (const QWidget* other : {static_cast<const QWidget*>(f.Standart_Grid), static_cast<const QWidget*>(f.StandartArrow_Button)})
            EXPECT_FALSE(format.intersects(inForm(other))) << other->objectName().toStdString() << " at " << size.width();
        // Not overlapping is not enough: a control squeezed below its minimum height would pass
        // the check above and still be cut off.
        EXPECT_GE(f.Format_style->height(), f.Format_style->minimumSizeHint().height()) << size.width();
    }
}

TEST_F(TestEditorForm, StandardsCountChannelUnitAndTitration) {
    TTestSystem_Form& f = Open();
    TEST_INFO& t = Choose("HBV");
    EXPECT_EQ(f.Standart_Grid->item(1, 0)->text(), "S1");  // the stored names are shown
    EXPECT_EQ(f.Standart_Grid->item(1, 1)->text(), "1000000");
    f.UpDown_NumStandart->setValue(5);
    EXPECT_EQ(TypePumpStandardCount(t.Type_Pump), 5);
    // Grid row r shows standard index r - 1, as row 1 does with S1. Row 4 is thus the fourth
    // standard, while Name_Standart[4] below is the fifth.
    EXPECT_EQ(f.Standart_Grid->item(4, 0)->text(), QString("Standard4"));
    EXPECT_EQ(t.Name_Standart[0], "S1");
    EXPECT_EQ(t.Name_Standart[4], "Standard5");

    Pick(f.Fluor_standart, 1);  // Hex
    f.Standart_Grid->setCurrentCell(1, 1);
    f.Standart_GridSetEditText(1, "100", 1);
    // The first index of Conc_Standart is the channel and the second the standard. With Hex
    // picked, only channel 1 takes the 100, and channel 0 keeps its 1000000.
    EXPECT_EQ(t.Conc_Standart[1][0], 100.0);
    EXPECT_EQ(t.Conc_Standart[0][0], 1e6);

    f.StandartArrow_ButtonClick();
    EXPECT_TRUE(f.Panel3->isVisible());
    f.Edit_InitValue->setText("5");
    f.Coef_Box->setCurrentText("2");
    // Fills the picked channel from the first standard on, each value being the one before it
    // times the factor: 5, 10, 20, 40, 80. The 100 typed before is overwritten.
    f.Apply_ButtonClick();
    EXPECT_FALSE(f.Panel3->isVisible());
    EXPECT_EQ((std::array<double, 5>{t.Conc_Standart[1][0], t.Conc_Standart[1][1], t.Conc_Standart[1][2],
                                     t.Conc_Standart[1][3], t.Conc_Standart[1][4]}),
              (std::array<double, 5>{5, 10, 20, 40, 80}));
    Pick(f.Type_standart, 1);
    EXPECT_EQ(t.type_standart, 1);
    // The 20 that the titration put here is gone after the change of type, while the first channel
    // has 10000 for the same standard.
    EXPECT_EQ(t.Conc_Standart[1][2], 0.0);
    EXPECT_EQ(t.Conc_Standart[0][2], 1e4);

    // Every standard of the shown test at zero: OK asks, and Cancel keeps the editor open.
    for (int r = 1; r <= 5; ++r)
        for (int c = 0; c < 5; ++c) t.Conc_Standart[static_cast<size_t>(c)][static_cast<size_t>(r - 1)] = 0.0;
    // Used in the order the questions come: the first accepts the report of tests without a
    // program, the second cancels at the question about the zero standards.
    answers = {QMessageBox::Ok, QMessageBox::Cancel};
    const std::string before = test::ReadFileBytes(File());
    f.Ok_ButtonClick();
    ASSERT_EQ(asked.size(), 2u);  // the tests without a program first
    EXPECT_EQ(asked[1].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(test::ReadFileBytes(File()), before);
}

TEST_F(TestEditorForm, MeltingAndPolymorphismSettings) {
    TTestSystem_Form& f = Open();
    TEST_INFO& t = Choose("Melt");
    EXPECT_EQ(f.Edit_dt->text(), "1.5");  // 0 in the file: the default is shown and kept
    EXPECT_EQ(t.MCurve_dt, 1.5);
    EXPECT_EQ(t.MCurve_df, 5.0);
    EXPECT_EQ(f.Polimorfizm_Grid->item(1, 1)->text(), "62.5");
    EXPECT_EQ(f.Polimorfizm_Grid->item(2, 2)->text(), "65.5");
    EXPECT_EQ(f.RoleBoxes[0]->currentText(), "A");
    // Item 0 means no internal control and the channels follow it, so Hex, the second channel, is
    // item 2.
    EXPECT_EQ(f.Box_IC->currentIndex(), 2);  // Hex is the internal control
    EXPECT_EQ(f.Edit_Cp_melting->text(), "30.0");
    EXPECT_EQ(f.Polimorfizm_Page->currentIndex(), 1);
    EXPECT_EQ(f.MeltingCurve_Page->isTabVisible(f.MeltingCurve_Page->indexOf(f.MCauto)), true);
    EXPECT_EQ(f.a_coef->text(), "10");

    f.Edit_dt->clear();
    Type(f.Edit_dt, "2,5,");
    // A typed comma becomes a decimal point, and the second separator is dropped because the
    // number already has one.
    EXPECT_EQ(f.Edit_dt->text(), "2.5");
    EXPECT_EQ(t.MCurve_dt, 2.5);
    EXPECT_FALSE(f.a_coef->isEnabled());
    f.Validity_II->setChecked(true);
    // setChecked does not send the clicked signal, so the handler is called directly. It is what
    // stores the flag and opens the coefficient fields, disabled until now.
    f.Validity_IIClick();
    EXPECT_TRUE(t.MeltCurve.MCauto_validity_II);
    f.a_coef->clear();
    Type(f.a_coef, "7.0");
    // This field takes whole numbers: the point is not accepted but the digits around it are, so
    // "7.0" becomes 70 and not 7.
    EXPECT_EQ(f.a_coef->text(), "70");
    EXPECT_EQ(t.MeltCurve.MCauto_a, 70);

    f.Polimorfizm_GridSetEditText(2, 2, "66.0");
    // Each genotype row holds two temperatures, so the second column of row 2 is entry 3 and the
    // first column of row 1 is entry 0.
    EXPECT_EQ(t.Temperature_Mutation[3], 66.0);
    f.Polimorfizm_GridSetEditText(1, 1, " ");
    // A blank cell is stored as -1, which keeps "no temperature" apart from a real 0.
    EXPECT_EQ(t.Temperature_Mutation[0], -1.0);

    Pick(f.Box_IC, 0);
    // Without an internal control both channels go back to role 1. Picking Hex again below makes
    // the second digit 2, giving 0x21.
    EXPECT_EQ(t.Type_Fluor, 0x11);
    EXPECT_FALSE(f.Edit_Cp_melting->isEnabled());
    Pick(f.Box_IC, 2);
    EXPECT_EQ(t.Type_Fluor, 0x21);
    // Picking the control again sets 32.0; the 30.0 loaded from the file is not brought back.
    EXPECT_EQ(f.Edit_Cp_melting->text(), "32.0");
    EXPECT_EQ(t.Cp_melting, 32.0);

    f.Use_Abs->setChecked(false);
    f.Use_AbsClick();
    // Switching one criterion off switches the other on, so the test is not left without either.
    EXPECT_TRUE(f.Use_Difference->isChecked());
    EXPECT_TRUE(t.Use_Difference);
    EXPECT_TRUE(f.Edit_diffdt->isEnabled());

    // Allele names typed give the genotype rows; blanks cannot be typed.
    f.RoleBoxes[0]->setEditText("");
    Type(f.RoleBoxes[0]->lineEdit(), "C T");
    f.Box_Exit(0);
    EXPECT_EQ(t.Names_Mutation[0], "CT");
    f.RoleBoxes[1]->setEditText("T");
    // The rows are the first allele doubled, the second doubled, then one of each: CT and T give
    // CTCT, TT and CTT.
    EXPECT_EQ(f.Polimorfizm_Grid->item(1, 0)->text(), "CTCT");
    EXPECT_EQ(f.Polimorfizm_Grid->item(2, 0)->text(), "TT");
    EXPECT_EQ(f.Polimorfizm_Grid->item(3, 0)->text(), "CTT");

    // The file has only two lines. The second is still taken as Homozygote_2, and the error
    // message comes as well, so what was read is kept.
    test::WriteFileBytes(dir / "types.smpl", "AA\r\nGG\r\n");
    openPath = QString::fromStdString((dir / "types.smpl").string());
    f.SampleTypesClick();
    EXPECT_EQ(t.MeltCurve.Homozygote_2, "GG");
    EXPECT_TRUE(AskedFor("Error during open!"));

    TEST_INFO& snp = Choose("Snp2");
    f.Edit_Level1->setText("6");
    f.Edit_LevelExit(1);
    // 6 is too high for level 1 and is brought down to 4.0 when the field is left, in the box and
    // in the table alike.
    EXPECT_EQ(f.Edit_Level1->text(), "4.0");
    EXPECT_EQ(snp.Level1_Mutation, 4.0);
    f.UpDown_LevelClick(2, 1);
    EXPECT_EQ(snp.Level2_Mutation, 5.0);
    f.Edit_Level1->setText("0.0");
    f.UpDown_LevelClick(1, -1);
    // A step down from 0.0 stays at 0.0, so the level does not turn negative.
    EXPECT_EQ(snp.Level1_Mutation, 0.0);
}

TEST_F(TestEditorForm, ProgramFromAFileAndFromTheProgramEditor) {
    TTestSystem_Form& f = Open();
    TEST_INFO& t = Choose("Qual");
    test::WriteFileBytes(dir / "abc.lma", "XPRG 0 30 2\r\nXLEV 9500 180 0 0 0 0\r\nXCYC 1\r\nXSAV abc\r\n");
    openPath = QString::fromStdString((dir / "abc.lma").string());
    f.OpenProgram_ButtonClick();
    EXPECT_EQ(filters.back(), "amplification : (*.lma) | *.lma");
    // The lines of the file are joined with a semicolon after each, the last included. The volume
    // of 30 is read from the second number of XPRG.
    EXPECT_EQ(t.Text_Program, "XPRG 0 30 2;XLEV 9500 180 0 0 0 0;XCYC 1;XSAV abc;");
    EXPECT_EQ(t.Name_Program, "abc");
    EXPECT_EQ(t.Volume_Pump, 30);
    EXPECT_EQ(f.Name_Program->text(), "abc");
    EXPECT_FALSE(f.Image_TextProgram->pixmap().isNull());

    std::vector<ProgramEditorRequest> requests;
    int result = 1;
    // Captures result by reference, so the test can change the outcome later: 1 means that the
    // program was saved, 2 that it was not.
    hooks.RunProgramEditor = [&](const ProgramEditorRequest& r) {
        requests.push_back(r);
        return result;
    };
    // The program editor's return value carries no program; after a save the test's program is
    // taken from here. The blanks around the name must be trimmed, giving "saved".
    hooks.TakeFirstRecentProgram = [] {
        return std::make_pair(std::string(" saved "), std::vector<std::string>{"XPRG 0 40", "XLEV 9500 180 0 0 0 0", "XSAV saved"});
    };
    // Opening anew drops the unsaved abc program, so the request below starts with the stored
    // "XPRG 0 25 2".
    TTestSystem_Form& g = Open("Qual");
    TEST_INFO& u = TestSystem_Test_Table[IndexOf("Qual")];
    // A description is kept as a leading statement of the program text. It must be passed on
    // separately and removed from the blocks, so that the first block is still XPRG.
    u.Text_Program = "%Description: hot start;" + u.Text_Program;
    g.EditProgram_ButtonClick();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Description, "hot start");
    EXPECT_EQ(requests[0].BlockCode.front(), "XPRG 0 25 2");
    EXPECT_EQ(u.Name_Program, "saved");
    EXPECT_EQ(u.Text_Program, "XPRG 0 40;XLEV 9500 180 0 0 0 0;XSAV saved;");
    EXPECT_EQ(u.Volume_Pump, 40);
    result = 2;  // not saved: the test keeps its program
    g.NewProgram_ButtonClick();
    // A new program is begun under the name "example", but since the result is 2 that name never
    // reaches the test.
    EXPECT_EQ(requests.back().NameProgram, "example");
    EXPECT_EQ(u.Name_Program, "saved");
    g.TakeProgramName("handed");
    EXPECT_EQ(u.Name_Program, "handed");
}

TEST_F(TestEditorForm, RenamingRefusesACollidingName) {
    TTestSystem_Form& f = Open("Qual");
    const int qual = IndexOf("Qual");
    f.ChangeNameTest_submenuClick();
    ASSERT_TRUE(f.Box_TestName->isEditable());
    f.Box_TestName->lineEdit()->clear();
    Type(f.Box_TestName->lineEdit(), "h B v");
    EXPECT_EQ(TestSystem_Test_Table[qual].Name_Test, "hBv");  // blanks are dropped
    f.Box_TestName->lineEdit()->setText("hbv");  // HBV v1.0 exists already
    // Setting the text from code sends no key events, so the key handler is called to take the
    // name over, and the exit handler then checks it.
    f.Box_TestNameKeyUp();
    f.Box_TestNameExit();
    EXPECT_FALSE(f.Box_TestName->isEditable());
    // The comparison ignores case and takes the version into account. On a clash the name from
    // before the renaming returns, not the "hBv" typed in between.
    EXPECT_EQ(TestSystem_Test_Table[qual].Name_Test, "Qual");
    EXPECT_TRUE(AskedFor("hbv v1.0"));
    f.ChangeNameTest_submenuClick();
    f.Box_TestName->lineEdit()->setText("Qual2");
    f.Box_TestNameKeyUp();
    f.Box_TestNameExit();
    EXPECT_EQ(TestSystem_Test_Table[qual].Name_Test, "Qual2");
    // Box items and table entries share one order, so the renamed test must keep its index in
    // both.
    EXPECT_EQ(f.Box_TestName->itemText(qual), "Qual2");
    EXPECT_EQ(f.Box_TestName->currentIndex(), qual);
}

// A multi-test finds its members by name: a renamed member is listed by its new name in every
// multi-test, in the same save, and the program's read finds every member again.
TEST_F(TestEditorForm, RenamingATestRenamesItInTheMultiTestsThatListIt) {
    TTestSystem_Form& f = Open("Qual");
    f.ChangeNameTest_submenuClick();
    f.Box_TestName->lineEdit()->setText("QualNew");
    f.Box_TestNameKeyUp();
    f.Box_TestNameExit();
    // The member list changes as soon as the name box is left, before any save, and only in the
    // working table.
    EXPECT_EQ(TestSystem_Test_Table[IndexOf("Multi")].Multi_Text, "QualNew\r\nNoProgram\r\n");
    answers = {QMessageBox::Ok};  // the test without a program is only reported
    f.Ok_ButtonClick();
    ASSERT_EQ(f.result(), QDialog::Accepted);
    // The file separates members with semicolons where the table uses CR LF.
    EXPECT_NE(test::ReadFileBytes(File()).find("Multi_Text=QualNew;NoProgram;\r\n"), std::string::npos);
    const int multi = TableIndexOf("Multi");
    ASSERT_GE(multi, 0);
    for (const std::string& member : SplitLines(Test_Table[multi].Multi_Text)) EXPECT_GE(TableIndexOf(member), 0) << member;
}

// Members name no version: each means the first test of its name, "Qual v1.0" here. Renaming
// the later version leaves them with v1.0; renaming v1.0 takes them along to its new name.
TEST_F(TestEditorForm, RenamingMovesTheMultiTestMembersOnlyWhenTheyMeantThatVersion) {
    const struct {
        const char* renamed;
        const char* members;
    } cases[] = {{"v2.0", "Qual\r\nNoProgram\r\n"}, {"v1.0", "QualNew\r\nNoProgram\r\n"}};
    // Kept so that each round starts from the same file; otherwise the second would find the
    // renames saved by the first.
    const std::string original = test::ReadFileBytes(File());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.renamed);
        test::WriteFileBytes(File(), original + "[Qual v2.0]\r\nName_Test=Qual\r\nVersion_Test=v2.0\r\nMulti_Test=0\r\n"
                                                "Type_Analysis=0\r\n\r\n");
        // Brings Test_Table and the context in line with the file just written. Without it the
        // editor would not know v2.0, and OK would find a file that had changed on disk.
        ASSERT_FALSE(ReadTestsFile(context).Failed);
        TTestSystem_Form& f = Open();
        int renamed = -1;
        for (int i = 0; i < TestSystem_Count_Test; ++i)
            if (TestSystem_Test_Table[i].Name_Test == "Qual" && TestSystem_Test_Table[i].Version_Test == c.renamed) renamed = i;
        ASSERT_GE(renamed, 0);
        // Two tests are now called Qual, so the choice is made by index: a name alone could not
        // tell the versions apart.
        f.SetEditedTest(renamed);
        f.Box_TestNameCloseUp();
        f.ChangeNameTest_submenuClick();
        f.Box_TestName->lineEdit()->setText("QualNew");
        f.Box_TestNameKeyUp();
        f.Box_TestNameExit();
        EXPECT_EQ(TestSystem_Test_Table[IndexOf("Multi")].Multi_Text, c.members);
        answers = {QMessageBox::Ok};  // the test without a program is only reported
        f.Ok_ButtonClick();
        ASSERT_EQ(f.result(), QDialog::Accepted);
        // After the save the first member still finds the version it meant.
        const std::string first = SplitLines(Test_Table[TableIndexOf("Multi")].Multi_Text).at(0);
        const int member = TableIndexOf(first);
        ASSERT_GE(member, 0) << first;
        // Holds in both rounds: with v2.0 renamed the member is still Qual, and with v1.0 renamed
        // it is QualNew. Either way it leads to v1.0.
        EXPECT_EQ(Test_Table[member].Version_Test, "v1.0");
        // Closes this round's editor before the next one rewrites the file and the tables under
        // it.
        form.reset();
    }
}

TEST_F(TestEditorForm, OkAsksBeforeReplacingAFileChangedOnDisk) {
    TTestSystem_Form& f = Open("HBV");
    f.UpDown_NumKplus->setValue(4);
    // Plays the part of another program that adds a test while the editor is open.
    const std::string theirs = test::ReadFileBytes(File()) + "[Zeta v1.0]\r\nName_Test=Zeta\r\n\r\n";
    test::WriteFileBytes(File(), theirs);
    answers = {QMessageBox::Ok, QMessageBox::No};
    f.Ok_ButtonClick();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(test::ReadFileBytes(File()), theirs);
    EXPECT_EQ(asked.back().buttons, QMessageBox::Yes | QMessageBox::No);
    // Answering No leaves Test_Table alone as well: it still has 2 while the editor holds 4.
    EXPECT_EQ(TypePumpPositiveCount(Test_Table[TableIndexOf("HBV")].Type_Pump), 2);

    answers = {QMessageBox::Ok, QMessageBox::Yes};
    f.Ok_ButtonClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(TypePumpPositiveCount(Test_Table[TableIndexOf("HBV")].Type_Pump), 4);
    // Yes replaces the file with the editor's own tests and merges nothing, so the added Zeta is
    // lost.
    EXPECT_EQ(TableIndexOf("Zeta"), -1);
}

TEST_F(TestEditorForm, FailedWriteKeepsTheEditorOpenWithItsEdits) {
    TTestSystem_Form& f = Open("HBV");
    f.UpDown_NumKplus->setValue(5);
    const std::string before = test::ReadFileBytes(File());
    ::chmod(File().c_str(), 0444);
    // The stamp is taken again after the mode change so that OK gets as far as the write and fails
    // there, instead of stopping to ask about a changed file.
    context.ReadStamp = platform::StatFile(File());
    context.Messages.OnlyRead_str = "read only";
    f.Ok_ButtonClick();
    ::chmod(File().c_str(), 0644);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(AskedFor("read only"));
    EXPECT_EQ(test::ReadFileBytes(File()), before);
    // Test_Table takes the edits only after a successful write, so it stays at 2 while the editor
    // keeps the 5 for another try.
    EXPECT_EQ(TypePumpPositiveCount(Test_Table[TableIndexOf("HBV")].Type_Pump), 2);
    EXPECT_EQ(f.UpDown_NumKplus->value(), 5);
    f.Ok_ButtonClick();  // writable again: the same edits are saved
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(TypePumpPositiveCount(Test_Table[TableIndexOf("HBV")].Type_Pump), 5);
}

TEST_F(TestEditorForm, DamagedTestIsMarkedAndKeptWhileTheOthersAreEdited) {
    TTestSystem_Form& f = Open();
    Choose("Damaged");
    EXPECT_TRUE(f.Label_Damage->isVisible());
    EXPECT_TRUE(f.Label_Damage->text().contains("Count_tubes"));
    EXPECT_FALSE(f.Page_TypeTest->isEnabled());
    // A null result means that there is no test for the controls to edit, so the damaged entry
    // cannot be changed by accident.
    EXPECT_EQ(f.EditedTest(), nullptr);
    Choose("HBV");
    EXPECT_FALSE(f.Label_Damage->isVisible());
    EXPECT_TRUE(f.Page_TypeTest->isEnabled());
    f.UpDown_NumKminus->setValue(6);
    f.Ok_ButtonClick();
    ASSERT_EQ(f.result(), QDialog::Accepted);
    const std::string bytes = test::ReadFileBytes(File());
    EXPECT_NE(bytes.find("[Damaged v1.0]\r\nName_Test=Damaged\r\n"), std::string::npos);
    // The damaged section goes back as it was read, with the unusable tube count and the old hash,
    // so saving another test loses nothing of it.
    EXPECT_NE(bytes.find("Count_tubes=100000\r\nTube_1_Names=X;Y;\r\nhash=AB\r\n"), std::string::npos);
    EXPECT_EQ(TypePumpNegativeCount(Test_Table[TableIndexOf("HBV")].Type_Pump), 6);
    EXPECT_FALSE(Test_Table[TableIndexOf("Damaged")].Damage.empty());
}

TEST_F(TestEditorForm, MultiTestShowsItsMembersAndTheirPrograms) {
    TTestSystem_Form& f = Open();
    Choose("Multi");
    ASSERT_EQ(f.List_Test->count(), 2);
    EXPECT_EQ(f.List_Test->currentRow(), 0);
    EXPECT_EQ(f.Label_NameTest->text(), "(Qual)");
    EXPECT_EQ(f.Name_Program_mt->text(), "PCR40");
    EXPECT_FALSE(f.Image_TextProgram_mt->pixmap().isNull());
    EXPECT_TRUE(f.Ok_Button->isEnabled());
    EXPECT_FALSE(f.Addition_Button->isEnabled());
    f.List_Test->setCurrentRow(1);
    EXPECT_EQ(f.Label_NameTest->text(), "(NoProgram)");
    EXPECT_TRUE(f.Name_Program_mt->text().isEmpty());
    EXPECT_TRUE(f.Image_TextProgram_mt->pixmap().isNull());
    // The list is emptied directly in the working table, so the test has to be chosen again for
    // the page and the OK button to take notice.
    TestSystem_Test_Table[IndexOf("Multi")].Multi_Text.clear();
    Choose("Multi");
    EXPECT_FALSE(f.Ok_Button->isEnabled());  // a multi-test without members cannot be saved
}

TEST_F(TestEditorForm, CpAllTestWhoseFormIsNotInstalledTurnsQualitativeOnlyWhenTheFormsAreKnown) {
    TTestSystem_Form& f = Open();
    TEST_INFO& unknown = Choose("CpAllQ");
    EXPECT_EQ(unknown.Type_Analysis, TestKind::CpAll);
    // While the installed forms are not known, a missing form cannot be told from an unlisted one,
    // so the kind stays and no message appears.
    EXPECT_TRUE(asked.empty());
    f.Cancel_ButtonClick();

    hooks.ReportFormsListed = true;
    // The list has a line of dashes and then indented names. The method "quality" is not among
    // them, so the test is turned qualitative and its method name cleared.
    hooks.ReportForms = "----------\r\n   hla2\r\n";
    TTestSystem_Form& g = Open();
    TEST_INFO& t = Choose("CpAllQ");
    EXPECT_TRUE(AskedFor("quality - the method is not installed!"));
    EXPECT_EQ(t.Type_Analysis, TestKind::Qualitative);
    EXPECT_EQ(t.CpAll.CpALL_progMethod, "");
    EXPECT_EQ(g.Page_TypeTest->currentIndex(), TestEditorPage::Single);

    hooks.ReportForms = "----------\r\n   hla2\r\n   quality\r\n";
    // The change to qualitative was never saved, so this editor starts from the CpAll kind again
    // and, with the form now listed, keeps it.
    TTestSystem_Form& h = Open();
    TEST_INFO& q = Choose("CpAllQ");
    EXPECT_EQ(h.Type_ANALYSIS_CPALL->currentIndex(), 36);
    EXPECT_EQ(q.Type_Analysis, TestKind::CpAll);
    EXPECT_EQ(q.Type_Pump, 1);
}

}  // namespace
}  // namespace lumora::ui
