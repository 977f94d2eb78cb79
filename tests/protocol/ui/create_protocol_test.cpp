// The protocol frame and the add-test dialog driven through their widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <filesystem>

#include "protocol/plate_placement.h"
#include "protocol/protocol_editing.h"
#include "protocol/protocol_fixture.h"
#include "protocol/protocol_view.h"
#include "protocol/ui/frame_fixture.h"
#include "protocol/run_arrays.h"
#include "protocol/ui/add_block_pump_form.h"
#include "protocol/ui/create_protocol.h"
#include "protocol/ui/table_test_form.h"
#include "protocol/ui/plate_print_form.h"
#include "protocol/ui/multitest_form.h"
#include <QPrinter>
#include "shell/main_state.h"
#include "support/list_choice.h"
#include "support/test_support.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

using test::FrameTest;
using test::W;
using test::kQual;
using test::kHla;
using test::kQuant;
using test::kHpv;

// Takes the five plate kinds from the last to the first, so the loop ends on kind 0, whose 96
// tubes the final check expects. For each kind it checks the empty layout first, then fills the
// plate but for one well and follows the rows into the run arrays.
TEST_F(FrameTest, EveryPlateKindLaysOutBothGridsAndThePlate) {
    // The position in this list is the item index of the plate box. In each entry rows * columns
    // equals tubes, for example 16 * 24 = 384, and the checks rely on that when they look for the
    // last well.
    struct Kind {
        int tubes, rows, columns;
    } kinds[] = {{96, 8, 12}, {384, 16, 24}, {32, 4, 8}, {48, 6, 8}, {192, 12, 16}};
    for (int k = 4; k >= 0; --k) {
        // The previous kind's block was applied to these arrays. They are emptied before the plate
        // kind changes, because each kind must start with a protocol of 0 rows.
        NextRunArrays = ProtocolArrays();
        frame->TypeProtocol->setCurrentIndex(k);
        QApplication::processEvents();
        // The extra row in both protocol grids is the heading; the plate grid likewise has one
        // heading row and one heading column, so 96 wells show as 9 by 13.
        EXPECT_EQ(frame->Grid_Protocol->DesignRowCount(), kinds[k].tubes + 1) << k;
        EXPECT_EQ(frame->Biocenose_Protocol->DesignRowCount(), kinds[k].tubes + 1) << k;
        EXPECT_EQ(frame->Grid_Plate->rowCount(), kinds[k].rows + 1) << k;
        EXPECT_EQ(frame->Grid_Plate->columnCount(), kinds[k].columns + 1) << k;
        EXPECT_FALSE(frame->Apply_Button->isEnabled());
        EXPECT_FALSE(frame->UnDo_Button->isEnabled());
        EXPECT_EQ(frame->State.ProtocolRowCount, 0);
        // A block that fills the plate but one well, applied to the next run's arrays.
        WithDialog([&](TAddBlockPump_Form& d) {
            ChooseTest(d, kQual);
            // The test adds one K+ and one K- to the samples, so tubes - 3 samples give tubes - 1
            // rows: on 96 wells, 93 + 2 = 95.
            SetCount(d.Edit_NumSample, kinds[k].tubes - 3);
            QTest::mouseClick(d.Ok_Button, Qt::LeftButton);
        });
        ASSERT_EQ(frame->State.ProtocolRowCount, kinds[k].tubes - 1) << k;
        QTest::mouseClick(frame->Apply_Button, Qt::LeftButton);
        int used = 0;
        // The sum runs over the full capacity and not just this plate's wells, so a well wrongly
        // enabled beyond a small plate would also show in the count.
        for (int w = 0; w < kProtocolCapacity; ++w) used += Run_PumpEnable[w];
        EXPECT_EQ(used, kinds[k].tubes - 1) << k;
        const int last = kinds[k].tubes - 1;  // the last well of the plate, by columns the last row's
        EXPECT_EQ(Run_PumpEnable[last], 0) << k;
        // -1 marks a well without a test. 0 could not serve, since 0 is a valid position in the
        // test table.
        EXPECT_EQ(Run_TypeTest[last], -1) << k;
    }
    EXPECT_EQ(MainForm().TubeCount, 96);
}

using test::TextRecorder;

// At the main window's default size the test column keeps its width; a name longer than the
// cell is shown ending in "…" with the whole name in the cell's hint, and the cell still holds
// the test's index.
TEST_F(FrameTest, ATestNameTooLongForItsCellShowsCutWithTheWholeNameInTheHint) {
    frame->resize(950, 700);
    WithDialog([&](TAddBlockPump_Form& d) {
        ChooseTest(d, kQual);
        SetCount(d.Edit_NumSample, 1);
        QTest::mouseClick(d.Ok_Button, Qt::LeftButton);
    });
    ASSERT_GE(frame->State.ProtocolRowCount, 1);
    ui::ProtocolGridView& grid = *frame->Grid_Protocol;
    // CellRect takes the column first and the row second. The rectangle serves twice, as the area
    // painted below and as the place the mouse is moved to.
    const QRect cell = grid.CellRect(GridCol::Test, 1);
    ASSERT_TRUE(cell.isValid());
    struct Case {
        std::string name;
        bool cut;
    };
    // Only the test's name in the table changes between the cases; the cell itself is not touched.
    // The text shown must therefore come from looking up the index the cell holds at the time of
    // painting.
    for (const Case& c : {Case{"EXAMPLE_QUANT", true}, Case{"FluA", false}}) {
        Test_Table[kQual].Name_Test = c.name;
        const QString name = QString::fromStdString(c.name);
        TextRecorder device;
        {
            QPainter p(&device);
            p.setFont(grid.font());
            // Where a name is cut depends on the font's widths, so the recording painter has to
            // use the grid's own font.
            grid.PaintCell(p, ui::CellPaint{cell, GridCol::Test, 1, false, false});
        }
        ASSERT_EQ(device.Texts().size(), 1) << c.name;
        const QString shown = device.Texts().front();
        if (c.cut) {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            // Dropping the final "…" must leave a true beginning of the name, so the text is cut
            // at its end and not in the middle.
            EXPECT_TRUE(name.startsWith(shown.chopped(1))) << shown.toStdString();
            EXPECT_LT(shown.size(), name.size()) << shown.toStdString();
        } else {
            EXPECT_EQ(shown, name);
        }
        // The pointer first stops one pixel beside the centre, so the second call is a real
        // movement even when the pointer already rests on this cell from the previous case.
        QTest::mouseMove(grid.viewport(), cell.center() + QPoint(1, 0));
        QTest::mouseMove(grid.viewport(), cell.center());
        // A hint appears with a delay, so its text is polled for instead of being read at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::text() == name; })) << QToolTip::text().toStdString();
        QToolTip::hideText();
        EXPECT_EQ(grid.CellText(GridCol::Test, 1), QString::number(kQual)) << "the cell keeps the test's index";
        EXPECT_EQ(frame->State.Grid.Cell(GridCol::Test, 1), std::to_string(kQual));
    }
    // Painting a long name must not widen the column; that is why the name is cut at all.
    EXPECT_EQ(grid.columnWidth(GridCol::Test), kGridColumnWidths[GridCol::Test]);
}

