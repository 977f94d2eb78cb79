// The analysis frame's assay reports: the report panel's buttons of the assay families with the
// conditions each checks, the report forms they open modally (also for the special-report tool
// and the HLA command), the batch pictures of the LIS export through the same forms, and what
// the forms read of the frame.
#include <QApplication>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>

#include "export/export_texts.h"
#include "export/lis_batch.h"
#include "export/report_commands.h"
#include "platform/ui/qt_text.h"
#include "protocol/run_arrays.h"
#include "reports/ui/assay_report_forms.h"
#include "analysedrun/run_buffers.h"
#include "shell/main_state.h"
#include "shell/other_preferences_model.h"
#include "shell/preferences.h"
#include "shell/text_lines.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {

// Finds the tools by object name, so the layout must have made them before this runs. It is meant
// for one run per frame: each connect adds a new lambda connection, so a second pass would open a
// report twice for one click.
void TAnalysisPCR::BuildAssayReportTools() {
    // One row ties a tool's object name to its hint and its click handler. The handler is a
    // pointer to a member function, which holds no object, so the table can be static and shared
    // by all frames; the frame comes in when the click is made.
    struct Tool {
        const char* Name;
        const char* Hint;
        void (TAnalysisPCR::*Click)();
    };
    static const Tool tools[] = {
        {"BioReport_ToolButton", "Специализированный отчёт по Биоценозам", &TAnalysisPCR::BioReport_ToolButtonClick},
        {"SnpReport_ToolButton", "Специализированный отчёт по генетическим полиморфизмам", &TAnalysisPCR::SnpReport_ToolButtonClick},
        {"OncoGen_ToolButton", "Специализированный отчёт по ОнкоГенетике", &TAnalysisPCR::OncoGen_ToolButtonClick},
        {"HpvReport_ToolButton", "Специализированный отчёт по HPV", &TAnalysisPCR::HpvReport_ToolButtonClick},
        {"Qp_ToolButton", "Специализированный отчёт по Мультиплексам_q+", &TAnalysisPCR::Qp_ToolButtonClick},
        {"HLA_ToolButton", "Специализированный отчёт по HLA", &TAnalysisPCR::HLA_ToolButtonClick},
        {"AZF_ToolButton", "Специализированный отчёт по AZF", &TAnalysisPCR::AZF_ToolButtonClick},
        {"RHD_ToolButton", "Специализированный отчёт по резус-фактору плода", &TAnalysisPCR::RHD_ToolButtonClick},
        {"Gender_ToolButton", "Специализированный отчёт по полу плода", &TAnalysisPCR::Gender_ToolButtonClick},
        {"ImmunityReport_ToolButton", "Специализированный отчёт по иммунному статусу", &TAnalysisPCR::ImmunityReport_ToolButtonClick},
    };
    for (const Tool& t : tools) {
        auto* tool = findChild<QToolButton*>(t.Name);
        // A layout without one of the tools is allowed: its row is skipped and the rest are still
        // connected.
        if (!tool) continue;
        // The layout made these tools disabled until their handlers are connected.
        tool->setProperty("lumora_unavailable", false);
        tool->setEnabled(true);
        if (t.Hint) tool->setToolTip(QString::fromUtf8(t.Hint));
        const auto click = t.Click;
        connect(tool, &QToolButton::clicked, this, [this, click] { (this->*click)(); });
    }
    // The two hooks are filled only while empty, so a handler installed before this call stays in
    // force. The defaults lead to the same forms as the buttons: OpenSpecialReport through
    // OpenAssayReport, RunBatchReportForm through RunAssayReportBatch.
    if (!OpenSpecialReport)
        OpenSpecialReport = [this](SpecialReport report, int reportType, int testNumber) { OpenAssayReport(report, reportType, testNumber); };
    if (!RunBatchReportForm)
        RunBatchReportForm = [this](const LisPictureAction& action, bool onco, const LisExportChoice& choice) {
            return RunAssayReportBatch(action, onco, choice);
        };
}

