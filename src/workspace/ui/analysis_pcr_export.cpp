// The analysis frame's export commands: what the exports read of the frame, the XML protocol and
// its form, the short result XML and the export text through the LIS export form, the e-mail
// hand-off, and the wiring of the export tools, menus and the outside report library.
#include <QApplication>
#include <QBoxLayout>
#include <QInputDialog>

#include <system_error>

#include "export/email_handoff.h"
#include "export/export_text.h"
#include "export/export_texts.h"
#include "export/results_export_check.h"
#include "export/ui/form_xml.h"
#include "export/ui/form_xml_result.h"
#include "export/xml_protocol_file.h"
#include "interpretation/hpv_load_texts.h"
#include "platform/paths.h"
#include "platform/temp_folder.h"
#include "protocol/run_arrays.h"
#include "resultfile/load_procedure.h"
#include "analysedrun/run_buffers.h"
#include "shell/analysis_items.h"
#include "shell/main_state.h"
#include "shell/operators.h"
#include "shell/other_preferences_model.h"
#include "shell/preferences.h"
#include "shell/ui/browse_folder.h"
#include "shell/text_lines.h"
#include "shell/ui/clipboard.h"
#include "testdefs/test_kinds.h"
#include "workspace/ui/analysis_pcr.h"
#include "workspace/ui/result_grid_view.h"