// Follows one block from the dialog into the protocol, through Apply into the run arrays and,
// after a deletion, back through Cancel. The final comparison closes the circle: what is loaded
// and saved again has to equal what was first applied.
TEST_F(FrameTest, AddTestApplyAndCancelGoThroughTheNextRunArrays) {
    WithDialog([&](TAddBlockPump_Form& d) {
        ChooseTest(d, kQual);
        SetCount(d.Edit_NumSample, 3);
        SetCount(d.Edit_NumCopySample, 2);
        QTest::mouseClick(d.Ok_Button, Qt::LeftButton);
    });
    ASSERT_EQ(frame->State.ProtocolRowCount, 8) << "3 samples twice, one K+ and one K-";
    EXPECT_EQ(frame->State.ChangeTestMode, 1) << "the test's own settings lock the protocol";
    EXPECT_EQ(frame->Grid_Protocol->CellText(GridCol::Name, 7), QString::fromUtf8("К+"));
    EXPECT_EQ(frame->Grid_Protocol->CellText(0, 2), "B1") << "rows are placed down the first column";
    ASSERT_TRUE(frame->Apply_Button->isEnabled());
    QTest::mouseClick(frame->Apply_Button, Qt::LeftButton);
    EXPECT_FALSE(frame->Apply_Button->isEnabled());
    // Eight rows fill the first column of the 96-well plate exactly, from A1 to H1, so the second
    // column must stay disabled.
    for (const char* well : {"A1", "B1", "C1", "D1", "E1", "F1", "G1", "H1"}) EXPECT_EQ(Run_PumpEnable[W(well)], 1) << well;
    EXPECT_EQ(Run_PumpEnable[W("A2")], 0);
    EXPECT_EQ(Run_PumpEnable[W("A3")], 0);
    EXPECT_EQ(Run_InfoPump[0][W("A1")], "Образец1");
    // Each sample has two copies: A1 and B1 hold the first sample, C1 and D1 the second. An unused
    // well carries "-" as its name instead of an empty string.
    EXPECT_EQ(Run_InfoPump[0][W("C1")], "Образец2");
    EXPECT_EQ(Run_InfoPump[0][W("A2")], "-");
    EXPECT_EQ(Run_TypePump[W("G1")], ArrayTubeType::PositiveControl);
    EXPECT_EQ(Run_TypePump[W("H1")], ArrayTubeType::NegativeControl);
    EXPECT_EQ(Run_TypeFluor[W("A1")], 0x21);
    EXPECT_EQ(Run_TypeTest[W("A1")], kQual);
    EXPECT_EQ(Run_TypeTest[W("A2")], -1);
    EXPECT_EQ(Run_TypeAnalysis, TestKind::Qualitative);
    // One word per well packs the row number with flag bits. B1 is row 2, the second copy of the
    // first sample, so its word must give 2 as the row and have the duplicate flag and the
    // column-order flag set.
    EXPECT_EQ(RowWord::Row(Run_PumpCopy[W("B1")]), 2);
    EXPECT_TRUE(Run_PumpCopy[W("B1")] & kRowDuplicate);
    EXPECT_TRUE(Run_PumpCopy[W("B1")] & RowWord::ColumnOrder);

    // A copy, not a reference, because the arrays are saved again at the end and compared with
    // this state.
    const ProtocolArrays applied = NextRunArrays;
    QTest::mouseClick(frame->DeleteAll_Button, Qt::LeftButton);
    EXPECT_EQ(frame->State.ProtocolRowCount, 0);
    // Deleting the rows changes the protocol on screen but not the arrays, so Apply becomes
    // available again and Cancel can still bring the eight rows back.
    EXPECT_TRUE(frame->Apply_Button->isEnabled());
    QTest::mouseClick(frame->Cancel_Button, Qt::LeftButton);
    EXPECT_EQ(frame->State.ProtocolRowCount, 8);
    EXPECT_EQ(frame->Grid_Protocol->CellText(GridCol::Name, 3), QString::fromUtf8("Образец2"));
    EXPECT_FALSE(frame->Apply_Button->isEnabled());
    ASSERT_TRUE(frame->SaveProtocolToArrays(kTargetNextRun));
    EXPECT_EQ(NextRunArrays, applied) << "save, load and save give the same arrays";
}

TEST_F(FrameTest, FamilyTestIsRefusedNextToOrdinaryRowsAndApplyNumbersOn) {
    WithDialog([&](TAddBlockPump_Form& d) {
        ChooseTest(d, kQual);
        SetCount(d.Edit_NumSample, 2);
        // This is the dialog's own Apply button, not the frame's. Pressing it twice places the
        // same block twice, which gives the 2 * (2 + 2) = 8 rows counted after the dialog closes.
        QTest::mouseClick(d.Apply_Button, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible()) << "Apply keeps the dialog open";
        QTest::mouseClick(d.Apply_Button, Qt::LeftButton);
        // The selected item is remembered before the refused choice, because the dialog answers a
        // refusal by returning to the earlier selection.
        const int before = d.Box_TestName->currentIndex();
        ChooseTest(d, kHla);
        EXPECT_EQ(d.Box_TestName->currentIndex(), before) << "the family test is put back";
        EXPECT_FALSE(d.TestAllowed && d.ChosenTest() == kHla);
    });
    // Two blocks of 2 samples, K+ and K- each; the second block's samples are numbered on.
    ASSERT_EQ(frame->State.ProtocolRowCount, 8);
    // Names and numbers count differently. Row 5 is the third sample, since K+ and K- in rows 3
    // and 4 carry no sample name, but its number is 5 because those rows are numbered too.
    EXPECT_EQ(frame->State.Grid.Cell(GridCol::Name, 5), "Образец3");
    EXPECT_EQ(frame->State.Grid.Cell(GridCol::Number, 5), "5");
}

// Places one HLA sample, whose four tubes become four rows of the biocenosis grid, applies it, and
// opens the dialog again to see what that protocol lets the user choose.
TEST_F(FrameTest, BiocenoseProtocolAcceptsQualityPackageButNotHla) {
    WithDialog([&](TAddBlockPump_Form& d) {
        ChooseTest(d, kHla);
        QTest::mouseClick(d.Ok_Button, Qt::LeftButton);
    });
    ASSERT_EQ(frame->State.Page, 1);
    ASSERT_EQ(frame->State.BiocenoseRowCount, 4);
    // Tube names are spread over rows and columns: the row selects the tube and the column the
    // channel, so this is the second channel of the sample's second tube.
    EXPECT_EQ(frame->State.Bio.Cell(BioCol::FirstChannel + 1, 2), "DQ6");
    QTest::mouseClick(frame->Apply_Button, Qt::LeftButton);
    // The code counts the tubes within a sample from 1. With one sample in four tubes, A1 has 1
    // and D1 has 4.
    EXPECT_EQ(Run_TubeCode[W("A1")], 1);
    EXPECT_EQ(Run_TubeCode[W("D1")], 4);
    EXPECT_EQ(Run_TypeAnalysis, TestKind::Hla);
    WithDialog([&](TAddBlockPump_Form& d) {
        EXPECT_EQ(d.TargetGrid, 1);
        EXPECT_EQ(d.ChosenTest(), kHla) << "the first test of the protocol's kind is offered";
        // Choosing an ordinary test has to leave the HLA test selected, since it may not join rows
        // that stand on the biocenosis grid.
        ChooseTest(d, kQual);
        EXPECT_EQ(d.ChosenTest(), kHla) << "an ordinary test cannot join a biocenose protocol";
    });
}

// The biocenosis grid takes a typed tube number in any used row and a typed sample name in
// the first row of a sample, which its other tubes take over; nothing else is typed there.
TEST_F(FrameTest, BiocenoseGridTakesTypedNumbersAndSampleNames) {
    WithDialog([&](TAddBlockPump_Form& d) {
        ChooseTest(d, kHla);
        QTest::mouseClick(d.Ok_Button, Qt::LeftButton);
    });
    ProtocolState& s = frame->State;
    ASSERT_EQ(s.Page, 1);
    ASSERT_EQ(s.BiocenoseRowCount, 4) << "one sample in the test's four tubes";
    ASSERT_TRUE(IsDuplicateRow(s, 3));
    // `editable` tells whether an editor should open at all. Row 5 lies just past the four used
    // rows, and row 3 is a further tube of the first sample, so its name may be changed only
    // through row 1.
    struct Case {
        int col, row;
        const char* typed;
        bool editable;
    } cases[] = {
        {BioCol::Number, 2, "12", true},     {BioCol::Name, 1, "Patient A", true},
        {BioCol::Name, 3, "Other", false},   {BioCol::Test, 1, "2", false},
        {BioCol::Number, 5, "5", false},     {BioCol::FirstChannel, 1, "DQ9", false},
    };
    for (const Case& c : cases) {
        // Read anew for each case, since earlier cases change the grid: by the time row 3 is
        // tried, its name is already "Patient A", taken over from row 1.
        const std::string before = s.Bio.Cell(c.col, c.row);
        const bool opened = TypeIntoCell(frame->Biocenose_Protocol, c.col, c.row, QString::fromUtf8(c.typed));
        EXPECT_EQ(opened, c.editable) << c.col << ":" << c.row;
        EXPECT_EQ(s.Bio.Cell(c.col, c.row), c.editable ? std::string(c.typed) : before) << c.col << ":" << c.row;
    }
    // The name was typed in row 1 alone; rows 2 to 4 are that sample's other tubes and must follow
    // it.
    for (int row = 2; row <= 4; ++row) EXPECT_EQ(s.Bio.Cell(BioCol::Name, row), "Patient A") << row;
    EXPECT_EQ(s.BiocenoseRowCount, 4);
    EXPECT_TRUE(frame->UnDo_Button->isEnabled()) << "each opened editor took a snapshot first";
}

