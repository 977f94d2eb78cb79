/*
 * Keeps the dialogs' texts in one table that ties a form and a key to a struct member and a
 * built-in Russian text. Filling a record is then one walk over the table through pointers to
 * members: first with the built-in texts, then, when a language file exists, with what it gives
 * for the same rows. A text added to the struct stays empty until it has a row here.
 */
#include "testdefs/test_management_texts.h"

#include <optional>

#include "shell/language_file.h"

namespace lumora {

const std::vector<TestManagementTextKey>& TestManagementTextKeys() {
    using T = TestManagementTexts;
    // Built once, on the first call, and shared by reference afterwards. Form_Caption stands in
    // three rows, so a key identifies a text only together with its form.
    static const std::vector<TestManagementTextKey> keys = {
        {nullptr, "Attention_str", &T::Attention_str, "Внимание!"},
        {nullptr, "OnlyRead_str", &T::OnlyRead_str, "файл тестов доступен только для чтения!"},
        {nullptr, "Guest_str", &T::Guest_str, "Гость"},
        {kEditTestFormName, "Form_Caption", &T::EditTest_Caption, "Редактировать тест"},
        {kEditTestFormName, "DeleteTest_str", &T::DeleteTest_str, "Внимание! Удалить текущий тест?"},
        {kEditTestFormName, "Attention_Test_str", &T::Attention_Test_str, "Внимание! Тест"},
        {kEditTestFormName, "tmp0_str", &T::tmp0_str, "входит в состав мультитеста"},
        {kEditTestFormName, "CopyDamaged_str", &T::CopyDamaged_str,
         "Тест %1 не удалось прочитать из файла тестов; его нельзя скопировать."},
        {kNewNameTestFormName, "Form_Caption", &T::NewName_Caption, "Введите имя нового теста"},
        {kNewNameTestFormName, "Title_str", &T::NewName_Title, "Имя нового теста"},
        {kNewNameTestFormName, "TestExist_str", &T::TestExist_str, "Внимание! Тест с таким именем уже существует..."},
        {kNewNameTestFormName, "NameCodePage_str", &T::NameCodePage_str,
         "В имени \"%1\" есть знаки, которые файл тестов не может сохранить."},
        {kManagerTestsFormName, "Form_Caption", &T::Manager_Caption, "Копировать группы тестов"},
        {kManagerTestsFormName, "SaveCopy_str", &T::SaveCopy_str, "Тесты скопированы."},
        {kManagerTestsFormName, "ForAllUsers_str", &T::ForAllUsers_str, "Для всех пользователей"},
        {kManagerTestsFormName, "FromIniFile_str", &T::FromIniFile_str, "Из файла..."},
        {kManagerTestsFormName, "ToIniFile_str", &T::ToIniFile_str, "В файл..."},
        {kManagerTestsFormName, "UnsafeOperator_str", &T::UnsafeOperator_str,
         "Имя оператора \"%1\" не может быть частью имени файла; его файл тестов не открывается."},
        {kManagerTestsFormName, "SameTestTwice_str", &T::SameTestTwice_str,
         "Разделы [%1] и [%2] описывают один и тот же тест (имя и версию)."},
        {kManagerTestsFormName, "NothingCopied_str", &T::NothingCopied_str, "Ничего не скопировано."},
    };
    return keys;
}

TestManagementTexts BuiltInTestManagementTexts() {
    TestManagementTexts texts;
    // A row without a built-in text leaves its member empty; assigning a null pointer to a
    // std::string would be undefined.
    for (const auto& key : TestManagementTextKeys())
        if (key.BuiltIn) texts.*key.Member = key.BuiltIn;
    return texts;
}

TestManagementTexts LoadTestManagementTexts(const std::filesystem::path& languageFile) {
    TestManagementTexts texts = BuiltInTestManagementTexts();
    if (!LanguageFileExists(languageFile)) return texts;
    for (const auto& key : TestManagementTextKeys()) {
        // The common section is asked for with nullopt, since a string_view must not be made from
        // a null pointer.
        const std::optional<std::string_view> form =
            key.Form ? std::optional<std::string_view>(key.Form) : std::nullopt;
        texts.*key.Member = GetMessageText(form, key.Key, languageFile);
    }
    return texts;
}

// The limit text comes from the caller because TestManagementTexts has no member for it. An empty
// NothingCopied_str is allowed: the copy then leaves out its closing line.
SectionCopyTexts CopyTextsOf(const TestManagementTexts& texts, const std::string& testLimitText) {
    SectionCopyTexts copy;
    copy.Test_Limit_str = testLimitText;
    copy.OnlyRead_str = texts.OnlyRead_str;
    copy.SameTestTwice_str = texts.SameTestTwice_str;
    copy.NothingCopied_str = texts.NothingCopied_str;
    return copy;
}

}  // namespace lumora
