// The protocol frame made for widget tests: a small test table, the built language file, the
// frame shown at a fixed size with its warnings collected, and the add-test dialog driven.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>

#include "protocol/protocol_fixture.h"
#include "protocol/run_arrays.h"
#include "protocol/ui/add_block_pump_form.h"
#include "protocol/ui/create_protocol.h"
#include "shell/main_state.h"
#include "testdefs/test_kinds.h"

namespace lumora::test {

inline std::filesystem::path BuiltLanguageFile() {
    return std::filesystem::path(LUMORA_BIN_DIR) / ".." / "share" / "lumora" / "language_96_test.rus";
}

enum : int { kQual = 0, kHla = 1, kQuant = 2, kHpv = 3 };

// Well index of a well name on the 96-well plate (rows are laid down the columns: row 2 in B1).
inline int W(const char* name) { return WellIndex(name, PlateGeometry{96, 8, 12}); }

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(BuiltLanguageFile()));
        ResetMainForm();
        SetPlateGeometry(MainForm(), 0);
        MainForm().LanguageFile = BuiltLanguageFile().string();
        NextRunArrays = ProtocolArrays();
        Test_Table = TestTable();
        Test_Table[kQual] = test::MakeTest("FluA", TestKind::Qualitative, 0x21, 0x0110000D);
        Test_Table[kHla] = test::MakeTest("HLA-DQ", TestKind::Hla, 0x111, 0x1);
        Test_Table[kHla].Hla.Count_tubes = 4;
        Test_Table[kHla].Hla.Tube_Names = "DQ2;DQ8;KBM;\r\nDQ5;DQ6;KBM;\r\nDQ7;DQ9;KBM;\r\nDQ4;-;KBM;\r\n";
        Test_Table[kQuant] = test::MakeTest("HBV quant", TestKind::Quantitative, 0x21, 0x0111030F);
        for (int j = 0; j < 3; ++j) {
            Test_Table[kQuant].Name_Standart[j] = "St" + std::to_string(j + 1);
            Test_Table[kQuant].Conc_Standart[0][j] = 1e3 * (j + 1);
        }
        Test_Table[kHpv] = test::MakeTest("HPV", TestKind::Hpv, 0x1111, 0x1);
        Count_Test = 4;
        frame = std::make_unique<TCreate_Protocol>();
        frame->LocalizeMessages(BuiltLanguageFile());
        frame->ShowWarning = [this](const QString&, const QString& text) { warnings << text; };
        frame->resize(1280, 760);
        frame->show();
        QApplication::processEvents();
    }
    void TearDown() override { frame.reset(); }

    // Opens the dialog that `open` starts modally and runs `drive` on it once it shows; the
    // dialog is closed with Escape if `drive` leaves it open.
    template <typename Dialog>
    bool WithModal(const std::function<void()>& open, const std::function<void(Dialog&)>& drive) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible()) {
                    ran = true;
                    drive(*d);
                    if (d->isVisible()) d->reject();
                    return;
                }
        });
        open();
        return ran;
    }

    // Opens the add-test dialog with the frame's button; `fill` sets it up and presses a button.
    void WithDialog(const std::function<void(TAddBlockPump_Form&)>& fill) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<TAddBlockPump_Form*>(w); d && d->isVisible()) {
                    d->ShowWarning = [this](const QString&, const QString& text) { warnings << text; };
                    ran = true;
                    fill(*d);
                    if (d->isVisible()) QTest::mouseClick(d->Cancel_Button, Qt::LeftButton);
                    return;
                }
        });
        QTest::mouseClick(frame->Add_Button, Qt::LeftButton);
        ASSERT_TRUE(ran) << "the dialog did not open";
    }

    static void ChooseTest(TAddBlockPump_Form& d, int test) {
        const auto it = std::find(d.TestRowMap.begin(), d.TestRowMap.end(), test);
        ASSERT_NE(it, d.TestRowMap.end());
        const int item = static_cast<int>(it - d.TestRowMap.begin());
        d.Box_TestName->setCurrentIndex(item);
        emit d.Box_TestName->activated(item);
    }

    // Types `text` into a cell through the grid's own cell editor and commits it with Enter;
    // false when the cell opens no editor.
    static bool TypeIntoCell(ui::ProtocolGridView* grid, int col, int row, const QString& text) {
        grid->SetCurrentCell(col, row);
        QApplication::processEvents();
        grid->edit(grid->currentIndex());
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
        if (!editor) return false;
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        return true;
    }

    static void SetCount(QLineEdit* edit, int value) {
        edit->selectAll();
        QTest::keyClicks(edit, QString::number(value));
    }

    std::unique_ptr<TCreate_Protocol> frame;
    QStringList warnings;
};

}  // namespace lumora::test
