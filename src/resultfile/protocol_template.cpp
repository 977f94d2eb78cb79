/*
 * Decides what must be asked before a new protocol replaces the current one, and builds the name,
 * path and bytes of a protocol template. The functions share no state and do not call each other;
 * the plan only describes the questions and the stop, and carrying them out is left to the caller.
 */
#include "resultfile/protocol_template.h"

#include "resultfile/run_start_content.h"
#include "shell/date_time_text.h"

namespace lumora {

bool AutoRunActive = false;

NewProtocolPlan PlanNewProtocol(int workStep, bool firstRowTestEmpty, bool resultChanged, bool runActive,
                                int deviceState, const MainFormMessages& messages) {
    NewProtocolPlan plan;
    plan.Proceed = true;
    switch (workStep) {
        case 1:
            // An empty first row ends here with Proceed false and no question, so the caller
            // changes nothing.
            if (firstRowTestEmpty) plan.Proceed = false;
            else plan.Question = messages.NewProtocol_str;
            break;
        case 3:
            plan.AskSaveResult = resultChanged;
            plan.Question = messages.NewProtocol_str;
            break;
        case 2:
            // Both conditions must hold for the plain question: with runActive false but
            // deviceState 2, the run question is asked.
            plan.Question = !runActive && deviceState == 0 ? messages.NewProtocol_str : messages.NewRunProtocol_str;
            plan.StopRun = true;
            break;
        default: break;
    }
    return plan;
}

std::string ProtocolTemplateName(const std::tm& now) { return "Template_" + FormatDateTimeText("d_mm_h_nn", now); }

std::filesystem::path ProtocolTemplatePath(const std::filesystem::path& chosen) {
    std::filesystem::path path = chosen;
    // Only the part after the last dot is replaced: "plate.1" becomes "plate.t96", and a name
    // without an extension gains one.
    path.replace_extension(kProtocolTemplateExtension);
    return path;
}

std::string ProtocolTemplateBytes(const std::vector<std::string>& program, const std::string& sampleInfoText,
                                  ProtocolArrays& arrays, int deviceType) {
    RunStartHeaderInput input;
    input.Program = program;
    input.SampleInfoText = sampleInfoText;
    return RunStartTemplateBytes(RunStartContent(input, arrays, deviceType), deviceType);
}

}  // namespace lumora
