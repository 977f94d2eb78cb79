// The analysis page with the installed example run at the window's start size and grown: what
// its grids show whole. With LUMORA_SCREENSHOT_DIR set, each view's picture is saved there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/main_form_fixture.h"
#include "app/zentrivo/main_form.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "shell/preferences_registry.h"
#include "workspace/ui/analysis_pcr.h"
#include "workspace/ui/result_grid_view.h"
#include "run/ui/information_form.h"

namespace lumora {
namespace {

void SavePageSizePicture(QWidget& widget, const std::string& name) {
    QApplication::processEvents();
    if (const char* dir = std::getenv("LUMORA_SCREENSHOT_DIR"))
        widget.grab().save(QString::fromStdString((std::filesystem::path(dir) / name).string()));
}

class ExampleAnalysisPage : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        platform::Registry registry;
        ASSERT_TRUE(registry.OpenKey(platform::RegKey(kPreferenceKey), true));
        registry.WriteString("AutoStart_Analysis", "yes");
        const std::filesystem::path file = platform::InstalledDataDir() / "Example_96.r96";
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        form = std::make_unique<TMainForm>(std::vector<std::string>{file.string()});
        ASSERT_TRUE(form->Constructed());
        bool shown = false;
        QObject::connect(form.get(), &TMainForm::FirstShowDone, [&] { shown = true; });
        form->show();
        ASSERT_TRUE(test::WaitUntil([&] { return shown; }));
        ASSERT_TRUE(test::WaitUntil([&] { return Frame().Analysed(); }, 20000)) << "loaded " << Frame().LastLoadOk();
    }
    void TearDown() override {
        if (form) {
            form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
            form->close();
            form.reset();
        }
        MainFormTest::TearDown();
    }
    TAnalysisPCR& Frame() { return *form->AnalysisPCR1; }
    void ResizeTo(QSize size) {
        form->resize(size);
        ASSERT_TRUE(test::WaitUntil([&] { return form->size() == size; }));
        QApplication::processEvents();
    }
    std::unique_ptr<TMainForm> form;
};

const QSize kSizes[] = {QSize(950, 700), QSize(1600, 1000)};

// Grid columns (1 = the model's first) the view shows whole, from the left up to the first one
// it cuts.
int WholeColumns(const ui::ResultGridView& view) {
    int whole = 0;
    for (int j = 0; j < view.model()->columnCount(); ++j) {
        if (view.isColumnHidden(j)) continue;
        if (view.columnViewportPosition(j) + view.columnWidth(j) > view.viewport()->width()) break;
        whole = j + 1;
    }
    return whole;
}

// Copies and column widths follow what the grids show at the start size and on the wide window
// (the example run is opened once a process, so one test walks both sizes):
// - the copy of the results grid holds the columns the grid shows whole, the last one too;
// - the Statistics page lays its columns out over its own width, also when it comes up after
//   the window was resized while it was hidden; on the wide window its numbers and captions fit.
TEST_F(ExampleAnalysisPage, CopyAndStatisticsColumnsFollowTheScreen) {
    std::string clipboard;
    Frame().PutOnClipboard = [&](const std::string& text) { clipboard = text; };
    for (const QSize size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width()) + " px");
        Frame().Page_Result->setCurrentIndex(0);
        ResizeTo(size);
        SavePageSizePicture(*form, "analysis_" + std::to_string(size.width()) + ".png");
        const ui::ResultGridView& results = *Frame().Grid_Result;
        const int whole = WholeColumns(results);
        ASSERT_GE(whole, 2);
        clipboard.clear();
        Frame().CopyToClipBoardClick();
        ASSERT_FALSE(clipboard.empty());
        std::size_t fields = 0;
        for (std::size_t begin = 0; begin < clipboard.size();) {
            std::size_t end = clipboard.find("\r\n", begin);
            if (end == std::string::npos) end = clipboard.size();
            const std::string line = clipboard.substr(begin, end - begin);
            fields = std::max(fields, static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t')) + 1);
            begin = end + 2;
        }
        EXPECT_EQ(fields, static_cast<std::size_t>(whole)) << clipboard.substr(0, 200);

        Frame().Page_Result->setCurrentWidget(Frame().Statistic);
        const ui::ResultGridView& grid = *Frame().Grid_Statistic;
        const auto last = [&] {
            for (int j = grid.model()->columnCount() - 1; j >= 0; --j)
                if (!grid.isColumnHidden(j)) return j;
            return -1;
        };
        const auto right = [&] { return grid.columnViewportPosition(last()) + grid.columnWidth(last()); };
        // The right edge of the last column lies at the grid's right edge, within the grid lines.
        const auto filled = [&] { return last() >= 0 && right() <= grid.viewport()->width() && right() >= grid.viewport()->width() - 8; };
        ASSERT_TRUE(test::WaitUntil(filled)) << "last column ends at " << right() << " of " << grid.viewport()->width();
        SavePageSizePicture(*form, "statistics_" + std::to_string(size.width()) + ".png");
        if (size.width() < 1600) continue;
        const QFontMetrics metrics(grid.font());
        for (int j = 1; j < grid.model()->columnCount(); ++j) {
            if (grid.isColumnHidden(j)) continue;
            const QString caption = grid.model()->headerData(j, Qt::Horizontal).toString();
            EXPECT_LE(metrics.horizontalAdvance(caption), grid.columnWidth(j)) << caption.toStdString();
            for (int row = 0; row < grid.model()->rowCount(); ++row) {
                if (grid.isRowHidden(row) || grid.rowHeight(row) <= 1) continue;
                const QString text = grid.model()->index(row, j).data().toString().trimmed();
                EXPECT_LE(metrics.horizontalAdvance(text), grid.columnWidth(j)) << text.toStdString() << " in column " << j;
            }
        }
    }
}

