/*
 * Holds the on-line frame's texts as tables and fills the message struct from them. Each row of
 * the first table ties a language key to a member pointer, so LocalizeOnLineMessages needs one
 * loop per pass instead of one assignment per text: first the built-in texts, then the language
 * file over them. The second table does the same pairing by form and key for the separate windows;
 * it is only handed out here and takes no part in that filling.
 */
#include "run/online_messages.h"

#include "shell/language_file.h"

namespace lumora {

// A new text needs both a member in OnLineMessages and a row here, because a member without a row
// is touched by neither pass of LocalizeOnLineMessages.
const std::vector<OnLineMessageKey>& OnLineMessageKeys() {
    using M = OnLineMessages;
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the returned reference.
    static const std::vector<OnLineMessageKey> keys = {
        {"BottomAxis_str", false, &M::BottomAxisTitle, "Номер цикла"},
        {"Pause_str", false, &M::Pause_str, "Пауза"},
        {"Storage_str", false, &M::Storage_str, "Хранение"},
        {"WarmingUp_str", false, &M::WarmingUp_str, nullptr},
        {"PauseRun_str", false, &M::PauseRun_str, "Приостановить выполнение программы"},
        {"ContinueRun_str", false, &M::ContinueRun_str, "Продолжить выполнение программы"},
        {"Continue_str", false, &M::Continue_str, "Продолжить"},
        {"StopMsg_0_str", false, &M::StopMsg_0_str,
         "Программа завершила своё выполнение! Оператор может перейти к анализу оптических измерений!"},
        {"StopMsg_1_str", false, &M::StopMsg_1_str,
         "В приборе выполняется программа! Завершить досрочно её выполнение и перейти к анализу "
         "результатов?\r\n(в противном случае перейти к созданию нового протокола)"},
        {"StopMsg_2_str", false, &M::StopMsg_2_str,
         "Программа завершила своё выполнение и находится в режиме хранения!\r\nОператор может перейти к анализу "
         "оптических измерений!"},
        {"StopMsg_3_str", false, &M::StopMsg_3_str,
         "Запущенная программа в приборе прекратила своё выполнение!\r\nНеобходимо перейти к созданию нового "
         "протокола..."},
        {"RemainedCycles_str", false, &M::RemainedCycles_str,
         "Внимание! Вы решили пропустить все оставшиеся циклы в текущем блоке! \rПродолжить выполнение этой "
         "процедуры?"},
        {"OkRemain_str", false, &M::OkRemain_str,
         "Внимание! Запущенная процедура по пропуску циклов выполнена успешно! \r\t\t(Замечание: пройдёт ещё как "
         "минимум один цикл текущего блока...)"},
        {"AddCycles_0_str", false, &M::AddCycles_0_str, "Внимание! Вы решили добавить"},
        {"AddCycles_1_str", false, &M::AddCycles_1_str,
         "цикла(ов) в текущем блоке! \rПродолжить выполнение этой процедуры?"},
        {"CurrentTemperature_str", false, &M::CurrentTemperature_str, "Текущая температура:"},
        {"RejimeOffDevice_str", false, &M::RejimeOffDevice_str, nullptr},
        {"WarningRUN_str", false, &M::WarningRUN_str, nullptr},
        {"StopMsg_Error_str", false, &M::StopMsg_Error_str, nullptr},
        {"EmergencyMsg_Error_str", false, &M::EmergencyMsg_Error_str, nullptr},
        {"InValid_Data_str", false, &M::InValid_Data_str, nullptr},
        {"Comments_str", false, &M::Comments_str, "Комментарии"},
        {"Attention_str", true, &M::Attention_str, "Внимание!"},
    };
    return keys;
}

// Only form and key together identify a row, since "Form_Caption" occurs once for each of the
// three forms.
const std::vector<OnLineWindowMessageKey>& OnLineWindowMessageKeys() {
    static const std::vector<OnLineWindowMessageKey> keys = {
        {"Histogramma_Form", "Form_Caption", "Распределение оптических данных по термоблоку"},
        {"Histogramma_Form", "Channel_str", "Текущие значения канала"},
        {"Form_Information", "Form_Caption", "Информация"},
        {"Form_Information", "NameProgram_str", "Имя программы"},
        {"Form_Information", "UseDTnorm_str", "Применена dT нормировка!"},
        {"VideoOnline_Form", "Form_Caption", "Текущее видеоизображение"},
    };
    return keys;
}

void LocalizeOnLineMessages(OnLineMessages& texts, const std::filesystem::path& languageFile) {
    // The null check is needed because a std::string must not be assigned from a null pointer;
    // rows without a built-in text start out empty.
    for (const auto& key : OnLineMessageKeys()) texts.*key.member = key.builtIn ? key.builtIn : "";
    if (!LanguageFileExists(languageFile)) return;
    for (const auto& key : OnLineMessageKeys()) {
        // No form name is passed for a common key, which is how "Attention_str" is looked up
        // outside the frame's own section.
        const std::optional<std::string_view> form =
            key.common ? std::nullopt : std::optional<std::string_view>(kOnLineFrameName);
        // Overwrites unconditionally, so once the file exists the built-in text no longer stands
        // in for a single missing key.
        texts.*key.member = GetMessageText(form, key.key, languageFile);
    }
}

}  // namespace lumora
