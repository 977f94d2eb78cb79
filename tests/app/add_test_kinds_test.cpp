// The kind of a test as the add-test dialog's "analysis type" box paints it, in the main window
// as the user opens the dialog from the protocol page's Add button and clicks the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "app/main_form_fixture.h"
#include "app/zentrivo/main_form.h"
#include "protocol/ui/add_block_pump_form.h"
#include "protocol/ui/create_protocol.h"
#include "support/list_choice.h"
#include "support/test_support.h"

namespace lumora {
namespace {

// Every test the program ships, with the name of its kind in the English interface; a kind no
// item of the list holds is named by its number.
const std::map<std::string, QString>& KindsShown() {
    static const std::map<std::string, QString> kinds = {
        {"Example_Qualitative", "Qualitative"},
        {"Example_Quantitative", "Quantitative"},
        {"Example_Melting", "Melting curve"},
        {"Example_SNP", "Polymorphism (two dyes)"},
        {"Unlisted", "Type_Analysis=30583"},
    };
    return kinds;
}

// Opens the add-test dialog with the protocol page's Add button, runs `drive` on it and closes it.
void WithAddTestDialog(TMainForm& form, const std::function<void(TAddBlockPump_Form&)>& drive) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TAddBlockPump_Form*>(w); d && d->isVisible()) {
                ran = true;
                drive(*d);
                QTest::mouseClick(d->Cancel_Button, Qt::LeftButton);
                return;
            }
    });
    QTest::mouseClick(form.Create_Protocol1->Add_Button, Qt::LeftButton);
    EXPECT_TRUE(ran) << "the add-test dialog did not open";
}

// Each shipped test clicked in the dialog's test list paints its kind in the analysis-type box,
// the melting curve too, and a test of a kind the list has no item for is named by its number
// instead of a blank box.
TEST_F(MainFormTest, TheAddTestDialogPaintsTheKindOfEveryChosenTest) {
    auto form = Start({"archive"});
    ASSERT_EQ(ID_Lang, 1);
    form->PageControl1->setCurrentWidget(form->Samples);
    // A test of a kind unknown to the list joins the shipped ones, as the writer saves it.
    ASSERT_GT(Count_Test, 0);
    ASSERT_LT(Count_Test, MaxTests);
    Test_Table[Count_Test] = Test_Table[0];
    Test_Table[Count_Test].Name_Test = "Unlisted";
    Test_Table[Count_Test].Type_Analysis = 0x7777;
    ++Count_Test;
    form->Create_Protocol1->WriteTestsFile();
    ASSERT_FALSE(form->Create_Protocol1->ReadTestsFile()) << "the file is missing";
    ASSERT_EQ(Count_Test, static_cast<int>(KindsShown().size()));

    WithAddTestDialog(*form, [&](TAddBlockPump_Form& d) {
        ASSERT_EQ(d.Box_TestName->count(), static_cast<int>(KindsShown().size()));
        // From the last row back, so that each test is chosen away from another one.
        for (int row = d.Box_TestName->count() - 1; row >= 0; --row) {
            const std::string name = Test_Table[d.TestRowMap[static_cast<size_t>(row)]].Name_Test;
            SCOPED_TRACE(name);
            const auto kind = KindsShown().find(name);
            ASSERT_NE(kind, KindsShown().end()) << "a shipped test whose kind the table does not name";
            ASSERT_TRUE(test::ClickListItem(d.Box_TestName, row));
            ASSERT_EQ(d.Box_TestName->currentIndex(), row);
            EXPECT_EQ(test::PaintedTexts(d.Type_ANALYSIS), QStringList{kind->second});
        }
    });
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

}  // namespace
}  // namespace lumora
