/*
 * Supplies the protocol frame's texts from a built-in set or from a language file read through
 * GetMessageText. One table pairs message keys with members of ProtocolFrameTexts, and both the
 * loader and the key listing walk it, so a message added there reaches both. The grid titles, the
 * hints and the two style captions are outside that table, and each function names them by hand.
 * The last function holds the built-in item names of the analysis-type combos, whose meaning lies
 * in their position.
 */
#include "protocol/protocol_texts.h"

#include <utility>

#include "shell/language_file.h"
#include "shell/text_lines.h"

namespace lumora {

namespace {

using TextMember = std::string ProtocolFrameTexts::*;

// Pointers to members let one loop read or write any message text without naming it. The list is
// built on the first call and then shared, and its order is the order in which ProtocolMessageKeys
// returns the messages.
const std::vector<std::pair<const char*, TextMember>>& TextKeys() {
    static const std::vector<std::pair<const char*, TextMember>> keys = {
        {"Specific", &ProtocolFrameTexts::Specific},
        {"Init_ctrl", &ProtocolFrameTexts::Init_ctrl},
        {"Control+", &ProtocolFrameTexts::ControlPlus},
        {"Control-", &ProtocolFrameTexts::ControlMinus},
        {"Standart_str", &ProtocolFrameTexts::Standart_str},
        {"Sample_str", &ProtocolFrameTexts::Sample_str},
        {"C+", &ProtocolFrameTexts::CPlus},
        {"C-", &ProtocolFrameTexts::CMinus},
        {"new_Sample", &ProtocolFrameTexts::new_Sample},
        {"PasteColumns_str", &ProtocolFrameTexts::PasteColumns_str},
        {"Variant_1_str", &ProtocolFrameTexts::Variant_1_str},
        {"Variant_2_str", &ProtocolFrameTexts::Variant_2_str},
        {"BiocenoseNames_str", &ProtocolFrameTexts::BiocenoseNames_str},
        {"BiocenoseComments_str", &ProtocolFrameTexts::BiocenoseComments_str},
        {"ErrorImportFormat_str", &ProtocolFrameTexts::ErrorImportFormat_str},
        {"TestAbsent_str", &ProtocolFrameTexts::TestAbsent_str},
        {"ReplaceTests_str", &ProtocolFrameTexts::ReplaceTests_str},
        {"Continue_str", &ProtocolFrameTexts::Continue_str},
        {"OpenImport_str", &ProtocolFrameTexts::OpenImport_str},
        {"AbsentResearch_str", &ProtocolFrameTexts::AbsentResearch_str},
        {"Warning_OperatorProfile_str", &ProtocolFrameTexts::Warning_OperatorProfile_str},
        {"AbsentTest_str", &ProtocolFrameTexts::AbsentTest_str},
        {"Warning_ProtocolFormat_str_0", &ProtocolFrameTexts::Warning_ProtocolFormat_str_0},
        {"Warning_ProtocolFormat_str_1", &ProtocolFrameTexts::Warning_ProtocolFormat_str_1},
        {"Warning_NotEqualProgram_str", &ProtocolFrameTexts::Warning_NotEqualProgram_str},
        {"NoTests_str", &ProtocolFrameTexts::NoTests_str},
        {"TestsGone_str", &ProtocolFrameTexts::TestsGone_str},
        {"RunTestsAbsent_str", &ProtocolFrameTexts::RunTestsAbsent_str},
        {"ReloadTestsStep_str", &ProtocolFrameTexts::ReloadTestsStep_str},
        {"NamesNotHeld_str", &ProtocolFrameTexts::NamesNotHeld_str},
        {"PasteNotHeld_str", &ProtocolFrameTexts::PasteNotHeld_str},
    };
    return keys;
}

}  // namespace

// Only the titles and hints are set here: the message texts are those of a default-constructed
// ProtocolFrameTexts, both style captions stay empty and FromFile stays false.
ProtocolLanguage BuiltInProtocolLanguage() {
    ProtocolLanguage l;
    // These are text lines, not columns: the tube type heading takes two of them, so from entry 6
    // on the index runs one ahead of the column. "Fam" is entry 8 but heads column 7.
    l.GridTitles = {"",    "№",        "Идентификатор", "R",   "Тест", "Тип", "пробирки",
                    "Концентрация", "Fam", "Hex", "Rox", "Cy5", "Cy5.5"};
    // ProtocolGridHint picks hints by index, so the order is fixed: entry 0 belongs to the
    // duplicate button, and entry 7 serves all the channel columns.
    l.GridHints = {"Добавить дубль",         "Порядковый номер пробирки", "Идентификатор пробирки",
                   "\t\t   Признак блока дублей пробирок", "Имя теста", "Тип пробирки",
                   "Начальная концентрация", "\t\t   Тип флюорофора"};
    return l;
}

// The titles and hints are listed with an empty default even though BuiltInProtocolLanguage fills
// both lists.
std::vector<std::pair<std::string, std::string>> ProtocolMessageKeys() {
    const ProtocolLanguage builtIn = BuiltInProtocolLanguage();
    std::vector<std::pair<std::string, std::string>> keys;
    for (const auto& [key, member] : TextKeys()) keys.emplace_back(key, builtIn.Texts.*member);
    keys.emplace_back("Grid_Protocol_titul", "");
    keys.emplace_back("Grid_Protocol_hint", "");
    keys.emplace_back("Add_style_caption", builtIn.AddStyleCaption);
    keys.emplace_back("Format_style_caption", builtIn.FormatStyleCaption);
    return keys;
}

// The pairs here are (form, key), while ProtocolMessageKeys returns (key, text) in the same type,
// so the compiler can't catch a mix-up. The form is needed because Form_Caption occurs under both
// dialogs.
std::vector<std::pair<std::string, std::string>> PlateDialogMessageKeys() {
    return {{"Table_Test", "Form_Caption"},
            {"Table_Test", "LocateTubes_str"},
            {"Form_MultiTest", "Form_Caption"},
            {"Form_MultiTest", "identificator_str"}};
}

// The existence test decides for the whole set: once the file exists there is no fallback for a
// single key, and whatever GetMessageText returns replaces the built-in text. FromFile therefore
// tells that the file was there, not that it held every key.
ProtocolLanguage LoadProtocolLanguage(const std::filesystem::path& languageFile) {
    ProtocolLanguage l = BuiltInProtocolLanguage();
    if (!LanguageFileExists(languageFile)) return l;
    l.FromFile = true;
    for (const auto& [key, member] : TextKeys())
        l.Texts.*member = GetMessageText(kProtocolFrameName, key, languageFile);
    // The number of lines in the file's text sets the size of both lists, so a reader can't count
    // on the built-in 13 titles and 8 hints.
    l.GridTitles = SplitLines(GetMessageText(kProtocolFrameName, "Grid_Protocol_titul", languageFile));
    l.GridHints = SplitLines(GetMessageText(kProtocolFrameName, "Grid_Protocol_hint", languageFile));
    l.AddStyleCaption = GetMessageText(kProtocolFrameName, "Add_style_caption", languageFile);
    l.FormatStyleCaption = GetMessageText(kProtocolFrameName, "Format_style_caption", languageFile);
    return l;
}

}  // namespace lumora

namespace lumora {

// Separators take an index too: item 0 is the qualitative analysis, 1 a separator, 2 the
// quantitative one. Inserting or removing an entry shifts the later ones away from their codes.
// Look items up by index, not by text, since the same name stands at both 7 and 27.
const std::vector<std::string>& AnalysisItemNames() {
    static const std::string sep = "--------------------";
    static const std::vector<std::string> names = {
        "   Качественный", sep, "   Количественный", "   Количественный с ВК", sep, "   Относительный",
        "   Относительный (2)", "   Относительный с нормировкой", sep, "   Кривая плавления", sep,
        "   Полиморфизм (один краситель)", "   Полиморфизм (два красителя)", "   Полиморфизм по плавлению",
        "   Полиморфизм по плавлению (1)", "   Полиморфизм по плавлению со стандартами", "   HLA", "   HLA DQ",
        "   RhD", "   Пол", sep, "   ГМО", sep, "   Биоценоз", "   Качественный пакет", "   ВПЧ", sep,
        "   Относительный с нормировкой", sep, "   AZF", sep, "   Иммунитет", sep, "   SNP", sep, "   Cp_All"};
    return names;
}

}  // namespace lumora