// Collects what a report form reads of the frame. The data, results, tests, sample information and
// fluorescence go as addresses, so the form sees the live objects and must not outlive them; the
// callers keep the form inside one call for that reason. The date and test type are read from the
// widgets now, so each opening needs a fresh source.
AssayReportSource TAnalysisPCR::AssayReportSourceOfFrame() {
    TMainFormState& state = MainForm();
    AssayReportSource s;
    s.Frame = &Data;
    s.Results = &Results;
    s.Tests = &Test_Table;
    s.CountTest = Count_Test;
    s.MedicInfo = &state.MedicInfoList;
    s.SampleInfoEdited = &SampleInfoEdited;
    s.Plate = Plate();
    s.Modes = Modes;
    s.ProtocolRowWell = [](int r) { return ProtocolRowWell(r); };
    s.TubeColors = Ana_ColorPump;
    s.RunFluor = &LoadedRunBuffers().RunFluor;
    s.DeviceType = state.DeviceType;
    s.DateText = DateCurrentResult->text().toStdString();
    s.TestTypeText = Test_Type->currentText().toStdString();
    s.InvalidText = ViewTexts.Grid.Invalid;
    s.UnknownText = ResultPageTexts.Unknown;
    s.ResultWord = Text("Result_str");
    s.AzfSryText = ResultPageTexts.AzfSry;
    s.NameTable = ResultPageTexts.MultiLangValue;
    s.LanguageFile = state.LanguageFile;
    s.ApplicationDir = Application_Dir;
    s.IdLang = ID_Lang;
    s.ResultDir = state.ResultDir;
    s.ReplaceBiocenoseComments = OtherPreferences().Members.ReplaceBiocenoseNotes;
    return s;
}

namespace {

// Picks the form class of a report. The SNP and oncogenetics reports share one class and differ by
// a flag, and six kinds share TForm_HpvReport, which tells them apart by reportType. Only that
// class receives reportType and testNumber, so for the other reports the callers' values have no
// effect. The result is null for the kinds that have no form here.
std::unique_ptr<PatientReportForm> MakeAssayReportForm(AssayReportSource source, SpecialReport report, int reportType, int testNumber) {
    // The form is owned by the window the user is in, which keeps the modal form above it.
    // activeWindow gives null when no window of the program is active, and the form then has no
    // parent.
    QWidget* owner = QApplication::activeWindow();
    switch (report) {
        case SpecialReport::Biocenose: return std::make_unique<TForm_BiocenoseReport>(std::move(source), owner);
        case SpecialReport::Snp: return std::make_unique<TForm_SNPReport>(std::move(source), false, owner);
        case SpecialReport::OncoGenetics: return std::make_unique<TForm_SNPReport>(std::move(source), true, owner);
        case SpecialReport::Immunity: return std::make_unique<TForm_ImmunityReport>(std::move(source), owner);
        case SpecialReport::Genotypes: return std::make_unique<TForm_snp4>(std::move(source), owner);
        case SpecialReport::HlaBuiltIn:
        case SpecialReport::Qp:
        case SpecialReport::Hpv:
        case SpecialReport::Azf:
        case SpecialReport::Rhd:
        case SpecialReport::Gender:
            return std::make_unique<TForm_HpvReport>(std::move(source), reportType, testNumber, owner);
        case SpecialReport::None:
        case SpecialReport::XmlProtocol: break;
    }
    return nullptr;
}

}  // namespace

// The common way from a button or the OpenSpecialReport hook to a form shown modally. The form
// lives only inside the try block, so it is gone, with its pointers into the frame, when the
// command returns.
void TAnalysisPCR::OpenAssayReport(SpecialReport report, int reportType, int testNumber) {
    if (!ReportMayBeMade()) return;
    // A report that fails while it is made or shown ends the command without a message.
    try {
        std::unique_ptr<PatientReportForm> form = MakeAssayReportForm(AssayReportSourceOfFrame(), report, reportType, testNumber);
        if (!form) return;
        // A set RunAssayReportForm takes the place of exec, so the form can be run without its
        // modal loop. The batch below honours the same hook.
        if (RunAssayReportForm) RunAssayReportForm(*form);
        else form->exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "assay report: %s\n", error.what());
    }
}

