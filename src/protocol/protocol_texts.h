// The protocol frame's language texts: the message texts, the header titles and column hints
// of the sample grids, with their built-in Russian texts for a program without a language file.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "protocol/protocol_state.h"

namespace lumora {

inline constexpr const char* kProtocolFrameName = "Create_Protocol1";

struct ProtocolLanguage {
    ProtocolFrameTexts Texts;
    std::vector<std::string> GridTitles;  // by line: "", "№", "Идентификатор", ...
    std::vector<std::string> GridHints;
    std::string AddStyleCaption, FormatStyleCaption;  // captions of Add_style and Format_style
    bool FromFile = false;                            // the texts come from a language file
};

ProtocolLanguage BuiltInProtocolLanguage();
// Every key the frame reads from "Create_Protocol1_msg", with its built-in text (empty where
// the frame has none).
std::vector<std::pair<std::string, std::string>> ProtocolMessageKeys();
// The built-in texts, each replaced by the file's ("Create_Protocol1_msg") when the language
// file exists, also by an empty one; the titles and hints come from "Grid_Protocol_titul" and
// "Grid_Protocol_hint", the captions of the two radio groups from "Add_style_caption" and
// "Format_style_caption".
ProtocolLanguage LoadProtocolLanguage(const std::filesystem::path& languageFile);

// The message keys (form, key) of the test group and multi-test dialogs; their built-in texts
// are the dialogs' own captions.
std::vector<std::pair<std::string, std::string>> PlateDialogMessageKeys();

}  // namespace lumora

namespace lumora {

// Built-in names of the 36 fixed items of the analysis-type combos (item i names entry i of
// AnalysisItemCodes; separators are dashes); the language files may replace them.
const std::vector<std::string>& AnalysisItemNames();

}  // namespace lumora
