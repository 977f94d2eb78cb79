// The editor's drop-down lists as a user works them: an item clicked in the open list, or
// reached with the arrows and Entered, is the one the editor uses and OK saves; a list closed
// without a choice keeps what it showed; every shipped test opens with its kind shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <map>

#include "platform/paths.h"
#include "support/list_choice.h"
#include "support/test_support.h"
#include "testdefs/test_editor_kinds.h"
#include "testdefs/test_kinds.h"
#include "testdefs/tests_file_reader.h"
#include "testdefs/ui/test_editor_fixture.h"
#include "testdefs/ui/test_system_form.h"

namespace lumora::ui {
namespace {

using test::ClickListItem;
using test::EnterListItem;
using test::PaintedTexts;

enum class By { Click, Enter };

bool ChooseIn(EditorComboBox* combo, int item, By by) {
    return by == By::Click ? ClickListItem(combo, item) : EnterListItem(combo, item);
}

class TestEditorLists : public TestEditorForm {
protected:
    // OK pressed, the editor gone, and the saved file read back into the test table.
    void SaveAndReadBack() {
        answers = {QMessageBox::Ok, QMessageBox::Ok};  // the test without a program is only reported
        QTest::mouseClick(form->Ok_Button, Qt::LeftButton);
        ASSERT_EQ(form->result(), QDialog::Accepted);
        form.reset();
        ASSERT_FALSE(ReadTestsFile(context).Failed);
    }
    const TEST_INFO& Saved(const std::string& name) {
        const int i = TableIndexOf(name);
        EXPECT_GE(i, 0) << name;
        return Test_Table[std::max(i, 0)];
    }
};

// Each kind chosen from the list of a qualitative test, by mouse and by keyboard, is the kind
// the page is set up for and the one saved; the next choice starts from it.
TEST_F(TestEditorLists, TheKindClickedOrEnteredIsTheOneShownAndSaved) {
    struct Case {
        int item;
        int32_t kind;
        bool standards;  // the standard tubes may be chosen
    };
    const Case cases[] = {{2, TestKind::Quantitative, true},
                          {12, TestKind::SnpTwoDyes, false},
                          {5, TestKind::Relative1, true},
                          {13, TestKind::SnpMelting, false}};
    for (By by : {By::Click, By::Enter}) {
        Open("Qual");
        for (const Case& c : cases) {
            ASSERT_TRUE(ChooseIn(form->Type_ANALYSIS, c.item, by)) << c.item;
            const TEST_INFO& t = TestSystem_Test_Table[IndexOf("Qual")];
            EXPECT_EQ(form->Type_ANALYSIS->currentIndex(), c.item);
            EXPECT_EQ(t.Type_Analysis, c.kind) << c.item;
            EXPECT_EQ(form->Box_TypePump->item(1)->flags().testFlag(Qt::ItemIsEnabled), c.standards) << c.item;
            EXPECT_EQ(form->RoleBoxes[0]->isEditable(), IsPolymorphismKind(c.kind)) << c.item;
        }
        // The last choice, polymorphism by melting, is what the file keeps.
        SaveAndReadBack();
        const TEST_INFO& saved = Saved("Qual");
        EXPECT_EQ(saved.Type_Analysis, TestKind::SnpMelting);
        EXPECT_EQ(saved.Names_Mutation[0], "Var_1");
        EXPECT_EQ(saved.Names_Mutation[1], "Var_2");
        EXPECT_EQ(saved.MCurve_dt, 1.5);
        EXPECT_EQ(saved.Manual_Test, "Line 1\r\nLine 2");  // the rest of the test as it was
        // The keyboard starts again from the test as the file held it.
        test::WriteFileBytes(File(), test::ReadFileBytes(LUMORA_FIXTURE("editor_tests.ini")));
        ASSERT_FALSE(ReadTestsFile(context).Failed);
    }
}

// Another test chosen in the "Test" box shows its own content, not the one shown before.
TEST_F(TestEditorLists, TheTestChosenInTheTestBoxShowsItsOwnContent) {
    Open("Qual");
    ASSERT_TRUE(ClickListItem(form->Box_TestName, IndexOf("HBV")));
    EXPECT_EQ(form->Box_TestName->currentText(), "HBV");
    EXPECT_EQ(form->Type_ANALYSIS->currentIndex(), 2);  // quantitative
    EXPECT_EQ(form->Method_ANALYSIS->currentIndex(), 1);
    EXPECT_EQ(form->UpDown_NumKplus->value(), 2);
    EXPECT_EQ(form->Box_TypePump->item(1)->checkState(), Qt::Checked);
    EXPECT_TRUE(PaintedTexts(form->Type_ANALYSIS).contains("Quantitative"));

    ASSERT_TRUE(EnterListItem(form->Box_TestName, IndexOf("Snp2")));
    EXPECT_EQ(form->Box_TestName->currentText(), "Snp2");
    EXPECT_EQ(form->Type_ANALYSIS->currentIndex(), 12);
    EXPECT_EQ(form->RoleBoxes[0]->currentText(), "A");
    EXPECT_EQ(form->Edit_Level1->text(), "1.5");

    // What is edited now is the test shown.
    ASSERT_TRUE(ClickListItem(form->Box_TestName, IndexOf("HBV")));
    ASSERT_TRUE(ClickListItem(form->Method_ANALYSIS, 0));
    SaveAndReadBack();
    EXPECT_EQ(Saved("HBV").Method_Analysis, 0);
    EXPECT_EQ(Saved("HBV").Type_Analysis, TestKind::Quantitative);
    EXPECT_EQ(Saved("Snp2").Method_Analysis, 1);
    EXPECT_EQ(Saved("Snp2").Type_Analysis, TestKind::SnpTwoDyes);
}

// The other lists of the single-test page store the item the user took, by mouse and by keys.
TEST_F(TestEditorLists, TheSingleTestPagesOtherListsStoreTheItemTaken) {
    for (By by : {By::Click, By::Enter}) {
        Open("HBV");
        ASSERT_TRUE(ChooseIn(form->Method_ANALYSIS, 0, by));  // threshold (Ct)
        Choose("Qual");
        ASSERT_TRUE(ChooseIn(form->RoleBoxes[1], 0, by));  // Hex: the internal control becomes a target
        Choose("Melt");
        ASSERT_TRUE(ChooseIn(form->Box_Report, 0, by));  // genotypes only
        SaveAndReadBack();
        EXPECT_EQ(Saved("HBV").Method_Analysis, 0);
        EXPECT_EQ(Saved("Qual").Type_Fluor, 0x11);
        EXPECT_EQ(Saved("Melt").Type_MC_Analysis, 1);
        test::WriteFileBytes(File(), test::ReadFileBytes(LUMORA_FIXTURE("editor_tests.ini")));
        ASSERT_FALSE(ReadTestsFile(context).Failed);
    }
}

// A letter typed on the closed box picks the item it starts and that item is stored; the wheel
// over the closed box changes nothing; a list closed with Esc keeps its item and still closes
// up (the focus goes to OK).
TEST_F(TestEditorLists, KeysAndTheWheelOnTheClosedBoxAndEsc) {
    Open("HBV");
    const TEST_INFO& t = TestSystem_Test_Table[IndexOf("HBV")];
    form->Method_ANALYSIS->setFocus();
    QTest::keyClick(form->Method_ANALYSIS, Qt::Key_T);
    EXPECT_EQ(form->Method_ANALYSIS->currentIndex(), 0);
    EXPECT_EQ(t.Method_Analysis, 0);

    for (int delta : {-120, 120}) {
        const QPoint at = form->Method_ANALYSIS->rect().center();
        QWheelEvent wheel(at, form->Method_ANALYSIS->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form->Method_ANALYSIS, &wheel);
        EXPECT_EQ(form->Method_ANALYSIS->currentIndex(), t.Method_Analysis) << delta;
    }

    ASSERT_TRUE(test::OpenListByKeys(form->Type_ANALYSIS));
    ASSERT_TRUE(test::ArrowToListItem(form->Type_ANALYSIS, 12));
    form->Cancel_Button->setFocus();
    QTest::keyClick(form->Type_ANALYSIS->view(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->focusWidget() == form->Ok_Button; }, 10000));
    EXPECT_EQ(form->Type_ANALYSIS->currentIndex(), 2);
    EXPECT_EQ(t.Type_Analysis, TestKind::Quantitative);
}

// Every test of the installed test file opens with its kind shown in "Analysis type"; the
// melting curve, which cannot be chosen while the editor is open, is shown all the same and a
// list closed on it keeps it; a kind the list does not hold is shown by its number and kept.
TEST_F(TestEditorLists, EveryShippedTestOpensWithItsKindShown) {
    test::WriteFileBytes(File(), test::ReadFileBytes(platform::InstalledDataDir() / "Test_INFO.ini"));
    ASSERT_FALSE(ReadTestsFile(context).Failed);
    ASSERT_GT(Count_Test, 0);
    const std::map<int32_t, QString> shown = {{TestKind::Qualitative, "Qualitative"},
                                              {TestKind::Quantitative, "Quantitative"},
                                              {TestKind::Melting, "Melting curve"},
                                              {TestKind::SnpTwoDyes, "Polymorphism (two dyes)"}};
    for (int i = 0; i < Count_Test; ++i) {
        const TEST_INFO& shipped = Test_Table[i];
        ASSERT_TRUE(shown.count(shipped.Type_Analysis)) << shipped.Name_Test << " " << shipped.Type_Analysis;
        Open(shipped.Name_Test);
        EXPECT_EQ(PaintedTexts(form->Type_ANALYSIS), QStringList{shown.at(shipped.Type_Analysis)}) << shipped.Name_Test;
    }

    const int unlisted = TableIndexOf("Example_Qualitative");
    ASSERT_GE(unlisted, 0);
    Test_Table[unlisted].Type_Analysis = TestKind::Relative3;
    Open("Example_Melting");
    EXPECT_EQ(PaintedTexts(form->Type_ANALYSIS), QStringList{"Melting curve"});
    ASSERT_TRUE(test::OpenListByClick(form->Type_ANALYSIS));
    QTest::keyClick(form->Type_ANALYSIS->view(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->focusWidget() == form->Ok_Button; }, 10000));
    EXPECT_EQ(PaintedTexts(form->Type_ANALYSIS), QStringList{"Melting curve"});

    ASSERT_TRUE(ClickListItem(form->Box_TestName, IndexOf("Example_Qualitative")));
    EXPECT_EQ(PaintedTexts(form->Type_ANALYSIS), QStringList{"Type_Analysis=48"});
    ASSERT_TRUE(test::OpenListByKeys(form->Type_ANALYSIS));
    QTest::keyClick(form->Type_ANALYSIS->view(), Qt::Key_Escape);
    ASSERT_TRUE(test::ListCloses(form->Type_ANALYSIS));
    EXPECT_EQ(PaintedTexts(form->Type_ANALYSIS), QStringList{"Type_Analysis=48"});

    SaveAndReadBack();
    EXPECT_EQ(Saved("Example_Melting").Type_Analysis, TestKind::Melting);
    EXPECT_EQ(Saved("Example_Qualitative").Type_Analysis, TestKind::Relative3);
}

}  // namespace
}  // namespace lumora::ui