// Types `keys` key by key into a cell's editor (emptied first) and commits it with Enter.
bool TypeKeys(ui::ProtocolGridView* grid, int col, int row, const QString& keys) {
    // The editor opens on the grid's current index, so the cell is made current and pending events
    // are handled before edit() is called.
    grid->SetCurrentCell(col, row);
    QApplication::processEvents();
    grid->edit(grid->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    // No editor means the cell cannot be typed into. False tells the caller so, and the cell has
    // not been changed.
    if (!editor) return false;
    editor->clear();
    for (const QChar key : keys) {
        // Each character is sent as a key event with an unknown key code and the character as its
        // text. That works for letters with no key code of their own here, and lets the editor
        // accept or refuse characters one at a time.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(key));
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(key));
        QApplication::sendEvent(editor, &release);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    return true;
}

// A typed character that code page 1251 cannot hold (it would be a "?" in the run's file) is
// refused in the grids' name columns; Cyrillic, ASCII and the en dash of the code page go in.
TEST_F(FrameTest, NameColumnRefusesCharactersTheResultFileCannotHold) {
    WithDialog([&](TAddBlockPump_Form& d) {
        ChooseTest(d, kQual);
        SetCount(d.Edit_NumSample, 1);
        QTest::mouseClick(d.Ok_Button, Qt::LeftButton);
    });
    // Of the typed text only "ü" and "é" are refused; their neighbours go in, leaving "M Ж–x".
    // Typing is filtered by character, unlike a paste, which is refused as a whole.
    ASSERT_TRUE(TypeKeys(frame->Grid_Protocol, GridCol::Name, 1, QString::fromUtf8("Mü Жé\u2013x")));
    EXPECT_EQ(frame->State.Grid.Cell(GridCol::Name, 1), "M Ж\u2013x");
}

// Repeats the check on the biocenosis grid, which is a separate widget with a name column of its
// own. Row 1 is used because it is the sample's first row, where a name may be typed.
TEST_F(FrameTest, BiocenoseNameColumnRefusesCharactersTheResultFileCannotHold) {
    WithDialog([&](TAddBlockPump_Form& d) {
        ChooseTest(d, kHla);
        QTest::mouseClick(d.Ok_Button, Qt::LeftButton);
    });
    ASSERT_EQ(frame->State.Page, 1);
    ASSERT_TRUE(TypeKeys(frame->Biocenose_Protocol, BioCol::Name, 1, QString::fromUtf8("Mü Жé\u2013x")));
    EXPECT_EQ(frame->State.Bio.Cell(BioCol::Name, 1), "M Ж\u2013x");
}

// How text reaches a name cell without a key: a paste or an input method's text in the open
// editor, the grid's Ctrl+V, the paste command.
enum class NamePath { EditorPaste, InputMethod, CtrlV, PasteItem };

// Puts `text` into the name cell of row 1 along one of the four paths. Ctrl+V and the paste
// command act on the grid's current cell and return early; the other two open the cell's editor,
// enter the text there and commit it with Enter.
void PutName(TCreate_Protocol& frame, ui::ProtocolGridView* grid, int col, NamePath path, const QString& text) {
    grid->SetCurrentCell(col, 1);
    QApplication::processEvents();
    QApplication::clipboard()->setText(text);
    if (path == NamePath::CtrlV) {
        // The key press is meant for the grid itself, so the grid takes the focus and no editor is
        // opened.
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        return;
    }
    if (path == NamePath::PasteItem) {
        frame.Paste_Item->trigger();
        return;
    }
    grid->edit(grid->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    ASSERT_TRUE(editor);
    // The old name is selected so that accepted text replaces it. Without this the text would be
    // inserted beside the old name and the comparison with the bare text would fail.
    editor->selectAll();
    if (path == NamePath::EditorPaste) {
        editor->paste();
    } else {
        // An input method delivers finished text as a commit string without any key press, so a
        // check made on key events alone would not see it.
        QInputMethodEvent composed;
        composed.setCommitString(text);
        QApplication::sendEvent(editor, &composed);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
}

// Text that code page 1251 cannot hold is refused however it comes into a name: the open
// editor refuses it as it refuses a key, a paste command names the characters; text the code
// page holds goes in by each path. The protocol number refuses it too.
TEST_F(FrameTest, NamesRefuseTextTheResultFileCannotHoldHoweverItComes) {
    WithDialog([&](TAddBlockPump_Form& d) {
        ChooseTest(d, kQual);
        SetCount(d.Edit_NumSample, 1);
        QTest::mouseClick(d.Ok_Button, Qt::LeftButton);
    });
    std::vector<std::string> shown;
    // Replaces the frame's message function, so a refused paste leaves its text in `shown` instead
    // of opening a box that would wait for a user.
    frame->ShowMessage = [&](QMessageBox::Icon, const QString&, const QString& text) { shown.push_back(text.toStdString()); };
    ProtocolState& s = frame->State;
    // `taken` says whether the text reaches the cell, `told` whether a message appears. Refusals
    // inside an open editor are silent, while the two paste commands explain themselves.
    struct Case {
        const char* what;
        NamePath path;
        const char* text;
        bool taken, told;
    } cases[] = {
        {"editor paste", NamePath::EditorPaste, "Ωx", false, false},
        {"editor paste", NamePath::EditorPaste, "Жx", true, false},
        {"input method", NamePath::InputMethod, "Ωy", false, false},
        {"input method", NamePath::InputMethod, "Жy", true, false},
        {"Ctrl+V", NamePath::CtrlV, "Ωzø", false, true},
        {"Ctrl+V", NamePath::CtrlV, "Жz", true, false},
        {"paste command", NamePath::PasteItem, "Ωw", false, true},
        {"paste command", NamePath::PasteItem, "Жw", true, false},
    };
    for (const Case& c : cases) {
        // Cases run on the same cell, so the value a refusal must preserve is the name the last
        // accepted case left, for example "Жx" when "Ωy" is tried.
        const std::string before = s.Grid.Cell(GridCol::Name, 1);
        shown.clear();
        PutName(*frame, frame->Grid_Protocol, GridCol::Name, c.path, QString::fromUtf8(c.text));
        EXPECT_EQ(s.Grid.Cell(GridCol::Name, 1), c.taken ? std::string(c.text) : before) << c.what << " " << c.text;
        ASSERT_EQ(shown.size(), c.told ? 1u : 0u) << c.what << " " << c.text;
        if (c.told) {
            // The message lists just the characters that cannot be held: from "Ωzø" it names "Ωø"
            // and leaves out the "z". The cell, however, takes none of the text, not even the "z".
            const std::string lost = c.path == NamePath::CtrlV ? "Ωø" : "Ω";
            EXPECT_EQ(shown[0], s.Texts.PasteNotHeld_str + " " + lost) << c.what;
        }
    }
    // The biocenosis grid's name: Ctrl+V and the open editor.
    QTest::mouseClick(frame->DeleteAll_Button, Qt::LeftButton);
    // The ordinary rows have just been deleted, because an HLA test is refused next to them.
    WithDialog([&](TAddBlockPump_Form& d) {
        ChooseTest(d, kHla);
        QTest::mouseClick(d.Ok_Button, Qt::LeftButton);
    });
    ASSERT_EQ(s.Page, 1);
    for (const NamePath path : {NamePath::CtrlV, NamePath::EditorPaste}) {
        // Accepted text goes in first, so the refusal that follows has a known name to preserve on
        // each path.
        PutName(*frame, frame->Biocenose_Protocol, BioCol::Name, path, "Жb");
        ASSERT_EQ(s.Bio.Cell(BioCol::Name, 1), "Жb");
        PutName(*frame, frame->Biocenose_Protocol, BioCol::Name, path, "Ωb");
        EXPECT_EQ(s.Bio.Cell(BioCol::Name, 1), "Жb") << static_cast<int>(path);
    }
    frame->Edit_NumProtocol->setText("A-1");
    QApplication::clipboard()->setText("Ω");
    // With the whole number selected, an accepted paste would replace "A-1" completely, so an
    // unchanged field shows that the paste was refused.
    frame->Edit_NumProtocol->selectAll();
    frame->Edit_NumProtocol->paste();
    EXPECT_EQ(frame->Edit_NumProtocol->text(), "A-1");
    EXPECT_EQ(s.NumProtocol, "A-1");
}

// The multi-test dialog's sample names: the open editor and the paste command refuse what the
// code page cannot hold, as the frame's names do.
TEST_F(FrameTest, MultiTestSampleNamesRefuseTextTheResultFileCannotHold) {
    std::vector<std::string> shown;
    frame->ShowMessage = [&](QMessageBox::Icon, const QString&, const QString& text) { shown.push_back(text.toStdString()); };
    const bool ran = WithModal<TForm_MultiTest>([&] { QTest::mouseClick(frame->MultiTest_Protocol, Qt::LeftButton); },
                                                [&](TForm_MultiTest& d) {
        d.Type_Location->setCurrentIndex(52);  // MIX1_DNA96
        // Setting the index from code is not the same as a user closing the list. The dialog takes
        // over a layout when the list closes, so that handler is called directly; the sample rows
        // used below depend on it.
        d.Type_LocationCloseUp();
        QTableWidget* grid = d.Grid_Samples;
        // Rows and columns of this table count from 0: row 0 is the first sample and column 1
        // holds its name.
        grid->item(0, 1)->setText("Pt 1");
        grid->setCurrentCell(0, 1);
        QApplication::clipboard()->setText("Ω 1");
        d.Paste_menu->trigger();
        EXPECT_EQ(grid->item(0, 1)->text(), "Pt 1");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], frame->State.Texts.PasteNotHeld_str + " Ω");
        grid->edit(grid->currentIndex());
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
        ASSERT_TRUE(editor);
        // The editor refuses silently, so the cell's text after Enter is the evidence that nothing
        // was pasted.
        editor->selectAll();
        editor->paste();
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(grid->item(0, 1)->text(), "Pt 1");
        // A text the code page can hold follows the two refusals, which proves that the paste
        // command works and that the earlier "Pt 1" was kept by the check.
        QApplication::clipboard()->setText("Ж 1");
        d.Paste_menu->trigger();
        EXPECT_EQ(grid->item(0, 1)->text(), "Ж 1");
        d.reject();
    });
    // The expectations stand inside a callback that runs when the dialog opens. If it never opened
    // they would be skipped unnoticed, so the result of the call is asserted.
    ASSERT_TRUE(ran);
}

// The frame's texts by language file: the drop-down items of the frame's section win over the
// built-in ones, and the two choices take their captions from the file, empty when it gives
// none; without a file the built-in items and designed captions stay.
TEST_F(FrameTest, DropDownItemsAndChoiceCaptionsFollowTheLanguageFile) {
    test::TempDir dir;
    const std::filesystem::path english = test::BuiltLanguageFile().replace_extension(".eng");
    // The file is handled as raw bytes, so its encoding and line ends survive and the copy differs
    // only by the two lines removed.
    std::string bytes = test::ReadFileBytes(english);
    for (const char* key : {"Add_style_caption=", "Format_style_caption="}) {
        const std::size_t at = bytes.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        // Erases the line together with its CR LF. If the key starts at 100 and the line end is
        // found at 125, the length is 125 + 2 - 100 = 27 bytes.
        bytes.erase(at, bytes.find("\r\n", at) + 2 - at);
    }
    test::WriteFileBytes(dir / "bare.eng", bytes);
    struct Case {
        std::filesystem::path file;
        const char *sample, *target, *insert, *format;
    } cases[] = {
        {dir / "missing.eng", "Образец", "Специфика", "Вставка", "Формат"},
        {english, "Sample", "Specific", "Insert", "Format"},
        {dir / "bare.eng", "Sample", "Specific", "", ""},
    };
    for (const Case& c : cases) {
        // A new frame for each file keeps captions set by the previous language from passing for
        // the result of this one.
        TCreate_Protocol f;
        f.LocalizeMessages(c.file);
        // The item is trimmed before comparing, so blanks around its caption do not matter here.
        EXPECT_EQ(f.Pump_Type->itemText(0).trimmed(), QString::fromUtf8(c.sample)) << c.file;
        EXPECT_EQ(f.Fluor_Type->itemText(0), QString::fromUtf8(c.target)) << c.file;
        EXPECT_EQ(f.Add_style->title(), QString::fromUtf8(c.insert)) << c.file;
        EXPECT_EQ(f.Format_style->title(), QString::fromUtf8(c.format)) << c.file;
    }
}

TEST_F(FrameTest, AddWithoutAnyTestSaysSo) {
    // With the count at 0 the table is treated as empty, whatever its entries still hold. The
    // button must then answer with one warning and add no rows.
    Count_Test = 0;
    QTest::mouseClick(frame->Add_Button, Qt::LeftButton);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QString::fromUtf8("Список тестов пуст."))) << warnings[0].toStdString();
    EXPECT_EQ(frame->State.ProtocolRowCount, 0);
}

