// The add-test dialog's test list and standards grid as the protocol frame's add button opens it.
#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "protocol/protocol_fixture.h"
#include "protocol/ui/add_block_pump_form.h"
#include "protocol/ui/frame_fixture.h"
#include "protocol/ui/protocol_icons.h"
#include "support/list_choice.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

using test::FrameTest;
using test::kHpv;
using test::kQual;
using test::kQuant;

constexpr int kMulti = 4;

// How the icon place of a test-list item is painted.
enum class IconLook { None, Coloured, Grey };

IconLook LookOfItem(TAddBlockPump_Form& d, int test) {
    const auto it = std::find(d.TestRowMap.begin(), d.TestRowMap.end(), test);
    EXPECT_NE(it, d.TestRowMap.end());
    QImage image(320, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.font = d.Box_TestName->font();
        option.state = QStyle::State_Enabled;
        d.Box_TestName->itemDelegate()->paint(&p, option,
                                              d.Box_TestName->model()->index(static_cast<int>(it - d.TestRowMap.begin()), 0));
    }
    bool painted = false, coloured = false;
    for (int x = kKindIconLeft; x < kKindIconLeft + 16; ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c == ui::kInfoColor) continue;
            painted = true;
            if (c.hsvSaturation() > 96 && c.value() > 48) coloured = true;
        }
    return !painted ? IconLook::None : coloured ? IconLook::Coloured : IconLook::Grey;
}

// Family and multi-tests carry their icons in the test list; a test that may not join the
// protocol shows them inactive.
TEST_F(FrameTest, TheTestListShowsKindIconsAndGreysThoseOfRefusedTests) {
    Test_Table[kMulti] = test::MakeTest("FluA+FluB", TestKind::Qualitative);
    Test_Table[kMulti].Multi_Test = true;
    Test_Table[kMulti].Multi_Text = "FluA\r\n";
    Count_Test = 5;
    WithDialog([&](TAddBlockPump_Form& d) {
        EXPECT_EQ(LookOfItem(d, kQual), IconLook::None);
        EXPECT_EQ(LookOfItem(d, kHpv), IconLook::Coloured);
        EXPECT_EQ(LookOfItem(d, kMulti), IconLook::Coloured);
        ChooseTest(d, kQual);
        QTest::mouseClick(d.Ok_Button, Qt::LeftButton);
    });
    ASSERT_GT(frame->State.ProtocolRowCount, 0);
    // Next to ordinary rows a family test may not be added.
    WithDialog([&](TAddBlockPump_Form& d) {
        EXPECT_EQ(LookOfItem(d, kQual), IconLook::None);
        EXPECT_EQ(LookOfItem(d, kHpv), IconLook::Grey);
        EXPECT_EQ(LookOfItem(d, kMulti), IconLook::Coloured);
    });
}

// The standards of a test that may not be changed are shown, but no cell of them is taken and
// the focus goes to Cancel.
TEST_F(FrameTest, AStandardsCellIsTakenOnlyForAChangeableTest) {
    for (const bool changeable : {false, true}) {
        Test_Table[kQuant].Change_Test = changeable;
        WithDialog([&](TAddBlockPump_Form& d) {
            ChooseTest(d, kQuant);
            if (!d.Detailed()) QTest::mouseClick(d.More_Button, Qt::LeftButton);
            ASSERT_TRUE(d.Standart_Grid->isVisible());
            ASSERT_TRUE(d.Standart_Grid->isEnabled());
            d.Ok_Button->setFocus();
            const QRect cell = d.Standart_Grid->visualItemRect(d.Standart_Grid->item(1, 1));
            QTest::mouseClick(d.Standart_Grid->viewport(), Qt::LeftButton, {}, cell.center());
            EXPECT_EQ(d.Standart_Grid->selectedItems().isEmpty(), !changeable) << changeable;
            EXPECT_EQ(d.focusWidget() == d.Cancel_Button, !changeable) << changeable;
        });
    }
}

// In the Russian interface the analysis-type box paints the kind of the test clicked in the
// list, the melting curve too, and names a kind that no item holds by its number.
TEST_F(FrameTest, TheAnalysisTypeBoxPaintsTheChosenTestsKindInRussian) {
    constexpr int kMelting = 4, kUnlisted = 5;
    Test_Table[kMelting] = test::MakeTest("Melt", TestKind::Melting);
    Test_Table[kUnlisted] = test::MakeTest("Odd", 0x7777);
    Count_Test = 6;
    const std::vector<std::pair<int, QString>> shown = {
        {kMelting, QString::fromUtf8("Кривая плавления")},
        {kQual, QString::fromUtf8("Качественный")},
        {kUnlisted, "Type_Analysis=30583"},
        {kQuant, QString::fromUtf8("Количественный")},
        {kMelting, QString::fromUtf8("Кривая плавления")},
    };
    WithDialog([&](TAddBlockPump_Form& d) {
        for (const auto& [t, text] : shown) {
            SCOPED_TRACE(Test_Table[t].Name_Test);
            const auto it = std::find(d.TestRowMap.begin(), d.TestRowMap.end(), t);
            ASSERT_NE(it, d.TestRowMap.end());
            const int row = static_cast<int>(it - d.TestRowMap.begin());
            ASSERT_TRUE(test::ClickListItem(d.Box_TestName, row));
            ASSERT_EQ(d.Box_TestName->currentIndex(), row);
            EXPECT_EQ(test::PaintedTexts(d.Type_ANALYSIS), QStringList{text});
        }
    });
}

}  // namespace
}  // namespace lumora
