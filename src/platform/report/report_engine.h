// Preparation of a report into pages: the bands of each visible page in print order, headers
// and footers with their data bands, detail bands under their master, the page header and
// footer of every page, page breaks, stretched and bottom-aligned objects, cross-tabs split
// over pages, and the host's events in the order the report forms rely on (report_model.h).
#pragma once

#include <string>

#include "platform/report/memo_text.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report_model.h"

namespace lumora::report {

struct PrepareOptions {
    // Lays the memos out; without one the engine estimates text widths.
    const TextMeasurer* Measurer = nullptr;
    // Text of [DATE] and [TIME]; the current local date ("dd.mm.yyyy") and time when empty.
    std::string DateText;
    std::string TimeText;
};

// Prepares the report. The host's handlers may change the report's objects while it is
// prepared; their changes stay in the report afterwards.
PreparedReport PrepareReport(Report& report, const PrepareOptions& options = {});

}  // namespace lumora::report