// Makes the pictures of one export step through the form the user would see, with its automatic
// generation switched on. The result lists what went wrong as texts for the caller; an empty list
// means that nothing was reported, which also covers the steps that open no form.
std::vector<std::string> TAnalysisPCR::RunAssayReportBatch(const LisPictureAction& action, bool oncoGenetics,
                                                           const LisExportChoice& choice) {
    SpecialReport report = SpecialReport::None;
    switch (action.Step) {
        case LisPictureStep::SnpReport: report = oncoGenetics ? SpecialReport::OncoGenetics : SpecialReport::Snp; break;
        case LisPictureStep::HpvReport: report = SpecialReport::Hpv; break;
        case LisPictureStep::BiocenoseReport: report = SpecialReport::Biocenose; break;
        case LisPictureStep::ImmunityReport: report = SpecialReport::Immunity; break;
        case LisPictureStep::GenotypeReport: report = SpecialReport::Genotypes; break;
        case LisPictureStep::None:
        case LisPictureStep::HlaLibrary: return {};
    }
    try {
        std::unique_ptr<PatientReportForm> form = MakeAssayReportForm(AssayReportSourceOfFrame(), report, action.ReportType, -1);
        if (!form) return {};
        // This is a reference into the form's own core, so the settings reach the form directly.
        // They have to be complete before the form is run below.
        Auto_GenerationPDF& a = form->Core().AutoGeneration;
        a.Enabled = true;
        // Only format 1 is passed on as 1; any other value, such as 2, becomes 0.
        a.OutputKind = choice.Format == 1 ? 1 : 0;
        const LisExportSettings& o = choice.Settings;
        // The options are matched by position, not by name. A member added or moved in the options
        // structure needs the same change here, or values land in the wrong fields, possibly
        // without a compile error.
        a.Options = {o.PdfCompress,  o.PdfHighResolution, o.PdfEmbeddedFonts, o.JpegQuality,   o.JpegResolution, o.JpegCutPage,
                     o.HeaderReport, o.SampleInfo,        o.Conclusion,       o.DateSignature, o.Legend};
        // The count comes from the form's core, so it can be read only after the form has been
        // constructed from the source.
        a.SampleCount = form->Core().ResultCount();
        if (RunAssayReportForm) RunAssayReportForm(*form);
        else form->exec();
        // Copied out, because the form and its core are destroyed when this function returns.
        std::vector<std::string> failures = form->Core().BatchFailures;
        // A batch ended early (Esc on its progress bar) made no report of the samples after it.
        const std::string reason = ExportText(kAnalysisViewFormName, "BatchEndedEarly_str", MainForm().LanguageFile);
        // Each sample left out becomes an entry of its own after the failures: a sample "A5" gives
        // "A5: " followed by the reason.
        for (const std::string& sample : form->Core().BatchLeftOut()) failures.push_back(sample + ": " + reason);
        return failures;
    } catch (const std::exception& error) {
        // The form ended before its pictures were made: no sample's report is there.
        std::fprintf(stderr, "assay report pictures: %s\n", error.what());
        // One entry is returned instead of an empty list, so that the caller cannot take the
        // failed step for a finished one.
        return {std::string("the report pictures: ") + error.what()};
    }
}

// Explains a refused report in a tooltip under the button instead of a message box, so nothing has
// to be closed. ReportNoteAt, when set, takes the place of the button, for commands that start
// elsewhere. Without a visible widget to point at, the refusal stays silent.
void TAnalysisPCR::SayNoReport(const char* button, std::string_view key) {
    QWidget* at = ReportNoteAt ? ReportNoteAt : findChild<QWidget*>(button);
    if (!at || !at->isVisible()) return;
    std::string text = ViewText(key);
    if (key == "ReportOtherAnalysis_str") {
        // Only this text is completed with the name of the current analysis, taken from the
        // TypeANALYSIS box; an empty name adds nothing, not even the space.
        const std::string kind = TrimText(TypeANALYSIS->currentText().toStdString());
        if (!kind.empty()) text += " " + kind;
    }
    QToolTip::showText(at->mapToGlobal(QPoint(0, at->height())), Q(text), at);
}

