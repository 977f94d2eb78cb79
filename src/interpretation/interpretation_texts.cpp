#include "interpretation/interpretation_texts.h"

#include "shell/language_file.h"

namespace lumora {

const std::vector<InterpretationMessage>& InterpretationMessages() {
    static const std::vector<InterpretationMessage> messages{
        {"MultiLangValue_str", nullptr, true},
        {"MarkerLocateWarning_str", nullptr, false},
        {"DuplicateIdentificator_1_str", nullptr, false},
        {"InvalidTestSettings_str",
         "Настройки этих тестов отсутствуют или выходят за допустимые пределы, их результаты показаны не полностью:", false},
    };
    return messages;
}

std::string InterpretationText(std::string_view key, const std::filesystem::path& languageFile) {
    const InterpretationMessage* message = nullptr;
    for (const auto& m : InterpretationMessages())
        if (key == m.Key) message = &m;
    if (!languageFile.empty()) {
        const bool common = message && message->Common;
        std::string text = GetMessageText(common ? std::nullopt : std::optional<std::string_view>(kInterpretationFormName),
                                          key, languageFile);
        if (!text.empty()) return text;
    }
    return message && message->BuiltIn ? message->BuiltIn : "";
}

InterpretationTexts LocalizeInterpretationTexts(const std::filesystem::path& file) {
    InterpretationTexts t;
    t.MultiLangValue = InterpretationText("MultiLangValue_str", file);
    t.MarkerLocateWarning = InterpretationText("MarkerLocateWarning_str", file);
    t.DuplicateIdentificator1 = InterpretationText("DuplicateIdentificator_1_str", file);
    t.InvalidTestSettings = InterpretationText("InvalidTestSettings_str", file);
    return t;
}

}  // namespace lumora
