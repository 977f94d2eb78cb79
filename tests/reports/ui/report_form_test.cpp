// The general report's window: preparation on activation and after each view box, zoom, saving
// in each format through the save dialog's name, print, and the copy of clicked objects.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTest>

#include "../../platform/report/report_samples.h"
#include "../report_fixture.h"
#include "reports/ui/report_form.h"
#include "shell/number_format.h"
#include "support/test_support.h"

namespace lumora {
namespace {

// Returns as soon as the condition holds and false after at least ms of sleeping. The events are
// run before each look, since a report completes its document in the event loop and would stand
// still without it.
bool WaitUntil(const std::function<bool()>& condition, int ms = 20000) {
    for (int waited = 0; waited < ms; waited += 10) {
        QApplication::processEvents();
        if (condition()) return true;
        QTest::qWait(10);
    }
    return condition();
}

// Each test starts with a shown form whose first preparation is complete. Error texts and the
// names of opened menus are recorded, so no box or menu waits for a user.
class ReportForm : public ::testing::Test {
protected:
    void SetUp() override {
        // The separators are set outside the form and have to be in place before the first
        // preparation writes numbers. The texts then do not depend on the machine's locale.
        SetNumberSeparators({".", ""});
        // Six tubes with rising names and values: t = 0 gives "Проба 1" with 20.0, t = 5 gives
        // "Проба 6" with 25.0. The tests look for the first and the last name.
        for (int t = 0; t < 6; ++t) f.SetTube(t, "Проба " + std::to_string(t + 1), 0, 0x21, 20.0 + t);
        f.Base.CpCtMethodItem = 2;
        form = std::make_unique<TForm_Report>(f.Source());
        form->ShowError = [this](const QString&, const QString& text) { errors << text; };
        // The menu is noted by its object name instead of being opened, as an open popup would
        // wait for a choice.
        form->PopupAt = [this](QMenu* menu, const QPoint&) { popups << menu->objectName(); };
        form->show();
        // A fatal failure in SetUp keeps the test body from running, so the tests may use
        // Prepared() without asking again.
        ASSERT_TRUE(WaitUntil([&] { return form->Preparations() >= 1 && form->Panel3->isEnabled(); }));
    }
    test::ReportFixture f;
    std::unique_ptr<TForm_Report> form;
    QStringList errors;
    QStringList popups;
};

// The counter goes up within the click itself while the document is completed later in the event
// loop. That is why the count is checked at once and the sections after a wait.
TEST_F(ReportForm, ViewBoxesPrepareTheReportAgainWithTheirSections) {
    EXPECT_TRUE(form->Prepared()->Find("Picture_Chart").empty());
    const int before = form->Preparations();
    form->Fam_View->click();
    // The panel stays disabled until the end of the new document.
    EXPECT_FALSE(form->Panel3->isEnabled());
    EXPECT_EQ(form->Preparations(), before + 1);
    ASSERT_TRUE(WaitUntil([&] { return form->Panel3->isEnabled(); }));
    EXPECT_EQ(form->Prepared()->Find("Picture_Chart").size(), 1u);
    // Brings the cross table into the document, which the Fam box alone did not ask for.
    form->Report_Samples->click();
    ASSERT_TRUE(WaitUntil([&] { return form->Panel3->isEnabled(); }));
    EXPECT_FALSE(form->Prepared()->Find("Cross1").empty());
    form->Button_VisibleDate->click();
    EXPECT_TRUE(form->Prepared()->Find("SysMemo1").empty());
}

TEST_F(ReportForm, TheZoomListAndTheFitButtonsShowTheirZoom) {
    form->Zoom_Preview->setCurrentIndex(4);
    // Qt does not report an index set by code as a user's choice in a combo box, so the handler is
    // called directly with the same index. Item 4 is the 150 % entry, a zoom of 1.5.
    form->Zoom_PreviewSelect(4);
    EXPECT_DOUBLE_EQ(form->frxPreview->Zoom(), 1.5);
    EXPECT_EQ(form->Zoom_Preview->currentText(), "150 %");
    form->WholePage_Button->click();
    // The percentage is cut and not rounded: a zoom of 0.876 shows as "87 %".
    EXPECT_EQ(form->Zoom_Preview->currentText(), QString::number(static_cast<int>(form->frxPreview->Zoom() * 100)) + " %");
    form->ManyPages_Button->click();
    // Two and a half widths of a 210 mm page have to fit beside a margin of 32. With a page width
    // W, a workspace of 5 W + 32 gives 5 W / 2.5 W = 2.
    EXPECT_NEAR(form->frxPreview->Zoom(), (form->frxPreview->WorkspaceWidth() - 32) / (report::MmToUnits(210) * 2.5), 1e-9);
}

TEST_F(ReportForm, SavingGivesTheFileItsFormatsExtensionAndReportsFailures) {
    test::TempDir dir;
    // The dialog below returns this existing file's name although a PDF is saved. The form must
    // put .pdf in the place of .txt and leave this file as it is.
    test::WriteFileBytes(dir / "x.txt", "keep me");
    form->ChooseSaveFile = [&](const ui::FileDialogComponent& dialog, const QString& extension) {
        EXPECT_EQ(extension, ".pdf");
        EXPECT_TRUE(dialog.Filter().contains("*.pdf"));
        return QString::fromStdString((dir / "x.txt").string());
    };
    form->PDF_format->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(test::ReadFileBytes(dir / "x.txt"), "keep me");
    const auto text = report::test::PdfText(dir / "x.pdf");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Проба 1"), std::string::npos) << *text;

    // The RTF export prepares the RTF variant and then the usual one again.
    int before = form->Preparations();
    // A name without any extension gets the format's one: "r" becomes r.rtf.
    form->ChooseSaveFile = [&](const ui::FileDialogComponent&, const QString&) { return QString::fromStdString((dir / "r").string()); };
    form->RTF_format->trigger();
    EXPECT_EQ(form->Preparations(), before + 2);
    EXPECT_TRUE(std::filesystem::exists(dir / "r.rtf"));
    // The switch must be off again, or the next preparation would still lay the report out for
    // RTF.
    EXPECT_FALSE(form->Report.RtfExport);
    // A cancelled dialog writes nothing and prepares nothing (RTF: the usual layout again).
    before = form->Preparations();
    // An empty name is how the hook tells that the dialog was cancelled.
    form->ChooseSaveFile = [](const ui::FileDialogComponent&, const QString&) { return QString(); };
    form->HTML_format->trigger();
    EXPECT_EQ(form->Preparations(), before);
    // A folder that does not exist: the error is shown.
    form->ChooseSaveFile = [&](const ui::FileDialogComponent&, const QString&) {
        return QString::fromStdString((dir / "missing" / "y").string());
    };
    form->ODT_format->trigger();
    // The list is not emptied on the way, so a count of 1 also shows that the PDF, RTF and
    // cancelled HTML saves reported nothing.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains("y.odt")) << errors.front().toStdString();
}

TEST_F(ReportForm, PrintingGoesToThePrinterTheHostChose) {
    test::TempDir dir;
    // Writes to a PDF file in place of a device; returning true confirms the print.
    form->ChoosePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString((dir / "printed.pdf").string()));
        return true;
    };
    form->PrintReport->click();
    EXPECT_TRUE(errors.isEmpty());
    // The number of pages depends on the layout, so the test asks for at least one.
    EXPECT_GE(report::test::ReadPdfInfo(dir / "printed.pdf").Pages, 1);
}

