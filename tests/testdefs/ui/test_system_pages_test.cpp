// The test editor's multi-test, biocenosis, tube-package and CpAll pages, driven through their
// handlers as the controls call them.
#include <gtest/gtest.h>

#include "shell/base64.h"
#include "support/test_support.h"
#include "testdefs/test_editor_biocenose.h"
#include "testdefs/test_kinds.h"
#include "testdefs/ui/test_editor_fixture.h"

namespace lumora::ui {
namespace {

std::vector<std::string> Items(const QListWidget* list) {
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i) items.push_back(list->item(i)->text().toStdString());
    return items;
}

// The candidate of the multi-test page that shows the test.
QListWidgetItem* Candidate(const QListWidget* list, const std::string& name) {
    for (int i = 0; i < list->count(); ++i)
        if (TestSystem_Test_Table[list->item(i)->text().toInt()].Name_Test == name) return list->item(i);
    return nullptr;
}

using MultiTestPage = TestEditorForm;

TEST_F(MultiTestPage, TicksMakeTheMemberListAndTheKindChoosesTheCandidates) {
    TTestSystem_Form& f = Open();
    TEST_INFO& multi = Choose("Multi");  // qualitative members Qual and NoProgram
    ASSERT_EQ(Items(f.List_Test), (std::vector<std::string>{"Qual", "NoProgram"}));
    // Qualitative and relative tests are offered; others are greyed; no multi-test is a candidate.
    ASSERT_TRUE(Candidate(f.Test_Available, "Тест"));
    EXPECT_TRUE(Candidate(f.Test_Available, "Тест")->flags() & Qt::ItemIsEnabled);
    EXPECT_FALSE(Candidate(f.Test_Available, "HBV")->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(Candidate(f.Test_Available, "Qual")->checkState(), Qt::Checked);
    EXPECT_EQ(Candidate(f.Test_Available, "Multi"), nullptr);

    // Ticking appends; the members' programs differ (NoProgram has none): a warning, no refusal.
    Candidate(f.Test_Available, "Тест")->setCheckState(Qt::Checked);
    f.Test_AvailableMouseUp();
    EXPECT_EQ(multi.Multi_Text, "Qual\r\nNoProgram\r\nТест\r\n");
    EXPECT_TRUE(AskedFor(QString::fromStdString(f.Texts().Attention_0_str)));
    // Moving: the first up and the last down change nothing.
    f.List_Test->setCurrentRow(0);
    f.Up_indexClick();
    f.List_Test->setCurrentRow(2);
    f.Down_indexClick();
    f.Up_indexClick();
    EXPECT_EQ(multi.Multi_Text, "Qual\r\nТест\r\nNoProgram\r\n");
    EXPECT_EQ(f.List_Test->currentRow(), 1);
    EXPECT_EQ(f.Label_NameTest->text(), "(Тест)");
    // Unticking every member empties the list and disables OK.
    for (const char* name : {"Qual", "NoProgram", "Тест"}) Candidate(f.Test_Available, name)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(multi.Multi_Text.empty());
    EXPECT_FALSE(f.Ok_Button->isEnabled());

    // The melting kind: melting polymorphisms only, and the kind of the multi-test follows.
    Candidate(f.Test_Available, "Qual")->setCheckState(Qt::Checked);
    Pick(f.Type_MultiTest, 0);
    EXPECT_EQ(multi.Type_Analysis, TestKind::SnpMeltingEarly);
    EXPECT_TRUE(multi.Multi_Text.empty());
    EXPECT_TRUE(Candidate(f.Test_Available, "Melt")->flags() & Qt::ItemIsEnabled);
    EXPECT_FALSE(Candidate(f.Test_Available, "Qual")->flags() & Qt::ItemIsEnabled);
    Candidate(f.Test_Available, "MeltStd")->setCheckState(Qt::Checked);
    Candidate(f.Test_Available, "Melt")->setCheckState(Qt::Checked);
    EXPECT_TRUE(f.Ok_Button->isEnabled());
    f.Ok_ButtonClick();
    ASSERT_EQ(f.result(), QDialog::Accepted);
    const TEST_INFO& saved = Test_Table[TableIndexOf("Multi")];
    EXPECT_EQ(saved.Multi_Text, "MeltStd\r\nMelt\r\n");
    EXPECT_EQ(saved.Type_MultiTest, 0);
    EXPECT_EQ(saved.Type_Analysis, TestKind::SnpMeltingEarly);
}

using BiocenosePage = TestEditorForm;

TEST_F(BiocenosePage, ProbesColoursTubeCountAndScale) {
    hooks.BiocenoseNames_str = "Base1\r\nBase2\r\nBase3\r\nBase4\r\nBase5";
    TTestSystem_Form& f = Open();
    TEST_INFO& bio = Choose("Bio");
    Pick(f.Box_CountTube, 1);
    EXPECT_EQ(bio.Num_Biocenose, 1);
    // Tubes past 8 are greyed and take no probe.
    f.Grid_Biocenose->setCurrentCell(10, 2);
    EXPECT_FALSE(f.Type_TubeBiocenose->isVisible());

    // Base name 3 for Hex of tube 5.
    bio.Index_Comments[4] = 0x0707;
    f.Grid_Biocenose->setCurrentCell(4, 3);
    EXPECT_TRUE(f.Type_TubeBiocenose->isVisible());
    Pick(f.Type_TubeBiocenose, 2);
    EXPECT_EQ(f.Grid_Biocenose->item(4, 3)->text(), "Base3");
    EXPECT_EQ((bio.Index_Biocenose[4] >> 8) & 0xFF, 3);
    EXPECT_EQ(bio.Index_Comments[4], 0x0007);
    // The separator is "no probe".
    Pick(f.Type_TubeBiocenose, kProbeSeparator);
    EXPECT_EQ(f.Grid_Biocenose->item(4, 3)->text(), "-");
    EXPECT_EQ(bio.Index_Biocenose[4], 0);

    // A free name for Rox of tube 1 joins the probe list; the same name elsewhere reuses it.
    f.Grid_Biocenose->setCurrentCell(0, 4);
    Pick(f.Type_TubeBiocenose, kProbeFree);
    EXPECT_FALSE(f.Type_TubeBiocenose->isVisible());  // the cell is open for typing
    EXPECT_TRUE(f.Grid_Biocenose->item(0, 4)->text().isEmpty());
    f.Grid_BiocenoseSetEditText(4, 0, "Gardnerella");
    f.Grid_BiocenoseSetEditText(5, 2, "gardnerella");
    EXPECT_EQ((bio.Index_Biocenose[0] >> 16) & 0xFF, 6);
    EXPECT_EQ((bio.Index_Biocenose[2] >> 24) & 0xFF, 6);
    EXPECT_EQ(bio.Names_Biocenose, "Base1\r\nBase2\r\nBase3\r\nBase4\r\nBase5\r\nGardnerella\r\n");

    // Tube colours.
    chosenColor = QColor(0, 255, 0);
    f.Grid_BiocenoseMouseUp(1, 2);
    EXPECT_EQ(bio.Biocenose.Biocenose_Colors[2], 0xff00);
    EXPECT_EQ(f.Grid_Biocenose->item(2, 1)->text(), "65280");
    chosenColor.reset();
    f.Grid_BiocenoseMouseUp(1, 3);
    EXPECT_EQ(bio.Biocenose.Biocenose_Colors[3], 0xff);

    // Scales.
    f.Max_Scale->SetItemIndex(1);
    f.Max_ScaleClick();
    EXPECT_EQ(bio.Biocenose.Max_Scale_Bio, 0.0);
    EXPECT_FALSE(f.Edit_Max->isEnabled());
    f.Max_Scale->SetItemIndex(0);
    f.Edit_Max->setText("9");
    f.Max_ScaleClick();
    EXPECT_EQ(bio.Biocenose.Max_Scale_Bio, 9.0);
    f.Edit_min1->clear();
    Type(f.Edit_min1, "4.5");
    EXPECT_EQ(bio.Biocenose.Min_Scale_Bio, 4.5);

    // Twenty-four tubes: all of them take a colour.
    Pick(f.Box_CountTube, 3);
    EXPECT_EQ(f.Grid_Biocenose->rowCount(), 24);
    f.Grid_BiocenoseMouseUp(1, 23);
    EXPECT_EQ(bio.Biocenose.Biocenose_Colors[23], 0xff);  // cancelled: unchanged
    chosenColor = QColor(0, 0, 255);
    f.Grid_BiocenoseMouseUp(1, 23);
    EXPECT_EQ(bio.Biocenose.Biocenose_Colors[23], 0xff0000);
}

using PackagePage = TestEditorForm;

TEST_F(PackagePage, TubeCountNamesColoursAndTheHlaReportSettings) {
    TTestSystem_Form& f = Open();
    TEST_INFO& qp = Choose("QP");
    // The additional settings belong to the analysis-settings dialogs, not part of this build.
    EXPECT_FALSE(f.AdditionalPreference_ButtonQP->isEnabled());
    EXPECT_TRUE(f.AdditionalPreference_ButtonQP->property("lumora_unavailable").toBool());
    EXPECT_FALSE(f.ReportPreference_Button->isEnabled());

    f.UpDown_TubesQP->setValue(1);
    EXPECT_EQ(qp.Quality.Tube_Names, "Ch;Ng;IC;-;\r\n");
    EXPECT_EQ(qp.Quality.QualityPackage_Ni_Param, "1;2;3;4;");
    f.UpDown_TubesQP->setValue(3);
    EXPECT_EQ(qp.Quality.Tube_Names, "Ch;Ng;IC;-;\r\n-;-;-;-;\r\n-;-;-;-;\r\n");
    EXPECT_EQ(qp.Quality.Count_tubes, 3);
    EXPECT_EQ(qp.Quality.QualityPackage_Ni_Param, "1;2;3;4;0;0;0;0;0;0;0;0;");

    // A name not among the choices comes back as the last choice; the separator stores "-".
    f.Grid_QP->setCurrentCell(1, 3);
    ASSERT_TRUE(f.Type_TubeQP->isVisible());
    const int last = f.Type_TubeQP->count() - 1;
    EXPECT_EQ(f.Type_TubeQP->currentIndex(), last);
    EXPECT_EQ(f.Type_TubeQP->currentText(), "Ng");
    // Enter on the grid opens the choice.
    QTest::keyClick(f.Grid_QP, Qt::Key_Return);
    EXPECT_TRUE(f.Type_TubeQP->PopupOpen());
    f.Type_TubeQP->hidePopup();
    Pick(f.Type_TubeQP, 4);
    EXPECT_EQ(qp.Quality.Tube_Names.substr(0, 12), "Ch;-;IC;-;\r\n");
    // "..." opens the cell for a free name.
    f.Type_TubeQP->setItemText(last, "...");
    Pick(f.Type_TubeQP, last);
    EXPECT_FALSE(f.Type_TubeQP->isVisible());
    f.Grid_QPSetEditText(3, 1, "Ureaplasma");
    EXPECT_EQ(qp.Quality.Tube_Names.substr(0, 20), "Ch;Ureaplasma;IC;-;\r");
    f.Grid_QP->setCurrentCell(5, 3);
    f.Grid_QP->setCurrentCell(1, 3);
    EXPECT_EQ(f.Type_TubeQP->currentText(), "Ureaplasma");

    // The colour of tube 2 goes into all its rows and into the colour list.
    chosenColor = QColor(0, 255, 0);
    f.Grid_QPMouseDown(2, 5);
    for (int r = 4; r < 8; ++r) EXPECT_EQ(f.Grid_QP->item(r, 2)->text(), "ff00") << r;
    EXPECT_EQ(qp.Quality.QualityPackage_color, "ff ff00 0xff ");

    // HLA typing: its "hla2" report settings through the report library.
    Pick(f.Type_ANALYSIS_QualitatePackage, 16);
    TEST_INFO& hla = TestSystem_Test_Table[IndexOf("QP")];
    ASSERT_EQ(hla.Type_Analysis, TestKind::Hla);
    EXPECT_TRUE(f.ReportPreference_Button->isEnabled());
    f.ReportPreference_ButtonClick();
    EXPECT_TRUE(AskedFor("Impossible load library!"));
    EXPECT_TRUE(hla.reportSettings.empty());
    hooks.ReportLibraryFile = PluginFile("full");
    f.Cancel_ButtonClick();
    TTestSystem_Form& g = Open("QP");
    Pick(g.Type_ANALYSIS_QualitatePackage, 16);
    g.ReportPreference_ButtonClick();
    EXPECT_EQ(DecodeBase64(TestSystem_Test_Table[IndexOf("QP")].reportSettings), ";edited for QP");
}

using CpAllPage = TestEditorForm;

TEST_F(CpAllPage, ModuleAlgorithmsNamesTubesAndTheModulesSettings) {
    hooks.ReportFormsListed = true;
    hooks.ReportForms = "----------\r\n   quality\r\n";
    hooks.ReportLibraryFile = PluginFile("full");
    TTestSystem_Form& f = Open();
    TEST_INFO& t = Choose("CpAllQ");
    ASSERT_EQ(f.Page_TypeTest->currentIndex(), TestEditorPage::CpAll);
    ASSERT_EQ(f.Box_ProgName->count(), 2);
    EXPECT_TRUE(f.Box_ProgName->isEnabled());
    EXPECT_EQ(f.Box_ProgName->currentText(), "QP1");
    EXPECT_TRUE(f.AdditionalPreference_ButtonCPALL->isEnabled());
    ASSERT_EQ(f.Type_TubeCPALL->count(), 5);
    EXPECT_EQ(f.Type_TubeCPALL->itemText(0), "Chlamydia");
    EXPECT_EQ(f.Type_TubeCPALL->itemText(1), "IC");

    Pick(f.Box_ProgName, 1);
    EXPECT_EQ(t.CpAll.CpALL_progName, "QP2");
    EXPECT_EQ(f.Type_TubeCPALL->itemText(0), "Mycoplasma");

    // A second tube of five empty names.
    f.UpDown_TubesCPALL->setValue(2);
    EXPECT_EQ(t.CpAll.Tube_Names, "Chlamydia;IC;-;-;-;\r\n-;-;-;-;-;\r\n");
    EXPECT_EQ(t.CpAll.Count_tubes, 2);
    // A name chosen for channel 1 of tube 2.
    f.Grid_CPALL->setCurrentCell(6, 3);
    ASSERT_TRUE(f.Type_TubeCPALL->isVisible());
    EXPECT_EQ(f.Type_TubeCPALL->currentText(), "-");
    Pick(f.Type_TubeCPALL, 0);
    EXPECT_EQ(t.CpAll.Tube_Names, "Chlamydia;IC;-;-;-;\r\n-;Mycoplasma;-;-;-;\r\n");
    // Colours: the first row of each tube, "0xff" for a tube without one.
    chosenColor = QColor(0xC0, 0, 0);
    f.Grid_CPALLMouseDown(2, 7);
    EXPECT_EQ(t.CpAll.CpALL_color, "ff c0 ");

    // The module's own settings, with the test described to it.
    f.AdditionalPreference_ButtonCPALLClick();
    EXPECT_EQ(DecodeBase64(t.CpAll.CpALL_property), ";edited for CpAllQ");
    f.Ok_ButtonClick();
    ASSERT_EQ(f.result(), QDialog::Accepted);
    const TEST_INFO& saved = Test_Table[TableIndexOf("CpAllQ")];
    EXPECT_EQ(saved.CpAll.Tube_Names, "Chlamydia;IC;-;-;-;\r\n-;Mycoplasma;-;-;-;\r\n");
    EXPECT_EQ(saved.CpAll.Tube_ProgNames, "QP1;QP1;-;-;-;\r\n-;QP2;-;-;-;\r\n");
    EXPECT_EQ(saved.CpAll.CpALL_progName, "QP2");
}

TEST_F(CpAllPage, WithoutTheReportLibraryTheModuleCannotBeAsked) {
    hooks.ReportFormsListed = true;
    hooks.ReportForms = "----------\r\n   quality\r\n";
    TTestSystem_Form& f = Open();
    Choose("CpAllQ");
    EXPECT_TRUE(AskedFor("Impossible load library!"));
    f.AdditionalPreference_ButtonCPALL->setEnabled(true);
    f.AdditionalPreference_ButtonCPALLClick();
    EXPECT_TRUE(AskedFor("Impossible load QZReport2.dll!"));
}

}  // namespace
}  // namespace lumora::ui
