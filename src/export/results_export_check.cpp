#include "export/results_export_check.h"

#include "analysedrun/analysis_view.h"
#include "export/export_texts.h"

namespace lumora {

ResultsExportCheck CheckResultsExport(const RunResultsState& run, const std::filesystem::path& languageFile) {
    const auto text = [&](const char* key) { return ExportText(kAnalysisViewFormName, key, languageFile); };
    ResultsExportCheck check;
    if (run.PointsCount <= 0) {
        check.Verdict = ResultsExportCheck::Verdict::Refused;
        check.Reason = text("ExportNoMeasurements_str") + "\r\n" + run.ResultFile;
        return check;
    }
    if (!run.Analysed) {
        check.Verdict = ResultsExportCheck::Verdict::Refused;
        check.Reason = text("ExportNotAnalysed_str") + "\r\n" + run.ResultFile;
        return check;
    }
    if (run.RawDataView) {
        check.Verdict = ResultsExportCheck::Verdict::Refused;
        check.Reason = text("ExportRawDataView_str") + "\r\n" + run.ResultFile;
        return check;
    }
    if (!run.CutFile.empty()) {
        check.Verdict = ResultsExportCheck::Verdict::Ask;
        check.Reason = text(run.CutDamaged ? "ExportDamagedRun_str" : "ExportCutRun_str") + " " + std::to_string(run.PointsCount) + "\r\n" + run.CutFile + ", line " +
                       std::to_string(run.CutLine);
        check.Question = text("ExportCutRunAsk_str");
        check.NotAsked = text("ExportCutRunRefused_str");
    }
    return check;
}

}  // namespace lumora
