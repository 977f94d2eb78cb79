// Language files: the file of each interface language, the lookup of message texts and of
// the form and hint sections that localise a form, with the file cached by its stamp so a
// lookup reads the disk only after the file changed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/file_problem.h"

namespace lumora {

// 0 "language_96_test.rus", 1 "language_96_test.eng", 2 "language_96_test.ua", else "".
std::string LanguageFileName(int idLang);

// Sets MainForm().LanguageFile to Application_Dir + "\" + LanguageFileName(idLang). With an
// unknown language the path names the program folder itself, so every built-in text stays.
void SetLanguage(int idLang);

// Every "\r\n" (backslash, r, backslash, n; lower case only) becomes CR LF.
std::string ExpandLanguageEscapes(std::string_view text);

// Message text of a key: from "<form>_msg" with a form, from "Common_msg" without one (no
// fallback either way); keys compare without regard to case; escapes expanded; empty when
// the file, the section or the key is missing.
std::string GetMessageText(std::optional<std::string_view> formName, std::string_view key,
                           const std::filesystem::path& file);

// Called with the section and the key of every message lookup, found or not; the check of the
// language files sets it to learn which keys the forms read. Nothing is called while unset.
using MessageLookupObserver = void (*)(std::string_view section, std::string_view key);
void SetMessageLookupObserver(MessageLookupObserver observer);

// GetMessageText on the companion file: the path with its extension replaced by "." + suffix.
std::string GetMessageTextOf(std::optional<std::string_view> formName, std::string_view key,
                             const std::filesystem::path& file, std::string_view suffix);

// True when the language file exists and is sound; callers replace their built-in texts by
// the file's only then.
bool LanguageFileExists(const std::filesystem::path& file);

// The damage of an existing language file, naming file and line; nothing for a sound or
// missing file. A damaged file is read as if it were missing, so every built-in text stays.
std::optional<FileProblem> CheckLanguageFile(const std::filesystem::path& file);

// What a kind of the form section does to the component its key names.
enum class FormTextEffect {
    Caption,        // the caption (window text) of a label, button, group box, menu item, tab ...
    ComboItems,     // item list := lines, then item 0 selected
    RadioItems,     // item list := lines; the group's own caption stays
    GridFirstRow,   // cells of row 0 from the left := lines
    DialogTitle,    // title of a file open or save dialog
    CheckListItems  // item list := lines
};

struct FormTextKind {
    const char* code;  // three letters, case-sensitive
    const char* component;
    FormTextEffect effect;
};

// The kinds in the order they are tested.
const std::vector<FormTextKind>& FormTextKinds();
// The kind a value starts with, or nothing (also for "LBL" and other unknown codes).
const FormTextKind* FindFormTextKind(std::string_view value);

// One key of a form section, ready to apply: the component name, its kind and the text
// (value without its first four characters, escapes expanded).
struct FormTextEntry {
    std::string component;
    const FormTextKind* kind = nullptr;  // nullptr: no known kind, the component stays
    std::string text;
};
// Keys of the section named after the form, in file order.
std::vector<FormTextEntry> ReadFormTexts(std::string_view formName, const std::filesystem::path& file);

struct FormHintEntry {
    std::string component;
    std::string text;  // escapes expanded
};
// Keys of "<form>_HINT" in file order.
std::vector<FormHintEntry> ReadFormHints(std::string_view formName, const std::filesystem::path& file);

// Times a language file was read from the disk by this process (every path together).
uint64_t LanguageFileLoadCount();

}  // namespace lumora
