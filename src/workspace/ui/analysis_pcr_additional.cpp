// Additional_ButtonClick: a second result file of the same plate kind read as the run of
// additional standards, converted and corrected like the loaded run, and analysed; the loaded
// run's standard curve then takes its standards in.
#include "workspace/ui/analysis_pcr.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <filesystem>

#include "analysis/replicates.h"
#include "analysis/ui/analysis_result_form.h"
#include "platform/file_io.h"
#include "platform/ui/qt_text.h"
#include "resultfile/additional_run.h"
#include "resultfile/analysis_start.h"
#include "resultfile/load_messages.h"
#include "resultfile/load_procedure.h"
#include "resultfile/result_file_text.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/text_lines.h"

namespace lumora {

namespace {

// The file-type part of the dialog's filter: the plate of the loaded run.
const char* AdditionalFileFilter(int tubeCount) {
    switch (tubeCount) {
        case 32: return " (*.r32) | *.r32";
        case 384: return " (*.384) | *.384";
        case 48: return " (*.r48) | *.r48";
        case 192: return " (*.192) | *.192";
        default: return " (*.r96) | *.r96";
    }
}

}  // namespace

void TAnalysisPCR::BuildAdditionalControls(QWidget* page) {
    auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
    auto* bar = new QWidget(page);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    Additional_Button = new QPushButton(QString::fromUtf8("Доп. стандарты..."), bar);
    Additional_Button->setObjectName("Additional_Button");
    Label_FileName_add = new QLabel(bar);
    Label_FileName_add->setObjectName("Label_FileName_add");
    Label_FileName_add->setMinimumWidth(100);
    row->addWidget(Additional_Button);
    row->addWidget(Label_FileName_add, 1);
    layout->addWidget(bar);
    connect(Additional_Button, &QPushButton::clicked, this, [this] { Additional_ButtonClick(); });
}

void TAnalysisPCR::ShowAdditionalFileName(const std::string& path) {
    const QFontMetrics metrics(Label_FileName_add->font());
    Label_FileName_add->setText(metrics.elidedText(Q(path), Qt::ElideLeft, std::max(Label_FileName_add->width(), 300)));
    Label_FileName_add->setToolTip(Q(path));
}

void TAnalysisPCR::ForgetAdditionalRun() {
    ClearAdditionalRun(AddRunBuffers());
    Label_FileName_add->clear();
    Label_FileName_add->setToolTip({});
}

void TAnalysisPCR::Additional_ButtonClick() {
    // The run buffers belong to a running analysis or load; without a run there is nothing to
    // complete.
    RunBuffers& run = LoadedRunBuffers();
    if (ui::AnalysisFormOpen.load() || loading_ || !run.Allocated) return;

    std::string preset;
    if (!TrimText(Label_FileName_add->text().toStdString()).empty() && Hooks.ProtocolFileName) {
        const std::string named = Hooks.ProtocolFileName();
        std::error_code ec;
        if (!named.empty() && std::filesystem::is_regular_file(std::filesystem::u8path(named), ec)) preset = named;
    }
    OpenDialog_result->SetInitialDir(Q(preset.empty() ? MainForm().ResultDir : preset));
    OpenDialog_result->SetTitle(Q(Text("OpenFileResultAdd_str")));
    OpenDialog_result->SetFilter(Q(Text("Filter_1_str") + AdditionalFileFilter(Data.TubeCount)));
    const QString chosen = ChooseOpenFile ? ChooseOpenFile(*OpenDialog_result) : QString();
    if (chosen.isEmpty()) return;
    const std::string path = chosen.toStdString();

    // Read into a structure of its own: the loaded run stays as it is whatever the file holds.
    AdditionalRunFile file;
    try {
        std::string bytes;
        try {
            bytes = platform::ReadFileBytes(std::filesystem::u8path(path));
        } catch (const std::exception&) {
            throw ResultFileError(path, 0, "the file cannot be read");
        }
        file = ReadAdditionalRunBytes(bytes, Data.TubeCount, path);
    } catch (const std::exception& error) {
        ForgetAdditionalRun();
        lastRequest_.AddRunLoaded = false;
        Message(QMessageBox::Critical, "Error!", std::string(kOpenErrorText) + "\n" + error.what());
        return;
    }
    // A cut or damaged measurement line: the standards are taken from the whole measurements
    // before it, and the user is told which line and how much was not used.
    for (const ResultLoadMessage& m : file.Messages)
        if (const auto box = ReaderMessageBox(m, MainForm().LanguageFile, ID_Lang))
            Message(QMessageBox::Warning, box->Caption, box->Text);
    AnalysisSettings settings = SnapshotAnalysisSettings();
    settings.View_CalibrationData_Analysis = View_CalibrationData_Analysis;
    TakeAdditionalRun(file, Data, AddRunBuffers(), run, settings, LoadedRun().Crosstalk,
                      LoadedRun().Content.Device.CrossTalkMatrix);
    ShowAdditionalFileName(path);

    // The analysis works on the additional run while it is loaded; then the results of both runs.
    AnalysisRequest request = LoadedRunAnalysisRequest(Selection, Test_Table, Count_Test, LoadedRun().Crosstalk, TargetNameList);
    ApplyViewState(request);
    request.AddRunLoaded = true;
    ui::TAnalysisResult_Form form(window(), MainForm().LanguageFile, Q(Font_Name));
    form.Prepare(Sts_Sort, Selection.FilterOn, false);
    AnalysisFrameData* frame = &Data;
    form.SetWork([frame, &run, request](const AnalysisProgress& progress) {
        return lumora::Make_Analysis(*frame, run, &AddRunBuffers(), request, progress);
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    form.exec();
    QApplication::restoreOverrideCursor();
    if (const std::exception_ptr error = form.Error()) {
        ForgetAdditionalRun();
        lastRequest_.AddRunLoaded = false;
        ShowAnalysisFailure(error);
        return;
    }
    lastRequest_ = request;
    analysed_ = analysed_ || form.Report().Ran;
    CalculateResultsWithAdditionalRun(Data, run, AddRunBuffers(), request);
    if (AdditionalStandardCount(Data) < 2) {
        // Fewer than two standards refine nothing: the run of additional standards is not kept.
        AddRun_Loaded = false;
        lastRequest_.AddRunLoaded = false;
        Message(QMessageBox::Warning, Text("Attention_str"), Text("AddStandartsAbsent_str"));
    }
    FillResultTable(LastSingleChannel);
    lumora::CalculateInfoCopy(Data, Selection.CurrentAnalysis, lastRequest_.View, Plate());
    SelectProcessingStage(Data, run, &AddRunBuffers(), lastRequest_.AddRunLoaded, lastRequest_.Settings);
    DrawFluorCurves();
    Page_Result->setCurrentIndex(0);
    Cp_Ct_MethodCloseUp();
}

}  // namespace lumora
