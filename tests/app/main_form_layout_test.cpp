// Views of the main window that must show whole: at the window's default size and grown.
// Each view's picture is saved to LUMORA_SCREENSHOT_DIR when that is set, for looking at them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>

#include <cstdlib>
#include <filesystem>

#include "app/main_form_fixture.h"
#include "app/zentrivo/main_form.h"
#include "protocol/protocol_view.h"
#include "protocol/ui/create_protocol.h"

namespace lumora {
namespace {

void SavePicture(QWidget& widget, const std::string& name) {
    QApplication::processEvents();  // the pending layout first
    if (const char* dir = std::getenv("LUMORA_SCREENSHOT_DIR"))
        widget.grab().save(QString::fromStdString((std::filesystem::path(dir) / name).string()));
}

TEST_F(MainFormTest, ProtocolGridHeadersAndPlateLabelsShowWholeAtTheDefaultSizeAndGrown) {
    auto form = Start({"archive"});
    form->PageControl1->setCurrentWidget(form->Samples);
    TCreate_Protocol& frame = *form->Create_Protocol1;
    ASSERT_EQ(form->size(), QSize(950, 700));
    for (const QSize size : {QSize(950, 700), QSize(1400, 900)}) {
        form->resize(size);
        ASSERT_TRUE(test::WaitUntil([&] { return form->size() == size; }));
        for (const int kind : {0, 1, 4}) {
            frame.TypeProtocol->setCurrentIndex(kind);
            ASSERT_TRUE(test::WaitUntil([&] { return MainForm().DeviceType == kind; }));
            const std::string where = std::to_string(size.width()) + " wide, plate kind " + std::to_string(kind);
            SavePicture(*form, "protocol_" + std::to_string(kind) + "_" + std::to_string(size.width()) + ".png");

            // Every column of the sample grid keeps its width, the channel columns too (their
            // dye names were cut to "y5.5"), and the tools beside it are not squeezed.
            for (int c = 0; c < GridCol::Count; ++c)
                EXPECT_EQ(frame.Grid_Protocol->columnWidth(c), kGridColumnWidths[static_cast<size_t>(c)]) << where << ", column " << c;
            EXPECT_GE(frame.Protocol_Tools->width(), frame.Protocol_Tools->minimumSizeHint().width()) << where;

            // The plate's widest column number fits its column, and a row letter its row, so that
            // neighbouring labels never run together.
            const int columns = MainForm().PlateColumns;
            const QFontMetrics numbers(frame.PlateHeaderFont(true));
            EXPECT_LE(numbers.horizontalAdvance(QString::number(columns)), frame.Grid_Plate->columnWidth(1) - 2) << where;
            EXPECT_LE(numbers.height(), frame.Grid_Plate->rowHeight(0)) << where;
            const QFontMetrics letters(frame.PlateHeaderFont(false));
            EXPECT_LE(letters.capHeight(), frame.Grid_Plate->rowHeight(1) - 2) << where;
            EXPECT_LE(letters.horizontalAdvance("W"), frame.Grid_Plate->columnWidth(0)) << where;
        }
    }
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    EXPECT_TRUE(form->close());
}

}  // namespace
}  // namespace lumora
