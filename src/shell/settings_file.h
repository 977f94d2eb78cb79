// Settings files (.lmc) and the four settings commands of the main window's settings menu:
// save the preferences to a file, load them from one, restore the factory values, and store
// the current values for the next start. The handlers ask their question and show their
// dialog, then call these functions and show the result.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "shell/preference_store.h"
#include "shell/preferences.h"

namespace lumora {

// Message texts of the settings commands (members of the main window, keys of MainForm_msg,
// all boxes captioned with the main window's warning caption). These are the built-in texts.
inline constexpr const char* kFactoryPreferenceKey = "FactoryPreference_str";
inline constexpr const char* kFactoryPreferenceBuiltIn =
    "Внимание! Заменить существующие настройки на стандартные (\"заводские настройки\")?";
inline constexpr const char* kFilePreferenceKey = "FilePreference_str";
inline constexpr const char* kFilePreferenceBuiltIn =
    "Внимание! Заменить существующие настройки на настройки из файла *.lmc?";
inline constexpr const char* kSavePreferencesKey = "SavePreferences_str";
inline constexpr const char* kSavePreferencesBuiltIn = "Внимание! Сохранить текущие настройки?";
inline constexpr const char* kValidLoadPreferenceKey = "ValidLoadPreference_str";
inline constexpr const char* kValidLoadPreferenceBuiltIn =
    "Внимание! Загрузка настроек успешно завершена!\r\n"
    "Чтобы новые настройки вступили в силу, необходимо перезапустить программу!";
// Key of the question at close when the preferences changed (no built-in text).
inline constexpr const char* kChangePreferencesKey = "ChangePre_str";
// Shown in a plain box when a settings file lacks one of its seven sections.
inline constexpr const char* kSettingsFormatErrorText = "Error in format of file preferences...";
inline constexpr const char* kSettingsReadErrorText = "Error when read the file of preferences!";
inline constexpr const char* kSettingsWriteErrorText = "Error when write the file of preferences!";
inline constexpr const char* kSettingsLossyWarningText =
    "Some characters of the preferences have no form in code page 1251 and were written as \"?\".";

// Filter (in the "description | pattern" form) and title of the settings file dialogs.
struct SettingsDialogTexts {
    std::string filter;
    std::string title;
};
// The save dialog always takes the language file's texts of SaveDialog_flt_1 and
// SaveDialog_ttl_1 (MainForm_msg); the open dialog takes them only when idLang is not 0
// and built-in Russian texts otherwise.
SettingsDialogTexts SettingsDialogTextsFor(bool openDialog, int idLang, const std::filesystem::path& languageFile);

enum class SettingsOutcome {
    Done,                 // the command did its work (load, factory, store: show the success text)
    FormatError,          // a section is missing (kSettingsFormatErrorText)
    FileError,            // the file cannot be read or written, or a line is damaged
    RegistryWriteFailed,  // the new values are in force but the registry write failed
};

struct SettingsCommandResult {
    SettingsOutcome outcome = SettingsOutcome::Done;
    std::string message;  // what to show; a warning when outcome is Done
    std::string detail;   // the file and line, or what the store said
    std::filesystem::path file;  // the settings file the command wrote or read
    bool Ok() const { return outcome == SettingsOutcome::Done; }
    std::string Text() const;  // message, then the detail on a line of its own
};

// The chosen name with its extension replaced by ".lmc".
std::filesystem::path SettingsFileNameFor(const std::filesystem::path& chosen);

// The text of a settings file holding these values (code page 1251, CR-LF).
std::string SettingsFileText(const PreferenceValues& values, bool* lossy = nullptr);

// Reads a settings file over a copy of base, taking the load default of every missing key
// (resultDir is the current operator's result folder). Changes no global. Nothing and a
// failure when the file cannot be read, is damaged, or lacks one of its seven sections.
struct SettingsFileRead {
    std::optional<PreferenceValues> values;
    SettingsCommandResult failure;
};
SettingsFileRead ReadSettingsFile(const std::filesystem::path& file, const PreferenceValues& base,
                                  const std::string& resultDir);

// Save: writes the current preferences to SettingsFileNameFor(chosen) by atomic replace.
// No snapshot and no registry write follow.
SettingsCommandResult SaveSettingsFile(const std::filesystem::path& chosen);
// Load: reads the file; only when it read whole are the preferences replaced, snapshot
// taken, marked saved and written to the store.
SettingsCommandResult LoadSettingsFile(const std::filesystem::path& file, const std::string& resultDir,
                                       PreferenceStore& store);
// Factory values, snapshot, mark saved, write.
SettingsCommandResult LoadFactorySettings(PreferenceStore& store);
// Mark the current snapshot saved (no new snapshot) and write the current globals.
SettingsCommandResult StoreCurrentSettingsAsDefault(PreferenceStore& store);

}  // namespace lumora
