// Whole protocols on the protocol page: what a new protocol asks before the protocol is
// cleared, and the protocol template (the next run's protocol kept as a result file without
// results, ".t96").
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "protocol/run_arrays.h"
#include "shell/main_messages.h"

namespace lumora {

inline constexpr const char* kProtocolTemplateExtension = ".t96";

// Set only while the barcode autorun calls the run start: the template opener then takes the
// autorun's protocol template (AUTO_RUN_nameProtocol) without a dialog.
extern bool AutoRunActive;

// What TMainForm::NewProtocolClick does before it clears the protocol.
struct NewProtocolPlan {
    bool Proceed = false;        // false: nothing is asked and nothing changes
    bool AskSaveResult = false;  // the analysed result was changed: save it first (Yes, No, Cancel)
    std::string Question;        // the OK/Cancel question; empty: none
    bool StopRun = false;        // OK finishes the run's file and stops the program in the instrument
};
// workStep: 1 protocol, 2 on-line run, 3 analysis.
NewProtocolPlan PlanNewProtocol(int workStep, bool firstRowTestEmpty, bool resultChanged, bool runActive,
                                int deviceState, const MainFormMessages& messages);

// The save dialog's proposal: "Template_" and the time as "d_mm_h_nn".
std::string ProtocolTemplateName(const std::tm& now);
// The chosen file with the template extension in place of any other.
std::filesystem::path ProtocolTemplatePath(const std::filesystem::path& chosen);

// The template's bytes from the next run's arrays (a blank sample name becomes "-" there too):
// the program, the tests the tubes name, the tubes, the sample records and the standards'
// concentrations, with the version line; no run, device or measurement sections.
std::string ProtocolTemplateBytes(const std::vector<std::string>& program, const std::string& sampleInfoText,
                                  ProtocolArrays& arrays, int deviceType);

}  // namespace lumora
