// The analysis frame's texts that its chart and result grids show (captions of the grid's
// header, axis titles, verdict words), read from the frame's message section of the language
// file, with the built-in Russian texts where the program has them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "workspace/result_grid_paint.h"

namespace lumora {

struct AnalysisViewMessage {
    const char* Key;
    const char* BuiltIn;  // nullptr: the program has no text of its own
};
// Every key the chart and the result grids read.
const std::vector<AnalysisViewMessage>& AnalysisViewMessages();

// The built-in text, replaced by the language file's text (even an empty one) when the file
// exists; the captions "Result_str", "Polimorphisms_str" and "Research_str" come from the
// common section, every other key from the frame's.
std::string AnalysisViewText(std::string_view key, const std::filesystem::path& languageFile);

// The column captions shared with the other forms, which live in the common section.
bool IsAnalysisViewCommonKey(std::string_view key);

// The texts of the frame's views.
struct AnalysisViewTexts {
    ResultGridTexts Grid;
    std::string BottomAxis0;  // "BottomAxis_0_str": cycles
    std::string BottomAxis1;  // "BottomAxis_1_str": temperature
    std::string LeftAxis0;    // "LeftAxis_0_str": fluorescence
};
AnalysisViewTexts LocalizeAnalysisViewTexts(const std::filesystem::path& languageFile);

// The captions and axis titles the frame's satellite windows (standard curve, GMO content,
// results on the plate) read from their own "<Form>_msg" sections, with the built-in texts.
struct SatelliteWindowMessage {
    const char* Form;
    const char* Key;
    const char* BuiltIn;
};
const std::vector<SatelliteWindowMessage>& SatelliteWindowMessages();

}  // namespace lumora
