// A small open analysis for the report tests: a 96-well plate whose first tubes carry samples,
// the test table, the program, the frame's chart and curves, built in code.
#pragma once

#include <string>
#include <vector>

#include "reports/general_report.h"

namespace lumora::test {

struct ReportFixture {
    ReportFixture();

    AnalysisFrameData Frame;
    ResultGrid Grid;
    TestTable Tests;
    int CountTest = 1;
    InfoProgram Program;
    FluorChart Chart = MakeFluorChart();
    std::vector<double> Curves;   // [channel][tube][point], 40 points
    std::vector<double> McTemp;
    std::vector<std::int32_t> Colors = std::vector<std::int32_t>(kMaxTubes, 0x00FF00);
    GeneralReportSource Base;     // the parts of the source the tests change

    // A tube used with a sample name, test, mask and Fam Ct.
    void SetTube(int tube, const std::string& name, int test, int mask, double ct);
    // The source over the fixture's tables.
    GeneralReportSource Source() const;
    // The report of the fixture with the analysis kind given.
    std::unique_ptr<GeneralReport> Report(int kind) const;
};

// The prepared report's texts of one object, in print order.
std::vector<std::string> TextsOf(const report::PreparedReport& prepared, const std::string& name);

}  // namespace lumora::test
