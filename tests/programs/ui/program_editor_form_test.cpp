/*
 * Runs the whole program editor window the way a user does, with clicks and keys in the grid, the
 * buttons and the chart, and compares the model behind it. Input goes through the form into
 * form.Model(), whose DeviceText is the program in the instrument's line format; most tests end by
 * comparing that text. The fixture replaces the form's callbacks for questions, the save dialog,
 * the program list and the beep, so nothing waits for a person and each call leaves a trace. A
 * program is set before the form is shown, and dialogs opened from the form are answered by a step
 * that has to be armed first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "platform/codepage.h"
#include "programs/ui/program_editor_chart.h"
#include "programs/ui/program_editor_form.h"
#include "programs/ui/incr_temperature.h"
#include "programs/ui/program_editor_grid.h"
#include "programs/ui/template_form.h"
#include "shell/number_format.h"
#include "shell/preferences.h"
#include "support/test_support.h"

namespace lumora::ui {
namespace {

using Lines = std::vector<std::string>;

// One question put by the form. The icon and the buttons offered are not kept, so the tests do not
// check them.
struct Asked {
    QString text;
    QString caption;
};

// Holds one form with recording callbacks. The answers it gives are read at the moment of the
// call, so a test can change answer or savePath between two actions.
class ProgramEditorFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetNumberSeparators({".", ""});
        // Stands in for the modal message box: it returns at once with the current answer, while a
        // real box would block the test.
        form.Ask = [this](const QString& text, const QString& caption, QMessageBox::Icon, QMessageBox::StandardButtons) {
            asked.push_back({text, caption});
            return answer;
        };
        form.ChooseSaveFile = [this](const FileDialogComponent& dialog, const QString& fileName) {
            saveFilter = dialog.Filter();
            suggested = fileName;
            return savePath;
        };
        form.AddProgramToList = [this](const Lines& lines) { handedBack = lines; };
        form.Beep = [this] { ++beeps; };
    }
    // The language test switches ID_Lang to 1. Resetting it here, and not at the end of that test,
    // also covers a test left early by a failed ASSERT.
    void TearDown() override { ID_Lang = 0; }

    // The program is set before show, since an empty one makes the form offer the templates.
    // Processing events lets the layout settle, so the cell positions used for clicks are valid.
    void Open(const Lines& program) {
        form.SetBlockCode(program);
        form.show();
        QApplication::processEvents();
    }

    // Rows are counted from 1 in the tests and in the editor's model, but from 0 in the Qt model,
    // hence row - 1. The result is in viewport coordinates, which is where Click sends it.
    QPoint CellCentre(int col, int row) {
        return form.Grid->visualRect(form.Grid->model()->index(row - 1, col)).center();
    }

    void Click(int col, int row, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(form.Grid->viewport(), button, Qt::NoModifier, CellCentre(col, row));
        QApplication::processEvents();
    }

    // Keys go to whatever has the focus: the grid or its in-place editor.
    void Keys(const QString& text) {
        for (const QChar ch : text) {
            // The target is looked up again for each character, because the first one can open the
            // in-place editor and move the focus there. The characters go through Latin-1, so
            // Cyrillic text cannot be typed this way.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form.Grid;
            QTest::keyClick(target, ch.toLatin1());
            QApplication::processEvents();
        }
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form.Grid;
        QTest::keyClick(target, key, modifiers);
        QApplication::processEvents();
    }

    test::TempDir dir;
    TForm_Editor form;
    std::vector<Asked> asked;
    // With No, a close that asks goes through without saving; a test that wants the form kept open
    // sets Cancel.
    QMessageBox::StandardButton answer = QMessageBox::No;
    QString savePath;
    QString saveFilter;
    QString suggested;
    Lines handedBack;
    int beeps = 0;
};

// Runs `step` on the modal dialog of type T as soon as it is up.
template <typename T>
void WhenModalShows(std::function<void(T&)> step) {
    // Polls every 10 ms instead of firing once, because the dialog may come up some time after the
    // triggering action. Arm it before that action, which blocks while the dialog is open. It
    // fails nothing by itself if the dialog never comes, so callers set a flag in the step and
    // check it.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before the step runs: the step's clicks can process events, and a live timer
            // would start the step a second time. deleteLater is needed because the timer is still
            // inside its own signal.
            timer->stop();
            timer->deleteLater();
            step(*dialog);
        }
    });
    timer->start();
}

// A block of 95 °C for 15 s and 60 °C for 30 s, run 40 times. Temperatures are in hundredths of a
// degree, and the final 1 marks the second level as the measured one.
const Lines kTwoLevels = {"XPRG 0 25 0", "XLEV 9500 15 0 0 0 0", "XLEV 6000 30 0 0 0 1", "XCYC 40", "XSAV Test"};

TEST_F(ProgramEditorFormTest, EditsAProgramThroughTheFormAndSavesIt) {
    Open(kTwoLevels);
    EXPECT_EQ(form.Name_Program->text(), "Test");
    EXPECT_FALSE(form.Save_Button->isEnabled());

    // A new temperature for the second level, typed into its cell.
    Click(kColTemp, 2);
    Keys("72");
    Key(Qt::Key_Return);
    // Enter commits the cell and moves on to the minutes of the same level.
    EXPECT_EQ(form.Model().Col, kColMinutes);
    EXPECT_EQ(form.Model().Cell(kColTemp, 2), "72");
    EXPECT_TRUE(form.Save_Button->isEnabled());

    // Seconds of the last level: Enter appends a level, whose temperature is typed.
    Click(kColSeconds, 2);
    Keys("45");
    Key(Qt::Key_Return);
    EXPECT_EQ(form.Model().Row, 3);
    // Typed without a click, since the cursor already stands on the new level's temperature. The
    // first Enter leads to the minutes, the second passes them unfilled to the seconds, which take
    // the 8.
    Keys("55.5");
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    Keys("8");
    // Enter appends another level; Enter on its empty temperature takes it away again and
    // lands on the block's cycle count.
    Key(Qt::Key_Return);
    EXPECT_EQ(form.Model().Row, 4);
    Key(Qt::Key_Return);
    EXPECT_EQ(form.Model().Row, 1);
    EXPECT_EQ(form.Model().Col, kColCycles);

    // A pause block after the first one, from the buttons.
    Click(kColTemp, 1);
    // The first block has three levels in rows 1 to 3. The new block goes behind it and starts at
    // row 5, leaving row 4 between them.
    QTest::mouseClick(form.AddBlock_Button, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(form.Model().Row, 5);
    EXPECT_FALSE(form.AddBlock_Button->isEnabled());
    Keys("50");
    EXPECT_TRUE(form.Pausa_type->isEnabled());
    EXPECT_TRUE(form.Storage_type->isEnabled());  // the last block may end the program
    // Qt's check and radio buttons react to clicks on their indicator and label, not on the empty
    // space of a wide button, so the click goes near the left edge.
    QTest::mouseClick(form.Pausa_type, Qt::LeftButton, Qt::NoModifier, QPoint(8, form.Pausa_type->height() / 2));
    QApplication::processEvents();

    // The cycle count of the first block through its field.
    Click(kColCycles, 1);
    ASSERT_TRUE(form.Memo_CountCycle->isVisible());
    Key(Qt::Key_Return);
    EXPECT_TRUE(form.Memo_CountCycle->hasFocus());
    // The field has the focus now, so Keys writes into it and not into the grid; selecting the old
    // 40 makes 35 replace it.
    form.Memo_CountCycle->selectAll();
    Keys("35");
    Key(Qt::Key_Tab);
    EXPECT_EQ(form.Model().Col, kColMeasure);

    // The 10 seconds of the pause level are not typed above; they come with the new block. XPAU
    // closes that block in the place where the first has its XCYC line.
    const Lines expected = {"XPRG 0 25 0", "XLEV 9500 15 0 0 0 0", "XLEV 7200 45 0 0 0 1", "XLEV 5550 8 0 0 0 0",
                            "XCYC 35",     "XLEV 5000 10 0 0 0 0", "XPAU",                 "XSAV Test"};
    EXPECT_EQ(form.Model().DeviceText, expected);

    // Must be set before OK is clicked, because the save callback returns it during that click.
    savePath = QString::fromStdString((dir.Path() / "Edited.lma").string());
    form.Description->setText("edited");
    QTest::mouseClick(form.Ok_Button, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(suggested, "Test.lma");
    EXPECT_EQ(saveFilter, QString::fromUtf8("Программа амплификации : (*.lma) | *.lma"));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(asked.empty());
    Lines file = expected;
    // The program takes the name of the file it is saved under: it was offered as Test.lma and
    // becomes Edited in its XSAV line.
    file.back() = "XSAV Edited";
    std::string bytes = "%Description:edited\r\n";
    for (const auto& line : file) bytes += line + "\r\n";
    // The file is written in code page 1251, with the description as its first line and CR LF line
    // ends, so it is converted before comparing with the UTF-8 text.
    EXPECT_EQ(platform::Cp1251ToUtf8(test::ReadFileBytes(dir.Path() / "Edited.lma")), bytes);
    // The list gets one header line with name, path and description, followed by the same lines as
    // in the file.
    Lines entry = {"%PROGRAM%name=Edited%path=" + (dir.Path() / "Edited.lma").string() + "%Description=edited"};
    entry.insert(entry.end(), file.begin(), file.end());
    EXPECT_EQ(handedBack, entry);
}

TEST_F(ProgramEditorFormTest, ValueRulesAndKeysInTheGrid) {
    Open(kTwoLevels);
    Click(kColTemp, 1);
    // 150 passes the upper limit of 100 °C, so the cell is set to 100.0 with one beep. This
    // happens while typing, before Enter.
    Keys("150");
    EXPECT_EQ(form.Model().Cell(kColTemp, 1), "100.0");
    EXPECT_EQ(beeps, 1);
    Key(Qt::Key_Return);
    Click(kColTemp, 2);
    // The letter is dropped, and of the comma and the two points a single separator remains, which
    // leaves 6.5.
    Keys("6a,.5.");
    EXPECT_EQ(form.Model().Cell(kColTemp, 2), "6.5");
    Key(Qt::Key_Return);

    // Ctrl+Insert adds a level after the current one; Ctrl+Delete removes it again.
    Click(kColTemp, 1);
    Key(Qt::Key_Insert, Qt::ControlModifier);
    // EndRow lies one past the last level: 3 for the two levels of the program, 4 with the added
    // one.
    EXPECT_EQ(form.Model().Blocks[0].EndRow, 4);
    EXPECT_EQ(form.Model().Row, 2);
    EXPECT_FALSE(form.AddString_Button->isEnabled());
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(form.Model().Blocks[0].EndRow, 3);

    // The measure flag moves with a click in its column.
    Click(kColMeasure, 2);
    EXPECT_EQ(form.Model().Cell(kColMeasure, 2), "");
    Click(kColMeasure, 1);
    EXPECT_EQ(form.Model().Cell(kColMeasure, 1), "1");

    // A right click below the program offers no menu and keeps the cell.
    Click(kColTemp, 10, Qt::RightButton);
    EXPECT_FALSE(form.Popup_Grid->isVisible());
    EXPECT_EQ(form.Model().Row, 1);
    EXPECT_EQ(form.Model().DeviceText,
              (Lines{"XPRG 0 25 0", "XLEV 10000 15 0 0 0 1", "XLEV 650 30 0 0 0 0", "XCYC 40", "XSAV Test"}));
}

TEST_F(ProgramEditorFormTest, CloseAsksAboutChangesAndCancelNever) {
    Open(kTwoLevels);
    Click(kColTemp, 1);
    // One typed digit is enough to mark the program as changed, without Enter.
    Keys("9");
    answer = QMessageBox::Cancel;
    form.close();
    QApplication::processEvents();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QString::fromUtf8("Сохранить изменения в программе амплификации?"));
    EXPECT_EQ(asked[0].caption, QString::fromUtf8("Внимание!"));
    EXPECT_TRUE(form.isVisible());

    // No closes the form as rejected and hands nothing to the program list, though the edit is
    // still in the model.
    answer = QMessageBox::No;
    form.close();
    QApplication::processEvents();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(handedBack.empty());

    TForm_Editor other;
    // The copied callback still writes to this fixture's asked list. It is cleared below, because
    // the closes above have left their questions in it.
    other.Ask = form.Ask;
    other.SetBlockCode(kTwoLevels);
    other.show();
    QApplication::processEvents();
    // The change makes the program modified, so a plain close would ask here; the Cancel button
    // closes without doing so.
    other.Model().Name_ProgramChange("Changed");
    asked.clear();
    QTest::mouseClick(other.Cancel_Button, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(other.isVisible());
    EXPECT_EQ(other.result(), QDialog::Rejected);
}

TEST_F(ProgramEditorFormTest, ANameTooLongIsCutWithAWarningAndAnEmptyNameIsNotSaved) {
    Open(kTwoLevels);
    // 15 letters, one over the limit. The cut name is in the field and in the XSAV line at once,
    // without Enter or leaving the field.
    form.Name_Program->setText("ABCDEFGHIJKLMNO");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QString::fromUtf8("Имя программы должно содержать не более 14 символов!"));
    EXPECT_EQ(form.Name_Program->text(), "ABCDEFGHIJKLMN");
    EXPECT_EQ(form.Model().DeviceText.back(), "XSAV ABCDEFGHIJKLMN");

    // Enter in the name field hands the focus to the grid and saves nothing.
    form.Name_Program->setFocus();
    // In a dialog Enter normally presses the default button, which could start saving. The save
    // callback has not been called, and the focus has moved instead.
    QTest::keyClick(form.Name_Program, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(suggested.isEmpty());
    EXPECT_TRUE(form.Grid->hasFocus());

    asked.clear();
    // A name of blanks counts as empty: OK asks for a name, opens no save dialog and leaves the
    // form open.
    form.Name_Program->setText("  ");
    QTest::mouseClick(form.Ok_Button, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QString::fromUtf8("Введите имя программы"));
    EXPECT_TRUE(suggested.isEmpty());
    EXPECT_TRUE(form.isVisible());
}

TEST_F(ProgramEditorFormTest, DraggingAPlateauChangesItsTemperature) {
    Open(kTwoLevels);
    EditorChartView* chart = form.Chart;
    ASSERT_FALSE(chart->Series1()->Points().isEmpty());
    // The second plateau lies at 60 °C from second 35 on (ramp from 95 °C).
    EXPECT_FALSE(chart->ChartMouseMove(40, 80));
    EXPECT_FALSE(chart->ChartMouseDown(40, 80));
    ASSERT_TRUE(chart->ChartMouseMove(40, 61));
    ASSERT_TRUE(chart->ChartMouseDown(40, 61));
    // The temperature follows the pointer in whole degrees: 72.8 becomes 73.0 in the cell and 7300
    // in the device text. Time and measure flag stay as they were.
    chart->ChartMouseMove(40, 72.8);
    chart->ChartMouseUp();
    EXPECT_EQ(form.Model().Cell(kColTemp, 2), "73.0");
    EXPECT_FALSE(form.Model().DraggingLevel);
    EXPECT_EQ(form.Model().DeviceText[2], "XLEV 7300 30 0 0 0 1");
}

TEST_F(ProgramEditorFormTest, TheChartKeepsItsShareOfTheHeightAtTheOpeningSizeAndGrown) {
    Open(kTwoLevels);
    // The opening size is the smallest the window takes on a small screen; the controls beside
    // the grid scroll there rather than squash the chart.
    for (const QSize size : {form.size(), QSize(1400, 1200)}) {
        form.resize(size);
        // The window system may apply the new size later, so the test waits for it. The layout is
        // then activated by hand, since the heights read below could otherwise still belong to the
        // old size.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.size() == size; }, 10000));
        form.layout()->activate();
        EXPECT_GE(form.Chart->height(), form.height() / 3) << form.width() << "x" << form.height();
        EXPECT_GE(form.Grid->height(), form.height() / 4) << form.width() << "x" << form.height();
        EXPECT_GE(form.Panel_Side->width(), form.Panel_Side->widget()->sizeHint().width());
    }
    // Grown, every control beside the grid shows without scrolling.
    EXPECT_EQ(form.Panel_Side->verticalScrollBar()->maximum(), 0);
}

TEST_F(ProgramEditorFormTest, TheInCellButtonOpensTheLevelDialogOfItsColumn) {
    Open(kTwoLevels);
    // Switches the time step column on; while it is hidden there is no cell to click.
    QTest::mouseClick(form.Incr_Time, Qt::LeftButton, Qt::NoModifier, QPoint(8, form.Incr_Time->height() / 2));
    QApplication::processEvents();
    ASSERT_FALSE(form.Grid->isColumnHidden(kColTimeIncr));
    Click(kColTimeIncr, 2);
    ASSERT_TRUE(form.CellButton->isVisible());
    bool shown = false;
    // Armed before the click on CellButton, which does not return until the dialog is closed. For
    // the same reason the lambda may hold shown by reference.
    WhenModalShows<TIncr_Temperature>([&](TIncr_Temperature& dialog) {
        shown = true;
        // The step's field is disabled until the increment is switched on, so this click has to
        // come before the typing.
        QTest::mouseClick(dialog.OnOff_Increment, Qt::LeftButton);
        dialog.Value_Incr->setFocus();
        dialog.Value_Incr->selectAll();
        QTest::keyClicks(dialog.Value_Incr, "1");
        QTest::keyClick(dialog.Value_Incr, Qt::Key_Return);
        dialog.Ok_Button->click();
    });
    QTest::mouseClick(form.CellButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(shown);
    EXPECT_EQ(form.Model().Cell(kColTimeIncr, 2), "1.0");
    // Time steps are stored in tenths of a second: 1.0 in the cell is 10 in the level's line.
    EXPECT_EQ(form.Model().DeviceText[2], "XLEV 6000 30 0 10 0 1");
}

TEST_F(ProgramEditorFormTest, ANewProgramOffersTheTemplatesAndTakesTheChosenOne) {
    bool offered = false;
    // Armed before Open, because opening with an empty program is what brings up the template
    // dialog.
    WhenModalShows<TTemplate_Form>([&](TTemplate_Form& dialog) {
        offered = true;
        dialog.Template_Grid->setCurrentCell(0, 0);
        dialog.Apply_Button->click();
    });
    form.SetProgramName("example");
    Open({});
    // The offer may come after Open has returned, so the test waits for it, up to 30 seconds, and
    // goes on as soon as it is there.
    QElapsedTimer waited;
    waited.start();
    while (!offered && waited.elapsed() < 30000) QTest::qWait(10);
    ASSERT_TRUE(offered);
    QApplication::processEvents();
    ASSERT_FALSE(form.Model().Blocks.empty());
    EXPECT_FALSE(form.Model().DeviceText.empty());
    // Searching backwards from position 0 can match at the very start alone, so this checks that
    // the line begins with XPRG.
    EXPECT_EQ(form.Model().DeviceText.front().rfind("XPRG", 0), 0u);
    // A template taken counts as a change, so closing asks.
    EXPECT_TRUE(form.Model().ProgramModified);
    answer = QMessageBox::Cancel;
    form.close();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(ProgramEditorFormTest, TheCycleCountFieldStaysOverTheVisiblePartOfItsBlockWhenTheGridScrolls) {
    Lines program = {"XPRG 0 25 0"};
    // Thirty levels make one block taller than the window, so part of it is out of view at any
    // scroll position.
    for (int i = 0; i < 30; ++i) program.push_back("XLEV 9500 15 0 0 0 0");
    program.push_back("XCYC 40");
    program.push_back("XSAV Long");
    Open(program);
    form.resize(900, 600);
    QApplication::processEvents();
    Click(kColCycles, 1);
    ASSERT_TRUE(form.Memo_CountCycle->isVisible());
    const QRect viewport = form.Grid->viewport()->rect();
    EXPECT_TRUE(viewport.contains(form.Memo_CountCycle->geometry()));
    // The scroll bar counts rows, so the value 10 puts row 10 at the top, as rowAt confirms.
    form.Grid->verticalScrollBar()->setValue(10);
    QApplication::processEvents();
    EXPECT_EQ(form.Grid->rowAt(0), 10);  // the grid stays where it was scrolled to
    ASSERT_TRUE(form.Memo_CountCycle->isVisible());
    EXPECT_TRUE(viewport.contains(form.Memo_CountCycle->geometry()));
    // The block starts above the visible rows now, so the field sits at the top edge of the
    // viewport and not at the block's first row.
    EXPECT_LE(form.Memo_CountCycle->geometry().top(), 2);
}

TEST_F(ProgramEditorFormTest, TheLanguageFileGivesTheTexts) {
    const auto file = dir.Path() / "language_96_test.eng";
    test::WriteFileBytes(file, "[Form_Editor_msg]\r\nForm_Caption=Program editor\r\nSaveChange_str=Save?\r\nTemperature_str=Temperature\r\n"
                               "[Form_Editor]\r\nAddBlock_Button=btn Add block\r\n");
    // Set before the form is built with the file; the fixture's TearDown puts it back.
    ID_Lang = 1;
    TForm_Editor english(nullptr, file);
    english.SetBlockCode(kTwoLevels);
    english.show();
    QApplication::processEvents();
    EXPECT_EQ(english.windowTitle(), "Program editor");
    // The file gives the word alone, and the unit is added by the code.
    EXPECT_EQ(english.Chart->yAxis->label(), QString::fromUtf8("Temperature, ° C"));
    // The first word of a control's entry is not part of the caption: "btn Add block" shows as
    // "Add block".
    EXPECT_EQ(english.AddBlock_Button->text(), "Add block");
    EXPECT_EQ(english.Model().Texts().SaveChange_str, "Save?");
    english.Model().Exit_ButtonClick();
    english.close();
}

}  // namespace
}  // namespace lumora::ui
