/*
 * Wraps one call of the library's setup dialog; an early return leaves the outcome fields it has
 * not reached at their defaults.
 */
#include "testdefs/report_setup.h"

#include "shell/base64.h"
#include "testdefs/report_library.h"

namespace lumora {

ReportSetupOutcome RunReportSetup(const ReportLibrary* library, const std::string& formId, const std::string& programName,
                                  const std::string& testName, const std::string& base64Settings,
                                  const std::string& description) {
    ReportSetupOutcome outcome;
    if (!library || !library->HasShowSetupDialog()) return outcome;
    const std::string settings = base64Settings.empty() ? std::string() : DecodeBase64(base64Settings).value_or(std::string());
    const ReportSetupResult result = library->ShowSetupDialog(formId, programName, testName, description, settings);
    outcome.Called = true;
    // An error wins over Changed: settings returned with it are dropped.
    if (!result.Error.empty()) {
        outcome.Error = result.Error;
        return outcome;
    }
    // Set on acceptance alone, even for an empty text, so callers must test for blanks themselves.
    if (result.Changed) outcome.Settings = EncodeBase64(result.Settings);
    return outcome;
}

}  // namespace lumora
