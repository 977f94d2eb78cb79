/*
 * Copies the gender and RhD borders and control counts out of a test record and writes the edited
 * ones back. The two readers give the starting values; ApplyControlSettings checks the counts,
 * lays the edit texts over those values and lets the target's tag decide how much reaches the
 * record. The key filters only limit typing, so Apply does its own range check and number reading.
 */
#include "testsettings/control_settings.h"

#include "testdefs/test_editor_single.h"
#include "testdefs/tests_file_formats.h"
#include "testsettings/package_values.h"

namespace lumora {

ControlSettings GenderSettingsOf(const TEST_INFO& test) {
    const auto& p = test.Gender;
    return {{p.Gender_Borders.begin(), p.Gender_Borders.end()}, p.Gender_Kplus, p.Gender_Kminus};
}

ControlSettings RhdSettingsOf(const TEST_INFO& test) {
    const auto& p = test.Rhd;
    return {{p.RHD_Borders.begin(), p.RHD_Borders.end()}, p.RHD_Kplus, p.RHD_Kminus};
}

std::string BorderText(double border) { return FormatFixed(border, 4, 1); }

std::optional<std::string> ApplyControlSettings(bool rhd, const ControlSettings& given,
                                                const std::vector<std::string>& borderTexts, int kplus, int kminus,
                                                const FamilyTarget& target) {
    // Checked before the record is looked up, so a refused count leaves the borders unwritten too.
    if (kplus < 0 || kplus > kControlCountMax || kminus < 0 || kminus > kControlCountMax) return std::string(kControlCountKey);
    std::vector<double> borders = given.Borders;
    for (std::size_t i = 0; i < borders.size() && i < borderTexts.size(); ++i)
        if (const auto v = CellNumber(borderTexts[i])) borders[i] = *v;
    TEST_INFO* record = target.Record();
    if (!record) return std::nullopt;
    auto put = [&](auto& array) {
        for (std::size_t i = 0; i < array.size() && i < borders.size(); ++i) array[i] = borders[i];
    };
    if (rhd) put(record->Rhd.RHD_Borders);
    else put(record->Gender.Gender_Borders);
    // The held copy keeps the counts it was made with, and WriteHeldSettings later copies those.
    if (target.Tag != FamilyTag::Editor) return std::nullopt;
    (rhd ? record->Rhd.RHD_Kplus : record->Gender.Gender_Kplus) = kplus;
    (rhd ? record->Rhd.RHD_Kminus : record->Gender.Gender_Kminus) = kminus;
    // The second call starts from the word the first one returned, so both counts end up in it.
    record->Type_Pump = TypePumpWithCount(record->Type_Pump, TubeCount::Positive, kplus);
    record->Type_Pump = TypePumpWithCount(record->Type_Pump, TubeCount::Negative, kminus);
    return std::nullopt;
}

bool BorderKeyAllowed(char key, const std::string& text) {
    if ((key >= '0' && key <= '9') || key == kCellBackspace) return true;
    // A point passes only while the text has none: "75" takes one, "7.5" refuses a second.
    return key == '.' && text.find('.') == std::string::npos;
}

bool CountKeyAllowed(char key) { return (key >= '0' && key <= '9') || key == kCellBackspace; }

}  // namespace lumora