TEST_F(FrameTest, FilterWithoutTestsWarnsAndDisablesOk) {
    WithDialog([&](TAddBlockPump_Form& d) {
        // Selecting an item from code does not send activated(), which Qt reserves for a user's
        // choice, so the signal is sent by hand. Item 3 is the multi-test filter, and the
        // fixture's own tests include none.
        emit d.Type_ShowTest->activated(3);
        EXPECT_EQ(d.Box_TestName->count(), 0);
        // An empty list leaves nothing to place, so both buttons that would place a block have to
        // be disabled.
        EXPECT_FALSE(d.Ok_Button->isEnabled());
        EXPECT_FALSE(d.Apply_Button->isEnabled());
    });
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], QString::fromUtf8("Тесты выбранного типа отсутствуют!"));
    EXPECT_EQ(frame->State.ProtocolRowCount, 0);
}

// A block that does not fit next to the rows already there is refused with the message and
// the dialog stays open, so the counts can be corrected.
TEST_F(FrameTest, BlockThatDoesNotFitIsRefusedWithItsMessage) {
    WithDialog([&](TAddBlockPump_Form& d) {
        ChooseTest(d, kQual);
        SetCount(d.Edit_NumSample, 90);
        QTest::mouseClick(d.Ok_Button, Qt::LeftButton);
    });
    // 90 samples with K+ and K- occupy 92 rows and leave 4 wells. The next block needs 3 + 2 = 5
    // and must be refused whole.
    ASSERT_EQ(frame->State.ProtocolRowCount, 92);
    // Copies the whole grid, so the final comparison would notice even a single cell written by
    // the refused block.
    const StringGrid before = frame->State.Grid;
    WithDialog([&](TAddBlockPump_Form& d) {
        ChooseTest(d, kQual);
        SetCount(d.Edit_NumSample, 3);
        QTest::mouseClick(d.Ok_Button, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
    });
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].endsWith("96)!")) << warnings[0].toStdString();
    EXPECT_EQ(frame->State.Grid, before);
}

TEST_F(FrameTest, StandardsOfAQuantitativeTestCarryTheirConcentrations) {
    WithDialog([&](TAddBlockPump_Form& d) {
        ChooseTest(d, kQuant);
        EXPECT_TRUE(d.Edit_NumStandart->isEnabled());
        EXPECT_EQ(d.UpDown_NumStandart->value(), 3);
        // Grid row 1 is the second standard, counted from 0. Its 2000 is the value expected again
        // in well C1 after Apply.
        EXPECT_EQ(d.Standart_Grid->item(1, 1)->text(), "2000");
        SetCount(d.Edit_NumSample, 1);
        QTest::mouseClick(d.Ok_Button, Qt::LeftButton);
    });
    // One sample, three standards, one K+ and one K-. The sample comes first in A1, so the
    // standards stand in B1, C1 and D1, and C1 is the second of them.
    ASSERT_EQ(frame->State.ProtocolRowCount, 1 + 3 + 1 + 1);
    QTest::mouseClick(frame->Apply_Button, Qt::LeftButton);
    EXPECT_EQ(Run_TypePump[W("B1")], ArrayTubeType::Standard);
    EXPECT_FLOAT_EQ(Run_Concentration[0][W("C1")], 2000.0f);
    EXPECT_EQ(Run_TypeAnalysis, TestKind::Quantitative);
}

