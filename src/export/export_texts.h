// The texts of the exports and the report-library link: the analysis frame's keys they read, the
// LIS export form's and the XML protocol form's, with the built-in Russian texts.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

inline constexpr const char* kLisFormName = "Form_XML";
inline constexpr const char* kXmlProtocolFormName = "Form_XMLResult";

struct ExportMessage {
    const char* Form;     // the section's form; nullptr: the common section
    const char* Key;
    const char* BuiltIn;  // nullptr: the program has no text of its own
};
// Every key the exports read.
const std::vector<ExportMessage>& ExportMessages();

// The language file's text of the key in the form's section (common section for nullptr), the
// built-in text when the file has none.
std::string ExportText(const char* form, std::string_view key, const std::filesystem::path& languageFile);

}  // namespace lumora
