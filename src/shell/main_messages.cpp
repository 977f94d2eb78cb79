/*
 * Fills a MainFormMessages object from one table that ties a message key to a section, a member
 * and, for some rows, a Russian built-in text. BuiltInMainMessages walks the table for the
 * built-in texts alone. LocalizeMainMessages starts from that result and, when the language file
 * is sound, walks the same table again and overwrites each listed member with the file's text.
 * Both return the object by value, and the table is only read once it is built. A new message
 * therefore needs a member and one row, with no change to either loop.
 */
#include "shell/main_messages.h"

#include "shell/language_file.h"

namespace lumora {

// A row holds the key looked up in the language file, whether it belongs to the common section,
// the member that takes the text, and the built-in text or null. In every row the key is spelled
// like its member, but nothing in the code ties the two together: renaming a member leaves the
// string, and so the language files, as they were. For example, "Pause_str" with false is read
// from "MainForm_msg" and has "пауза" built in, while "FormRun_caption" with true is read from
// "Common_msg" and has null.
const std::vector<MainMessageKey>& MainMessageKeys() {
    // Built at the first call and shared by all later ones, so callers get a reference and not a
    // copy. Line breaks in the built-in texts are already real CR LF characters here. These texts
    // do not pass through ExpandLanguageEscapes, which handles the spelled-out form used in
    // language files.
    static const std::vector<MainMessageKey> keys = {
        {"Storage_str", false, &MainFormMessages::Storage_str, "хранение"},
        {"Pause_str", false, &MainFormMessages::Pause_str, "пауза"},
        {"WarmingUp_str", false, &MainFormMessages::WarmingUp_str, nullptr},
        {"Melting_str", false, &MainFormMessages::Melting_str, "плавление"},
        {"Running_str", false, &MainFormMessages::Running_str, "Многотестовый режим!"},
        {"DeviceON_str", false, &MainFormMessages::DeviceON_str, "Прибор ВКЛЮЧЕН"},
        {"DeviceOFF_str", false, &MainFormMessages::DeviceOFF_str, "Прибор ВЫКЛЮЧЕН"},
        {"ViewArchive_str", false, &MainFormMessages::ViewArchive_str, "Просмотр АРХИВА"},
        {"DeviceConnect_str", false, &MainFormMessages::DeviceConnect_str, "Внимание!  Прибор выключен или не подключен к компьютеру"},
        {"ProtocolAbsent_str", false, &MainFormMessages::ProtocolAbsent_str, "Внимание! Не заполнен протокол измерений...\r\n"},
        {"FluorAbsent_str", false, &MainFormMessages::FluorAbsent_str, nullptr},
        {"ProgramDifferent_str", false, &MainFormMessages::ProgramDifferent_str, "Внимание! Запускаемая программа амплификации отличается от программы амплификации теста(ов), используемого в текущем протоколе!\r\n"},
        {"ContinueStart_str", false, &MainFormMessages::ContinueStart_str, "Продолжить запуск программы?"},
        {"CoverOpen_str", false, &MainFormMessages::CoverOpen_str, "Внимание! В приборе не закрыта крышка термоблока...\r\nОбязательно закройте её!!!"},
        {"DeviceNotAnswer_str", false, &MainFormMessages::DeviceNotAnswer_str, nullptr},
        {"VolumePump_str", false, &MainFormMessages::VolumePump_str, "Величина обьёма рабочей смеси должна находится в диапазоне: 10 - 100 мкл"},
        {"TempLevel_0_str", false, &MainFormMessages::TempLevel_0_str, "Внимание! Продолжительность температурной полки с оптическими измерениями должна быть не менее"},
        {"RewriteProtocol_str", false, &MainFormMessages::RewriteProtocol_str, "Внимание! Во время выполнения программы внесены изменения в протокол измерений!\r\n Сохранить эти изменения в файле с результатами?"},
        {"AutoFillProtocol_str", false, &MainFormMessages::AutoFillProtocol_str, "Внимание! Необходимо, чтобы весь введённый протокол отображался на матрице термоблока!\r\n\t\t\t\tРекомендуем использовать режим автозаполнения..."},
        {"DublicateIdentificator_str", false, &MainFormMessages::DublicateIdentificator_str, nullptr},
        {"ProtocolChange_str", false, &MainFormMessages::ProtocolChange_str, "Внимание! Сохранить изменения в протоколе?"},
        {"NewProtocol_str", false, &MainFormMessages::NewProtocol_str, "Внимание! Приступить к созданию нового протокола?"},
        {"NewRunProtocol_str", false, &MainFormMessages::NewRunProtocol_str, "Внимание! В приборе выполняется программа... Перед созданием нового протокола будет остановлена текущая программа!\r\n   Приступить к созданию нового протокола?"},
        {"EditTest_str", false, &MainFormMessages::EditTest_str, "Внимание! Создание/редактирование тестов необходимо проводить до заполнения протокола!"},
        {"EditTestStep_str", false, &MainFormMessages::EditTestStep_str, "Внимание! Тесты создаются и редактируются для нового протокола: начните его кнопкой \"Новый протокол\"."},
        {"LimitTEST_str", false, &MainFormMessages::LimitTEST_str, nullptr},
        {"ValidLoadPreference_str", false, &MainFormMessages::ValidLoadPreference_str, "Внимание! Загрузка настроек успешно завершена!\r\nЧтобы новые настройки вступили в силу, необходимо перезапустить программу!"},
        {"FilePreference_str", false, &MainFormMessages::FilePreference_str, "Внимание! Заменить существующие настройки на настройки из файла *.lmc?"},
        {"SavePreferences_str", false, &MainFormMessages::SavePreferences_str, "Внимание! Сохранить текущие настройки?"},
        {"WarningAbsentMeasure_str", false, &MainFormMessages::WarningAbsentMeasure_str, nullptr},
        {"WarningOpenBlock_str", false, &MainFormMessages::WarningOpenBlock_str, nullptr},
        {"StartProgramError_str", false, &MainFormMessages::StartProgramError_str, nullptr},
        {"FullSpeed_str", false, &MainFormMessages::FullSpeed_str, nullptr},
        {"CreateFileResult_str", false, &MainFormMessages::CreateFileResult_str, nullptr},
        {"NewFileResult_str", false, &MainFormMessages::NewFileResult_str, nullptr},
        {"OnlyNewFile_str", false, &MainFormMessages::OnlyNewFile_str, nullptr},
        {"Error_WriteSD_str", false, &MainFormMessages::Error_WriteSD_str, nullptr},
        {"WarningSystemDir_str", false, &MainFormMessages::WarningSystemDir_str, nullptr},
        {"FactoryPreference_str", false, &MainFormMessages::FactoryPreference_str, "Внимание! Заменить существующие настройки на стандартные (\"заводские настройки\")?"},
        {"Error_TypeBlockGradient_str", false, &MainFormMessages::Error_TypeBlockGradient_str, nullptr},
        {"Warning_TypeBlockGradient_str", false, &MainFormMessages::Warning_TypeBlockGradient_str, nullptr},
        {"Attention_BarCode_str_2", false, &MainFormMessages::Attention_BarCode_str_2, nullptr},
        {"Attention_BarCode_str_3", false, &MainFormMessages::Attention_BarCode_str_3, nullptr},
        {"Attention_BarCode_str_4", false, &MainFormMessages::Attention_BarCode_str_4, nullptr},
        {"LostCharacters_str", false, &MainFormMessages::LostCharacters_str, "Символы, которых нет в кодовой странице 1251, будут записаны в файл результатов как \"?\":"},
        {"NoCopyResult_str", false, &MainFormMessages::NoCopyResult_str, "Ни одна копия не записана. Результаты запуска в рабочем файле:"},
        {"ResultFileExists_str", false, &MainFormMessages::ResultFileExists_str, "Файл с таким именем уже существует, он не изменится:"},
        {"NotRunFile_str", false, &MainFormMessages::NotRunFile_str, "Внимание! Файл, указанный для этого запуска, не является его файлом результатов и оставлен без изменений:"},
        {"ResultWriteFailed_str", false, &MainFormMessages::ResultWriteFailed_str, "Невозможно записать файл с результатами! Запись повторяется с каждым новым измерением:"},
        {"ResultCut_str", false, &MainFormMessages::ResultCut_str, "В файле не все измерения запуска (строк измерений записано / всего):"},
        {"NoWholeCopy_str", false, &MainFormMessages::NoWholeCopy_str, "Ни в одном файле нет всех измерений запуска! Измерения хранятся в приборе до его следующего запуска."},
        {"Attention_str", true, &MainFormMessages::Attention_str, "Внимание!"},
        {"Error_str", true, &MainFormMessages::Error_str, "Ошибка!"},
        {"FormRun_caption", true, &MainFormMessages::FormRun_caption, nullptr},
        {"FormArchive_caption", true, &MainFormMessages::FormArchive_caption, nullptr},
        {"WarningBlock_1", true, &MainFormMessages::WarningBlock_1, nullptr},
        {"Variant_1_str", true, &MainFormMessages::Variant_1_str, nullptr},
        {"Variant_2_str", true, &MainFormMessages::Variant_2_str, nullptr},
        {"AttentionRun1_str", true, &MainFormMessages::AttentionRun1_str, nullptr},
        {"AttentionRunChannels_str", true, &MainFormMessages::AttentionRunChannels_str, nullptr},
        {"AttentionRunChannels1_str", true, &MainFormMessages::AttentionRunChannels1_str, nullptr},
        {"AttentionRunChannels2_str", true, &MainFormMessages::AttentionRunChannels2_str, nullptr},
        {"Test_Exist0_str", true, &MainFormMessages::Test_Exist0_str, nullptr},
        {"Test_Exist1_str", true, &MainFormMessages::Test_Exist1_str, nullptr},
        {"Test_Exist2_str", true, &MainFormMessages::Test_Exist2_str, nullptr},
        {"Test_Limit_str", true, &MainFormMessages::Test_Limit_str, nullptr},
        {"Error_ReadParameters_str", true, &MainFormMessages::Error_ReadParameters_str, nullptr},
        {"Error_ReadExpo_str", true, &MainFormMessages::Error_ReadExpo_str, nullptr},
        {"Error_ReadGeometry_str", true, &MainFormMessages::Error_ReadGeometry_str, nullptr},
        {"Error_ReadOffsetGeometry_str", true, &MainFormMessages::Error_ReadOffsetGeometry_str, nullptr},
        {"Error_ReadProtocol_str", true, &MainFormMessages::Error_ReadProtocol_str, nullptr},
        {"Error_WriteProtocol_str", true, &MainFormMessages::Error_WriteProtocol_str, nullptr},
        {"Invalid_FormatOptical_str", true, &MainFormMessages::Invalid_FormatOptical_str, nullptr},
        {"Invalid_FormatSpectral_str", true, &MainFormMessages::Invalid_FormatSpectral_str, nullptr},
        {"Invalid_FormatUnequal_str", true, &MainFormMessages::Invalid_FormatUnequal_str, nullptr},
        {"IncorrectCrossTalkCoef_str", true, &MainFormMessages::IncorrectCrossTalkCoef_str, nullptr},
        {"Error_ReadFluorDeviceMask_str", true, &MainFormMessages::Error_ReadFluorDeviceMask_str, nullptr},
    };
    return keys;
}

MainFormMessages BuiltInMainMessages() {
    MainFormMessages messages;
    for (const auto& key : MainMessageKeys()) {
        // Null marks a row with no built-in text, and a null pointer is no string to assign from,
        // so such a member, "WarmingUp_str" for one, stays as MainFormMessages initialised it. In
        // the expression `key.member` is evaluated first, and `.*` then applies that member
        // pointer to `messages`.
        if (key.builtIn) messages.*key.member = key.builtIn;
    }
    return messages;
}

// Works in two layers: the built-in texts first, then the file's texts over them. The choice
// between them is made once for the whole set, not key by key, so a sound file supplies every
// listed message and an unusable one supplies none.
MainFormMessages LocalizeMainMessages(const std::filesystem::path& languageFile) {
    MainFormMessages messages = BuiltInMainMessages();
    // Needed because GetMessageText returns an empty string when there is no usable file: without
    // this return, a missing or damaged language file would wipe out every built-in text in the
    // loop below. Damage is not reported here; CheckLanguageFile gives its file and line.
    if (!LanguageFileExists(languageFile)) return messages;
    for (const auto& key : MainMessageKeys()) {
        // With nullopt GetMessageText reads "Common_msg", with "MainForm" it reads "MainForm_msg".
        // Neither falls back to the other, so the flag in the table must agree with the section
        // that holds the key in the language files. The optional type is written out because
        // nullopt and a plain literal have no common type for the conditional.
        const std::optional<std::string_view> form =
            key.common ? std::nullopt : std::optional<std::string_view>("MainForm");
        // The file's answer is taken as it is, with escapes already expanded. A key that a sound
        // file lacks gives an empty string, and the built-in text is not kept for it, so a
        // language file has to carry all keys of the table. Rows with a null built-in text get
        // their text only here.
        messages.*key.member = GetMessageText(form, key.key, languageFile);
    }
    return messages;
}

}  // namespace lumora
