/*
 * Fills a TestEditorTexts from one table that ties each key to a struct member, a section and an
 * optional built-in text. Both loaders walk that table, so a text is added by giving the struct a
 * member and the table a row; a member without a row would stay empty. Loading starts from the
 * built-in texts and then lets an existing language file replace them.
 */
#include "testdefs/test_editor_texts.h"

#include <optional>

#include "shell/language_file.h"

namespace lumora {

const std::vector<TestEditorTextKey>& TestEditorTextKeys() {
    using T = TestEditorTexts;
    // Built once, on the first call, and shared by reference afterwards. The pointers to members
    // let the loaders assign each text in a loop instead of naming every field. Rows marked true
    // are read from the common section, and nullptr means that the text stays empty without a
    // language file. The %1 marks are kept as they are here, for whoever shows the message to fill
    // in.
    static const std::vector<TestEditorTextKey> keys = {
        {"Box_Fam_str", false, &T::Box_Fam_str, "Специфика\r\nВК\r\nотсутствует"},
        {"Specific_str", false, &T::Specific_str, "Специфика"},
        {"IC_str", false, &T::IC_str, "ВК"},
        {"Standart_str", true, &T::Standart_str, "Стандарт"},
        {"format_str", false, &T::format_str, "Формат:"},
        {"Variant_1_str", true, &T::Variant_1_str, nullptr},
        {"Variant_2_str", true, &T::Variant_2_str, nullptr},
        {"Type_TubeRHD_str", false, &T::Type_TubeRHD_str, nullptr},
        {"Type_TubeGender_str", false, &T::Type_TubeGender_str, nullptr},
        {"Type_TubeQP_str", false, &T::Type_TubeQP_str, nullptr},
        {"Type_TubeImmunity_str", false, &T::Type_TubeImmunity_str, nullptr},
        {"Type_TubeHPV_str", false, &T::Type_TubeHPV_str, nullptr},
        {"Type_TubeHLA_str", false, &T::Type_TubeHLA_str, nullptr},
        {"Type_TubeAZF_str", false, &T::Type_TubeAZF_str, nullptr},
        {"default_str", true, &T::default_str, nullptr},
        {"NameResearch_str", false, &T::NameResearch_str, "Исследование"},
        {"NameAlgorithm_str", false, &T::NameAlgorithm_str, nullptr},
        {"NullStandart_str", false, &T::NullStandart_str, nullptr},
        {"MethodIsAbsent_str", false, &T::MethodIsAbsent_str, nullptr},
        {"ProgramIsAbsent_str_0", false, &T::ProgramIsAbsent_str_0, nullptr},
        {"ProgramIsAbsent_str_1", false, &T::ProgramIsAbsent_str_1, nullptr},
        {"Attention_0_str", false, &T::Attention_0_str, nullptr},
        {"Form_Caption", false, &T::Form_Caption, "Тест"},
        {"ChangedOnDiskAsk_str", false, &T::ChangedOnDiskAsk_str,
         "Файл тестов %1 был изменён другой программой после того, как редактор его прочитал.\r\n"
         "Заменить файл тестами редактора? Нет: ничего не сохраняется, редактор остаётся открытым."},
        {"NameExists_str", false, &T::NameExists_str,
         "Тест с именем и версией \"%1\" уже есть. Имя теста не изменено."},
        {"NameEmpty_str", false, &T::NameEmpty_str, "Имя теста не может быть пустым. Имя теста не изменено."},
        {"NameCodePage_str", false, &T::NameCodePage_str,
         "В имени \"%1\" есть знаки, которые файл тестов не может сохранить. Имя теста не изменено."},
        {"DamagedTest_str", false, &T::DamagedTest_str,
         "Этот тест не удалось прочитать, он сохраняется в файле без изменений:\r\n%1"},
    };
    return keys;
}

TestEditorTexts BuiltInTestEditorTexts() {
    TestEditorTexts texts;
    // The null test is required, since assigning a null pointer to a std::string is undefined
    // behaviour.
    for (const auto& key : TestEditorTextKeys())
        if (key.BuiltIn) texts.*key.Member = key.BuiltIn;
    return texts;
}

TestEditorTexts LoadTestEditorTexts(const std::filesystem::path& languageFile) {
    TestEditorTexts texts = BuiltInTestEditorTexts();
    // Without a language file the built-in texts are the final result.
    if (!LanguageFileExists(languageFile)) return texts;
    // Every member is overwritten, so once the file exists no built-in text serves as a fallback
    // for a single key.
    for (const auto& key : TestEditorTextKeys()) {
        // No form name selects the common section: "Standart_str" is looked up without one,
        // "IC_str" under "TestSystem_Form".
        const std::optional<std::string_view> form =
            key.Common ? std::nullopt : std::optional<std::string_view>(kTestEditorFormName);
        texts.*key.Member = GetMessageText(form, key.Key, languageFile);
    }
    return texts;
}

}  // namespace lumora
