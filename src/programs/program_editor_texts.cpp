/*
 * Fills an EditorTexts record by asking a supplied function for the text of each table entry it
 * needs. EditorMessages holds the table; TextsFrom looks a key up there and passes the matching
 * row to the function. BuiltInEditorTexts supplies one that returns the row's own string,
 * LoadEditorTexts one that reads the language file, so both fill the same fields by the same path.
 * A new text therefore needs a table row, a record field and an assignment in TextsFrom.
 */
#include "programs/program_editor_texts.h"

#include <functional>
#include <optional>

#include "shell/language_file.h"
#include "shell/text_lines.h"

namespace lumora {

namespace {

// Index i holds the key for Hints[i]. The loop in TextsFrom is bounded by the size of Hints, so
// both arrays must grow together.
constexpr const char* kHintKeys[9] = {"Hint_1", "Hint_2", "Hint_3", "Hint_4", "Hint_5",
                                      "Hint_6", "Hint_7", "Hint_8", "Hint_9"};

}  // namespace

const std::vector<EditorMessage>& EditorMessages() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Rows that omit the third value get Common = false.
    static const std::vector<EditorMessage> messages = {
        {"FirstLine_str", "блока\r\nТемпература\r\nМин\r\nСек\r\nПовторы"},
        {"pause_str", "пауза"},
        {"storage_str", "хранение"},
        {"melting_str", "Кривая плавления"},
        {"Attention_str", "Внимание!"},
        {"SaveChange_str", "Сохранить изменения в программе амплификации?"},
        {"LengthName_str", "Имя программы должно содержать не более 14 символов!"},
        {"LangName_str", "Имя программы должно содержать только латинские буквы, цифры и знаки!"},
        {"Attention_Grad384_str", "Температурный перепад не используется в приборе на 384 лунки!"},
        {"Hint_1", "Номер блока"},
        {"Hint_2", "Температура уровня, °C"},
        {"Hint_3", "Время уровня: минуты"},
        {"Hint_4", "Время уровня: секунды"},
        {"Hint_5", "Число повторов блока"},
        {"Hint_6", "Оптическое измерение на уровне"},
        {"Hint_7", "Температурный перепад по матрице"},
        {"Hint_8", "Инкремент по времени, сек за цикл"},
        {"Hint_9", "Инкремент по температуре, °C за цикл"},
        {"Form_Caption", "Редактор программ амплификации"},
        {"Temperature_str", "Температура"},
        {"NameProgram_str", "Введите имя программы"},
        {"SelectFile_str", "Укажите файл для сохранения программы амплификации"},
        {"ProgramAmpl_str", "Программа амплификации", true},
    };
    return messages;
}

namespace {

EditorTexts TextsFrom(const std::function<std::string(const EditorMessage&)>& text) {
    EditorTexts t;
    // Comparing as string_view matches characters, not pointers. A key without a table row gives
    // an empty text and no error, so a misspelt key shows up only as a blank.
    auto get = [&](const char* key) {
        for (const auto& m : EditorMessages())
            if (std::string_view(m.Key) == key) return text(m);
        return std::string();
    };
    // One message carries all five column headers, one per line. Three lines would fill indexes 0
    // to 2 and leave 3 and 4 empty; lines beyond the fifth are ignored.
    const auto lines = SplitLines(get("FirstLine_str"));
    for (std::size_t i = 0; i < t.FirstLine_str.size(); ++i)
        t.FirstLine_str[i] = i < lines.size() ? lines[i] : std::string();
    t.pause_str = get("pause_str");
    t.storage_str = get("storage_str");
    t.melting_str = get("melting_str");
    t.Attention_str = get("Attention_str");
    t.SaveChange_str = get("SaveChange_str");
    t.LengthName_str = get("LengthName_str");
    t.LangName_str = get("LangName_str");
    t.Attention_Grad384_str = get("Attention_Grad384_str");
    for (std::size_t i = 0; i < t.Hints.size(); ++i) t.Hints[i] = get(kHintKeys[i]);
    t.Form_Caption = get("Form_Caption");
    t.Temperature_str = get("Temperature_str");
    t.NameProgram_str = get("NameProgram_str");
    t.ProgramAmpl_str = get("ProgramAmpl_str");
    t.SelectFile_str = get("SelectFile_str");
    return t;
}

}  // namespace

EditorTexts BuiltInEditorTexts() {
    return TextsFrom([](const EditorMessage& m) { return std::string(m.BuiltIn); });
}

EditorTexts LoadEditorTexts(const std::filesystem::path& languageFile) {
    if (!LanguageFileExists(languageFile)) return BuiltInEditorTexts();
    return TextsFrom([&](const EditorMessage& m) {
        // A Common row passes no form name. The explicit optional type is needed because nullopt
        // and a plain string pointer have no common type in a conditional expression.
        const std::optional<std::string_view> form =
            m.Common ? std::nullopt : std::optional<std::string_view>(kEditorFormName);
        return GetMessageText(form, m.Key, languageFile);
    });
}

}  // namespace lumora
