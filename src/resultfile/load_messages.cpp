/*
 * Supplies the wording of the message boxes shown while a result file loads. AnalysisFrameText is
 * the common lookup: it tries the language file first and falls back on the built-in table.
 * ReaderMessageBox takes one message of the reader, a kind with its names, line and counts, and
 * joins the looked-up pieces into a caption, an icon and a finished sentence. NewerVersionText
 * does the same for a file that needs a newer program. The constant table is the only shared
 * state, so the functions can be called in any order.
 */
#include "resultfile/load_messages.h"

#include <cstdio>

#include "shell/language_file.h"
#include "testdefs/tests_file_context.h"

namespace lumora {

// The table is built at the first call and handed out by reference afterwards. %1 and %2 mark the
// places FormatMessage fills, so a translation has to keep both. Brackets, colons and line breaks
// at the edges of a text belong to it, because ReaderMessageBox joins such pieces directly around
// names and serials.
const std::vector<AnalysisFrameMessage>& AnalysisFrameMessages() {
    static const std::vector<AnalysisFrameMessage> messages{
        {"Attention_str", "Внимание!"},
        {"OpenFileResult_str", "Укажите файл с результатами оптических измерений"},
        {"OpenProtocol_str", "Укажите файл с результатами, протокол которого нужно открыть"},
        {"Filter_0_str", "Протокол из файла с результатами"},
        {"Filter_1_str", "Результаты оптических измерений"},
        {"Variant_1_str", "Вар_1"},
        {"Variant_2_str", "Вар_2"},
        {"AllTest_str", "Все тесты"},
        {"Hint_MultiTest_0", "Показаны результаты всех тестов протокола"},
        {"UpdateVersion_str", "Файл записан более новой версией программы. Для его открытия обновите программу до версии"},
        {"LoadProtocol_str", "Протокол не загружен: не все тесты шаблона есть в списке тестов программы!"},
        {"TestAbsent_str", "Отсутствует тест:"},
        {"TubeTestAbsent_str", "Тест этих пробирок отсутствует в файле, они показаны по первому тесту файла:"},
        {"InValid_Data_str", "Внимание! Часть строк оптических измерений файла повреждена, эти строки пропущены."},
        {"CutMeasurementLine_str", "строка измерений не полна и не использована; запуск заканчивается последним целым измерением перед ней."},
        {"DamagedMeasurementLine_str", "значение строки измерений не число или вне диапазона; строка не использована, запуск заканчивается последним целым измерением перед ней."},
        {"UnusedMeasurementLines_str", "Не использовано строк измерений: %1 из %2."},
        {"CutMeasurement_str", "файл заканчивается внутри этого измерения; его строки не использованы, запуск заканчивается последним целым измерением перед ним."},
        {"ShortRun_str", "файл заканчивается после измерения %1 из %2 по программе, и в нём нет отметки об окончании запуска (печати его конца): запуск оборван."},
        {"UnmarkedMeltingMeasurements_str", "измерения плавления без отметки в первой строке не использованы как плавление: %1 из %2."},
        {"InValid_NegativeResult_0_str", "Внимание! В конце программы растёт флуоресценция пробирок:"},
        {"InValid_NegativeResult_1_str", "Отрицательные результаты этих пробирок недостоверны!"},
        {"WarningDeviceChannels1_str", "Внимание! Каналы, не активные в приборе ("},
        {"WarningDeviceChannels2_str", "):"},
        {"WarningDeviceChannels3_str", ".\r\nРезультаты в этих каналах недостоверны!"},
        {"WarningDeviceChannels_Pro_str", "Внимание! Нет оптических измерений в каналах протокола:"},
        {"WarningSC_str", "Отсутствуют данные для определения \"Стандартной кривой\"!"},
        {"MeasureAbsent_str", "В приборе нет оптических измерений!"},
        {"StandardsNotKnown_str", "Внимание! Файла результатов этого запуска нет на компьютере: концентрации стандартов неизвестны."},
        {"OpenFileResultAdd_str", "Открыть файл результатов с дополнительными стандартами"},
        {"AddStandartsAbsent_str", "Внимание! Отсутствуют дополнительные стандарты..."},
    };
    return messages;
}

// An empty path skips the language file, and an empty text from it counts as a missing one, so a
// key that is in the table still gets its built-in wording.
std::string AnalysisFrameText(std::string_view key, const std::filesystem::path& languageFile) {
    if (!languageFile.empty()) {
        std::string text = GetMessageText(std::string_view(kAnalysisFrameName), key, languageFile);
        if (!text.empty()) return text;
    }
    // A linear search that compares the characters of the keys, not their addresses; upper and
    // lower case differ.
    for (const auto& m : AnalysisFrameMessages()) {
        if (key == m.Key) return m.BuiltIn;
    }
    return {};
}

// Each kind reads only the message fields it needs, so the meaning of Unused and Total depends on
// the kind. An empty result tells the caller to show no box for this message.
std::optional<LoadMessageBox> ReaderMessageBox(const ResultLoadMessage& message, const std::filesystem::path& file,
                                               int idLang) {
    auto text = [&](std::string_view key) { return AnalysisFrameText(key, file); };
    LoadMessageBox box;
    box.Caption = text("Attention_str");
    switch (message.kind) {
        case ResultLoadMessage::Kind::DeviceChannelsMissing: {
            const std::string w1 = text("WarningDeviceChannels1_str");
            const std::string w2 = text("WarningDeviceChannels2_str");
            const std::string w3 = text("WarningDeviceChannels3_str");
            // With idLang 0 the serial stands between the first two texts, whose built-in forms
            // open and close the bracket around it, and the names follow. Otherwise the names come
            // first and the code adds the brackets around the serial itself.
            box.Text = idLang == 0 ? w1 + message.Serial + w2 + " " + message.Names + w3
                                   : w1 + " " + message.Names + " " + w2 + " (" + message.Serial + ")." + w3;
            return box;
        }
        case ResultLoadMessage::Kind::UnmeasuredChannels:
            // The third device text is reused as the ending: its built-in form starts with the
            // full stop that closes the list of names.
            box.Text = text("WarningDeviceChannels_Pro_str") + " " + message.Names + text("WarningDeviceChannels3_str");
            return box;
        case ResultLoadMessage::Kind::CalibrationOutOfRange:
            // The one kind that changes the icon and replaces the caption set above; both of its
            // texts are fixed and bypass the language file.
            box.icon = LoadMessageBox::Icon::Error;
            box.Caption = "Attention!";
            box.Text = kCalibrationErrorText;
            return box;
        case ResultLoadMessage::Kind::TemplateTestAbsent:
            box.Text = text("TestAbsent_str") + " " + message.Names;
            return box;
        case ResultLoadMessage::Kind::TubeTestAbsent:
            box.Text = text("TubeTestAbsent_str") + " " + message.Names;
            return box;
        case ResultLoadMessage::Kind::CutMeasurementLine:
        case ResultLoadMessage::Kind::DamagedMeasurementLine: {
            const bool cut = message.kind == ResultLoadMessage::Kind::CutMeasurementLine;
            box.Text = message.Names + ", line " + std::to_string(message.Line) + ": " +
                       text(cut ? "CutMeasurementLine_str" : "DamagedMeasurementLine_str");
            // The counts are added only when there is a total, which avoids a sentence such as "0
            // of 0".
            if (message.Total > 0) {
                box.Text += " " + FormatMessage(text("UnusedMeasurementLines_str"), std::to_string(message.Unused),
                                                std::to_string(message.Total));
            }
            return box;
        }
        case ResultLoadMessage::Kind::CutMeasurement:
            box.Text = message.Names + ", line " + std::to_string(message.Line) + ": " + text("CutMeasurement_str") + " " +
                       FormatMessage(text("UnusedMeasurementLines_str"), std::to_string(message.Unused),
                                     std::to_string(message.Total));
            return box;
        case ResultLoadMessage::Kind::ShortRun:
            // Here Unused carries the number of the last measurement made and Total the number the
            // program asks for: 30 and 45 read as "after measurement 30 of 45".
            box.Text = message.Names + ", line " + std::to_string(message.Line) + ": " +
                       FormatMessage(text("ShortRun_str"), std::to_string(message.Unused), std::to_string(message.Total));
            return box;
        case ResultLoadMessage::Kind::UnmarkedMeltingMeasurements:
            box.Text = message.Names + ": " +
                       FormatMessage(text("UnmarkedMeltingMeasurements_str"), std::to_string(message.Unused),
                                     std::to_string(message.Total));
            return box;
        case ResultLoadMessage::Kind::InvalidData:
            return std::nullopt;
    }
    // The switch has no default, so a kind it does not name ends here without a box.
    return std::nullopt;
}

// Two decimals are always written, so 3.1 becomes "3.10"; the width of 4 pads nothing once there
// is a digit before the mark.
std::string NewerVersionText(double version, const std::filesystem::path& languageFile) {
    char number[64];
    std::snprintf(number, sizeof number, "%4.2f", version);
    std::string digits(number);
    // The decimal mark printed by snprintf follows the C locale, so a comma is turned into a
    // point.
    for (char& c : digits)
        if (c == ',') c = '.';
    return AnalysisFrameText("UpdateVersion_str", languageFile) + ": " + digits;
}

}  // namespace lumora
