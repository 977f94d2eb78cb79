// The gender and RhD settings dialogs' rules: the validity borders of the Cp values (and of
// the dCp for RhD) and the numbers of positive and negative control samples, which the test
// also keeps in bits 20-23 and 24-27 of its Type_Pump word.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testsettings/family_target.h"

namespace lumora {

// Control counts the 4-bit fields of Type_Pump can hold (the test file reads them from there).
inline constexpr int kControlCountMax = 15;

struct ControlSettings {
    std::vector<double> Borders;  // gender: channel 1, channel 2; RhD: Fam, Hex, Rox, upper and lower dCp
    int Kplus = 0;
    int Kminus = 0;
};
// The members the opener gives the dialog from a test (the test editor's record, or the held
// copy of the analysis-parameters dialog).
ControlSettings GenderSettingsOf(const TEST_INFO& test);
ControlSettings RhdSettingsOf(const TEST_INFO& test);

// A border as its edit shows it ("%4.1lf").
std::string BorderText(double border);

// Apply: each border read from its edit ("%lf"; a text that reads no number keeps the value the
// dialog was given), K+ and K- from the up-downs. Tag 1 writes borders, counts and the counts'
// bits of Type_Pump into the editor's record; tag 2 only the borders into the held copy. A
// count above kControlCountMax is refused (the language key of the message) and nothing is
// written.
std::optional<std::string> ApplyControlSettings(bool rhd, const ControlSettings& given,
                                                const std::vector<std::string>& borderTexts, int kplus, int kminus,
                                                const FamilyTarget& target);
inline constexpr const char* kControlCountKey = "ControlCount_str";

// The key rules: border edits take digits, Backspace and one point; count edits digits and
// Backspace. Enter is handled by the form (focus to "Отмена").
bool BorderKeyAllowed(char key, const std::string& text);
bool CountKeyAllowed(char key);

}  // namespace lumora
