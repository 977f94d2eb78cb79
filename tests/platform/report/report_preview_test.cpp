// The preview: zoom modes, scrolling by the wheel, the current page, the click on an object,
// and printing the pages.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "platform/report/report_preview.h"
#include "platform/report/report_print.h"
#include "report_samples.h"
#include "support/test_support.h"

namespace lumora::report {
namespace {

// The preview takes a shared pointer, so the report can be handed over without the caller having
// to keep it.
std::shared_ptr<const PreparedReport> Sample() { return std::make_shared<PreparedReport>(test::SampleReport()); }

TEST(ReportPreview, ZoomModesFitThePageToTheView) {
    ReportPreview preview;
    preview.resize(600, 500);
    preview.show();
    preview.SetReport(Sample());
    // The 20 units are the space the preview keeps free around the page in each direction. Fitting
    // works with what is left of the viewport.
    const int vw = preview.viewport()->width() - 20;
    const int vh = preview.viewport()->height() - 20;
    const double pageW = MmToUnits(210);
    const double pageH = MmToUnits(297);
    preview.SetZoomMode(ReportPreview::ZoomMode::WholePage);
    // The smaller of the two ratios is the one at which both width and height fit. The larger
    // would push one side out of view.
    EXPECT_NEAR(preview.Zoom(), std::min(vw / pageW, vh / pageH), 1e-9);
    preview.SetZoomMode(ReportPreview::ZoomMode::PageWidth);
    EXPECT_NEAR(preview.Zoom(), vw / pageW, 1e-9);
    preview.SetZoom(1.5);
    // Setting a zoom by hand leaves the fitting modes, so the value isn't worked out from the view
    // size again.
    EXPECT_EQ(preview.Mode(), ReportPreview::ZoomMode::Normal);
    EXPECT_DOUBLE_EQ(preview.Zoom(), 1.5);
    // Two pages one below the other: the wheel scrolls down, the current page follows.
    EXPECT_EQ(preview.PageCount(), 2);
    EXPECT_EQ(preview.CurrentPage(), 1);
    // A negative delta scrolls down. 120 is one notch of a usual wheel, and the bar moves by the
    // same amount from its start at 0.
    preview.ScrollByWheel(-120);
    EXPECT_EQ(preview.verticalScrollBar()->value(), 120);
    preview.SetCurrentPage(2);
    EXPECT_EQ(preview.CurrentPage(), 2);
    // At zoom 1.5 page 2 starts below one and a half page heights, so the bar has to stand well
    // past pageH.
    EXPECT_GT(preview.verticalScrollBar()->value(), static_cast<int>(pageH));
}

TEST(ReportPreview, AClickOnAnObjectNamesItAndAClickBesideNamesNothing) {
    ReportPreview preview;
    preview.resize(900, 700);
    preview.show();
    preview.SetReport(Sample());
    // At zoom 1.0 a report unit is one pixel of the view, so the object's box can be added to the
    // page's origin below without scaling.
    preview.SetZoom(1.0);
    QSignalSpy objects(&preview, &ReportPreview::ObjectClicked);
    QSignalSpy clicks(&preview, &ReportPreview::Clicked);
    const auto cell = preview.Report()->Find("Memo_Concentration_Fam");
    ASSERT_EQ(cell.size(), 1u);
    const Rect box = cell[0].second->Box;
    // Pages count from 0 here, while CurrentPage counts from 1.
    const QPoint origin = preview.PageOrigin(0);
    const QPoint inside = origin + QPoint(static_cast<int>(box.Left + 5), static_cast<int>(box.Top + 5));
    QTest::mouseClick(preview.viewport(), Qt::RightButton, {}, inside);
    ASSERT_EQ(objects.count(), 1);
    EXPECT_EQ(objects[0][0].value<PreparedObject>().Name, "Memo_Concentration_Fam");
    EXPECT_EQ(objects[0][1].value<Qt::MouseButton>(), Qt::RightButton);
    // This point lies in the page's margin, where no object is. The click is still reported as a
    // click, so the clicks rise to 2 while the objects stay at 1.
    QTest::mouseClick(preview.viewport(), Qt::LeftButton, {}, origin + QPoint(5, 5));
    EXPECT_EQ(objects.count(), 1);
    EXPECT_EQ(clicks.count(), 2);
}

TEST(ReportPreview, PrintingDrawsEveryPageOnThePrinter) {
    lumora::test::TempDir dir;
    const PreparedReport report = test::SampleReport();
    const std::filesystem::path file = dir / "printed.pdf";
    // The function gets the printer before anything is drawn and decides whether to go on. Here it
    // sends the output to a PDF file, so the test needs neither a printer nor a dialog.
    const PrintOutcome outcome = PrintReport(report, nullptr, [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(file.string()));
        return true;
    });
    ASSERT_TRUE(outcome.Printed) << outcome.Error;
    const auto text = test::PdfText(file);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find(test::kSampleCell), std::string::npos);
    // Returning false means the user gave up. That is reported as cancelled, apart from a print
    // that was done.
    const PrintOutcome cancelled = PrintReport(report, nullptr, [](QPrinter&) { return false; });
    EXPECT_TRUE(cancelled.Cancelled);
    EXPECT_FALSE(cancelled.Printed);
}

}  // namespace
}  // namespace lumora::report
