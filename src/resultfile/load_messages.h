// The texts the load of a result file shows in its message boxes: the analysis frame's keys with
// their built-in Russian texts, looked up in the frame's section of the language file, and the
// box texts of the reader's messages.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "resultfile/result_file_reader.h"

namespace lumora {

// The frame's section is its component name followed by "_msg".
inline constexpr const char* kAnalysisFrameName = "AnalysisPCR1";

struct AnalysisFrameMessage {
    const char* Key;
    const char* BuiltIn;
};
// Every key the load and the analysis start read from the frame's section.
const std::vector<AnalysisFrameMessage>& AnalysisFrameMessages();

// The text of a key: the language file's when it holds one, else the built-in text (empty for a
// key the table does not hold).
std::string AnalysisFrameText(std::string_view key, const std::filesystem::path& languageFile);

// Texts the design gives in English and never localises.
inline constexpr const char* kMeasurementsAbsentText = "Optical measurements are absent!";
inline constexpr const char* kCalibrationErrorText = "Error in calibration coefficients!";

// One message box of the load.
struct LoadMessageBox {
    enum class Icon { Warning, Error };
    Icon icon = Icon::Warning;
    std::string Caption;
    std::string Text;
};

// The box of a reader's message (the channel warnings, the calibration range, a template test
// the table lacks); nothing for the invalid-lines message, which the load shows at its end.
// idLang 0 puts the instrument's serial before the channel names, as the Russian texts read.
std::optional<LoadMessageBox> ReaderMessageBox(const ResultLoadMessage& message, const std::filesystem::path& languageFile,
                                               int idLang);

// UpdateVersion_str, ": " and the version with 2 decimals ("." as the mark).
std::string NewerVersionText(double version, const std::filesystem::path& languageFile);

}  // namespace lumora
