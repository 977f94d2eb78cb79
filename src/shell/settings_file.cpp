/*
 * Turns a preference set into a sectioned INI text and back, and carries out the commands that
 * save, load, reset and store preferences. One key table drives both directions, so the writer and
 * the reader agree on sections, keys and order. Reading works on a copy that is handed over only
 * when the file has passed its checks, and loading then puts that copy in force before the
 * snapshot, the saved mark and the store write. Failures to read or write the file come back as a
 * result with an outcome and texts, not as an exception.
 */
#include "shell/settings_file.h"

#include <climits>
#include <type_traits>

#include "platform/file_io.h"
#include "platform/mem_ini.h"
#include "shell/factory_preferences.h"
#include "shell/file_problem.h"
#include "shell/language_file.h"
#include "shell/preferences_registry.h"

namespace fs = std::filesystem;

namespace lumora {
namespace {

// Sections a file must contain to be accepted. A section used in ForEachSettingsKey but left out
// here would not be demanded, and its keys would quietly take their load defaults.
constexpr const char* kSections[] = {"Base_Line", "Ampl_Norm", "Fitting", "Miscellaneous",
                                     "Optic_Measure", "Interface", "AUTO_RUN"};

// Calls f(section, key, value, loadDefault) for every key of a settings file, in the order
// the save writes them. The value is a reference into v.
template <class F>
void ForEachSettingsKey(PreferenceValues& v, const std::string& appDir, const std::string& resultDir, F&& f) {
    // A reference into v, so what f assigns lands in the caller's values. Two of the keys, the
    // "use" flags of Base_Line and Fitting, live in v itself and not in the snapshot.
    PREFERENCE_RARAM& s = v.Snapshot;
    // The field's type decides how f converts the value, and the last argument must be assignable
    // to that field. A new key needs only a line here to be both saved and loaded.
    f("Base_Line", "use", v.Sts_BL, true);
    f("Base_Line", "lf", s.Leng_LinFitting, 10);
    f("Base_Line", "ne", s.Depth_CheckLinFit, 7);
    f("Base_Line", "cr", s.Criteria_PCR, 9);
    f("Base_Line", "vt", s.CoefThreshold_Default, 10);
    f("Base_Line", "tp", s.Threshold_PositiveResult, 30);
    f("Base_Line", "tv", s.Threshold_ValidityResult, 5);
    f("Ampl_Norm", "use", s.Sts_AmplNorm, false);
    f("Fitting", "use", v.Fitting_Data, true);
    f("Fitting", "fe", s.Num_Exp_Fit, 20);
    f("Miscellaneous", "View_CalData_a", s.View_CalibrationData_Analysis, true);
    f("Miscellaneous", "CalCoef_FromFile", s.CalCoef_FromFile, false);
    f("Miscellaneous", "Use_DT_Norm_a", s.Use_DT_Norm_Analysis, false);
    f("Miscellaneous", "AutoStart", s.AutoStart_Analysis, true);
    f("Optic_Measure", "View_CalData", s.View_CalibrationData, true);
    f("Optic_Measure", "Use_DT_Norm", s.Use_DT_Norm, false);
    f("Optic_Measure", "use_BackGround", s.BackGround_Substructed, true);
    f("Optic_Measure", "First_Point", s.First_Point, 1);
    f("Optic_Measure", "Second_Point", s.Second_Point, 10);
    f("Optic_Measure", "Automatic_Exp", s.Automatic_Exp, false);
    f("Optic_Measure", "Count_SimpleMeasure", s.Count_Simple_Measure, 2);
    f("Optic_Measure", "Count_SimpleMeasure_32", s.Count_Simple_Measure_32, 4);
    f("Interface", "Font_Name", s.Font_Name, std::string("Arial"));
    f("Interface", "Font_Style", s.Font_Style, std::string());
    f("Interface", "Font_Size", s.Font_Size, 8);
    f("Interface", "Style_XP", s.Style_XP, 1);
    f("AUTO_RUN", "use", s.AUTO_RUN, false);
    f("AUTO_RUN", "change_FileResult", s.AUTO_RUN_changeName, false);
    // The template path and the result folder further down are the only defaults that depend on
    // the arguments; the others are fixed.
    f("AUTO_RUN", "name_Protocol", s.AUTO_RUN_nameProtocol, AutoRunTemplatePath(appDir));
    f("AUTO_RUN", "name_Result", s.AUTO_RUN_nameTemplateResult, std::string("Auto_Run_"));
    f("AUTO_RUN", "dir_Result", s.AUTO_RUN_dirResult, resultDir);
}

SettingsCommandResult Fail(SettingsOutcome outcome, const char* message, std::string detail, fs::path file) {
    return SettingsCommandResult{outcome, message, std::move(detail), std::move(file)};
}

// Snapshot, mark saved and write: the end of every command that changes the preferences.
SettingsCommandResult Confirm(PreferenceStore& store, bool takeSnapshot, fs::path file = {}) {
    // The snapshot comes first because the saved mark applies to the current snapshot; marking
    // before it would leave the new values unmarked.
    if (takeSnapshot) SnapshotPreferences();
    MarkPreferencesSaved();
    const PreferencesResult written = WritePreferences(store);
    // Nothing is rolled back here: the applied values stay in force and the caller learns only
    // that the store did not take them.
    if (!written.ok)
        return Fail(SettingsOutcome::RegistryWriteFailed, kWritePreferencesFailedText, written.detail, std::move(file));
    return SettingsCommandResult{SettingsOutcome::Done, {}, {}, std::move(file)};
}

}  // namespace

// The line break is added only together with a detail, so a bare message has no empty line after
// it.
std::string SettingsCommandResult::Text() const { return detail.empty() ? message : message + "\n" + detail; }

SettingsDialogTexts SettingsDialogTextsFor(bool openDialog, int idLang, const fs::path& languageFile) {
    // Appended to the built-in and the translated description alike, so the language file supplies
    // the description without the pattern.
    static constexpr const char* kPattern = " (*.lmc) | *.lmc";
    if (openDialog && idLang == 0)
        return {std::string("Настройки приложения:") + kPattern,
                "Укажите файл для сохранения настроек приложения Kestrel Q"};
    return {GetMessageText("MainForm", "SaveDialog_flt_1", languageFile) + kPattern,
            GetMessageText("MainForm", "SaveDialog_ttl_1", languageFile)};
}

fs::path SettingsFileNameFor(const fs::path& chosen) {
    fs::path name = chosen;
    // Only the last extension is replaced: "run" and "run.txt" both become "run.lmc", and "lab.v2"
    // becomes "lab.lmc".
    name.replace_extension(".lmc");
    return name;
}

std::string SettingsFileText(const PreferenceValues& values, bool* lossy) {
    // The key walk needs values it can modify, as loading assigns through it, so the const input
    // is copied.
    PreferenceValues v = values;
    platform::MemIniFile ini(platform::IniEncoding::Cp1251);
    // Empty folders will do, because this callback ignores the defaults built from them.
    ForEachSettingsKey(v, {}, {}, [&](const char* section, const char* key, auto& value, const auto&) {
        using T = std::decay_t<decltype(value)>;
        // A field that is neither bool nor int is written as a string, so a new field type needs a
        // branch of its own here and in the reader.
        if constexpr (std::is_same_v<T, bool>) ini.WriteBool(section, key, value);
        else if constexpr (std::is_same_v<T, int>) ini.WriteInteger(section, key, value);
        else ini.WriteString(section, key, value);
    });
    // Asked after the walk, when the values of all keys have been handed to the INI object.
    if (lossy) *lossy = ini.LossyWrite();
    return ini.Serialize();
}

SettingsFileRead ReadSettingsFile(const fs::path& file, const PreferenceValues& base, const std::string& resultDir) {
    SettingsFileRead result;
    std::string bytes;
    try {
        bytes = platform::ReadFileBytes(file);
    } catch (const std::exception& e) {
        result.failure = Fail(SettingsOutcome::FileError, kSettingsReadErrorText, e.what(), file);
        return result;
    }
    // The raw bytes are checked before parsing, so the reported line number is that of the file
    // itself.
    if (const auto fault = FindDamagedIniLine(bytes)) {
        result.failure = Fail(SettingsOutcome::FileError, kSettingsReadErrorText,
                              FileProblem{file.string(), fault->line, fault->reason}.Describe(), file);
        return result;
    }
    platform::MemIniFile ini(platform::IniEncoding::Cp1251);
    ini.Parse(bytes);
    for (const char* section : kSections) {
        if (!ini.SectionExists(section)) {
            result.failure = Fail(SettingsOutcome::FormatError, kSettingsFormatErrorText,
                                  FileProblem{file.string(), 0, "the section [" + std::string(section) + "] is missing"}
                                      .Describe(),
                                  file);
            return result;
        }
    }
    // Fields without a key in the table keep their value from base. A field with a key does not:
    // without Font_Size in the file the result is 8, even when base holds 12.
    PreferenceValues v = base;
    std::optional<FileProblem> problem;
    ForEachSettingsKey(v, base.Application_Dir, resultDir,
                       [&](const char* section, const char* key, auto& value, const auto& loadDefault) {
                           using T = std::decay_t<decltype(value)>;
                           // The walk cannot be broken off, so once a problem is found the
                           // remaining keys are passed over and the first bad one is reported.
                           if (problem) return;
                           const std::string text = ini.ReadString(section, key, "");
                           // An empty number or flag counts as missing and takes its default,
                           // while a string key that exists but is empty stays empty.
                           if (!ini.ValueExists(section, key) ||
                               (!std::is_same_v<T, std::string> && text.empty())) {
                               value = loadDefault;
                               return;
                           }
                           if constexpr (std::is_same_v<T, std::string>) {
                               value = text;
                           } else {
                               // Two reads with different defaults tell a number from a text
                               // that is none, by the same rules as every other INI read.
                               const int low = ini.ReadInteger(section, key, INT_MIN);
                               // For "12" the first read gives 12 and the second is not made. For
                               // "abc" the reads give INT_MIN and then INT_MAX, so it is rejected.
                               // A genuine INT_MIN gives the same number twice and is accepted.
                               if (low == INT_MIN && ini.ReadInteger(section, key, INT_MAX) == INT_MAX) {
                                   problem = FileProblem{file.string(), LocateIniLine(bytes, section, key),
                                                         "the value of " + std::string(key) + " in [" + section +
                                                             "] is not a whole number: \"" + text + "\""};
                                   return;
                               }
                               // Any number other than 0 means true, so 2 and -1 switch a flag on
                               // as 1 does.
                               if constexpr (std::is_same_v<T, bool>) value = low != 0;
                               else value = low;
                           }
                       });
    if (problem) {
        result.failure = Fail(SettingsOutcome::FileError, kSettingsReadErrorText, problem->Describe(), file);
        return result;
    }
    // Set on this path only: an empty optional is how the caller recognises a failure.
    result.values = std::move(v);
    return result;
}

SettingsCommandResult SaveSettingsFile(const fs::path& chosen) {
    const fs::path file = SettingsFileNameFor(chosen);
    bool lossy = false;
    const std::string text = SettingsFileText(CapturePreferences(), &lossy);
    try {
        platform::WriteFileAtomically(file, text);
    } catch (const std::exception& e) {
        return Fail(SettingsOutcome::FileError, kSettingsWriteErrorText, e.what(), file);
    }
    SettingsCommandResult done{SettingsOutcome::Done, {}, {}, file};
    // The outcome stays Done, so Ok() is true and the message is a warning about a file that was
    // written.
    if (lossy) done.message = kSettingsLossyWarningText;
    return done;
}

SettingsCommandResult LoadSettingsFile(const fs::path& file, const std::string& resultDir, PreferenceStore& store) {
    // The current preferences serve as the base, so settings that the file format does not cover
    // survive a load.
    SettingsFileRead read = ReadSettingsFile(file, CapturePreferences(), resultDir);
    // Leaves before anything is applied, so a rejected file changes neither the preferences nor
    // the store.
    if (!read.values) return read.failure;
    ApplyPreferences(*read.values);
    return Confirm(store, true, file);
}

SettingsCommandResult LoadFactorySettings(PreferenceStore& store) {
    PreferenceValues v = CapturePreferences();
    // Laid over a copy of the current values, so a field that SetFactoryValues does not touch
    // keeps its present value.
    SetFactoryValues(v, Application_Dir);
    // Must precede Confirm, which takes the snapshot from the preferences then in force.
    ApplyPreferences(v);
    return Confirm(store, true);
}

SettingsCommandResult StoreCurrentSettingsAsDefault(PreferenceStore& store) { return Confirm(store, false); }

}  // namespace lumora
