// Views of the main window that must show whole: at the window's default size and grown.
// Each view's picture is saved to LUMORA_SCREENSHOT_DIR when that is set, for looking at them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/main_form_fixture.h"
#include "app/zentrivo/main_form.h"
#include "protocol/protocol_view.h"
#include "protocol/ui/create_protocol.h"
#include "workspace/ui/analysis_pcr.h"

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

// The analysis page's command row fits the window at its default size and grown: no control
// overlaps the next, none leaves the frame, and every button keeps its whole caption.
TEST_F(MainFormTest, TheAnalysisCommandRowFitsWithoutOverlapsAtTheDefaultSizeAndGrown) {
    auto form = Start({"archive"});
    form->PageControl1->setCurrentWidget(form->Analysis);
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    for (const QSize size : {QSize(950, 700), QSize(1400, 900)}) {
        form->resize(size);
        ASSERT_TRUE(test::WaitUntil([&] { return form->size() == size; }));
        SavePicture(*form, "analysis_" + std::to_string(size.width()) + ".png");
        std::vector<QWidget*> row{frame.Open_Result,   frame.Tool_Open,         frame.ToolButton_list, frame.Open_CurrentResult,
                                  frame.Tool_Save,     frame.Make_Analysis,     frame.Preference_Button, frame.Test_Type,
                                  frame.Tool_ShowPanel, frame.Make_Report,      frame.Tool_SpecialReport, frame.Tool_ExportLIS};
        std::sort(row.begin(), row.end(), [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
        const std::string where = std::to_string(size.width()) + " wide";
        for (std::size_t i = 0; i < row.size(); ++i) {
            const std::string name = where + ", " + row[i]->objectName().toStdString();
            if (i + 1 < row.size()) {
                EXPECT_LE(row[i]->geometry().right(), row[i + 1]->x()) << name;
            }
            EXPECT_LE(row[i]->geometry().right(), frame.width()) << name;
            if (auto* b = qobject_cast<QPushButton*>(row[i])) {
                EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 8) << name;
            }
        }
    }
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    EXPECT_TRUE(form->close());
}

// With the progress bar, the run gauge and the running notice all shown, the status bar still
// fits the window at its default size: they lie over panels 3, 4 and 5.
TEST_F(MainFormTest, TheStatusBarsProgressGaugeAndNoticeLieOverTheirPanels) {
    auto form = Start({"archive"});
    ASSERT_EQ(form->size(), QSize(950, 700));
    form->StatusProgressBar->show();
    form->StatusGauge->show();
    form->RunningStringBox->show();
    QStatusBar* bar = form->StatusBar;
    ASSERT_TRUE(test::WaitUntil([&] { return form->StatusGauge->x() > 0; }));
    SavePicture(*bar, "status_bar_950.png");
    EXPECT_LE(bar->minimumSizeHint().width(), 950);
    const QRect inside = bar->rect();
    for (QLabel* panel : form->StatusPanels) EXPECT_LE(panel->geometry().right(), inside.right()) << panel->objectName().toStdString();
    const std::pair<QWidget*, int> overlays[] = {{form->StatusProgressBar, 3}, {form->RunningStringBox, 4}, {form->StatusGauge, 5}};
    for (const auto& [overlay, panel] : overlays) {
        const QRect r = overlay->geometry();
        EXPECT_TRUE(inside.contains(r)) << overlay->objectName().toStdString();
        EXPECT_GE(r.left(), form->StatusPanels[static_cast<std::size_t>(panel)]->x()) << overlay->objectName().toStdString();
        EXPECT_LT(r.left(), form->StatusPanels[static_cast<std::size_t>(panel)]->geometry().right()) << overlay->objectName().toStdString();
    }
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    EXPECT_TRUE(form->close());
}

}  // namespace
}  // namespace lumora
