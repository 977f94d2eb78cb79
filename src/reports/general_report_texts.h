// The texts of the general analysis report: the 66 report texts in their fixed order with the
// language key, the section each comes from and whether it is read at construction or at
// activation; the texts the constructor uses itself, with their built-in defaults; and the
// messages of the form. The form's sections are "Form_Report" and "Form_Report_msg".
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

inline constexpr const char* kGeneralReportFormName = "Form_Report";

struct GeneralReportMessage {
    const char* Key;
    bool Common;         // "Common_msg", else the form's section
    bool Construction;   // read by the constructor, else at activation
    const char* BuiltIn; // the text kept when the key is missing; nullptr: an empty text
};

// The 66 report texts in order (text 64, the frame's invalid-result word, is not a key: the
// entry has a null key), then the constructor's own texts and the form's messages.
const std::vector<GeneralReportMessage>& GeneralReportTexts();
const std::vector<GeneralReportMessage>& GeneralReportOwnTexts();

// The report texts by key.
class ReportTextTable {
public:
    // Every text empty.
    ReportTextTable();
    // The text of a key; empty for a key that has no text.
    const std::string& operator[](std::string_view key) const;
    void Set(std::string_view key, std::string text);
    // Reads the texts of one stage from the language file (a missing key gives the built-in
    // text or an empty one).
    void Load(const std::filesystem::path& languageFile, bool construction);

private:
    std::map<std::string, std::string, std::less<>> texts_;
};

// A text of the constructor or of the form's messages: the language file's, or its default.
std::string GeneralReportOwnText(std::string_view key, const std::filesystem::path& languageFile);

}  // namespace lumora
