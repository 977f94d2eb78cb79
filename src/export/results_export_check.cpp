/*
 * Decides whether the loaded run may be exported, must be refused or needs the user's consent, and
 * composes the texts to show. The checks run from the strongest obstacle down and the first
 * refusal returns at once, so a cut run that was not analysed is refused and the question is not
 * raised.
 */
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
    // Only a non-empty CutFile leads to the question; the other cut fields merely choose its
    // wording, the damaged line first.
    if (!run.CutFile.empty()) {
        check.Verdict = ResultsExportCheck::Verdict::Ask;
        const char* why = run.CutDamaged             ? "ExportDamagedRun_str"
                          : run.CutInsideMeasurement   ? "ExportCutMeasurement_str"
                          : run.ProgramMeasurements > 0 ? "ExportShortRun_str"
                                                        : "ExportCutRun_str";
        std::string last = std::to_string(run.PointsCount);
        // With 38 whole measurements of a 45-measurement program the text reads "38 / 45"; with an
        // unknown program length it is just "38".
        if (run.ProgramMeasurements > 0) last += " / " + std::to_string(run.ProgramMeasurements);
        check.Reason = text(why) + " " + last + "\r\n" + run.CutFile + ", line " + std::to_string(run.CutLine);
        check.Question = text("ExportCutRunAsk_str");
        check.NotAsked = text("ExportCutRunRefused_str");
    }
    return check;
}

}  // namespace lumora
