/*
 * Applies a fixture language file to a small form with LocalizeForm and checks which component
 * texts change and which keep the value "designed". The tests that need a form each build a fresh
 * TestForm, so nothing carries over from one to the next. Components are matched by object name,
 * which is why the form names nearly everything it creates. The last two tests need no form: one
 * follows the checked index of a RadioGroup while its items are replaced, the other converts
 * dialog filter strings to Qt's syntax.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "shell/ui/file_dialog_component.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/radio_group.h"
#include "support/test_support.h"

namespace lumora::ui {
namespace {

// Creates a widget, names it and adds it to the layout of its parent, which must already have one
// because layout() is not checked for null. Only labels, buttons and group boxes receive the text;
// for other types the if constexpr branches are dropped, so they compile without a setText or
// setTitle.
template <class T>
T* Make(QWidget* parent, const char* name, const QString& text = "designed") {
    auto* w = new T(parent);
    w->setObjectName(name);
    if constexpr (std::is_base_of_v<QLabel, T> || std::is_base_of_v<QAbstractButton, T>) w->setText(text);
    if constexpr (std::is_base_of_v<QGroupBox, T>) w->setTitle(text);
    parent->layout()->addWidget(w);
    return w;
}

// A small form with one component for each kind of the fixture language file.
class TestForm : public QWidget {
public:
    TestForm() {
        setObjectName("TestForm");
        // Has to come before the first Make, which adds each widget to this layout.
        new QVBoxLayout(this);
        for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Panel1", "Static1", "Mismatch1"})
            labels[name] = Make<QLabel>(this, name);
        button1 = Make<QPushButton>(this, "Button1");
        button2 = Make<QPushButton>(this, "Button2");
        bitmap1 = Make<QPushButton>(this, "Bitmap1");
        tool1 = Make<QToolButton>(this, "Tool1");
        speed1 = Make<QToolButton>(this, "Speed1");
        check1 = Make<QCheckBox>(this, "Check1");
        radioButton1 = Make<QRadioButton>(this, "RadioButton1");
        group1 = Make<QGroupBox>(this, "Group1");
        combo1 = Make<QComboBox>(this, "Combo1");
        combo1->addItems({"a", "b", "c"});
        // Starts at index 2 of three items, so that the move to index 0 after the list is replaced
        // can be seen.
        combo1->setCurrentIndex(2);
        radio1 = Make<RadioGroup>(this, "Radio1");
        radio1->SetItems({"x", "y"});
        // Checks the second item, so the test can tell whether the index survives when the items
        // are replaced.
        radio1->SetItemIndex(1);
        grid1 = Make<QTableWidget>(this, "Grid1");
        grid1->setColumnCount(2);
        grid1->setRowCount(3);
        grid2 = Make<QTableWidget>(this, "Grid2");
        grid2->setColumnCount(3);
        grid2->setRowCount(2);
        // Hiding the header makes this grid take its lines in row 0 instead of as column titles.
        grid2->horizontalHeader()->hide();
        // The third column lies past the two lines meant for this grid, so this text must survive.
        grid2->setItem(0, 2, new QTableWidgetItem("kept"));
        checkList1 = Make<QListWidget>(this, "CheckList1");
        checkList1->addItem("old");
        tabs = Make<QTabWidget>(this, "Tabs");
        // Created without a parent; addTab hands it over to the tab widget, which then owns it.
        tab1 = new QWidget;
        tab1->setObjectName("Tab1");
        tabs->addTab(tab1, "designed");
        auto* bar = new QMenuBar(this);
        menu1 = bar->addMenu("designed");
        menu1->setObjectName("Menu1");
        action1 = menu1->addAction("designed");
        action1->setObjectName("Action1");
        dialog1 = new FileDialogComponent(this);
        dialog1->setObjectName("Dialog1");
        dialog1->SetTitle("designed");
        mismatch2 = Make<QLabel>(this, "Mismatch2");
        frame = Make<QWidget>(this, "Frame1");
        // The frame needs its own layout before Make can put FrameLabel into it. MarkAsFrame then
        // makes the frame the owner of the names inside it, so a lookup from the outer form no
        // longer reaches them.
        frame->setLayout(new QVBoxLayout);
        MarkAsFrame(frame);
        frameLabel = Make<QLabel>(frame, "FrameLabel");
    }
    // Keyed by object name. Indexing with a name that is not in the constructor's list would
    // insert a null pointer, and the test would crash on it.
    std::map<std::string, QLabel*> labels;
    QPushButton *button1, *button2, *bitmap1;
    QToolButton *tool1, *speed1;
    QCheckBox* check1;
    QRadioButton* radioButton1;
    QGroupBox* group1;
    QComboBox* combo1;
    RadioGroup* radio1;
    QTableWidget *grid1, *grid2;
    QListWidget* checkList1;
    QTabWidget* tabs;
    QWidget* tab1;
    QMenu* menu1;
    QAction* action1;
    FileDialogComponent* dialog1;
    QLabel* mismatch2;
    QWidget* frame;
    QLabel* frameLabel;
};

const std::filesystem::path kFile = LUMORA_FIXTURE("localize_test.eng");

QStringList ComboItems(const QComboBox* c) {
    QStringList items;
    for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
    return items;
}

TEST(LocalizeForm, AppliesEachKindToItsComponent) {
    TestForm form;
    // Attached after the constructor has filled the combo box, so it counts only signals raised by
    // LocalizeForm. The index goes from 2 to 0 below and the count must still be 0, so handlers on
    // the box do not run during localizing.
    QSignalSpy comboChanged(form.combo1, &QComboBox::currentIndexChanged);
    LocalizeForm(&form, kFile);

    EXPECT_EQ(form.labels["Label1"]->text(), "Hello");
    EXPECT_EQ(form.labels["Panel1"]->text(), "Panel text");
    EXPECT_EQ(form.labels["Static1"]->text(), "Static");
    EXPECT_EQ(form.button1->text(), "First\r\nSecond");
    EXPECT_EQ(form.bitmap1->text(), "Bitmap");
    EXPECT_EQ(form.tool1->text(), "Tool");
    EXPECT_EQ(form.speed1->text(), "Speed");
    EXPECT_EQ(form.check1->text(), "Check me");
    EXPECT_EQ(form.radioButton1->text(), "Pick me");
    EXPECT_EQ(form.group1->title(), "Group");
    EXPECT_EQ(form.tabs->tabText(0), QString::fromUtf8("Первая страница"));
    EXPECT_EQ(form.menu1->title(), QString::fromUtf8("Файл"));
    EXPECT_EQ(form.action1->text(), QString::fromUtf8("Открыть"));
    EXPECT_EQ(form.dialog1->Title(), "Choose a file");

    EXPECT_EQ(ComboItems(form.combo1), QStringList({"One", "Two"}));
    EXPECT_EQ(form.combo1->currentIndex(), 0);
    EXPECT_EQ(comboChanged.count(), 0);
    EXPECT_EQ(form.radio1->Items(), QStringList({"Left", "Middle", "Right"}));
    // Index 1 stays checked although the two items became three.
    EXPECT_EQ(form.radio1->ItemIndex(), 1);
    // The file's lines fill the items of a radio group and leave its title alone.
    EXPECT_EQ(form.radio1->title(), "designed");
    // Must be an ASSERT, because item(1) is null in a shorter list and the next lines dereference
    // it.
    ASSERT_EQ(form.checkList1->count(), 2);
    EXPECT_EQ(form.checkList1->item(1)->text(), "Hex");
    EXPECT_EQ(form.checkList1->item(1)->checkState(), Qt::Unchecked);

    // A grid with its header shown takes the lines as column titles, as many as it has columns.
    ASSERT_NE(form.grid1->horizontalHeaderItem(1), nullptr);
    EXPECT_EQ(form.grid1->horizontalHeaderItem(0)->text(), "Name");
    EXPECT_EQ(form.grid1->horizontalHeaderItem(1)->text(), "Value");
    EXPECT_EQ(form.grid1->columnCount(), 2);
    // Without a header the first row holds the titles; cells past the lines keep their text.
    EXPECT_EQ(form.grid2->item(0, 0)->text(), "Row A");
    EXPECT_EQ(form.grid2->item(0, 1)->text(), "Row B");
    EXPECT_EQ(form.grid2->item(0, 2)->text(), "kept");

    EXPECT_EQ(form.button1->toolTip(), "Press\r\nhere");
    EXPECT_EQ(form.action1->toolTip(), "Opens a file");
    EXPECT_EQ(form.menu1->menuAction()->toolTip(), "The file menu");
    EXPECT_EQ(form.frame->toolTip(), "Frame hint");
}

TEST(LocalizeForm, EdgeCasesOfKindsAndNames) {
    TestForm form;
    LocalizeForm(&form, kFile);
    EXPECT_EQ(form.labels["Label2"]->text(), "designed");  // LBL is no kind
    EXPECT_EQ(form.labels["Label3"]->text(), "");          // the kind alone
    EXPECT_EQ(form.labels["Label4"]->text(), "Colon");     // any separator
    EXPECT_EQ(form.labels["Label5"]->text(), "Lower-case key");
    // The capital \R\N stays as typed characters, whereas the text of Button1 ends up with a real
    // line break.
    EXPECT_EQ(form.button2->text(), "Keep\\R\\NCaps");
    EXPECT_EQ(form.labels["Mismatch1"]->text(), "designed");  // a list kind on a label
    EXPECT_EQ(form.mismatch2->text(), "designed");            // dlg on a label
}

TEST(LocalizeForm, FrameComponentsBelongToTheFrame) {
    TestForm form;
    LocalizeForm(&form, kFile);
    EXPECT_EQ(form.frameLabel->text(), "designed");
    EXPECT_EQ(form.frameLabel->toolTip(), "");
    // Localizing the outer form left the frame's label and its hint alone; the label gets its text
    // only when the frame itself is passed as the form.
    LocalizeForm(form.frame, kFile);
    EXPECT_EQ(form.frameLabel->text(), "Mine");
    // Names are compared without regard to case, so null here comes from the frame boundary and
    // not from the spelling: the same name is found when the search starts at the frame.
    EXPECT_EQ(FindFormComponent(&form, "framelabel"), nullptr);
    EXPECT_EQ(FindFormComponent(form.frame, "framelabel"), form.frameLabel);
    EXPECT_EQ(FindFormComponent(&form, "COMBO1"), form.combo1);
}

TEST(LocalizeForm, MissingFileChangesNothing) {
    TestForm form;
    test::TempDir dir;
    // The temporary directory is new and empty, so this path names no file.
    LocalizeForm(&form, dir / "language_96_test.eng");
    EXPECT_EQ(form.labels["Label1"]->text(), "designed");
    EXPECT_EQ(ComboItems(form.combo1), QStringList({"a", "b", "c"}));
    EXPECT_EQ(form.button1->toolTip(), "");
}

TEST(LocalizeForm, MessageTextsOfTheFormAndCommon) {
    TestForm form;
    // The same message name gives three results: the form's own text, the common text for a null
    // form, and an empty string for the frame. A form without the message therefore does not fall
    // back to the common text.
    EXPECT_EQ(GetMessageText(&form, "Greeting", kFile), QString::fromUtf8("Привет"));
    EXPECT_EQ(GetMessageText(nullptr, "Greeting", kFile), "Common hello");
    EXPECT_EQ(GetMessageText(form.frame, "Greeting", kFile), "");
}

TEST(RadioGroup, KeepsTheCheckedItemWhileItExists) {
    RadioGroup group;
    group.SetItems({"a", "b", "c"});
    EXPECT_EQ(group.ItemIndex(), -1);
    group.SetItemIndex(2);
    // Item 2 no longer exists in a list of two, so the check moves to the last item, index 1. An
    // empty list leaves -1.
    group.SetItems({"d", "e"});
    EXPECT_EQ(group.ItemIndex(), 1);
    group.SetItems({});
    EXPECT_EQ(group.ItemIndex(), -1);
    group.SetItems({"f"});
    group.SetItemIndex(0);
    // Passing -1 clears the check while the item itself stays.
    group.SetItemIndex(-1);
    EXPECT_EQ(group.ItemIndex(), -1);
}

TEST(FileDialogComponent, FilterForQt) {
    EXPECT_EQ(ToQtFileFilter(QString::fromUtf8("Настройки приложения: (*.lmc) | *.lmc")),
              QString::fromUtf8("Настройки приложения: (*.lmc)"));
    // Names and patterns alternate between the bars. Each pair becomes "name (patterns)", the
    // semicolon between patterns turns into a space, and pairs are joined with ";;". In the case
    // above, the name already carries its pattern in parentheses, so it is not added twice.
    EXPECT_EQ(ToQtFileFilter("Text | *.txt | Results | *.r96;*.384"), "Text (*.txt);;Results (*.r96 *.384)");
    EXPECT_EQ(ToQtFileFilter(""), "");
}

}  // namespace
}  // namespace lumora::ui