namespace lumora {

namespace {

// Re-enables a tool the layout made disabled, once its handler is connected.
void MakeAvailable(QWidget* control) {
    if (!control) return;
    // The property name must stay the same text as kUnavailable in the layout file:
    // MarkUnavailable sets the mark there and this line takes it off. A change on one side alone
    // would leave the tools enabled here but still marked.
    control->setProperty("lumora_unavailable", false);
    control->setEnabled(true);
}

}  // namespace

// Gathers what the export writers read of the frame. The members set from an address point into
// the frame, the main form and the loaded run, so the result only borrows them and must not
// outlive them. The sources for the forms therefore carry a lambda that calls this method again,
// and each call takes the picture of that moment.
ExportRun TAnalysisPCR::ExportRunOfFrame() {
    const LoadedRunState& loaded = LoadedRun();
    ExportRun r;
    r.Frame = &Data;
    r.Records = &Results;
    r.Tests = &Test_Table;
    r.CountTest = Count_Test;
    r.Run = &LoadedRunBuffers();
    r.MedicInfo = &MainForm().MedicInfoList;
    r.SpectralTable = &loaded.Content.Device.SpectralTable;
    r.CrossTalkMatrix = &loaded.Content.Device.CrossTalkMatrix;
    r.Grid = &ResultTable;
    r.Plate = Plate();
    r.TubeColors = Ana_ColorPump;
    r.CurrentAnalysis = Selection.CurrentAnalysis;
    r.Channels = Selection.Channels;
    r.Modes = Modes;
    // The lambda captures nothing, so the row-to-well rule can travel with the export without
    // holding on to the frame.
    r.ProtocolRowWell = [](int row) { return ProtocolRowWell(row); };
    r.ProtocolNumberCaption = Data.ProtocolNumber;
    r.OperatorCaption = OperatorCurrentResult->text().toStdString();
    r.DateCaption = DateCurrentResult->text().toStdString();
    r.Barcode = loaded.Content.Header.Barcode;
    r.DeviceSerial = Data.DeviceText;
    r.ResultFileName = Data.ResultFileName;
    r.FluorDeviceMask = loaded.Content.Device.FluorDeviceMask;
    r.ProgramLines = loaded.Content.Header.Program;
    r.ReportData = loaded.Content.ReportData;
    r.ReportHash = loaded.Content.ReportHash;
    r.InvalidText = ViewTexts.Grid.Invalid;
    r.Dyes = &Dye_Names;
    return r;
}

// Needs the tools that BuildToolPanels makes, since it sets their tips and connections through the
// member pointers. That method left them disabled and marked; here they are freed and joined to
// their handlers.
void TAnalysisPCR::BuildExportCommands() {
    for (QToolButton* b : {SaveAs_ToolButton, ExportAs_ToolButton, ExportQuorvexLIS_Button, Email_ToolButton, xml_protocol})
        MakeAvailable(b);
    SaveAs_ToolButton->setToolTip(QString::fromUtf8("Сохранить файл с результатами как..."));
    ExportAs_ToolButton->setToolTip(QString::fromUtf8("Сохранить файл с результатами как..."));
    ExportQuorvexLIS_Button->setToolTip(QString::fromUtf8("Сохранить как экспорт для Кворвекс_ЛИС"));
    connect(SaveAs_ToolButton, &QToolButton::clicked, this, [this] { SaveAs_ToolButtonClick(); });
    connect(ExportAs_ToolButton, &QToolButton::clicked, this, [this] { ExportAs_ToolButtonClick(); });
    connect(ExportQuorvexLIS_Button, &QToolButton::clicked, this, [this] { ExportQuorvexLIS_ButtonClick(); });
    connect(Email_ToolButton, &QToolButton::clicked, this, [this] { Email_ToolButtonClick(); });
    connect(xml_protocol, &QToolButton::clicked, this, [this] { xml_protocolClick(); });

    // The two tools of the frame's own bar, beside the general report.
    Tool_SpecialReport = new QToolButton(this);
    Tool_SpecialReport->setObjectName("Tool_SpecialReport");
    Tool_SpecialReport->setText(QString::fromUtf8("Спец. отчёт"));
    Tool_SpecialReport->setToolTip(QString::fromUtf8("Специализированный отчёт"));
    Tool_ExportLIS = new QToolButton(this);
    Tool_ExportLIS->setObjectName("Tool_ExportLIS");
    Tool_ExportLIS->setText(QString::fromUtf8("ЛИС"));
    Tool_ExportLIS->setToolTip(QString::fromUtf8("Сохранить как экспорт для Кворвекс_ЛИС"));
    connect(Tool_SpecialReport, &QToolButton::clicked, this, [this] { Tool_SpecialReportClick(); });
    connect(Tool_ExportLIS, &QToolButton::clicked, this, [this] { ExportQuorvexLIS_ButtonClick(); });
    if (Make_Report) {
        // The layout holding Make_Report is looked up, as indexOf gives -1 in each layout without
        // it. With the button at place 4 the two tools go in at 5 and 6, right after it and in
        // this order; the search then ends.
        for (QBoxLayout* bar : findChildren<QBoxLayout*>()) {
            const int at = bar->indexOf(Make_Report);
            if (at < 0) continue;
            bar->insertWidget(at + 1, Tool_SpecialReport);
            bar->insertWidget(at + 2, Tool_ExportLIS);
            break;
        }
    }

    // The general report from the report panel too; the assay reports wait for their forms.
    if (auto* report = findChild<QToolButton*>("Report_ToolButton")) {
        // This button is found by its object name because BuildToolPanels makes the report tools
        // in a loop and keeps no pointer to them. Renaming it in that list would leave the report
        // tool disabled without an error.
        MakeAvailable(report);
        report->setToolTip(QString::fromUtf8("Отчет по результатам анализа"));
        connect(report, &QToolButton::clicked, this, [this] { Make_ReportClick(); });
    }
    BuildExportMenus();
    LoadReportLibrary();
}

void TAnalysisPCR::AfterResultLoaded() {
    MakeTempXmlFileName();
    RunCpAllAnalysis(Selection.CurrentAnalysis);
}

bool TAnalysisPCR::xml_protocolClick() {
    // Some kinds need their results filled before the form opens: both loci for 8 and 13, the
    // result table for 19. The other kinds go to the form with the results as they stand.
    switch (Selection.CurrentAnalysis) {
        case 8:
        case 13: FillBothHlaLoci(Selection.CurrentAnalysis); break;
        case 19: FillResultTable(0); break;
        default: break;
    }
    return ShowXmlProtocolForm();
}

XmlProtocolSource TAnalysisPCR::XmlProtocolSourceOfFrame() {
    const auto& state = MainForm();
    XmlProtocolSource source;
    // The form gets a function and not a finished ExportRun, so it reads the frame's state when it
    // calls. The lambda holds this frame, so the source must not outlive it.
    source.Run = [this] { return ExportRunOfFrame(); };
    source.Library = ReportLib ? ReportLib->Library.get() : nullptr;
    source.ApplicationDir = Application_Dir;
    source.LanguageFile = state.LanguageFile;
    if (state.Params.Convert) source.ConvertTarget = state.Params.ConvertFile;
    source.NoMessages = state.Params.NoMessages;
    const int item = TypeANALYSIS->currentIndex();
    // The name of the chosen analysis is passed on for the CpAll test kind only. An empty list or
    // one without a choice has index -1, and then the name stays unset.
    if (Data.TestKind == TestKind::CpAll && item >= 0) source.AnalysisName = TrimText(TypeANALYSIS->currentText().toStdString());
    return source;
}

bool TAnalysisPCR::ShowXmlProtocolForm() {
    TForm_XMLResult form(XmlProtocolSourceOfFrame(), QApplication::activeWindow());
    // The Cp_All protocol was built when its results were computed.
    if (Selection.CurrentAnalysis == 19) form.BuildOnShow = false;
    form.ShowMessage = [this](const QString& text) { Message(QMessageBox::NoIcon, {}, text.toStdString()); };
    try {
        // RunXmlProtocolForm, when set, takes the place of the form's own modal run. The form
        // lives on the stack here, so the hook may not keep it. A standard exception from either
        // way is shown as a message, and the form is still asked whether it converted.
        if (RunXmlProtocolForm) RunXmlProtocolForm(form);
        else form.RunModal();
    } catch (const std::exception& error) {
        Message(QMessageBox::Critical, Text("Attention_str"), error.what());
    }
    return form.Converted();
}

QString TAnalysisPCR::ProposedExportPath(bool exportFolder) const {
    // The export folder from the preferences takes part only when the caller asks for it;
    // otherwise an empty string is handed over with the result folder.
    const std::filesystem::path folder =
        SaveDialogFolder(MainForm().ResultDir, exportFolder ? OtherPreferences().Members.ExportDirPath : std::string());
    return QString::fromStdString((folder / ProposedExportName()).string());
}

std::string TAnalysisPCR::ProposedExportName() const {
    // Only the last extension goes: "plate7.abc" gives "plate7" and "plate.7.abc" gives "plate.7".
    // A run without a file name, or with a blank one, is named after its protocol number.
    std::string name = std::filesystem::path(Data.ResultFileName).stem().string();
    if (TrimText(name).empty()) name = Data.ProtocolNumber;
    return name;
}

bool TAnalysisPCR::RawDataView() const {
    // The raw-data method, or the baseline raised: no threshold cycle and no verdict is left
    // (the melting kinds take their results from the peaks, which the baseline does not touch).
    return Selection.CpCtMethodItem == 0 || (!Selection.BaseLineOn && !IsMeltingAnalysisType(Selection.CurrentAnalysis));
}

bool TAnalysisPCR::ResultsMayBeExported() {
    // Collects the facts about the run, lets CheckResultsExport judge them and turns the verdict
    // into yes or no. Refused tells the reason; Ask leaves the switch and goes on to the question
    // below.
    const LoadedRunState& loaded = LoadedRun();
    RunResultsState run;
    run.ResultFile = Data.ResultFileName;
    run.PointsCount = Data.PointsCount;
    run.Analysed = analysed_;
    run.RawDataView = RawDataView();
    run.CutFile = loaded.CutFile;
    run.CutLine = loaded.CutLine;
    run.CutDamaged = loaded.CutDamaged;
    run.CutInsideMeasurement = loaded.CutInsideMeasurement;
    run.ProgramMeasurements = loaded.ProgramMeasurements;
    const ResultsExportCheck check = CheckResultsExport(run, MainForm().LanguageFile);
    const std::string caption = Text("Attention_str");
    switch (check.Verdict) {
        case ResultsExportCheck::Verdict::Allowed: return true;
        case ResultsExportCheck::Verdict::Refused: Message(QMessageBox::Warning, caption, check.Reason); return false;
        case ResultsExportCheck::Verdict::Ask: break;
    }
    // With messages switched off the question cannot be put, so the doubtful case counts as a
    // refusal and the text says that nobody was asked.
    if (MainForm().Params.NoMessages) {
        Message(QMessageBox::Warning, caption, check.Reason + "\r\n" + check.NotAsked);
        return false;
    }
    // If ConfirmExport is not set the answer is no, so a doubtful export needs an explicit
    // consent.
    return ConfirmExport && ConfirmExport(Q(caption), Q(check.Reason + "\r\n" + check.Question));
}

void TAnalysisPCR::SaveAs_ToolButtonClick() {
    // The check comes before any file or form is made, so a refused export leaves nothing behind.
    // Mode 0 sets this form apart from the text export below, which uses mode 1.
    if (!ResultsMayBeExported()) return;
    TForm_XML form(LisFormSourceOfFrame(), QApplication::activeWindow());
    form.Mode = 0;
    // The work file lies in the program's own temporary folder, never in the shared program folder.
    form.TempFile = (platform::ProcessTempDir() / "result.xml").string();
    form.ShowMessage = [this](QMessageBox::Icon icon, const QString& caption, const QString& text) {
        Message(icon, caption.toStdString(), text.toStdString());
    };
    form.ChooseSaveFile = [this](const ui::FileDialogComponent& dialog) { return ChooseSaveFile(dialog, ProposedExportPath(true)); };
    if (RunLisForm) RunLisForm(form);
    else form.exec();
}

void TAnalysisPCR::ExportAs_ToolButtonClick() {
    if (!ResultsMayBeExported()) return;
    // The text is written in full before the form opens, and the form then gets the same path as
    // its TempFile. A failed write is reported and ends the command, so the form does not open on
    // a text that could not be written.
    const std::string work = (platform::ProcessTempDir() / "Export.txt").string();
    try {
        WriteExportText(work);
    } catch (const std::exception& error) {
        Message(QMessageBox::Critical, Text("Attention_str"), error.what());
        return;
    }
    LisFormSource source;
    source.Run = [this] { return ExportRunOfFrame(); };
    source.LanguageFile = MainForm().LanguageFile;
    TForm_XML form(source, QApplication::activeWindow());
    form.Mode = 1;
    form.TempFile = work;
    form.ShowMessage = [this](QMessageBox::Icon icon, const QString& caption, const QString& text) {
        Message(icon, caption.toStdString(), text.toStdString());
    };
    form.ChooseSaveFile = [this](const ui::FileDialogComponent& dialog) { return ChooseSaveFile(dialog, ProposedExportPath(true)); };
    if (RunLisForm) RunLisForm(form);
    else form.exec();
}

void TAnalysisPCR::WriteExportText(const std::string& path) {
    // The namespace has to be written out: inside the class the plain name finds this one-argument
    // method first and hides the free function.
    lumora::WriteExportText(path, ExportRunOfFrame(), OtherPreferences().Old_txtFormat);
}

void TAnalysisPCR::Email_ToolButtonClick() {
    // An empty answer means the mail program was started; any other text is the cause, which is
    // added to the translated message.
    const std::string problem = StartEmailProgram(Data.ResultFileName, ID_Lang);
    if (!problem.empty())
        Message(QMessageBox::Warning, Text("Attention_str"),
                ExportText(kAnalysisViewFormName, "EmailStartError_str", MainForm().LanguageFile) + " " + problem);
}

}  // namespace lumora