// The checks go from the general to the particular: without measured points the click does
// nothing, a wrong analysis is named to the user, and only then are the tubes searched for a
// biocenosis test. The other handlers keep the order of the first two.
void TAnalysisPCR::BioReport_ToolButtonClick() {
    if (Data.PointsCount == 0) return;
    if (Selection.CurrentAnalysis != 10) return SayNoReport("BioReport_ToolButton", "ReportOtherAnalysis_str");
    if (!HasBiocenosisTube(Data, Data.TubeCount, Test_Table, Count_Test))
        return SayNoReport("BioReport_ToolButton", "ReportNoBiocenosis_str");
    OpenAssayReport(SpecialReport::Biocenose, 0, -1);
}

void TAnalysisPCR::SnpReport_ToolButtonClick() {
    if (Data.PointsCount == 0) return;
    if (!SnpReportType(Selection.CurrentAnalysis)) return SayNoReport("SnpReport_ToolButton", "ReportOtherAnalysis_str");
    OpenAssayReport(SpecialReport::Snp, 0, -1);
}

void TAnalysisPCR::OncoGen_ToolButtonClick() {
    if (Data.PointsCount == 0) return;
    if (!SnpReportType(Selection.CurrentAnalysis)) return SayNoReport("OncoGen_ToolButton", "ReportOtherAnalysis_str");
    OpenAssayReport(SpecialReport::OncoGenetics, 0, -1);
}

// Common body of the five handlers below. The button's object name is handed on so that a refusal
// appears at the button that was pressed.
void TAnalysisPCR::OpenHpvFamilyReport(const char* button, int analysisType, SpecialReport report, int reportType) {
    if (Data.PointsCount == 0) return;
    if (Selection.CurrentAnalysis != analysisType) return SayNoReport(button, "ReportOtherAnalysis_str");
    // Only the HPV and q+ reports filter their samples by the chosen test.
    const bool byTest = report == SpecialReport::Hpv || report == SpecialReport::Qp;
    // The test chosen in Test_Type becomes a number for these two reports only; an AZF report, for
    // example, gets 0 whatever the box shows.
    OpenAssayReport(report, reportType, byTest ? ReportTestNumber(Test_Type->currentText().toStdString()) : 0);
}

// Each of these lines pairs the analysis number that must be current with the type that
// TForm_HpvReport receives: 12 with 0, 11 with 1, 14 with 4, 15 with 5 and 16 with 6. The two
// numberings are independent, so a change to one does not carry over to the other.
void TAnalysisPCR::HpvReport_ToolButtonClick() { OpenHpvFamilyReport("HpvReport_ToolButton", 12, SpecialReport::Hpv, 0); }
void TAnalysisPCR::Qp_ToolButtonClick() { OpenHpvFamilyReport("Qp_ToolButton", 11, SpecialReport::Qp, 1); }
void TAnalysisPCR::AZF_ToolButtonClick() { OpenHpvFamilyReport("AZF_ToolButton", 14, SpecialReport::Azf, 4); }
void TAnalysisPCR::RHD_ToolButtonClick() { OpenHpvFamilyReport("RHD_ToolButton", 15, SpecialReport::Rhd, 5); }
void TAnalysisPCR::Gender_ToolButtonClick() { OpenHpvFamilyReport("Gender_ToolButton", 16, SpecialReport::Gender, 6); }

void TAnalysisPCR::ImmunityReport_ToolButtonClick() {
    if (Data.PointsCount == 0) return;
    if (Selection.CurrentAnalysis != 18) return SayNoReport("ImmunityReport_ToolButton", "ReportOtherAnalysis_str");
    OpenAssayReport(SpecialReport::Immunity, 0, -1);
}

}  // namespace lumora
