// The analysis frame's side of the outside report library: loaded with the frame, its callbacks,
// the Cp_All result panel it draws on the frame's page, the tubes not selected, and the report
// commands that choose a special report by the analysis type.
#include <QApplication>
#include <QTimer>

#include <system_error>

#include "export/export_texts.h"
#include "export/lis_batch.h"
#include "export/report_forms.h"
#include "export/xml_protocol_file.h"
#include "platform/file_io.h"
#include "platform/ui/qt_text.h"
#include "resultfile/load_procedure.h"
#include "resultfile/result_file_writer.h"
#include "shell/analysis_items.h"
#include "shell/command_line.h"
#include "shell/main_state.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {

namespace {

// The library is optional: without it, and without a plugin folder named for it, the program
// works on its own reports. One that is there or was configured and does not load is told.
bool ReportLibraryExpected() {
    std::error_code ec;
    return ReportLibrary::Configured() || std::filesystem::exists(ReportLibrary::DefaultFile(), ec);
}

}  // namespace

void TAnalysisPCR::LoadReportLibrary() {
    if (!ReportLibraryExpected()) return;
    std::string why;
    std::unique_ptr<ReportLibrary> library = ReportLibrary::Load(ReportLibrary::DefaultFile(), &why);
    if (!library) {
        std::fprintf(stderr, "%s\n", why.c_str());
        // Told once the start-up is under way, through the box of whoever holds the frame then.
        QTimer::singleShot(0, this, [this] { Message(QMessageBox::Critical, Text("Attention_str"), kReportLibraryLoadText); });
        return;
    }
    ReportLib = std::make_unique<ReportLibraryLink>();
    ReportLib->Library = std::move(library);
    ReportHost& host = ReportLib->Host;
    host.SetReportDataAndSave = [this](const std::string& data, const std::string& hash) {
        LoadedRunState& loaded = LoadedRun();
        const bool changed = loaded.Content.ReportData != data || loaded.Content.ReportHash != hash;
        loaded.Content.ReportData = data;
        loaded.Content.ReportHash = hash;
        if (data.empty() && hash.empty()) return;
        // Only the file the user saved the run on screen into takes the data, and nothing else
        // of the run: the changes since that save wait for the user's own save. Without such a
        // file (or when it cannot be written) the run counts as changed, so that a close or
        // another load asks.
        const bool written = FileExistsOnDisk(Data.SavedResultName) && WriteReportDataInto(Data.SavedResultName, data, hash);
        if (!written && changed) ResultChanged = true;
    };
    host.SetSampleInfoField = [this](const std::string& sample, const std::string& field, const std::string& value) {
        switch (SetSampleInfoField(MainForm().MedicInfoList, sample, field, value)) {
            case SampleFieldSet::Changed: SampleInfoEdited = true; break;
            case SampleFieldSet::Same: break;
            case SampleFieldSet::Unknown:
                std::fprintf(stderr, "The report library's %s \"%s\" was not kept: the run has no sample \"%s\" with that field\n",
                             field.c_str(), value.c_str(), sample.c_str());
                break;
        }
    };
    host.CreateProtocolXmlFile = [this] {
        TXMLResult builder(XmlProtocolSourceOfFrame());
        std::string problem;
        const std::string path = builder.BuildProtocolXml(problem);
        if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
        if (!FileExistsOnDisk(path)) Message(QMessageBox::Critical, Text("Attention_str"), kProtocolError);
    };
    host.ShowReportProgress = [this](bool show, int percent, const std::string& status) {
        if (ShowReportProgress) ShowReportProgress(show, ReportProgressPosition(percent), status);
        QCoreApplication::processEvents();
    };
    host.StoreTestReportSettings = [this](const std::string& settings) {
        if (StoreTestReportSettings(Test_Table, Count_Test, settings, SelectedTestNumberText(), Test_Type->currentIndex(),
                                    Test_Type->count())) {
            // Kept in the temporary copy; the user's file has them only after a save.
            ResultChanged = true;
            SaveResult_ButtonClick();
        }
    };
    host.SelectTubeByWellName = [this](const std::string& wellName) {
        const int tube = WellIndex(TrimText(wellName), Plate());
        SetTubeLineWidth(tube);
        if (OnlySinglePump->isChecked() && Fluor_Type->currentIndex() == 5) DrawFluorCurves();
    };
    ReportLib->Library->Initialize(static_cast<std::uint64_t>(winId()), host.Table());
}

