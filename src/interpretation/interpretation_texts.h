// The analysis frame's texts that the result pages and the checks after a load read from the
// frame's message section of the language file, with the program's built-in Russian texts
// where it has them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// The frame's message section is its component name followed by "_msg".
inline constexpr const char* kInterpretationFormName = "AnalysisPCR1";

struct InterpretationMessage {
    const char* Key;
    const char* BuiltIn;  // nullptr: the program has no text of its own
    bool Common;          // in the common section instead of the frame's
};
// Every key of this subsystem.
const std::vector<InterpretationMessage>& InterpretationMessages();

// The language file's text of the key (in its section) when it holds one, else the built-in
// text.
std::string InterpretationText(std::string_view key, const std::filesystem::path& languageFile);

struct InterpretationTexts {
    std::string MultiLangValue;           // "MultiLangValue_str": the synonym table, one meaning a line
    std::string MarkerLocateWarning;      // "MarkerLocateWarning_str"
    std::string DuplicateIdentificator1;  // "DuplicateIdentificator_1_str"
    std::string InvalidTestSettings;      // "InvalidTestSettings_str": heading of the settings problems
    // The words of the assay families (ResultTexts).
    std::string Unknown;                  // "Unknown_str"
    std::string PositiveResult;           // "PositiveResult_str"
    std::string Bk;                       // "BK_str"
    std::string Kbm;                      // "KBM_str"
    std::string Marker;                   // "Marker_str"
    std::string AzfSry;                   // "AZF_SRY_str"
};
InterpretationTexts LocalizeInterpretationTexts(const std::filesystem::path& languageFile);

}  // namespace lumora