// A CpAll test takes its counts once every kind is checked; a multi-test of CpAll components
// finds its report form among the analysis types; OK follows whether the test may be added.
TEST_F(FrameTest, CpAllCountsReportFormAndOkOfTheChosenTest) {
    // The dialog reads the report forms from this text, one to a line. The multi-test below has to
    // find the "quality" entry, whose leading blanks are why the shown text is trimmed before
    // comparing.
    MainForm().ReportForms = "----------\r\n   quality\r\n";
    Test_Table[4] = test::MakeTest("CpA", TestKind::CpAll, 0x11111, 0x02205001);
    Test_Table[4].CpAll.Count_tubes = 3;
    Test_Table[5] = test::MakeTest("MultiCp", TestKind::Qualitative, 0x11111, 0x1);
    Test_Table[5].Multi_Test = true;
    Test_Table[5].Type_MultiTest = 2;
    // The single component is the test at index 4, found by its name. Its three tubes are what the
    // label reports as "( x3 )".
    Test_Table[5].Multi_Text = "CpA\r\n";
    Test_Table[6] = test::MakeTest("No kinds", TestKind::Qualitative, 0x21, 0);
    // Tests 4 to 6 were added behind the fixture's four, and the dialog sees them only once the
    // count covers them.
    Count_Test = 7;
    WithDialog([&](TAddBlockPump_Form& d) {
        ChooseTest(d, 4);
        EXPECT_EQ(d.UpDown_NumStandart->value(), 80);
        EXPECT_EQ(d.UpDown_NumKplus->value(), 2);
        EXPECT_EQ(d.UpDown_NumKminus->value(), 2);

        ChooseTest(d, 5);
        EXPECT_EQ(d.Type_ANALYSIS->currentText().trimmed(), "quality");
        // The entry was created as Qualitative, so finding CpAll in the dialog's table shows that
        // choosing the test sets its kind from its components.
        EXPECT_EQ(AddBlock_Test_Table[5].Type_Analysis, TestKind::CpAll);
        EXPECT_EQ(d.Label_MultiTest->text(), "( x3 )");

        // This test has no tube kinds checked, yet it may join the protocol. The buttons follow
        // that permission alone and not the number of tubes.
        ChooseTest(d, 6);
        EXPECT_TRUE(d.TestAllowed);
        EXPECT_TRUE(d.Ok_Button->isEnabled());
        EXPECT_TRUE(d.Apply_Button->isEnabled());
    });
}

// Runs a chain of edits on one protocol, in which each step starts from the rows and wells the one
// before has left. Moving or removing a step changes the counts expected in the steps after it.
TEST_F(FrameTest, KeysMouseAndUndoEditTheGrid) {
    frame->Grid_Protocol->setFocus();
    QTest::keyClick(frame->Grid_Protocol, Qt::Key_Return);
    EXPECT_EQ(frame->State.ProtocolRowCount, 1) << "Enter on an empty protocol makes row 1";
    WithDialog([&](TAddBlockPump_Form& d) {
        ChooseTest(d, kQual);
        SetCount(d.Edit_NumSample, 4);
        QTest::mouseClick(d.Ok_Button, Qt::LeftButton);
    });
    // Four samples and two controls make 6 rows. Had the block been appended after the untyped row
    // 1, there would be 7.
    ASSERT_EQ(frame->State.ProtocolRowCount, 6) << "the empty row 1 was taken over";
    // Without automatic placement a deleted row empties its own well.
    frame->Auto_Fill->click();
    EXPECT_FALSE(frame->State.Auto_Fill);
    // Adding the test has locked the protocol with mode 1, so mode 2 is set before a row is
    // deleted by key.
    frame->State.ChangeTestMode = 2;
    frame->Grid_Protocol->SetCurrentCell(GridCol::Number, 2);
    QTest::keyClick(frame->Grid_Protocol, Qt::Key_Delete);
    EXPECT_EQ(frame->State.ProtocolRowCount, 5);
    // The wells keep their places and only row numbers change: B1 becomes empty, and C1, which
    // held row 3, now holds row 2 because the rows moved up by one. Automatic placement would have
    // closed the gap.
    EXPECT_EQ(frame->State.Plate_Map[0][W("B1")], 0) << "B1 held row 2";
    EXPECT_EQ(frame->State.Plate_Map[0][W("C1")], 2);
    EXPECT_TRUE(frame->UnDo_Button->isEnabled());
    // Undo has to restore both the row and the plate map, so B1 is checked for row 2 again and not
    // just the row count.
    QTest::mouseClick(frame->UnDo_Button, Qt::LeftButton);
    EXPECT_EQ(frame->State.ProtocolRowCount, 6);
    EXPECT_EQ(frame->State.Plate_Map[0][W("B1")], 2);

    // A press on the plate toggles the well's mark and lays the rows again.
    const QRect cell = frame->Grid_Plate->visualRect(frame->Grid_Plate->model()->index(1, 1));
    QTest::mouseClick(frame->Grid_Plate->viewport(), Qt::LeftButton, {}, cell.center());
    // The plate's row 0 and column 0 are headings, so the index (1, 1) clicked above is A1. Its
    // mark is gone, row 1 moves to B1, and with five marked wells left for six rows one row stays
    // without a well.
    EXPECT_EQ(frame->State.Plate_Map[0][W("A1")], 0);
    EXPECT_EQ(frame->State.Plate_Map[0][W("B1")], 1) << "A1 is out; the rows moved on by one well";
    EXPECT_EQ(PlacedWellCount(frame->State), 5) << "the last row waits for another marked well";

    // The duplicate button of row 3 inserts a duplicate of it; the sample of row 4 moves down.
    const std::string fourth = frame->State.Grid.Cell(GridCol::Name, 4);
    // The button is painted in the Repeat cell and is not a widget of its own, so the click goes
    // to the grid's viewport at the centre of that cell.
    const QRect button = frame->Grid_Protocol->CellRect(GridCol::Repeat, 3);
    QTest::mouseClick(frame->Grid_Protocol->viewport(), Qt::LeftButton, {}, button.center());
    EXPECT_EQ(frame->State.ProtocolRowCount, 7);
    EXPECT_TRUE(IsDuplicateRow(frame->State, 4));
    EXPECT_EQ(frame->State.Grid.Cell(GridCol::Name, 4), frame->State.Grid.Cell(GridCol::Name, 3));
    // The old row 4 must be found one row lower, which shows that the duplicate was inserted and
    // did not overwrite it.
    EXPECT_EQ(frame->State.Grid.Cell(GridCol::Name, 5), fourth);
    EXPECT_EQ(frame->State.Grid.Cell(GridCol::Repeat, 3), "0") << "the pressed look ends with the release";

    // The number drag from the handle of row 1 down to row 3.
    frame->Grid_Protocol->SetCurrentCell(GridCol::Number, 1);
    frame->State.Grid.Cell(GridCol::Number, 1) = "40";
    const QRect c1 = frame->Grid_Protocol->CellRect(GridCol::Number, 1);
    const QRect c3 = frame->Grid_Protocol->CellRect(GridCol::Number, 3);
    QWidget* vp = frame->Grid_Protocol->viewport();
    // The fill handle sits in the cell's lower right corner; two pixels inside the corner hit it,
    // where a press at the centre would only select the cell.
    QTest::mousePress(vp, Qt::LeftButton, {}, c1.bottomRight() - QPoint(2, 2));
    // The move event is built by hand so that it reports the left button as held while no button
    // changes, as in a real drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(c3.center()), vp->mapToGlobal(QPointF(c3.center())), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, c3.center());
    // The drag counts on from the number of row 1: 40 gives 41 in row 2 and 42 in row 3, whatever
    // those rows held before.
    EXPECT_EQ(frame->State.Grid.Cell(GridCol::Number, 2), "41");
    EXPECT_EQ(frame->State.Grid.Cell(GridCol::Number, 3), "42");
}

