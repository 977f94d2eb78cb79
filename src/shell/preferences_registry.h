// Reading the preferences from the registry store at start and writing them back, with
// the result texts the main window shows.
#pragma once

#include <string>

#include "shell/preference_store.h"

namespace lumora {

namespace platform {
class Registry;
}

inline constexpr const char* kPreferenceKey = "\\Preference";
inline constexpr const char* kAutoRunKey = "\\Preference\\AutoRun";

// Shown (in a plain message box) when the read fails; the program then ends with code 1.
inline constexpr const char* kReadPreferencesFailedText = "Невозможно считать исходные данные из реестра!";
// Shown (in a plain message box) when the write fails.
inline constexpr const char* kWritePreferencesFailedText = "Error when write in Registry!";

struct PreferencesResult {
    bool ok = false;
    std::string message;  // the text to show on failure; empty on success
    std::string detail;   // what failed: the value, or the store file and its line
    // message, then the detail on a line of its own.
    std::string Text() const;
};

// Fills the preference globals from the store, in the order the store was always read.
// A "\Preference" key that is missing or holds no value is a first start: it (and an empty
// "\Preference\AutoRun") is first filled with the factory values and Application_Dir with
// the seeded program folder. A missing or mistyped integer, or a text value of another
// kind, fails the read; the globals are then left as they were. An empty Application_Dir
// becomes the seeded program folder. On success ExposureCount is recomputed.
PreferencesResult ReadPreferences(PreferenceStore& store);
PreferencesResult ReadPreferences(platform::Registry& registry);

// Writes back the globals marked for it ("\Preference", then "\Preference\AutoRun").
PreferencesResult WritePreferences(PreferenceStore& store);
PreferencesResult WritePreferences(platform::Registry& registry);

// The program folder to use for a stored one: the stored folder, or the seeded program
// folder when it is empty.
std::string ResolveApplicationDir(const std::string& stored);

}  // namespace lumora
