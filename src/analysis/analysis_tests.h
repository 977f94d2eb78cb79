// The tests of a run as the analysis reads them: a snapshot of the fields of each test record
// taken on the GUI thread.
#pragma once

#include "analysis/analysis_settings.h"
#include "analysis/processing_run.h"
#include "testdefs/test_info.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// The analysis fields of one test record.
AnalysisTest SnapshotTest(const TEST_INFO& test);

// Entries 0 .. count - 1 of a test table.
std::vector<AnalysisTest> SnapshotTests(const TestTable& table, int count);

// The "ChannelID:Value" lines of the minimum-rise parameter "Aff" in a test's report settings
// (base64 text of the report library's settings XML): one line per TPCRTest of every TTube,
// empty where a TPCRTest has no such parameter. No lines when the settings do not mention
// the parameter or cannot be read.
std::vector<std::string> ReportSettingsAffLines(std::string_view reportSettings);

}  // namespace lumora