// Undo brings the protocol back with its texts trimmed, drops a restored last row that has no
// tube type yet, and puts the current cell in column 1, in the first visible row or the row
// after the last used one, whichever comes first.
TEST_F(FrameTest, UndoTrimsTextsDropsAnUntypedLastRowAndSelectsColumnOne) {
    WithDialog([&](TAddBlockPump_Form& d) {
        ChooseTest(d, kQual);
        SetCount(d.Edit_NumSample, 3);
        QTest::mouseClick(d.Ok_Button, Qt::LeftButton);
    });
    ProtocolState& s = frame->State;
    ASSERT_EQ(s.ProtocolRowCount, 5);
    // Kept for the second undo, which has to go back beyond the typed name to the one the dialog
    // gave.
    const std::string second = s.Grid.Cell(GridCol::Name, 2);
    ASSERT_TRUE(TypeIntoCell(frame->Grid_Protocol, GridCol::Name, 2, "  Padded  "));
    // Typing keeps the blanks; it is the undo that trims them. Checking the padded text here
    // separates the two.
    ASSERT_EQ(s.Grid.Cell(GridCol::Name, 2), "  Padded  ");
    // The row after the last one becomes a used row once entered; its editor's snapshot holds
    // it before it has a tube type.
    ASSERT_TRUE(TypeIntoCell(frame->Grid_Protocol, GridCol::Name, 6, "Extra"));
    ASSERT_EQ(s.ProtocolRowCount, 6);
    // Both grids get a current cell outside column 1, so that finding column 1 after the undo is a
    // result and not the starting state.
    frame->Grid_Protocol->SetCurrentCell(GridCol::Test, 3);
    frame->Biocenose_Protocol->SetCurrentCell(BioCol::Name, 2);

    frame->activateWindow();
    // The focus widget is known only for the active window, so the check after the click depends
    // on waiting for activation here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    frame->Grid_Protocol->setFocus();
    // Takes back the entry in row 6. The snapshot already counted that row, but without a tube
    // type, so restoring it drops the row and leaves 5; its texts, roles and flags must be empty
    // too.
    QTest::mouseClick(frame->UnDo_Button, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), frame->Main_Sheet) << "the page control took the grid's focus";
    EXPECT_EQ(s.ProtocolRowCount, 5);
    EXPECT_EQ(s.Grid.Row(6), std::vector<std::string>(GridCol::Count)) << "the restored row without a tube type";
    for (int c = 0; c < 5; ++c) EXPECT_EQ(s.Role(c, 6), 0) << c;
    EXPECT_EQ(s.RowFlags[5], 0);
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 2), "Padded");
    EXPECT_EQ(frame->Grid_Protocol->CurrentCol(), 1);
    EXPECT_EQ(frame->Biocenose_Protocol->CurrentCol(), 1);
    EXPECT_EQ(frame->Grid_Protocol->CurrentRow(), 1) << "the first visible row";
    ASSERT_TRUE(frame->UnDo_Button->isEnabled());

    // Scrolled down past the used rows, the row after the last used one is chosen.
    frame->Grid_Protocol->scrollToBottom();
    QApplication::processEvents();
    // Makes sure the case is the intended one: the first visible row must lie beyond row 6, so
    // that the smaller of the two candidates is row 6, the one after the last used.
    ASSERT_GT(frame->Grid_Protocol->rowAt(0) + 1, 6);
    QTest::mouseClick(frame->UnDo_Button, Qt::LeftButton);
    // The second undo reaches the snapshot taken before the name was typed, so the dialog's name
    // is back.
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 2), second);
    EXPECT_EQ(s.ProtocolRowCount, 5);
    EXPECT_EQ(frame->Grid_Protocol->CurrentRow(), 6);
}

// The row/column order button works only without free order, however free order changed: a
// click on it would re-place every tube of a freely laid-out plate.
TEST_F(FrameTest, UndoOfFreeOrderLeavesTheOrderButtonAsFreeOrderSays) {
    // Free order as `free` says, and the order button usable only without it.
    const auto orderButtonFollows = [&](bool free) {
        // Both halves are needed: the check box must show the expected state, and the order button
        // must be enabled exactly when that box is clear.
        return frame->Free_Order->isChecked() == free && frame->Order_Pump->isEnabled() == !free;
    };
    const auto click = [](QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); };
    // Free order can be chosen only while automatic filling is off, so that is switched off first
    // and the availability is asserted before the click.
    click(frame->Auto_Fill);
    ASSERT_FALSE(frame->Auto_Fill->isChecked());
    ASSERT_TRUE(frame->Free_Order->isEnabled());
    click(frame->Free_Order);
    ASSERT_TRUE(orderButtonFollows(true));

    click(frame->UnDo_Button);
    EXPECT_TRUE(orderButtonFollows(false)) << "free order taken back";

    // Switching on and off again leaves the box clear, so this undo has to turn it on. The first
    // undo tested the opposite direction.
    click(frame->Free_Order);
    ASSERT_TRUE(frame->Free_Order->isChecked());
    click(frame->Free_Order);
    ASSERT_TRUE(orderButtonFollows(false));
    click(frame->UnDo_Button);
    EXPECT_TRUE(orderButtonFollows(true)) << "free order restored";

    // Auto-fill ends free order: the button is usable again.
    click(frame->Auto_Fill);
    EXPECT_TRUE(orderButtonFollows(false));
}

// Goes through row insertion, pasting, copying and the protocol number on one protocol; the pasted
// lines are what the copy and the refused paste are measured against.
TEST_F(FrameTest, RowInsertionClipboardAndProtocolNumber) {
    WithDialog([&](TAddBlockPump_Form& d) {
        ChooseTest(d, kQual);
        SetCount(d.Edit_NumSample, 3);
        QTest::mouseClick(d.Ok_Button, Qt::LeftButton);
    });
    ProtocolState& s = frame->State;
    const int rows = s.ProtocolRowCount;
    // The added test locks the protocol, so the mode is changed before a row is inserted by hand.
    s.ChangeTestMode = 2;
    frame->Grid_Protocol->SetCurrentCell(GridCol::Name, 2);
    QTest::mouseClick(frame->AddRow_Button, Qt::LeftButton);
    EXPECT_EQ(s.ProtocolRowCount, rows + 1);
    // The new row goes in at the current row 2 with the default sample name, and the rows from
    // there on move down by one.
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 2), s.Texts.new_Sample);
    EXPECT_TRUE(frame->UnDo_Button->isEnabled());

    // Paste three lines at row 2, then copy the block from there.
    QApplication::clipboard()->setText("P-1\nP-2\nP-3");
    frame->Grid_Protocol->SetCurrentCell(GridCol::Name, 2);
    frame->Paste_Item->trigger();
    // The first line goes to the current row, so P-1, P-2 and P-3 stand in rows 2, 3 and 4.
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 4), "P-3");
    frame->CopyBlock_Item->trigger();
    // Only the beginning is compared, because the copied block may run on below the pasted rows.
    // Lines are joined with CR LF although the pasted text used LF alone.
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("P-1\r\nP-2\r\nP-3\r\n"));
    // A tab separates columns, and the name column takes one column only, so the paste is refused
    // with a message and row 2 keeps "P-1".
    QApplication::clipboard()->setText("a\tb");
    std::vector<std::string> shown;
    frame->ShowMessage = [&](QMessageBox::Icon, const QString&, const QString& text) { shown.push_back(text.toStdString()); };
    frame->Paste_Item->trigger();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], s.Texts.PasteColumns_str);
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 2), "P-1");

    // The protocol number's up-down counts its last digits; an emptied field becomes "0".
    frame->Edit_NumProtocol->setText("A-09");
    // The trailing digits are counted as a number: 09 + 1 gives 10, and two steps down give 9 and
    // then 8, written without a leading zero. The "A-" in front stays.
    frame->UpDown_NumProtocol->stepUp();
    EXPECT_EQ(frame->Edit_NumProtocol->text(), "A-10");
    frame->UpDown_NumProtocol->stepDown();
    frame->UpDown_NumProtocol->stepDown();
    EXPECT_EQ(frame->Edit_NumProtocol->text(), "A-8");
    frame->Edit_NumProtocol->clear();
    // Clearing the field from code does not send editingFinished, so the signal is sent by hand to
    // run what follows when a user leaves the field.
    emit frame->Edit_NumProtocol->editingFinished();
    EXPECT_EQ(frame->Edit_NumProtocol->text(), "0");
    EXPECT_EQ(s.NumProtocol, "0");
}

