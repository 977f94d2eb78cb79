// Views of the main window that must show whole: at the window's default size and grown.
// Each view's picture is saved to LUMORA_SCREENSHOT_DIR when that is set, for looking at them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "analysable_run.h"
#include "app/main_form_fixture.h"
#include "app/zentrivo/main_form.h"
#include "protocol/protocol_view.h"
#include "programs/ui/program_chart_view.h"
#include "programs/ui/program_page.h"
#include "protocol/ui/create_protocol.h"
#include "run/ui/on_line.h"
#include "workspace/ui/analysis_pcr.h"
#include "workspace/ui/result_grid_view.h"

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
// fits the window at its default size: they lie over panels 3, 4 and 5, and none over the
// serial number of panel 6.
TEST_F(MainFormTest, TheStatusBarsProgressGaugeAndNoticeLieOverTheirPanels) {
    auto form = Start({"archive"});
    ASSERT_EQ(form->size(), QSize(950, 700));
    form->StatusProgressBar->show();
    form->StatusGauge->show();
    form->RunningStringBox->show();
    form->SetDevicePanelText("A5-1234");
    QStatusBar* bar = form->StatusBar;
    ASSERT_TRUE(test::WaitUntil([&] { return form->StatusGauge->x() > 0; }));
    SavePicture(*bar, "status_bar_950.png");
    EXPECT_LE(bar->minimumSizeHint().width(), 950);
    const QRect inside = bar->rect();
    for (QLabel* panel : form->StatusPanels) EXPECT_LE(panel->geometry().right(), inside.right()) << panel->objectName().toStdString();
    const std::pair<QWidget*, int> overlays[] = {{form->StatusProgressBar, 3}, {form->RunningStringBox, 4}, {form->StatusGauge, 5}};
    for (const auto& [overlay, panel] : overlays) {
        const QRect r = overlay->geometry();
        const QRect bed = form->StatusPanels[static_cast<std::size_t>(panel)]->geometry();
        EXPECT_TRUE(inside.contains(r)) << overlay->objectName().toStdString();
        // Each lies wholly over its own panel: the gauge reached over the instrument's serial
        // number in panel 6.
        EXPECT_GE(r.left(), bed.left()) << overlay->objectName().toStdString();
        EXPECT_LE(r.right(), bed.right()) << overlay->objectName().toStdString();
        EXPECT_FALSE(r.intersects(form->StatusPanels[6]->geometry())) << overlay->objectName().toStdString();
    }
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    EXPECT_TRUE(form->close());
}


// Shows a page of the main window as its work step does.
void ShowPage(TMainForm& form, int page) {
    MainForm().WorkStep = page;
    form.PageControl1->setTabVisible(page, true);
    form.PageControl1->setCurrentIndex(page);
    form.PageControl1Change();
    ASSERT_EQ(form.PageControl1->currentIndex(), page);
}

// The run page at the window's default size and grown: the run controls show their whole
// captions ("Switch the instrument off after the amplific" was cut), and the row of channel,
// scale and window buttons under the fluorescence chart keeps its controls apart and whole.
TEST_F(MainFormTest, TheRunPageControlsShowTheirWholeCaptionsAtTheDefaultSizeAndGrown) {
    auto form = Start({"archive"});
    ShowPage(*form, 2);
    TOn_Line& frame = *form->On_Line1;
    for (const QSize size : {QSize(950, 700), QSize(1600, 1000)}) {
        form->resize(size);
        ASSERT_TRUE(test::WaitUntil([&] { return form->size() == size && frame.width() > size.width() - 40; }));
        QApplication::processEvents();
        SavePicture(*form, "run_page_" + std::to_string(size.width()) + ".png");
        const std::string where = std::to_string(size.width()) + " wide";
        const QRect controls = frame.GroupBox2->contentsRect();
        for (QCheckBox* box : {frame.Sts_EditCurrentBlock, frame.Off_Device}) {
            const std::string name = where + ", " + box->text().toStdString();
            EXPECT_GE(box->width(), box->sizeHint().width()) << name;
            EXPECT_TRUE(controls.contains(box->geometry())) << name;
        }
        EXPECT_EQ(frame.GroupBox1->width(), frame.GroupBox2->width()) << where;
        EXPECT_LE(frame.GroupBox2->geometry().right(), frame.width()) << where;

        std::vector<QWidget*> row;
        for (QWidget* w : frame.Panel2->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible()) row.push_back(w);
        ASSERT_GE(row.size(), 9u) << where;
        std::sort(row.begin(), row.end(), [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
        for (std::size_t i = 0; i < row.size(); ++i) {
            const std::string name = where + ", " + row[i]->objectName().toStdString();
            if (i + 1 < row.size()) {
                EXPECT_LT(row[i]->geometry().right(), row[i + 1]->x()) << name;
            }
            EXPECT_LE(row[i]->geometry().right(), frame.Panel2->width()) << name;
            if (auto* b = qobject_cast<QPushButton*>(row[i])) {
                EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 8) << name;
            }
        }
    }
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    EXPECT_TRUE(form->close());
}

// Where the tick labels of an axis overlap their neighbours: adjacent labels closer than a
// label's height (left axis) or than half of both widths (bottom axis). Empty when none do.
std::string OverlappingTickLabels(const QCPAxis& axis) {
    const QVector<double> ticks = axis.tickVector();
    const QVector<QString> labels = axis.tickVectorLabels();
    const QFontMetrics metrics(axis.tickLabelFont());
    std::vector<std::pair<double, QString>> shown;
    for (int i = 0; i < ticks.size() && i < labels.size(); ++i)
        if (axis.range().contains(ticks[i])) shown.emplace_back(axis.coordToPixel(ticks[i]), labels[i]);
    std::string found;
    for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
        const double apart = std::abs(shown[i + 1].first - shown[i].first);
        const double needed = axis.orientation() == Qt::Vertical
                                  ? metrics.height()
                                  : (metrics.horizontalAdvance(shown[i].second) + metrics.horizontalAdvance(shown[i + 1].second)) / 2.0;
        if (apart < needed)
            found += (shown[i].second + " and " + shown[i + 1].second).toStdString() + " " + std::to_string(apart) + " px apart; ";
    }
    return found;
}

