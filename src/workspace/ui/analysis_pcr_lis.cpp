// The analysis frame's batch LIS export: the settings of the LIS key, the target file, the report
// pictures of the run's kind (the outside report library's for HLA), the LIS package through the
// LIS export form, and the closing message; run by its tools and after a command-line load.
#include <QApplication>
#include <QInputDialog>

#include <system_error>

#include "export/export_texts.h"
#include "export/lis_batch.h"
#include "export/ui/form_xml.h"
#include "export/ui/form_xml_result.h"
#include "interpretation/hpv_load_texts.h"
#include "platform/registry.h"
#include "platform/temp_folder.h"
#include "platform/ui/qt_text.h"
#include "shell/analysis_items.h"
#include "shell/folders.h"
#include "shell/main_state.h"
#include "shell/operators.h"
#include "shell/other_preferences_model.h"
#include "testdefs/test_kinds.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {

// Read afresh on each call: LisFormSourceOfFrame hands this over as a callback, so the form gets
// the preferences and the selected analysis as they stand when it asks, not as they were when the
// source was built.
LisPackageSettings TAnalysisPCR::LisSettingsOfFrame() {
    const OtherPreferenceState& other = OtherPreferences();
    LisPackageSettings s;
    s.InfoChannel = other.Members.InfoChannelOn;
    s.FullBiocenoseAnalysis = other.FullBiocenoseAnalysis;
    s.UseXslt = other.Members.UseXslt;
    s.XsltFile = other.Members.XsltFileName;
    // The index is -1 when nothing is selected, and the list can hold more entries than the code
    // table; both cases fall back to CpAll. The bounds must be tested before the cast, since -1
    // would turn into a huge array index.
    const int item = TypeANALYSIS->currentIndex();
    s.AnalysisItemKind = item >= 0 && item < std::min(AnalysisItemCount, kFixedAnalysisItems)
                             ? AnalysisItemCodes[static_cast<std::size_t>(item)]
                             : TestKind::CpAll;
    s.PictureFolder = LisPictureFolder();
    return s;
}

// The callbacks hold this frame by its pointer, so the source and a form made from it must not
// outlive the frame. Run, settings and package preparation are evaluated only when the form calls
// them.
LisFormSource TAnalysisPCR::LisFormSourceOfFrame() {
    LisFormSource source;
    source.Run = [this] { return ExportRunOfFrame(); };
    source.LanguageFile = MainForm().LanguageFile;
    source.Settings = [this] { return LisSettingsOfFrame(); };
    // The package's texts of the HLA samples come from the whole run.
    source.PrepareLisPackage = [this] {
        const int count = Test_Type->count();
        // Taken before the list is moved, so that the later test and FillBothHlaLoci work with the
        // analysis that was current on entry, whatever the close-up handler changes. With four
        // entries and entry 1 selected, the list goes to entry 3 and stays there.
        const int type = Selection.CurrentAnalysis;
        if (count > 1 && Test_Type->currentIndex() < count - 1 && (type == 8 || type == 13)) {
            Test_Type->setCurrentIndex(count - 1);
            Test_TypeCloseUp();
        }
        // Both loci of a donor: the records of the page not shown are filled as well.
        if (type == 8 || type == 13) FillBothHlaLoci(type);
    };
    // Sets only the flag in the frame's table. Numbers outside 0 to Count_Test - 1 are passed over
    // without a message.
    source.MarkExported = [](const std::vector<int>& tests) {
        for (const int t : tests)
            if (t >= 0 && t < Count_Test) Test_Table[t].ExportReport = true;
    };
    return source;
}

