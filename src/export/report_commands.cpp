/*
 * Turns the number of the current analysis type into the special report to open. Most numbers map
 * straight to a report; the SNP types and types 8 and 13 also look through the tests of the run's
 * tubes, where one matching test decides for the whole run. The functions keep no state, and each
 * test index taken from the frame is checked against the test count before the table is read.
 */
#include "export/report_commands.h"

#include <algorithm>

#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

bool Valid(int test, int countTest) { return test >= 0 && test < countTest; }

}  // namespace

bool SnpReportType(int currentAnalysis) { return currentAnalysis == 7 || currentAnalysis == 9 || currentAnalysis == 17; }

SpecialReport SpecialReportOf(int currentAnalysis, const AnalysisFrameData& frame, int tubeCount, const TestTable& tests,
                              int countTest) {
    // The clamp keeps the tube index below kMaxTubes whatever count the caller passes; a negative
    // count looks at no tubes.
    const int tubes = std::clamp(tubeCount, 0, kMaxTubes);
    if (SnpReportType(currentAnalysis)) {
        for (int t = 0; t < tubes; ++t) {
            const int test = frame.TubeTest[static_cast<std::size_t>(t)];
            if (Valid(test, countTest) && tests[test].Type_MC_Analysis == 2) return SpecialReport::OncoGenetics;
        }
        return SpecialReport::Snp;
    }
    switch (currentAnalysis) {
        case 8:
        case 13:
            for (int t = 0; t < tubes; ++t) {
                const int test = frame.TubeTest[static_cast<std::size_t>(t)];
                if (!Valid(test, countTest)) continue;
                const int kind = tests[test].Type_Analysis;
                // One HLA test with a blank report program is enough for the built-in report, even
                // if the others name one. A run without valid HLA tests falls through to
                // XmlProtocol.
                if ((kind == TestKind::Hla || kind == TestKind::HlaDq) && TrimText(tests[test].progName).empty())
                    return SpecialReport::HlaBuiltIn;
            }
            return SpecialReport::XmlProtocol;
        case 10: return SpecialReport::Biocenose;
        case 11: return SpecialReport::Qp;
        case 12: return SpecialReport::Hpv;
        case 14: return SpecialReport::Azf;
        case 15: return SpecialReport::Rhd;
        case 16: return SpecialReport::Gender;
        case 18: return SpecialReport::Immunity;
        case 19: return SpecialReport::XmlProtocol;
        case 20: return SpecialReport::Genotypes;
        default: return SpecialReport::None;
    }
}

bool HasBiocenosisTube(const AnalysisFrameData& frame, int tubeCount, const TestTable& tests, int countTest) {
    for (int t = 0; t < std::clamp(tubeCount, 0, kMaxTubes); ++t) {
        const std::size_t i = static_cast<std::size_t>(t);
        const int test = frame.TubeTest[i];
        // Unlike SpecialReportOf, this also asks for the used flag, so a test left on an unused
        // tube does not count.
        if (frame.TubeUsed[i] != 0 && test >= 0 && Valid(test, countTest) && tests[test].Type_Analysis == TestKind::Biocenose)
            return true;
    }
    return false;
}

int ReportTestNumber(std::string_view itemText) {
    int number = -1;
    return ScanLeadingInt(itemText, number) ? number : -1;
}

}  // namespace lumora