bool TAnalysisPCR::WriteReportDataInto(const std::string& path, const std::string& data, const std::string& hash) {
    std::string why;
    try {
        if (const auto bytes = WithReportData(platform::ReadFileBytes(path), data, hash)) {
            platform::WriteFileAtomically(path, *bytes);
            return true;
        }
        why = "the file holds no report sections";
    } catch (const std::exception& error) {
        why = error.what();
    }
    Message(QMessageBox::Critical, MainForm().Messages.Error_str,
            "The report library's data was not written into " + path + " (" + why +
                "); the run on screen keeps it until it is saved.");
    return false;
}

void TAnalysisPCR::PrepareCpAllValues() {
    const LoadedRunState& loaded = LoadedRun();
    lumora::PrepareCpAllValues(Data, loaded.Content.Device.FluorDeviceMask, loaded.MissingChannelWarning);
}

std::string TAnalysisPCR::BuildCpAllProtocol(std::string& problem) {
    std::string path;
    try {
        PrepareCpAllValues();
        MakeTempXmlFileName();
        TForm_XMLResult form(XmlProtocolSourceOfFrame());
        form.ShowMessage = [&problem](const QString& text) { problem = text.toStdString(); };
        path = form.BuildProtocolXml();
    } catch (const std::exception& error) {
        problem = error.what();
    }
    if (!problem.empty()) std::fprintf(stderr, "Cp_All protocol: %s\n", problem.c_str());
    return path;
}