// Clicks are handed to the form's handler with the prepared object itself, which spares the test
// finding its place on the screen. The handler notes what was clicked and opens the menu; the
// menu's item then does the copying.
TEST_F(ReportForm, AClickedTableOrPictureIsCopied) {
    form->Hex_View->click();
    // While the report is prepared the boxes cannot be changed.
    form->Rox_View->click();
    EXPECT_FALSE(form->Rox_View->isChecked());
    ASSERT_TRUE(WaitUntil([&] { return form->Panel3->isEnabled(); }));
    form->Rox_View->click();
    ASSERT_TRUE(WaitUntil([&] { return form->Panel3->isEnabled(); }));
    const auto charts = form->Prepared()->Find("Picture_Chart");
    // One picture for Hex and one for Rox, in that order, so charts[1] is the Rox picture.
    ASSERT_EQ(charts.size(), 2u);
    // Kept so that the growth of the number shows that Chart_ was filled again for the clicked
    // picture.
    const unsigned long revision = form->Report.Chart_.Revision;
    form->frxReportClickObject(*charts[1].second, Qt::RightButton, {});
    EXPECT_EQ(form->Report.ClickedObject, "Chart_");
    EXPECT_GT(form->Report.Chart_.Revision, revision);
    ASSERT_EQ(popups, QStringList{"PopupMenu_ClipBoard"});
    // Chart_ now holds the Rox curves (channel 2 of the fixture: three times the Fam values).
    EXPECT_DOUBLE_EQ(form->Report.Chart_.Series[0].Y[39], f.Curves[static_cast<std::size_t>((2 * 96) * 40 + 39)]);
    form->Copy_Item->trigger();
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());

    const auto cells = form->Prepared()->Find("Memo_Ct_Fam");
    ASSERT_FALSE(cells.empty());
    // A click on one cell stands for the whole table: the copied text is the complete
    // MainTableText, down to the sixth tube.
    form->frxReportClickObject(*cells[0].second, Qt::LeftButton, {});
    EXPECT_EQ(form->Report.ClickedObject, "MainTable");
    form->Copy_Item->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), form->Report.MainTableText);
    EXPECT_NE(form->Report.MainTableText.find("Проба 6"), std::string::npos);
    // Nothing to copy beside the tables and pictures; the middle button does nothing.
    popups.clear();
    form->frxReportClickObject(*form->Prepared()->Find("Title")[0].second, Qt::LeftButton, {});
    form->frxReportClickObject(*cells[0].second, Qt::MiddleButton, {});
    EXPECT_TRUE(popups.isEmpty());
    // A click that copies nothing also leaves the former choice in place.
    EXPECT_EQ(form->Report.ClickedObject, "MainTable");
}

}  // namespace
}  // namespace lumora
