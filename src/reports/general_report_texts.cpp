/*
 * Keeps the key tables of the report's texts and turns them into text from the language file.
 * ReportTextTable starts with an empty string under each report key, and Load fills it in two
 * stages, one for the entries marked for construction and one for the rest, so both calls are
 * needed for a full table. The other list never enters that table: GeneralReportOwnText reads its
 * entries one at a time, on request. Both paths share Section for the place to look and fall back
 * to the entry's built-in text when the file yields an empty one.
 */
#include "reports/general_report_texts.h"

#include <optional>

#include "shell/language_file.h"

namespace lumora {

// Built on the first call and shared by reference afterwards. Cocentration_str stands twice to
// keep the positions of the list; in the keyed table both entries meet in one text, which Load
// simply reads twice.
const std::vector<GeneralReportMessage>& GeneralReportTexts() {
    static const std::vector<GeneralReportMessage> texts{
        {"Titul_str", false, false, nullptr},
        {"Preference_str", false, false, nullptr},
        {"Date_str", false, false, nullptr},
        {"NumberProtocol_str", false, false, nullptr},
        {"Operator_str", false, false, nullptr},
        {"TestName_str", false, false, nullptr},
        {"FileResult_str", false, false, nullptr},
        {"Comments_str", false, false, nullptr},
        {"Program_str", false, false, nullptr},
        {"Identificator_str", false, false, nullptr},
        {"FamHeader_str", false, false, nullptr},
        {"HexHeader_str", false, false, nullptr},
        {"GmiHeader_str", false, false, nullptr},
        {"CopiesHeader_str", false, false, nullptr},
        {"SetCopies_str", false, false, nullptr},
        {"Cocentration_str", false, false, nullptr},
        {"Cocentration_str", false, false, nullptr},
        {"TitulStandartCurve_str", false, false, nullptr},
        {"TitulLocation_str", false, false, nullptr},
        {"standart_str", false, false, nullptr},
        {"sample_str", false, false, nullptr},
        {"controlPlus_str", false, false, nullptr},
        {"controlMinus_str", false, false, nullptr},
        {"Relative_str", false, false, nullptr},
        {"Quantitative_str", false, false, nullptr},
        {"Qualitative_str", false, false, nullptr},
        {"CurveMelting_str", false, false, nullptr},
        {"GMI_str", false, false, nullptr},
        {"AnalysisPolimorphisms_str", false, false, nullptr},
        {"AnalysisPolimorphismsMC_str", false, false, nullptr},
        {"HLA_str", false, false, nullptr},
        {"Ct_AllChannel_str", false, false, nullptr},
        {"Concentration_AllChannel_str", false, false, nullptr},
        {"Biocenose_str", false, false, nullptr},
        {"QualitatePackage_str", false, false, nullptr},
        {"HpvPackage_str", false, false, nullptr},
        {"Fam_T_str", false, false, nullptr},
        {"Hex_T_str", false, false, nullptr},
        {"Rox_T_str", false, false, nullptr},
        {"Cy5_T_str", false, false, nullptr},
        {"Cy55_T_str", false, false, nullptr},
        {"FamHex_T_str", false, false, nullptr},
        {"Fam_N_str", false, false, nullptr},
        {"Hex_N_str", false, false, nullptr},
        {"Rox_N_str", false, false, nullptr},
        {"Cy5_N_str", false, false, nullptr},
        {"Cy55_N_str", false, false, nullptr},
        {"FamHex_N_str", false, false, nullptr},
        {"method_str", false, false, nullptr},
        {"RowData_str", false, false, nullptr},
        {"Ct_str", false, false, nullptr},
        {"Cp_str", false, false, nullptr},
        {"Manual_str", false, false, nullptr},
        {"NumberHole_str", false, false, nullptr},
        {"TestLabel_str", false, false, nullptr},
        {"DimensionConc_str", false, false, nullptr},
        {"Titul_mutation_0_str", false, false, nullptr},
        {"Titul_mutation_1_str", false, false, nullptr},
        {"NumberCycle_str", false, false, nullptr},
        {"Temperature_str", true, false, nullptr},
        {"Result_str", true, true, nullptr},
        {"Research_str", true, true, nullptr},
        {"ResultSamples_str", true, true, nullptr},
        {nullptr, false, true, nullptr},  // the frame's invalid-result word
        {"Memo58_str", false, false, nullptr},
        {"Memo59_str", false, false, nullptr},
    };
    return texts;
}

// GeneralReportOwnText searches this list by key and ignores the Construction flag. Each entry
// needs a key, as the search compares it without a null test.
const std::vector<GeneralReportMessage>& GeneralReportOwnTexts() {
    static const std::vector<GeneralReportMessage> texts{
        {"mcl_str", true, true, "мкл"},
        {"storage_str", true, true, "хранение"},
        {"pause_str", true, true, "пауза"},
        {"K_plus_str", false, true, "K+"},
        {"K_minus_str", false, true, "K-"},
        {"TitulSave_str", false, true, "Сохранить результаты анализа как ..."},
        {"TitulSC_str", false, true, nullptr},
        {"TitulStandart_str", false, true, nullptr},
        {"TitulSample_str", false, true, nullptr},
        {"Form_Caption", false, false, "Создание отчета"},
        // The form's messages when an export or the printer fails.
        {"ErrorExport_str", false, false, "Не удалось сохранить отчёт в файл."},
        {"ErrorPrint_str", false, false, "Не удалось напечатать отчёт."},
    };
    return texts;
}

namespace {

// Common entries pass no section to GetMessageText; the others pass the form's name.
std::optional<std::string_view> Section(const GeneralReportMessage& m) {
    return m.Common ? std::nullopt : std::optional<std::string_view>(kGeneralReportFormName);
}

}  // namespace

// Entering each key up front means a text not yet loaded reads as empty. The entry with the null
// key is left out, since a std::string can't be made from null.
ReportTextTable::ReportTextTable() {
    for (const GeneralReportMessage& m : GeneralReportTexts())
        if (m.Key) texts_[m.Key];
}

// Looks up without inserting, unlike std::map's own operator[], so it can be const. The static
// empty string gives unknown keys something that outlives the call to refer to.
const std::string& ReportTextTable::operator[](std::string_view key) const {
    static const std::string empty;
    const auto it = texts_.find(key);
    return it == texts_.end() ? empty : it->second;
}

void ReportTextTable::Set(std::string_view key, std::string text) { texts_[std::string(key)] = std::move(text); }

// Replaces the texts of the chosen stage, including ones changed through Set, and leaves the other
// stage's texts alone.
void ReportTextTable::Load(const std::filesystem::path& file, bool construction) {
    for (const GeneralReportMessage& m : GeneralReportTexts()) {
        if (!m.Key || m.Construction != construction) continue;
        std::string text = GetMessageText(Section(m), m.Key, file);
        // An empty text counts as missing, so a language file can't blank out an entry that has a
        // built-in text.
        if (text.empty() && m.BuiltIn) text = m.BuiltIn;
        texts_[m.Key] = std::move(text);
    }
}

// Reads the file anew at each call and keeps nothing.
std::string GeneralReportOwnText(std::string_view key, const std::filesystem::path& file) {
    for (const GeneralReportMessage& m : GeneralReportOwnTexts()) {
        if (key != m.Key) continue;
        std::string text = GetMessageText(Section(m), m.Key, file);
        if (text.empty() && m.BuiltIn) text = m.BuiltIn;
        return text;
    }
    // A key outside the list gives an empty text and no error.
    return {};
}

}  // namespace lumora