// Gathers plain values in LisExportInput and everything that needs the frame, a dialog or the
// library in LisExportHooks; RunLisExport decides which hooks run and in what order. Several hooks
// refer to locals of this method, so they must not be kept beyond the call.
bool TAnalysisPCR::ExportQuorvexLIS_ButtonClick() {
    auto& state = MainForm();
    const OtherPreferenceState& other = OtherPreferences();
    // frameText and the BuildPackage hook refer to this variable, so it has to live until
    // RunLisExport has returned.
    const std::filesystem::path language = state.LanguageFile;
    const auto frameText = [&](const char* key) { return ExportText(kAnalysisViewFormName, key, language); };
    LisExportInput in;
    in.TestKind = Data.TestKind;
    in.ExportDir = other.Members.ExportDirPath;
    in.ForbidName = other.Members.ForbidName;
    in.ForbidDir = other.Members.ForbidDir;
    in.ProtocolNumber = Data.ProtocolNumber;
    in.ResultFile = Data.ResultFileName;
    in.ResultDir = state.ResultDir;
    in.NoMessages = state.Params.NoMessages;
    for (int i = 0; i < Test_Type->count(); ++i) in.TestTypeItems.push_back(Test_Type->itemText(i).toStdString());
    // A pointer to the frame's own table: flags or texts changed by a hook during the export are
    // seen through it. CountTest bounds the entries in use.
    in.Tests = &Test_Table;
    in.CountTest = Count_Test;
    // The samples whose pictures the outside library renders: those of the HLA tubes.
    for (int t = 0; t < std::min(Data.TubeCount, kMaxTubes); ++t) {
        // The test number is checked before it indexes Test_Table, since a used tube may have no
        // valid test. A name is added for each matching tube, so a sample in two HLA tubes appears
        // twice.
        const int test = Data.TubeTest[static_cast<std::size_t>(t)];
        if (Data.TubeUsed[static_cast<std::size_t>(t)] == 0 || test < 0 || test >= Count_Test) continue;
        const int kind = Test_Table[test].Type_Analysis;
        if (kind == TestKind::Hla || kind == TestKind::HlaDq) in.LibrarySamples.push_back(Data.TubeName[static_cast<std::size_t>(t)]);
    }
    // The work file and the pictures lie in the program's own temporary folder.
    in.WorkFile = platform::ProcessTempDir() / "Quorvex_LIS.xml";
    // Must be the folder that LisSettingsOfFrame gives to the form, or the package would look for
    // its pictures elsewhere.
    in.PictureFolder = LisPictureFolder();
    in.XMLFileSaveToDisk = frameText("XMLFileSaveToDisk_str");
    in.ErrorWriteFile = frameText("ErrorWriteFile_str");
    in.RepeatProcedure = frameText("RepeatProcedure_str");
    in.NameRefused = frameText("ExportNameRefused_str");
    in.NameImproper = frameText("ExportNameImproper_str");
    in.ReportsMissing = frameText("ReportsMissing_str");
    in.LibraryPictureMissing = frameText("LibraryPictureMissing_str");
    in.OtherRunPackage = frameText("ExportOtherRunPackage_str");
    in.ForeignFile = frameText("ExportForeignFile_str");
    in.OtherRunFile = frameText("ExportOtherRunFile_str");
    in.ReplaceAsk = frameText("ExportReplaceAsk_str");
    in.ReplaceRefused = frameText("ExportReplaceRefused_str");
    in.Attention = Text("Attention_str");
    const std::string title = frameText("SelectNameXMLReport_str");

    // The export's progress in the status bar from the moment its file is fixed until its
    // closing box: the pictures, the package and its check take seconds.
    enum LisStep { kPictures = 1, kPackage, kCheck, kSteps = kCheck };
    // Shared by reference between the two lambdas below and through them by the hooks, so that the
    // display is begun once and ended once however the export runs.
    bool progressShown = false;
    // The first step reported opens the display with its total of 3, whichever step that is; later
    // calls only move it. An export that ends before any step never opens it.
    const auto progress = [this, &progressShown](int step) {
        if (!progressShown && Hooks.BeginProgress) Hooks.BeginProgress(kSteps, ExportQuorvexLIS_Button->toolTip().toStdString());
        progressShown = true;
        if (Hooks.StepProgress) Hooks.StepProgress(step);
    };
    // May be called repeatedly: the flag is cleared, so when a message box has already ended the
    // display, Finally does not end it a second time.
    const auto endProgress = [this, &progressShown] {
        if (progressShown && Hooks.EndProgress) Hooks.EndProgress();
        progressShown = false;
    };

    LisExportHooks h;
    h.ResultsExportable = [this] { return ResultsMayBeExported(); };
    // Lists of three entries or fewer keep their selection; the handler runs in both cases. The
    // test kind is saved and put back around it, so the export goes on with the kind it was
    // started with.
    h.SelectAllTests = [this] {
        const int kind = Data.TestKind;
        if (Test_Type->count() > 3) Test_Type->setCurrentIndex(Test_Type->count() - 1);
        Test_TypeCloseUp();
        Data.TestKind = kind;
    };
    h.ShowControlChannels = [this] {
        if (Show_ControlChannel->isChecked()) return;
        Show_ControlChannel->setChecked(true);
        // Without a selected channel the index is -1, and max turns it into channel 0.
        FillResultTable(std::max(Fluor_Type->currentIndex(), 0));
        Page_Result->update();
    };
    // The window is closed last, after the frame's progress and channel display have been dealt
    // with, since this lambda still needs the frame until then.
    h.Finally = [this, &state, endProgress] {
        endProgress();
        Fluor_TypeCloseUp();
        if (state.Params.ExitAfterExport && CloseMainWindow) CloseMainWindow();
    };
    h.MakeHpvLoadTexts = [this] { MakeHpvLoadTexts(ResultInput(), Results); };
    h.ReadSettings = [] {
        platform::Registry registry;
        return ReadLisExportSettings(registry);
    };
    // An unattended start has nobody to answer a dialog: the export ends without a target,
    // which the command line reports as a failed job.
    const auto unattended = [this, &state] {
        if (!state.Params.NoMessages) return false;
        Message(QMessageBox::Warning, Text("Attention_str"),
                "The export file must be chosen in a dialog; an unattended export needs the export folder "
                "with a fixed file name.");
        return true;
    };
    // No value means that the user cancelled or nobody is there to answer. An empty name confirmed
    // with OK is different: it comes back as an empty string. AskExportName, when set, takes the
    // place of the dialog.
    h.AskName = [this, title, unattended]() -> std::optional<std::string> {
        if (unattended()) return std::nullopt;
        if (AskExportName) return AskExportName(Q(title));
        bool ok = false;
        const QString name = QInputDialog::getText(this, Q(title), QString(), QLineEdit::Normal, QString(), &ok);
        if (!ok) return std::nullopt;
        return name.toStdString();
    };
    h.AskFile = [this, title, unattended](const std::filesystem::path& folder) -> std::optional<std::filesystem::path> {
        if (unattended()) return std::nullopt;
        const std::filesystem::path start = SaveDialogFolder(MainForm().ResultDir, folder.string());
        SaveDialog_result->SetInitialDir(Q(start.string()));
        SaveDialog_result->SetFilter("XML files (*.xml)|*.xml");
        SaveDialog_result->SetTitle(Q(title));
        // The run's own name, as the other exports of the run propose it.
        const QString chosen = ChooseSaveFile(*SaveDialog_result, Q((start / ProposedExportName()).string()));
        // An empty name is the cancelled dialog and is passed on as no target.
        if (chosen.isEmpty()) return std::nullopt;
        return std::filesystem::path(chosen.toStdString());
    };
    // Without a ConfirmExport callback the answer is no, so no replacement is agreed to by
    // default.
    h.ConfirmReplace = [this](const std::string& caption, const std::string& text) {
        return ConfirmExport && ConfirmExport(Q(caption), Q(text));
    };
    // Has to have answered true before ExportResults is called, because that hook dereferences
    // ReportLib and its library without testing them.
    h.ExportResultsBound = [this] { return ReportLib && ReportLib->Library && ReportLib->Library->Has(ReportEntry::ExportResults); };
    h.ExportResults = [this, progress](const std::filesystem::path& target, const LumoraExportParams& params) {
        progress(kPackage);
        return ReportLib->Library->ExportResults(target.string(), params);
    };
    // A folder that does not exist counts as cleared. Otherwise success means that DeleteFolder
    // returned 0.
    h.ClearPictureFolder = [progress](const std::filesystem::path& folder) {
        progress(kPictures);
        std::error_code ec;
        if (!std::filesystem::exists(folder, ec)) return true;
        return DeleteFolder(folder) == 0;
    };
    // The returned strings are problems to report; without a RunBatchReportForm callback the one
    // text below is returned, so the missing pictures do not pass for success.
    h.RunReportForm = [this, progress](const LisPictureAction& action, bool onco, const LisExportChoice& choice) {
        progress(kPictures);
        if (RunBatchReportForm) return RunBatchReportForm(action, onco, choice);
        return std::vector<std::string>{"the report pictures of this test kind cannot be made by this build"};
    };
    h.BuildProtocol = [this, progress]() -> std::optional<std::filesystem::path> {
        progress(kPictures);
        // The library's HLA pictures read the genotypes of both loci from the protocol.
        if (Selection.CurrentAnalysis == 8 || Selection.CurrentAnalysis == 13) FillBothHlaLoci(Selection.CurrentAnalysis);
        XmlProtocolSource source = XmlProtocolSourceOfFrame();
        source.ConvertTarget.clear();
        TForm_XMLResult form(source);
        // The form's messages are sent through the frame's Message, so they take the same way as
        // the other messages of this export.
        form.ShowMessage = [this](const QString& text) { Message(QMessageBox::NoIcon, {}, text.toStdString()); };
        const std::string path = form.BuildProtocolXml();
        if (path.empty()) return std::nullopt;
        return std::filesystem::path(path);
    };
    // The nested optional tells three outcomes apart: no outer value when the library cannot be
    // loaded, an outer value with an empty inner one when it lacks the entry, and otherwise the
    // text the entry returned.
    h.ExportReport = [](const std::filesystem::path& protocol,
                        const LumoraExportParams& params) -> std::optional<std::optional<std::string>> {
        // The library is bound for this one call.
        const std::unique_ptr<ReportLibrary> library = ReportLibrary::Load(ReportLibrary::DefaultFile());
        if (!library) return std::nullopt;
        if (!library->Has(ReportEntry::ExportReport)) return std::optional<std::string>();
        return std::optional<std::string>(library->ExportReport(protocol.string(), params));
    };
    // Drives the form from code without showing it through exec. The work and target names must be
    // set before the building and the OK click that use them, and the two results are returned
    // separately as Built and Saved.
    h.BuildPackage = [this, &language, progress](const std::filesystem::path& work, const std::filesystem::path& target) {
        progress(kPackage);
        TForm_XML form(LisFormSourceOfFrame(), QApplication::activeWindow());
        if (Selection.CurrentAnalysis == 10) form.Apply_Analysis->setVisible(true);
        form.Mode = 2;
        form.TempFile = work.string();
        form.TargetFile = target.string();
        form.ShowMessage = [this](QMessageBox::Icon icon, const QString& caption, const QString& text) {
            Message(icon, caption.toStdString(), text.toStdString());
        };
        LisPackageOutcome outcome;
        outcome.Built = form.BuildLisPackageXml(form.TempFile);
        form.DialogTitle = ExportText(kLisFormName, "SaveDialog_str", language);
        progress(kCheck);
        form.Button_OkClick();
        // Both signs are needed: an accepted dialog with a save error is not a saved package, nor
        // is a dialog left unaccepted without an error text.
        outcome.Saved = form.SaveError.empty() && form.result() == QDialog::Accepted;
        return outcome;
    };
    // The progress ends before the box opens, because the box holds up the code until it is
    // answered.
    h.Information = [this, endProgress](const std::string& text) {
        endProgress();
        Message(QMessageBox::Information, {}, text);
    };
    h.Error = [this, endProgress](const std::string& caption, const std::string& text) {
        endProgress();
        Message(QMessageBox::Critical, caption, text);
    };
    // Every result other than Written gives false, so a caller cannot tell a cancelled export from
    // a failed one by this value.
    return RunLisExport(in, h) == LisExportResult::Written;
}

}  // namespace lumora