// The program page's two charts at the window's default size and grown: no tick label of
// either axis lies over its neighbour (the small chart's temperatures 0 to 125 ran together).
TEST_F(MainFormTest, TheProgramChartsTickLabelsStayApartAtTheDefaultSizeAndGrown) {
    auto form = Start({"archive"});
    ShowPage(*form, 1);
    ui::ProgramPage& page = *form->ProgramPage1;
    ASSERT_FALSE(page.Chart_Program->Title().isEmpty());
    for (const QSize size : {QSize(950, 700), QSize(1600, 1000)}) {
        form->resize(size);
        ASSERT_TRUE(test::WaitUntil([&] { return form->size() == size; }));
        SavePicture(*form, "program_page_" + std::to_string(size.width()) + ".png");
        for (QCustomPlot* chart : std::initializer_list<QCustomPlot*>{page.Chart_Program, page.Chart_FullProgram}) {
            const std::string where = std::to_string(size.width()) + " wide, " + chart->objectName().toStdString();
            test::WaitUntil([&] {
                return OverlappingTickLabels(*chart->xAxis).empty() && OverlappingTickLabels(*chart->yAxis).empty();
            });
            EXPECT_EQ(OverlappingTickLabels(*chart->yAxis), "") << where;
            EXPECT_EQ(OverlappingTickLabels(*chart->xAxis), "") << where;
            // A small chart still names some of its temperatures.
            const QVector<double> ticks = chart->yAxis->tickVector();
            EXPECT_GE(std::count_if(ticks.begin(), ticks.end(), [&](double t) { return chart->yAxis->range().contains(t); }), 1)
                << where;
        }
    }
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    EXPECT_TRUE(form->close());
}

// The archive chosen on the start-up form.
struct MainFormArchive : MainFormTest {};

// Before a file is opened the archive's results grid shows no rows, in either tube view: the
// frame's empty tables are no run's tubes. The first file opened shows its tubes.
TEST_F(MainFormArchive, TheResultsGridShowsNoRowsBeforeAFileIsOpened) {
    auto form = StartArchive();
    form->resize(1600, 1000);
    form->PageControl1->setCurrentWidget(form->Analysis);
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    const auto shownRows = [&] {
        QApplication::processEvents();
        int shown = 0;
        for (int r = 0; r < frame.Grid_Result->model()->rowCount(); ++r) shown += frame.Grid_Result->isRowHidden(r) ? 0 : 1;
        return shown;
    };
    EXPECT_EQ(shownRows(), 0);
    SavePicture(*form, "archive_before_a_file.png");
    for (const char* view : {"the other tube view", "back"}) {
        frame.OnlySelectPump->setChecked(!frame.OnlySelectPump->isChecked());
        frame.OnlySelectPumpClick();
        EXPECT_EQ(shownRows(), 0) << view;
    }

    test::TempDir dir;
    const std::string file = (dir / "run.r96").string();
    test::WriteFileBytes(file, test::AnalysableResultFileBytes());
    frame.ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(file); };
    AutoStart_Analysis = true;
    frame.Open_Result->click();
    ASSERT_TRUE(test::WaitUntil([&] { return frame.Analysed(); }));
    EXPECT_EQ(shownRows(), test::kAnalysableUsedTubes) << "the run's tubes";
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
}

// The pointer passing over the protocol page's tool and plate boxes turns their titles navy and
// back, and leaves every control inside in the font it had.
TEST_F(MainFormArchive, TheProtocolBoxesKeepTheirControlsFontsWhenThePointerPassesOverThem) {
    auto form = StartArchive();
    form->resize(1600, 1000);
    form->PageControl1->setCurrentWidget(form->Samples);
    QApplication::processEvents();
    TCreate_Protocol& frame = *form->Create_Protocol1;
    for (QGroupBox* box : {frame.Protocol_Tools, frame.Pump_Position}) {
        SCOPED_TRACE(box->objectName().toStdString());
        std::vector<std::pair<QWidget*, QFont>> fonts;
        for (QAbstractButton* control : box->findChildren<QAbstractButton*>()) fonts.emplace_back(control, control->font());
        ASSERT_FALSE(fonts.empty());
        const QColor title = box->palette().color(QPalette::WindowText);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(box, &enter);
        EXPECT_EQ(box->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(box, &leave);
        EXPECT_EQ(box->palette().color(QPalette::WindowText), title);
        QApplication::processEvents();
        for (const auto& [control, font] : fonts) {
            const QFontInfo shown(control->font()), before(font);
            EXPECT_EQ(shown.family(), before.family()) << control->objectName().toStdString();
            EXPECT_EQ(shown.pointSizeF(), before.pointSizeF()) << control->objectName().toStdString();
        }
    }
    EXPECT_EQ(QFontInfo(frame.AddGroup_Button->font()).pointSizeF(), QFontInfo(frame.Add_Button->font()).pointSizeF());
    SavePicture(*form, "protocol_tools_after_the_pointer.png");
}

}  // namespace
}  // namespace lumora