// Opens the group dialog twice: first with a group that fits, then with one that does not, on top
// of the rows the first has added.
TEST_F(FrameTest, TestGroupDialogAppendsTubesByTestsOrBySamples) {
    bool ran = WithModal<TTable_Test>([&] { QTest::mouseClick(frame->AddGroup_Button, Qt::LeftButton); },
                                      [&](TTable_Test& d) {
                                          ASSERT_EQ(d.Box_TypeTest->count(), 4);
                                          d.Edit_Sample->setText("3");
                                          EXPECT_FALSE(d.Ok_Button->isEnabled()) << "no test ticked";
                                          d.Box_TypeTest->item(kQual)->setCheckState(Qt::Checked);
                                          d.Box_TypeTest->item(kQuant)->setCheckState(Qt::Checked);
                                          // The sum is samples times ticked tests, 3 * 2 = 6,
                                          // which is also the number of rows added below.
                                          EXPECT_EQ(d.Sum_tubes->text(), "S = 6");
                                          ASSERT_TRUE(d.Ok_Button->isEnabled());
                                          // Item 1 arranges the tubes by samples: Qual and Quant
                                          // for the first sample, then both for the second. This
                                          // is why row 2 holds Quant and row 3 begins the second
                                          // sample.
                                          d.Locate_tubes->SetItemIndex(1);
                                          QTest::mouseClick(d.Ok_Button, Qt::LeftButton);
                                      });
    ASSERT_TRUE(ran);
    ProtocolState& s = frame->State;
    ASSERT_EQ(s.ProtocolRowCount, 6);
    EXPECT_EQ(s.Grid.Cell(GridCol::Test, 1), std::to_string(kQual));
    EXPECT_EQ(s.Grid.Cell(GridCol::Test, 2), std::to_string(kQuant)) << "by samples";
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 3), "Образец2");
    EXPECT_EQ(frame->Grid_Protocol->CellText(0, 2), "B1") << "placed on the plate";
    EXPECT_TRUE(frame->Apply_Button->isEnabled());

    // 91 more would pass 96 rows: the box, and the dialog stays open.
    QString overflow;
    ran = WithModal<TTable_Test>([&] { frame->Add_GroupTestClick(); },
                                 [&](TTable_Test& d) {
                                     // Takes the place of the overflow box, so the text can be
                                     // compared and no box blocks the test.
                                     d.ShowOverflow = [&](const QString& text) { overflow = text; };
                                     d.Box_TypeTest->item(kHla)->setCheckState(Qt::Checked);
                                     d.Edit_Sample->setText("91");
                                     QTest::mouseClick(d.Ok_Button, Qt::LeftButton);
                                     EXPECT_TRUE(d.isVisible());
                                 });
    ASSERT_TRUE(ran);
    EXPECT_EQ(overflow, QString::fromUtf8("Переполнение!"));
    // The 6 rows present and 91 new ones would make 97. Nothing may be added in part, so the count
    // stays at 6.
    EXPECT_EQ(s.ProtocolRowCount, 6);
}

TEST_F(FrameTest, PlatePictureIsPrintedOnALandscapePageAndSavedAsJpeg) {
    // Item 1 is the 384-well plate, so the picture printed is that of the larger grid.
    frame->TypeProtocol->setCurrentIndex(1);
    WithDialog([&](TAddBlockPump_Form& d) {
        ChooseTest(d, kQual);
        SetCount(d.Edit_NumSample, 30);
        QTest::mouseClick(d.Ok_Button, Qt::LeftButton);
    });
    // One number appears in three places below: the window title, the name of the print job and
    // the file name proposed for saving.
    frame->Edit_NumProtocol->setText("P-12");
    test::TempDir dir;
    const bool ran = WithModal<TForm_PlatePrint>([&] { QTest::mouseClick(frame->View_Plate, Qt::LeftButton); },
                                                 [&](TForm_PlatePrint& w) {
        EXPECT_EQ(w.windowTitle(), "Protocol - P-12");
        const QImage picture = w.PlatePicture();
        ASSERT_FALSE(picture.isNull());
        // A screenshot is written only when this variable names a folder; an ordinary run leaves
        // no file outside its temporary folder.
        if (const char* shots = std::getenv("LUMORA_SCREENSHOT_DIR"))
            w.grab().save(QString::fromStdString((std::filesystem::path(shots) / "plate_print_384.png").string()));
        // Printing goes to the printer the print dialog set up: here a PDF file.
        const std::string pdf = (dir / "plate.pdf").string();
        bool landscape = false;
        QString title;
        // Stands in for the print dialog and receives the printer as the form has prepared it.
        // Orientation and title are read before the output is turned to a PDF file, and true means
        // that printing goes on.
        w.ChoosePrinter = [&](QPrinter& printer) {
            landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
            title = printer.docName();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            return true;
        };
        QTest::mouseClick(w.Print_Button, Qt::LeftButton);
        EXPECT_TRUE(landscape);
        EXPECT_EQ(title, "P-12");
        ASSERT_TRUE(std::filesystem::exists(pdf));
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the file begins with "%PDF".
        EXPECT_EQ(test::ReadFileBytes(pdf).rfind("%PDF", 0), 0u);
        // The save dialog proposes the protocol number in the results folder; another extension
        // becomes ".jpg".
        MainForm().ResultDir = dir.Path().string();
        QString proposed;
        w.AskJpegFile = [&](const QString&, const QString& name) {
            proposed = name;
            return QString::fromStdString((dir / "map.png").string());
        };
        QTest::mouseClick(w.JPG_Button, Qt::LeftButton);
        EXPECT_EQ(proposed.toStdString(), (dir / "P-12").string());
        EXPECT_FALSE(std::filesystem::exists(dir / "map.png"));
        QImage saved;
        // The format is given explicitly, so the file has to contain JPEG data and not merely
        // carry the ".jpg" extension.
        ASSERT_TRUE(saved.load(QString::fromStdString((dir / "map.jpg").string()), "JPG"));
        EXPECT_EQ(saved.size(), picture.size());
        // An empty name stands for a cancelled dialog. The earlier map.jpg is removed next, since
        // a file left over from the first save would make the final check fail.
        w.AskJpegFile = [](const QString&, const QString&) { return QString(); };
        std::filesystem::remove(dir / "map.jpg");
        QTest::mouseClick(w.JPG_Button, Qt::LeftButton);
        EXPECT_FALSE(std::filesystem::exists(dir / "map.jpg")) << "cancelled: nothing saved";
    });
    ASSERT_TRUE(ran);
}

// Lays a multi-test over a whole plate: a layout is chosen, then the test, then the names. The
// checks after the dialog compare the frame's rows, wells and buttons with what was shown in it.
TEST_F(FrameTest, MultiTestLayoutFillsThePlate) {
    Test_Table[4] = test::MakeTest("Panel", TestKind::Qualitative, 0x21);
    Test_Table[4].Multi_Test = true;
    // The two lines name tests of the fixture's table. Row 1's test is expected to be kQual, so
    // the first name stands for that entry.
    Test_Table[4].Multi_Text = "FluA\r\nHBV quant\r\n";
    // The panel gets a volume of its own, but the frame is to report that of the component in row
    // 1; the last checks compare with kQual's volume.
    Test_Table[4].Volume_Pump = 30;
    Count_Test = 5;
    frame->InstrumentPlateKind = [] { return 0; };  // a 96-well instrument is connected
    int volume = 0;
    frame->OnVolumeChanged = [&](int v) { volume = v; };
    const bool ran = WithModal<TForm_MultiTest>([&] { QTest::mouseClick(frame->MultiTest_Protocol, Qt::LeftButton); },
                                                [&](TForm_MultiTest& d) {
        EXPECT_TRUE(d.Grid_Samples->isRowHidden(0)) << "no layout yet: one hidden sample row";
        EXPECT_FALSE(d.Ok_Button->isEnabled());
        EXPECT_FALSE(d.MultiTest->isEnabled());
        // Entering the box is what makes it offer a layout. The handler is called directly, since
        // no user moves the focus here.
        d.Type_LocationEnter();
        EXPECT_EQ(d.Type_Location->currentIndex(), 33) << "MIX32_DNA12 is offered first";
        d.Type_Location->setCurrentIndex(42);  // MIX4_DNA96: 384 wells
        d.Type_LocationCloseUp();
        // A refused layout leaves both the dialog's value and the box at -1, so the next choice
        // starts from nothing.
        EXPECT_EQ(d.Layout(), -1) << "refused on the 96-well instrument";
        EXPECT_EQ(d.Type_Location->currentIndex(), -1);
        d.Type_Location->setCurrentIndex(52);  // MIX1_DNA96
        d.Type_LocationCloseUp();
        ASSERT_EQ(d.Layout(), 52);
        EXPECT_EQ(d.Grid_Samples->rowCount(), 96);
        // Row 0 and column 0 of this grid are headings, so item (2, 1) is well B1. The same 5 is
        // expected later in the frame's plate map and in the well column of row 5.
        EXPECT_EQ(d.Grid_Location->item(2, 1)->text(), "5") << "B1 holds sample 5";
        d.MultiTest->setCurrentIndex(4);
        d.MultiTestCloseUp();
        ASSERT_EQ(d.List_Test->count(), 2);
        EXPECT_TRUE(d.Ok_Button->isEnabled());
        d.Grid_Samples->item(0, 1)->setText("Pt 1");
        // Fills rows 1 to 4 from the name in row 1, counting its last number up: "Pt 1" leads to
        // "Pt 4" in the fourth row, which is item 3 when counted from 0.
        d.FillNames(1, 4);
        EXPECT_EQ(d.Grid_Samples->item(3, 1)->text(), "Pt 4");
        if (const char* shots = std::getenv("LUMORA_SCREENSHOT_DIR"))
            d.grab().save(QString::fromStdString((std::filesystem::path(shots) / "multitest.png").string()));
        QTest::mouseClick(d.Ok_Button, Qt::LeftButton);
    });
    ASSERT_TRUE(ran);
    ProtocolState& s = frame->State;
    EXPECT_EQ(MainForm().DeviceType, 0);
    EXPECT_EQ(s.Page, 0);
    // The layout has one slot per sample, so 96 samples make 96 rows even though the panel lists
    // two tests.
    ASSERT_EQ(s.ProtocolRowCount, 96) << "one sub-test row per sample of the one-slot layout";
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 4), "Pt 4");
    EXPECT_EQ(s.Grid.Cell(GridCol::Test, 1), std::to_string(kQual));
    EXPECT_EQ(s.Plate_Map[0][W("B1")], 5);
    EXPECT_EQ(frame->Grid_Protocol->CellText(0, 5), "B1");
    // The wells come from the layout and not from the row order, so automatic filling must be off
    // and free order on.
    EXPECT_FALSE(frame->Auto_Fill->isChecked());
    EXPECT_TRUE(frame->Free_Order->isChecked());
    EXPECT_FALSE(frame->Order_Pump->isEnabled()) << "its order would re-place the laid-out tubes";
    EXPECT_EQ(volume, Test_Table[kQual].Volume_Pump) << "row 1's test gives the volume";
    EXPECT_TRUE(frame->Apply_Button->isEnabled());
}

