/*
 * Keeps the built-in wording of the export messages and finds a message by its form and key.
 * ExportText asks the language file first and goes to the table only when the file yields nothing,
 * so a translation may cover just some of the keys.
 */
#include "export/export_texts.h"

#include <cstring>

#include "analysedrun/analysis_view.h"
#include "shell/language_file.h"

namespace lumora {

// The table is built on the first call and shared afterwards, so the returned reference stays good
// until the program ends. An entry is identified by form and key together, and the search takes
// the first match, so a second entry with the same pair would not be reached.
const std::vector<ExportMessage>& ExportMessages() {
    static const std::vector<ExportMessage> messages{
        {kAnalysisViewFormName, "SelectNameXMLReport_str", "Укажите имя файла для экспорта результатов"},
        {kAnalysisViewFormName, "XMLFileSaveToDisk_str", "Файл с результатами сохранён:"},
        {kAnalysisViewFormName, "ErrorWriteFile_str", "Ошибка при записи файла"},
        {kAnalysisViewFormName, "RepeatProcedure_str", "Повторите процедуру экспорта."},
        {kAnalysisViewFormName, "ExcelTitleDialog_str", "Укажите файл для таблицы результатов"},
        {kAnalysisViewFormName, "ExportNameRefused_str", "Имя файла не может указывать на другую папку:"},
        {kAnalysisViewFormName, "ExportNameImproper_str", "Это имя не годится для имени файла:"},
        {kAnalysisViewFormName, "ReportsMissing_str", "Пакет для ЛИС не записан: нет отчёта этих образцов:"},
        {kAnalysisViewFormName, "BatchEndedEarly_str", "экспорт прерван до этого отчёта"},
        {kAnalysisViewFormName, "LibraryPictureMissing_str", "библиотека отчётов не сделала его изображение"},
        {kAnalysisViewFormName, "ExportOtherRunPackage_str", "В папке экспорта уже лежит пакет для ЛИС другого запуска с этим именем:"},
        {kAnalysisViewFormName, "ExportForeignFile_str", "В папке экспорта уже лежит файл с этим именем, и это не пакет для ЛИС этого запуска:"},
        {kAnalysisViewFormName, "ExportOtherRunFile_str", "Запуск этого пакета:"},
        {kAnalysisViewFormName, "ExportReplaceAsk_str", "Заменить его пакетом этого запуска?"},
        {kAnalysisViewFormName, "ExportReplaceRefused_str", "Пакет не записан, файл оставлен как был."},
        {kAnalysisViewFormName, "ExportNoMeasurements_str", "В запуске нет измерений: результаты не экспортированы."},
        {kAnalysisViewFormName, "ExportNotAnalysed_str", "Анализ запуска не выполнен: результаты не экспортированы."},
        {kAnalysisViewFormName, "ExportRawDataView_str",
         "В режиме исходных данных результатов нет: они не экспортированы. Выберите пороговый (Ct) или геометрический (Cp) метод анализа."},
        {kAnalysisViewFormName, "ReportRawDataView_str",
         "В режиме исходных данных результатов нет: отчёт не составлен. Выберите пороговый (Ct) или геометрический (Cp) метод анализа."},
        {kAnalysisViewFormName, "ExportCutRun_str", "Файл оборван внутри строки измерений. Последнее целое измерение запуска:"},
        {kAnalysisViewFormName, "ExportDamagedRun_str", "Строка измерений файла повреждена. Последнее целое измерение запуска:"},
        {kAnalysisViewFormName, "ExportCutMeasurement_str", "Файл оборван внутри измерения. Последнее целое измерение запуска:"},
        {kAnalysisViewFormName, "ExportShortRun_str", "Файл кончается до конца программы, окончание запуска в нём не отмечено. Последнее измерение запуска:"},
        {kAnalysisViewFormName, "ExportCutRunAsk_str", "Экспортировать результаты целых измерений?"},
        {kAnalysisViewFormName, "ExportCutRunRefused_str", "Результаты не экспортированы."},
        {kAnalysisViewFormName, "EmailStartError_str", "Не удаётся запустить почтовую программу:"},
        {kAnalysisViewFormName, "CpAllCaption_str", "Результаты, шаблоны:"},
        {kLisFormName, "XML_Caption_str", "Результаты анализа (XML)"},
        {kLisFormName, "TXT_Caption_str", "Результаты анализа (текст)"},
        {kLisFormName, "SaveDialog_str", "Сохранить как XML файл"},
        {kLisFormName, "SaveDialogTXT_str", "Сохранить как текстовый файл"},
        {kXmlProtocolFormName, "Form_Caption", "Бланк ответа"},
        {nullptr, "PositiveResult_str", "обнаружено"},
        {nullptr, "NegativeResult_str", "не обнаружено"},
    };
    return messages;
}

std::string ExportText(const char* form, std::string_view key, const std::filesystem::path& languageFile) {
    // A null form leaves the section unset, which stands for the common section. The check is
    // needed because a string_view must not be made from a null pointer.
    std::optional<std::string_view> section;
    if (form) section = std::string_view(form);
    std::string text = languageFile.empty() ? std::string() : GetMessageText(section, key, languageFile);
    // A key whose text is empty in the file is treated like a missing one and falls back to the
    // built-in wording.
    if (!text.empty()) return text;
    // Both forms must be null, or both set, before strcmp runs, as it cannot take a null pointer.
    // "PositiveResult_str" is found with a null form, but asking for it under "Form_XML" finds
    // nothing. A null BuiltIn is returned as "", since a std::string cannot be built from null.
    for (const ExportMessage& m : ExportMessages())
        if (key == m.Key && ((form == nullptr) == (m.Form == nullptr)) && (!form || std::strcmp(form, m.Form) == 0))
            return m.BuiltIn ? m.BuiltIn : "";
    // An unknown pair of form and key gives an empty string and no error, so a new key needs its
    // entry in the table to have a fallback.
    return {};
}

}  // namespace lumora
