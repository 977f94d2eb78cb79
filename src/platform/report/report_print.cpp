/*
 * Sends prepared pages to a QPrinter. PrintReport has the printer set up by the dialog or by the
 * caller's hook, reads the page range from it and passes both to PrintPages. That gives each page
 * its own paper layout and draws it with PaintPage. Cancelling and the failures checked here come
 * back in PrintOutcome.
 */
#include "platform/report/report_print.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>

#include <algorithm>

#include "platform/report/report_painter.h"

namespace lumora::report {

namespace {

// Makes the paper as large as the page, without margins: 793.7 units are about 210 mm. The fuzzy
// match lets a size close to a standard one count as that one despite rounding.
QPageLayout PrinterPageLayout(const PreparedPage& page) {
    const QPageSize size(QSizeF(UnitsToMm(page.Width), UnitsToMm(page.Height)), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    return QPageLayout(size, page.Width > page.Height ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

}  // namespace

PrintOutcome PrintPages(const PreparedReport& report, QPrinter& printer, int fromPage, int toPage) {
    PrintOutcome outcome;
    const int count = static_cast<int>(report.Pages.size());
    if (count == 0) {
        outcome.Error = "The report has no pages to print.";
        return outcome;
    }
    const int first = fromPage > 0 ? std::min(fromPage, count) : 1;
    // An end before the start is raised to it: of 5 pages, the range 4 to 9 prints 4 and 5, and 4
    // to 2 prints just 4.
    const int last = toPage > 0 ? std::clamp(toPage, first, count) : count;
    printer.setFullPage(true);
    // The first page's layout must be set before the painter begins, because beginning opens that
    // page.
    printer.setPageLayout(PrinterPageLayout(report.Pages[static_cast<std::size_t>(first - 1)]));
    QPainter painter;
    if (!painter.begin(&printer)) {
        outcome.Error = "The printer " + printer.printerName().toStdString() + " could not be started.";
        return outcome;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // Device pixels per report unit: 1200 dpi / 96 = 12.5.
    const double scale = printer.resolution() / kUnitsPerInch;
    for (int p = first; p <= last; ++p) {
        const PreparedPage& page = report.Pages[static_cast<std::size_t>(p - 1)];
        if (p > first) {
            // A new layout takes effect with the next page, so it is set before newPage.
            printer.setPageLayout(PrinterPageLayout(page));
            if (!printer.newPage()) {
                outcome.Error = "The printer did not take page " + std::to_string(p) + ".";
                painter.end();
                return outcome;
            }
        }
        // scale multiplies the current transformation; without the restore, the second page would
        // be scaled twice.
        painter.save();
        painter.scale(scale, scale);
        PaintPage(painter, page);
        painter.restore();
    }
    // Ending the painter finishes the job, so the printer's state is read after it.
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        outcome.Error = "The printer reported an error while printing.";
        return outcome;
    }
    outcome.Printed = true;
    return outcome;
}

PrintOutcome PrintReport(const PreparedReport& report, QWidget* parent, const PrinterChoice& choose) {
    QPrinter printer(QPrinter::HighResolution);
    int from = 0;
    int to = 0;
    if (choose) {
        if (!choose(printer)) return {false, true, {}};
    } else {
        QPrintDialog dialog(&printer, parent);
        // An empty report still gives the dialog a valid range of 1 to 1; PrintPages then reports
        // the missing pages.
        dialog.setMinMax(1, std::max(1, static_cast<int>(report.Pages.size())));
        if (dialog.exec() != QDialog::Accepted) return {false, true, {}};
        if (printer.printRange() == QPrinter::PageRange) {
            from = printer.fromPage();
            to = printer.toPage();
        }
    }
    // The hook can choose a range on the printer too; without one, both ends stay 0 and the whole
    // report is printed.
    if (choose && printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    return PrintPages(report, printer, from, to);
}

}  // namespace lumora::report
