/*
 * Looks up the interpretation's messages by key and gathers a set of them into one structure. A
 * text comes from the language file if it has one, then from the built-in wording in the message
 * table, and is otherwise empty. The table also decides whether a key is looked up as a common
 * message or under the interpretation form.
 */
#include "interpretation/interpretation_texts.h"

#include "shell/language_file.h"

namespace lumora {

const std::vector<InterpretationMessage>& InterpretationMessages() {
    // Built once on the first call and shared afterwards, so the returned reference stays valid. A
    // null second field means the message has no built-in wording.
    static const std::vector<InterpretationMessage> messages{
        {"MultiLangValue_str", nullptr, true},
        {"MarkerLocateWarning_str", nullptr, false},
        {"DuplicateIdentificator_1_str", nullptr, false},
        {"InvalidTestSettings_str",
         "Настройки этих тестов отсутствуют или выходят за допустимые пределы, их результаты показаны не полностью:", false},
        {"Unknown_str", nullptr, false},
        {"PositiveResult_str", nullptr, false},
        {"BK_str", nullptr, false},
        {"KBM_str", nullptr, false},
        {"Marker_str", nullptr, false},
        {"AZF_SRY_str", nullptr, false},
        // The flora groups of the biocenosis kits, read from the kit's own language file.
        {"MIKOPLAZMA_str", nullptr, true},
        {"F_ANAEROB_str", nullptr, true},
        {"O_ANAEROB_str", nullptr, true},
    };
    return messages;
}

std::string InterpretationText(std::string_view key, const std::filesystem::path& languageFile) {
    const InterpretationMessage* message = nullptr;
    for (const auto& m : InterpretationMessages())
        if (key == m.Key) message = &m;
    if (!languageFile.empty()) {
        // A key that is not in the table is still looked up, as a message of the form.
        const bool common = message && message->Common;
        std::string text = GetMessageText(common ? std::nullopt : std::optional<std::string_view>(kInterpretationFormName),
                                          key, languageFile);
        if (!text.empty()) return text;
    }
    // The null check matters because a std::string must not be built from a null pointer.
    return message && message->BuiltIn ? message->BuiltIn : "";
}

// The three flora group keys are not loaded here; their texts are fetched through
// InterpretationText with the kit's file.
InterpretationTexts LocalizeInterpretationTexts(const std::filesystem::path& file) {
    InterpretationTexts t;
    t.MultiLangValue = InterpretationText("MultiLangValue_str", file);
    t.MarkerLocateWarning = InterpretationText("MarkerLocateWarning_str", file);
    t.DuplicateIdentificator1 = InterpretationText("DuplicateIdentificator_1_str", file);
    t.InvalidTestSettings = InterpretationText("InvalidTestSettings_str", file);
    t.Unknown = InterpretationText("Unknown_str", file);
    t.PositiveResult = InterpretationText("PositiveResult_str", file);
    t.Bk = InterpretationText("BK_str", file);
    t.Kbm = InterpretationText("KBM_str", file);
    t.Marker = InterpretationText("Marker_str", file);
    t.AzfSry = InterpretationText("AZF_SRY_str", file);
    return t;
}

}  // namespace lumora