void TAnalysisPCR::RunCpAllAnalysis(int analysisType) {
    const auto progress = [this](bool show, int percent, const std::string& status) {
        if (ShowReportProgress) ShowReportProgress(show, percent, status);
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    progress(true, 10, "Cp_ALL ANALYSIS...");
    // Built for every run, needed for the Cp_All panel: only there is a protocol that cannot be
    // built worth a box; the protocol form of other runs builds it again and tells why.
    std::string problem;
    const std::string path = BuildCpAllProtocol(problem);
    progress(true, 50, "Cp_ALL ANALYSIS...");
    if (!FileExistsOnDisk(path) && analysisType == 19) Message(QMessageBox::Critical, Text("Attention_str"), kProtocolError);
    if (analysisType == 19) {
        ShowCpAllPage();
        if (FileExistsOnDisk(path)) RunCpAllPanel(path);
        Page_Result->setCurrentWidget(CpALL_Page);
        Page_Result->update();
    } else if (CpALL_Page) {
        Page_Result->setTabVisible(Page_Result->indexOf(CpALL_Page), false);
    }
    progress(false, 100, {});
    QApplication::restoreOverrideCursor();
}

void TAnalysisPCR::ShowCpAllPage() {
    if (!CpALL_Page) {
        CpALL_Page = new QWidget(Page_Result);
        CpALL_Page->setObjectName("CpALL_Page");
        CpALL_Page->installEventFilter(this);
        Page_Result->addTab(CpALL_Page, Q(CpAllCaption));
    }
    Page_Result->setTabVisible(Page_Result->indexOf(CpALL_Page), true);
}

std::string TAnalysisPCR::SelectedTestNumberText() const {
    // The test list's items carry their number (a test index, or a negative mark) as data.
    if (Test_Type->currentIndex() < 0) return {};
    const int number = Test_Type->currentData().toInt();
    return number >= 0 ? std::to_string(number) : std::string();
}

std::string TAnalysisPCR::ShowLibraryResults(const ReportLibrary& library, const std::string& protocolFile,
                                             const std::string& method) {
    const ReportCallResult shown = library.ShowResults(static_cast<std::uint64_t>(CpALL_Page->winId()), protocolFile, method,
                                                       SelectedTestNumberText(), ReportHost::SelectTubeFunction(),
                                                       ReportLib->Host.Self());
    if (Location_Num->isChecked()) library.ChangePositionColInResults(0);
    if (Protocol_Num->isChecked()) library.ChangePositionColInResults(1);
    return shown.Error;
}

void TAnalysisPCR::ShowReportFormCaption(const std::string& method) {
    std::string lines;
    for (const std::string& line : ReportFormNames) lines += line + "\r\n";
    if (const auto caption = CpAllPageCaption(lines, method)) Page_Result->setTabText(Page_Result->indexOf(CpALL_Page), Q(*caption));
}

void TAnalysisPCR::ShowReportFormResults(const std::string& method) {
    const ReportLibrary* library = ReportLib ? ReportLib->Library.get() : nullptr;
    if (!library || !library->Has(ReportEntry::CloseResults) || !library->Has(ReportEntry::ShowResults)) return;
    try {
        library->CloseResults();
        ShowCpAllPage();
        const std::string error = ShowLibraryResults(*library, XmlProtocolFileName(), method);
        ShowReportFormCaption(method);
        Page_Result->setCurrentWidget(CpALL_Page);
        if (!error.empty()) Message(QMessageBox::Critical, Text("Attention_str"), error);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Cp_All panel: %s\n", error.what());
    }
}

void TAnalysisPCR::RunCpAllPanel(const std::string& path) {
    const ReportLibrary* library = ReportLib ? ReportLib->Library.get() : nullptr;
    if (!library) {
        if (ReportLibraryExpected()) Message(QMessageBox::Critical, Text("Attention_str"), "Impossible load QZReport2.dll!");
        return;
    }
    try {
        library->CloseResults();
        if (!library->Has(ReportEntry::ShowResults)) return;
        const int item = TypeANALYSIS->currentIndex();
        const std::string name = item >= AnalysisItemCount ? TrimText(TypeANALYSIS->currentText().toStdString()) : std::string();
        const std::string error = ShowLibraryResults(*library, path, name);
        std::string caption = CpAllCaption;
        caption.erase(std::remove(caption.begin(), caption.end(), ':'), caption.end());
        Page_Result->setTabText(Page_Result->indexOf(CpALL_Page), Q(caption));
        if (!error.empty()) {
            Message(QMessageBox::Critical, Text("Attention_str"), error);
            return;
        }
        if (library->HasGetReportFormInfo() && library->GetReportFormInfo(name, "").Flags[2] == 1) mc_cpall->setChecked(true);
        ShowReportFormCaption(name);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Cp_All panel: %s\n", error.what());
    }
}

void TAnalysisPCR::CpALL_PageResize() {
    const ReportLibrary* library = ReportLib ? ReportLib->Library.get() : nullptr;
    if (!library || !CpALL_Page || Selection.CurrentAnalysis != 19 || !Page_Result->isTabVisible(Page_Result->indexOf(CpALL_Page)))
        return;
    library->ResizeResultsForm(static_cast<std::uint64_t>(CpALL_Page->winId()));
}

void TAnalysisPCR::CloseReportLibrary() {
    // The library's panel lives in the Cp_All page: closed while the page is still there.
    if (ReportLib && ReportLib->Library) ReportLib->Library->CloseResults();
    ReportLib.reset();
}

void TAnalysisPCR::UpdateReportTubeStatus() {
    if (!InAnalysisPage() || !ReportLib || !ReportLib->Library) return;
    ReportLib->Library->ChangeStatusTubes(UnselectedTubesText(Data.Tube_Selected, Data.TubeCount, Plate()));
}

void TAnalysisPCR::FillBothHlaLoci(int type) {
    if (type == 8) {
        // The HLA-DQ page first, then the DRB1 page again: both loci's records are fresh.
        const int dq = AnalysisItemOfKind(TestKind::HlaDq);
        const int typing = AnalysisItemOfKind(TestKind::Hla);
        if (dq >= 0 && typing >= 0) {
            TypeANALYSIS->setCurrentIndex(dq);
            TypeANALYSISCloseUp();
            TypeANALYSIS->setCurrentIndex(typing);
            TypeANALYSISCloseUp();
        }
        HlaPassMode = 1;
    } else {
        // The DQ page's fill runs the DRB1 records silently as well.
        HlaPassMode = 2;
    }
    FillResultTable(0);
}

bool TAnalysisPCR::SpecialReportOpens() const { return static_cast<bool>(OpenSpecialReport); }

void TAnalysisPCR::Tool_SpecialReportClick() {
    if (Data.PointsCount == 0) return;
    const int type = Selection.CurrentAnalysis;
    const SpecialReport report = SpecialReportOf(type, Data, Data.TubeCount, Test_Table, Count_Test);
    const auto press = [this](const char* name) {
        // The button's own handler runs, with its checks; an unavailable one does nothing. What
        // it has to say it says here, where the user pressed.
        auto* b = findChild<QToolButton*>(name);
        if (!b || !b->isEnabled()) return;
        ReportNoteAt = Tool_SpecialReport;
        b->click();
        ReportNoteAt = nullptr;
    };
    switch (report) {
        case SpecialReport::None: SayNoReport("Tool_SpecialReport", "NoSpecialReport_str"); return;
        case SpecialReport::OncoGenetics: press("OncoGen_ToolButton"); return;
        case SpecialReport::Snp: press("SnpReport_ToolButton"); return;
        case SpecialReport::HlaBuiltIn: {
            const int item = AnalysisItemOfKind(TestKind::Hla);
            if (item >= 0) {
                TypeANALYSIS->setCurrentIndex(item);
                TypeANALYSISCloseUp();
            }
            HLA_ToolButtonClick();
            Fluor_TypeCloseUp();
            return;
        }
        case SpecialReport::XmlProtocol:
            xml_protocolClick();
            if (type != 19) Fluor_TypeCloseUp();
            return;
        case SpecialReport::Biocenose: press("BioReport_ToolButton"); return;
        case SpecialReport::Qp: press("Qp_ToolButton"); return;
        case SpecialReport::Hpv: press("HpvReport_ToolButton"); return;
        case SpecialReport::Azf: press("AZF_ToolButton"); return;
        case SpecialReport::Rhd: press("RHD_ToolButton"); return;
        case SpecialReport::Gender: press("Gender_ToolButton"); return;
        case SpecialReport::Immunity: press("ImmunityReport_ToolButton"); return;
        case SpecialReport::Genotypes:
            if (OpenSpecialReport) OpenSpecialReport(SpecialReport::Genotypes, 0, -1);
            return;
    }
}

void TAnalysisPCR::HLA_ToolButtonClick() {
    if (Data.PointsCount == 0) return;
    const int type = Selection.CurrentAnalysis;
    const int count = Test_Type->count();
    if (Test_Type->currentIndex() != count - 1 && count > 1 && (type == 8 || type == 13)) {
        Test_Type->setCurrentIndex(count - 1);
        Test_TypeCloseUp();
    }
    if (type != 8 && type != 13) return SayNoReport("HLA_ToolButton", "ReportOtherAnalysis_str");
    FillBothHlaLoci(type);
    if (OpenSpecialReport)
        OpenSpecialReport(SpecialReport::HlaBuiltIn, type == 8 ? 3 : 2, ReportTestNumber(Test_Type->currentText().toStdString()));
}

}  // namespace lumora
