/*
 * Gathers what one analysis of a loaded run needs into a single request, and turns the report that
 * comes back into message boxes. The request starts from the program's settings snapshot; the
 * selection's switches and the tube preferences overwrite parts of it afterwards, so the snapshot
 * has to be taken first. On the way back, each message's text is looked up in the language file,
 * with the text the message carries as the last resort.
 */
#include "resultfile/analysis_start.h"

#include <algorithm>

#include "analysis/analysis_tests.h"
#include "protocol/tube_preferences.h"
#include "resultfile/additional_run.h"
#include "resultfile/load_messages.h"
#include "shell/language_file.h"
#include "shell/result_text.h"
#include "shell/text_lines.h"

namespace lumora {

AnalysisRequest LoadedRunAnalysisRequest(const AnalysisSelection& selection, const TestTable& tests, int countTest,
                                         const CrosstalkMatrices& crosstalk, const std::string& targetNameList) {
    AnalysisRequest request;
    AnalysisSettings& s = request.Settings;
    s = SnapshotAnalysisSettings();
    s.BaseLine_On = selection.BaseLineOn;
    s.Fit_On = selection.FitOn;
    s.ANorm_On = selection.ANormOn;
    s.Filter_On = selection.FilterOn;
    s.Cp_Method = selection.CpMethod;
    s.Current_Analysis = selection.CurrentAnalysis;
    // The shorter of the two tables sets the bound, so neither the settings nor Tube_Preference is
    // indexed past its end.
    for (std::size_t t = 0; t < s.Tubes.size() && t < Tube_Preference.size(); ++t) {
        const std::array<int, 8> entry = LoadTubePreferences(static_cast<int>(t));
        int row[8];
        std::copy(entry.begin(), entry.end(), row);
        s.Tubes[t] = TubePreferencesFromRow(row);
    }
    request.Tests = SnapshotTests(tests, countTest);
    request.Crosstalk = crosstalk;
    const TestTypeList& list = selection.TestTypes;
    // The view is narrowed to one test only when one is selected, the list has more than three
    // entries and not all tests are selected.
    if (const auto t = list.SelectedTest(countTest); t && list.Count() > 3 && !list.AllTestsSelected())
        request.View.TestFilter = *t;
    request.View.FluorType = selection.FluorType;
    request.View.CpCtMethodItem = selection.CpCtMethodItem;
    const std::string names = GetLine(targetNameList, 0);
    std::size_t from = 0;
    // Empty items are kept: "A,,B" gives A, an empty name and B. The test from <= size lets a
    // trailing comma add one last empty name, so "A," gives two names. An empty first line gives
    // none.
    while (!names.empty() && from <= names.size()) {
        const std::size_t comma = std::min(names.find(',', from), names.size());
        request.View.ControlNames.push_back(TrimText(std::string_view(names).substr(from, comma - from)));
        from = comma + 1;
    }
    // While a run of additional standards is loaded, the analysis works on that run.
    request.AddRunLoaded = AddRun_Loaded;
    request.TargetChannel = selection.Channels.Target;
    request.InvalidText = InvalidResultWord();
    return request;
}

std::vector<AnalysisMessageBox> AnalysisMessageBoxes(const AnalysisReport& report,
                                                     const std::filesystem::path& languageFile) {
    std::vector<AnalysisMessageBox> boxes;
    for (const AnalysisMessage& m : report.Messages) {
        AnalysisMessageBox box;
        box.Error = m.kind == AnalysisMessage::Kind::Error;
        box.Caption = AnalysisFrameText("Attention_str", languageFile);
        box.Text = AnalysisFrameText(m.Key, languageFile);
        if (box.Text.empty() && !languageFile.empty())
            box.Text = GetMessageText(std::string_view("AnalysisRun"), m.Key, languageFile);
        if (box.Text.empty()) box.Text = m.Text;
        // One box per text: a warning raised for several channels is shown once.
        bool repeated = false;
        // Only the texts are compared, so the first box of a text stays, with its own Error flag.
        for (const auto& b : boxes) repeated = repeated || b.Text == box.Text;
        if (!repeated) boxes.push_back(std::move(box));
    }
    return boxes;
}

}  // namespace lumora
