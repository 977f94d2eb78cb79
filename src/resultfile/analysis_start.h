// The analysis of the loaded run as the analysis frame starts it: the request (settings snapshot
// with the frame's switches and analysis type, the loaded tubes' preferences, the tests, the
// run's crosstalk matrices and the view state) and the texts of the messages it comes back with.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/analysis_driver.h"
#include "testdefs/test_info.h"
#include "analysedrun/analysis_frame_data.h"
#include "analysedrun/test_selection.h"

namespace lumora {

// GUI thread: reads the program's preferences and Tube_Preference.
AnalysisRequest LoadedRunAnalysisRequest(const AnalysisSelection& selection, const TestTable& tests, int countTest,
                                         const CrosstalkMatrices& crosstalk, const std::string& targetNameList);

// What the analysis left for the frame to show, each with its caption: the frame's text of the
// message's key (then the analysis run's section), else the message's own text.
struct AnalysisMessageBox {
    bool Error = false;
    std::string Caption;
    std::string Text;
};
std::vector<AnalysisMessageBox> AnalysisMessageBoxes(const AnalysisReport& report,
                                                     const std::filesystem::path& languageFile);

}  // namespace lumora