// The widest line of a painted caption or value, in the font the grid draws it with.
int WidestLine(const ui::ResultGridView& view, const CellPaintStep& step) {
    QFont font = view.font();
    font.setBold(step.Bold);
    if (step.FontDelta != 0) font.setPixelSize(font.pixelSize() + step.FontDelta);
    const QFontMetrics metrics(font);
    QString text = QString::fromStdString(step.Text);
    text.replace("\r", "\n");
    int widest = 0;
    for (const QString& line : text.split('\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The header's captions of a grid column (1 = the first after the row labels) as drawn.
std::vector<CellPaintStep> CaptionSteps(const ui::ResultGridView& view, int col) {
    std::vector<CellPaintStep> texts;
    const QRect rect(0, 0, view.columnWidth(col - 1), view.horizontalHeader()->height());
    for (const CellPaintStep& s : view.CellSteps(col, 0, rect.adjusted(0, 0, -1, -1), false))
        if (s.kind == CellPaintStep::Kind::Text && !s.Text.empty()) texts.push_back(s);
    return texts;
}

// The results grid at the start size and on the wide window: every caption and value of the
// absolute quantities is read whole, each captioned column lies within the grid, no scroll bar
// to the side; the run's line (operator, date, test, file) lies within the page with the
// operator, date and test whole and the file name shortened to its room.
TEST_F(ExampleAnalysisPage, TheResultsGridAndTheRunLineAreReadWholeAtBothSizes) {
    for (const QSize size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width()) + " px");
        Frame().Page_Result->setCurrentIndex(0);
        ResizeTo(size);
        const ui::ResultGridView& grid = *Frame().Grid_Result;
        ASSERT_EQ(Frame().Selection.CurrentAnalysis, 1);
        ASSERT_TRUE(test::WaitUntil([&] { return grid.columnViewportPosition(3) + grid.columnWidth(3) <= grid.viewport()->width(); }))
            << "column 4 ends at " << grid.columnViewportPosition(3) + grid.columnWidth(3) << " of " << grid.viewport()->width();
        EXPECT_FALSE(grid.horizontalScrollBar()->isVisible());
        for (int col = 1; col <= 4; ++col) {
            const int room = grid.columnWidth(col - 1) - 4;
            const std::vector<CellPaintStep> captions = CaptionSteps(grid, col);
            ASSERT_FALSE(captions.empty()) << "column " << col;
            for (const CellPaintStep& s : captions) EXPECT_LE(WidestLine(grid, s), room) << s.Text << " in column " << col;
            if (col == 1) continue;  // sample names wider than the column are drawn smaller, left-aligned
            const QFontMetrics metrics(grid.font());
            for (int row = 0; row < grid.model()->rowCount(); ++row) {
                if (grid.isRowHidden(row)) continue;
                const QString value = grid.model()->index(row, col - 1).data().toString().trimmed();
                EXPECT_LE(metrics.horizontalAdvance(value), room) << value.toStdString() << " in column " << col;
            }
        }
        const int page = Frame().width();
        for (QLabel* label : {Frame().OperatorCurrentResult, Frame().DateCurrentResult, Frame().Test_Label, Frame().FileNameResult_online}) {
            SCOPED_TRACE(label->objectName().toStdString());
            ASSERT_FALSE(label->text().isEmpty());
            const int right = label->mapTo(&Frame(), QPoint(label->width(), 0)).x();
            EXPECT_LE(right, page);
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
        }
        const QString path = Frame().FileNameResult_online->toolTip();
        const QString shown = Frame().FileNameResult_online->text();
        EXPECT_TRUE(shown == path || (shown.startsWith(QChar(0x2026)) && path.endsWith(shown.mid(1)))) << shown.toStdString();
        SavePageSizePicture(*form, "results_" + std::to_string(size.width()) + ".png");
    }
}

// The SNP page lays out the identifier and genotype columns over the grid's width; the columns
// after them carry the allele names and sample headings that those cells draw, and bring no
// scroll bar. A page whose captioned column lies beyond the width (the melting-curve
// polymorphisms' "%") keeps its scroll bar.
TEST_F(ExampleAnalysisPage, TheSnpGridNeedsNoSideScrollingAtTheStartSize) {
    ResizeTo(kSizes[0]);
    Frame().Page_Result->setCurrentIndex(0);
    const ui::ResultGridView& grid = *Frame().Grid_Result;
    const auto choose = [&](int type) {
        for (int item = 0; item < Frame().TypeANALYSIS->count(); ++item) {
            Frame().TypeANALYSIS->setCurrentIndex(item);
            Frame().TypeANALYSISCloseUp();
            if (Frame().Selection.CurrentAnalysis == type) return true;
        }
        return false;
    };
    struct Case {
        int type;
        bool scrolls;
    };
    for (const Case c : {Case{20, false}, Case{7, true}}) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        ASSERT_TRUE(choose(c.type));
        QApplication::processEvents();
        EXPECT_EQ(grid.horizontalScrollBar()->isVisibleTo(&Frame()), c.scrolls);
        if (c.scrolls) continue;
        for (int col = 1; col <= 2; ++col) {
            EXPECT_LE(grid.columnViewportPosition(col - 1) + grid.columnWidth(col - 1), grid.viewport()->width()) << col;
            for (const CellPaintStep& s : CaptionSteps(grid, col))
                EXPECT_LE(WidestLine(grid, s), grid.columnWidth(col - 1) - 4) << s.Text;
        }
        SavePageSizePicture(*form, "snp_" + std::to_string(kSizes[0].width()) + ".png");
    }
}

// The run information window over the analysis page at the start size: the result file's path
// on its general page lies within the window, shortened in its middle to the room its caption
// leaves, and whole in the hint.
TEST_F(ExampleAnalysisPage, TheRunInformationShowsTheResultFileWithinItsPage) {
    ResizeTo(kSizes[0]);
    Frame().Info_ToolButton->click();
    TForm_Information& info = *form->Form_Information;
    ASSERT_TRUE(test::WaitUntil([&] { return info.isVisible(); }));
    info.Page_Info->setCurrentWidget(info.Sheet_0);
    QApplication::processEvents();
    const QLabel& label = *info.Label_FileName;
    const QString path = label.toolTip();
    ASSERT_TRUE(path.endsWith("Example_96.r96")) << path.toStdString();
    EXPECT_LE(label.mapTo(&info, QPoint(label.width(), 0)).x(), info.width());
    EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), label.width()) << label.text().toStdString();
    EXPECT_EQ(label.text().toStdString(), label.fontMetrics().elidedText(path, Qt::ElideMiddle, label.width()).toStdString());
    EXPECT_GT(label.text().size(), 10) << "the shortened path keeps its room";
    SavePageSizePicture(info, "information_950.png");
    info.close();
}

}  // namespace
}  // namespace lumora