// The sample names' fill handle: the drag follows the mouse, marks the rows it reaches, scrolls
// at the grid's edges, and a release outside the rows ends it at the last row reached.
TEST_F(FrameTest, MultiTestFillDragFollowsTheMouseMarksItsRowsAndScrolls) {
    const bool ran = WithModal<TForm_MultiTest>([&] { QTest::mouseClick(frame->MultiTest_Protocol, Qt::LeftButton); },
                                                [&](TForm_MultiTest& d) {
        d.Type_Location->setCurrentIndex(52);  // MIX1_DNA96: 96 samples
        d.Type_LocationCloseUp();
        ASSERT_EQ(d.Grid_Samples->rowCount(), 96);
        // Lets the grid finish its layout first, because the cell positions read below are used as
        // mouse targets.
        QApplication::processEvents();
        QTableWidget* grid = d.Grid_Samples;
        QWidget* vp = grid->viewport();
        grid->item(0, 1)->setText("Patient 7");
        // Rows are counted from 1 in the helpers of this test, while the model counts from 0;
        // `top` below adds the 1 back in the same way.
        auto cell = [&](int row) { return grid->visualRect(grid->model()->index(row - 1, 1)); };
        // Sends a move with the left button held, which is what keeps the drag going between the
        // press and the release.
        auto move = [&](const QPoint& at) {
            QMouseEvent e(QEvent::MouseMove, QPointF(at), vp->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
            QApplication::sendEvent(vp, &e);
        };
        // Looks at the painted result: a fresh picture of the viewport is taken, and one pixel
        // near the cell's left edge must have the mark colour.
        auto marked = [&](int row) {
            const QImage shot = vp->grab().toImage();
            const QRect r = cell(row);
            return shot.pixelColor(r.left() + 4, r.center().y() - 3) == QColor(128, 128, 192);
        };
        auto top = [&] { return grid->rowAt(0) + 1; };
        QTest::mousePress(vp, Qt::LeftButton, {}, cell(1).bottomRight() - QPoint(2, 2));
        move(cell(3).center());
        EXPECT_TRUE(marked(2));
        EXPECT_TRUE(marked(3));
        EXPECT_FALSE(marked(4));
        // The row just below the last whole one scrolls a row down; the first visible row back up.
        int last = top();
        while (cell(last + 1).bottom() < vp->height()) ++last;
        // A precondition for the next steps: scrolling by one row can be read as 1 to 2 and back
        // only if the grid still stands at its top.
        ASSERT_EQ(top(), 1);
        move(cell(last + 1).center());
        EXPECT_EQ(top(), 2);
        // After the scroll row 2 is the first visible one, so reaching it moves the grid back up
        // by one row.
        move(cell(2).center());
        EXPECT_EQ(top(), 1);
        move(cell(4).center());
        EXPECT_TRUE(marked(4));
        EXPECT_FALSE(marked(5));
        // A height of -5 is above the viewport, where there is no row. The drag has to end at row
        // 4, the last one reached.
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(cell(4).center().x(), -5));
        // Row 1 holds 7, so rows 2, 3 and 4 get 8, 9 and 10: the number grows past one digit and
        // the word before it stays.
        EXPECT_EQ(d.SampleNames()[3], "Patient 10");
        EXPECT_EQ(d.SampleNames()[4], "") << "the drag ended at row 4";
        EXPECT_EQ(grid->currentRow(), 3);
    });
    ASSERT_TRUE(ran);
}

// Pictures of a 96-well and a 384-well protocol with several tests, for looking at them.
TEST_F(FrameTest, ProtocolPicturesOf96And384Wells) {
    const char* dir = std::getenv("LUMORA_SCREENSHOT_DIR");
    test::TempDir temp;
    // Without the variable the pictures go to a temporary folder, so drawing and saving are tested
    // in either case.
    const std::filesystem::path out = dir ? std::filesystem::path(dir) : temp.Path();
    for (int kind : {0, 1}) {
        frame->TypeProtocol->setCurrentIndex(kind);
        QApplication::processEvents();
        WithDialog([&](TAddBlockPump_Form& d) {
            ChooseTest(d, kQuant);
            SetCount(d.Edit_NumSample, kind == 0 ? 6 : 40);
            QTest::mouseClick(d.Apply_Button, Qt::LeftButton);
            ChooseTest(d, kQual);
            // On 96 wells the Quant block takes 6 + 5 rows and this one 10 * 2 + 2 = 22. Even if
            // both buttons below place it, 11 + 44 = 55 rows still fit.
            SetCount(d.Edit_NumSample, kind == 0 ? 10 : 60);
            SetCount(d.Edit_NumCopySample, 2);
            QTest::mouseClick(d.Apply_Button, Qt::LeftButton);
            QTest::mouseClick(d.Ok_Button, Qt::LeftButton);
        });
        // Roles are set straight in the state, channel first and row second, so the view knows
        // nothing of them until RefreshView is called.
        frame->State.Role(4, 3) = Role::Target;
        frame->State.Role(2, 3) = Role::InternalControl;
        frame->RefreshView();
        QApplication::processEvents();
        const QImage picture = frame->grab().toImage();
        ASSERT_FALSE(picture.isNull());
        // A grabbed picture is in device pixels, so the widget's size is multiplied by the
        // screen's ratio before the two are compared.
        EXPECT_EQ(picture.size(), frame->size() * frame->devicePixelRatio());
        const std::string name = kind == 0 ? "protocol_96.png" : "protocol_384.png";
        ASSERT_TRUE(picture.save(QString::fromStdString((out / name).string())));
        // The plate's first well is painted in the colour of its target channel (Fam).
        const QRect a1 = frame->Grid_Plate->visualRect(frame->Grid_Plate->model()->index(1, 1));
        // The point lies just inside the upper left corner of A1, away from the cell's middle. It
        // is turned from viewport to frame coordinates because the picture shows the whole frame.
        const QPoint inPlate = frame->Grid_Plate->viewport()->mapTo(frame.get(), QPoint(a1.left() + 2, a1.top() + 1));
        EXPECT_EQ(picture.pixelColor(inPlate), QColor(0, 102, 204)) << name;
        // Empties the protocol so that the 384-well round begins without the rows of the 96-well
        // one.
        QTest::mouseClick(frame->DeleteAll_Button, Qt::LeftButton);
    }
}

}  // namespace
}  // namespace lumora
