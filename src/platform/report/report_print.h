// Printing a prepared report: the print dialog (printer, copies, page range), then every chosen
// page drawn at the printer's resolution on its full paper.
#pragma once

#include <QPrinter>

#include <functional>
#include <string>

#include "platform/report/prepared_report.h"

class QWidget;

namespace lumora::report {

struct PrintOutcome {
    bool Printed = false;   // pages went to the printer
    bool Cancelled = false; // the dialog was cancelled
    std::string Error;      // why printing failed
};

// Asks for the printer with the print dialog; the hook replaces the dialog (tests, batch use):
// it gets the printer to set up and returns false to cancel.
using PrinterChoice = std::function<bool(QPrinter& printer)>;

PrintOutcome PrintReport(const PreparedReport& report, QWidget* parent, const PrinterChoice& choose = {});

// Draws the pages (1-based range, 0 for all) on a printer that is set up.
PrintOutcome PrintPages(const PreparedReport& report, QPrinter& printer, int fromPage = 0, int toPage = 0);

}  // namespace lumora::report
