// The settings dialog of the outside report library for a report form (the HLA report "hla2"
// and the Cp_All calculation modules): the stored base64 settings decoded for the call and the
// accepted ones encoded again.
#pragma once

#include <optional>
#include <string>

namespace lumora {

class ReportLibrary;

struct ReportSetupOutcome {
    bool Called = false;                  // the library's entry was bound and called
    std::string Error;                    // the library's error text (shown; nothing kept)
    std::optional<std::string> Settings;  // the accepted settings, base64; nothing when unchanged
};

// The library's setup dialog for `formId` with the settings text decoded from `base64Settings`
// (empty when that is empty or no base64) and the test's description (empty for none). Nothing
// is called without the library or its entry.
ReportSetupOutcome RunReportSetup(const ReportLibrary* library, const std::string& formId, const std::string& programName,
                                  const std::string& testName, const std::string& base64Settings,
                                  const std::string& description = {});

}  // namespace lumora
