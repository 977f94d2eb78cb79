/*
 * Resolves message keys to the texts shown in the analysis charts and grids, and holds the
 * built-in Russian texts. A lookup takes one of two routes: an existing language file answers by
 * itself, and the built-in table is searched only when there is no such file.
 * LocalizeAnalysisViewTexts runs that lookup for each text of the grid and the chart and returns
 * them in one struct. The table for the satellite windows is handed out as it stands, without any
 * lookup here.
 */
#include "workspace/workspace_texts.h"

#include "shell/language_file.h"

namespace lumora {

const std::vector<AnalysisViewMessage>& AnalysisViewMessages() {
    // Built on the first call and kept until the process ends, so the returned reference and the
    // pointers in it stay valid.
    static const std::vector<AnalysisViewMessage> messages{
        {"TitulGrid_str",
         "Идентификатор\r\nИден-\r\nтификатор\r\nОтносительная\r\nАбсолютная\r\nКонцентрация\r\nКачественный\r\nанализ\r\n"
         "ГМИ\r\nАнализ мутаций\r\n"},
        {"BottomAxis_0_str", "Номер цикла"},
        {"BottomAxis_1_str", "Температура"},
        {"LeftAxis_0_str", "Флуоресценция"},
        {"Invalid_str", nullptr},
        {"Research_str", nullptr},
        {"Result_str", nullptr},
        {"Polimorphisms_str", nullptr},
        {"TypeHpvAnalysis_str", nullptr},
        {"TBM_str", nullptr},
        {"AnalysisMethod_str", nullptr},
        {"MutationMsg_str", "В случае анализа мутаций рекомендуется использовать Геометрический метод(Cp)!"},
        {"userChoice_str", "свой выбор"},
        {"Hint_MultiTest_1", nullptr},
        {"NameTemplate_str", "ПЦР_"},
        {"FilterDialog_0_str", "Результаты оптических измерений"},
        {"TitleDialog_0_str", "Укажите файл для сохранения оптических измерений"},
        {"ServiceEngineer_str", "Данная опция предназначена только для сервис-инженера! Продолжить?"},
        // The notes a report button leaves where it was pressed when it opens nothing.
        {"NoSpecialReport_str", "Для этого вида анализа нет специализированного отчёта."},
        {"ReportOtherAnalysis_str", "Этот отчёт делается для другого вида анализа. Вид анализа запуска:"},
        {"ReportNoBiocenosis_str", "В запуске нет пробирок теста биоценоза."},
    };
    return messages;
}

bool IsAnalysisViewCommonKey(std::string_view key) {
    return key == "Result_str" || key == "Polimorphisms_str" || key == "Research_str";
}

std::string AnalysisViewText(std::string_view key, const std::filesystem::path& languageFile) {
    if (!languageFile.empty() && LanguageFileExists(languageFile)) {
        // The common captions are asked for with nullopt in place of a form name, which is how
        // they reach the common section.
        if (IsAnalysisViewCommonKey(key)) return GetMessageText(std::nullopt, key, languageFile);
        return GetMessageText(std::string_view(kAnalysisViewFormName), key, languageFile);
    }
    // A nullptr text must become "" here, because a std::string cannot be built from a null
    // pointer. An unknown key also gives an empty text, so the caller cannot tell the two cases
    // apart.
    for (const auto& m : AnalysisViewMessages())
        if (key == m.Key) return m.BuiltIn ? m.BuiltIn : "";
    return {};
}

// Without a language file only TitulGrid and the three axis titles have text; the other grid
// fields come out empty.
AnalysisViewTexts LocalizeAnalysisViewTexts(const std::filesystem::path& file) {
    AnalysisViewTexts t;
    t.Grid.TitulGrid = AnalysisViewText("TitulGrid_str", file);
    t.Grid.Research = AnalysisViewText("Research_str", file);
    t.Grid.Result = AnalysisViewText("Result_str", file);
    t.Grid.Polimorphisms = AnalysisViewText("Polimorphisms_str", file);
    t.Grid.TypeHpvAnalysis = AnalysisViewText("TypeHpvAnalysis_str", file);
    t.Grid.Tbm = AnalysisViewText("TBM_str", file);
    t.Grid.Invalid = AnalysisViewText("Invalid_str", file);
    t.BottomAxis0 = AnalysisViewText("BottomAxis_0_str", file);
    t.BottomAxis1 = AnalysisViewText("BottomAxis_1_str", file);
    t.LeftAxis0 = AnalysisViewText("LeftAxis_0_str", file);
    return t;
}

// "Form_Caption" occurs under three forms, so an entry is identified by Form and Key together, not
// by Key alone.
const std::vector<SatelliteWindowMessage>& SatelliteWindowMessages() {
    static const std::vector<SatelliteWindowMessage> keys = {
        {"StandartCurve_Form", "Form_Caption", "Стандартная кривая"},
        {"StandartCurve_Form", "AxisText_str", "Log10(Концентрация)"},
        {"GMI_Form", "Form_Caption", "Содержание ГМИ"},
        {"GMI_Form", "AxisText_str", "Log(% ГМИ)"},
        {"Form_ResultPlate", "Form_Caption", "Результаты на планшете"},
    };
    return keys;
}

}  // namespace lumora
