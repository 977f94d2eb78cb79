// The language texts of the program editor: their keys and built-in Russian texts in one table
// (shared with the language-file checks) and the record the editor reads them into.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace lumora {

inline constexpr const char* kEditorFormName = "Form_Editor";

struct EditorMessage {
    const char* Key;
    const char* BuiltIn;
    bool Common = false;  // read from "Common_msg" instead of the editor's section
};

// Every text the editor takes from the language file.
const std::vector<EditorMessage>& EditorMessages();

struct EditorTexts {
    std::array<std::string, 5> FirstLine_str;  // headers of columns 1 to 5
    std::string pause_str;
    std::string storage_str;
    std::string melting_str;
    std::string Attention_str;
    std::string SaveChange_str;
    std::string LengthName_str;
    std::string LangName_str;
    std::string Attention_Grad384_str;
    std::array<std::string, 9> Hints;  // columns 1 to 9
    std::string Form_Caption;
    std::string Temperature_str;
    std::string NameProgram_str;
    std::string ProgramAmpl_str;
    std::string SelectFile_str;
};

EditorTexts BuiltInEditorTexts();
// The built-in texts, each replaced by the language file's when that file exists (a key the
// file lacks then gives an empty text, as everywhere else).
EditorTexts LoadEditorTexts(const std::filesystem::path& languageFile);

// Fixed messages of the editor's file commands (shown in plain or error boxes).
inline constexpr const char* kImpossibleSaveText = "Impossible save to file!";
inline constexpr const char* kImpossibleOpenText = "Impossible open file!";
inline constexpr const char* kInvalidProgramText = "Invalid code program!";
inline constexpr const char* kErrorCaption = "Error";

}  // namespace lumora
