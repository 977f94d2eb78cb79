// The analysis page with the installed example run at the window's start size and grown: what
// its grids show whole. With LUMORA_SCREENSHOT_DIR set, each view's picture is saved there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/main_form_fixture.h"
#include "app/zentrivo/main_form.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "shell/preferences_registry.h"
#include "workspace/ui/analysis_pcr.h"
#include "workspace/ui/result_grid_view.h"

namespace lumora {
namespace {

void SavePicture(QWidget& widget, const std::string& name) {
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
        SavePicture(*form, "analysis_" + std::to_string(size.width()) + ".png");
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
        SavePicture(*form, "statistics_" + std::to_string(size.width()) + ".png");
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

}  // namespace
}  // namespace lumora
